// An engine window file: may include the workbook.
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/range.h"
