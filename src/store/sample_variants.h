// Test workplaces made as variants of a sample: a source of the folder
// variants/ beside the samples names the sample it varies ("variantOf", a
// file of the samples' folder) and adds its own "settings" and "rows"
// (applied after the sample's own, so a setting or a keyed row of the
// variant wins) and its "file" (relative, under the output folder). The
// variants are never shipped in the program folder; the build writes them
// into its workplaces folder for the tests and benchmarks.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ros::schema {

// The sample source with the variant's settings and rows laid over it
// (settings column by column, rows appended table by table) and the
// variant's "file" and "comment".
QJsonObject mergeVariant(const QJsonObject& sample, const QJsonObject& variant);

// Every variant of sourcesDir/variants into outDir, as generateDatabases
// makes a sample. An existing file is kept unless it is older than the
// variant's source or a source of the samples' folder (*.json, *.csv),
// in which case it is made again ("更新: "). One line per database.
// Throws RosError when a source cannot be read or a database made.
QStringList generateVariants(const QString& sourcesDir, const QString& outDir, const QString& password,
                             const QDate& emptyPeriod, const QStringList& snapshotTables = {});

}  // namespace ros::schema
