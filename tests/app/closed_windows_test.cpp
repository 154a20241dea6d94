// Every window a planner can open, closed under its own buttons. On the
// ward after its start, each window is opened as its command opens it
// (the opener a handler, as a command of the main window is) and, once it
// shows, closed by Esc, by the title bar's close box and by its own close
// button, in the same pass of the message loop as a press of one of its
// buttons: the press after the close (Esc and Space at once), and the
// press before it (the close then comes inside the button's handler, in
// whatever wait that handler makes). A press or close is delivered as the
// window system delivers it: not to a window that a modal window in front
// of it blocks. Each of its buttons in turn, on a window opened anew.
// After each: the button's handler never ran once the window was off the
// screen, and the window, with what was posted run, is gone; under the
// sanitizer build, nothing touched a window deleted under a handler of its
// own. A window a button opened on top (a picker, another editor) is
// closed by the test as a planner would, once it shows; questions are
// answered through the seam.
#include "app/about_ui.h"
#include "app/readjust_ui.h"
#include "common/msgbox_ui.h"
#include "common/notices_ui.h"
#include "common/show_wait_ui.h"
#include "common/stop_wait.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "editors/settings/roster_editor_ui.h"
#include "engine/analysis_window_ui.h"
#include "fake_app_window.h"
#include "maintenance/backup_window_ui.h"
#include "maintenance/maintenance_window_ui.h"
#include "maintenance/stored_period_window_ui.h"
#include "model/ward_refresh.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/weight_window_runs.h"
#include "optimise/weights_window_ui.h"
#include "platform/ui/guarded_slot.h"
#include "reports/site_windows_ui.h"
#include "reports/tally_window_ui.h"
#include "script/script_testers_ui.h"
#include "sheet_runs/loaded_optimiser.h"
#include "store/sample_chooser_ui.h"
#include "support/recording_ui.h"
#include "support/url_catcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <ostream>
#include <set>
#include <vector>

namespace ros::test {
namespace {

// --- the windows

template <class W>
bool isA(const QWidget* w)
{
    return dynamic_cast<const W*>(w) != nullptr;
}

// The first window on the screen that passes `test`.
QWidget* windowOnScreen(const std::function<bool(const QWidget*)>& test)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && test(w)) return w;
    return nullptr;
}

// A window that no one waits for (it stays open beside the main window):
// the opener's part, then the main window's loop while it shows.
void untilOffScreen(const std::function<bool(const QWidget*)>& test)
{
    QPointer<QWidget> w = windowOnScreen(test);
    while (w && w->isVisible()) Wait(10);
}

struct ClosedRow {
    const char* name;  // the test's name
    std::function<bool(const QWidget*)> test;
    QString closeButton;  // the caption of its close button (empty: none)
    std::function<void()> open;  // as its command opens it; returns once it is gone
    friend void PrintTo(const ClosedRow& r, std::ostream* os) { *os << r.name; }
};

const std::vector<ClosedRow>& closedRows()
{
    static const std::vector<ClosedRow> r = {
        {"OptimiseWeights", isA<frm最適化荷重設定>, "キャンセル", [] { ShowOptimiseWeights(0); }},
        {"OperationSettings", isA<frm動作設定>, "閉じる", [] { ShowOperationSettings(); }},
        {"RosterEditor", isA<frm名簿設定>, "閉じる", [] { ShowRosterEditor(); }},
        {"ShiftKinds", isA<frm勤務種別>, "閉じる", [] { ShowShiftKindEditor(); }},
        {"ImpossibleShifts", isA<frm不可勤務>, "キャンセル", [] { ShowImpossibleShiftEditor(); }},
        {"Reservations", isA<frm予約勤務>, "キャンセル", [] { ShowReservationEditor(); }},
        {"PlannedDaysOff", isA<frm予定休み>, "キャンセル", [] { ShowPlannedDaysOffEditor(); }},
        {"Staffing", isA<frm要員設定>, "キャンセル", [] { ShowStaffingEditor(); }},
        {"Tally", isA<frm集計>, "閉じる", [] { ShowTallyWindow(); }},
        {"Backups", isA<frmバックアップ>, "閉じる", [] { ShowBackupWindow(); }},
        {"Maintenance", isA<frm保守>, "閉じる", [] { ShowMaintenanceWindow(0); }},
        {"StoredPeriods", isA<frm既存シフト読込>, "閉じる", [] { ShowStoredPeriodWindow(); }},
        {"Publishing", isA<frm公開用HTML作成>, "閉じる", [] { ShowPublishingWindow(); }},
        {"Samples", isA<frm作成例>, "キャンセル",
         [] {
             frm作成例 w;
             w.exec();
         }},
        {"About", isA<frmAbout>, "OK",
         [] {
             frmAbout w;
             w.exec();
         }},
        {"Readjust", isA<frm再調整>, "閉じる",
         [] {
             ShowReadjustWindow();
             untilOffScreen(isA<frm再調整>);
         }},
        {"ScriptFunctions", isA<frmスクリプト関数デバッグ>, "閉じる",
         [] {
             ShowScriptFunctionTester();
             untilOffScreen(isA<frmスクリプト関数デバッグ>);
         }},
        {"Feasibility", isA<frm勤務可能判定>, "閉じる",
         [] {
             ShowFeasibilityTester();
             untilOffScreen(isA<frm勤務可能判定>);
         }},
        {"BestShifts", isA<frmベストシフトリスト>, "閉じる",
         [] {
             ShowBestShiftList(shownBestShifts());
             untilOffScreen(isA<frmベストシフトリスト>);
         }},
        {"Analysis", isA<frm分析結果>, "中止", [] { ShowAnalysisWindow(); }},
        {"RetryCountdown", isA<frmMsgWait>, "中止",
         [] {
             frmMsgWait w(QStringLiteral("休みが多過ぎる人が出ました。再挑戦！！"), 3000);
             w.exec();
         }},
        {"MessageBox", isA<frmMsgBox>, "キャンセル",
         [] {
             MsgBoxRequest q;
             q.prompt = QStringLiteral("保存しますか？");
             q.title = QStringLiteral("保存確認");
             q.buttons = btn::YesNoCancel;
             ShowMyMsgBox(q);
         }},
    };
    return r;
}

// --- what a planner does

// The planner's answers: the default button, but yes to leaving without
// saving (the window is being closed) and no to a deletion, an
// initialisation or a restore (each case starts from the same workplace);
// every input, file and decision cancelled.
class ClosingPlannerUi final : public test::RecordingUi {
public:
    ClosingPlannerUi() : scope_(this) {}

protected:
    int reply(const MsgBoxRequest& r) override
    {
        if (r.prompt.contains(QStringLiteral("保存せずに"))) return test::FirstOffered(r, {answer::Ok, answer::Yes});
        for (const char* word : {"削除", "初期化", "復元"})
            if (r.prompt.contains(QString::fromUtf8(word)) || r.title.contains(QString::fromUtf8(word)))
                return test::FirstOffered(r, {answer::Cancel, answer::No});
        return defaultAnswer(r.buttons);
    }

private:
    ScopedUi scope_;
};

enum class CloseBy { Esc, CloseBox, CloseButton };
enum class PressWhen { CloseFirst, PressFirst };

const char* wayName(CloseBy w)
{
    switch (w) {
    case CloseBy::Esc: return "Esc";
    case CloseBy::CloseBox: return "the close box";
    default: return "its close button";
    }
}

// The title bar's close box: the window manager's close request.
void pressCloseBoxOf(QWidget* w)
{
    QWindow* h = w->windowHandle();
    if (!h) return;
    QCloseEvent e;
    QApplication::sendEvent(h, &e);
}

// Blocked by a modal window in front: the window system delivers it no
// click, key or close.
bool blockedByModal(const QWidget* target)
{
    const QWidget* window = target->window();
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window) return false;
    if (modal->windowModality() == Qt::WindowModal) {
        for (const QWidget* p = modal->parentWidget(); p; p = p->parentWidget())
            if (p->window() == window) return true;
        return false;
    }
    // A window of the modal one is above it.
    for (const QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (p->window() == modal) return false;
    return true;
}

void mouseOn(QWidget* w, QEvent::Type type)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The buttons of a window a planner can press: shown and enabled (its
// close button too).
QList<QAbstractButton*> pressableButtons(QWidget* window)
{
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        if (b->isVisibleTo(window) && b->isEnabled() && b->window() == window) out << b;
    }
    return out;
}

QAbstractButton* closeButtonIn(QWidget* window, const QString& caption)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && b->window() == window && b->text().remove(QLatin1Char('&')) == caption) return b;
    return nullptr;
}

class ClosedWindows : public WardRefreshFixture, public ::testing::WithParamInterface<ClosedRow> {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
        // The optimiser's runs as a run behaves here: it yields to the
        // message loop for a while.
        runs_ = weightWindowRuns();
        const auto yielding = [](int) { Wait(200); };
        weightWindowRuns() = {yielding, yielding, yielding};
    }
    void TearDown() override
    {
        weightWindowRuns() = runs_;
        WardRefreshFixture::TearDown();
    }

    // Opens the row's window and, once it shows, acts: `act` gets the
    // window and returns the steps to post, each run in its own turn of
    // the posted events. Windows that show on top of it later are closed.
    // The window, empty once it is gone; shown_ tells whether it showed.
    QPointer<QWidget> openAndAct(const ClosedRow& row, const std::function<std::vector<std::function<void()>>(QWidget*)>& act)
    {
        QPointer<QWidget> window;
        bool acted = false;
        shown_ = false;
        const std::set<QWidget*> before = [] {
            std::set<QWidget*> s;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) s.insert(w);
            return s;
        }();
        // Steps posted and run, and the turns since the last step.
        size_t posted = 0, ran = 0;
        int idle = 0;
        QElapsedTimer all;
        all.start();
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!acted) {
                QWidget* w = windowOnScreen(row.test);
                if (!w) return;
                window = w;
                acted = shown_ = true;
                for (std::function<void()>& step : act(w)) {
                    ++posted;
                    QMetaObject::invokeMethod(
                        &poll,
                        [step = std::move(step), &ran] {
                            step();
                            ++ran;
                        },
                        Qt::QueuedConnection);
                }
                return;
            }
            // What a press opened on top is closed as a planner closes it.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != window && w->isVisible() && !before.count(w) && w->isWindow() &&
                    (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) && !blockedByModal(w))
                    pressCloseBoxOf(w);
            // Past every step with the window still up (a step a modal
            // window held back, a close that the window refused while its
            // run went on): the close box, as the planner tries again.
            if (ran == posted && window && window->isVisible() && !blockedByModal(window) && ++idle % 20 == 0)
                pressCloseBoxOf(window);
            // A window that will not close holds the test no longer.
            if (window && window->isVisible() && all.elapsed() > 30000) {
                ADD_FAILURE() << "the window stayed open";
                all.restart();
                if (auto* d = qobject_cast<QDialog*>(window.data())) d->done(QDialog::Rejected);
                else window->close();
            }
        });
        poll.start();
        RunGuarded(QStringLiteral("test.open"), row.open);
        poll.stop();
        // What was posted, deletes included, as the main loop runs it.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        return window;
    }

    bool shown_ = false;
    WeightWindowRuns runs_;
    ClosingPlannerUi answers_;
    UrlCatcher urls_;
    FakeAppWindow app_;
};

TEST_P(ClosedWindows, NoHandlerRunsOnceTheWindowIsClosedAndNoneUnderItsDelete)
{
    const ClosedRow& row = GetParam();
    // The window's buttons, as it first shows.
    QStringList captions;
    const QPointer<QWidget> first = openAndAct(row, [&](QWidget* w) {
        for (QAbstractButton* b : pressableButtons(w)) captions << b->text();
        if (!row.closeButton.isEmpty()) {
            EXPECT_NE(closeButtonIn(w, row.closeButton), nullptr) << "no close button " << row.closeButton.toStdString();
        }
        QPointer<QWidget> p(w);
        return std::vector<std::function<void()>>{[p] {
            if (p) pressCloseBoxOf(p);
        }};
    });
    ASSERT_TRUE(shown_) << "the window never showed";
    ASSERT_TRUE(first.isNull()) << "the window outlived its close";

    for (const CloseBy way : {CloseBy::Esc, CloseBy::CloseBox, CloseBy::CloseButton}) {
        if (way == CloseBy::CloseButton && row.closeButton.isEmpty()) continue;
        for (const PressWhen order : {PressWhen::CloseFirst, PressWhen::PressFirst})
            for (int b = 0; b < captions.size(); ++b) {
                const QString when = order == PressWhen::CloseFirst ? QStringLiteral("then") : QStringLiteral("after");
                SCOPED_TRACE(QStringLiteral("%1, %2 %3 %4")
                                 .arg(QString::fromUtf8(wayName(way)), when, captions[b], QString::number(b))
                                 .toStdString());
                int clickedOnceClosed = 0, clicked = 0;
                QObject clicks;
                const QPointer<QWidget> window = openAndAct(row, [&](QWidget* w) {
                    const QList<QAbstractButton*> buttons = pressableButtons(w);
                    EXPECT_EQ(buttons.size(), captions.size());
                    const QPointer<QAbstractButton> button(buttons.value(b));
                    const QPointer<QWidget> win(w);
                    // The button's handler runs on this signal, emitted as the
                    // press ends: never on a window off the screen.
                    if (button)
                        QObject::connect(button, &QAbstractButton::clicked, &clicks, [&clicked] { ++clicked; });
                    const QPointer<QAbstractButton> closeButton(
                        row.closeButton.isEmpty() ? nullptr : closeButtonIn(w, row.closeButton));
                    const auto close = [win, way, closeButton] {
                        if (!win || !win->isVisible() || blockedByModal(win)) return;
                        switch (way) {
                        case CloseBy::Esc: {
                            QWidget* target = win->focusWidget() ? win->focusWidget() : win.data();
                            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
                            QApplication::sendEvent(target, &esc);
                            break;
                        }
                        case CloseBy::CloseBox: pressCloseBoxOf(win); break;
                        case CloseBy::CloseButton:
                            if (!closeButton) return;
                            mouseOn(closeButton, QEvent::MouseButtonPress);
                            if (closeButton) {
                                mouseOn(closeButton, QEvent::MouseButtonRelease);
                            }
                            break;
                        }
                    };
                    const auto press = [button] {
                        if (button && !blockedByModal(button)) mouseOn(button, QEvent::MouseButtonPress);
                    };
                    const auto release = [button, win, &clicked, &clickedOnceClosed] {
                        if (!button || blockedByModal(button)) return;
                        const bool closed = !win || !win->isVisible();
                        const int before = clicked;
                        mouseOn(button, QEvent::MouseButtonRelease);
                        if (closed && clicked > before) ++clickedOnceClosed;
                    };
                    if (order == PressWhen::CloseFirst) return std::vector<std::function<void()>>{close, press, release};
                    return std::vector<std::function<void()>>{press, release, close};
                });
                EXPECT_TRUE(shown_) << "the window never showed";
                EXPECT_TRUE(window.isNull()) << "the window is still there once everything posted ran";
                EXPECT_EQ(clickedOnceClosed, 0) << "the button's handler ran on the closed window";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosedWindows, ::testing::ValuesIn(closedRows()),
                         [](const ::testing::TestParamInfo<ClosedRow>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ros::test
