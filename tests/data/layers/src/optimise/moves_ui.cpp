// An optimiser window may draw on the sheet, but not read the loaded model
// through its adapters.
#include "platform/sheet/range.h"
void show() { list(LoadedProblem()); }
