// The judgement script's windows on the ward sample as a planner sees them,
// written to <build>/screenshots/: the script tab with a coloured VBScript
// and the reference panel open, the function tester with a value and the
// feasibility tester with its report.
#include "common/msgbox_ui.h"
#include "support/build_paths.h"
#include "model/judge_script.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/model_load.h"
#include "pictures/picture_path.h"
#include "script/judge_engine.h"
#include "script/script_tab_ui.h"
#include "script/script_testers_ui.h"
#include "store/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>

namespace ros::test {
namespace {

using namespace book;

// Prepares one ward with a script and a filled roster, then takes pictures of several windows that
// work on it. The order matters: script settings are stored first, the model is brought up, the
// roster cells are written, and only then is the judge installed and the windows opened. The
// testers are driven by calling their click handlers directly. The feasibility report is read back
// as text and shown in a message box of its own, and the judge is removed at the end.
class ScriptWindowsPicture : public WardRefreshFixture {};

TEST_F(ScriptWindowsPicture, TabAndTesters)
{
    // QFile::copy creates no directories, so the target folder has to exist before the copy.
    QDir().mkpath(path(QStringLiteral("parts")));
    ASSERT_TRUE(QFile::copy(BuildAppDir(u"/parts/script-functions.txt"),
                            path(QStringLiteral("parts/script-functions.txt"))));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value("VBScript"));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(1));
    // The sample script mixes keyword case, both comment forms (the apostrophe and Rem), numbers
    // and Japanese function names, giving the coloured view a range of tokens.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"),
          Value(QStringLiteral("Option Explicit\r\nfunction JudgeKinmu()  '勤務可能判定\r\n\r\n'--- スクリプト開始  ---\r\n"
                               "\tDim n\r\n\tn = 連続勤務日数(1, 4)   ' 夜勤の連続\r\n\tIf n > 1 Then\r\n"
                               "\t\tJudgeKinmu = -1\r\n\tElseIf 前日勤務(1) = 4 And 勤務番号() <> 5 Then\r\n"
                               "\t\tJudgeKinmu = -1  ' 夜勤明けは明けのみ\r\n\tEnd If\r\nRem 週末の確認\r\n"
                               "\tIf 曜日() = 1 And グループ番号() = 3 Then JudgeKinmu = -1\r\n"
                               "'--- スクリプト終わり --\r\n\r\nend function")));
    startUp();
    強制情報更新(true);
    const xl::Range table = named("Time_Table");
    // The loop bounds come from gModel, so this has to follow the refresh above. Day 1 is left as
    // it was.
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 2; d <= gModel.Day_Cnt; ++d)
            table.cell(r, d).setValue(Value((r * 3 + d) % 4 == 0 ? ShiftAbbr(ShiftNoAt(1 + (r + d) % gModel.Type_Cnt))
                                                                 : gSettings.休み記号));
    CollectCurrentStatus(true);
    xlApp->setEnableEvents(true);
    InstallJudgeScript();

    ScriptTab tab;
    tab.resize(1000, 560);
    tab.show();
    tab.スクリプトタブ初期化();
    tab.関数一覧設定();
    QApplication::processEvents();
    ASSERT_TRUE(tab.grab().save(PicturePath(QStringLiteral("script_tab.png"))));
    // Clicked after the first grab, so the two pictures show the same tab before and after an
    // entry is chosen.
    tab.lstReference_Click(19);
    QApplication::processEvents();
    ASSERT_TRUE(tab.grab().save(PicturePath(QStringLiteral("script_tab_reference.png"))));

    // Four rows and four columns past the first member and day, that is the fifth member on the
    // fifth day; selected before either tester is created.
    ASSERT_TRUE(xlSheet->userSelect(xlSheet->cells(rFirstMember + 4, cFirstDay + 4)));
    frmスクリプト関数デバッグ w;
    w.show();
    w.cmdGo_Click();
    w.lstReference->setCurrentRow(19);
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(PicturePath(QStringLiteral("script_function_tester.png"))));

    frm勤務可能判定 f;
    f.show();
    // Automatic judging is off while the three boxes are set; the run starts with the explicit
    // call to cmd開始_Click.
    f.chkAuto->setChecked(false);
    f.cmbInConst[0]->setCurrentIndex(0);
    f.cmbInConst[1]->setCurrentIndex(0);
    // findText matches the whole entry, tab included. Without a match it returns -1, which leaves
    // the box with no selection.
    f.cmbInConst[2]->setCurrentIndex(f.cmbInConst[2]->findText(QStringLiteral("4:\t夜")));
    f.判定勤務色();
    QApplication::processEvents();
    ASSERT_TRUE(f.grab().save(PicturePath(QStringLiteral("feasibility_tester.png"))));
    ui_.allowAnyMsg();
    f.cmd開始_Click();
    // Messages during the run are answered by ui_, so the report is put into a real box here to be
    // grabbed.
    MsgBoxRequest r;
    r.prompt = f.lastReport();
    r.title = QStringLiteral("勤務割り当て可否判定");
    r.width = 500;
    r.height = 600;
    r.text1 = QStringLiteral("割当可");
    r.colour1 = 0xFF0000;
    r.text2 = QStringLiteral("不可:");
    r.colour2 = 0x0000FF;
    frmMsgBox box(r);
    box.show();
    QApplication::processEvents();
    ASSERT_TRUE(box.grab().save(PicturePath(QStringLiteral("feasibility_report.png"))));
    // Undoes InstallJudgeScript, so that no judge stays set for tests that run later in the same
    // process.
    ReleaseScriptCtl();
    SetJudgeScript(nullptr);
}

}  // namespace
}  // namespace ros::test
