// Pictures of the run windows as a user sees them, written to
// <build>/screenshots/: the processing window over the ward roster in the
// middle of a run, the optimisation window, and the finished roster. Under
// Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb build/tests/test_engine
// --gtest_filter='RunWindowShots*'; offscreen (ctest) renders the same.
#include "support/build_paths.h"
#include "engine/run_progress.h"
#include "sheet_runs/progress.h"
#include "engine/run_windows_ui.h"
#include "model/ward_refresh.h"
#include "platform/sheet/sheet_window_ui.h"
#include "sheet_runs/loaded_creation.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

using namespace ros;
using namespace ros::test;

namespace {

QString shotPath(const QString& name)
{
    QDir().mkpath(BuildBinaryDir(u"/screenshots"));
    return BuildBinaryDir(u"/screenshots/") + name;
}

// The processing window as the program draws it, kept by the test.
class ShotView final : public ProcessingView {
public:
    frm処理中 w;
    std::function<void(const QString&)> onTrial;
    ShotView() { w.Form_Load(); }
    void showWindow() override { w.show(); }
    void hideWindow() override { w.hide(); }
    void unloadWindow() override {}
    void setTrialText(const QString& t) override
    {
        w.txt試行->setText(t);
        if (onTrial) onTrial(t);
    }
    void setBar(int maximum, int value) override
    {
        w.PBar->setRange(0, maximum);
        w.PBar->setValue(value);
    }
    void setNote(const QString& t, bool visible) override
    {
        w.txtErr->setText(t);
        w.txtErr->setVisible(visible);
    }
    void setRemaining(const QString& t) override { w.txt残分->setText(t); }
    void setStopEnabled(bool on) override { w.cmd中止->setEnabled(on); }
};

class RunWindowShots : public WardRefreshFixture {};

TEST_F(RunWindowShots, ProcessingWindowOverTheRosterAndTheFinishedRoster)
{
    QDir(tmp_.path()).mkpath(QStringLiteral("log"));
    ui_.answerDecision(QStringLiteral("frm分析結果"), Value());
    startUp();
    強制情報更新(false);
    PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
    gRun.乱数系列 = -1;
    xl::SheetWindow roster(*xlApp, *xlBook);
    roster.resize(1280, 760);
    roster.show();
    ShotView view;
    setProcessingView(&view);
    int fills = 0;
    bool shot = false;
    view.onTrial = [&](const QString& t) {
        if (!t.contains(QLatin1Char('/')) || ++fills != 10) return;
        // Day 10 of the first cycle: the try display, the bar and the
        // remaining time as the run shows them.
        processingPanel().tick();
        view.w.txt試行->setText(QStringLiteral("1  3/10"));
        view.w.move(roster.width() / 2 - view.w.width() / 2, roster.height() * 29 / 50);
        QApplication::processEvents();
        QPixmap all = roster.grab();
        QPainter p(&all);
        p.drawPixmap(view.w.pos(), view.w.grab());
        p.end();
        EXPECT_TRUE(all.save(shotPath(QStringLiteral("processing_window.png"))));
        EXPECT_GT(view.w.PBar->value(), 0);
        EXPECT_FALSE(view.w.txt残分->text().isEmpty());
        shot = true;
    };
    cmd勤務表作成_Click();
    setProcessingView(nullptr);
    EXPECT_TRUE(shot);
    EXPECT_EQ(gRun.CreateResult, 1);
    QApplication::processEvents();
    EXPECT_TRUE(roster.grab().save(shotPath(QStringLiteral("finished_roster.png"))));
}

TEST(RunWindowShotsAlone, OptimisationWindow)
{
    frm最適化 w;
    w.Form_Load();
    w.lbl標準偏差->setText(QStringLiteral("1234.567"));
    w.Prg->setRange(0, 10);
    w.Prg->setValue(6);
    w.setWindowOpacity(1);
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("最適化しています！"));
    EXPECT_TRUE(w.grab().save(shotPath(QStringLiteral("optimise_window.png"))));
}

}  // namespace
