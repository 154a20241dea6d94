// An engine core file that draws on the sheet: refused.
#include "model/workbook/workbook_handles.h"
