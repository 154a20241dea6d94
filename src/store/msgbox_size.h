// Where the message box keeps its size: 幅_MyMsgBox / 高_MyMsgBox of the
// settings table of the open main database.
#pragma once

namespace ros {

// Writes the size when the main connection is open and its settings table
// has both columns; otherwise nothing. Never raises (a failure is logged),
// and no database is opened for it.
void StoreMsgBoxSize(int widthPx, int heightPx);

}  // namespace ros
