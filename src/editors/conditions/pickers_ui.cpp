/*
 * Builds the windows that answer the picker questions and registers them with the UI under the
 * names by which pickers.cpp asks. Each Run function creates its dialog on the stack, fills the
 * list, connects the buttons, runs the dialog and returns the answer as one Value. The slots write
 * to local variables by reference, which holds because ExecDialog returns before those go out of
 * scope. Nothing is stored from here: the caller in pickers.cpp interprets the answer and writes
 * gDialog or the database.
 */
#include "editors/conditions/pickers_ui.h"

#include "common/colour_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/dialog_place_ui.h"
#include "common/state.h"
#include "editors/conditions/pickers.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"

#include <QApplication>

#include <algorithm>
#include <QCursor>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ros {

namespace {

// The lines are aligned with blanks, so their columns only stand under each other in a fixed-width
// font.
QFont fixedFont() { return QFont(QStringLiteral("IPAGothic"), 10); }

Value RunGroupMulti(const Value& current)
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frmグループ_Multi"));
    d.setWindowTitle(QStringLiteral("グループ一覧"));
    d.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* lay = new QVBoxLayout(&d);
    lay->addWidget(new QLabel(QStringLiteral("複数選択可"), &d));
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("lst_Groupe"));
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    const QStringList lines = GroupMultiLines();
    list->addItems(lines);
    list->setFont(fixedFont());
    lay->addWidget(list, 1);
    // The label, not the selection, is what Ok sends back. It starts with the value as it was
    // given.
    auto* lblNo = new QLabel(current.toText(), &d);
    lblNo->setObjectName(QStringLiteral("lblNo"));
    lay->addWidget(lblNo);
    const std::vector<bool> pre = GroupMultiPreselect(lines, current);
    // Done before itemSelectionChanged is connected, so preselecting does not rewrite the label.
    // pre has one entry for each line, which keeps the index in range.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(pre[static_cast<size_t>(i)]);
    // The numbers come out in line order, whatever order the lines were clicked in.
    auto result = [list, lines] {
        std::vector<bool> sel;
        for (int i = 0; i < list->count(); ++i) sel.push_back(list->item(i)->isSelected());
        return 選択グループ一覧(lines, sel);
    };
    // The label is rebuilt only when a line was preselected. A value such as "99" with no such
    // group stays visible, and Ok returns it unless the selection changes first.
    if (std::find(pre.begin(), pre.end(), true) != pre.end()) lblNo->setText(result());
    auto* row1 = new QHBoxLayout;
    auto* allOn = new QPushButton(QStringLiteral("全てOn"), &d);
    auto* allOff = new QPushButton(QStringLiteral("全てOff"), &d);
    row1->addWidget(allOn);
    row1->addWidget(allOff);
    lay->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), &d);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &d);
    row2->addWidget(ok);
    row2->addWidget(cancel);
    lay->addLayout(row2);
    Value answer;  // closed otherwise: Empty
    // Both buttons end with accept(), so the dialog's result code does not tell them apart; the
    // number in front of the TAB does. Ok with groups 3 and 12 selected answers "0<TAB>3,12".
    auto close = [&](int i) {
        answer = Value(QString::number(i) + QLatin1Char('\t') + lblNo->text());
        d.accept();
    };
    // Keeps the label in step with the selection, including changes made by the two buttons that
    // select or clear everything.
    QObject::connect(list, &QListWidget::itemSelectionChanged, &d,
                     guardedSlot(QStringLiteral("frmグループ_Multi.lst_Groupe_Click"), [&] { lblNo->setText(result()); }));
    QObject::connect(allOn, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frmグループ_Multi.全On_Click(0)"), [&] { list->selectAll(); }));
    QObject::connect(allOff, &QPushButton::clicked, &d,
                     guardedSlot(QStringLiteral("frmグループ_Multi.全On_Click(1)"), [&] { list->clearSelection(); }));
    QObject::connect(ok, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frmグループ_Multi.cmdClose_Click(0)"), [&] { close(0); }));
    QObject::connect(cancel, &QPushButton::clicked, &d,
                     guardedSlot(QStringLiteral("frmグループ_Multi.cmdClose_Click(1)"), [&] { close(1); }));
    // A double click ends the dialog as Ok does, with the label as it stands at that moment.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d,
                     guardedSlot(QStringLiteral("frmグループ_Multi.lst_Groupe_DblClick"), [&](QListWidgetItem*) { close(0); }));
    SetDialogKeys(&d, ok, cancel);
    list->setFocus();
    d.resize(TwipsToPxX(3000), TwipsToPxY(4000));
    PlaceDialog(&d);
    ExecDialog(d);
    return answer;
}

Value RunListBox(const Value& request)
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frm入力_リストボックス"));
    d.setWindowTitle(request.toText());
    d.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* lay = new QVBoxLayout(&d);
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("lstItem"));
    list->setFont(fixedFont());
    // Filled in the caller's order and not sorted, because PickListLine uses the answered row as
    // an index into the same lines.
    list->addItems(gDialog.InputFields);
    lay->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Ok"), &d);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &d);
    row->addWidget(ok);
    row->addWidget(cancel);
    lay->addLayout(row);
    const int pre = ListBoxPreselect(gDialog.DialogParam, list->count());
    // A row of -1 leaves no line current, so Ok without a choice answers -1.
    list->setCurrentRow(pre);
    Value answer;
    auto close = [&](int i) {
        // Ok on the third line answers "0<TAB>2". The current item is tested first, so that a list
        // with nothing chosen gives -1.
        answer = Value(QString::number(i) + QLatin1Char('\t') + QString::number(list->currentItem() ? list->currentRow() : -1));
        d.accept();
    };
    QObject::connect(ok, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frm入力_リストボックス.cmdOk_Click(0)"), [&] { close(0); }));
    QObject::connect(cancel, &QPushButton::clicked, &d,
                     guardedSlot(QStringLiteral("frm入力_リストボックス.cmdOk_Click(1)"), [&] { close(1); }));
    SetDialogKeys(&d, ok, cancel);
    list->setFocus();
    d.resize(TwipsToPxX(4000), TwipsToPxY(3500));
    // At the pointer (kept on the screen when it is shown).
    d.move(QCursor::pos());
    ExecDialog(d);
    return answer;
}

Value RunKinmuList(const Value&)
{
    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("frm入力_勤務リスト"));
    d.setWindowTitle(QStringLiteral("緩和不可リスト"));
    d.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* lay = new QVBoxLayout(&d);
    auto* head = new QLabel(QStringLiteral("   略称    No "), &d);
    head->setFont(fixedFont());
    lay->addWidget(head);
    auto* list = new QListWidget(&d);
    list->setObjectName(QStringLiteral("lstKinmu"));
    list->setFont(fixedFont());
    // The ticks are read from the database as the window opens. The order must stay that of
    // KinmuListLines, since PickKinmuList matches the answer to its own lines by position.
    for (const KinmuListLine& l : KinmuListLines()) {
        // Constructing the item with the list as parent appends it and hands its ownership to the
        // list.
        auto* item = new QListWidgetItem(l.text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(l.ticked ? Qt::Checked : Qt::Unchecked);
    }
    list->setCurrentRow(-1);
    lay->addWidget(list, 1);
    lay->addWidget(new QLabel(QStringLiteral("Onは確保必須"), &d));
    auto* row1 = new QHBoxLayout;
    auto* allOn = new QPushButton(QStringLiteral("全てOn"), &d);
    auto* allOff = new QPushButton(QStringLiteral("全てOff"), &d);
    row1->addWidget(allOn);
    row1->addWidget(allOff);
    lay->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), &d);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &d);
    row2->addWidget(ok);
    row2->addWidget(cancel);
    lay->addLayout(row2);
    auto tickAll = [list](bool on) {
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // Starts as false, so every way out except Ok reads as Cancel, and the caller stores nothing.
    Value answer = Value(false);
    QObject::connect(allOn, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frm入力_勤務リスト.全On_Click(0)"), [&] { tickAll(true); }));
    QObject::connect(allOff, &QPushButton::clicked, &d,
                     guardedSlot(QStringLiteral("frm入力_勤務リスト.全On_Click(1)"), [&] { tickAll(false); }));
    // Writes one "1" or "0" for each line from top to bottom, unticked ones included, because the
    // caller stores both states. Three lines with the middle one unticked give "1,0,1".
    QObject::connect(ok, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frm入力_勤務リスト.Cmd_Click(0)"), [&] {
                         QStringList t;
                         for (int i = 0; i < list->count(); ++i)
                             t << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
                         answer = Value(t.join(QLatin1Char(',')));
                         d.accept();
                     }));
    // reject() leaves answer untouched, so it is still false.
    QObject::connect(cancel, &QPushButton::clicked, &d, guardedSlot(QStringLiteral("frm入力_勤務リスト.Cmd_Click(1)"), [&] { d.reject(); }));
    SetDialogKeys(&d, ok, cancel);
    list->setFocus();
    d.resize(TwipsToPxX(2250), TwipsToPxY(3700));
    PlaceDialog(&d);
    ExecDialog(d);
    return answer;
}

}  // namespace

// The names must equal those given to ui().decide in PickGroups, PickListLine and PickKinmuList,
// or the questions would not reach these windows. This has to run before the first picker is
// opened.
void InstallPickerWindows(QtUi& ui)
{
    ui.setDecider(QStringLiteral("frmグループ_Multi"), RunGroupMulti);
    ui.setDecider(QStringLiteral("frm入力_リストボックス"), RunListBox);
    ui.setDecider(QStringLiteral("frm入力_勤務リスト"), RunKinmuList);
}

}  // namespace ros
