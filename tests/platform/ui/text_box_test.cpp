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
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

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
    {"a plain text box", [] { return std::make_unique<PlainTextBox>(kBefore); }},
    {"a rich text box", [] { return std::make_unique<TextBox>(kBefore); }},
    {"a rich text box that takes plain text only",
     [] {
         auto b = std::make_unique<TextBox>(kBefore);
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
    PlainTextBox box(kBefore);
    box.setReadOnly(true);
    for (QMimeData* offer : {textOffer(), new QMimeData}) {
        clipboard->setMimeData(offer);
        box.paste();
        key(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.toPlainText(), kBefore);
    }
    clipboard->clear();
}

}  // namespace
}  // namespace ros::test
