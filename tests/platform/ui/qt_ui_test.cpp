// The platform's dialogs behind the seam show texts from data or the file
// system as they are: markup in a name is never drawn as markup.
#include "platform/ui/qt_ui_ui.h"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace ros;

namespace {

const QString kMarkup = QStringLiteral("<h1>BIG<br>TEXT");

}  // namespace

TEST(QtUiTest, AMessageBoxShowsMarkupInItsTextLiterally)
{
    // Left to guess, the box would take this text for rich text.
    ASSERT_TRUE(Qt::mightBeRichText(kMarkup));
    MsgBoxRequest r;
    r.kind = MsgBoxRequest::Kind::Platform;
    r.prompt = kMarkup + QStringLiteral("は「rezevu」フォルダには存在しません！");
    r.buttons = btn::YesNo | btn::DefaultButton2 | btn::Exclamation;
    r.title = QStringLiteral("ファイル無し");
    QMessageBox box;
    QList<QPushButton*> buttons;
    QList<int> answers;
    SetUpMessageBox(box, r, &buttons, &answers);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), r.prompt);
    // The rest of the request is kept.
    EXPECT_EQ(box.windowTitle(), r.title);
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(answers, (QList<int>{answer::Yes, answer::No}));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(box.defaultButton(), buttons.at(1));
}

TEST(QtUiTest, AnInputBoxShowsMarkupInItsPromptLiterally)
{
    InputBoxRequest r;
    r.prompt = kMarkup + QStringLiteral(" の新しい名前を入力して下さい。");
    r.title = QStringLiteral("ファイル名変更");
    r.defaultText = kMarkup;
    QInputDialog dlg;
    SetUpInputDialog(dlg, r);
    const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* l : labels) EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(dlg.labelText(), r.prompt);
    EXPECT_EQ(dlg.textValue(), kMarkup);
}
