// The five input dialogs of the condition editors and their protocol. An
// opener puts its parameters into gDialog (InputTarget, InputFields,
// InputValue), opens the dialog and reads DialogOk / DialogParam; a grid
// given as InputTarget has been written already. The parameters are a list
// of fields, never one text split again: a value holding a TAB or a line
// break stays one field and leaves the bounds after it in their places.
//
// Each dialog is a named decision of the UI seam; the window (or a test)
// answers it with what the user did:
//   Empty       Esc or the window's close box: nothing written, DialogOk
//               left as it was
//   false       Cancel: nothing written, DialogOk false
//   otherwise   Ok with the dialog's input:
//     frm入力_略称  the chosen entry's text
//     frm入力_文字  the text (asked again while its length is refused)
//     frm入力_リスト the list's text
//     frm入力_時刻  hours and minutes box texts joined by TAB
//     frm入力_フラグ the masks of the ticked and of the unticked boxes
//                  (GetCheckedMask 1 and 0) joined by TAB
// The OK paths below are what the windows run as well.
#pragma once

#include "common/grid_data.h"
#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

// --- abbreviation dialog
// The entries: an empty one, then every field of InputFields.
QStringList AbbrDialogEntries(const QStringList& fields);
// The entry shown first: 0 for an empty value, the entry equal to the
// value, else -1 (nothing selected).
int AbbrDialogPreselect(const QStringList& entries, const Value& inputValue);
// The text into the current cell (the selected block); with colour the
// kind's colours (or the default back colour for an empty text).
void 略称色指示適用(GridData& g, const QString& text, bool colour);
// OK: asks the double confirmation when Tag field 1 is true, writes the
// selection and every marked cell (rows and columns from 1). False when a
// confirmation was refused (nothing written).
bool AbbrDialogOk(GridData& g, const QString& text, const QString& tag);
// Opens the dialog on gDialog's values. True after OK.
bool OpenAbbrDialog(const QString& tag = QString(), const QString& title = QString());

// --- text dialog
// Field 0 the text, 1 and 2 the least and most half-width units, 3 what
// the field is called in the refusal of a control character ("" : 入力).
struct TextDialogParams {
    QString text;
    int minLen = 0;
    int maxLen = 0;
    QString field;
};
TextDialogParams ParseTextDialog(const QStringList& fields);
// The fields of a text dialog on the value shown first.
QStringList TextDialogFields(const QString& text, int minLen, int maxLen, const QString& field);
// Whether the dialog takes the text; otherwise the box that says why:
// a control character (TAB, line break, NUL, any other C0 or DEL), named,
// or a length outside the bounds in CP932 half-width units. What the
// window's OK and TextDialogOk both ask.
bool TextDialogAccepts(const QString& text, const TextDialogParams& p);
// OK: a refused text (TextDialogAccepts) gives false and the dialog stays
// open; else writes the target's selection or DialogParam.
bool TextDialogOk(const QString& text, const TextDialogParams& p);
bool OpenTextDialog(const QString& title = QString());

// --- list dialog
QStringList ListDialogChoices(const QStringList& fields);  // fields 1..n
// The text shown first: the first choice for an empty value, else the value.
QString ListDialogInitial(const QStringList& choices, const Value& inputValue);
void ListDialogOk(const QString& text);
bool OpenListDialog(const QString& title = QString());

// --- time dialog
struct TimeDialogParams {
    int hour = 0, minute = 0;  // shown first
    int hMin = 0, hMax = 23, hStep = 1;
    int mMin = 0, mMax = 55, mStep = 5;
};
TimeDialogParams ParseTimeDialog(const QStringList& fields);
// "hh:mm" of the boxes' texts: (60 h + m) modulo 1440; an empty box is 0,
// any number of digits is taken.
QString TimeDialogResult(const QString& hours, const QString& minutes);
bool OpenTimeDialog(const QString& title = QString());

// --- flag dialog
struct FlagBox {
    qint32 no = 0;      // shift number
    qint32 flag = 0;    // 2^(no-1)
    QString caption;
    int state = 0;      // 0 unticked, 1 ticked, 2 grey
    bool enabled = true;
};
struct FlagDialogModel {
    int blockRows = 1, blockCols = 1;
    std::vector<std::vector<qint32>> cells;  // the block's masks
    std::vector<FlagBox> boxes;              // in Type_Table order
    qint32 total = 0;                        // initial txtFlag
};
FlagDialogModel LoadFlagDialog(const GridData& g);
// Sum of the flags of the kinds 1..31 whose box is in state (0 or 1); a
// number without a kind counts as unticked.
qint32 GetCheckedMask(const std::vector<FlagBox>& boxes, int state);
// New texts for the block: (ticked | cell) & ~unticked, "" when not above 0.
void フラグ一括適用(GridData& g, const FlagDialogModel& m, qint32 ticked, qint32 unticked);
// OK: the block, then every marked cell from the first non-fixed column
// with its own mask ((ticked | own) & ~unticked), white on black.
void FlagDialogOk(GridData& g, const FlagDialogModel& m, qint32 ticked, qint32 unticked);
bool OpenFlagDialog(const QString& title = QString());

}  // namespace ros
