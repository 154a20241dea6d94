// The database chooser (frm作成例): the databases of the sample folder
// rezevu with the description stored in each, renamed and deleted there,
// and one of them chosen to be opened. This is the chooser's logic; the
// window (store/sample_chooser_ui.h) shows it.
//
// The description of a file is read on a read-only connection of its own,
// keyed with the current password, so the program's connections are never
// touched; a file that is not a database, or has another key, gets a note
// in place of its description.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ros {

// The sample folder rezevu of the program folder.
QString SampleFolderPath();

// The plain files of folder matching "*.md?" (any letter case), in name
// order without regard to case. A missing folder has none. Names with a
// control character and symbolic links that lead out of the folder are
// left out (they cannot be opened as samples).
QStringList ListSampleFiles(const QString& folder);

// T_PrimeData.説明 of a database file (Null as ""), or a note in 【】 that
// says why it cannot be read.
QString ReadSampleDescription(const QString& file);


class SampleChooser {
public:
    SampleChooser();

    // The load steps: the list, the entry used last (前回使用DB of the
    // base database) selected when it is listed, the auto-start switch
    // from the base database. The folder watch starts anew.
    void load();
    // Rebuild the list, keeping the selection by name (nothing selected
    // when the name is gone). The description follows the selection.
    void listDbFiles();
    // One tick of the folder watch: relist when the folder's time, or the
    // names in it, differ from what was last seen. True when it relisted.
    bool tick();

    const QString& folder() const { return folder_; }
    const QStringList& names() const { return names_; }
    int selected() const { return selected_; }
    QString selectedName() const;
    // Select an entry (-1: none) and read its description.
    void select(int index);
    const QString& description() const { return description_; }

    bool autoStart() const { return autoStart_; }
    void setAutoStart(bool on) { autoStart_ = on; }

    // 削除: ask, then delete the selected file and load again. True when
    // the file was deleted.
    bool deleteSelected();
    // 名前の変更: ask for the new name until it is done or given up. True
    // when the file was renamed.
    bool renameSelected();
    // Open the sample folder in the desktop's file manager.
    void openFolder() const;

    // OK: the selected name (also in gApp.InputList), and the auto-start
    // switch stored in the base database.
    QString ok();
    // Cancel, or the window closed: "" in gApp.InputList, nothing stored.
    void cancel();

private:
    // Refused when the file is the database in use or another process
    // holds it; the message is shown.
    bool refuseInUse(const QString& name, const QString& what) const;

    QString folder_;
    QStringList names_;
    int selected_ = -1;
    QString description_;
    bool autoStart_ = false;
    QDateTime seenDate_;
    bool watched_ = false;  // the watch has looked since the load
};

// Show the chooser (the decision "frm作成例" of the UI seam): the chosen
// file name, "" when cancelled. The main window's command opens it.
QString ChooseSampleDatabase();

}  // namespace ros
