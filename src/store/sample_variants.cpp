/*
 * Builds test workplaces that differ from a sample in some settings or rows. generateVariants
 * reads delivered.json once, then takes the sources of the folder variants in name order: each is
 * checked, laid over its sample by mergeVariant and handed to buildWorkplaceFile. Because that
 * call leaves an existing target alone, an outdated workplace has to be deleted before it. A bad
 * source ends the run, and the databases finished earlier stay in place.
 */
#include "store/sample_variants.h"

#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "store/sample_db.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace ros::schema {

namespace {

// The newest of the sources a variant is made from: its own file and the
// samples' sources (the sample it varies, the delivered defaults, the
// stored months).
QDateTime newestSource(const QDir& samples, const QString& variantFile)
{
    const QDateTime own = QFileInfo(variantFile).lastModified();
    const QDateTime theirs = NewestSampleSource(samples.path());
    // Without a valid time from the samples' folder, the variant's own time decides alone.
    return theirs.isValid() ? std::max(own, theirs) : own;
}

}  // namespace

QJsonObject mergeVariant(const QJsonObject& sample, const QJsonObject& variant)
{
    // Starting from a copy keeps the sample's other keys, such as "requirements" and
    // "storedPeriods"; the same keys in a variant are ignored.
    QJsonObject out = sample;
    QJsonObject settings = sample.value(QStringLiteral("settings")).toObject();
    const QJsonObject own = variant.value(QStringLiteral("settings")).toObject();
    for (auto t = own.begin(); t != own.end(); ++t) {
        QJsonObject table = settings.value(t.key()).toObject();
        const QJsonObject cols = t.value().toObject();
        // A column replaces the sample's value of that name and the others stay: {b: 3} laid over
        // {a: 1, b: 2} gives {a: 1, b: 3}.
        for (auto c = cols.begin(); c != cols.end(); ++c) table.insert(c.key(), c.value());
        settings.insert(t.key(), table);
    }
    out.insert(QStringLiteral("settings"), settings);
    QJsonObject rows = sample.value(QStringLiteral("rows")).toObject();
    const QJsonObject ownRows = variant.value(QStringLiteral("rows")).toObject();
    for (auto t = ownRows.begin(); t != ownRows.end(); ++t) {
        QJsonArray list = rows.value(t.key()).toArray();
        // Rows are not matched by key here, so the merged list may hold the same key twice.
        for (const QJsonValue& r : t.value().toArray()) list.append(r);
        rows.insert(t.key(), list);
    }
    out.insert(QStringLiteral("rows"), rows);
    for (const char* key : {"file", "comment"})
        if (variant.contains(QLatin1String(key))) out.insert(QLatin1String(key), variant.value(QLatin1String(key)));
    return out;
}

QStringList generateVariants(const QString& sourcesDir, const QString& outDir, const QString& password,
                             const QDate& emptyPeriod, const QStringList& snapshotTables)
{
    QStringList out;
    const QDir src(sourcesDir);
    const QDir variants(src.filePath(QStringLiteral("variants")));
    if (!variants.exists()) return out;
    const QJsonObject delivered = ReadSampleJson(src.filePath(QStringLiteral("delivered.json")));
    const QStringList files = variants.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        const QJsonObject variant = ReadSampleJson(variants.filePath(f));
        const QString base = variant.value(QStringLiteral("variantOf")).toString();
        const QString rel = variant.value(QStringLiteral("file")).toString();
        // The sample must lie directly in sourcesDir, so a name with a slash or two dots is
        // refused. A missing or non-text "variantOf" arrives here as an empty string and is
        // refused too.
        if (base.isEmpty() || base.contains(QLatin1String("..")) || base.contains(QLatin1Char('/')))
            BadSampleSource(QStringLiteral("%1: \"variantOf\" は作成例のファイル名で指定してください").arg(f));
        if (rel.isEmpty() || rel.contains(QLatin1String("..")) || QDir::isAbsolutePath(rel))
            BadSampleSource(QStringLiteral("%1: \"file\" は出力フォルダ内の相対パスで指定してください").arg(f));
        const QJsonObject sample = mergeVariant(ReadSampleJson(src.filePath(base)), variant);
        // A variant is never shipped and nobody edits it: one older than its
        // sources is made again, or the tests and benchmarks would measure a
        // workplace the sources no longer describe.
        const QString target = QDir(outDir).filePath(rel);
        const QFileInfo existing(target);
        // Equal times count as up to date. For a missing target stale is false, so the line below
        // reports it as made and not as renewed.
        const bool stale = existing.exists() && existing.lastModified() < newestSource(src, variants.filePath(f));
        if (stale && !durable::Remove(target)) BadSampleSource(QStringLiteral("古い職場ファイルを削除できません: ") + target);
        const bool made = buildWorkplaceFile(target, password, delivered, &sample, emptyPeriod, sourcesDir, snapshotTables);
        out << (made ? (stale ? QStringLiteral("更新: ") : QStringLiteral("作成: ")) : QStringLiteral("既存のため変更なし: ")) + rel;
    }
    return out;
}

}  // namespace ros::schema
