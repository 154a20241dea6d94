// Workplace databases made from readable sources: the empty workplace the
// program ships (factory values) and the sample workplaces of the folder
// rezevu. A source is a JSON object (see data/samples/README.md):
// "settings" (table → column → value, written into the single row),
// "rows" (table → list of row objects; a row whose key exists is
// updated), and for a sample "file" (its path under the program folder)
// and "requirements": "fromDayKinds" (the day-by-day staffing of the
// period made from T_休平日要人数 and the day kinds).
#pragma once

#include "platform/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ros::schema {

// Write a source into an open workplace database.
void applySource(db::Connection& cn, const QJsonObject& source);
// Rebuild T_休日リスト for the period of T_PrimeData from 固定休 and
// T_祝日表 (one row per day of the period).
void buildHolidayList(db::Connection& cn);
// T_Work_要員 of the period from T_休平日要人数 by day kind (指定区分 1:
// workday / holiday, 2: weekday with 休日 for holidays).
void buildRequirements(db::Connection& cn);

// Make one database at target from the delivered source and, for a sample,
// its own source (null: the empty workplace, whose period is emptyPeriod's
// month). The file is written under a temporary name and moved into place
// only when complete; an existing target is never touched (false).
// A sample's "storedPeriods" ({"year", "month", "roster": a file of
// sourcesDir with "ID,day,shift" lines, an empty shift being 0}) are
// written into T_勤務表 with the day kinds of their month, each with a
// snapshot of the tables listed ("table" or "table,key") as the save of a
// period takes it; the sample's own period is put back afterwards.
bool buildWorkplaceFile(const QString& target, const QString& password, const QJsonObject& delivered,
                        const QJsonObject* sample, const QDate& emptyPeriod, const QString& sourcesDir = QString(),
                        const QStringList& snapshotTables = {});

// Every database of the program folder appDir from the sources in
// sourcesDir (delivered.json and one file per sample): Shift/App_Data/
// shift_db.mde and each sample's file. One line per database: written or
// kept. Throws RosError when a source cannot be read or a database made.
// With remakeStale (a folder of copies nobody opens, such as the build's
// pristine copies for the tests), a database older than a source of the
// samples' folder is made again ("更新: "); the program folder's own are
// the workplace's and are never made again.
QStringList generateDatabases(const QString& sourcesDir, const QString& appDir, const QString& password,
                              const QDate& emptyPeriod, const QStringList& snapshotTables = {},
                              bool remakeStale = false);
// The newest modification time of the samples' sources in sourcesDir
// (*.json and *.csv: the samples, the delivered defaults, the stored months).
QDateTime NewestSampleSource(const QString& sourcesDir);

// A fault in the samples' sources: a RosError (InvalidProcedureCall) with
// the text.
[[noreturn]] void BadSampleSource(const QString& what);
// The JSON object of a source file; BadSampleSource when it cannot be read
// or holds no object.
QJsonObject ReadSampleJson(const QString& file);

}  // namespace ros::schema
