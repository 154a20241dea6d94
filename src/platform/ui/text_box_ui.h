// The program's text boxes. Every multi-line text box of the program is a
// PlainTextBox or a TextBox (rich text), never a QPlainTextEdit or
// QTextEdit of its own (scripts/check-text-boxes, run as a test).
//
// A paste reaches a Qt text box by many ways: the paste keys, X11's middle
// button, the standard context menu's 貼り付け, a window's own 貼り付け
// (paste()), a drop. All of them insert in one place, insertFromMimeData,
// with what the clipboard, the selection or the drag offers. The installed
// Qt reads the first of the offer's formats there without asking whether
// there is one, and ends the program with SIGSEGV when there is none: on
// X11 the clipboard of a display nobody has copied on, and one whose owner
// has gone (the program that copied ended, even while a context menu with
// 貼り付け enabled stood open). These boxes take an offer of no format as
// nothing to paste, and insert a copy of what it offers taken once (the
// text, and for a box that takes rich text its HTML), so that an owner
// that leaves between the look and the insertion leaves nothing for Qt to
// read from it.
//
// A line box (QLineEdit: the line boxes, the editable lists and spin
// boxes, the grids' cell editors) pastes the clipboard's text only, which
// is the empty text for an offer of no format: it needs no guard; nor do
// the grids, which paste the clipboard's text themselves. The program's
// own line boxes are LineBoxes, for their limit.
//
// Every box takes at most its limit (platform/ui/text_limit.h), which its
// constructors ask for: a paste or a drop beyond it is cut while the offer
// is read, before the text reaches Qt's document (Qt lays out one long
// wrapped line in a time that grows faster than its length: minutes for a
// line of some hundred thousand characters), typed text stops at it, and
// a line under the box in its window says that the box was full
// (CutLine). A LineBox is Qt's line box with its limit as its maxLength.
#pragma once

#include "platform/ui/text_limit.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <type_traits>

class QInputMethodEvent;
class QKeyEvent;
class QLabel;

namespace ros {

namespace text_box {
bool OffersAFormat(const QMimeData* source);

// What a box holds where text comes in: its characters, those of them
// selected (what comes replaces them), and those of the cursor's line
// before and after the selection (the first and the last line that comes
// join them).
struct Held {
    int chars = 0;
    int selected = 0;
    int lineBefore = 0;
    int lineAfter = 0;
};
// The text that fits in a box of that limit holding that much: the box's
// room taken first, then each line cut to the line's room (line ends of
// two characters as one; never half of a pair of surrogates). *said: the
// line to tell when something was cut, else left as it is.
QString Fitting(const QString& text, Limit limit, const Held& held, QString* said = nullptr);
// What the offer holds for a text box, read from it once: its text, and
// its HTML for a box that takes rich text. None where it offers no format
// or nothing of these. A box of a limit takes the text alone, what fits
// of it (Fitting).
std::unique_ptr<QMimeData> TakenOnce(const QMimeData* source, bool rich, Limit limit = kNoLimit, const Held& held = {},
                                     QString* said = nullptr);
// How many characters a key adds to a box (0 for a key that adds none).
int TypedLength(const QKeyEvent* e, bool tabInserts);

// The line that tells a box's limit, shown under the box in its window
// (above it where the window ends first) until the box is no longer full,
// is hidden or loses the keyboard; one line per window.
QString CutText(int limit);
QString LineCutText(int lineChars);
void ShowCut(QWidget* box, const QString& text);
void HideCut(QWidget* box);
// The window's line while it is shown, else null.
QLabel* CutLine(QWidget* window);

// The plumbing of PasteGuarded: whether a key adds beyond the limit (then
// the line tells it), and an input method's text cut to what fits.
bool RefuseKey(QWidget* box, const QKeyEvent* e, bool tabInserts, Limit limit, const Held& held);
void CutCommit(QWidget* box, QInputMethodEvent* e, Limit limit, const Held& held);
// What a text document holds where its cursor stands.
Held HeldAt(const QTextDocument* document, const QTextCursor& cursor);
}  // namespace text_box

template <class Box>
class PasteGuarded : public Box {
public:
    explicit PasteGuarded(text_box::Limit limit, QWidget* parent = nullptr) : Box(parent), limit_(limit) { watch(); }
    PasteGuarded(text_box::Limit limit, const QString& text, QWidget* parent = nullptr) : Box(text, parent), limit_(limit)
    {
        watch();
    }
    // At most this many characters (0: no limit), and a line at most
    // lineLength().
    int maxLength() const { return limit_.chars; }
    int maxLineLength() const { return limit_.lineChars; }

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return text_box::OffersAFormat(source) && Box::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (this->isReadOnly()) return;  // as Qt's own: a read-only box takes nothing
        bool rich = false;
        if constexpr (std::is_base_of_v<QTextEdit, Box>) rich = this->acceptRichText();
        QString said;
        if (const auto copy = text_box::TakenOnce(source, rich, limit_, held(), &said)) Box::insertFromMimeData(copy.get());
        if (!said.isEmpty()) text_box::ShowCut(this, said);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (limited() && text_box::RefuseKey(this, e, !this->tabChangesFocus(), limit_, held())) return;
        Box::keyPressEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (limited()) text_box::CutCommit(this, e, limit_, held());
        Box::inputMethodEvent(e);
    }

private:
    bool limited() const { return (limit_.chars > 0 || limit_.lineChars > 0) && !this->isReadOnly(); }
    text_box::Held held() const { return text_box::HeldAt(this->document(), this->textCursor()); }
    void watch()
    {
        if (limit_.chars <= 0) return;
        // not a command: the line that told the limit goes once the box is not full
        QObject::connect(this, &Box::textChanged, this, [this] {
            if (this->document()->characterCount() - 1 < limit_.chars) text_box::HideCut(this);
        });
    }
    text_box::Limit limit_;
};

using PlainTextBox = PasteGuarded<QPlainTextEdit>;
using TextBox = PasteGuarded<QTextEdit>;

// Qt's line box with its limit: a paste, a drop or typed text beyond it is
// cut there (Qt's own maxLength) and the line under the box says so.
class LineBox : public QLineEdit {
public:
    explicit LineBox(text_box::Limit limit, QWidget* parent = nullptr);
    LineBox(text_box::Limit limit, const QString& text, QWidget* parent = nullptr);
};
// The same for a line box that Qt makes itself (an editable list's).
void LimitLineBox(QLineEdit* box, text_box::Limit limit);

}  // namespace ros
