// The script tab "ユーザースクリプト" of the staffing window: the editor of the
// judgement function JudgeKinmu in VBScript or JavaScript (both versions
// held, one in force), its use switch, reset, comment toggle, undo/redo,
// clipboard menu and line numbers; the test run "構文チェック" with its
// parameter lists; the function reference with its sliding detail panel.
//
// The host window embeds the widget and calls, as its frame needs:
// スクリプトタブ初期化 at the first visit of the tab, 関数一覧設定 at every
// visit (it also starts the line numbers), StopLineNumbers when the tab is
// left, スクリプト保存確認 and スクリプト保存 on its save button when the tab
// was initialised (the question before its write transaction). The
// host may share its busy flag (SetBusyFlag): while it is set the editor's
// change handler does nothing, and the tab sets it while it rewrites the
// editor itself. Nothing is saved before スクリプト保存.
//
// A stored script longer than the editor takes loads its first part only
// (what the editor takes), and the tab says so above the editor. The save
// leaves such a script as it is stored unless the planner changed that
// part and said yes to the question that names how much is lost.
#pragma once

#include "platform/ui/text_box_ui.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ros {

class ScriptHighlighter;

// The editor: fixed-pitch text with a line-number gutter ("001", "002", …)
// that follows its scrolling while the numbers are on. TAB types a tab
// character; the window's other controls keep their tab stops. It takes
// what a box of the script's column takes (65,535 characters), in lines of
// a line box's most (32,767), laid out unwrapped.
class ScriptEditor : public PlainTextBox {
public:
    explicit ScriptEditor(QWidget* parent = nullptr);
    QWidget* lineNumbers() const { return gutter_; }
    void setLineNumbersOn(bool on);
    bool lineNumbersOn() const { return numbersOn_; }
    // The first line the gutter shows (0-based); follows the editor while on.
    int gutterFirstLine() const { return gutterFirst_; }
    int firstVisibleLine() const;
    void paintGutter(QPaintEvent* e);
    int gutterWidth() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void followScroll();
    QWidget* gutter_ = nullptr;
    bool numbersOn_ = false;
    int gutterFirst_ = 0;
};

class ScriptTab : public QWidget {
public:
    explicit ScriptTab(QWidget* parent = nullptr);
    ~ScriptTab() override;

    // --- called by the host
    void スクリプトタブ初期化();
    bool initialised() const { return initialised_; }
    void 関数一覧設定();
    // Before the host's write: asks, for each stored script that the
    // editor holds only the first part of and that was changed, whether
    // to store the editor's text in its place. False when the planner
    // cancels the save.
    bool スクリプト保存確認();
    // Writes the settings. A cut script changed without a yes (asked here
    // when スクリプト保存確認 did not ask for this text) is not written.
    void スクリプト保存();
    void StopLineNumbers();
    // The splitting rule of the function reference (public for the
    // function tester).
    static void SetScriptFuncList(QStringList& list, const QString& text);
    // The host's busy flag (nullptr: the tab's own).
    void SetBusyFlag(bool* flag);
    // How an edit marks the host changed (empty: DataChanged = -1).
    void SetMarkChanged(std::function<void()> mark) { markChanged_ = std::move(mark); }
    // Light cyan while a watch condition is set, else the button face.
    static void ColourWatchButton(QAbstractButton* button);

    // --- the tab's own procedures
    void スクリプト読込();
    void スクリプト色付け();
    bool スクリプトコメント切替(int index);
    void スクリプトパラメータ初期値();

    // --- event handlers
    void Opt_Click(int index);
    void ChkNoUse_Click();
    void cmdInitialize_Click();
    void cmdComment_Click(int index);
    void cmdRestore_Click(int index);
    void txtMsg_Change();
    void mnuEdit_Script_Copy_Click();
    void mnuEdit_Script_Paste_Click();
    void mnuEdit_Script_Cut_Click();
    void cmdRun_Click();
    void ChkRunParemeter_Click();
    void lstReference_Click(int row);
    void cmdReferenceInfo_Click();

    // --- state, for the host and the tests
    int languageIndex() const;
    const QString& langScript(int index) const { return LangScript[index]; }
    const QStringList& scriptFuncList() const { return ScriptFuncList; }
    // The length of the stored script of a language that the editor holds
    // only the first part of (line breaks counted once), 0 when it holds
    // all of it.
    qsizetype storedLongerChars(int index) const { return longer_[index].chars; }

    ScriptEditor* txtMsg = nullptr;
    QRadioButton* Opt[2] = {nullptr, nullptr};
    QCheckBox* ChkNoUse = nullptr;
    QPushButton* cmdInitialize = nullptr;
    QToolButton* cmdComment[2] = {nullptr, nullptr};
    QToolButton* cmdRestore[2] = {nullptr, nullptr};
    QFrame* frMsg = nullptr;
    QLabel* lblStoredLonger = nullptr;  // the notice of a stored script longer than the editor takes
    QMenu* mnuEdit_Script = nullptr;
    QCheckBox* ChkRunParemeter = nullptr;
    QFrame* frRunParemeter = nullptr;
    QComboBox* cmbParameter[3] = {nullptr, nullptr, nullptr};
    QPushButton* cmdRun = nullptr;
    QFrame* frReference = nullptr;
    QListWidget* lstReference = nullptr;
    QFrame* frReferenceInfo = nullptr;
    QPlainTextEdit* txtReferenceInfo = nullptr;
    QPushButton* cmdReferenceInfo = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool& changeLock() { return *busy_; }
    void showText(const QString& stored);
    QString heldOfStored(int index, const QString& loaded);
    bool cutChanged(int index) const;
    int askStoreCut(int index, bool canCancel);
    void prepareLists();
    void placeReferenceInfo(int widthPx);

    QString LangScript[2];
    // A stored script the editor holds only the first part of: its length
    // and that part as loaded; the planner's answer to storing the changed
    // part, and the text it was given for.
    struct StoredLonger {
        qsizetype chars = 0;
        QString held;
        QString answeredFor;
        int answer = 0;
    };
    StoredLonger longer_[2];
    int shownLang_ = 0;
    QString txtReference;
    QStringList ScriptFuncList;
    int referenceInfoWidthTwips_ = 0;  // the detail panel's Tag
    bool ownBusy_ = false;
    bool* busy_ = &ownBusy_;
    bool initialised_ = false;
    std::function<void()> markChanged_;
    void markChanged();
    ScriptHighlighter* highlighter_ = nullptr;
};

}  // namespace ros
