// The operation-settings window frm動作設定 ("作成日・動作設定"): the tab
// strip over the seven tabs and the two close buttons; the logic is
// OperationSettings (operation_settings.h).
#pragma once

#include "editors/settings/operation_settings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QWidget;

namespace ros {

class frm動作設定 : public QDialog {
public:
    explicit frm動作設定(QWidget* parent = nullptr);
    ~frm動作設定() override;

    OperationSettings& core() { return *core_; }
    // False when the window could not open (message shown): close it.
    bool loaded() const { return loaded_; }
    // Select tab k (1..7) as a click on the tab strip does; false when the
    // tab shown could not be saved.
    bool selectTab(int k);
    // Both close buttons: the tab shown is saved, then the window closes
    // without any question. Index is the button (0 top, 1 bottom).
    void cmdClose_Click(int index);
    // The page of tab k (for pictures).
    QWidget* page(int k) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Tabs;
    void buildDate(QWidget* p);
    void buildCreate(QWidget* p);
    void buildFormat(QWidget* p);
    void buildHoliday(QWidget* p);
    void buildHolidayList(QWidget* p);
    void buildAllData(QWidget* p);
    void buildCustomize(QWidget* p);
    void fillTab(int k);
    void fillDate();
    void fillCreate();
    void fillFormat();
    void fillHoliday();
    void fillHolidayList();
    void fillAllData();
    void fillCustomize();
    void ShowBusyMessage(const QString& text);
    QWidget* helpStrip(QWidget* parent, int tab);
    // Runs a handler of the tab's controls: nothing while loading; errors
    // are shown, never passed on.
    void handle(const QString& where, const std::function<void()>& f);
    // The same for a control of tab `tab`, only while that tab is shown.
    void handleOn(int tab, const QString& where, const std::function<void()>& f);
    // A control's text was refused: the focus goes back to it.
    void refuse(QWidget* w);
    bool leaveEditor();

    std::unique_ptr<OperationSettings> core_;
    std::unique_ptr<Tabs> t_;
    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* cmdClose[2] = {nullptr, nullptr};
    QLabel* txtMsg = nullptr;
    bool loaded_ = false;
    bool closing_ = false;
    bool shown_ = false;
    bool refused_ = false;
};

// Shows the window inside the editor frame; returns once it is closed.
void ShowOperationSettings();

}  // namespace ros
