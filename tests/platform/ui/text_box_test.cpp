// The program's text boxes take a paste that offers no format as nothing
// to paste, by every way a paste comes (the paste keys, paste() as the
// windows' own 貼り付け calls it, the standard context menu's 貼り付け, a
// drop), also when the offer's owner goes between the box's look at it and
// the insertion or while the menu is open; a paste that offers a text
// pastes it. Qt's own boxes end the program at each of these.
#include "platform/ui/text_box_ui.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ros::test {
namespace {

const QString kBefore = QStringLiteral("前の文");
const QString kOffered = QStringLiteral("貼った文");

// An offer of a text whose owner goes right after the first look at its
// formats: from then on it offers no format and gives nothing.
class OwnerLeaving : public QMimeData {
public:
    QStringList formats() const override
    {
        if (gone_) return {};
        gone_ = true;
        return {QStringLiteral("text/plain")};
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        return type == QLatin1String("text/plain") && !gone_ ? QVariant(kOffered) : QVariant();
    }

private:
    mutable bool gone_ = false;
};

QMimeData* textOffer()
{
    auto* m = new QMimeData;
    m->setText(kOffered);
    return m;
}

struct Box {
    const char* kind;
    std::function<std::unique_ptr<QWidget>()> make;
};

QString textOf(QWidget* w)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return static_cast<QTextEdit*>(w)->toPlainText();
}

QWidget* viewportOf(QWidget* w)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->viewport();
    return static_cast<QTextEdit*>(w)->viewport();
}

void pasteCall(QWidget* w)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->paste();
    else static_cast<QTextEdit*>(w)->paste();
}

void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &press);
}

QMenu* standardMenu(QWidget* w)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->createStandardContextMenu();
    return static_cast<QTextEdit*>(w)->createStandardContextMenu();
}

const Box kBoxes[] = {
    {"a plain text box", [] { return std::make_unique<PlainTextBox>(text_box::kNoLimit, kBefore); }},
    {"a rich text box", [] { return std::make_unique<TextBox>(text_box::kNoLimit, kBefore); }},
    {"a rich text box that takes plain text only",
     [] {
         auto b = std::make_unique<TextBox>(text_box::kNoLimit, kBefore);
         b->setAcceptRichText(false);
         return b;
     }},
};

// A route of a paste from the clipboard, the offer on it when it starts.
struct Route {
    const char* name;
    std::function<void(QWidget*)> paste;
};

const Route kRoutes[] = {
    {"paste() (a window's own 貼り付け)", [](QWidget* w) { pasteCall(w); }},
    {"Ctrl+V", [](QWidget* w) { key(w, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert", [](QWidget* w) { key(w, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"the standard context menu's 貼り付け",
     [](QWidget* w) {
         std::unique_ptr<QMenu> menu(standardMenu(w));
         QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
         ASSERT_NE(paste, nullptr);
         paste->trigger();
     }},
};

// The box's text as before, the cursor at its end.
void putBack(QWidget* w)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(kBefore);
        p->moveCursor(QTextCursor::End);
    } else {
        static_cast<QTextEdit*>(w)->setPlainText(kBefore);
        static_cast<QTextEdit*>(w)->moveCursor(QTextCursor::End);
    }
}

TEST(TextBoxes, APasteThatOffersNoFormatIsNothingByEveryRoute)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Box& b : kBoxes) {
        const std::unique_ptr<QWidget> w = b.make();
        w->show();
        for (const Route& r : kRoutes) {
            SCOPED_TRACE(std::string(b.kind) + ", " + r.name);
            // A text offered is pasted (the route reaches the box).
            putBack(w.get());
            clipboard->setMimeData(textOffer());
            r.paste(w.get());
            EXPECT_EQ(textOf(w.get()), kBefore + kOffered);
            // An empty clipboard: nothing.
            putBack(w.get());
            clipboard->clear();
            r.paste(w.get());
            EXPECT_EQ(textOf(w.get()), kBefore);
            // X11's clipboard nobody has copied on, or whose owner has
            // gone: an offer of no format, nothing.
            putBack(w.get());
            clipboard->setMimeData(new QMimeData);
            r.paste(w.get());
            EXPECT_EQ(textOf(w.get()), kBefore);
            // An owner that goes right after the box's first look: nothing.
            putBack(w.get());
            clipboard->setMimeData(new OwnerLeaving);
            r.paste(w.get());
            EXPECT_EQ(textOf(w.get()), kBefore);
        }
        // The standard context menu opened on a text, then its owner gone
        // before 貼り付け: nothing.
        SCOPED_TRACE(b.kind);
        putBack(w.get());
        clipboard->setMimeData(textOffer());
        std::unique_ptr<QMenu> menu(standardMenu(w.get()));
        QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
        ASSERT_NE(paste, nullptr);
        EXPECT_TRUE(paste->isEnabled());
        clipboard->setMimeData(new QMimeData);
        paste->trigger();
        EXPECT_EQ(textOf(w.get()), kBefore);
        // Opened on nothing, its 貼り付け is off.
        std::unique_ptr<QMenu> none(standardMenu(w.get()));
        EXPECT_FALSE(none->findChild<QAction*>(QStringLiteral("edit-paste"))->isEnabled());
        // A drop of no format: nothing; of a text: the text.
        putBack(w.get());
        for (QMimeData* offer : {new QMimeData, textOffer()}) {
            const std::unique_ptr<QMimeData> kept(offer);
            const QPoint at = viewportOf(w.get())->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, offer, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewportOf(w.get()), &enter);
            QDropEvent drop(at, Qt::CopyAction, offer, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewportOf(w.get()), &drop);
        }
        EXPECT_TRUE(textOf(w.get()).contains(kOffered)) << "the drop reaches the box";
        EXPECT_EQ(textOf(w.get()).size(), kBefore.size() + kOffered.size());
    }
    clipboard->clear();
}

TEST(TextBoxes, AReadOnlyBoxPastesNothing)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    PlainTextBox box(text_box::kNoLimit, kBefore);
    box.setReadOnly(true);
    for (QMimeData* offer : {textOffer(), new QMimeData}) {
        clipboard->setMimeData(offer);
        box.paste();
        key(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.toPlainText(), kBefore);
    }
    clipboard->clear();
}


// --- limits

// One line without a break of n characters.
QString longLine(int n)
{
    QString s;
    s.reserve(n + 8);
    while (s.size() < n) s += QStringLiteral("=1+あ説");
    s.truncate(n);
    return s;
}

// A window with one box of a limit, and a line box of the same limit.
struct Limited {
    QWidget window;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;
    QLineEdit* line = nullptr;
    explicit Limited(int limit)
    {
        auto* v = new QVBoxLayout(&window);
        plain = new PlainTextBox(text_box::Limit{limit}, &window);
        rich = new TextBox(text_box::Limit{limit}, &window);
        line = new LineBox(text_box::Limit{limit}, &window);
        v->addWidget(plain);
        v->addWidget(rich);
        v->addWidget(line);
        window.resize(400, 300);
        window.show();
    }
};

QString textOfAny(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
    return textOf(w);
}

void setTextOf(QWidget* w, const QString& t)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(t);
    else static_cast<QTextEdit*>(w)->setPlainText(t);
}

void pasteAny(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->paste();
    else pasteCall(w);
}

void dropOn(QWidget* target, const QString& text)
{
    QMimeData offer;
    offer.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void typeText(QWidget* w, const QString& t)
{
    for (const QChar c : t) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// What the window's line says, or "" when none is shown.
QString cutLineOf(QWidget& window)
{
    QLabel* l = text_box::CutLine(&window);
    return l ? l->text() : QString();
}

// A paste, a drop or typed text beyond a box's limit is cut at the limit
// (what was there kept, the rest of the offer up to the limit taken), the
// window says so under the box, and the line goes once the box is not
// full; within the limit everything is taken and nothing is said. Every
// kind of box, by every way text comes.
TEST(TextBoxLimits, WhatGoesBeyondTheLimitIsCutAndTheWindowSaysSo)
{
    const int limit = 100;
    Limited w(limit);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString big = longLine(600'000);
    struct Way {
        const char* name;
        std::function<void(QWidget* box, const QString& text)> put;
    };
    const Way ways[] = {
        {"paste()", [&](QWidget* b, const QString& t) { clipboard->setText(t); pasteAny(b); }},
        {"Ctrl+V", [&](QWidget* b, const QString& t) { clipboard->setText(t); key(b, Qt::Key_V, Qt::ControlModifier); }},
        {"a drop",
         [&](QWidget* b, const QString& t) {
             if (auto* l = qobject_cast<QLineEdit*>(b)) dropOn(l, t);
             else dropOn(viewportOf(b), t);
         }},
        {"typed", [&](QWidget* b, const QString& t) { typeText(b, t.left(limit + 20)); }},
        {"an input method's commit",
         [&](QWidget* b, const QString& t) {
             QInputMethodEvent e;
             e.setCommitString(t.left(limit + 20));
             QApplication::sendEvent(b, &e);
         }},
    };
    for (QWidget* box : {static_cast<QWidget*>(w.plain), static_cast<QWidget*>(w.rich), static_cast<QWidget*>(w.line)}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(box->metaObject()->className()) + ", " + way.name);
            box->setFocus();
            // Beyond the limit: cut there, after what the box held.
            setTextOf(box, kBefore);
            if (auto* l = qobject_cast<QLineEdit*>(box)) l->end(false);
            else putBack(box);
            way.put(box, big);
            const QString held = textOfAny(box);
            EXPECT_EQ(held.size(), limit);
            EXPECT_TRUE(held.startsWith(kBefore));
            EXPECT_EQ(held.mid(kBefore.size()), big.left(limit - kBefore.size()));
            EXPECT_EQ(cutLineOf(w.window), text_box::CutText(limit));
            // More typed into the full box: nothing, still said.
            typeText(box, QStringLiteral("x"));
            EXPECT_EQ(textOfAny(box), held);
            EXPECT_EQ(cutLineOf(w.window), text_box::CutText(limit));
            // Once the box is not full the line goes; what fits is taken
            // whole and nothing is said.
            setTextOf(box, QString());
            EXPECT_EQ(cutLineOf(w.window), QString());
            way.put(box, big.left(limit));
            EXPECT_EQ(textOfAny(box), big.left(limit));
            EXPECT_EQ(cutLineOf(w.window), QString());
        }
    }
    clipboard->clear();
}

// The cut counts what a paste replaces (the selection), takes a line end
// of two characters as one, never keeps half of a pair of surrogates, and
// a box of no limit takes everything.
TEST(TextBoxLimits, TheCutCountsTheSelectionLineEndsAndPairs)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    {
        Limited w(10);
        // 8 held, 6 of them selected: room for 8.
        w.plain->setPlainText(QStringLiteral("12345678"));
        QTextCursor c = w.plain->textCursor();
        c.setPosition(1);
        c.setPosition(7, QTextCursor::KeepAnchor);
        w.plain->setTextCursor(c);
        clipboard->setText(QStringLiteral("abcdefghijk"));
        w.plain->paste();
        EXPECT_EQ(w.plain->toPlainText(), QStringLiteral("1abcdefgh8")) << "the selection gives its room";
    }
    {
        Limited w(11);
        clipboard->setText(QStringLiteral("ab\r\ncd\r\nef\r\ngh"));
        w.plain->paste();
        EXPECT_EQ(w.plain->toPlainText(), QStringLiteral("ab\ncd\nef\ngh"));
        EXPECT_EQ(text_box::CutLine(&w.window), nullptr) << "eleven characters once the line ends are one";
    }
    {
        Limited w(4);
        clipboard->setText(QStringLiteral("abc\U0001F600d"));
        w.plain->paste();
        EXPECT_EQ(w.plain->toPlainText(), QStringLiteral("abc"));
    }
    EXPECT_EQ(text_box::Fitting(QStringLiteral("ab\U0001F600"), text_box::Limit{3}, {}), QStringLiteral("ab"));
    EXPECT_EQ(text_box::Fitting(QStringLiteral("ab\U0001F600"), text_box::Limit{4}, {}), QStringLiteral("ab\U0001F600"));
    {
        PlainTextBox free(text_box::kNoLimit);
        const QString line = longLine(50'000);
        clipboard->setText(line);
        free.paste();
        EXPECT_EQ(free.toPlainText(), line);
        EXPECT_EQ(free.maxLength(), 0);
        LineBox freeLine(text_box::kNoLimit);
        EXPECT_EQ(freeLine.maxLength(), text_box::kLineBoxMost);
    }
    clipboard->clear();
}

// A box of a line's limit (the script editor) cuts each line that comes
// to what its line takes, the first and the last counted with what stands
// before and after the cursor on its line, and says so; typed text stops
// at a full line, a new line starts.
TEST(TextBoxLimits, EachLineIsCutToTheLinesLimit)
{
    QWidget window;
    auto* box = new PlainTextBox(text_box::Limit{0, 5}, &window);
    window.show();
    QClipboard* clipboard = QGuiApplication::clipboard();
    box->setPlainText(QStringLiteral("ab\ncd"));
    QTextCursor c = box->textCursor();
    c.setPosition(1);  // a|b
    box->setTextCursor(c);
    clipboard->setText(QStringLiteral("123456\r\n1234567\n1234"));
    box->paste();
    // a + 1234, the middle line's first 5, 1234 + b.
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a1234\n12345\n1234b\ncd"));
    EXPECT_EQ(cutLineOf(window), text_box::LineCutText(5));
    // A full line takes no more keys but a line break.
    box->moveCursor(QTextCursor::End);
    typeText(box, QStringLiteral("efgh"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a1234\n12345\n1234b\ncdefg"));
    key(box, Qt::Key_Return, Qt::NoModifier);
    typeText(box, QStringLiteral("h"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("a1234\n12345\n1234b\ncdefg\nh"));
    // Lines within the limit come whole, as many as they are.
    box->clear();
    const QString many = QStringLiteral("12345\n").repeated(1000);
    clipboard->setText(many);
    box->paste();
    EXPECT_EQ(box->toPlainText(), many);
    clipboard->clear();
}

// The cut itself, case by case: the box's room first (a line end of two
// characters is one, never split; nor is a pair of surrogates), then each
// line to its room, the first and the last with what stands beside the
// selection; lone CRs end lines as Qt's document takes them.
TEST(TextBoxLimits, TheCutOfEachShape)
{
    using text_box::Held;
    using text_box::Limit;
    const struct {
        const char* what;
        QString text;
        Limit limit;
        Held held;
        QString kept, said;
    } cases[] = {
        {"the room counts CR LF as one", QStringLiteral("ab\r\ncd\r\nef"), {5}, {}, QStringLiteral("ab\ncd"),
         text_box::CutText(5)},
        {"a CR LF at the room's end comes as one line end", QStringLiteral("ab\r\ncd"), {3}, {}, QStringLiteral("ab\n"),
         text_box::CutText(3)},
        {"the room less what the box holds, the selection given back", QStringLiteral("xyz"), {5}, {5, 2, 0, 0},
         QStringLiteral("xy"), text_box::CutText(5)},
        {"a full box takes nothing", QStringLiteral("xyz"), {5}, {5, 0, 0, 0}, QString(), text_box::CutText(5)},
        {"no half of a pair at the room's end", QStringLiteral("ab\U0001F600cd"), {3}, {}, QStringLiteral("ab"),
         text_box::CutText(3)},
        {"lone CRs end lines, each within its room", QStringLiteral("a\rb\rc"), {0, 1}, {}, QStringLiteral("a\rb\rc"),
         QString()},
        {"the first and the last line join what stands beside", QStringLiteral("abc\rdef\r\nghi"), {0, 2}, {0, 0, 1, 1},
         QStringLiteral("a\rde\ng"), text_box::LineCutText(2)},
        {"a line end at the end leaves an empty last line", QStringLiteral("ab\r\n"), {0, 1}, {}, QStringLiteral("a\n"),
         text_box::LineCutText(1)},
        {"no half of a pair at a line's end", QStringLiteral("a\U0001F600\nb"), {0, 2}, {}, QStringLiteral("a\nb"),
         text_box::LineCutText(2)},
        {"the room first, then the lines of what fits", QStringLiteral("abcdef\r\nghijkl"), {9, 4}, {},
         QStringLiteral("abcd\ngh"), text_box::LineCutText(4)},
        {"what fits comes as it is", QStringLiteral("ab\tc\nd"), {6, 4}, {}, QStringLiteral("ab\tc\nd"), QString()},
        {"nothing", QString(), {5, 2}, {}, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString said;
        EXPECT_EQ(text_box::Fitting(c.text, c.limit, c.held, &said), c.kept);
        EXPECT_EQ(said, c.said);
    }
    // Megabytes for a box of some thousand: what fits, whatever the shape.
    const QString shapes[] = {QString(5'000'000, QLatin1Char('x')), QStringLiteral("\r").repeated(5'000'000),
                              QStringLiteral("\r\n").repeated(2'500'000), QStringLiteral("x\ty\r\n").repeated(1'000'000)};
    for (const QString& text : shapes) {
        const QString kept = text_box::Fitting(text, Limit{65'535, 32'767}, {});
        EXPECT_LE(kept.size(), 65'535);
        EXPECT_GE(kept.size(), 32'767);
    }
}

// Text the program puts in a box (a stored value, a message) is not a
// paste: it is not cut, and a read-only box of a limit takes no paste.
TEST(TextBoxLimits, TheProgramsOwnTextIsNoPaste)
{
    Limited w(5);
    w.plain->setPlainText(QStringLiteral("1234567"));
    EXPECT_EQ(w.plain->toPlainText(), QStringLiteral("1234567"));
    EXPECT_EQ(text_box::CutLine(&w.window), nullptr);
    w.plain->setReadOnly(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    w.plain->paste();
    key(w.plain, Qt::Key_X, Qt::NoModifier);
    EXPECT_EQ(w.plain->toPlainText(), QStringLiteral("1234567"));
    EXPECT_EQ(text_box::CutLine(&w.window), nullptr);
    QGuiApplication::clipboard()->clear();
}

}  // namespace
}  // namespace ros::test
