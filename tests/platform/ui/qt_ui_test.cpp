// The platform's dialogs behind the seam show texts from data or the file
// system as they are: markup in a name is never drawn as markup.
#include "platform/ui/qt_ui_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace ros;

namespace {

const QString kMarkup = QStringLiteral("<h1>BIG<br>TEXT");

void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// An OK / Cancel box of the platform on the prompt, shown.
void showOkCancel(QMessageBox& box, const QString& prompt, QList<QPushButton*>* buttons)
{
    MsgBoxRequest r;
    r.kind = MsgBoxRequest::Kind::Platform;
    r.prompt = prompt;
    r.buttons = btn::OkCancel;
    QList<int> answers;
    SetUpMessageBox(box, r, buttons, &answers);
    box.show();
    QApplication::processEvents();
}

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

// Esc on the platform's message box presses the button that cancels:
// キャンセル where the set has one, else いいえ, else 中止, the only button
// of an OK box; the close box does the same. Enter presses the default.
TEST(QtUiTest, EscAnswersEveryButtonSetWithItsCancellingButton)
{
    const struct {
        int buttons;
        int esc;
        int enter;
    } cases[] = {
        {btn::OkOnly, answer::Ok, answer::Ok},
        {btn::OkCancel, answer::Cancel, answer::Ok},
        {btn::OkCancel | btn::DefaultButton2, answer::Cancel, answer::Cancel},
        {btn::AbortRetryIgnore, answer::Abort, answer::Abort},
        {btn::AbortRetryIgnore | btn::DefaultButton2, answer::Abort, answer::Retry},
        {btn::YesNoCancel | btn::Exclamation, answer::Cancel, answer::Yes},
        {btn::YesNo | btn::Question, answer::No, answer::Yes},
        {btn::YesNo | btn::DefaultButton2 | btn::SystemModal, answer::No, answer::No},
        {btn::RetryCancel, answer::Cancel, answer::Retry},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeAnswer(c.buttons), c.esc) << c.buttons;
        for (const char* how : {"Esc", "close box", "Enter"}) {
            MsgBoxRequest r;
            r.kind = MsgBoxRequest::Kind::Platform;
            r.prompt = QStringLiteral("変更を保存せずに終了しますか？");
            r.buttons = c.buttons;
            QMessageBox box;
            QList<QPushButton*> buttons;
            QList<int> answers;
            SetUpMessageBox(box, r, &buttons, &answers);
            box.show();
            QApplication::processEvents();
            const std::string h = how;
            if (h == "Esc") {
                pressKey(&box, Qt::Key_Escape);
            } else if (h == "close box") {
                box.close();
            } else {
                pressKey(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
            }
            QApplication::processEvents();
            const int i = static_cast<int>(buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
            ASSERT_GE(i, 0) << c.buttons << " " << how << ": no button pressed";
            EXPECT_EQ(answers.at(i), h == "Enter" ? c.enter : c.esc) << c.buttons << " " << how;
            EXPECT_FALSE(box.isVisible()) << c.buttons << " " << how;
        }
    }
}

// A box naming a file or member of 250 characters stays narrower than the
// screen: the name breaks across lines, and the box's Ctrl+C copies the
// name whole.
TEST(QtUiTest, ABoxNamingAVeryLongNameStaysNarrowerThanTheScreenAndCopiesTheNameWhole)
{
    const QString file = QStringLiteral("/home/shift/rezevu/") + QString(246, QLatin1Char('a')) + QStringLiteral(".mdb");
    const QString member = QString(250, QChar(0x6F22));  // 漢…
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const QString& prompt : {QStringLiteral("ファイルを開けません\nファイル: ") + file,
                                  member + QStringLiteral(" さんの勤務を削除しますか？")}) {
        QMessageBox box;
        QList<QPushButton*> buttons;
        showOkCancel(box, prompt, &buttons);
        EXPECT_LT(box.frameGeometry().width(), screenWidth * 3 / 4) << box.frameGeometry().width();
        const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(QString(label->text()).remove(QChar(0x200B)), prompt) << "nothing of the text is lost";
        QGuiApplication::clipboard()->clear();
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &copy);
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied.contains(prompt)) << "copied: " << copied.toStdString();
        EXPECT_FALSE(copied.contains(QChar(0x200B)));
        box.close();
    }
    // An input box naming it too.
    InputBoxRequest in;
    in.prompt = file + QStringLiteral(" の新しい名前を入力して下さい。");
    in.title = QStringLiteral("ファイル名変更");
    QInputDialog dlg;
    SetUpInputDialog(dlg, in);
    dlg.show();
    QApplication::processEvents();
    EXPECT_LT(dlg.frameGeometry().width(), screenWidth) << dlg.frameGeometry().width();
    dlg.close();
}

// A message of thousands of lines, or of one line that wraps into
// hundreds, stays within the screen: its text scrolls, its buttons show
// inside the box, and nothing of the text is lost or left out of a copy.
// An ordinary message keeps the box's own layout.
TEST(QtUiTest, AMessageTallerThanTheScreenScrollsAndKeepsItsButtonsOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList lines;
    for (int i = 1; i <= 5000; ++i) lines << QStringLiteral("%1行目: 値を格納できません。").arg(i);
    const struct {
        const char* what;
        QString prompt;
        bool scrolls;
    } cases[] = {
        {"thousands of lines", lines.join(QLatin1Char('\n')), true},
        {"one long line", QString(30000, QChar(0x6F22)), true},
        {"a short message", QStringLiteral("保存しますか？"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMessageBox box;
        QList<QPushButton*> buttons;
        showOkCancel(box, c.prompt, &buttons);
        EXPECT_LE(box.frameGeometry().height(), area.height());
        EXPECT_LE(box.frameGeometry().width(), area.width());
        ASSERT_EQ(buttons.size(), 2);
        for (QPushButton* b : buttons) {
            EXPECT_TRUE(b->isVisible());
            const QRect at(b->mapTo(&box, QPoint(0, 0)), b->size());
            EXPECT_TRUE(box.rect().contains(at)) << at.y() << " in a box " << box.height() << " high";
        }
        EXPECT_EQ(box.findChild<QWidget*>(QStringLiteral("msgbox_text_frame")) != nullptr, c.scrolls);
        const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(QString(label->text()).remove(QChar(0x200B)), c.prompt) << "nothing of the text is lost";
        if (c.scrolls) {
            EXPECT_TRUE(label->wordWrap());
        }
        QGuiApplication::clipboard()->clear();
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&box, &copy);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.prompt);
        box.close();
    }
}

// A box whose text comes near the height the screen leaves for it, of one
// long line (a pasted cell quoted whole: Latin, Japanese, words) or of
// many short ones: the box is never taller than the screen and its OK is
// in it, at every length. The text is measured as the label wraps it
// (narrower than the box, at word boundaries), not at the box's width.
// CTest runs it on a screen 1024 pixels high as well.
TEST(QtUiTest, ABoxOfAnyLengthIsNeverTallerThanTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString head = QStringLiteral("次のセルは勤務種別の略称ではありません。\r\n\r\n1月3日 1001 山田 太郎「");
    const QString tail = QStringLiteral("」\r\n\r\nシートには入力のまま残りますが、このままではシフト表を保存できません。勤務種別の略称に直すか、消して下さい。");
    const auto oneLine = [&](int chars, const QString& pattern) {
        QString cell;
        while (cell.size() < chars) cell += pattern;
        return head + cell.left(chars) + tail;
    };
    const auto manyLines = [](int chars) {
        QString text;
        for (int i = 1; text.size() < chars; ++i) text += QStringLiteral("%1月%2日 %3 要員%1「夜x」\r\n").arg(i % 12 + 1).arg(i % 28 + 1).arg(1000 + i);
        return text.left(chars);
    };
    const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    int scrolled = 0;
    for (int chars : {200, 1000, 2000, 2600, 2800, 2900, 3000, 3100, 3200, 3300, 5000}) {
        for (const QString& prompt : {oneLine(chars, latin), oneLine(chars, QStringLiteral("漢字かな交じり")),
                                      oneLine(chars, QStringLiteral("word ")), manyLines(chars)}) {
            SCOPED_TRACE(testing::Message() << chars << " characters: " << prompt.mid(head.size(), 20).toStdString());
            QMessageBox box;
            QList<QPushButton*> buttons;
            MsgBoxRequest r;
            r.kind = MsgBoxRequest::Kind::Platform;
            r.prompt = prompt;
            r.buttons = btn::OkOnly | btn::Exclamation;
            QList<int> answers;
            SetUpMessageBox(box, r, &buttons, &answers);
            box.show();
            QApplication::processEvents();
            EXPECT_LE(box.frameGeometry().height(), area.height()) << "on a screen " << area.height() << " high";
            ASSERT_EQ(buttons.size(), 1);
            const QRect ok(buttons.front()->mapTo(&box, QPoint(0, 0)), buttons.front()->size());
            EXPECT_TRUE(box.rect().contains(ok)) << ok.y() << " in a box " << box.height() << " high";
            scrolled += box.findChild<QWidget*>(QStringLiteral("msgbox_text_frame")) != nullptr;
            box.close();
        }
    }
    // Both kinds are seen: the long texts scroll, the short ones keep the box's own layout.
    EXPECT_GT(scrolled, 0);
    EXPECT_LT(scrolled, 11 * 4);
}
