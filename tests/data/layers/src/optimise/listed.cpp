// An optimiser core file on the list of files still to move: let through.
#include "model/workbook/workbook_handles.h"
