// An engine file named for the sheet: refused like any other that is not a
// window (the sheet's side lives in sheet_runs/).
#include "model/workbook/workbook_handles.h"
