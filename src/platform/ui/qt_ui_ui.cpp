#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/nested_loop_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <utility>

namespace ros {

namespace {

QString captionOf(int answerCode)
{
    switch (answerCode) {
    case answer::Ok: return QStringLiteral("OK");
    case answer::Cancel: return QStringLiteral("キャンセル");
    case answer::Abort: return QStringLiteral("中止");
    case answer::Retry: return QStringLiteral("再試行");
    case answer::Ignore: return QStringLiteral("無視");
    case answer::Yes: return QStringLiteral("はい");
    case answer::No: return QStringLiteral("いいえ");
    default: return QString();
    }
}

// The role of each answer's button: Esc and the close box give the one
// of the escape role, Enter the default button.
QMessageBox::ButtonRole roleOf(int answerCode)
{
    switch (answerCode) {
    case answer::Cancel:
    case answer::Abort: return QMessageBox::RejectRole;
    case answer::Yes: return QMessageBox::YesRole;
    case answer::No: return QMessageBox::NoRole;
    default: return QMessageBox::AcceptRole;
    }
}

// A run of characters with no place to break a line (a long file name or
// path, a long name) would make a box wider than the screen: it may break
// after each folder separator and every kLongRun characters. The breaks
// are zero-width spaces, taken out again of the text the box copies.
constexpr int kLongRun = 40;
const QChar kBreak(0x200B);

QString withBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= kLongRun) {
            out += kBreak;
            run = 0;
        }
        out += c;
        if (!c.isSpace()) ++run;
        if ((c == QLatin1Char('/') || c == QLatin1Char('\\')) && run > 1) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

// Ctrl+C on a box copies its text as given (the selected part where part
// of it is selected), without the breaks added for the screen.
class CopyWithoutBreaks final : public QObject {
public:
    CopyWithoutBreaks(QMessageBox* box, QString text) : QObject(box), text_(std::move(text))
    {
        label_ = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        box->installEventFilter(this);
        if (label_) label_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) return false;
        QString text = label_ && label_->hasSelectedText() ? label_->selectedText() : text_;
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text.remove(kBreak));
        return true;
    }

private:
    QString text_;
    QPointer<QLabel> label_;
};

// The height a box's text may take on a screen of this height: the rest
// holds the title bar, the margins and the buttons.
int textRoom(int screenHeight) { return qMax(screenHeight / 2, screenHeight - 240); }

// The height of the label's first lines (`head`) as the label wraps them
// in a box `boxWidth` wide: at word boundaries, at the box's width less
// what stands beside the label in its rows (the box's margins, the icon,
// the indent before the text), measured as the box lays them out with the
// label made of a known width for the moment.
int wrappedHeight(QGridLayout& grid, QLabel& label, const QString& head, int boxWidth)
{
    constexpr int kProbe = 1 << 16;
    const QString text = label.text();
    const bool wrap = label.wordWrap();
    const QSize minimum = label.minimumSize();
    if (head.size() != text.size()) label.setText(head);
    label.setMinimumWidth(kProbe);
    grid.invalidate();
    const int beside = qMax(0, grid.totalMinimumSize().width() - kProbe);
    label.setMinimumSize(minimum);
    label.setWordWrap(true);
    const int height = label.heightForWidth(qMax(1, boxWidth - beside));
    label.setWordWrap(wrap);
    if (head.size() != text.size()) label.setText(text);
    grid.invalidate();
    return height;
}

// A text taller than the room the screen leaves for it would push the
// box's buttons below the screen: the label moves into a scrolling frame
// of that height, as wide as the box's widest wrapped text. The box then
// sizes itself around the frame (and wraps the label, the frame being
// wider than its unwrapped limit). The text is measured as the label will
// show it in a box of that widest width: narrower than the box, wrapped at
// word boundaries.
void keepTextOnScreen(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen) return;
    const QRect area = screen->availableGeometry();
    const int room = textRoom(area.height());
    // The widest text a box shows before it wraps its lines.
    const int wrapWidth = qMin(area.width() / 2, 500);
    const QFontMetrics fm(label->font());
    // Only the lines that can reach the room are measured: a text of a
    // million lines is not laid out to learn that it is tall.
    const int enoughLines = room / qMax(1, fm.lineSpacing()) + 2;
    const QString head = label->text().section(QLatin1Char('\n'), 0, enoughLines - 1).left(qsizetype(enoughLines) * 200);
    if (wrappedHeight(*grid, *label, head, wrapWidth) <= room) return;
    const int at = grid->indexOf(label);
    if (at < 0) return;
    int row = 0, col = 0, rows = 1, cols = 1;
    grid->getItemPosition(at, &row, &col, &rows, &cols);
    grid->removeWidget(label);
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("msgbox_text_frame"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    label->setWordWrap(true);
    label->setAutoFillBackground(false);
    scroll->setWidget(label);
    scroll->setFixedHeight(room);
    scroll->setMinimumWidth(wrapWidth + scroll->verticalScrollBar()->sizeHint().width());
    grid->addWidget(scroll, row, col, rows, cols);
}

}  // namespace

int escapeAnswer(int buttons)
{
    const QList<int> set = answersOf(buttons & 0x0F);
    if (set.size() == 1) return set.first();
    for (int a : {answer::Cancel, answer::No, answer::Abort})
        if (set.contains(a)) return a;
    return answer::None;
}

void SetUpMessageBox(QMessageBox& box, const MsgBoxRequest& r, QList<QPushButton*>* buttons, QList<int>* answers)
{
    box.setWindowTitle(r.title.isEmpty() ? QApplication::applicationDisplayName() : r.title);
    if (r.stayOnTop) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setTextFormat(Qt::PlainText);
    box.setText(withBreaks(r.prompt));
    new CopyWithoutBreaks(&box, r.prompt);
    switch (r.buttons & 0x70) {
    case btn::Critical: box.setIcon(QMessageBox::Critical); break;
    case btn::Question: box.setIcon(QMessageBox::Question); break;
    case btn::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case btn::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    *answers = answersOf(r.buttons & 0x0F);
    buttons->clear();
    for (int a : *answers) buttons->append(box.addButton(captionOf(a), roleOf(a)));
    const int def = defaultAnswer(r.buttons);
    const int esc = escapeAnswer(r.buttons);
    for (int i = 0; i < answers->size(); ++i) {
        if (answers->at(i) == def) box.setDefaultButton(buttons->at(i));
        if (answers->at(i) == esc) box.setEscapeButton(buttons->at(i));
    }
    keepTextOnScreen(box);
}

void SetUpInputDialog(QInputDialog& dlg, const InputBoxRequest& r)
{
    dlg.setWindowTitle(r.title);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setLabelText(withBreaks(r.prompt));
    dlg.setTextEchoMode(r.secret ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setTextValue(r.defaultText);
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
}

namespace {

// Whether w, or a window it stands above (its parent's window or its
// owner, and theirs), is kept above the other windows.
bool keptOnTop(const QWidget* w)
{
    for (int depth = 0; w && depth < 32; ++depth) {
        if (w->windowFlags() & Qt::WindowStaysOnTopHint) return true;
        const QWidget* next = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!next && w->windowHandle())
            if (const QWindow* owner = w->windowHandle()->transientParent())
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->windowHandle() == owner) next = t;
        w = next;
    }
    return false;
}

// A shown window of the program kept above the others that the user works
// in (not a notice, a progress strip or a tool tip, which take no focus).
QWidget* shownWindowKeptOnTop()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
        if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) continue;
        if ((w->windowFlags() & Qt::WindowDoesNotAcceptFocus) || w->testAttribute(Qt::WA_ShowWithoutActivating)) continue;
        return w;
    }
    return nullptr;
}

// The boxes kept active that stand now, the latest last.
QList<QPointer<QWidget>>& standingBoxes()
{
    static QList<QPointer<QWidget>> boxes;
    return boxes;
}

// Whether `w` is the box's own window or a window above it (its context
// menu, a box it shows), by parents and owners.
bool isOrAbove(const QWindow* w, const QWindow* box)
{
    for (int depth = 0; w && depth < 32; ++depth, w = w->parent(QWindow::IncludeTransients))
        if (w == box) return true;
    return false;
}

class ActiveWhileShown final : public QObject {
public:
    explicit ActiveWhileShown(QWidget* box) : QObject(box), box_(box)
    {
        box->installEventFilter(this);
        // not a command: the window plumbing of the box's activation
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) { focusMoved(now); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != box_) return false;
        if (e->type() == QEvent::Show) {
            standingBoxes().removeAll(box_);
            standingBoxes().append(box_);
            // Qt asks the window manager once the window is mapped.
            activate();
        } else if (e->type() == QEvent::Hide) {
            standingBoxes().removeAll(box_);
        }
        return false;
    }

private:
    void activate()
    {
        box_->raise();
        box_->activateWindow();
    }

    // Another window of the program became the active one: the box takes
    // the activation back while it is the modal window in front. No
    // active window (another program's, or none) is not the program's to
    // take back.
    void focusMoved(QWindow* now)
    {
        if (!now || !box_ || !box_->isVisible() || QApplication::activeModalWidget() != box_) return;
        const QWindow* own = box_->windowHandle();
        if (!own || isOrAbove(now, own)) return;
        activate();
    }

    QPointer<QWidget> box_;
};

}  // namespace

void KeepActiveWhileShown(QWidget* box)
{
    if (box) new ActiveWhileShown(box);
}

bool BoxAsks()
{
    QList<QPointer<QWidget>>& boxes = standingBoxes();
    boxes.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget>& b : boxes)
        if (b->isVisible()) return true;
    return false;
}

QWidget* AskingWindow()
{
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    QWidget* active = QApplication::activeWindow();
    if (active && keptOnTop(active)) return active;
    // A window kept on top would stand over a box of any other window (the
    // active one, or the main window that takes a box while the focus is on
    // its way from a closed box to the next window): the box opens over it.
    if (QWidget* top = shownWindowKeptOnTop()) return top;
    return active;
}

int QtUi::msgBox(const MsgBoxRequest& r)
{
    if (ownMsgBox_ && r.kind == MsgBoxRequest::Kind::Own) return ownMsgBox_(r);
    QPointer<QMessageBox> box = new QMessageBox(AskingWindow());
    QList<QPushButton*> buttons;
    QList<int> answers;
    SetUpMessageBox(*box, r, &buttons, &answers);
    KeepActiveWhileShown(box);
    ExecDialog(*box);
    if (!box) return answer::None;
    int a = answer::None;
    for (int i = 0; i < buttons.size(); ++i)
        if (box->clickedButton() == buttons.at(i)) a = answers.at(i);
    delete box.data();
    return a;
}

QString QtUi::inputBox(const InputBoxRequest& r, bool* cancelled)
{
    QPointer<QInputDialog> dlg = new QInputDialog(AskingWindow());
    SetUpInputDialog(*dlg, r);
    KeepActiveWhileShown(dlg);
    const bool ok = ExecDialog(*dlg) == QDialog::Accepted && dlg;
    const QString text = ok ? dlg->textValue() : QString();
    delete dlg.data();
    if (cancelled) *cancelled = !ok;
    return text;
}

QString QtUi::fileDialog(const FileDialogRequest& r)
{
    QWidget* owner = AskingWindow();
    if (r.kind == FileDialogRequest::Kind::Folder) {
        QFileDialog::Options options = QFileDialog::ShowDirsOnly;
        if (r.noNewFolder) options |= QFileDialog::ReadOnly;
        const NestedLoop loop(owner);
        return QFileDialog::getExistingDirectory(owner, r.title, r.initialDir, options);
    }
    const QStringList filters = r.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    QFileDialog dlg(owner, r.title, r.initialDir, r.filter);
    KeepActiveWhileShown(&dlg);
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters.at(r.filterIndex - 1));
    if (r.kind == FileDialogRequest::Kind::Open) {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
    }
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    if (ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    if (r.chosenFilter) {
        const int i = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
        if (i >= 0) *r.chosenFilter = i + 1;
    }
    if (r.kind == FileDialogRequest::Kind::Open && r.multiple) return dlg.selectedFiles().join(QChar(0));
    return dlg.selectedFiles().first();
}

Value QtUi::decide(const QString& dialog, const Value& request)
{
    auto it = deciders_.constFind(dialog);
    if (it == deciders_.constEnd()) return Value();
    return it.value()(request);
}

}  // namespace ros
