// A second name for the loaded model, declared for the other files.
#pragma once

extern const RosterModel& loaded;

int KindCount();
int MemberCount();
int SheetCount();
