// An engine window file: may include the workbook.
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/range.h"
// A window shows the loaded model.
int rows() { return gModel.Mem_Rows; }
// ... and calls the look-ups on the loaded model.
QString caption(int m) { return MemberNameOf(m) + GetPeriodStartDate().toString(); }
