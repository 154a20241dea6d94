// The roster workbook in the roster window, offscreen: a 30-member, 31-day
// roster laid out by the workbook renders as a roster sheet (a PNG under
// the build folder: roster_workbook.png), and selecting a cell moves
// 行番号/列番号 and the highlight.
#include "model/workbook/roster_workbook.h"
#include "support/build_paths.h"

#include "common/lunar.h"
#include "common/colour_codes.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook_impl.h"
#include "model/sample_workplace.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using namespace book;

class RosterWindowTest : public StateFixture {
protected:
    RosterWindowTest()
    {
        // The lunar table the build puts beside the program.
        QDir().mkpath(path(QStringLiteral("parts")));
        QFile::copy(BuildAppDir(u"/parts/lunar-solar-calendar.txt"),
                    path(QStringLiteral("parts/lunar-solar-calendar.txt")));
        resetLunarCalendar();
        gPaths.Db_Password = QStringLiteral("pw");
        makeSampleWorkplace(tmp_.path());
        OpenRosterWorkbook();
        xlBook->name(QStringLiteral("旧暦表示")).setValue(Value(true));
        xlBook->name(QStringLiteral("行列ハイライト")).setValue(Value(true));
        xlApp->run(RosterMacroRef(QStringLiteral("基本情報設定")));
        fillSampleRoster(*xlBook, 30, 31);
        WriteDbCells(*xlSheet, QStringLiteral("2階ユニット"));
        QString macro = QStringLiteral("!行列ハイライト条件付き書式");
        RunMacroArgs(macro, {Value(QStringLiteral("=AND(行列ハイライト,OR(AND(ROW()=(行番号+9),COLUMN()<>(列番号+3)),"
                                                  "AND(COLUMN()=(列番号+3),ROW()<>(行番号+9))))")),
                             Value(0), Value(qint64(ColorCodeToRgb(35)))});
        xlSheet->protect(xl::Worksheet::defaultProtection());
    }
    ~RosterWindowTest() override
    {
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        resetLunarCalendar();
    }
    QColor pixelOf(xl::SheetWindow& w, const QImage& shot, int row, int col)
    {
        xl::SheetPane* pane = w.pane(row < rFirstMember ? (col < cFirstDay ? xl::SheetPane::Corner : xl::SheetPane::Top)
                                                        : (col < cFirstDay ? xl::SheetPane::Left : xl::SheetPane::Main));
        const QRect r = pane->visualRect(w.model().index(row - 1, col - 1));
        return shot.pixelColor(pane->viewport()->mapTo(&w, r.topLeft() + QPoint(3, 3)));
    }
};

TEST_F(RosterWindowTest, RendersTheRosterSheetAsAPlannerKnowsIt)
{
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1500, 1000);
    w.show();
    ASSERT_TRUE(xlSheet->userSelect(xlSheet->cells(rFirstMember + 4, cFirstDay + 11)));  // member 5, day 12
    QApplication::processEvents();
    w.flush();
    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = QDir(BuildBinaryDir()).filePath(QStringLiteral("roster_workbook.png"));
    EXPECT_TRUE(shot.save(file));

    // Frozen panes at D10: names and header rows stay.
    EXPECT_TRUE(w.pane(xl::SheetPane::Corner)->isVisible());
    EXPECT_TRUE(w.pane(xl::SheetPane::Left)->isVisible());
    // Header: Sunday 3 May (a holiday) in the Sunday colours.
    EXPECT_EQ(pixelOf(w, shot, rDate, cFirstDay + 2), QColor(xl::toQRgb(kSunFill, 0)));
    EXPECT_EQ(xlSheet->text(rRokuyo, cFirstDay).size(), 2) << "rokuyo line shown";
    // A night cell away from the highlight, in the nights' colour.
    int day = 1;
    while (sampleShift(20, day) != QStringLiteral("夜") || day == 12) ++day;
    EXPECT_EQ(pixelOf(w, shot, rFirstMember + 19, cFirstDay + day - 1), QColor(xl::toQRgb(ColorCodeToRgb(36), 0)));
    // The highlight on member 5's row and day 12's column.
    const QColor hl(xl::toQRgb(ColorCodeToRgb(35), 0));
    EXPECT_EQ(pixelOf(w, shot, rFirstMember + 4, cFirstDay + 1), hl);
    EXPECT_EQ(pixelOf(w, shot, rFirstMember + 25, cFirstDay + 11), hl);
    EXPECT_EQ(xlBook->name(QStringLiteral("行番号")).value().toInt64(), 5);
    EXPECT_EQ(xlBook->name(QStringLiteral("列番号")).value().toInt64(), 12);
    // Rows of absent members are hidden: the day tallies follow the roster.
    EXPECT_TRUE(w.pane(xl::SheetPane::Main)->isRowHidden(rFirstMember + 30 - 1));
    EXPECT_FALSE(w.pane(xl::SheetPane::Main)->isRowHidden(rDayWorkers - 1));
}

}  // namespace
}  // namespace ros::test
