// The small pickers the staffing-requirement editor and the roster window
// open: several groups (frmグループ_Multi), one line of a caller's list
// (frm入力_リストボックス) and the kinds exempt from the relaxation
// (frm入力_勤務リスト). Each is a named decision of the UI seam; the window
// (pickers_ui.cpp) or a test answers it:
//   frmグループ_Multi      Empty: closed otherwise; else "button<TAB>list"
//                          (button 0 Ok, 1 キャンセル; list the label's text)
//   frm入力_リストボックス asked with the caption, the lines in
//                          gDialog.InputFields; Empty: closed otherwise;
//                          else "button<TAB>row" (button 0 Ok, 1 Cancel;
//                          row 0-based, -1 none)
//   frm入力_勤務リスト     Empty or false: Cancel; else the ticks, "1"/"0"
//                          per line joined by ","
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

// --- several groups
// One line per group of T_グループ: number right-aligned in three, two
// blanks, the name.
QStringList GroupMultiLines();
QString GroupMultiLine(const QString& no, const QString& name);
double グループNo抽出(const QString& line);
// The numbers of the selected lines joined by ",".
QString 選択グループ一覧(const QStringList& lines, const std::vector<bool>& selected);
// The lines DialogValue selects.
std::vector<bool> GroupMultiPreselect(const QStringList& lines, const Value& dialogValue);
// cmdClose: DialogValue and DialogButton as the button leaves them.
void GroupMultiClose(int button, const QString& label);
// Puts current into DialogValue and asks. Returns DialogButton (or -1 when
// the window was closed otherwise).
int PickGroups(const Value& current);

// --- one line of a list
double ListBoxLineValue(const QString& line);
// The line preselected for DialogParam: the position of its kind - 1;
// -1 when that is no line.
int ListBoxPreselect(const QString& dialogParam, int lineCount);
void ListBoxClose(int button, const QString& selectedLine);
// Shows the lines (through gDialog.InputFields); the result is in DialogOk
// and DialogParam. True after Ok.
bool PickListLine(const QString& caption, const QStringList& lines);

// --- kinds exempt from the relaxation
struct KinmuListLine {
    QString text;
    qint32 no = 0;
    bool ticked = false;
};
// The lines with their ticks as stored; a read that fails raises.
std::vector<KinmuListLine> KinmuListLines();
QString KinmuListText(const QString& abbr, qint32 no);
qint32 勤務リスト番号取得(const QString& line);
// Ok: 緩和対象外 of every listed kind from its tick, in one transaction
// (whole or not at all); a write the database refuses raises.
void KinmuListSave(const std::vector<KinmuListLine>& lines, const std::vector<bool>& ticks);
// Shows the list; true when Ok wrote it. A read or a write that fails is
// told in the box of `editor`, the window that opened the list (its name),
// and nothing is stored: false.
bool PickKinmuList(const QString& editor);

}  // namespace ros
