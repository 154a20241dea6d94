// The published pictures of 総合シフト表 and シフト一覧 on both samples, made
// as the program makes them (the window placement that every shown window
// passes through installed, a small screen): every cell of the block that
// shows a text has that text drawn in its place, and the names of a day
// in シフト一覧 fit their cell, none over another, a name of 40 full-width
// characters included.
#include "reports/site_windows_ui.h"

#include "common/window_place_ui.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_layout.h"
#include "platform/sheet/sheet_window_ui.h"
#include "support/url_catcher.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ros;
using namespace ros::test;

namespace {

// The pixels of a column and a row in a picture (drawn at 100 %).
int columnPixels(const xl::Worksheet& s, int c)
{
    if (s.isColumnHidden(c) || s.columnWidth(c) <= 0) return 0;
    return std::max(2, int(std::lround(s.columnWidth(c) * 7.0 + 5.0)));
}
int rowPixels(const xl::Worksheet& s, int r)
{
    if (s.isRowHidden(r)) return 0;
    return std::max(2, int(std::lround(s.rowHeight(r) * 96.0 / 72.0)));
}

struct CellRect {
    int row, column;
    QRect rect;
};

// The cells of the block with the place each takes in its picture; a
// merged block as one cell at its first.
std::vector<CellRect> CellRects(const xl::Range& block)
{
    const xl::Worksheet& s = block.worksheet();
    std::vector<int> xs{0}, ys{0};  // left and top edges, one past the last
    for (int c = block.column(); c <= block.lastColumn(); ++c) xs.push_back(xs.back() + columnPixels(s, c));
    for (int r = block.row(); r <= block.lastRow(); ++r) ys.push_back(ys.back() + rowPixels(s, r));
    const auto edge = [](const std::vector<int>& v, int i) { return v[size_t(std::clamp(i, 0, int(v.size()) - 1))]; };
    std::vector<CellRect> out;
    for (int r = block.row(); r <= block.lastRow(); ++r)
        for (int c = block.column(); c <= block.lastColumn(); ++c) {
            int lastR = r, lastC = c;
            bool inner = false;
            for (const QRect& m : s.merges()) {
                if (!m.contains(c, r)) continue;
                if (m.left() != c || m.top() != r) inner = true;
                lastR = m.bottom();
                lastC = m.right();
            }
            if (inner) continue;
            const int x0 = edge(xs, c - block.column()), x1 = edge(xs, lastC - block.column() + 1);
            const int y0 = edge(ys, r - block.row()), y1 = edge(ys, lastR - block.row() + 1);
            if (x1 > x0 && y1 > y0) out.push_back({r, c, QRect(x0, y0, x1 - x0, y1 - y0)});
        }
    return out;
}

// More than one colour inside the cell (its borders left out): something
// is drawn on its fill.
bool Drawn(const QImage& image, const QRect& cell)
{
    const QRect inner = cell.adjusted(2, 2, -2, -2).intersected(image.rect());
    if (inner.width() < 2 || inner.height() < 2) return true;  // too small to tell
    const QRgb first = image.pixel(inner.topLeft());
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// Every cell of the block that shows a text is drawn in the picture; the
// cells that are not, named.
QString Undrawn(const QImage& image, const xl::Range& block, int* texts)
{
    xl::Worksheet& s = block.worksheet();
    QStringList missing;
    *texts = 0;
    for (const CellRect& c : CellRects(block)) {
        if (s.text(c.row, c.column).trimmed().isEmpty()) continue;
        ++*texts;
        if (!Drawn(image, c.rect)) missing << QStringLiteral("R%1C%2 %3").arg(c.row).arg(c.column).arg(s.text(c.row, c.column));
    }
    return missing.mid(0, 12).join(QStringLiteral(" | "));
}

class SitePictures : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        // A name of 40 full-width characters on the first member.
        db::Recordset first;
        first.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"並び順\", \"ID\" LIMIT 1"));
        ASSERT_FALSE(first.eof());
        Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = ?2"),
                     {Value(QString(40, QChar(u'長'))), first.value(0)});
        startUp();
        強制情報更新(true);
        // A roster on the sheet: every kind in turn.
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
        強制情報更新(false);
        ASSERT_FALSE(OpenCn());
        // As the program runs: each window placed on a small screen as it
        // shows.
        SetWindowAreaOverride(QRect(0, 0, 1024, 768));
        InstallWindowPlacement();
        out_ = path(QStringLiteral("site"));
        QDir().mkpath(out_);
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("10000001000")));
    }
    void TearDown() override
    {
        RemoveWindowPlacement();
        SetWindowAreaOverride(QRect());
        WardRefreshFixture::TearDown();
    }
    QImage picture(const char* file) const
    {
        return QImage(QDir(out_).filePath(QStringLiteral("ShiftHtml/") + QString::fromUtf8(file)));
    }
    void checkPublishedPictures()
    {
        QLabel box;
        QtSiteWindows windows(nullptr, &box);
        CreateWebsite(windows);

        // 総合シフト表: IDs, names, dates, weekdays, shifts and tallies.
        const QImage roster = picture("shift/shift_1.gif");
        ASSERT_FALSE(roster.isNull());
        const xl::Range rosterBlock = xlSheet->range(QStringLiteral("A3:EW228"));
        EXPECT_EQ(roster.size(), xl::SheetWindow::renderPicture(rosterBlock).size());
        int texts = 0;
        EXPECT_EQ(Undrawn(roster, rosterBlock, &texts), QString()) << "cells of 総合シフト表 drawn without their text";
        // What the planner looks for is among the cells checked.
        using namespace ros::book;
        for (const auto& [r, c] : {std::pair{rFirstMember, cId}, std::pair{rFirstMember, cName}, std::pair{rDate, cFirstDay},
                                   std::pair{rWeekday, cFirstDay}, std::pair{rFirstMember, cFirstDay},
                                   std::pair{rFirstMember + gModel.Mem_Cnt - 1, cFirstDay + gModel.Day_Cnt - 1}})
            EXPECT_FALSE(xlSheet->text(r, c).trimmed().isEmpty()) << r << "," << c;
        EXPECT_GT(texts, gModel.Mem_Cnt * (gModel.Day_Cnt + 2));

        // シフト一覧, with each separator: every day's names drawn, each
        // day's list wholly in its cell.
        xl::Worksheet& list = xlBook->sheet(QStringLiteral("シフト一覧"));
        for (int sep = 1; sep <= 2; ++sep) {
            SCOPED_TRACE(sep);
            list.range(QStringLiteral("Shift_List_Sepalate")).setValue(Value(sep));
            const QImage image = picture(sep == 1 ? "shift_list/shift_1.gif" : "shift_list/shift_2.gif");
            ASSERT_FALSE(image.isNull());
            const xl::Range block =
                list.range(QStringLiteral("C4:") + ColumnLetters(gModel.Day_Cnt + 3) + QString::number(gModel.Type_Cnt + 11));
            EXPECT_EQ(image.size(), xl::SheetWindow::renderPicture(block).size());
            EXPECT_EQ(Undrawn(image, block, &texts), QString()) << "cells of シフト一覧 drawn without their names";
            QFont font(QApplication::font());
            font.setFamilies({list.standardFont().name, QApplication::font().family()});
            font.setPixelSize(int(std::lround(list.standardFont().size * 96.0 / 72.0)));
            const QFontMetrics fm(font);
            QStringList cramped;
            for (int day = 1; day <= gModel.Day_Cnt; ++day) {
                int listed = 0;
                for (int k = 0; k < gModel.Type_Cnt; ++k) {
                    const int row = book::web::listFirstKind + k, col = 3 + day;
                    const QString text = list.text(row, col);
                    if (text.isEmpty()) continue;
                    listed += static_cast<int>(text.split(sep == 1 ? QStringLiteral("\n") : QStringLiteral("／")).size());
                    const QRect need = fm.boundingRect(QRect(0, 0, columnPixels(list, col) - 4, 100000),
                                                       int(Qt::AlignLeft | Qt::TextWordWrap), text);
                    if (need.height() > rowPixels(list, row) || need.width() > columnPixels(list, col))
                        cramped << QStringLiteral("%1日 %2: %3x%4 in %5x%6")
                                       .arg(day)
                                       .arg(list.text(row, 3))
                                       .arg(need.width())
                                       .arg(need.height())
                                       .arg(columnPixels(list, col))
                                       .arg(rowPixels(list, row));
                }
                int working = 0;  // the members with a kind that day
                const xl::Range table = named("Time_Table");
                for (int m = 1; m <= gModel.Mem_Cnt; ++m) working += ShiftNoOfAbbr(table.cell(m, day).text()) > 0;
                EXPECT_EQ(listed, working) << "day " << day << ": every member with a kind, once";
            }
            EXPECT_EQ(cramped.mid(0, 8).join(QStringLiteral(" | ")), QString()) << "names that do not fit their cell";
        }
    }

    QString out_;
    UrlCatcher urls_;
};

TEST_F(SitePictures, TheWardsPicturesShowTheSheet) { checkPublishedPictures(); }

class ClinicSitePictures : public SitePictures {
protected:
    QString sampleFile() const override { return BuildAppDir(u"/rezevu/クリニック_10名.mdb"); }
};

TEST_F(ClinicSitePictures, TheClinicsPicturesShowTheSheet) { checkPublishedPictures(); }

}  // namespace
