// The program's main window frm勤務管理: a narrow window beside the roster
// window with the column of coloured buttons, the busy cover with the stop
// button, the caption timer and the whole menu tree. It has no close box;
// a close request from the window manager runs the exit command, or, while
// a long run holds the program, is taken as its stop or refused
// (MainCloseRequest). It implements MainWindowServices and AppWindow for
// the core code.
#pragma once

#include "app/app_window.h"
#include "common/main_window_services.h"
#include "sheet_runs/host.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace ros {

namespace xl {
class SheetWindow;
}

class frm勤務管理 : public QMainWindow, public MainWindowServices, public AppWindow, public SheetRunHost {
public:
    explicit frm勤務管理(QWidget* parent = nullptr);
    ~frm勤務管理() override;

    // MainWindowServices
    void InitMenu(int unused = 0) override;
    void SetCustomMenu() override;
    void SetCreationPriorityMark(int index) override;
    void SetMenuChecked(const QString& menuName, bool checked) override;
    void SetMenuCaption(const QString& menuName, const QString& caption) override;
    void SetMenuEnabled(const QString& menuName, bool enabled) override;
    void SetBusyCover(bool busy) override;
    void SetTransparency(int alpha) override;
    void SetMenuVisible(const QString& menuName, bool visible) override;
    bool IsMenuChecked(const QString& menuName) const override;

    // AppWindow
    void setCaption(const QString& caption) override;
    void showMain() override;
    void fitHeight() override;
    QSize windowPixels() const override;
    QSize screenPixels() const override;
    void moveTo(const QPoint& topLeftPixels) override;
    void setOpacity(int alpha) override;
    void setWindowOrder(bool background) override;
    void setNotTopMost() override;
    bool isTopMost() const override;
    void setMainEnabled(bool on) override;
    bool isMainEnabled() const override;
    void showRosterWindow() override;
    void closeRosterWindow() override;
    void endRosterCellEdit() override;
    void setRosterCaption(const QString& caption) override;
    void showAbout() override;
    void closeMain() override;

    // RunHost (the creation run)
    void setMainCaption(const QString& caption) override { setCaption(caption); }
    QString initialCaption() const override;
    void setMainNotTopMost() override { setNotTopMost(); }
    void setMainWindowOrder(bool background) override { setWindowOrder(background); }
    void activateMain() override;
    void bringRosterToFront() override;
    void setCaptionTimer(bool on) override;

    // The items and controls by key ("name" or "name(index)").
    QAction* action(const QString& key) const;
    QPushButton* button(const QString& name) const;
    // The state the program set (before the wiring rule disables an item
    // whose command is not built).
    bool logicalEnabled(const QString& key) const;
    bool logicalVisible(const QString& key) const;
    QWidget* busyCover() const { return picDoing_; }
    xl::SheetWindow* rosterWindow() const { return roster_.get(); }
    QTimer& Timer_Caption() { return timerCaption_; }

    // Click handlers of the buttons and items (through the command table).
    void cmd閉じる_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildClient();
    void applyItem(const QString& key);
    void onTriggered(const QString& name, int index);

    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QPushButton*> buttons_;
    QHash<QString, bool> enabled_;
    QHash<QString, bool> visible_;
    QSet<QString> checked_;
    QWidget* client_ = nullptr;
    QWidget* picDoing_ = nullptr;
    QPushButton* cmd停止_ = nullptr;
    QTimer timerCaption_;
    std::unique_ptr<xl::SheetWindow> roster_;
    QString rosterCaption_;
    bool closing_ = false;
    bool topMost_ = false;
    bool busy_ = false;  // the busy cover is up
};

}  // namespace ros
