// The services of other subsystems that the start-up, the editor frame and
// the exit call, in one place. Each one forwards to its subsystem's entry
// point; where a subsystem does not exist yet the call says so (NotBuilt)
// or does the part that the program already has, as its comment tells.
#pragma once

// The full and light workbook refresh (強制情報更新, 強制情報更新_後処理).
#include "model/workbook/workbook_refresh.h"

#include <QDate>
#include <QString>

namespace ros {

// The schema upgrade of the current database (0, or -1 when it could not
// be opened).
int AppAddTableField();
// Load every setting into memory.
void AppReadPrimeData();
// Empty the update history.
void App更新履歴消去();
// Choose the numbering of the shift-kind masks.
void AppフラグNo基準設定();
// Compact a database file: "" or "number description".
QString AppCompactDb(const QString& file);
// The password-change dialog, modal; true when the password changed.
bool AppShowDbPasswordDialog();
// Save the period (silent: no question or message; roster: the roster rows
// too) and its condition snapshot; 0 on success, else the reason in
// *failure when given.
int AppSaveShiftData(bool silent, bool roster, QString* failure = nullptr);
// The stored-period loader: load the latest stored period without showing
// its window (LoadLatestStoredPeriod: `loaded` the first date of the month
// loaded, also when a fault of the file after the load is raised).
void AppLoadLatestStoredPeriod(QDate* loaded = nullptr);


}  // namespace ros
