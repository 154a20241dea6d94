// Pictures of the message box and of a notice as a user sees them, written
// to <build>/screenshots/. Under Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb
// build/tests/test_common --gtest_filter='Screenshot*'; offscreen (ctest)
// renders the same through the same fonts.
#include "common/msgbox_ui.h"
#include "common/notices.h"
#include "common/notices_ui.h"
#include "support/fixture.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>

namespace ros::test {
namespace {

class Screenshot : public StateFixture {
protected:
    static QString shotPath(const QString& name)
    {
        QDir().mkpath(QStringLiteral(ROSTARIO_BINARY_DIR "/screenshots"));
        return QStringLiteral(ROSTARIO_BINARY_DIR "/screenshots/") + name;
    }
};

TEST_F(Screenshot, MessageBoxAndNoticeShowJapaneseInAJapaneseFont)
{
    MsgBoxRequest r;
    r.prompt = QStringLiteral("夜勤の人数が不足しています。\r\n\r\n4月12日（日）  夜勤  不足 1 名\r\n"
                              "4月18日（土）  日勤  不足 2 名\r\n\r\n続けますか？");
    r.buttons = 3 + 512;
    r.title = QStringLiteral("不足発生 - Ctrl+C でコピー可");
    r.text1 = QStringLiteral("不足");
    r.width = 480;
    r.height = 260;
    frmMsgBox box(r);
    box.show();
    QApplication::processEvents();
    const QFontInfo info(box.richBox()->font());
    EXPECT_TRUE(info.family().contains(QStringLiteral("IPA"))) << info.family().toStdString();
    ASSERT_TRUE(box.grab().save(shotPath(QStringLiteral("msgbox.png"))));

    QtNoticeWindows notices;
    setNoticeWindows(&notices);
    DspSplashMsg(QStringLiteral("勤務データ保存中・・・"));
    auto* splash = static_cast<frmSplash*>(notices.window(NoticeForm::Splash));
    ASSERT_NE(splash, nullptr);
    QApplication::processEvents();
    const QFontInfo noticeFont(splash->lblMsg()->font());
    EXPECT_TRUE(noticeFont.family().contains(QStringLiteral("IPA"))) << noticeFont.family().toStdString();
    ASSERT_TRUE(splash->grab().save(shotPath(QStringLiteral("notice.png"))));
    setNoticeWindows(nullptr);
}

}  // namespace
}  // namespace ros::test

#include "common/flex_grid_ui.h"
#include "common/grid_utils.h"
#include "common/colour_codes.h"

namespace ros::test {
namespace {

TEST_F(Screenshot, GridWithHeadersColoursMarksAndSelection)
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
    ASSERT_TRUE(grid.grab().save(shotPath(QStringLiteral("grid.png"))));
}

}  // namespace
}  // namespace ros::test
