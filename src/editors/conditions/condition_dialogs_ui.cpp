/*
 * Provides the modal windows that answer named decisions of the condition editors, and registers
 * them with QtUi. Each Run function gets its title or request as a Value, takes the rest of its
 * input from gDialog, blocks in ExecDialog and returns the answer. gDialog therefore has to be
 * filled before the decision is asked. The input windows share InputDialog, where a button handler
 * stores the answer before closing and run() hands it back; the group picker builds its own dialog
 * and keeps its choice in a hidden label.
 */
#include "editors/conditions/condition_dialogs_ui.h"

#include "common/colour_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/dialog_place_ui.h"
#include "common/flex_grid_ui.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/input_dialogs.h"
#include "platform/os/value_utils.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace ros {

namespace {

// Eats the keys a control must not act on.
class KeyRule : public QObject {
public:
    // The filter is made a child of the widget it watches, so Qt deletes both together and callers
    // can create it with a bare new.
    KeyRule(QWidget* w, std::function<bool(QKeyEvent*)> eat) : QObject(w), eat_(std::move(eat)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt sends ShortcutOverride ahead of the key press so that a widget can claim a key before
        // shortcuts are tried. The predicate sees both events and must test the type itself if it
        // means key presses only. Both types carry a QKeyEvent, which makes the cast below valid.
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        return eat_(static_cast<QKeyEvent*>(e));
    }

private:
    // Returns true for a key that must not reach the widget.
    std::function<bool(QKeyEvent*)> eat_;
};

bool isEsc(QKeyEvent* e) { return e->key() == Qt::Key_Escape; }
// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter, so both are
// tested.
bool isEnter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
// The keys that move the selection of a combo box without typing text; RunAbbrDialog lets these
// through and eats other keys except Enter and Esc.
bool isListMove(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

// What the dialog answers: Empty until a button closes it. Enter is Ok,
// Esc and the close box are Cancel.
class InputDialog : public QDialog {
public:
    InputDialog(const QString& name, const QString& title) : QDialog(QApplication::activeWindow())
    {
        setObjectName(name);
        setWindowTitle(title);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    }
    Value answer;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;

    // Makes the Ok and Cancel row. okPath stores the answer and returns true to close the dialog;
    // false keeps it open. The object name must already be set, since it becomes part of the guard
    // names. The row has no parent yet, so the caller has to add it to a layout.
    QHBoxLayout* buttons(const std::function<bool()>& okPath)
    {
        auto* row = new QHBoxLayout;
        ok = new QPushButton(QStringLiteral("Ok"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        ok->setObjectName(QStringLiteral("Cmd0"));
        cancel->setObjectName(QStringLiteral("Cmd1"));
        row->addWidget(ok);
        row->addWidget(cancel);
        connect(ok, &QPushButton::clicked, this, guardedSlot(objectName() + QStringLiteral(".Cmd_Click(0)"), [this, okPath] {
                    if (okPath()) accept();
                }));
        connect(cancel, &QPushButton::clicked, this, guardedSlot(objectName() + QStringLiteral(".Cmd_Click(1)"), [this] {
                    // Stored before reject() ends the loop, so that run() returns False and the
                    // caller can tell Cancel from an Empty answer.
                    answer = Value(false);
                    reject();
                }));
        SetDialogKeys(this, ok, cancel);
        return row;
    }
    // Fits the window to its contents before placing it, then blocks until it closes. The result
    // is what a button handler stored, or still Empty if none did.
    Value run()
    {
        adjustSize();
        PlaceDialog(this);
        ExecDialog(*this);
        return answer;
    }
};

// Offers the entries built from InputFields with the one matching InputValue preselected, and
// answers with the text of the selected entry.
Value RunAbbrDialog(const Value& title)
{
    InputDialog d(QStringLiteral("frm入力_略称"), title.toText());
    auto* lay = new QVBoxLayout(&d);
    auto* list = new QComboBox(&d);
    list->setObjectName(QStringLiteral("cmb勤務名リスト"));
    list->setMaxVisibleItems(12);
    const QStringList entries = AbbrDialogEntries(gDialog.InputFields);
    list->addItems(entries);
    list->setCurrentIndex(AbbrDialogPreselect(entries, gDialog.InputValue));
    // The list opens with the focus: the arrow keys move through it, Enter
    // is Ok and Esc Cancel; typed characters do nothing.
    new KeyRule(list, [](QKeyEvent* e) { return !isEsc(e) && !isEnter(e) && !isListMove(e); });
    lay->addWidget(list);
    lay->addLayout(d.buttons([&] {
        // An index of -1 means that nothing is selected; the answer is then an empty text, which
        // differs from the False of Cancel.
        d.answer = Value(list->currentIndex() < 0 ? QString() : list->currentText());
        return true;
    }));
    list->setFocus();
    return d.run();
}

// Asks for one line of text. ParseTextDialog reads the starting text and the length limit from
// InputFields; the box enforces the limit while typing, and TextDialogAccepts checks the whole
// text on Ok.
Value RunTextDialog(const Value& title)
{
    InputDialog d(QStringLiteral("frm入力_文字"), title.toText());
    const TextDialogParams p = ParseTextDialog(gDialog.InputFields);
    auto* lay = new QVBoxLayout(&d);
    auto* text = new LineBox(text_box::Limit{p.maxLen}, p.text, &d);
    text->setObjectName(QStringLiteral("Text1"));
    text->setFont(QFont(QStringLiteral("IPAGothic")));
    text->setMinimumWidth(TwipsToPxX(3600));
    lay->addWidget(text);
    // Captures text and p by reference; both live until d.run() has returned.
    const auto okPath = [&] {
        // A refused text keeps the dialog open for correction.
        if (!TextDialogAccepts(text->text(), p)) return false;
        d.answer = Value(text->text());
        return true;
    };
    lay->addLayout(d.buttons(okPath));
    // Enter in the box is Ok: the line edit leaves it to the default button.
    text->setFocus();
    // Puts the cursor behind the starting text without selecting it, so typing adds to the text
    // instead of replacing it.
    text->end(false);
    return d.run();
}

// Offers a fixed set of choices but can also show a current value that is not among them.
Value RunListDialog(const Value& title)
{
    InputDialog d(QStringLiteral("frm入力_リスト"), title.toText());
    auto* lay = new QVBoxLayout(&d);
    auto* list = new QComboBox(&d);
    list->setObjectName(QStringLiteral("cmbリスト"));
    list->setMaxVisibleItems(12);
    const QStringList choices = ListDialogChoices(gDialog.InputFields);
    list->addItems(choices);
    const QString initial = ListDialogInitial(choices, gDialog.InputValue);
    // indexOf gives -1 for a value outside the choices. With choices A and B, an initial B selects
    // index 1, while an initial C takes the else branch.
    const int at = static_cast<int>(choices.indexOf(initial));
    if (at >= 0) {
        list->setCurrentIndex(at);
    } else {
        // A value outside the choices is shown as it is.
        list->setEditable(true);
        // lineEdit() is null until the combo box is editable, so setEditable comes first.
        // Read-only then keeps the shown text from being changed by typing.
        list->lineEdit()->setReadOnly(true);
        list->setEditText(initial);
    }
    // The text comes from the list only: typed characters are discarded.
    new KeyRule(list, [](QKeyEvent* e) { return e->type() == QEvent::KeyPress && !e->text().isEmpty() && e->text()[0].isPrint(); });
    lay->addWidget(list);
    lay->addLayout(d.buttons([&] {
        // Takes the text rather than the index, so Ok without a new choice gives back a value that
        // lies outside the list.
        d.answer = Value(list->currentText());
        return true;
    }));
    list->setFocus();
    return d.run();
}

// Asks for an hour and a minute in two number boxes and answers with both as text, separated by a
// tab: 8 and 30 give 8, tab, 30.
Value RunTimeDialog(const Value& title)
{
    InputDialog d(QStringLiteral("frm入力_時刻"), title.toText());
    const TimeDialogParams p = ParseTimeDialog(gDialog.InputFields);
    auto* lay = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout;
    // Builds one number box. lo and hi do not limit what can be typed: for 0 to 23 the box itself
    // takes 0 to 999999999, and the narrower limits are only attached as properties.
    auto box = [&](const QString& name, int value, int lo, int hi, int step) {
        auto* s = new QSpinBox(&d);
        s->setObjectName(name);
        // The boxes take digits only; the result wraps to a time of day.
        s->setRange(qMin(lo, 0), qMax(hi, 999999999));
        // A step of 0 or less becomes 1, since a step of 0 would leave the arrows without effect.
        s->setSingleStep(qMax(1, step));
        // setValue clamps to the range in force, and a new QSpinBox runs from 0 to 99, so the
        // range has to be set before the value.
        s->setValue(value);
        s->setProperty("upDownMin", lo);
        s->setProperty("upDownMax", hi);
        // Eats printable characters other than digits, including a minus sign. Keys such as
        // Backspace or the arrows carry no printable text and pass.
        new KeyRule(s, [](QKeyEvent* e) {
            const QString t = e->text();
            return e->type() == QEvent::KeyPress && !t.isEmpty() && t[0].isPrint() && !t[0].isDigit();
        });
        return s;
    };
    auto* h = box(QStringLiteral("時"), p.hour, p.hMin, p.hMax, p.hStep);
    auto* m = box(QStringLiteral("分"), p.minute, p.mMin, p.mMax, p.mStep);
    row->addWidget(h);
    row->addWidget(new QLabel(QStringLiteral("時"), &d));
    row->addWidget(new QLabel(QStringLiteral("："), &d));
    row->addWidget(m);
    row->addWidget(new QLabel(QStringLiteral("分"), &d));
    lay->addLayout(row);
    lay->addLayout(d.buttons([&] {
        // The numbers leave as they stand in the boxes: 25 and 70 are answered as 25, tab, 70.
        // Bringing them into a time of day is left to the code that receives the answer.
        d.answer = Value(h->cleanText() + QLatin1Char('\t') + m->cleanText());
        return true;
    }));
    // The hours open with the focus, their digits selected: typing or the
    // arrow keys change them, Enter is Ok.
    h->setFocus();
    h->selectAll();
    return d.run();
}

// Shows one check box per flag, with grey as a third state. The answer is two masks separated by a
// tab, asked for state 1 (ticked) and then state 0 (unticked), while a box left grey has state 2.
Value RunFlagDialog(const Value& title)
{
    InputDialog d(QStringLiteral("frm入力_フラグ"), title.toText());
    // Without a target the dialog runs on a default model instead of following a null pointer.
    FlagDialogModel model = gDialog.InputTarget ? LoadFlagDialog(*gDialog.InputTarget) : FlagDialogModel();
    d.setFixedWidth(TwipsToPxX(2850));
    auto* lay = new QVBoxLayout(&d);
    auto* header = new QLabel(QStringLiteral("   No 略称  フラグ"), &d);
    header->setObjectName(QStringLiteral("lblList"));
    lay->addWidget(header);
    auto* scroll = new QScrollArea(&d);
    scroll->setObjectName(QStringLiteral("Pic1"));
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("Pic2"));
    auto* col = new QVBoxLayout(inner);
    col->setSpacing(0);
    auto* txtFlag = new LineBox(text_box::kNoLimit, QString::number(model.total), &d);
    txtFlag->setObjectName(QStringLiteral("txtFlag"));
    txtFlag->setReadOnly(true);
    std::vector<QCheckBox*> boxes;
    // Makes the click handler return early until the boxes are complete, because sync() expects
    // the widgets and the model to match.
    bool loading = true;
    const QColor tickedBack = ToQColor(0xFFF0B0);
    // Gives a ticked box its own background and any other box that of the dialog.
    // autoFillBackground is needed for the Window colour to be painted at all.
    auto paint = [&](QCheckBox* b) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Window, b->checkState() == Qt::Checked ? tickedBack : d.palette().color(QPalette::Window));
        b->setAutoFillBackground(true);
        b->setPalette(pal);
    };
    // Copies the widgets into the model and shows the sum of the ticked flags. Widget i belongs to
    // model.boxes[i], so neither list may be reordered or shortened while the dialog is open. With
    // flags 1 and 4 ticked and 2 grey, the field shows 5.
    auto sync = [&] {
        qint32 sum = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Qt::CheckState s = boxes[i]->checkState();
            model.boxes[i].state = s == Qt::Checked ? 1 : s == Qt::Unchecked ? 0 : 2;
            if (s == Qt::Checked) sum += model.boxes[i].flag;
        }
        txtFlag->setText(QString::number(sum));
    };
    for (const FlagBox& fb : model.boxes) {
        auto* b = new QCheckBox(fb.caption, inner);
        b->setObjectName(QStringLiteral("ChkList%1").arg(boxes.size() + 1));
        b->setFont(QFont(QStringLiteral("IPAGothic")));
        // Only a box that starts grey gets the third state.
        b->setTristate(fb.state == 2);
        b->setCheckState(fb.state == 1 ? Qt::Checked : fb.state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        b->setEnabled(fb.enabled);
        paint(b);
        // b is captured by value because it ends with each turn of the loop; the other names live
        // until the dialog closes.
        QObject::connect(b, &QCheckBox::stateChanged, &d, guardedSlot(QStringLiteral("frm入力_フラグ.ChkList_Click"), [&, b] {
                             if (loading) return;
                             // A grey box clicked becomes ticked or unticked.
                             if (b->checkState() == Qt::PartiallyChecked) b->setCheckState(Qt::Checked);
                             // After the first click the box has two states only, so the user
                             // cannot bring it back to grey.
                             b->setTristate(false);
                             paint(b);
                             sync();
                         }));
        col->addWidget(b);
        boxes.push_back(b);
    }
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    lay->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(txtFlag);
    auto* all = new QPushButton(QStringLiteral("全て選択"), &d);
    all->setObjectName(QStringLiteral("全選択"));
    all->setToolTip(QStringLiteral("全選択⇔全解除 トグルボタン"));
    QObject::connect(all, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frm入力_フラグ.全選択_Click"), [&] {
                         // The caption is the only record of the toggle: it names what the next
                         // click does, so it is read before it is swapped. Both texts must match
                         // the comparison exactly.
                         const bool select = all->text() == QStringLiteral("全て選択");
                         all->setText(select ? QStringLiteral("全て解除") : QStringLiteral("全て選択"));
                         for (QCheckBox* b : boxes) {
                             // Selecting passes over disabled boxes; clearing unticks them as
                             // well.
                             if (select && !b->isEnabled()) continue;
                             b->setTristate(false);
                             b->setCheckState(select ? Qt::Checked : Qt::Unchecked);
                             // A box already in the wanted state emits no stateChanged, so
                             // painting and the final sync() are done here and not left to the
                             // click handler.
                             paint(b);
                         }
                         sync();
                     }));
    bottom->addWidget(all);
    lay->addLayout(bottom);
    lay->addLayout(d.buttons([&] {
        // The masks are built from the model and not from the widgets, so the model is brought up
        // to date first, even if no box was clicked.
        sync();
        d.answer = Value(QStringLiteral("%1\t%2").arg(GetCheckedMask(model.boxes, 1)).arg(GetCheckedMask(model.boxes, 0)));
        return true;
    }));
    // From here on clicks are handled; the boxes and the model now correspond one to one.
    loading = false;
    d.resize(d.width(), TwipsToPxY(4800));
    return d.run();
}

// frmグループ: the list of T_グループ; the preselection follows the first
// tick of its timer, after the list is shown.
Value RunGroupPicker(const Value& request)
{
    // The request text serves twice: it gives the window caption and, below, decides which rows
    // are offered.
    const QString caption = GroupPickerCaption(request.toText());
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frmグループ"));
    d.setWindowTitle(caption.isEmpty() ? QStringLiteral("グループ一覧") : caption);
    d.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    d.resize(TwipsToPxX(2490), TwipsToPxY(3495));
    auto* lay = new QVBoxLayout(&d);
    auto* grid = new FlexGrid(&d);
    grid->setObjectName(QStringLiteral("flx_Groupe"));
    const std::vector<GroupRow> rows = GroupPickerRows(GroupPickerOffersEvery(request.toText()));
    GridData& g = grid->data();
    g.setRedraw(false);
    g.setCols(2);
    // Row 0 is the header, so rows[i] stands in grid row i + 1. With no groups only the header
    // remains.
    g.setRows(static_cast<int>(rows.size()) + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setColWidth(0, 500);
    g.setColWidth(1, 3000);
    g.setTextMatrix(0, 0, QStringLiteral("No"));
    g.setTextMatrix(0, 1, QStringLiteral("グループ名"));
    for (size_t i = 0; i < rows.size(); ++i) {
        g.setTextMatrix(static_cast<int>(i) + 1, 0, rows[i].no);
        g.setTextMatrix(static_cast<int>(i) + 1, 1, rows[i].name);
    }
    g.setCol(0);
    g.setLeftCol(0);
    g.setRedraw(true);
    lay->addWidget(grid, 1);
    // Never shown: it holds the number of the picked group between the click and Ok. Empty means
    // that nothing is picked.
    auto* lblNo = new QLabel(&d);
    lblNo->setObjectName(QStringLiteral("lblNo"));
    lblNo->hide();
    auto* bottom = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), &d);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &d);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    lay->addLayout(bottom);
    // Esc and the title bar count as キャンセル: the answer stays "".
    Value answer = Value(QString());
    // Index 0 is Ok, 1 is cancel. Ok without a picked group answers an empty text, just like
    // cancel. Both paths call accept(), because the caller gets the answer and not the dialog's
    // result code.
    auto close = [&](int index) {
        answer = Value(QString());
        if (index == 0 && !lblNo->text().isEmpty()) answer = GroupPickerAnswer(lblNo->text());
        d.accept();
    };
    QObject::connect(ok, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frmグループ.cmdClose_Click(0)"), [&] { close(0); }));
    QObject::connect(cancel, &QPushButton::clicked, &d,
                     guardedSlot(QStringLiteral("frmグループ.cmdClose_Click(1)"), [&] { close(1); }));
    grid->onClick = [&] {
        RunGuarded(QStringLiteral("frmグループ.flx_Groupe_Click"), [&] {
            // A current row of 0 is the header and clears the choice.
            lblNo->setText(g.Row() >= 1 ? g.TextMatrix(g.Row(), 0) : QString());
        });
    };
    grid->onDblClick = [&] {
        RunGuarded(QStringLiteral("frmグループ.flx_Groupe_DblClick"), [&] {
            // Sets the number itself before closing, so the answer does not depend on an earlier
            // click having been handled. With the header as current row this ends as an empty
            // answer.
            lblNo->setText(g.Row() >= 1 ? g.TextMatrix(g.Row(), 0) : QString());
            close(0);
        });
    };
    SetDialogKeys(&d, ok, cancel);
    grid->setFocus();
    // Runs inside the loop of ExecDialog, while the captured locals are alive; with d as context,
    // Qt drops the call if the dialog is destroyed first.
    QTimer::singleShot(10, &d, guardedSlot(QStringLiteral("frmグループ.Timer1_Timer"), [&] {
                           const int at = GroupPickerPreselect(rows, gDialog.DialogValue);
                           // Without a match no row is picked and the hidden label stays empty.
                           if (at < 0) return;
                           // Moves to the row and stretches the selection over both columns: an
                           // index of 2 in rows marks grid row 4 - 1 = 3, columns 0 to 1. The
                           // label is set as well, so that Ok works without a click.
                           g.setRow(at + 1);
                           g.setCol(0);
                           g.setColSel(1);
                           lblNo->setText(rows[static_cast<size_t>(at)].no);
                           grid->ensureCurrentVisible();
                           g.setLeftCol(0);
                       }));
    PlaceDialog(&d);
    ExecDialog(d);
    return answer;
}

}  // namespace

// The strings are the names under which the decisions are asked for and must match them exactly.
// The functions keep no state between calls and read gDialog afresh each time.
void InstallConditionDialogs(QtUi& ui)
{
    ui.setDecider(QStringLiteral("frm入力_略称"), RunAbbrDialog);
    ui.setDecider(QStringLiteral("frm入力_文字"), RunTextDialog);
    ui.setDecider(QStringLiteral("frm入力_リスト"), RunListDialog);
    ui.setDecider(QStringLiteral("frm入力_時刻"), RunTimeDialog);
    ui.setDecider(QStringLiteral("frm入力_フラグ"), RunFlagDialog);
    ui.setDecider(QStringLiteral("frmグループ"), RunGroupPicker);
}

}  // namespace ros
