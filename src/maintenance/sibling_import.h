// The import of all data from the sibling product カレンドラ: its Access
// file 集計.mdb is read through the Access reader (never opened by the
// program's connections) and written in fifteen steps into a working copy
// of the database in use, which replaces the database in one rename once
// every step has succeeded: a failure, or the program cut off at any
// moment, leaves the database as it was.
#pragma once

#include "platform/os/value.h"

#include <QString>

#include <vector>

namespace ros {

// The rows of a source table by position (rows from 0 here), Null kept.
// -1 when the table cannot be read (the reason in *error).
int ReadSourceTable(const QString& source, const QString& table, std::vector<std::vector<Value>>& rows, QString* error);

// The step procedures, each (source file) -> step code: 0 done; 1 a
// required table is missing or the step met an error; step 2 also -1 (its
// settings table cannot be read) and -2 (it has no row). Each writes in one
// transaction. The reason of a failure is lastImportFailure().
int Import設定値(const QString& source);
int Importグループ(const QString& source);
int Import名簿(const QString& source);
int Import予定休み数(const QString& source);
int Import勤務種別(const QString& source);
int ImportDayBeforeTable(const QString& source);
int ImportPatterns(const QString& source);
int Import勤務表(const QString& source);
int Import休平日要人数(const QString& source);
int Import要員(const QString& source);
int Import組み合せ条件(const QString& source);
int Import不可(const QString& source);
int Import予約(const QString& source);

// The reason of the last failed step: step, table, source row, column and
// error ("" after a success).
QString lastImportFailure();

// The whole import with its dialogs, the save question first when the
// sheet holds an unsaved roster; true when all fifteen steps finished.
bool ImportData();

// The source file of a chosen folder: 集計.mdb found without regard to
// letter case; empty when there is none.
QString SiblingSourceIn(const QString& folder);

}  // namespace ros
