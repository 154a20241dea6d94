// The shift-kind window frm勤務種別 without its widgets: the four grids,
// the tabs' unsaved-edit marks, the snapshots, the minimum time unit, the
// whole-form check, the save of all four tables in one transaction and
// the closing questions. The window (shift_kind_editor_ui.cpp) shows it.
#pragma once

#include "common/grid_data.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ros {

class ShiftKindEditor {
    struct OwnGrids {
        GridData kinds, dayBefore, kinsi, hissu;
    };
    std::unique_ptr<OwnGrids> own_;

public:
    // With grids of its own (tests, the web-site generator) or on the
    // grids a window shows.
    ShiftKindEditor();
    ShiftKindEditor(GridData& kindGrid, GridData& dayBeforeGrid, GridData& kinsiGrid, GridData& hissuGrid);
    // Leaves no dialog target pointing at its grids.
    ~ShiftKindEditor();
    ShiftKindEditor(const ShiftKindEditor&) = delete;
    ShiftKindEditor& operator=(const ShiftKindEditor&) = delete;

    GridData& kinds;      // flx勤務種別表
    GridData& dayBefore;  // flx連続勤務禁止表
    GridData& kinsi;      // flx連続勤務禁止パターン
    GridData& hissu;      // flx連続勤務必須パターン
    bool skipHoliday = false;  // chkSkipHoliday

    int tab = 1;          // selected tab (1 or 2)
    QString mark[2];      // "Dirty" or empty, per tab
    QString kindSnapshot, ruleSnapshot;
    int unit = 15;        // minimum time unit (minutes)
    bool loading = false;
    bool orderWarned = false;
    qint64 fukaCount = 0;  // impossible-shift rows in the period
    QStringList unfitPatterns;  // stored patterns the grids cannot show

    // The steps of loading that need no window (settings, kinds, grids,
    // flags, snapshots). Stored rows that do not fit are told once.
    void load();
    // Rebuild the rule grids from the database.
    void loadRuleGrids();

    void setDirty(int tabNo) { mark[tabNo - 1] = QStringLiteral("Dirty"); }
    bool dirty() const { return mark[0] == QStringLiteral("Dirty") || mark[1] == QStringLiteral("Dirty"); }

    // Check勤務種別入力: false after its message (tab and cell selected).
    bool Check勤務種別入力();
    // cmd保存_Click: check, then all four tables in one transaction.
    bool cmd保存_Click();
    // cmd閉じる_Click: true when the window may unload.
    bool cmd閉じる_Click();
    // Form_Unload's writes (the window's size in twips).
    void unload(qint32 width, qint32 height);

    // The unit combo changed.
    void setUnit(int newUnit);
    // cmdOrder_Click: the warning once, then the move.
    bool reorder(bool down);
    // Delete on the kind grid (column frozenCol >= 0: that column's cell).
    void deleteKindCell(int frozenCol);

private:
    // Writes every table (and the settings given) in one transaction.
    bool saveAll(int kindCount, bool withTab);
    QStringList savedKeys_;  // change keys of what saves wrote in this opening
    bool saved_ = false;
};

}  // namespace ros
