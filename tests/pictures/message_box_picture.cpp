// Pictures of the message box and of a notice as a user sees them, written
// to <build>/screenshots/. Under Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb
// build/tests/pictures; offscreen (ctest -L pictures) renders the same
// through the same fonts.
#include "common/msgbox_ui.h"
#include "common/notices.h"
#include "common/notices_ui.h"
#include "pictures/picture_path.h"
#include "support/fixture.h"

#include <QApplication>

namespace ros::test {
namespace {

using Picture = StateFixture;

TEST_F(Picture, MessageBoxAndNotice)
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
    ASSERT_TRUE(box.grab().save(PicturePath(QStringLiteral("msgbox.png"))));

    QtNoticeWindows notices;
    setNoticeWindows(&notices);
    DspSplashMsg(QStringLiteral("勤務データ保存中・・・"));
    auto* splash = static_cast<frmSplash*>(notices.window(NoticeForm::Splash));
    ASSERT_NE(splash, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(splash->grab().save(PicturePath(QStringLiteral("notice.png"))));
    setNoticeWindows(nullptr);
}

}  // namespace
}  // namespace ros::test
