// The message box and the notices show Japanese in a Japanese font (IPA),
// whatever font the platform would pick by itself.
#include "common/msgbox_ui.h"
#include "common/notices.h"
#include "common/notices_ui.h"
#include "support/fixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTextEdit>

namespace ros::test {
namespace {

using JapaneseFont = StateFixture;

TEST_F(JapaneseFont, MessageBoxAndNoticeShowJapaneseInAnIpaFont)
{
    MsgBoxRequest r;
    r.prompt = QStringLiteral("夜勤の人数が不足しています。\r\n\r\n続けますか？");
    r.buttons = 3 + 512;
    r.title = QStringLiteral("不足発生 - Ctrl+C でコピー可");
    frmMsgBox box(r);
    box.show();
    QApplication::processEvents();
    const QFontInfo info(box.richBox()->font());
    EXPECT_TRUE(info.family().contains(QStringLiteral("IPA"))) << info.family().toStdString();

    QtNoticeWindows notices;
    setNoticeWindows(&notices);
    DspSplashMsg(QStringLiteral("勤務データ保存中・・・"));
    auto* splash = static_cast<frmSplash*>(notices.window(NoticeForm::Splash));
    ASSERT_NE(splash, nullptr);
    QApplication::processEvents();
    const QFontInfo noticeFont(splash->lblMsg()->font());
    EXPECT_TRUE(noticeFont.family().contains(QStringLiteral("IPA"))) << noticeFont.family().toStdString();
    setNoticeWindows(nullptr);
}

}  // namespace
}  // namespace ros::test
