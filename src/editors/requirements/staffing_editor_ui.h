// The staffing window frm要員設定 (caption "要員設定"): the daily requirement
// grid with its summary on top, a splitter, and the five tabs below (the
// two rule tabs, the day conditions, the script tab held through its slot,
// and the individual conditions with their own splitter). It closes
// through 保存 and キャンセル; Esc and the close box press キャンセル.
#pragma once

#include "editors/conditions/grid_frame.h"
#include "editors/conditions/member_day_window_ui.h"
#include "editors/requirements/staffing_editor.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QTreeWidget;

namespace ros {

class FlexGrid;
class ScriptTabSlot;

class frm要員設定 : public MemberDayWindow {
public:
    explicit frm要員設定(QWidget* parent = nullptr);
    ~frm要員設定() override;

    StaffingEditor& editor() { return *ed_; }
    FlexGrid* dailyGrid() const { return flx要員設定; }
    FlexGrid* flexGrid(int i) const { return flx_フレックス要員[static_cast<size_t>(i)]; }
    FlexGrid* minCountGrid() const { return flx_個別_勤務回数下限; }
    // The page of tab k (0..4), a widget of its own for pictures.
    QWidget* tabPage(int k) const;
    QTabBar* tabStrip() const { return TabStrip1; }
    QSplitter* splitter() const { return picSplitter; }
    QSplitter* splitter4() const { return picSplitter4; }
    ScriptTabSlot* scriptTab() const { return slot_.get(); }

    // Selecting tab n (1..5): the tab switch with its deferred set-up.
    void selectTab(int tabNo);
    void cmd閉じる_Click(int index);
    void cmdWatch_Click();
    // A bar dropped at pos (pixels from the top of its splitter): held
    // within its limits, stored in twips, laid out. Returns the position.
    int dropSplitter(int pos);
    int dropSplitter4(int pos);
    // Unload without the buttons: only the window size is stored.
    void unloadSavingSize();
    // Everything shown from the editor again.
    void refresh();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // A bar's position the database would not store, told in the window's box.
    void splitterNotStored(const RosError& e) const;
    void Form_Load();
    QWidget* buildTop();
    QWidget* buildRuleTab(int kind);
    QWidget* buildDayCondTab();
    QWidget* buildScriptTab();
    QWidget* buildIndividualTab();
    void tabSwitch(int index);
    void syncPerson(int row);
    void syncGroup(int row);
    void syncSwitches();
    void syncSummary();
    void syncFlexSelection();
    void dailyMenu(const QPoint& at);
    void flexMenu(const QPoint& at);
    void minCountMenu(const QPoint& at);
    void leaving() override;
    // The Watch button in light cyan while a watch condition is set.
    void colourWatch();

    std::unique_ptr<StaffingEditor> ed_;
    std::unique_ptr<ScriptTabSlot> slot_;
    FlexGrid* flx要員設定 = nullptr;
    std::array<FlexGrid*, 3> flx_フレックス要員{};
    FlexGrid* flx_個別_勤務回数下限 = nullptr;
    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* frTab = nullptr;
    QSplitter* picSplitter = nullptr;
    QSplitter* picSplitter4 = nullptr;
    QScrollArea* VS_Kobetu = nullptr;
    QCheckBox* chk確保条件緩和 = nullptr;
    QPushButton* cmd簡単転記 = nullptr;
    QPushButton* cmdWatch = nullptr;
    QLabel* lbl総人日数 = nullptr;
    QLabel* lbl休み人数 = nullptr;
    QLabel* lbl可働人数 = nullptr;
    QLabel* lbl要求人数 = nullptr;
    QLabel* lbl要求率 = nullptr;
    struct PersonWidgets {
        QTreeWidget* list = nullptr;
        QComboBox* shift = nullptr;
        QComboBox* dayCond = nullptr;
        QLabel* dayCondLabel = nullptr;
        QComboBox* count = nullptr;
        QLabel* ticked = nullptr;
        QCheckBox* effort = nullptr;
        QLabel* clear = nullptr;
    };
    std::array<PersonWidgets, kPersonRows> pw_{};
    struct GroupWidgets {
        QLabel* number = nullptr;
        QComboBox* dayCond = nullptr;
        QComboBox* shift = nullptr;
        QComboBox* group = nullptr;
        QComboBox* count = nullptr;
        QCheckBox* effort = nullptr;
        QComboBox* alt = nullptr;
    };
    std::array<GroupWidgets, kGroupRows> gw_{};
    std::array<QCheckBox*, 2> chk曜日別条件使用{};
    std::array<QCheckBox*, 2> chk努力目標使用{};
    std::array<QLabel*, 2> clearPersonAll_{};
    std::array<QLabel*, 2> clearGroupAll_{};
    std::array<QLabel*, 2> dayCondHead_{};
    std::array<QLabel*, 2> effortHead_{};
    std::array<QListWidget*, kDayConds> lstDayCond{};
    std::array<QLabel*, 3> lblFlexNo{};
    QStackedWidget* flexStack_ = nullptr;
    QCheckBox* chkPri = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    RowColHighlight highlight_;
    int lastTab_ = -1;
    bool syncing_ = false;
};

// The menu command 要員設定: shows the window modeless and waits until it
// is gone.
void ShowStaffingEditor();

}  // namespace ros
