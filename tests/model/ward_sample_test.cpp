// ReadPrimeData on the ward sample the build writes into app/rezevu, copied
// into the test's folder with its period moved to 21 December (as the
// operation settings would move it).
#include "common/state.h"
#include "support/build_paths.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "platform/db/recordset.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "model/shift_kinds.h"
#include "store/connections.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "support/fake_main_window.h"
#include "support/workplace_fixture.h"

#include <QFile>

using namespace ros;
using namespace ros::test;

namespace {

// Loads a private copy of the sample through the global gPaths and gModel, so every test built on
// this fixture starts from a reset model and an open connection to that copy.
class WardSampleTest : public StateFixture {
protected:
    void SetUp() override
    {
        resetModel();
        const QString sample = BuildAppDir(u"/rezevu/病棟_30名.mdb");
        // The build writes the sample; without it the test fails, never skips.
        ASSERT_TRUE(QFile::exists(sample)) << "no ward sample: " << sample.toStdString();
        // Set before CurrentDbFile() is asked, which takes no argument; the same file is then the
        // target of the copy and the one opened.
        gPaths.DbPath = tmp_.path();
        gPaths.DbName = QStringLiteral("ward.mdb");
        gPaths.Db_Password = DefaultDbPassword();
        const QString file = CurrentDbFile();
        ASSERT_TRUE(QFile::copy(sample, file));
        // QFile::copy carries the source's permissions over, so a read-only sample would give a
        // copy that the PutDt calls below could not write.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString path = file;
        // OpenCn returns false on success, hence ASSERT_FALSE.
        ASSERT_FALSE(OpenCn(path));
        // Year, month and day are stored separately; together they give a start of 21 December
        // 2026.
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(2026));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(12));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), Value(21));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), Value(21));
    }
    // GoogleTest also runs this after a failed assertion in SetUp, so the connections and the
    // global model are cleaned up then too.
    void TearDown() override
    {
        CloseAllCn();
        resetModel();
    }
    // A column of a statement's rows.
    std::vector<qint32> column(const QString& sql)
    {
        std::vector<qint32> out;
        db::Recordset rs;
        rs.open(Cn(), sql);
        // Reads only the first column, in the order of the statement; no rows give an empty
        // vector.
        for (; !rs.eof(); rs.moveNext()) out.push_back(static_cast<qint32>(cellInt(rs.value(0))));
        return out;
    }
    // Lives as long as the fixture object, so it still exists while TearDown runs.
    FakeMainWindow window_;
};

}  // namespace

TEST_F(WardSampleTest, LoadsTheWard)
{
    ReadPrimeData();
    作業配列初期化();
    要員設定読込();
    const RosterModel& m = gModel;
    EXPECT_FALSE(gFlags.StopFlag);

    std::vector<qint32> kinds;
    for (int i = 1; i <= m.Type_Cnt; ++i) kinds.push_back(ShiftNoAt(i));
    // A kind with order 2 and No 3 sorts at 203; one without an order counts as 0 and sorts by its
    // No alone, so No 5 comes before order 1, No 1 (101).
    EXPECT_EQ(kinds, column(QStringLiteral("SELECT \"No\" FROM \"T_勤務種別表\" ORDER BY COALESCE(\"並び順\", 0) * 100 + \"No\"")));
    // Two empty lists would also compare equal; the fixed count rules that out.
    EXPECT_EQ(m.Type_Cnt, 8);

    std::vector<qint32> members;
    for (int i = 1; i <= m.Mem_Cnt; ++i) members.push_back(MemberIdOf(i));
    // Unlike the kinds, members without an order go last (9999999), then by ID; an empty 除外 counts
    // as not excluded.
    EXPECT_EQ(members, column(QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0"
                                             " ORDER BY COALESCE(\"並び順\", 9999999), \"ID\"")));
    EXPECT_EQ(m.Mem_Cnt, 30);

    EXPECT_EQ(m.基準開始日付, QDate(2026, 12, 21));
    EXPECT_EQ(m.終了日付, QDate(2027, 1, 20));
    EXPECT_EQ(m.Day_Cnt, 31);
    // 21 to 31 December are days 1 to 11, so day 12 is 1 January; 20 more days up to the 20th make
    // 31.
    EXPECT_EQ(DateOfDay(12), QDate(2027, 1, 1));
    EXPECT_GT(m.Require_Table(0, 1), 0);

    // Compares the whole list, so an added, lost or moved line fails; the rate is 567 / 568 = 99.8
    // %.
    EXPECT_EQ(LogLines(QStringLiteral("log_analyze.txt")), (QStringList{
                                  QStringLiteral("作成時間上限\t30 分"),
                                  QStringLiteral("自動再挑戦\tTrue"),
                                  QStringLiteral("試行回数\t10"),
                                  // the month asks every planned day: the tolerance from the first cycle
                                  QStringLiteral("許容適用再試行回数\t1"),
                                  QStringLiteral("経過表示\t1"),
                                  QStringLiteral("過去参照スパン\t3 ヶ月"),
                                  QStringLiteral("進行状況表示\t0"),
                                  // the sample uses its stored months and adjusts the work days
                                  QStringLiteral("初期値使用\tTrue"),
                                  QStringLiteral("過去累計使用\tTrue"),
                                  QStringLiteral("確保優先\t2"),
                                  QStringLiteral("勤務日数調整\tTrue"),
                                  QStringLiteral("月日数\t31 日"),
                                  QStringLiteral("基準開始日付\t2026/12/21"),
                                  QStringLiteral("作成開始日付\t2026/12/21"),
                                  QStringLiteral("勤務種別\t8 種"),
                                  QStringLiteral("メンバー数\t30 人"),
                                  QStringLiteral("要求人員数\t567 人"),
                                  QStringLiteral("可働人員数\t568 人"),
                                  QStringLiteral("人員要求率\t99.8 %"),
                                  QStringLiteral("組合せ禁止\t1 個"),
                                  QStringLiteral("組合せ必須\t1 個"),
                              }));
    // The logged 確保優先 is also the stored value.
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("確保優先")), Value(2));
}
