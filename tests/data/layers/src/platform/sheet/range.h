// A range of the sheet.
#pragma once
