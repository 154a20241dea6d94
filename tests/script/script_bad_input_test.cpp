// The script windows on input they must survive: reference files missing,
// empty or in either encoding, a workplace without members or shift kinds,
// an ID no member has, an empty rest symbol; and nothing stored unless the
// tab is saved.
#include "common/state.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/model_load.h"
#include "platform/os/encoding.h"
#include "script/judge_engine.h"
#include "script/script_tab_ui.h"
#include "script/script_testers_ui.h"
#include "store/settings.h"
#include "support/scripted_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace ros::test {
namespace {

using namespace book;

// The start-up stands in open() instead of SetUp(), so a test can first change the database that
// the model is loaded from, as NoMembersAndNoShiftKinds does with its two DELETEs. No reference
// file is put in place here; a test that wants one writes it.
class ScriptBadInputTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        // Opening a QFile for writing does not create folders, so writeReference() would fail
        // without this one.
        QDir().mkpath(path(QStringLiteral("parts")));
    }
    void TearDown() override
    {
        ReleaseScriptCtl();
        WardRefreshFixture::TearDown();
    }
    // Call it once the tables hold what the test wants: it loads the model first, then collects
    // the roster from the sheet, and switches the sheet's events on last.
    void open()
    {
        startUp();
        強制情報更新(true);
        CollectCurrentStatus(true);
        xlApp->setEnableEvents(true);
    }
    // The file is closed by the destructor on return, so the bytes are on disk before a window
    // reads them. A failed ASSERT leaves this helper alone, not the calling test.
    void writeReference(const QByteArray& bytes)
    {
        QFile f(path(QStringLiteral("parts/script-functions.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Runs the same file through both readers, the function tester's constructor and the tab's 関数一覧設定,
// and expects the same number of entries from each.
TEST_F(ScriptBadInputTest, ReferenceFilesOfEveryKind)
{
    open();
    // Two lines start at the margin and open an entry; the indented ones, one with half-width and
    // one with full-width blanks, belong to the entry above. That makes the 2 entries expected
    // below.
    const QString text = QStringLiteral("前日勤務(1)\r\n  引数：何日前\r\n翌日勤務(1)\r\n　戻り値：勤務番号\r\n");
    const struct {
        const char* what;
        bool write;
        QByteArray bytes;
        int entries;
    } cases[] = {
        {"missing", false, {}, 0},
        {"empty", true, {}, 0},
        {"CP932", true, enc::toCp932(text), 2},
        {"UTF-8", true, text.toUtf8(), 2},
        {"UTF-8 with a byte-order mark", true, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), 2},
    };
    ScriptedUi ui;  // no file here is worth a message
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in each round, so a case that writes nothing does not find the file of the case
        // before it.
        QFile::remove(path(QStringLiteral("parts/script-functions.txt")));
        if (c.write) writeReference(c.bytes);
        frmスクリプト関数デバッグ w;
        ASSERT_EQ(w.lstReference->count(), c.entries);
        ScriptTab tab;
        tab.スクリプトタブ初期化();
        tab.関数一覧設定();
        ASSERT_EQ(tab.lstReference->count(), c.entries);
        // With an empty list item(1) would be a null pointer, so the texts are compared just for
        // the cases with entries.
        if (c.entries) {
            EXPECT_EQ(w.lstReference->item(1)->text(), QStringLiteral("翌日勤務(1)"));
            // The text ends in CR LF, which gives the last entry one more line break than its own
            // lines have.
            EXPECT_EQ(tab.scriptFuncList().at(1), QStringLiteral("翌日勤務(1)\r\n　戻り値：勤務番号\r\n\r\n"));
        }
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ScriptBadInputTest, NoMembersAndNoShiftKinds)
{
    // The rows must go before open(), which fills gModel from these tables.
    sql(QStringLiteral("DELETE FROM \"T_名簿\""));
    sql(QStringLiteral("DELETE FROM \"T_勤務種別表\""));
    open();
    ASSERT_EQ(gModel.Mem_Rows, 0);
    ASSERT_EQ(gModel.Type_Cnt, 0);
    ScriptedUi ui;
    ui.allowAnyMsg();
    frmスクリプト関数デバッグ w;
    // The one entry left is the leading one that stands before the members, and in the third box
    // the rest entry before the shift kinds. The tab's boxes have no such entry and are therefore
    // empty below.
    EXPECT_EQ(w.cmbInConst[0]->count(), 1);
    EXPECT_EQ(w.cmbInConst[2]->count(), 1);
    w.cmdGo_Click();
    EXPECT_EQ(w.txtOut->text(), QString()) << "翌日勤務 of no member";
    frm勤務可能判定 f;
    f.cmd開始_Click();
    EXPECT_EQ(f.lastReport().count(QStringLiteral("\r\n")), 4) << "the heading alone";
    ScriptTab tab;
    tab.スクリプトタブ初期化();
    EXPECT_EQ(tab.cmbParameter[0]->count(), 0);
    EXPECT_EQ(tab.cmbParameter[2]->count(), 0);
}

TEST_F(ScriptBadInputTest, AnIdNoMemberHasAndAnEmptyRestSymbol)
{
    open();
    ScriptedUi ui;
    ui.allowAnyMsg();
    frm勤務可能判定 f;
    f.chkAuto->setChecked(false);
    // Written in the picker's own form, number, colon, tab, name, so the number is read from it as
    // from a real entry; finding no such member, the report falls back to all of them.
    f.cmbInConst[0]->addItem(QStringLiteral("99999:\t誰か"));
    f.cmbInConst[0]->setCurrentIndex(f.cmbInConst[0]->count() - 1);
    f.cmd開始_Click();
    EXPECT_EQ(f.lastReport().count(QStringLiteral("\r\n")), 4 + gModel.Mem_Cnt) << "every member";

    // The test run passes an ID no member has on as -1: the member's
    // built-ins report their call error, the rest of the script runs.
    ScriptTab tab;
    tab.スクリプトタブ初期化();
    tab.Opt[1]->setChecked(true);
    // Qt emits no clicked signal for setChecked(), so the handler is called by hand.
    tab.Opt_Click(1);
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu(){ return 日() == 1 ? -1 : 0; }"));
    tab.cmbParameter[0]->addItem(QStringLiteral("99999"));
    tab.cmbParameter[0]->setCurrentIndex(tab.cmbParameter[0]->count() - 1);
    tab.cmbParameter[1]->setCurrentIndex(0);
    // This fixture does not install the judgement script in SetUp(), so it is done here, before
    // the first test run.
    InstallJudgeScript();
    size_t before = ui.messages().size();
    tab.cmdRun_Click();
    ASSERT_EQ(ui.messages().size(), before + 1);
    EXPECT_TRUE(ui.messages().back().prompt.endsWith(QStringLiteral("スクリプトによる制限")));
    tab.txtMsg->setPlainText(QStringLiteral("function JudgeKinmu(){ var id = ID番号(); return 0; }"));
    before = ui.messages().size();
    tab.cmdRun_Click();
    // The run may show more than one box; the first new one, at index before, must be the
    // built-in's error.
    ASSERT_GT(ui.messages().size(), before);
    EXPECT_TRUE(ui.messages().at(before).title.startsWith(QStringLiteral("関数エラー")));

    // An empty rest symbol: an empty cell still selects the rest entry.
    gSettings.休み記号.clear();
    // Member 3 on day 4, the cell selected below as rFirstMember + 2 and cFirstDay + 3. The window
    // is built afterwards, so its rest entry already carries the empty symbol.
    named("Time_Table").cell(3, 4).setValue(Value(QString()));
    frmスクリプト関数デバッグ w;
    ASSERT_TRUE(xlSheet->userSelect(xlSheet->cells(rFirstMember + 2, cFirstDay + 3)));
    EXPECT_EQ(w.cmbInConst[0]->currentIndex(), 3);
    EXPECT_EQ(w.cmbInConst[2]->currentIndex(), 0);
    EXPECT_EQ(w.cmbInConst[2]->currentText(), QStringLiteral("0:\t"));
    EXPECT_EQ(w.lbl略称->text(), QString());
}

TEST_F(ScriptBadInputTest, NothingIsStoredWithoutTheSave)
{
    open();
    // The columns start as null, so a null read back at the end shows that nothing wrote to them.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"), Value::null());
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value::null());
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value::null());
    {
        // The tab lives in a block of its own: it is destroyed before the columns are read, which
        // covers a store on closing as well as one on editing.
        ScriptTab tab;
        tab.スクリプトタブ初期化();
        tab.txtMsg->insertPlainText(QStringLiteral("x"));
        tab.ChkNoUse->setChecked(false);
        tab.ChkNoUse_Click();
    }
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")).isNull());
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang")).isNull());
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse")).isNull());
}

}  // namespace
}  // namespace ros::test
