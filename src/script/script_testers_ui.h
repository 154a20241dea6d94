// The two tester windows of the judgement script, both modeless and one
// instance each:
// - frmスクリプト関数デバッグ ("スクリプト関数デバッグ"): one built-in call
//   evaluated for a member, a day and a shift, with the function reference;
// - frm勤務可能判定 ("勤務可能判定"): the assignment check of a creation run
//   for a day and a shift, for one member or every member, with reasons.
// With "自動更新" ticked both follow the roster cell the planner selects (the
// workbook's selection event, through 行番号 and 列番号); a selection outside
// the roster leaves the pickers as they are.
#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ros {

// The pickers, the shift label and the following of the sheet that both
// windows share.
class ScriptTesterBase : public QWidget {
public:
    ~ScriptTesterBase() override;

    QComboBox* cmbInConst[3] = {nullptr, nullptr, nullptr};
    QLabel* lbl略称 = nullptr;
    QCheckBox* chkAuto = nullptr;

    // What the window does when the selected roster cell changes (and when
    // it opens): nothing while 自動更新 is not ticked.
    void followSheet();
    // The shift label in the chosen shift's colours.
    void colourShiftLabel();

protected:
    ScriptTesterBase(const QString& formName, QWidget* parent);
    void fillPickers(const QString& firstMember);
    void listenToSheet();
    QString where(const char* handler) const;
    // The member row of the member picker (-1 for the first entry or an ID
    // no member has), the day index, the shift number.
    int chosenMember() const;
    int chosenDayIndex() const;
    qint32 chosenShift() const;

    QStringList members_, days_, shifts_;
    bool busy_ = false;

private:
    QString formName_;
    // Cleared when the window goes; the workbook's event then finds the
    // window gone (the workbook may have been replaced meanwhile, so the
    // window never reaches back into it to disconnect).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class frmスクリプト関数デバッグ : public ScriptTesterBase {
public:
    explicit frmスクリプト関数デバッグ(QWidget* parent = nullptr);

    void chkAuto_Click();
    void cmbInConst_Click(int index);
    void cmdGo_Click();
    void lstReference_Click(int row);
    void lstReference_DblClick(int row);
    void cmdReferenceInfo_Click();
    void 関数テスト勤務色() { colourShiftLabel(); }

    QLineEdit* txtInFunc = nullptr;
    QPushButton* cmdGo = nullptr;
    QLineEdit* txtOut = nullptr;
    QListWidget* lstReference = nullptr;
    QFrame* frReferenceInfo = nullptr;
    QPlainTextEdit* txtReferenceInfo = nullptr;
    QPushButton* cmdReferenceInfo = nullptr;
    QPushButton* cmd閉じる = nullptr;
    const QStringList& referenceEntries() const { return entries_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    // 実行's work, inside its command.
    void evaluate();
    QStringList entries_;
};

class frm勤務可能判定 : public ScriptTesterBase {
public:
    explicit frm勤務可能判定(QWidget* parent = nullptr);

    void cmbInConst_GotFocus();
    void cmbInConst_Click(int index);
    void cmd開始_Click();
    void cmd閉じる_Click();
    void 判定勤務色() { colourShiftLabel(); }

    QPushButton* cmd開始 = nullptr;
    QPushButton* cmd閉じる = nullptr;
    // The last report shown (for the tests and the pictures).
    const QString& lastReport() const { return report_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    // The work of a picker's choice and of 判定, inside their commands.
    void showChosenCell();
    void judge();
    QString report_;
};

// The entries of the main window's menu: the data brought up to date
// (CollectCurrentStatus), then the window shown modeless, brought to the
// front when it is open already.
void ShowScriptFunctionTester();
void ShowFeasibilityTester();
// The open windows (nullptr when closed; for tests).
frmスクリプト関数デバッグ* ScriptFunctionTesterWindow();
frm勤務可能判定* FeasibilityTesterWindow();

}  // namespace ros
