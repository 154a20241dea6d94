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

namespace ros {

struct Problem;
struct Roster;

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
// is not a number raises RosError 13.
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
