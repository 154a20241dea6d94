/*
 * Tests how the settings are turned into menu states and captions, and how form positions, sample
 * file names and Conf.txt are read. The menu functions take no window as an argument; their calls
 * reach fakes, and the main window's fake keeps each one as a line of text with the function, the
 * item and the value. The tests set the tables and global settings first, call the function, and
 * then read these lines, where the last one for an item counts. The remaining tests need no menu
 * and check returned values or the stored path settings.
 */
#include "app/menu_state.h"
#include "app/startup.h"
#include "common/files.h"
#include "common/state.h"
#include "store/settings.h"
#include "fake_app_window.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <QFile>

namespace ros::test {
namespace {

class MenuStateTest : public WorkplaceFixture {
protected:
    // What the fake recorded for one item: the last visibility, enabled
    // state and mark ("" when never set).
    QString last(const QString& what, const QString& item) const
    {
        QString v;
        // The space at the end keeps apart items that begin alike: without it, a search for
        // mnuDebug would also find mnuDebugRndChange.
        const QString prefix = what + QLatin1Char(' ') + item + QLatin1Char(' ');
        // Later calls overwrite earlier ones, so the result is the state the item ends up in.
        for (const QString& c : window.calls)
            if (c.startsWith(prefix)) v = c.mid(prefix.size());
        return v;
    }
    FakeMainWindow window;
    FakeAppWindow app;
};

TEST_F(MenuStateTest, InitMenuShowsTheExpertItemsInDebugModeOnly)
{
    struct Row {
        const char* item;
        const char* what;
        const char* normal;
        const char* debug;
    };
    // One row for each item, with the value expected in normal mode and in debug mode. The rows
    // with equal values check that debug mode leaves those items alone.
    const Row table[] = {
        {"mnuRestoreBestTimeTable", "SetMenuEnabled", "0", "1"},
        {"mnuDayAdj", "SetMenuVisible", "1", "1"},
        {"mnu作成例に保存", "SetMenuVisible", "0", "1"},
        {"mnuAdjDayOffCnt", "SetMenuVisible", "0", "1"},
        {"mnuShowTimeTable", "SetMenuVisible", "0", "1"},
        {"mnuShowMemberSum", "SetMenuVisible", "0", "1"},
        {"mnuSkipEnding", "SetMenuVisible", "0", "1"},
        {"mnuTimeAdj", "SetMenuVisible", "0", "1"},
        {"mnuDebug", "SetMenuVisible", "0", "1"},
        {"mnuDebugRndChange", "SetMenuVisible", "0", "1"},
        {"mnuBestShift", "SetMenuChecked", "0", "0"},
        {"mnuPri(0)", "SetMenuChecked", "1", "1"},
        {"mnuUseInitVal", "SetMenuChecked", "0", "0"},
        {"mnuBackGround", "SetMenuChecked", "0", "0"},
    };
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "normal");
        // Without this, an item that the second pass never sets would still show its value from
        // the first.
        window.calls.clear();
        gFlags.DebugMode = debug;
        ApplyInitMenu();
        for (const Row& r : table)
            EXPECT_EQ(last(QString::fromUtf8(r.what), QString::fromUtf8(r.item)), QString::fromUtf8(debug ? r.debug : r.normal))
                << r.item;
    }
}

TEST_F(MenuStateTest, InitMenuFollowsTheSettingsAndTheRankingKey)
{
    // Some states come from the table and others from gSettings, so both are filled before the
    // call.
    put("T_設定値", "バックグラウンド", Value(true));
    put("T_設定値", "自動再挑戦", Value(true));
    gSettings.確保優先 = 2;
    gSettings.ベストシフト = 1;
    gSettings.優先項目 = 9;  // beyond the last item: the last one
    ApplyInitMenu();
    EXPECT_EQ(last(QStringLiteral("SetMenuChecked"), QStringLiteral("mnuBackGround")), QStringLiteral("1"));
    EXPECT_EQ(last(QStringLiteral("SetMenuChecked"), QStringLiteral("mnuReTry")), QStringLiteral("1"));
    EXPECT_EQ(last(QStringLiteral("SetMenuChecked"), QStringLiteral("mnuBestShift")), QStringLiteral("1"));
    // The items run from 0 to 5, so the 9 set above is cut down to 5.
    EXPECT_EQ(last(QStringLiteral("SetMenuChecked"), QStringLiteral("mnuPri(5)")), QStringLiteral("1"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("SetCreationPriorityMark 2")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("SetMenuCaption mnuPriority 確保方法　(累計 平均化)")));
}

TEST_F(MenuStateTest, CustomItemsAreShownByTheirNamesAndTheRosterCaptionNamesTheDatabase)
{
    put("T_基本設定", "CustomName_1", Value(QStringLiteral("勤務一覧")));
    // An empty name hides its item. The names count from 1 and the menu items from 0, so
    // CustomName_2 belongs to mnuCustomQuery(1).
    put("T_基本設定", "CustomName_2", Value(QString()));
    put("T_基本設定", "CustomName_3", Value(QStringLiteral("夜勤回数")));
    put("T_基本設定", "事業所コード", Value(QStringLiteral("H01")));
    put("T_基本設定", "事業所名", Value(QStringLiteral("東病棟")));
    ApplySetCustomMenu();
    EXPECT_EQ(last(QStringLiteral("SetMenuVisible"), QStringLiteral("mnuCustomQuery(0)")), QStringLiteral("1"));
    EXPECT_EQ(last(QStringLiteral("SetMenuVisible"), QStringLiteral("mnuCustomQuery(1)")), QStringLiteral("0"));
    EXPECT_EQ(last(QStringLiteral("SetMenuVisible"), QStringLiteral("mnuCustomQuery(2)")), QStringLiteral("1"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("SetMenuCaption mnuCustomQuery(2) 夜勤回数")));
    EXPECT_TRUE(app.rosterCaption.startsWith(QStringLiteral("H01 東病棟　")));
    EXPECT_TRUE(app.rosterCaption.endsWith(QStringLiteral("shift_db.mde")));
    // With neither code nor name the caption is empty, even though a folder is given; with the
    // code alone no separator is left behind it.
    EXPECT_EQ(RosterCaption(QString(), QString(), QStringLiteral("/a"), QString()), QString());
    EXPECT_EQ(RosterCaption(QStringLiteral("C"), QString(), QStringLiteral("/a"), QString()), QStringLiteral("C"));
}

TEST_F(MenuStateTest, CreationPriorityIsStoredAndExplainedUnlessQuiet)
{
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("要員確保を最優先にして"));
    // False asks for the explanation, so a box must be answered here. The choice has to reach both
    // the table and gSettings.
    Sub_mnu単勤単休最少化(2, false);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先")).toInt64(), 2);
    EXPECT_EQ(gSettings.確保優先, 2);
    Sub_mnu単勤単休最少化(0, true);  // no box
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先")).toInt64(), 0);
    EXPECT_EQ(window.calls.last(), QStringLiteral("SetCreationPriorityMark 0"));
}

TEST_F(MenuStateTest, RandomSeriesIsNormalisedStoredAndNoticed)
{
    struct Case {
        qint32 in;
        bool show;
        qint32 stored;
        bool notice;
    };
    // Positive numbers are stored as 1, zero as -1, and negative numbers as they are: 5 gives 1, 0
    // gives -1, -3 stays. In these cases a negative result brings the notice even when show is
    // false, as with 0, while 1 brings it only when show is true.
    for (const Case& c : {Case{5, false, 1, false}, Case{0, false, -1, true}, Case{-3, true, -3, true}, Case{1, true, 1, true}}) {
        SCOPED_TRACE(c.in);
        ScriptedUi ui;
        ui.allowAnyMsg();
        EXPECT_EQ(SetRandomSeries(c.in, c.show), c.stored);
        EXPECT_EQ(GetDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列")).toInt64(), c.stored);
        ASSERT_EQ(ui.messages().size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_TRUE(ui.messages()[0].prompt.endsWith(QStringLiteral("初期シード値 = ") + QString::number(c.stored)));
            EXPECT_EQ(ui.messages()[0].waitMs, 5000);
        }
        // The items for stepping through the series are enabled only for a negative number.
        EXPECT_EQ(last(QStringLiteral("SetMenuEnabled"), QStringLiteral("mnuDebugRndUpDown(0)")), c.stored < 0 ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_TRUE(window.calls.contains(QStringLiteral("SetMenuCaption mnuDebugRandVal 乱数系列 ( %1 )").arg(c.stored)));
    }
}

TEST(FormPositionTest, PlacesByThePositionSetting)
{
    const QSize w(400, 300), s(1920, 1080);
    const QPoint cur(7, 9);
    // Half of the room left on each side: (1920 - 400) / 2 = 760 and (1080 - 300) / 2 = 390.
    EXPECT_EQ(FormPosition(QStringLiteral("中央"), w, s, cur), QPoint(760, 390));
    EXPECT_EQ(FormPosition(QStringLiteral("左上"), w, s, cur), QPoint(0, 0));
    // Flush right would be 1920 - 400 = 1520; the expected place is 2 pixels further in. At the
    // bottom the gap is 5: 1080 - 300 - 5 = 775.
    EXPECT_EQ(FormPosition(QStringLiteral("右上"), w, s, cur), QPoint(1518, 0));
    EXPECT_EQ(FormPosition(QStringLiteral("左下"), w, s, cur), QPoint(0, 775));
    EXPECT_EQ(FormPosition(QStringLiteral("右下"), w, s, cur), QPoint(1518, 775));
    EXPECT_EQ(FormPosition(QString(), w, s, cur), cur);
    // A setting must match as a whole: this character is part of two known ones, yet the form
    // keeps its current position, as it does for an empty setting.
    EXPECT_EQ(FormPosition(QStringLiteral("上"), w, s, cur), cur);
}

TEST(SampleNameTest, OnlyABareFileNameIsASampleName)
{
    // Two dots are harmless inside a longer name; only a name that consists of nothing but them is
    // refused.
    for (const char* good : {"病棟_30名.mdb", "ward.mde", "a..mde", "病棟..mdb", "..mdb", ".hidden.mde"})
        EXPECT_TRUE(IsBareFileName(QString::fromUtf8(good))) << good;
    // Also refused are both kinds of slash, the colon of a drive, and control characters such as a
    // line break.
    for (const char* bad : {"", "..", ".", "../x.mde", "sub/x.mde", "sub\\x.mde", "/etc/passwd", "C:x.mde", "a\nb.mde", "a\x7f.mde"})
        EXPECT_FALSE(IsBareFileName(QString::fromUtf8(bad))) << bad;
}

class ConfTest : public StateFixture {};

TEST_F(ConfTest, ReadConfTxtTakesTheDriverAndSkipsWhatItDoesNotKnow)
{
    // No Conf.txt has been written yet: the result is 1 and the driver is auto. A file that was
    // read gives 0.
    EXPECT_EQ(ReadConfTxt(), 1);
    EXPECT_EQ(gPaths.DbDriver, QStringLiteral("auto"));
    // The three texts cover spaces around key and value, any letter case, line ends of CR LF, CR
    // alone or LF, a value that ends at a second equals sign, and a line whose bytes are not valid
    // UTF-8. Each must give jet.
    for (const QByteArray& text : {QByteArray("  DBDriver = jet \r\nother=1"), QByteArray("x=1\rdbdriver=jet=more\r"),
                                   QByteArray("\x93\xfa\x96\x7b=\x8c\xea\nDbDriver=jet\n")}) {
        QFile f(path(QStringLiteral("Conf.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Set back each time, so that the value left by the previous text cannot pass for this
        // one's result.
        gPaths.DbDriver = QStringLiteral("auto");
        EXPECT_EQ(ReadConfTxt(), 0);
        EXPECT_EQ(gPaths.DbDriver, QStringLiteral("jet")) << text.toStdString();
    }
}

}  // namespace
}  // namespace ros::test
