// Spot values of the built-ins and one judgement on the ward sample the
// build writes into app/rezevu (period 21 December 2026 to 20 January 2027).
#include "common/state.h"
#include "support/build_paths.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "model/shift_kinds.h"
#include "script/builtins.h"
#include "script/judge_engine.h"
#include "store/connections.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <QFile>

namespace ros::test {
namespace {

// Each test works on its own copy of the sample under tmp_, so the writes in SetUp never reach the
// file the build made. TearDown also runs after a skip or a failed ASSERT in SetUp, so its calls
// have to cope with a connection or script that was never set up.
class WardScriptTest : public StateFixture {
protected:
    void SetUp() override
    {
        resetModel();
        const QString sample = BuildAppDir(u"/rezevu/病棟_30名.mdb");
        if (!QFile::exists(sample)) GTEST_SKIP() << "no ward sample in app/rezevu";
        gPaths.DbPath = tmp_.path();
        gPaths.DbName = QStringLiteral("ward.mdb");
        gPaths.Db_Password = DefaultDbPassword();
        const QString file = CurrentDbFile();
        ASSERT_TRUE(QFile::copy(sample, file));
        // QFile::copy carries the permissions over, so a read-only sample would otherwise give a
        // copy that the PutDt calls below could not change.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString path = file;
        ASSERT_FALSE(OpenCn(path));
        // The period has to be in the database before ReadPrimeData loads it. With December 2026
        // and start day 21, day 1 is 21 December, day 11 is 31 December and day 12 is 1 January
        // 2027; the expected values of both tests rest on this.
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(2026));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(12));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), Value(21));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), Value(21));
        ReadPrimeData();
        作業配列初期化();
        要員設定読込();
    }
    void TearDown() override
    {
        ReleaseScriptCtl();
        SetJudgeScript(nullptr);
        CloseAllCn();
        resetModel();
    }
    static QString eval(const char* name, const char* args, int m, int d, qint32 c)
    {
        return EvaluateBuiltin(QString::fromUtf8(name), QString::fromUtf8(args), QString::number(m),
                               QString::number(d), QString::number(c));
    }
    FakeMainWindow window_;
};

TEST_F(WardScriptTest, SpotValues)
{
    ScriptedUi ui;
    const qint32 first = ShiftNoAt(1);
    // The table below stores only the pointer from constData(), so this array must stay alive and
    // unchanged until the loop is done.
    const QByteArray firstText = QByteArray::number(first);
    // Values that depend on the sample's contents are worked out from the model, the others are
    // fixed by the calendar. The week numbers fit weeks that begin on Sunday, counted on from the
    // week of 1 December without a restart in January: 21 December gives 4, 1 January 5 and Sunday
    // 3 January (day 14) 6. The last row expects back the 4 that the loop passes as the shift.
    const struct {
        const char* name;
        const char* args;
        int m, d;
        QString want;
    } cases[] = {
        {"月日数", "", 1, 1, QStringLiteral("31")},
        {"年", "", 1, 12, QStringLiteral("2027")},
        {"月", "", 1, 12, QStringLiteral("1")},
        {"日", "", 1, 12, QStringLiteral("1")},
        {"曜日", "", 1, 1, QStringLiteral("2")},  // 21 December 2026 is a Monday
        {"週番号", "1", 1, 1, QStringLiteral("4")},
        {"週番号", "1", 1, 12, QStringLiteral("5")},
        {"週番号", "1", 1, 14, QStringLiteral("6")},
        {"ID番号", "", 30, 1, QString::number(MemberIdOf(30))},
        {"グループ番号", "", 2, 1, QString::number(GroupNoOfIndex(2))},
        {"出勤判定", firstText.constData(), 1, 1, IsRestShift(first) ? QStringLiteral("false") : QStringLiteral("true")},
        {"必要人数", firstText.constData(), 1, 3,
         first >= 1 && first <= 32 && ShiftPosOf(first) > 0 ? QString::number(gModel.Require_Table(ShiftPosOf(first), 3))
                                                            : QStringLiteral("0")},
        {"勤務番号", "", 5, 9, QStringLiteral("4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "(" + c.args + ")");
        EXPECT_EQ(eval(c.name, c.args, c.m, c.d, 4), c.want);
    }
    EXPECT_EQ(gModel.Mem_Cnt, 30);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(WardScriptTest, JudgementOnTheWard)
{
    ScriptedUi ui;
    InstallJudgeScript();
    gSettings.UserScriptUse = 1;
    gSettings.UserScriptLang = QStringLiteral("VBScript");
    gSettings.UserScript = QStringLiteral(
        "Function JudgeKinmu()\n  If 月日数() = 31 And 日() = 1 And ID番号() = %1 Then JudgeKinmu = -1\nEnd Function")
                               .arg(MemberIdOf(3));
    // Member 3 on day 12 meets the whole condition, as 1 January lies in a month of 31 days, and
    // -1 becomes the restriction text. Day 13 fails on 日() = 2 and member 4 on the ID; the
    // function then assigns no result, which counts as no restriction.
    EXPECT_EQ(RunJudgeKinmu(1, 3, 12, ShiftNoAt(1)), QStringLiteral("スクリプトによる制限"));
    EXPECT_EQ(RunJudgeKinmu(1, 3, 13, ShiftNoAt(1)), QString());
    EXPECT_EQ(RunJudgeKinmu(1, 4, 12, ShiftNoAt(1)), QString());
    gSettings.UserScriptLang = QStringLiteral("JavaScript");
    gSettings.UserScript = QStringLiteral("function JudgeKinmu() {\n  return 年() == 2027 ? -1 : 0;\n}");
    // The year alone decides here: day 12 is in 2027 and gives -1, day 11 is still 31 December
    // 2026 and gives 0.
    EXPECT_EQ(RunJudgeKinmu(1, 3, 12, ShiftNoAt(1)), QStringLiteral("スクリプトによる制限"));
    EXPECT_EQ(RunJudgeKinmu(1, 3, 11, ShiftNoAt(1)), QString());
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace ros::test
