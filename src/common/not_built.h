// The entry point of a feature that this build does not have yet: it tells
// the user which feature is missing and logs it, so that no command is ever
// a silent no-op.
#pragma once

#include <QString>

namespace ros {

void NotBuilt(const QString& feature);
// The same, told once per creation run (gCreation.told); the run goes on.
void NotBuiltOncePerRun(const QString& feature);

}  // namespace ros
