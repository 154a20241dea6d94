// The process-wide values the program shares between its windows and
// modules, grouped by what they are about. They live from start-up to exit;
// tests reset them with resetState().
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QtGlobal>

namespace ros {

// Folders and files of the program and of the database in use.
struct Paths {
    QString MyPath;      // the program folder, without a trailing separator
    QString SharePath;   // the shared data folder (Shift, or share_path.txt)
    QString BaseDbPath;  // SharePath/App_Data
    QString DbNameOrg;   // shift_db.mde (or shift_db.mdb)
    QString DbPath;      // folder of the database in use
    QString DbName;      // file name of the database in use
    QString DbDriver = QStringLiteral("auto");
    QString Db_Password;  // never logged, shown or written into a cell
    QString ExcelName = QStringLiteral("shift.xlsm");
};

// Switches and change flags.
struct Flags {
    bool DebugMode = false;
    bool StopFlag = false;  // the stop request of long operations
    qint32 PeriodChanged = 0;
    bool DataChanged = false;
    bool SubDataChanged = false;
    bool Sw_バックグラウンド = false;
    bool Sw_初期値使用 = false;
    // The last table or query open failed and showed its error box.
    bool DbError = false;
    // An open of the shared recordset failed earlier in this process: its
    // later failures show no box.
    bool OpenFailedOnce = false;
};

// The state of a creation run that the rule checks and reports read.
struct RunState {
    qint32 TrialNo = 0;
    qint32 RetryNo = 0;
    qint32 BestTryNo = 0;
    bool StaffSecured = false;
    // Result of the current pass: -1 while an attempt runs (and after the
    // roster is cleared), 1 success, 0 failure.
    qint32 CreateResult = 0;
    QString ShortageMsg;
    qint32 乱数系列 = 1;  // the random-series setting (negative: repeatable)
};

// The state of the main window and its user interface.
struct AppState {
    QString ProcStatus;  // "Booting", "Go", "共通キー後処理" or empty when idle
    bool ShiftUnsaved = false;
    qint32 TwipsPerPixelX = 15;
    qint32 TwipsPerPixelY = 15;
    qint32 進行状況表示 = 0;  // notice placement: 0 centre, 1 top right, 2 bottom right, 3 bottom left
    QString InputList;        // the file chosen in the database chooser
};

// Values carried into and out of the pickers, input dialogs and MyMsgBox.
struct DialogState {
    Value DialogValue;
    QString DialogParam;
    bool DialogOk = false;
    Value InputTarget;
    // A fixed place (screen twips) for the next small dialog; 0 = next to
    // the mouse pointer.
    qint32 DialogPosX = 0;
    qint32 DialogPosY = 0;
};

extern Paths gPaths;
extern Flags gFlags;
extern RunState gRun;
extern AppState gApp;
extern DialogState gDialog;

// Put every process-wide value back to its start value (tests).
void resetState();

// The program's title, used where a box has no title of its own.
QString TiTle();

}  // namespace ros
