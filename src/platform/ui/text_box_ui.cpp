#include "platform/ui/text_box_ui.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTextBlock>

namespace ros::text_box {

namespace {

const char* const kCutLineName = "lblTextCut";

// The line under a box: it goes when the box is hidden (another page of
// the window shown) or loses the keyboard to another box.
class CutLineLabel final : public QLabel {
public:
    using QLabel::QLabel;
    void follow(QWidget* box)
    {
        if (box_ == box) return;
        if (box_) box_->removeEventFilter(this);
        box_ = box;
        box_->installEventFilter(this);
    }
    bool follows(const QWidget* box) const { return box_ == box; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == box_ && (e->type() == QEvent::Hide || e->type() == QEvent::FocusOut)) hide();
        return QLabel::eventFilter(o, e);
    }

private:
    QPointer<QWidget> box_;
};

CutLineLabel* lineOf(QWidget* window)
{
    // (the class has no meta-object of its own: found by its name)
    return window ? dynamic_cast<CutLineLabel*>(window->findChild<QLabel*>(QLatin1String(kCutLineName), Qt::FindDirectChildrenOnly)) : nullptr;
}

}  // namespace

bool OffersAFormat(const QMimeData* source) { return source && !source->formats().isEmpty(); }

namespace {

bool lineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator; }

// The first n characters of text from `from` on, n cut back where it would
// keep half of a pair of surrogates.
qsizetype whole(const QString& text, qsizetype from, qsizetype n)
{
    if (n > 0 && from + n <= text.size() && text.at(from + n - 1).isHighSurrogate()) --n;
    return n;
}

}  // namespace

QString Fitting(const QString& text, Limit limit, const Held& held, QString* said)
{
    // What the box's room takes, read only that far (a line end of two
    // characters is one in the box; never half of a pair of surrogates):
    // a paste of megabytes for a box of some thousand is cut at once.
    const qsizetype size = text.size();
    qsizetype end = size;
    if (limit.chars > 0) {
        const qsizetype room = std::max(0, limit.chars - held.chars + held.selected);
        qsizetype taken = 0;
        end = 0;
        while (end < size && taken < room) {
            end += text.at(end) == QLatin1Char('\r') && end + 1 < size && text.at(end + 1) == QLatin1Char('\n') ? 2 : 1;
            ++taken;
        }
        if (end < size) {
            end = whole(text, 0, end);
            if (said) *said = CutText(limit.chars);
        }
    }
    QString t;
    t.reserve(end);
    // Each line cut to its room: the first joins what stands before the
    // selection, the last what stands after it.
    bool cut = false;
    qsizetype from = 0;
    for (bool first = true;; first = false) {
        qsizetype to = from;
        while (to < end && !lineEnd(text.at(to))) ++to;
        qsizetype keep = to - from;
        if (limit.lineChars > 0) {
            qsizetype room = limit.lineChars;
            if (first) room -= held.lineBefore;
            if (to == end) room -= held.lineAfter;
            room = std::max<qsizetype>(0, room);
            if (keep > room) {
                keep = whole(text, from, room);
                cut = true;
            }
        }
        t += QStringView(text).mid(from, keep);
        if (to == end) break;
        // CR LF as one line end
        if (text.at(to) == QLatin1Char('\r') && to + 1 < end && text.at(to + 1) == QLatin1Char('\n')) ++to;
        t += text.at(to);
        from = to + 1;
    }
    if (cut && said) *said = LineCutText(limit.lineChars);
    return t;
}

std::unique_ptr<QMimeData> TakenOnce(const QMimeData* source, bool rich, Limit limit, const Held& held, QString* said)
{
    if (!OffersAFormat(source)) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    const QString text = source->text();
    if (limit.chars > 0 || limit.lineChars > 0) {
        // Only the text, what fits of it: an HTML's length says nothing of
        // the characters it puts in the box.
        if (text.isNull()) return nullptr;
        copy->setText(Fitting(text, limit, held, said));
        return copy;
    }
    if (rich && source->hasHtml()) copy->setHtml(source->html());
    if (!text.isNull()) copy->setText(text);
    if (copy->formats().isEmpty()) return nullptr;
    return copy;
}

Held HeldAt(const QTextDocument* document, const QTextCursor& cursor)
{
    Held h;
    h.chars = document->characterCount() - 1;
    h.selected = cursor.selectionEnd() - cursor.selectionStart();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    h.lineBefore = cursor.selectionStart() - first.position();
    h.lineAfter = last.position() + last.length() - 1 - cursor.selectionEnd();
    return h;
}

int TypedLength(const QKeyEvent* e, bool tabInserts)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return 1;
    if (e->key() == Qt::Key_Tab) return tabInserts && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ? 1 : 0;
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return 0;
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 0x7F) return 0;
    return static_cast<int>(t.size());
}

bool RefuseKey(QWidget* box, const QKeyEvent* e, bool tabInserts, Limit limit, const Held& held)
{
    const int adds = TypedLength(e, tabInserts);
    if (adds == 0) return false;
    if (limit.chars > 0 && held.chars - held.selected + adds > limit.chars) {
        ShowCut(box, CutText(limit.chars));
        return true;
    }
    const bool lineBreak = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (limit.lineChars > 0 && !lineBreak && held.lineBefore + held.lineAfter + adds > limit.lineChars) {
        ShowCut(box, LineCutText(limit.lineChars));
        return true;
    }
    return false;
}

void CutCommit(QWidget* box, QInputMethodEvent* e, Limit limit, const Held& held)
{
    const QString commit = e->commitString();
    if (commit.isEmpty()) return;
    QString said;
    const QString fitting = Fitting(commit, limit, held, &said);
    if (said.isEmpty()) return;
    e->setCommitString(fitting, e->replacementStart(), e->replacementLength());
    ShowCut(box, said);
}

QString CutText(int limit)
{
    return QStringLiteral("この欄には%1文字まで入ります。超えた分は切り捨てました。").arg(limit);
}

QString LineCutText(int lineChars)
{
    return QStringLiteral("この欄の1行には%1文字まで入ります。超えた分は切り捨てました。").arg(lineChars);
}

void ShowCut(QWidget* box, const QString& text)
{
    QWidget* window = box->window();
    CutLineLabel* line = lineOf(window);
    if (!line) {
        line = new CutLineLabel(window);
        line->setObjectName(QLatin1String(kCutLineName));
        line->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: #000000; border: 1px solid #A0A0A0; padding: 2px 4px; }"));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    line->setText(text);
    line->follow(box);
    line->adjustSize();
    QPoint at = box == window ? QPoint(0, 0) : box->mapTo(window, QPoint(0, box->height()));
    if (at.y() + line->height() > window->height()) at.setY(std::max(0, at.y() - box->height() - line->height()));
    at.setX(std::max(0, std::min(at.x(), window->width() - line->width())));
    line->move(at);
    line->raise();
    line->show();
}

void HideCut(QWidget* box)
{
    CutLineLabel* line = lineOf(box->window());
    if (line && line->follows(box)) line->hide();
}

QLabel* CutLine(QWidget* window)
{
    QLabel* line = lineOf(window);
    return line && !line->isHidden() ? line : nullptr;
}

}  // namespace ros::text_box

namespace ros {

void LimitLineBox(QLineEdit* box, text_box::Limit limit)
{
    const int most = limit.chars > 0 ? std::min(limit.chars, text_box::kLineBoxMost) : text_box::kLineBoxMost;
    box->setMaxLength(most);
    // not a command: Qt cut a paste, a drop or a key at the box's most
    QObject::connect(box, &QLineEdit::inputRejected, box, [box] {
        if (box->text().size() >= box->maxLength()) text_box::ShowCut(box, text_box::CutText(box->maxLength()));
    });
    // not a command: the line that told the limit goes once the box is not full
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (box->text().size() < box->maxLength()) text_box::HideCut(box);
    });
}

LineBox::LineBox(text_box::Limit limit, QWidget* parent) : QLineEdit(parent) { LimitLineBox(this, limit); }

LineBox::LineBox(text_box::Limit limit, const QString& text, QWidget* parent) : QLineEdit(parent)
{
    LimitLineBox(this, limit);
    setText(text);
}

}  // namespace ros
