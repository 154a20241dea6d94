// What a planner sees in the first hour on the ward sample as shipped,
// written to <build>/screenshots/first_hour_*.png: the roster sheet with
// its option check boxes and the previous period's block (filled, and
// with the switches off), the published picture of the sheet, the
// worked-days crosstab, the publishing dialog on a fresh account, a
// standard folder chooser, the version box, the best-shift question and
// list over the roster, and the windows opened from the main window.
// Under Xvfb the whole screen is taken (xvfb-run -a -s "-screen 0
// 1600x1000x24" env QT_QPA_PLATFORM=xcb build/tests/pictures
// --gtest_filter='FirstHour*'); offscreen (ctest -L pictures) the windows are drawn at their places.
#include "app/about_ui.h"
#include "support/build_paths.h"
#include "common/logs.h"
#include "common/msgbox_ui.h"
#include "common/state.h"
#include "common/qt_translations.h"
#include "common/window_activation.h"
#include "common/window_utils_ui.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/model_load.h"
#include "model/workbook/workbook_display.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimise_windows_ui.h"
#include "optimise/weights_window_ui.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"
#include "reports/site_windows_ui.h"
#include "reports/tally_window_ui.h"
#include "script/judge_engine.h"
#include "script/script_testers_ui.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/loaded_reports.h"
#include "store/settings.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QWindow>

namespace ros::test {
namespace {

using namespace book;

bool onXvfb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Lets the windows map and paint (events only; a second at most).
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < (onXvfb() ? 600 : 0)) QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The screen as the user sees it; offscreen, the windows painted at their
// places in the order given (the last on top).
void screenShot(const char* name, std::initializer_list<QWidget*> bottomToTop)
{
    settle();
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage image;
    if (onXvfb()) {
        image = screen->grabWindow(0).toImage();
    } else {
        image = QImage(screen->geometry().size(), QImage::Format_RGB32);
        image.fill(QColor(64, 96, 128));
        QPainter p(&image);
        for (QWidget* w : bottomToTop)
            if (w && w->isVisible()) p.drawPixmap(w->frameGeometry().topLeft(), w->grab());
    }
    EXPECT_TRUE(image.save(PicturePath(QString::fromUtf8(name)))) << name;
}

void save(QWidget& w, const char* name)
{
    w.show();
    settle();
    EXPECT_TRUE(w.grab().toImage().save(PicturePath(QString::fromUtf8(name)))) << name;
}

class FirstHour : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        QDir().mkpath(path(QStringLiteral("parts")));
        QFile::copy(BuildAppDir(u"/parts/script-functions.txt"),
                    path(QStringLiteral("parts/script-functions.txt")));
        QDir().mkpath(path(QStringLiteral("log")));
    }
    void TearDown() override
    {
        SetMainFormWindow(nullptr);
        SetRosterWindow(nullptr);
        WardRefreshFixture::TearDown();
    }
    // The ward as shipped after the start-up's refresh, a roster in a
    // pattern on the sheet.
    void shippedWard()
    {
        startUp();
        強制情報更新(true);
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r * 3 + d) % (gModel.Type_Cnt + 1)))));
        強制情報更新(false);
        Cal(true, true, false);
    }
    // The roster window where the program puts it and the main window
    // beside it at the screen's right edge.
    void programWindows(xl::SheetWindow& roster, QWidget& mainForm)
    {
        const QRect area = roster.screen()->availableGeometry();
        mainForm.setWindowTitle(QStringLiteral("ロスタリオ　") + MyVersion());
        mainForm.setStyleSheet(QStringLiteral("background: rgb(192,192,255);"));
        mainForm.setGeometry(area.right() - 200, area.top(), 200, area.height() - 40);
        auto* caption = new QLabel(QStringLiteral("メイン画面\n") + mainForm.windowTitle(), &mainForm);
        caption->move(8, 8);
        mainForm.show();
        roster.setGeometry(area.left(), area.top(), area.width() - 220, area.height() - 40);
        roster.show();
        SetRosterWindow(&roster);
        SetMainFormWindow(&mainForm);
        最前面表示(&mainForm, false);
    }
};

TEST_F(FirstHour, SheetPreviousPeriodAndSitePicture)
{
    shippedWard();
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1500, 900);
    w.move(0, 0);
    w.show();
    save(w, "first_hour_sheet.png");
    // the previous period and the past totals beside January
    w.resize(3000, 900);
    w.flush();
    save(w, "first_hour_previous_period.png");
    // the site's picture of the sheet: no check boxes, no buttons
    const QImage site = xl::SheetWindow::renderPicture(sheet().range(QStringLiteral("A3:BQ45")));
    EXPECT_TRUE(site.save(PicturePath(QStringLiteral("first_hour_site_roster.png"))));
    const QImage sitePrev = xl::SheetWindow::renderPicture(sheet().range(QStringLiteral("BS3:EG45")));
    EXPECT_TRUE(sitePrev.save(PicturePath(QStringLiteral("first_hour_site_previous_period.png"))));
}

TEST_F(FirstHour, PreviousPeriodSwitchedOff)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(0));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("過去累計使用"), Value(0));
    shippedWard();
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(3000, 900);
    w.move(0, 0);
    w.show();
    save(w, "first_hour_previous_period_off.png");
}

TEST_F(FirstHour, WorkedDaysCrosstab)
{
    gModel.作成年 = 2026;
    gModel.作成月 = 10;
    gModel.基準開始日 = 1;
    勤務種別読込();
    frm集計 w;
    w.Form_Load();
    w.resize(1100, 600);
    w.show();
    w.Timer_Bigin_Timer();
    w.TabStrip1->setCurrentIndex(2);
    w.DTP[2][1]->setDate(QDate(2026, 12, 31));
    save(w, "first_hour_worked_days_crosstab.png");
    w.close();
}

TEST_F(FirstHour, PublishingDialogOnAFreshAccountAndTheFolderChooser)
{
    shippedWard();
    ASSERT_FALSE(OpenCn());
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QString fresh = path(QStringLiteral("home"));
    QDir().mkpath(fresh);
    qputenv("HOME", fresh.toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(fresh).filePath(QStringLiteral(".config")).toUtf8());
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(QString()));
    {
        frm公開用HTML作成 dlg;  // home's Public is made
        save(dlg, "first_hour_publishing_fresh.png");
        EXPECT_TRUE(dlg.startButton()->isEnabled());
    }
    QDir(fresh).rmdir(QStringLiteral("Public"));
    QFile file(QDir(fresh).filePath(QStringLiteral("Public")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        frm公開用HTML作成 dlg;  // a file stands there: told, not touched
        save(dlg, "first_hour_publishing_public_is_a_file.png");
        EXPECT_FALSE(dlg.startButton()->isEnabled());
    }
    qputenv("HOME", home);
    if (config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", config);

    // Qt's own folder chooser, as 変更 opens it, in Japanese
    InstallQtTranslations();
    QFileDialog chooser(nullptr, QStringLiteral("HTML作成先"), tmp_.path());
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.resize(760, 460);
    save(chooser, "first_hour_folder_chooser.png");
    RemoveQtTranslations();

    frmAbout about;
    save(about, "first_hour_version_box.png");
}

// The best-shift question asked over the drawn roster (the run's speed
// mode had stopped its drawing), then the list above the roster after the
// roster window came to the front.
class ShotUi final : public Ui {
public:
    std::function<void()> onAsk;
    int msgBox(const MsgBoxRequest& r) override
    {
        frmMsgBox box(r);
        box.move(400, 300);
        box.show();
        最前面表示(&box, false);
        if (onAsk) onAsk();
        return answer::Yes;
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

TEST_F(FirstHour, BestShiftQuestionAndListOverTheRoster)
{
    shippedWard();
    xl::SheetWindow roster(*xlApp, *xlBook);
    QWidget mainForm;
    programWindows(roster, mainForm);
    settle();
    xlApp->setScreenUpdating(false);  // as the run leaves it
    ShotUi ui;
    ScopedUi scope(&ui);
    ui.onAsk = [&] { screenShot("first_hour_best_shift_question.png", {&roster, &mainForm, QApplication::activeWindow()}); };
    AskWithRosterDrawn(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？"), btn::YesNo,
                       QStringLiteral("最優秀シフト表"));
    EXPECT_FALSE(xlApp->screenUpdating());
    xlApp->setScreenUpdating(true);

    shownBestShifts() = BestShiftStore{};
    for (int k = 0; k < 3; ++k) {
        for (int m = 1; m <= gModel.Mem_Rows; ++m)
            if ((m + k) % 5 == 0) gModel.Time_Table(m, 1 + k) = 0;
        RecountStatistics(CurrentProblem(), CurrentRoster());
        ベストシフト追加();
    }
    ShowBestShiftList(shownBestShifts(), false);
    ASSERT_NE(bestShiftListWindow(), nullptr);
    bestShiftListWindow()->setGeometry(120, 520, 1200, 260);
    ActivateExcelWindow();  // what the create button does last
    screenShot("first_hour_best_shift_list.png", {&roster, &mainForm, bestShiftListWindow()});
    UnloadBestShiftList();
}

TEST_F(FirstHour, WindowsOpenedFromTheMainWindow)
{
    shippedWard();
    CollectCurrentStatus(true);
    InstallJudgeScript();
    xl::SheetWindow roster(*xlApp, *xlBook);
    QWidget mainForm;
    programWindows(roster, mainForm);
    settle();

    ShowScriptFunctionTester();
    screenShot("first_hour_function_tester.png", {&roster, &mainForm, ScriptFunctionTesterWindow()});
    ScriptFunctionTesterWindow()->cmd閉じる->click();
    ShowFeasibilityTester();
    screenShot("first_hour_feasibility_tester.png", {&roster, &mainForm, FeasibilityTesterWindow()});
    FeasibilityTesterWindow()->cmd閉じる_Click();

    gDialog.DialogParam = QStringLiteral("0");
    frm最適化荷重設定 weights;
    weights.Form_Load();
    CentreOnMainWindow(&weights);
    weights.show();
    screenShot("first_hour_weights.png", {&roster, &mainForm, &weights});
    weights.カウントダウン停止();
    weights.hide();

    InstallOptimiserWindows();
    警告一覧作成(true);
    QWidget* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("frmリスト結果") && w->isVisible()) list = w;
    ASSERT_NE(list, nullptr);
    screenShot("first_hour_all_warnings.png", {&roster, &mainForm, list});
    list->close();
    SetJudgeScript(nullptr);
}

}  // namespace
}  // namespace ros::test
