// The editors of the conditions closed as the planner closes them after a
// change, each with its own save: the tests that open them in the frame
// the menu opens them in share these.
#pragma once

#include "common/notices.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/requirements/staffing_editor.h"

#include <QString>

#include <gtest/gtest.h>

namespace ros::test {

// 勤務種別: the first kind's abbreviation changed to Ｘ and saved.
inline void CloseShiftKindEditor()
{
    ShiftKindEditor ed;
    ed.load();
    ed.kinds.setTextMatrix(1, kcol::略称, QStringLiteral("Ｘ"));
    ed.setDirty(1);
    ASSERT_TRUE(ed.cmd保存_Click());
    ASSERT_TRUE(ed.cmd閉じる_Click());
}

// An editor of one grid closed with its save: the cell (row, col) given
// text (不可勤務: member row by day; 予約勤務: member row by day; 月間休数: a
// member's planned days off).
template <class Editor>
void CloseGridEditor(int row, int col, const QString& text)
{
    Editor ed;
    ed.load();
    ed.grid.setTextMatrix(row, col, text);
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
}

// 要員設定: the first kind's need on days 1 and 2.
inline void CloseStaffingEditor()
{
    StaffingEditor ed;
    ed.load();
    DspSplashMsg(QString());  // as the window's load ends
    ed.daily.setRow(reqrow::FirstShift);
    ed.daily.setCol(1);
    ed.dailyPaste(QStringLiteral("3\t3\r\n"));
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
}

}  // namespace ros::test
