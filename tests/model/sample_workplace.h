// A sample workplace for the roster workbook's tests and benchmark: a
// keyed workplace database with a May 2026 period, seven shift kinds, daily
// staffing requirements and the holidays of Golden Week, and the program's
// side of a refresh (member list, Member_Cnt, the roster as abbreviations,
// the previous period) written into the workbook. No test framework here.
#pragma once

#include "common/state.h"
#include "common/colour_codes.h"
#include "platform/os/jdate.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/upgrade.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace ros::test {

// One row for T_勤務種別表. A dayValue of 0 marks the kinds that are not work, colour is a code that
// ColorCodeToRgb resolves, and an empty start or end is stored as null. The texts are UTF-8 and
// must be read with fromUtf8.
struct SampleKind {
    int no;
    const char* name;
    const char* abbr;
    double dayValue;
    double hours;
    int colour;
    const char* start;
    const char* end;
};

// Both the database and the colouring of the previous period read this one list, so abbreviations
// and colours agree. The list order becomes 並び順. The reference stays valid because the vector is
// static.
inline const std::vector<SampleKind>& sampleKinds()
{
    static const std::vector<SampleKind> k = {
        {1, "日勤", "日", 1, 8, 15, "08:30:00", "17:30:00"},  {2, "早番", "早", 1, 8, 18, "07:00:00", "16:00:00"},
        {3, "遅番", "遅", 1, 8, 34, "11:00:00", "20:00:00"},  {4, "夜勤", "夜", 1, 16, 36, "16:30:00", "09:30:00"},
        {5, "明け", "明", 0, 0, 23, "", ""},                  {6, "有休", "有", 0, 0, 37, "", ""},
        {7, "研修", "研", 1, 8, 42, "09:00:00", "17:00:00"},
    };
    return k;
}

// Must stay the same text as the rest entries in sampleShift's pattern, or the rest days would not
// be found when they are coloured.
inline QString sampleRestSymbol() { return QStringLiteral("休"); }

// The workplace database file, keyed with gPaths.Db_Password, made current.
inline void makeSampleWorkplace(const QString& folder, int days = 31)
{
    gPaths.DbPath = folder;
    gPaths.DbName = QStringLiteral("shift_db.mde");
    gPaths.BaseDbPath = folder;
    gPaths.DbNameOrg = gPaths.DbName;
    if (gPaths.Db_Password.isEmpty()) gPaths.Db_Password = QStringLiteral("pw");
    // Connections are closed before the old file is removed, so that none still refers to it; the
    // open below then creates a new database.
    CloseAllCn();
    const QString file = QDir(folder).filePath(gPaths.DbName);
    QFile::remove(file);
    db::Connection cn;
    cn.open(file, gPaths.Db_Password, db::OpenMode::CreateIfMissing);
    schema::createWorkplace(cn);
    cn.begin();
    // A 30-day period starts on 1 April, a 31-day one on 1 May.
    const QDate start = days == 30 ? QDate(2026, 4, 1) : QDate(2026, 5, 1);
    cn.execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = ?, \"作成月\" = ?, \"基準開始日\" = 1, \"月日数\" = ?"),
               {Value(start.year()), Value(start.month()), Value(days)});
    cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"休み記号\" = ?, \"休み色\" = 39"), {Value(sampleRestSymbol())});
    cn.execute(QStringLiteral("DELETE FROM \"T_勤務種別表\""));
    int order = 0;
    for (const SampleKind& k : sampleKinds())
        cn.execute(QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\", \"勤務時間\", \"色\", \"並び順\","
                                  " \"開始時刻\", \"終了時刻\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {Value(k.no), Value(QString::fromUtf8(k.name)), Value(QString::fromUtf8(k.abbr)), Value(k.dayValue),
                    Value(k.hours), Value(k.colour), Value(++order),
                    *k.start ? Value(QStringLiteral("1899-12-30 ") + QString::fromUtf8(k.start)) : Value::null(),
                    *k.end ? Value(QStringLiteral("1899-12-30 ") + QString::fromUtf8(k.end)) : Value::null()});
    cn.execute(QStringLiteral("DELETE FROM \"T_Work_要員\""));
    cn.execute(QStringLiteral("DELETE FROM \"T_休日リスト\""));
    const QList<QDate> holidays = {QDate(2026, 5, 3), QDate(2026, 5, 4), QDate(2026, 5, 5), QDate(2026, 5, 6),
                                   QDate(2026, 4, 29)};
    // Runs parallel to the dates above: the index found for a date also picks its name, so both
    // lists must keep the same order.
    const QStringList holidayNames = {QStringLiteral("憲法記念日"), QStringLiteral("みどりの日"), QStringLiteral("こどもの日"),
                                      QStringLiteral("振替休日"), QStringLiteral("昭和の日")};
    for (int d = 1; d <= days; ++d) {
        const QDate date = start.addDays(d - 1);
        const bool weekend = date.dayOfWeek() >= 6;
        const int h = int(holidays.indexOf(date));
        // Each tuple is kind number, weekday count and count for weekends and holidays. Monday 4
        // May is in the holiday list, so kind 1 needs 3 people that day instead of 5.
        for (const auto& [no, weekday, holiday] : {std::tuple{1, 5, 3}, std::tuple{2, 2, 2}, std::tuple{3, 2, 2},
                                                   std::tuple{4, 2, 2}})
            cn.execute(QStringLiteral("INSERT INTO \"T_Work_要員\" (\"No\", \"日\", \"人数\") VALUES (?, ?, ?)"),
                       {Value(no), Value(d), Value(weekend || h >= 0 ? holiday : weekday)});
        // QDate numbers Monday 1 to Sunday 7; the remainder plus 1 turns that into Sunday 1 to
        // Saturday 7. 休日 is 1 for Sundays and listed holidays but 0 for an ordinary Saturday,
        // although Saturdays use the lower staffing above.
        cn.execute(QStringLiteral("INSERT INTO \"T_休日リスト\" (\"日\", \"d\", \"w\", \"休日\", \"祝日名\") VALUES (?, ?, ?, ?, ?)"),
                   {Value(d), Value(date), Value(date.dayOfWeek() % 7 + 1), Value(date.dayOfWeek() == 7 || h >= 0 ? 1 : 0),
                    h >= 0 ? Value(holidayNames[h]) : Value::null()});
    }
    cn.commit();
}

inline QString sampleMemberName(int m)
{
    static const QStringList family = {QStringLiteral("佐藤"), QStringLiteral("鈴木"), QStringLiteral("高橋"),
                                       QStringLiteral("田中"), QStringLiteral("伊藤"), QStringLiteral("渡辺"),
                                       QStringLiteral("山本"), QStringLiteral("中村"), QStringLiteral("小林"),
                                       QStringLiteral("加藤"), QStringLiteral("吉田"), QStringLiteral("山田"),
                                       QStringLiteral("佐々木"), QStringLiteral("山口"), QStringLiteral("松本")};
    static const QStringList given = {QStringLiteral("美咲"), QStringLiteral("健太"), QStringLiteral("陽子"),
                                      QStringLiteral("翔"),   QStringLiteral("由美"), QStringLiteral("大輔"),
                                      QStringLiteral("恵"),   QStringLiteral("直樹")};
    // With 15 family and 8 given names stepped at different rates, a full name first repeats after
    // 120 members. Members 1 and 16 share the family name but take given names 3 and 0.
    return family[(m - 1) % family.size()] + QStringLiteral("　") + given[(m * 3) % given.size()];
}

// The abbreviation of member m on day d: nights followed by "明" and a rest.
inline QString sampleShift(int m, int d)
{
    static const char* pattern[] = {"日", "日", "早", "遅", "休", "夜", "明", "休", "日", "早",
                                    "遅", "日", "休", "日", "夜", "明", "休", "早", "日", "遅"};
    if (m % 7 == 3 && d == 12) return QStringLiteral("有");
    if (m % 9 == 1 && d == 20) return QStringLiteral("研");
    // Each member starts three steps further into the 20-day pattern. Member 1 begins at index 4,
    // a rest, and goes on with 夜, 明 and 休 on days 2 to 4.
    return QString::fromUtf8(pattern[(m * 3 + d) % 20]);
}

// The program's side of a refresh, as the member-list writer, the
// abbreviation writer and the colouring do it.
inline void fillSampleRoster(xl::Workbook& b, int members, int days)
{
    using namespace book;
    xl::Worksheet& s = b.sheet(sRoster());
    xl::Application& app = b.application();
    b.name(QStringLiteral("Member_Cnt")).setValue(Value(members));
    Array2<Value> list(members, 2), roster(members, days), prev(members, 31);
    for (int m = 1; m <= members; ++m) {
        list(m, 1) = Value(100 + m);
        list(m, 2) = Value(sampleMemberName(m));
        for (int d = 1; d <= days; ++d) roster(m, d) = Value(sampleShift(m, d));
        // Day numbers 12 to 42 are used here. The pattern wraps beyond its 20 steps, and columns 1
        // and 9 fall on the special days 12 and 20.
        for (int j = 1; j <= 31; ++j) prev(m, j) = Value(sampleShift(m, j + 11));
    }
    b.name(QStringLiteral("List_要員配置表")).setValues(list);
    b.name(QStringLiteral("Time_Table")).setValues(roster);
    b.name(QStringLiteral("先月_結果")).setValues(prev);
    b.name(QStringLiteral("先月_月")).setValue(Value(4));
    Array2<Value> prevDays(2, 31);
    for (int j = 1; j <= 31; ++j) {
        // Column 31 is 30 April and column 2 is 1 April. Column 1 would be 31 March, so the month
        // test leaves it empty. The dates count back from 1 May whatever days is.
        const QDate d = QDate(2026, 5, 1).addDays(j - 32);
        if (d.month() != 4) continue;
        prevDays(1, j) = Value(d);
        prevDays(2, j) = Value(jdate::weekdayShort(d));
    }
    b.name(QStringLiteral("先月_日")).setValues(prevDays);
    // The macros run after the roster has been written, so that there are abbreviations and rest
    // symbols to colour.
    for (const char* m : {"勤務色置換", "休み色置換"}) app.run(RosterMacroRef(QString::fromUtf8(m)));
    // The previous period coloured as the program colours it: one
    // whole-cell Replace with a format per kind.
    const xl::Range past = b.name(QStringLiteral("先月_結果")).resize(members, 31);
    for (const SampleKind& k : sampleKinds()) {
        xl::FormatPatch fmt;
        fmt.fill = ColorCodeToRgb(k.colour);
        fmt.fontColor = xl::rgb(0, 0, 0);
        past.replace(QString::fromUtf8(k.abbr), QString(), xl::Range::FindOptions(), &fmt);
    }
    // The rest symbol is not among the sample kinds, so the loop above does not reach it and it
    // needs a pass of its own.
    xl::FormatPatch rest;
    rest.fill = ColorCodeToRgb(39);
    past.replace(sampleRestSymbol(), QString(), xl::Range::FindOptions(), &rest);
    s.calculate();
}

}  // namespace ros::test
