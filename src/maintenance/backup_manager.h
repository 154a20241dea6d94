// The backup manager (window frmバックアップ) without its widgets: the list
// of the copies in the backup folder, the selection with its date and
// comment, the comment edit that renames a copy, the manual copy, the
// restore of a copy as the base database, the delete, and the two backup
// settings. The window (backup_window_ui) shows this state and forwards its
// events here; every question goes through the UI seam.
//
// A restore is whole or nothing: the chosen copy is checked and keyed with
// the current password beside the base database first, and only then is
// the base set aside as "…_x.mde" and the checked copy renamed into its
// place; any failure after that puts the base back. Where there was no
// base, a copy that took its name stays there, also when its rename may
// not last, and the box says so.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace ros {

// The base name of the copies, the start-up backup's too: "shift_db".
QString BackupBaseName();

// The names of the copies in the folder ("*.mde", plain files), sorted
// without regard to case; empty for a missing folder. A name that leads to
// the base or the current database itself is no copy and left out.
QStringList ListBackupNames(const QString& folder);
// baseName_yyyymmdd_hhnn of `when`.
QString MakeNewBackupName(const QString& baseName, const QDateTime& when);
// "yyyy/mm/dd hh:nn" from the first "yyyymmdd_hhnn" of a copy's name that
// is a real date and time; "" when the name has none.
QString BackupDateText(const QString& name);
// The comment of a copy's name: what lies between the 23rd character and
// ".mde", without a leading "-" or "_"; "" for names of 26 characters or
// fewer.
QString BackupCommentOf(const QString& name);
// Whether the comment of a copy may be edited: only names
// baseName_yyyymmdd_hhnn… (case ignored) ending in ".mde", since the
// rename keeps the first 22 characters.
bool CommentEditable(const QString& name, const QString& baseName);
// The name a comment edit gives: the first len(baseName)+14 characters,
// "-" and the comment when it is not empty, ".mde".
QString CommentedBackupName(const QString& name, const QString& baseName, const QString& comment);
// The most bytes a file name holds (UTF-8, the name alone).
inline constexpr int kMostNameBytes = 255;
// How many bytes of UTF-8 a comment may take: what the name a comment edit
// gives (baseName_yyyymmdd_hhnn, "-", ".mde") leaves of kMostNameBytes.
// A box of comments takes no more characters than this (a character
// takes one byte at least).
int CommentMostBytes(const QString& baseName);
// The longest start of comment, in whole characters, that the name holds.
QString CommentThatFits(const QString& comment, const QString& baseName);
// What the window says of a comment cut or refused for its length.
QString CommentLengthText(const QString& baseName);
// Whether a character may be typed into a comment: none of \ / : * ? " < >
// | and no control character.
bool CommentCharAllowed(QChar c);
// The refusal shown for a forbidden character.
QString CommentCharRefusal();

// One step of a restore at which a test may make it fail: "staged" (the
// checked copy lies beside the base), "moved" (the base is set aside).
// The hook returns a non-empty "number description" to fail there.
using RestoreFaultHook = std::function<QString(const QString& step)>;
void SetRestoreFaultHook(RestoreFaultHook hook);

class BackupManager {
public:
    // folder: the backup folder (SharePath/BackUp); baseName "shift_db".
    BackupManager();
    BackupManager(QString folder, QString baseName);

    // LoadBackupSetting: the two settings as the combo boxes show them
    // (" n"), the description text, viewing mode, the list.
    void LoadBackupSetting();
    // ListBackupFiles: the list, NewBackupName (now) and the instruction
    // (with what a restore does with the current database, or that there
    // is none).
    void ListBackupFiles();
    // Selecting a name of the list ("" or a name not listed: no selection).
    // Returns whether a copy is selected.
    bool Select(const QString& name);
    void ClearSelection();

    // Comment edit: cmdEdit ("編集": editing on; "保存": rename with the
    // comment typed, then editing off) and cmdCancel. A comment longer
    // than a name holds, and a rename the folder refuses (a copy of that
    // name there already, a folder the user may not write), are told in a
    // box; the copy keeps its name and editing goes on with the comment
    // typed.
    void SetCommentEditMode(bool editing);
    void cmdEdit_Click(const QString& commentTyped);
    void cmdCancel_Click();

    // The manual copy of the base database (also while a sample is open:
    // then a question names both files first, Cancel copying nothing).
    // True when it was made.
    bool cmdSave_Click();
    // Restore the selected copy as the base database, after the save
    // question when the sheet holds an unsaved roster. True when restored.
    bool cmd復元_Click();
    // Delete the selected copy (button or Delete key). True when deleted.
    bool cmd削除_Click();
    // "変更": write the settings from the combo texts. True when written.
    bool cmd保存_Click(const QString& minHoursText, const QString& generationsText);

    // State the window shows.
    const QString& folder() const { return folder_; }
    const QStringList& files() const { return files_; }
    const QString& newBackupName() const { return newBackupName_; }
    const QString& lblBackup() const { return lblBackup_; }
    const QString& lblDescription() const { return lblDescription_; }
    const QString& minHoursText() const { return minHoursText_; }
    const QString& generationsText() const { return generationsText_; }
    const QString& selected() const { return selected_; }  // txtSelect
    const QString& dateText() const { return dateText_; }  // lblDate
    const QString& comment() const { return comment_; }    // txtComment
    bool editing() const { return editing_; }
    bool commentEditable() const { return editable_; }
    bool canRestore() const { return !selected_.isEmpty(); }
    bool editFrameVisible() const { return !selected_.isEmpty(); }  // frEdit

private:
    QString pathOf(const QString& name) const;
    // True when the copy holds the base's name (notLasting: why that may
    // not last, when it may not), else false with the error ("" when the
    // planner cancelled).
    bool restoreSelected(QString& error, QString& notLasting);

    QString folder_;
    QString baseName_;
    QStringList files_;
    QString newBackupName_;
    QString lblBackup_;
    QString lblDescription_;
    QString minHoursText_;
    QString generationsText_;
    QString selected_;
    QString dateText_;
    QString comment_;
    QString listTag_;  // the comment as read at selection
    bool editing_ = false;
    bool editable_ = false;
};

}  // namespace ros
