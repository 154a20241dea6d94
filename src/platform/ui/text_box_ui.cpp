#include "platform/ui/text_box_ui.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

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

QString Fitting(const QString& text, int room)
{
    QString t = text;
    // A line end of two characters is one in the box.
    if (t.contains(QLatin1Char('\r'))) t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (room < 0 || t.size() <= room) return t;
    qsizetype n = room;
    if (n > 0 && t.at(n - 1).isHighSurrogate()) --n;
    return t.left(n);
}

std::unique_ptr<QMimeData> TakenOnce(const QMimeData* source, bool rich, int room, bool* cut)
{
    if (cut) *cut = false;
    if (!OffersAFormat(source)) return nullptr;
    auto copy = std::make_unique<QMimeData>();
    const QString text = source->text();
    if (room >= 0) {
        // Only the text, cut to the room: an HTML's length says nothing of
        // the characters it puts in the box.
        if (text.isNull()) return nullptr;
        QString fitting = Fitting(text, room);
        if (cut) *cut = fitting.size() < Fitting(text, -1).size();
        copy->setText(fitting);
        return copy;
    }
    if (rich && source->hasHtml()) copy->setHtml(source->html());
    if (!text.isNull()) copy->setText(text);
    if (copy->formats().isEmpty()) return nullptr;
    return copy;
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

bool RefuseKey(QWidget* box, const QKeyEvent* e, bool tabInserts, int held, int selected, int limit)
{
    const int adds = TypedLength(e, tabInserts);
    if (adds == 0 || held - selected + adds <= limit) return false;
    ShowCut(box, limit);
    return true;
}

void CutCommit(QWidget* box, QInputMethodEvent* e, int held, int selected, int limit)
{
    const QString commit = e->commitString();
    if (commit.isEmpty()) return;
    const QString fitting = Fitting(commit, std::max(0, limit - held + selected));
    if (fitting.size() == commit.size()) return;
    e->setCommitString(fitting, e->replacementStart(), e->replacementLength());
    ShowCut(box, limit);
}

QString CutText(int limit)
{
    return QStringLiteral("この欄には%1文字まで入ります。超えた分は切り捨てました。").arg(limit);
}

void ShowCut(QWidget* box, int limit)
{
    QWidget* window = box->window();
    CutLineLabel* line = lineOf(window);
    if (!line) {
        line = new CutLineLabel(window);
        line->setObjectName(QLatin1String(kCutLineName));
        line->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: #000000; border: 1px solid #A0A0A0; padding: 2px 4px; }"));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    line->setText(CutText(limit));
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
        if (box->text().size() >= box->maxLength()) text_box::ShowCut(box, box->maxLength());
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
