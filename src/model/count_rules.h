// The count-limit, flexible-staff and priority rules of the swap check and
// the repairs: upper count (回数上限), per-member lower counts (回数下限 and
// the setting 個人条件_勤務回数下限), the flexible-staff conditions of the
// three settings 個人条件_フレックス要員_0..2 and the priority groups of the
// shift kinds (優先GRP). The setting texts are those of the problem's
// settings (gSettings for the old forms), which every condition load
// refreshes; the flexible-staff conditions and the priority groups are
// compiled with the rule tables, again whenever a flexible-staff text
// changed.
#pragma once

#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct Problem;
struct Roster;

// One line of the setting 個人条件_勤務回数下限 (abbreviation TAB group TAB
// count), its fields as the engine, the editor's save check and the check
// before a creation run all read them. The group is 「*」 or 999 (every
// active member), 0 (no group: nobody) or a group number; the count a
// number. A field that reads as no number (text, the empty field) is not
// ok: the save refuses it and a run does not start on it.
struct MinimumCountLine {
    int row = 0;  // 1 for the first line: the row of the editor's grid
    QString abbr, groupText, countText;
    bool groupOk = false, countOk = false;
    qint32 group = 0;  // 999 for 「*」
    int count = 0;
};
// The lines of the text up to the list's end: the first empty line or the
// first line whose abbreviation is empty. Missing fields read as empty.
std::vector<MinimumCountLine> ReadMinimumCountLines(const QString& text);
// A group field: 「*」 gives 999; otherwise a number as CInt reads it
// (blanks around it allowed). False for anything else, the empty field
// included.
bool ReadMinimumGroup(const QString& field, qint32& group);
// A count field: a number as CInt reads it; false for anything else.
bool ReadMinimumCount(const QString& field, int& count);
// What keeps a creation run from starting on the text: one line per
// stored line whose group or count is no number, naming its row and the
// field; "" when every line reads.
QString MinimumCountFaults(const QString& text);
// The refusal the planner is shown for those faults ("" for none).
QString MinimumCountRefusalText(const QString& faults);

// On an explicit problem and roster (problem.h); the flexible-staff and
// priority rules read the tables compiled into the problem. The forms
// further down run on the loaded model.
bool 回数上限超過判定(const Problem& p, const Roster& r, int m, qint32 s, int x);
int メンバー勤務回数_除外日(const Problem& p, const Roster& r, int m, qint32 s, int x);
int メンバー勤務回数(const Problem& p, const Roster& r, int m, qint32 s);
int 勤務回数下限取得(const Problem& p, qint32 s, qint32 id);
bool フレックス違反判定(const Problem& p, const Roster& r, int d, int a, int b);
bool 優先割当違反判定(const Problem& p, const Roster& r, int d, int a, int b);

// The 8 x 32 table of one flexible-staff condition: (attribute 0..7,
// day index 0..31), missing cells empty.
using FlexTable = Array2<QString>;

// True when the kind's upper count is above 0 and the member holds s on
// at least that many days (day x not counted; -1 for none).
bool 回数上限超過判定(int m, qint32 s, int x);
int メンバー勤務回数_除外日(int m, qint32 s, int x);
int メンバー勤務回数(int m, qint32 s);
// The member's lower count of s: the kind's 回数下限, replaced by every
// line of 個人条件_勤務回数下限 for s whose group (with its sub-groups)
// holds the member; the last such line wins. A group or count field that
// is not a number raises RosError 13 (a creation run checks the lines
// before it starts: MinimumCountFaults).
int 勤務回数下限取得(qint32 s, qint32 id);
// Fill t from condition k (0..2) and return 7; for k = -1 return the
// number of conditions in force (t untouched).
int フレックス条件表作成(FlexTable& t, int k);
// The member's shift on d is one of attribute lines 1..5 of day d.
bool フレックス勤務一致判定(int m, int d, const FlexTable& t);
// The exchange of a and b on d (already made) breaks a flexible-staff
// condition / a priority assignment.
bool フレックス違反判定(int d, int a, int b);
bool 優先割当違反判定(int d, int a, int b);

}  // namespace ros
