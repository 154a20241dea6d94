#include "platform/ui/text_box_ui.h"

#include <QMimeData>

#include <memory>

namespace ros {

namespace {

bool offersAFormat(const QMimeData* source) { return source && !source->formats().isEmpty(); }

// What the offer holds for a text box, read from it once: its text, and
// its HTML for a box that takes rich text. None where it offers no format
// or nothing of these.
std::unique_ptr<QMimeData> takenOnce(const QMimeData* source, bool rich)
{
    if (!offersAFormat(source)) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    if (rich && source->hasHtml()) copy->setHtml(source->html());
    const QString text = source->text();
    if (!text.isNull()) copy->setText(text);
    if (copy->formats().isEmpty()) return nullptr;
    return copy;
}

}  // namespace

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return offersAFormat(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void PlainTextBox::insertFromMimeData(const QMimeData* source)
{
    if (const auto copy = takenOnce(source, false)) QPlainTextEdit::insertFromMimeData(copy.get());
}

bool TextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return offersAFormat(source) && QTextEdit::canInsertFromMimeData(source);
}

void TextBox::insertFromMimeData(const QMimeData* source)
{
    if (const auto copy = takenOnce(source, acceptRichText())) QTextEdit::insertFromMimeData(copy.get());
}

}  // namespace ros
