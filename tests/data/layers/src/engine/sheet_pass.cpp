// The engine's sheet-driving file: may include the workbook.
#include "model/workbook/workbook_handles.h"
