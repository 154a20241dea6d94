#include "common/msgbox.h"
#include "common/msgbox_ui.h"
#include "common/state.h"
#include "common/colour_codes.h"
#include "common/window_place_ui.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

namespace ros::test {
namespace {

class MsgBoxTest : public StateFixture {};

MsgBoxRequest request(const QString& prompt, int buttons, int waitMs = 0, qint32 mode = -1)
{
    MsgBoxRequest r;
    r.prompt = prompt;
    r.buttons = buttons;
    r.title = QStringLiteral("テスト");
    r.waitMs = waitMs;
    r.mode = mode;
    return r;
}

void sendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
}

// Characters of the rich box shown in the given colour, as runs.
QStringList colouredRuns(QTextEdit* e, const QColor& colour)
{
    QStringList runs;
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().foreground().color() == colour && f.charFormat().hasProperty(QTextFormat::ForegroundBrush))
                runs << f.text();
        }
    return runs;
}

TEST_F(MsgBoxTest, PacketCarriesTheWholeRequestAndTheButtonLeavesItsCaption)
{
    ScriptedUi ui;
    ui.answerMsg(answer::No, QStringLiteral("本文"));
    const int a = MyMsgBox(QStringLiteral("本文\r\n二行目"), 4, QString(), 300, 0, 0, QStringLiteral("本"), 255);
    EXPECT_EQ(a, answer::No);
    EXPECT_EQ(gDialog.DialogParam, QStringLiteral("いいえ"));
    const MsgBoxRequest& r = ui.messages().at(0);
    EXPECT_EQ(r.title, TiTle());  // an empty title becomes the program's title
    EXPECT_EQ(r.width, 0);        // width without height keeps the design size
    EXPECT_EQ(r.kind, MsgBoxRequest::Kind::Own);

    const MsgBoxRequest back = MsgBoxFromPacket(MsgBoxPacket(r));
    EXPECT_EQ(back.prompt, r.prompt);
    EXPECT_EQ(back.buttons, 4);
    EXPECT_EQ(back.text1, QStringLiteral("本"));
    EXPECT_EQ(back.colour1, 255);
    EXPECT_EQ(back.colour2, -1);
    EXPECT_EQ(back.mode, -1);
    EXPECT_EQ(MsgBoxPacket(r).count(MsgBoxFieldSeparator()), 10);
    // A short packet reads with empty fields and default numbers.
    const MsgBoxRequest shortOne = MsgBoxFromPacket(QStringLiteral("a"));
    EXPECT_EQ(shortOne.prompt, QStringLiteral("a"));
    EXPECT_EQ(shortOne.colour3, -1);
    EXPECT_EQ(shortOne.mode, -1);
}

TEST_F(MsgBoxTest, ClosedWithoutButtonLeavesThePacket)
{
    ScriptedUi ui;
    ui.answerMsg(answer::None);
    EXPECT_EQ(MyMsgBox(QStringLiteral("p"), 0, QStringLiteral("t"), 0, 0, 3000), 0);
    EXPECT_TRUE(gDialog.DialogParam.contains(MsgBoxFieldSeparator()));
}

TEST(MsgBoxTables, CaptionsAnswersAndDefaults)
{
    EXPECT_EQ(MsgBoxCaptions(0), QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(MsgBoxCaptions(4096), QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(MsgBoxCaptions(3).last(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(MsgBoxCaptions(5).isEmpty());
    const std::pair<const char*, int> table[] = {{"Ok", 1},   {"Cancel", 2}, {"キャンセル", 2}, {"中止", 3}, {"再試行", 4},
                                                 {"無視", 5}, {"はい", 6},   {"いいえ", 7},     {"OK", 0},   {"", 0}};
    for (const auto& [caption, a] : table) EXPECT_EQ(MsgBoxAnswerOf(QString::fromUtf8(caption)), a) << caption;
    EXPECT_EQ(MsgBoxDefaultIndex(3 + 512), 2);
    EXPECT_EQ(MsgBoxDefaultIndex(4 + 256), 1);
    EXPECT_EQ(MsgBoxDefaultIndex(256 + 512), 1);
}

TEST(MsgBoxTables, CountdownShowsTheWholeSecondsPassed)
{
    // remaining ms -> field text ("" = nothing shown yet)
    const std::pair<int, const char*> five[] = {{4900, ""}, {4100, ""}, {4000, "4"}, {3100, "4"},
                                                {3000, "3"}, {1000, "1"}, {50, "0"},   {0, "0"}};
    for (const auto& [rem, want] : five) {
        QString t;
        const bool shown = MsgBoxCountdownText(5000, rem, &t);
        EXPECT_EQ(shown ? t : QString(), QString::fromUtf8(want)) << rem;
    }
    QString t;
    EXPECT_TRUE(MsgBoxCountdownText(3000, 2000, &t));
    EXPECT_EQ(t, QStringLiteral("2"));
}

TEST_F(MsgBoxTest, YesNoCancelWithThirdDefaultFocusesCancelWhichAnswers2)
{
    frmMsgBox box(request(QStringLiteral("続けますか？"), 3 + 512));
    box.show();
    QApplication::processEvents();
    ASSERT_EQ(box.button(2)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(box.focusWidget(), box.button(2));
    EXPECT_TRUE(box.button(2)->isDefault());
    sendKey(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.answer(), answer::Cancel);
    EXPECT_EQ(gDialog.DialogParam, QStringLiteral("キャンセル"));
}

// As Qt's message boxes: Enter presses the default button (or the focused
// one), Esc the escape button: キャンセル, else いいえ, else 中止, the only
// button of an OK box. The close box presses none: it answers 0.
TEST_F(MsgBoxTest, EnterAndEscAnswerAsQtsMessageBoxesDo)
{
    const struct {
        int buttons;
        int enter, esc;
    } cases[] = {
        {0, answer::Ok, answer::Ok},           {1, answer::Ok, answer::Cancel},     {1 + 256, answer::Cancel, answer::Cancel},
        {2, answer::Abort, answer::Abort},     {3, answer::Yes, answer::Cancel},    {3 + 256, answer::No, answer::Cancel},
        {4, answer::Yes, answer::No},          {4 + 256, answer::No, answer::No},
    };
    for (const auto& c : cases) {
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
            frmMsgBox box(request(QStringLiteral("p"), c.buttons));
            box.show();
            QApplication::processEvents();
            sendKey(&box, key);
            EXPECT_FALSE(box.isVisible()) << c.buttons << " key " << key;
            EXPECT_EQ(box.answer(), key == Qt::Key_Escape ? c.esc : c.enter) << c.buttons << " key " << key;
        }
        frmMsgBox box(request(QStringLiteral("p"), c.buttons));
        box.show();
        QApplication::processEvents();
        gDialog.DialogParam = QStringLiteral("packet");
        EXPECT_TRUE(box.close());
        EXPECT_FALSE(box.isVisible()) << c.buttons << " close box";
        EXPECT_EQ(box.answer(), answer::None) << c.buttons << " close box";
        EXPECT_EQ(gDialog.DialogParam, QStringLiteral("packet")) << c.buttons << " close box: no caption left";
    }
    // Enter on a button that has the focus presses that button.
    frmMsgBox box(request(QStringLiteral("p"), 1));
    box.show();
    QApplication::processEvents();
    box.button(1)->setFocus();
    sendKey(box.button(1), Qt::Key_Return);
    EXPECT_EQ(box.answer(), answer::Cancel);
}

TEST_F(MsgBoxTest, YesNoShowsTwoButtonsCentredAndSecondDefault)
{
    frmMsgBox box(request(QStringLiteral("p"), 4 + 256));
    box.show();
    QApplication::processEvents();
    EXPECT_FALSE(box.button(0)->isHidden());
    EXPECT_FALSE(box.button(1)->isHidden());
    EXPECT_TRUE(box.button(2)->isHidden());
    EXPECT_EQ(box.focusWidget(), box.button(1));
    QWidget* bar = box.button(0)->parentWidget();
    EXPECT_NEAR(bar->geometry().center().x(), box.width() / 2, 2);
    box.button(0)->click();
    EXPECT_EQ(box.answer(), answer::Yes);
}

TEST_F(MsgBoxTest, CountdownOf3000AnswersZeroOnTheFakeClock)
{
    frmMsgBox box(request(QStringLiteral("使用中です"), 0, 3000));
    box.show();
    QApplication::processEvents();
    ASSERT_TRUE(box.countdownRunning());
    EXPECT_TRUE(box.timeField()->text().isEmpty());
    clock_.advance(1000);
    box.Timer_Wait_Timer();
    EXPECT_EQ(box.timeField()->text(), QStringLiteral("2"));
    clock_.advance(1000);
    box.Timer_Wait_Timer();
    EXPECT_EQ(box.timeField()->text(), QStringLiteral("1"));
    EXPECT_TRUE(box.isVisible());
    clock_.advance(1000);
    box.Timer_Wait_Timer();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.answer(), answer::None);
}

TEST_F(MsgBoxTest, ClickOnTheTextStopsTheCountdown)
{
    frmMsgBox box(request(QStringLiteral("使用中です"), 0, 3000));
    box.show();
    clock_.advance(1000);
    box.Timer_Wait_Timer();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box.richBox()->viewport(), &press);
    EXPECT_FALSE(box.countdownRunning());
    EXPECT_TRUE(box.timeField()->text().isEmpty());
    clock_.advance(5000);
    box.Timer_Wait_Timer();
    EXPECT_TRUE(box.isVisible());  // now it waits for a button
    box.button(0)->click();
    EXPECT_EQ(box.answer(), answer::Ok);
}

TEST_F(MsgBoxTest, HighlightsColourEveryOccurrence)
{
    MsgBoxRequest r = request(QStringLiteral("x x x"), 0);
    r.text1 = QStringLiteral("x");
    frmMsgBox box(r);
    EXPECT_EQ(colouredRuns(box.richBox(), QColor(255, 0, 0)), (QStringList{"x", "x", "x"}));

    MsgBoxRequest r2 = request(QStringLiteral("不足\r\n夜勤不足 日勤"), 0);
    r2.text1 = QStringLiteral("不足");
    r2.colour1 = RgbValue(0, 0, 255);
    r2.text2 = QStringLiteral("ない");  // not in the text: changes nothing
    r2.text3 = QStringLiteral("日勤");
    r2.colour3 = RgbValue(0, 128, 0);
    frmMsgBox box2(r2);
    EXPECT_EQ(colouredRuns(box2.richBox(), QColor(0, 0, 255)), (QStringList{"不足", "不足"}));
    EXPECT_EQ(colouredRuns(box2.richBox(), QColor(0, 128, 0)), QStringList{"日勤"});
    EXPECT_EQ(box2.richBox()->textCursor().position(), 0);
}

TEST_F(MsgBoxTest, CtrlACtrlCCopiesTheWholeTextInBothModes)
{
    const QString text = QStringLiteral("一行目\r\n二行目 - コピー");
    for (qint32 mode : {-1, 1}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        frmMsgBox box(request(text, 0, 0, mode));
        box.show();
        QApplication::processEvents();
        EXPECT_EQ(box.messageBox()->isHidden(), false);
        sendKey(box.messageBox(), Qt::Key_A, Qt::ControlModifier);
        sendKey(box.messageBox(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << mode;
        // From a button the window's shortcuts run the same commands.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        box.mnuSelectAll_Click();
        box.mnuCopy_Click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text) << mode;
    }
}

// A size remembered on a larger screen is cut to this one: the box and its
// buttons stay on the screen, and its thousands of lines scroll.
TEST_F(MsgBoxTest, ARememberedSizeLargerThanTheScreenIsCutToIt)
{
    const QRect area(0, 0, 800, 600);
    SetWindowAreaOverride(area);
    QStringList lines;
    for (int i = 1; i <= 3000; ++i) lines << QStringLiteral("%1行目").arg(i);
    MsgBoxRequest r = request(lines.join(QLatin1Char('\n')), 1);
    r.width = 1900;
    r.height = 4000;
    frmMsgBox box(r);
    box.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(box.frameGeometry())) << box.frameGeometry().width() << "x" << box.frameGeometry().height();
    for (int i = 0; i < 2; ++i) {
        QPushButton* b = box.button(i);
        ASSERT_FALSE(b->isHidden());
        const QRect at(b->mapTo(&box, QPoint(0, 0)), b->size());
        EXPECT_TRUE(box.rect().contains(at)) << i;
    }
    box.reject();
    SetWindowAreaOverride(QRect());
}

TEST_F(MsgBoxTest, SizeInPixelsAndHugeTextAndNoButtons)
{
    MsgBoxRequest r = request(QString(200000, QChar(u'あ')) + QStringLiteral("x"), 5);
    r.width = 450;
    r.height = 400;
    r.text1 = QStringLiteral("あ");
    frmMsgBox box(r);
    EXPECT_EQ(box.size(), QSize(450, 400));
    box.show();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(box.button(i)->isHidden());
    box.reject();  // the close box
    EXPECT_EQ(box.answer(), answer::None);
}

}  // namespace
}  // namespace ros::test

#include <QTimer>

namespace ros::test {
namespace {

TEST_F(MsgBoxTest, ModalBoxAnswersTheButtonPressedWhileItRuns)
{
    MsgBoxRequest r = request(QStringLiteral("保存しますか？"), 3);
    QTimer::singleShot(0, [] {
        auto* box = dynamic_cast<frmMsgBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(1)->click();
    });
    EXPECT_EQ(ShowMyMsgBox(r), answer::No);
}

}  // namespace
}  // namespace ros::test
