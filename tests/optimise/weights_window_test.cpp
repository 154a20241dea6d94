// The optimisation weights window with its runs replaced by a recording
// fake, on a fresh workplace database: the countdown on explicit ticks,
// stopping it (also before it is armed), the trial counts stored, the
// bound weights written on closing (and a refused write kept visible), Esc
// and the close box as キャンセル (pressed twice: one close), 既定値 /
// 最小値, the keys a weight box takes, and stored trial texts that are
// empty or broken.
#include "common/state.h"
#include "optimise/weights_window_ui.h"
#include "platform/ui/guarded_slot.h"
#include "support/scripted_ui.h"
#include "support/window_keys.h"
#include "support/workplace_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>

using namespace ros;
using namespace ros::test;

namespace {

const QString kBasic = QStringLiteral("T_基本設定");

class WeightsWindowTest : public WorkplaceFixture {
protected:
    WeightsWindowTest()
    {
        saved_ = weightWindowRuns();
        weightWindowRuns() = {[this](int n) { runs.push_back({0, n}); }, [this](int n) { runs.push_back({1, n}); },
                              [this](int n) { runs.push_back({2, n}); }};
    }
    ~WeightsWindowTest() override { weightWindowRuns() = saved_; }

    // The window as the menu opens it for index, past its start-up step.
    std::unique_ptr<frm最適化荷重設定> open(int index)
    {
        gDialog.DialogParam = QString::number(index);
        auto w = std::make_unique<frm最適化荷重設定>();
        w->Form_Load();
        w->show();
        w->Timer_Load_Timer();
        return w;
    }
    QString trials() { return scalar(QStringLiteral("select \"最適化試行回数\" from \"T_基本設定\"")).toText(); }
    qint64 column(const char* name)
    {
        return scalar(QStringLiteral("select \"%1\" from \"T_基本設定\"").arg(QString::fromUtf8(name))).toInt64();
    }
    static void press(QWidget* w)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void key(QWidget* w, Qt::Key k, const QString& text)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &e);
    }

    std::vector<std::pair<int, int>> runs;
    WeightWindowRuns saved_;
    ScriptedUi ui_;
};

TEST_F(WeightsWindowTest, CountdownStartsTheRunOfTheMenuIndexAfterSeventyTicks)
{
    put("T_基本設定", "最適化試行回数", Value(QStringLiteral("5,1,10,")));
    auto w = open(1);
    EXPECT_EQ(w->cmd試行回数->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(w->cmd最適化[1]->styleSheet().contains(QStringLiteral("rgb(236, 236, 255)")));
    EXPECT_TRUE(w->cmd最適化[0]->styleSheet().isEmpty());
    EXPECT_TRUE(w->cmd最適化[2]->styleSheet().isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("最適化荷重設定 カウントダウン停止：どこかをクリック"));
    EXPECT_TRUE(w->countdownRunning());

    QStringList shown;
    int firstRed = 0;
    for (int tick = 1; tick <= 69; ++tick) {
        w->Timer_Go_Timer();
        if (shown.isEmpty() || shown.last() != w->lblTime->text()) shown << w->lblTime->text();
        if (!firstRed && w->lblTime->styleSheet().contains(QStringLiteral("255, 0, 0"))) firstRed = tick;
    }
    EXPECT_EQ(shown, QStringList({"7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(firstRed, 41);  // 2900 ms left: the first tick that shows 3
    EXPECT_TRUE(runs.empty());
    w->Timer_Go_Timer();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(1, 1));
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(trials(), QStringLiteral("5,1,10,"));
}

TEST_F(WeightsWindowTest, AnyPressOrFocusLossStopsTheCountdownForGood)
{
    const struct {
        const char* what;
        std::function<void(frm最適化荷重設定&)> act;
    } cases[] = {
        {"background", [](frm最適化荷重設定& w) { press(&w); }},
        {"weights panel", [](frm最適化荷重設定& w) { press(w.fr開閉メニュー); }},
        {"run panel", [](frm最適化荷重設定& w) { press(w.fr最適化); }},
        {"countdown label", [](frm最適化荷重設定& w) { press(w.lblTime); }},
        {"focus into a box",
         [](frm最適化荷重設定& w) {
             QFocusEvent e(QEvent::FocusOut, Qt::MouseFocusReason);
             QApplication::sendEvent(w.cmd最適化[static_cast<size_t>(w.current)], &e);
         }},
    };
    for (const auto& c : cases) {
        auto w = open(0);
        for (int i = 0; i < 10; ++i) w->Timer_Go_Timer();
        c.act(*w);
        EXPECT_FALSE(w->countdownRunning()) << c.what;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("最適化荷重設定")) << c.what;
        EXPECT_TRUE(w->lblTime->isHidden()) << c.what;
        EXPECT_TRUE(w->lblTime->text().isEmpty()) << c.what;
        EXPECT_TRUE(runs.empty()) << c.what;
        w->close();
    }
    // Another window activated is no click into this one.
    auto w = open(0);
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w->cmd最適化[0], &away);
    EXPECT_TRUE(w->countdownRunning());
}

// Esc wherever the focus is and the title bar's close box do what キャンセル
// does, while the countdown runs and after it was stopped: the window
// closes with the edited weight written, no run starts, and ticks still on
// their way after the close start none either.
TEST_F(WeightsWindowTest, EscAndTheCloseBoxCloseAsCancelDoesDuringTheCountdownAndAfter)
{
    using Act = std::function<void(frm最適化荷重設定&)>;
    const auto esc = [](QWidget* target) { key(target, Qt::Key_Escape, QStringLiteral("\x1b")); };
    const struct {
        const char* what;
        Act act;
    } ways[] = {
        {"Esc on the run button", [&](frm最適化荷重設定& w) { esc(w.cmd最適化[static_cast<size_t>(w.current)]); }},
        {"Esc in the trial box", [&](frm最適化荷重設定& w) { esc(w.cmd試行回数->lineEdit()); }},
        {"Esc in a weight box", [&](frm最適化荷重設定& w) { esc(w.cmb最適化荷重[1]->lineEdit()); }},
        {"Esc in the priority box", [&](frm最適化荷重設定& w) { esc(w.cmb優先勤務); }},
        {"Esc in a multiplier box", [&](frm最適化荷重設定& w) { esc(w.cmb優先勤務倍率[1]); }},
        {"Esc on 既定値", [&](frm最適化荷重設定& w) { esc(w.cmd値設定_荷重[0]); }},
        {"Esc on the window", [&](frm最適化荷重設定& w) { esc(&w); }},
        {"the close box", [](frm最適化荷重設定& w) { ASSERT_TRUE(PressCloseBox(&w)); }},
        {"キャンセル", [](frm最適化荷重設定& w) { w.cmdClose->click(); }},
    };
    for (const auto& way : ways)
        for (const bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(way.what) + (stopped ? ", countdown stopped" : ", countdown running"));
            put("T_基本設定", "荷重_各勤務日数_今期", Value(10));
            auto w = open(1);
            ASSERT_NE(w->windowHandle(), nullptr);
            EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "the title bar shows the close box";
            for (int i = 0; i < 30; ++i) w->Timer_Go_Timer();
            if (stopped) w->カウントダウン停止();
            ASSERT_EQ(w->countdownRunning(), !stopped);
            w->cmb最適化荷重[1]->setEditText(QStringLiteral("200"));
            way.act(*w);
            EXPECT_FALSE(w->isVisible());
            EXPECT_FALSE(w->countdownRunning());
            for (int i = 0; i < 80; ++i) w->Timer_Go_Timer();
            EXPECT_TRUE(runs.empty());
            EXPECT_FALSE(gFlags.StopFlag);
            EXPECT_EQ(column("荷重_各勤務日数_今期"), 200);
        }
}

// Opened from its menu it holds the program as every modal window does:
// while it counts down no other window takes a click or a key (what the
// window manager then does is tested on a real display, DesktopWeights-
// Window). Closed, it has started nothing.
TEST_F(WeightsWindowTest, OpenedFromItsMenuItIsModalUntilItCloses)
{
    QPointer<QWidget> seen;
    bool modal = false, counting = false;
    clock_.at(clock_.msecs() + 50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<frm最適化荷重設定*>(w) && w->isVisible()) seen = w;
        if (!seen) return;
        modal = QApplication::activeModalWidget() == seen && seen->windowModality() == Qt::ApplicationModal &&
                QGuiApplication::modalWindow() == seen->windowHandle();
        static_cast<frm最適化荷重設定*>(seen.data())->Timer_Load_Timer();
        counting = static_cast<frm最適化荷重設定*>(seen.data())->countdownRunning();
        EXPECT_TRUE(PressCloseBox(seen));
    });
    ShowOptimiseWeights(0);
    ASSERT_TRUE(counting) << "the window did not show and count down";
    EXPECT_TRUE(modal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(runs.empty());
}

// A click or a close in the first moment after the window opened, before
// its start-up step (Timer_Load, 100 ms) has run, holds: the step still
// fills the trial box and paints the run, but no countdown starts, and no
// run follows; a window that closed starts nothing. A close refused by a
// failed write leaves the window with its trial box filled and no
// countdown.
TEST_F(WeightsWindowTest, AStopOrACloseBeforeTheCountdownIsArmedHolds)
{
    put("T_基本設定", "最適化試行回数", Value(QStringLiteral("5,1,10,")));
    using Act = std::function<void(frm最適化荷重設定&)>;
    const struct {
        const char* what;
        Act act;
        bool closes;
        bool writeRefused = false;
    } cases[] = {
        {"a click on the background", [](frm最適化荷重設定& w) { press(&w); }, false},
        {"a click on the run panel", [](frm最適化荷重設定& w) { press(w.fr最適化); }, false},
        {"a click on the countdown", [](frm最適化荷重設定& w) { press(w.lblTime); }, false},
        {"Esc", [](frm最適化荷重設定& w) { key(&w, Qt::Key_Escape, QStringLiteral("\x1b")); }, true},
        {"the close box", [](frm最適化荷重設定& w) { ASSERT_TRUE(PressCloseBox(&w)); }, true},
        {"キャンセル", [](frm最適化荷重設定& w) { w.cmdClose->click(); }, true},
        {"the close box, its write refused", [](frm最適化荷重設定& w) { ASSERT_TRUE(PressCloseBox(&w)); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gDialog.DialogParam = QStringLiteral("1");
        auto w = std::make_unique<frm最適化荷重設定>();
        w->Form_Load();
        w->show();
        if (c.writeRefused) {
            exec(QStringLiteral("create trigger refuse before update on \"T_基本設定\" begin select raise(abort, 'locked'); end"));
            ui_.answerMsg(answer::Ok, QStringLiteral("locked"));
        }
        c.act(*w);
        if (c.writeRefused) exec(QStringLiteral("drop trigger refuse"));
        w->Timer_Load_Timer();
        EXPECT_FALSE(w->countdownRunning());
        EXPECT_EQ(w->isVisible(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("最適化荷重設定"));
            EXPECT_TRUE(w->lblTime->isHidden());
            EXPECT_EQ(w->cmd試行回数->currentText(), QStringLiteral("1"));
            EXPECT_TRUE(w->cmd最適化[1]->styleSheet().contains(QStringLiteral("rgb(236, 236, 255)")));
        }
        for (int i = 0; i < 80; ++i) w->Timer_Go_Timer();
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(ui_.pending(), 0u);
    }
}

// The close box pressed twice in one pass of the event loop is one close:
// the window's closing step (the weights written) runs once.
TEST_F(WeightsWindowTest, TheCloseBoxPressedTwiceInOnePassClosesOnce)
{
    std::vector<QString> ran;
    const SlotGuardHooks hooks = SetSlotGuardHooks({});
    SlotGuardHooks tracing = hooks;
    tracing.trace = [&ran, previous = hooks.trace](const QString& where) {
        ran.push_back(where);
        if (previous) previous(where);
    };
    SetSlotGuardHooks(tracing);
    for (const bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "countdown running" : "before the countdown");
        ran.clear();
        gDialog.DialogParam = QStringLiteral("0");
        auto w = std::make_unique<frm最適化荷重設定>();
        w->Form_Load();
        w->show();
        if (armed) w->Timer_Load_Timer();
        w->cmb最適化荷重[1]->setEditText(QStringLiteral("300"));
        QWindow* window = w->windowHandle();
        ASSERT_NE(window, nullptr);
        QCloseEvent first, second;
        QApplication::sendEvent(window, &first);
        QApplication::sendEvent(window, &second);
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(std::count(ran.begin(), ran.end(), QStringLiteral("frm最適化荷重設定.Form_Unload")), 1);
        EXPECT_EQ(column("荷重_各勤務日数_今期"), 300);
        w->Timer_Load_Timer();
        for (int i = 0; i < 80; ++i) w->Timer_Go_Timer();
        EXPECT_TRUE(runs.empty());
    }
    SetSlotGuardHooks(hooks);
}

// Once a run is chosen the window shows for a moment before it hides:
// Esc, the close box and キャンセル then leave it to the run, whose end
// closes it.
TEST_F(WeightsWindowTest, ACloseWhileAChosenRunStartsLeavesTheWindowToTheRun)
{
    auto w = open(0);
    bool shownAfterCloses = false;
    clock_.at(clock_.msecs() + 30, [&] {
        key(w->cmd最適化[0], Qt::Key_Escape, QStringLiteral("\x1b"));
        EXPECT_TRUE(PressCloseBox(w.get()));
        w->cmdClose->click();
        shownAfterCloses = w->isVisible();
    });
    for (int i = 0; i < 70; ++i) w->Timer_Go_Timer();
    EXPECT_TRUE(shownAfterCloses);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(gFlags.StopFlag);
}

TEST_F(WeightsWindowTest, TypedCountRunsTheClickedButtonAndIsStoredForIt)
{
    put("T_基本設定", "最適化試行回数", Value(QStringLiteral("5,1,10,")));
    auto w = open(0);
    w->カウントダウン停止();
    w->cmd試行回数->setEditText(QStringLiteral("3"));
    w->cmd最適化[2]->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(2, 3));
    EXPECT_EQ(trials(), QStringLiteral("5,1,3,"));
}

TEST_F(WeightsWindowTest, CancelAfterAnEditKeepsTheWeight)
{
    auto w = open(0);
    w->カウントダウン停止();
    w->cmb最適化荷重[1]->setEditText(QStringLiteral("200"));
    w->cmb最適化荷重[12]->setEditText(QStringLiteral("5"));
    w->cmdClose->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(column("荷重_各勤務日数_今期"), 200);
    EXPECT_EQ(column("荷重_単休分散_今期"), 5);
    EXPECT_TRUE(runs.empty());
}

TEST_F(WeightsWindowTest, DefaultAndMinimumSetEveryWeightThePriorityAndBothMultipliers)
{
    put("T_基本設定", "荷重_優先勤務", Value(3));
    const struct {
        int button;
        int weights[13];
        int multiplier;
    } cases[] = {
        {1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {0, {10, 10, 10, 10, 10, 10, 10, 10, 10, 1, 1, 1, 1}, 10},
    };
    for (const auto& c : cases) {
        auto w = open(0);
        w->カウントダウン停止();
        w->cmd値設定_荷重[static_cast<size_t>(c.button)]->click();
        // The priority settings are written at once, the weights on closing.
        EXPECT_EQ(column("荷重_優先勤務"), 0) << c.button;
        EXPECT_EQ(column("荷重_優先勤務倍率_今期"), c.multiplier) << c.button;
        EXPECT_EQ(column("荷重_優先勤務倍率"), c.multiplier) << c.button;
        w->close();
        for (size_t i = 0; i < 13; ++i) EXPECT_EQ(column(WeightBoxes()[i].column), c.weights[i]) << c.button << " " << i;
        put("T_基本設定", "荷重_優先勤務", Value(3));
    }
}

TEST_F(WeightsWindowTest, AWeightBoxTakesAtMostFourDigitsAndNoLetters)
{
    auto w = open(0);
    w->カウントダウン停止();
    QLineEdit* e = w->cmb最適化荷重[4]->lineEdit();
    e->clear();
    for (const char* t : {"1", "a", "2", "-", "3", "4", "5", "x"}) key(e, Qt::Key_A, QString::fromLatin1(t));
    EXPECT_EQ(e->text(), QStringLiteral("1234"));
    key(e, Qt::Key_Backspace, QString());
    EXPECT_EQ(e->text(), QStringLiteral("123"));
    // The trial box takes any key; a text without a leading number runs 0.
    w->cmd試行回数->setEditText(QString());
    key(w->cmd試行回数->lineEdit(), Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(w->cmd試行回数->currentText(), QStringLiteral("a"));
    w->cmd最適化[0]->click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(0, 0));
    EXPECT_EQ(column("荷重_各勤務日数"), 123);
}

TEST_F(WeightsWindowTest, StoredTrialTextsThatAreEmptyBrokenOrTooLong)
{
    const struct {
        const char* stored;
        int index;
        const char* shown;
        int ran;
        const char* after;
    } cases[] = {
        {"", 0, "", 0, "0,,,"},
        {"abc,,x", 2, "x", 0, "0,,0,"},
        {"5,1,10,", 7, "5", 5, "5,1,10,"},
        {"99999999999999999999,1,10,", 0, "99999999999999999999", 32767, "32767,1,10,"},
    };
    for (const auto& c : cases) {
        runs.clear();
        // Written past the column's checks, as another program might have.
        exec(QStringLiteral("update \"T_基本設定\" set \"最適化試行回数\" = ?"), {Value(QString::fromUtf8(c.stored))});
        auto w = open(c.index);
        EXPECT_EQ(w->cmd試行回数->currentText(), QString::fromUtf8(c.shown)) << c.stored;
        const int button = c.index > 2 ? 0 : c.index;
        EXPECT_TRUE(w->cmd最適化[static_cast<size_t>(button)]->styleSheet().contains(QStringLiteral("236"))) << c.stored;
        w->カウントダウン停止();
        w->cmd最適化[static_cast<size_t>(button)]->click();
        ASSERT_EQ(runs.size(), 1u) << c.stored;
        EXPECT_EQ(runs[0], std::make_pair(button, c.ran)) << c.stored;
        EXPECT_EQ(trials(), QString::fromUtf8(c.after)) << c.stored;
        EXPECT_LE(trials().size(), 20) << c.stored;
    }
}

TEST_F(WeightsWindowTest, ARefusedWriteIsShownAndKeepsTheWindowOpen)
{
    auto w = open(0);
    w->cmb最適化荷重[1]->setEditText(QStringLiteral("50"));
    exec(QStringLiteral("create trigger refuse before update on \"T_基本設定\" begin select raise(abort, 'locked'); end"));
    // Esc during the countdown: the window stays, its countdown stopped
    // for good
    ui_.answerMsg(answer::Ok, QStringLiteral("locked"));
    key(w->cmd最適化[0], Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->countdownRunning());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("最適化荷重設定"));
    for (int i = 0; i < 80; ++i) w->Timer_Go_Timer();
    EXPECT_TRUE(runs.empty());
    ui_.answerMsg(answer::Ok, QStringLiteral("locked"));
    w->cmdClose->click();
    EXPECT_TRUE(w->isVisible());
    ui_.answerMsg(answer::Ok, QStringLiteral("locked"));
    w->cmd最適化[0]->click();
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(w->isVisible());
    exec(QStringLiteral("drop trigger refuse"));
    w->cmdClose->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(column("荷重_各勤務日数_今期"), 50);
}

}  // namespace

#include "model/shift_kinds.h"
#include "model/ward_refresh.h"

namespace {

// The priority shift on the ward's kinds: chosen entries are written at
// once, the tooltip names the kind.
class WardWeightsTest : public WardRefreshFixture {};

TEST_F(WardWeightsTest, PriorityShiftAndMultipliersAreWrittenWhenChosen)
{
    startUp();
    PutDt(kBasic, QStringLiteral("荷重_優先勤務"), Value(ShiftNoAt(1)));
    PutDt(kBasic, QStringLiteral("荷重_優先勤務倍率"), Value(20));
    gDialog.DialogParam = QStringLiteral("0");
    frm最適化荷重設定 w;
    w.Form_Load();
    QStringList expected{QString()};
    for (int k = 1; k <= gModel.Type_Cnt; ++k)
        if (!IsRestShift(ShiftNoAt(k))) expected << ShiftAbbr(ShiftNoAt(k));
    QStringList entries;
    for (int i = 0; i < w.cmb優先勤務->count(); ++i) entries << w.cmb優先勤務->itemText(i);
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(w.cmb優先勤務->currentText(), ShiftAbbr(ShiftNoAt(1)));
    EXPECT_EQ(w.cmb優先勤務->toolTip(), ShiftNameOf(ShiftNoAt(1)));
    EXPECT_EQ(w.cmb優先勤務倍率[1]->currentText(), QStringLiteral("20"));

    w.cmb優先勤務->setCurrentIndex(2);
    w.cmb優先勤務_Click();
    const qint32 chosen = ShiftNoOfAbbr(expected[2]);
    EXPECT_EQ(GetDt(kBasic, QStringLiteral("荷重_優先勤務")).toInt64(), chosen);
    EXPECT_EQ(w.cmb優先勤務->toolTip(), ShiftNameOf(chosen));
    w.cmb優先勤務倍率[0]->setCurrentIndex(w.cmb優先勤務倍率[0]->findText(QStringLiteral("50")));
    w.cmb優先勤務倍率_Click(0);
    EXPECT_EQ(GetDt(kBasic, QStringLiteral("荷重_優先勤務倍率_今期")).toInt64(), 50);
    // Typing into the priority and multiplier boxes is discarded.
    QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, expected[1].left(1));
    QApplication::sendEvent(w.cmb優先勤務, &k);
    EXPECT_EQ(w.cmb優先勤務->currentIndex(), 2);
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(w.cmb優先勤務倍率[1], &one);
    EXPECT_EQ(w.cmb優先勤務倍率[1]->currentText(), QStringLiteral("20"));
    w.close();
}

}  // namespace
