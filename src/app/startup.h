// The program's start-up, run once before the main window is shown: the
// program and shared folders, the configuration files, the database checks
// (present, in use, password), the backup, the schema upgrade, the
// settings, the roster workbook and its window, the menus, the database
// named on the command line or used last, the window's place; every step
// traced in log/log_boot.txt from "-- Start Init" to "-- End Init".
//
// A fatal condition shows its box and ends the process (EndProgram); the
// sequence then returns Fatal (in tests, where EndProgram only records).
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace ros {

// What the start-up sets besides the shared state.
struct StartupState {
    bool ShowExtra = false;
    QString InitMsg;     // "ロスタリオ　Ver…": the main window's caption
    QString SamplePath;  // the sample folder
    QString Db_File = QStringLiteral("shift_db");
    QString DbNameDefault;
    QString PcName;
    QString ExcelVer;
    QString FileName;  // the command line (a sample's file name)
    QString 表示位置;  // T_設定値.表示位置, read before the database is released
    qint64 bootStartMs = 0;
};
extern StartupState gStart;

// The sample folder's name in the program folder.
inline QString SampleFolderName() { return QStringLiteral("rezevu"); }

enum class StartupOutcome { Idle, Fatal, InUse };

// Run the whole start-up with the command line's text (empty: none).
StartupOutcome RunStartup(const QString& commandLine);

// Conf.txt: 1 when there is none, else 0 after reading the driver choice.
// One that cannot be read whole (no regular file, too large) is named in a
// box and the start ends.
int ReadConfTxt();

// Where SetForm puts a window of size w x h (pixels) on a screen of sw x sh
// for the position setting; `current` for any other value. Margins: 2 and
// 5 pixels on the right and bottom.
QPoint FormPosition(const QString& position, const QSize& window, const QSize& screen, const QPoint& current);
// SetForm: position by 表示位置 (read by the start-up) and opacity by 透明度 (0..255;
// outside raises RosError).
void SetForm();

// Open a sample database of the sample folder by its file name and make it
// the current database. A name with a path separator or ".." is refused
// with a message (false); an empty name would need the sample chooser.
// First the save question when the sheet holds an unsaved roster
// (キャンセル: false, nothing changed).
bool Sub_mnu作成例の読込(QString& fileName);
// Back to the default database after the save question (when the sheet
// holds an unsaved roster) and a question.
void Sub_mnu既定のデータベース();

// The main window's InitWorkAndRandom: the work arrays, then the random
// series.
void InitWorkAndRandom();

}  // namespace ros
