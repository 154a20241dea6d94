// Small database routines with one purpose each: the choice of the mask
// numbering (フラグNo基準), two counts of the condition tables, the active
// members for the combo boxes, and the compaction of a database file.
#pragma once

#include "platform/os/array2.h"
#include "platform/os/value.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ros {

// Set T_設定値.フラグNo基準 to 1 (mask bits follow shift numbers) unless
// that would change the meaning of stored masks: the kinds are not
// numbered 1, 2, 3... in table order and T_Work_不可 or T_Work_予約 holds
// a row. typeTable is the loaded Type_Table (column 0 the kind's No).
void フラグNo基準設定(const Array2<Value>& typeTable);
// Rows of T_Work_不可 that fall on a day of the period of dayCnt days
// starting at periodStart (stored by weekday position in the weekday-fixed
// layout).
qint64 不可日付範囲件数(const QDate& periodStart, int dayCnt);
// Rows of T_翌日不可勤務.
qint64 翌日不可勤務件数(int unused = 0);

// "ID 氏名" of every active member in roster order, each once, after
// firstItem when that is not empty.
QStringList MemberComboItems(const QString& firstItem = QString());

// Compact the database file with VACUUM on a connection keyed with the
// current password (every connection of the program is closed first and
// reopened by the next access). "" on success, else "number description";
// the file is never deleted or replaced.
QString CompactDb(const QString& file);

}  // namespace ros
