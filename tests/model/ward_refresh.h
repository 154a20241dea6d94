// The ward sample copied into the test's folder, opened as the current
// database, with the roster workbook built: what the program has after its
// start-up, before the first full refresh.
#pragma once

#include "common/change_keys.h"
#include "support/build_paths.h"
#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/os/value_date.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "support/fake_main_window.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <utility>

#include <gtest/gtest.h>

namespace ros::test {

// The roster in memory, and as the sheet shows it (the rest symbol read as
// an empty cell): one line per member, the days separated by commas.
inline QString memoryRoster()
{
    QString out;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        for (int d = 1; d <= gModel.Day_Cnt; ++d) out += ShiftAbbr(gModel.Time_Table(m, d)) + QLatin1Char(',');
        out += QLatin1Char('\n');
    }
    return out;
}
inline QString sheetRoster()
{
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    QString out;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        for (int d = 1; d <= gModel.Day_Cnt; ++d) {
            QString text = t.cell(m, d).text();
            if (text == gSettings.休み記号) text.clear();
            out += text + QLatin1Char(',');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

// Roster cells by (member ID, date): the kind's No as the sheet shows it
// (0 rest, -1 a text of no kind) or as T_勤務表 stores it.
using CellsById = QMap<std::pair<qint64, QDate>, qint32>;

// The sheet's roster cells of the loaded members and days, by the member
// ID of their row (column B) and their date.
inline CellsById SheetCellsById()
{
    CellsById out;
    const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            out.insert({cellInt(list(r, 1)), gModel.基準開始日付.addDays(d - 1)}, ShiftNoOfAbbr(t.cell(r, d).text()));
    return out;
}

// The stored rows of from..to by member ID and date.
inline CellsById StoredCellsById(const QDate& from, const QDate& to)
{
    CellsById out;
    db::Recordset rs;
    rs.open(OpenedCn(), QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\" FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
            {Value(from), Value(to)});
    for (; !rs.eof(); rs.moveNext())
        out.insert({rs.value(0).toInt64(), ValueDate(rs.value(1))}, static_cast<qint32>(rs.value(2).toInt64()));
    return out;
}

inline QString hex(xl::Color c) { return c < 0 ? QString::number(c) : QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')); }

// Values and colours of the cells of s in rows r1..r2, columns c1..c2
// that show anything, one line each: "R<row>C<column> TAB text", with
// colours "TAB fill TAB font colour" and the thick frame of a reserved cell.
inline void DumpCells(QTextStream& t, xl::Worksheet& s, int r1, int c1, int r2, int c2, bool colours)
{
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const xl::Range cell = s.cells(r, c);
            const QString text = cell.text();
            const xl::CellFormat& f = cell.format();
            const bool thick = f.edges[xl::Top].weight == xl::weight::Thick && f.edges[xl::Top].visible();
            if (text.isEmpty() && (!colours || (f.fill == xl::kNone && !thick))) continue;
            t << 'R' << r << 'C' << c << '\t' << text;
            if (colours) t << '\t' << hex(f.fill) << '\t' << hex(f.fontColor);
            if (thick) t << "\tframe " << hex(f.edges[xl::Top].color);
            t << '\n';
        }
}

// The member rows first..last (1 = the first member) of the roster sheet:
// the member list, the roster and the previous period.
inline QString MemberRowsSnapshot(xl::Worksheet& s, int first, int last)
{
    using namespace ros::book;
    QString out;
    QTextStream t(&out);
    DumpCells(t, s, rFirstMember + first - 1, cId, rFirstMember + last - 1, cLastDay, true);
    DumpCells(t, s, rFirstMember + first - 1, cFirstPrev, rFirstMember + last - 1, cPrevLast, true);
    return out;
}

// Values and colours of the used part of the roster sheet: header rows of
// the days, the member list, the roster, the previous period and its dates,
// and the thick frames of the reserved cells.
inline QString Snapshot(xl::Worksheet& s, int members)
{
    using namespace ros::book;
    QString out;
    QTextStream t(&out);
    DumpCells(t, s, rDate, cFirstDay, rWeekday, cLastDay, false);
    DumpCells(t, s, rWeekday, cFirstPrev, rRokuyo, cLastPrev, false);
    DumpCells(t, s, rFirstMember, cId, rFirstMember + members - 1, cLastDay, true);
    DumpCells(t, s, rFirstMember, cFirstPrev, rFirstMember + members - 1, cPrevLast, true);
    return out;
}

inline QString WardSampleFile() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }

// A flexible-staff condition as T_基本設定 stores it: people on shifts a or
// b on every weekday of the loaded period, all members counted.
inline QString WeekdayFlexText(int people, qint32 a, qint32 b)
{
    QStringList lines;
    for (int i = 0; i <= 7; ++i) {
        QStringList fields;
        for (int d = 1; d <= 31; ++d) {
            const int wd = WeekdayOfDay(d);
            const bool weekday = wd >= 2 && wd <= 6;
            QString v;
            if (weekday && i == 0) v = QString::number(people);
            if (weekday && i == 1) v = QString::number(a);
            if (weekday && i == 2) v = QString::number(b);
            fields << v;
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

class WardRefreshFixture : public StateFixture {
protected:
    // The sample the test works on (the ward unless a fixture says another).
    virtual QString sampleFile() const { return WardSampleFile(); }
    void SetUp() override
    {
        resetModel();
        ChangeFlagsClear();
        // The build writes the sample; without it the test fails, never skips.
        ASSERT_TRUE(QFile::exists(sampleFile())) << "no sample: " << sampleFile().toStdString();
        gPaths.DbPath = tmp_.path();
        gPaths.DbName = QStringLiteral("ward.mdb");
        gPaths.Db_Password = DefaultDbPassword();
        const QString file = CurrentDbFile();
        ASSERT_TRUE(QFile::copy(sampleFile(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QString path = file;
        ASSERT_FALSE(OpenCn(path));
        setMainWindow(&window_);
        ui_.allowAnyMsg();
    }
    void TearDown() override
    {
        setMainWindow(nullptr);
        releaseAll();
    }
    // Workbook, connections, locks, model and change keys gone, as after
    // the program ended.
    void releaseAll()
    {
        SetCloseDbWorkbookHook(nullptr);
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        resetModel();
        ChangeFlagsClear();
    }
    // A period starting on 1 March of a leap year, the previous period
    // shown, reserved cells framed in red.
    void leapMarch()
    {
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(2028));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(3));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), Value(1));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), Value(1));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(-1));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"), Value(3));
    }
    // Stored rows of February 2028 for the first members: a fixed pattern.
    void storeFebruary(int members = 5)
    {
        db::Recordset ids;
        ids.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"並び順\", \"ID\" LIMIT ?1"), {Value(members)});
        int m = 0;
        for (; !ids.eof(); ids.moveNext(), ++m)
            for (int d = 1; d <= 29; ++d)
                Cn().execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                                            "VALUES (?1, ?2, ?3, 0, 0)"),
                             {ids.value(0), Value(QStringLiteral("2028-02-%1").arg(d, 2, 10, QLatin1Char('0'))),
                              Value((d + m) % 7)});
    }
    // The ward's creation settings before the sample adjusted the work days,
    // exchanged rests and used its stored months: for tests whose subject
    // needs what those would mend (members off plan, long rest runs, open
    // cells beside a member).
    void withoutSampleAdjustments()
    {
        for (const char* column : {"勤務日数調整", "最適化休み回数", "初期値使用", "過去累計使用"})
            PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(column), Value(0));
    }
    // The ward with the tolerance of the planned days from the third cycle
    // (the factory value) in place of the first: its month asks every
    // planned day, so a cycle may then fail and the run retry, and the
    // day limits are judged without the tolerance on a first cycle.
    void toleranceFromThirdCycle() { PutDt(QStringLiteral("T_設定値"), QStringLiteral("許容適用再試行回数"), Value(3)); }
    // The ward without its forbidden sequence (夜明公夜): with it a 夜 whose
    // chain would run into another 夜 is refused, and the ward's passes no
    // longer end on rest runs over a limit of one day; tests that need such
    // runs leave it out.
    void withoutForbiddenSequence() { Cn().execute(QStringLiteral("DELETE FROM \"T_KinsiPattern\"")); }
    // What the start-up does before the first refresh.
    void startUp()
    {
        OpenRosterWorkbook();
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
    }
    // Every kind and the rest in turn over the roster on the sheet (the
    // reserved cells left as they are when keepReserved), read back and
    // painted by a second refresh.
    void kindsInTurn(bool keepReserved)
    {
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                if (!keepReserved || gModel.Reserve_Flag(r, d) == 0)
                    table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
        強制情報更新(false);
    }
    // The ward as the program leaves it ready for a run: a log folder, the
    // start-up, the information refreshed and the repeatable series -1.
    void startWard()
    {
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        強制情報更新(false);
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
        gRun.乱数系列 = -1;
    }
    // A statement on the current database (the refresh closes the
    // connections at its end; they open again on use).
    void sql(const QString& text, const db::Params& p = {})
    {
        ASSERT_FALSE(OpenCn());
        Cn().execute(text, p);
    }
    // Conditions after a run that each repair of 作成後の個別調整 has work
    // for: flexPeople on the flexible shifts of each weekday, groupMinimum
    // night shifts for each leader, a minimum count of 遅番, a priority
    // group of 日勤, three tries each and one member's planned hours up;
    // the roster read back from the sheet.
    void giveRepairsWork(int flexPeople = 6, int groupMinimum = 3)
    {
        const qint32 leaders = GroupNoOfIndex(1);
        sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"回数下限\" = 3 WHERE \"勤務名\" = '遅番'"));
        sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"優先GRP\" = ?1 WHERE \"勤務名\" = '日勤'"), {Value(QString::number(leaders))});
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_勤務回数下限"),
              Value(ShiftAbbr(ShiftNoOfName(QStringLiteral("夜勤"))) + QStringLiteral("\t") + QString::number(leaders) +
                    QStringLiteral("\t") + QString::number(groupMinimum)));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_0"),
              Value(WeekdayFlexText(flexPeople, ShiftNoOfName(QStringLiteral("早番")), ShiftNoOfName(QStringLiteral("日勤")))));
        for (const char* key : {"フレックス試行回数", "勤務下限Grp試行回数", "優先割当試行回数"})
            PutDt(QStringLiteral("T_基本設定"), QString::fromUtf8(key), Value(3));
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to, false, true);
        sql(QStringLiteral("UPDATE \"T_名簿\" SET \"予定総勤務時間\" = ?1 WHERE \"ID\" = ?2"),
            {Value(qint64(gModel.Member_Hours[4]) + 16), Value(MemberIdOf(4))});
    }
    xl::Worksheet& sheet() { return *xlSheet; }
    xl::Range named(const char* n) { return xlBook->name(QString::fromUtf8(n)); }

    FakeMainWindow window_;
    ScriptedUi ui_;
};

}  // namespace ros::test
