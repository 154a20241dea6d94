// The program's own message box and its notices show texts from data or
// the file system as they are: markup in a name is never drawn as markup.
#include "common/msgbox_ui.h"
#include "common/notices_ui.h"
#include "support/fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ros::test {
namespace {

class PlainTextTest : public StateFixture {};

TEST_F(PlainTextTest, TheOwnMessageBoxShowsMarkupLiterallyInBothModes)
{
    const QString prompt = QStringLiteral("<h1>BIG<br>TEXT\r\nは「rezevu」フォルダには存在しません！");
    const QString shown = QStringLiteral("<h1>BIG<br>TEXT\nは「rezevu」フォルダには存在しません！");
    for (qint32 mode : {-1, 1}) {
        SCOPED_TRACE(mode);
        MsgBoxRequest r;
        r.prompt = prompt;
        r.title = QStringLiteral("ファイル無し");
        r.mode = mode;
        r.text1 = QStringLiteral("<br>");  // a highlight finds the markup as text
        frmMsgBox box(r);
        if (mode == 1) {
            EXPECT_EQ(box.plainBox()->toPlainText(), shown);
        } else {
            EXPECT_EQ(box.richBox()->toPlainText(), shown);
            EXPECT_FALSE(box.richBox()->acceptRichText());
        }
    }
}

TEST_F(PlainTextTest, NoticeTextsArePlainText)
{
    frmSplash splash(false);
    frmBootSplash boot;
    frmPrgB progress;
    const QLabel* labels[] = {splash.findChild<QLabel*>(QStringLiteral("lblMsg")), splash.findChild<QLabel*>(QStringLiteral("lblMsgSub")),
                              boot.lblMsg(), boot.lblProgress(), progress.lblName()};
    for (const QLabel* l : labels) {
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    }
}

}  // namespace
}  // namespace ros::test
