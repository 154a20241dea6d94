// BoundGridView: the view of every grid bound to the database (an item
// model over a recordset: the roster and group grids, the holiday, stored
// shift and wait-time grids, the table viewer). Its cell editors are never
// touched once they are closed (platform/ui/cell_editor_view_ui.h): a
// model whose write refuses a value shows its box inside the view's commit.
#pragma once

#include "platform/ui/cell_editor_view_ui.h"

namespace ros {

using BoundGridView = CellEditorView;

}  // namespace ros
