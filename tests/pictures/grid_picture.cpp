// The grid of the editors with headers, colours, a cell mark and a
// selection, written to <build>/screenshots/grid.png.
#include "common/flex_grid_ui.h"
#include "common/grid_utils.h"
#include "model/colour_codes.h"
#include "pictures/picture_path.h"
#include "support/fixture.h"

#include <QApplication>

namespace ros::test {
namespace {

using GridPicture = StateFixture;

// Builds the picture in three steps: cell texts and colours go into the GridData behind a
// FlexGrid, then a mark and a selected block, then the widget is shown and grabbed. Row 0 holds
// the day headers and column 0 the names, leaving six rows by eight columns of shifts. The picture
// is compared with nothing; the test asserts only that it was saved.
TEST_F(GridPicture, HeadersColoursMarksAndSelection)
{
    FlexGrid grid;
    grid.resize(420, 170);
    GridData& g = grid.data();
    g.setRows(7);
    g.setCols(9);
    g.setColWidth(0, 1500);
    const char* names[] = {"", "001　山田 花子", "002　鈴木 一郎", "003　佐藤 次郎", "004　田中 美咲", "005　高橋 健", "006　伊藤 愛"};
    const char* shifts[] = {"日", "夜", "明", "休", "早", "遅", "日"};
    for (int r = 1; r < 7; ++r) g.setTextMatrix(r, 0, QString::fromUtf8(names[r]));
    for (int c = 1; c < 9; ++c) {
        g.setColWidth(c, 420);
        g.setTextMatrix(0, c, QString::number(c) + QStringLiteral("日"));
        g.setAlignment(0, c, GridData::CenterCenter);
        for (int r = 1; r < 7; ++r) {
            g.setTextMatrix(r, c, QString::fromUtf8(shifts[(r + c) % 7]));
            g.setAlignment(r, c, GridData::CenterCenter);
            // Same index as the shift text, so a shift keeps its colour: cell (1, 1) gives 2,
            // hence 明 and code 16 + 2 * 3 = 22.
            g.setBackColour(r, c, ColorCodeToRgb(16 + (r + c) % 7 * 3));
        }
    }
    g.setForeColour(0, 7, ColorCodeToRgb(40));
    g.setForeColour(0, 1, ColorCodeToRgb(44));
    g.setCellMark(3, 4, {ColorCodeToRgb(12), ColorCodeToRgb(18), 3});
    g.setRow(2);
    g.setCol(2);
    g.setRowSel(4);
    g.setColSel(5);
    grid.show();
    QApplication::processEvents();
    ASSERT_TRUE(grid.grab().save(PicturePath(QStringLiteral("grid.png"))));
}

}  // namespace
}  // namespace ros::test
