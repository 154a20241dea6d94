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
// the grids, which paste the clipboard's text themselves.
#pragma once

#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>
#include <type_traits>

namespace ros {

namespace text_box {
bool OffersAFormat(const QMimeData* source);
// What the offer holds for a text box, read from it once: its text, and
// its HTML for a box that takes rich text. None where it offers no format
// or nothing of these.
std::unique_ptr<QMimeData> TakenOnce(const QMimeData* source, bool rich);
}  // namespace text_box

template <class Box>
class PasteGuarded : public Box {
public:
    using Box::Box;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return text_box::OffersAFormat(source) && Box::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        bool rich = false;
        if constexpr (std::is_base_of_v<QTextEdit, Box>) rich = this->acceptRichText();
        if (const auto copy = text_box::TakenOnce(source, rich)) Box::insertFromMimeData(copy.get());
    }
};

using PlainTextBox = PasteGuarded<QPlainTextEdit>;
using TextBox = PasteGuarded<QTextEdit>;

}  // namespace ros
