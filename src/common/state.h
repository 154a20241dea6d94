// The process-wide values the program shares between its windows and
// modules, grouped by what they are about. They live from start-up to exit;
// tests reset them with resetState().
#pragma once

#include "common/run_state.h"
#include "platform/os/value.h"

namespace ros {
class GridData;
}

#include <QSet>
#include <QString>
#include <QStringList>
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
    // What the editors changed: DataChanged 0 nothing, -1 edits made by keys
    // or an input dialog, 1 edits made by the menu or a save (any value but
    // 0 tells the editor frame's after-step that data changed);
    // SubDataChanged 0 nothing, 1 or 3 minor data (colours and the like).
    qint32 DataChanged = 0;
    qint32 SubDataChanged = 0;
    bool Sw_バックグラウンド = false;
    bool Sw_初期値使用 = false;
    // The last table or query open failed and showed its error box (or,
    // for a fault of the file during a creation run, held it: FileFaultHold).
    bool DbError = false;
    // An open of the shared recordset failed earlier in this process: its
    // later failures show no box.
    bool OpenFailedOnce = false;
};

// What the windows know of a creation run: whether one is running, when it
// started (the caption and the time limit) and what it has told. The run's
// own working state is in its RunContext (CreationScratch).
struct CreationState {
    qint64 StartTick = 0;  // clock().msecs() when the run started
    bool ReadjustLoaded = false;
    bool ScriptDebugStop = false;
    // The run is inside the creation loop.
    bool running = false;
    // Features not built yet that this run has already told about
    // (NotBuiltOncePerRun).
    QSet<QString> told;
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
    // The grid an input dialog writes on OK; nullptr: the text and list
    // dialogs return their result in DialogParam.
    GridData* InputTarget = nullptr;
    // Parameters of an input dialog, one field each: a value travels whole,
    // whatever characters it holds.
    QStringList InputFields;
    // The value an input dialog shows preselected.
    Value InputValue;
    // The button that closed the multiple group choice (0 = OK).
    qint16 DialogButton = 0;
    // The tab the next settings window opens on (0: its own choice).
    qint32 StartTabNo = 0;
    // A fixed place (screen twips) for the next small dialog; 0 = next to
    // the mouse pointer.
    qint32 DialogPosX = 0;
    qint32 DialogPosY = 0;
};

extern Paths gPaths;
extern Flags gFlags;
extern RunState gRun;
extern CreationState gCreation;
extern AppState gApp;
extern DialogState gDialog;

// Put every process-wide value back to its start value (tests), the
// process's random series included.
void resetState();

// The program's title, used where a box has no title of its own.
QString TiTle();

}  // namespace ros
