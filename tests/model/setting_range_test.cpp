// Stored settings outside what their variables hold are read as the
// nearest value inside, logged and told once, and left in the database.
#include "common/state.h"
#include "model/prime_loader.h"
#include "store/settings.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/ward_data.h"
#include "support/workplace_fixture.h"

#include <cfloat>
#include <functional>
#include <limits>

using namespace ros;
using namespace ros::test;

namespace {

class SettingRangeTest : public WorkplaceFixture {
protected:
    SettingRangeTest() { fillWard(cn()); }
    FakeMainWindow window_;
};

std::vector<MsgBoxRequest> rangeBoxes(const ScriptedUi& ui)
{
    std::vector<MsgBoxRequest> out;
    for (const MsgBoxRequest& m : ui.messages())
        if (m.title == QStringLiteral("設定値の範囲")) out.push_back(m);
    return out;
}

}  // namespace

TEST_F(SettingRangeTest, EveryRangedSettingIsBroughtIntoRangeAndToldOnce)
{
    struct Case {
        const char* table;
        const char* column;
        Value stored;
        double used;
        std::function<double()> loaded;
        const char* told;  // "column = stored" as the box and the log name it
    } cases[] = {
        {"T_設定値", "透明度", Value(999), 255, [] { return gSettings.透明度; }, "透明度 = 999"},
        {"T_設定値", "EXCEL_ZOOM", Value(40000), 32767, [] { return gSettings.EXCEL_ZOOM; }, "EXCEL_ZOOM = 40000"},
        {"T_基本設定", "基点曜日", Value(-40000), -32768, [] { return gSettings.基点曜日; }, "基点曜日 = -40000"},
        {"T_設定値", "最小勤務時間", Value(70000), 32767, [] { return gSettings.最小勤務時間; }, "最小勤務時間 = 70000"},
        {"T_設定値", "試行回数", Value(1e12), 2147483647.0, [] { return gSettings.試行回数; }, "試行回数 = "},
        {"T_基本設定", "ベストシフト", Value(-3e9), -2147483648.0, [] { return gSettings.ベストシフト; }, "ベストシフト = "},
        {"T_設定値", "許容適用再試行回数", Value(QStringLiteral("99999999999")), 2147483647.0,
         [] { return gSettings.許容適用再試行回数; }, "許容適用再試行回数 = 99999999999"},
        {"T_設定値", "作成時間上限", Value(1e300), FLT_MAX, [] { return gSettings.作成時間上限; }, "作成時間上限 = "},
    };
    // Written as they stand, past the checks of the program's own writes.
    const auto store = [&](const char* table, const char* column, const Value& v) {
        exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?1").arg(QString::fromUtf8(table), QString::fromUtf8(column)), {v});
    };
    for (const Case& c : cases) store(c.table, c.column, c.stored);

    ScriptedUi ui;
    ui.allowAnyMsg();
    ReadPrimeData();
    EXPECT_FALSE(gFlags.StopFlag);
    for (const Case& c : cases) EXPECT_EQ(c.loaded(), c.used) << c.column;

    // One box names every setting; log.txt has a line for each.
    auto boxes = rangeBoxes(ui);
    ASSERT_EQ(boxes.size(), 1u);
    const QString log = LogText(QStringLiteral("log.txt"));
    for (const Case& c : cases) {
        EXPECT_TRUE(boxes[0].prompt.contains(QString::fromUtf8(c.told))) << c.column;
        EXPECT_TRUE(log.contains(QStringLiteral("設定値読込: %1.%2").arg(QString::fromUtf8(c.table), QString::fromUtf8(c.told))))
            << c.column;
        // The database keeps what was stored.
        EXPECT_EQ(GetDt(QString::fromUtf8(c.table), QString::fromUtf8(c.column)).toReal(), c.stored.toReal()) << c.column;
    }
    EXPECT_TRUE(boxes[0].prompt.contains(QStringLiteral("255 を使用")));

    // The loader runs again and again: the same values are not told again;
    // a new value is.
    ReadPrimeData();
    ReadPrimeData();
    EXPECT_EQ(rangeBoxes(ui).size(), 1u);
    store("T_設定値", "透明度", Value(-5));
    ReadPrimeData();
    boxes = rangeBoxes(ui);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(gSettings.透明度, 0);
    EXPECT_TRUE(boxes[1].prompt.contains(QStringLiteral("透明度 = -5")));
    EXPECT_FALSE(boxes[1].prompt.contains(QStringLiteral("EXCEL_ZOOM")));
}

TEST_F(SettingRangeTest, ValuesAtTheEdgesOfTheirRangesAreTakenAsTheyAre)
{
    put("T_設定値", "透明度", Value(0));
    put("T_設定値", "EXCEL_ZOOM", Value(32767));
    put("T_基本設定", "基点曜日", Value(-32768));
    ScriptedUi ui;
    ReadPrimeData();
    EXPECT_EQ(gSettings.透明度, 0);
    EXPECT_EQ(gSettings.EXCEL_ZOOM, 32767);
    EXPECT_EQ(gSettings.基点曜日, -32768);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SettingRangeTest, AnOutOfRangeValueIsStillToldWhenALaterSettingFails)
{
    put("T_設定値", "透明度", Value(300));
    put("T_基本設定", "休み記号", Value::null());
    ScriptedUi ui;
    ui.allowAnyMsg();
    EXPECT_THROW(ReadPrimeData(), RosError);
    ASSERT_EQ(rangeBoxes(ui).size(), 1u);
    EXPECT_TRUE(rangeBoxes(ui)[0].prompt.contains(QStringLiteral("透明度 = 300")));
}

// The condition loader's whole numbers never wrap: beyond 32 bits they read
// as the nearest whole number, with a log line; inside, as they are.
TEST(SettingWholeTest, ValuesBeyondThirtyTwoBitsAreTakenAtTheNearestEnd)
{
    const struct {
        Value stored;
        qint32 want;
    } cases[] = {
        {Value(5000000000.0), std::numeric_limits<qint32>::max()},
        {Value(-5000000000.0), std::numeric_limits<qint32>::min()},
        {Value(QStringLiteral("4294967297")), std::numeric_limits<qint32>::max()},
        {Value(2147483647.0), std::numeric_limits<qint32>::max()},
        {Value(-2147483648.0), std::numeric_limits<qint32>::min()},
        {Value(2.5), 2},
        {Value(-7), -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toText().toStdString());
        EXPECT_EQ(SettingWhole(c.stored, QStringLiteral("勤務日数調整")), c.want);
    }
}
