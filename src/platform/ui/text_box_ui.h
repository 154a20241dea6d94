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
// What the offer holds for a text box, read from it once: its text, and
// its HTML for a box that takes rich text. None where it offers no format
// or nothing of these. room >= 0: the text cut to that many characters
// (*cut set when it was longer; no HTML then).
std::unique_ptr<QMimeData> TakenOnce(const QMimeData* source, bool rich, int room = -1, bool* cut = nullptr);
// The first characters of text that fit in room (line ends as one), never
// half of a pair of surrogates.
QString Fitting(const QString& text, int room);
// How many characters a key adds to a box (0 for a key that adds none).
int TypedLength(const QKeyEvent* e, bool tabInserts);

// The line that tells a box's limit, shown under the box in its window
// (above it where the window ends first) until the box is no longer full;
// one line per window.
QString CutText(int limit);
void ShowCut(QWidget* box, int limit);
void HideCut(QWidget* box);
// The window's line while it is shown, else null.
QLabel* CutLine(QWidget* window);

// The plumbing of PasteGuarded: what a key or an input method adds to a
// box of that many characters, and whether it still fits.
bool RefuseKey(QWidget* box, const QKeyEvent* e, bool tabInserts, int held, int selected, int limit);
void CutCommit(QWidget* box, QInputMethodEvent* e, int held, int selected, int limit);
}  // namespace text_box

template <class Box>
class PasteGuarded : public Box {
public:
    explicit PasteGuarded(text_box::Limit limit, QWidget* parent = nullptr) : Box(parent), limit_(limit.chars) { watch(); }
    PasteGuarded(text_box::Limit limit, const QString& text, QWidget* parent = nullptr) : Box(text, parent), limit_(limit.chars)
    {
        watch();
    }
    // At most this many characters (0: no limit).
    int maxLength() const { return limit_; }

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
        bool cut = false;
        const int room = limit_ > 0 ? std::max(0, limit_ - held() + selected()) : -1;
        if (const auto copy = text_box::TakenOnce(source, rich, room, &cut)) Box::insertFromMimeData(copy.get());
        if (cut) text_box::ShowCut(this, limit_);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (limit_ > 0 && !this->isReadOnly() && text_box::RefuseKey(this, e, !this->tabChangesFocus(), held(), selected(), limit_))
            return;
        Box::keyPressEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (limit_ > 0 && !this->isReadOnly()) text_box::CutCommit(this, e, held(), selected(), limit_);
        Box::inputMethodEvent(e);
    }

private:
    int held() const { return this->document()->characterCount() - 1; }
    int selected() const { return static_cast<int>(this->textCursor().selectedText().size()); }
    void watch()
    {
        if (limit_ <= 0) return;
        // not a command: the line that told the limit goes once the box is not full
        QObject::connect(this, &Box::textChanged, this, [this] {
            if (held() < limit_) text_box::HideCut(this);
        });
    }
    int limit_ = 0;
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
