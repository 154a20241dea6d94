// Speed of the judgement script: RunJudgeKinmu on a workplace file with a
// script of one's own, headless.
//
// build/bench/bench_script --script FILE [--lang VBScript|JavaScript]
//     [--db FILE] [--member ID --day D --kind N | --sweep] [--repeat N]
//     [--helper] [--no-memo]
// The language follows the file's extension (.vbs, .js) unless --lang is
// given. The database is keyed with the default password of Conf.txt; the
// default is the ward sample as the build ships it. Without --sweep one
// evaluation (repeated --repeat times, default 1000) of the first member,
// day 1 and the first kind; with --sweep every member, day and kind once.
// --helper times the JavaScript helper's call of the function alone (no
// workplace file, no expansion of the built-ins), --repeat times.
// --no-memo runs the script at every evaluation: without it an evaluation
// whose built-in values were seen before takes the earlier value when the
// script reads nothing else (memo_hits counts them).
// The last line is one JSON object.
#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "model/shift_kinds.h"
#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "platform/script/js_host.h"
#include "platform/script/watchdog.h"
#include "platform/ui/ui.h"
#include "script/judge_engine.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "store/holiday_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

using namespace ros;

namespace {

const char* kDefaultPassword = "ZA460735";

const char* kUsage =
    "usage: bench_script --script FILE [options]\n"
    "  --script FILE     the judgement script (.vbs or .js)\n"
    "  --lang LANG       VBScript or JavaScript (default: from the extension)\n"
    "  --db FILE         the workplace file (default: the ward sample as the build ships it)\n"
    "  --member ID       the member of the evaluation (default: the first)\n"
    "  --day D           the day of the evaluation (default: 1)\n"
    "  --kind N          the shift number (default: the first kind)\n"
    "  --repeat N        evaluations of that one case (default: 1000)\n"
    "  --sweep           every member, day and kind once instead\n"
    "  --helper          JavaScript: the helper's call of the function alone\n"
    "  --no-memo         run the script at every evaluation (no earlier values)\n"
    "  --help            this text\n"
    "The last line is one JSON object: value, answer, error, evaluations,\n"
    "us_per_eval, seconds, memo_hits.\n";

QString findWardSample()
{
    const QDir dir(BuildAppDir(u"/rezevu"));  // the build's pristine copies
    for (const QString& f : dir.entryList(QDir::Files)) {
        if (f.contains(QStringLiteral("病棟"))) return dir.filePath(f);
    }
    return QString();
}

// Answers every question with the default button and counts the boxes.
class QuietUi final : public Ui {
public:
    int boxes = 0;
    QString lastPrompt;
    int msgBox(const MsgBoxRequest& r) override
    {
        ++boxes;
        lastPrompt = r.title + QStringLiteral(": ") + r.prompt.left(200);
        return defaultAnswer(r.buttons);
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        if (cancelled) *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

int fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QJsonObject e;
    e.insert(QStringLiteral("number"), QJsonValue());
    e.insert(QStringLiteral("text"), text);
    e.insert(QStringLiteral("line"), QJsonValue());
    QJsonObject o;
    o.insert(QStringLiteral("value"), QJsonValue());
    o.insert(QStringLiteral("answer"), QJsonValue());
    o.insert(QStringLiteral("error"), e);
    o.insert(QStringLiteral("evaluations"), 0);
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString scriptPath, lang, dbPath;
    qint32 memberId = -1;
    int day = 1, kindNo = -1, repeat = 1000;
    bool sweep = false, helperOnly = false, memo = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--script") scriptPath = next();
        else if (a == u"--lang") lang = next();
        else if (a == u"--db") dbPath = next();
        else if (a == u"--member") memberId = next().toInt();
        else if (a == u"--day") day = next().toInt();
        else if (a == u"--kind") kindNo = next().toInt();
        else if (a == u"--repeat") repeat = std::max(1, next().toInt());
        else if (a == u"--sweep") sweep = true;
        else if (a == u"--helper") helperOnly = true;
        else if (a == u"--no-memo") memo = false;
        else if (a == u"--help" || a == u"-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else return fail(QStringLiteral("unknown argument: ") + a);
    }
    if (scriptPath.isEmpty()) return fail(QStringLiteral("--script FILE is required"));
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + scriptPath);
    const QString script = QString::fromUtf8(f.readAll());
    if (lang.isEmpty()) {
        if (scriptPath.endsWith(QLatin1String(".vbs"), Qt::CaseInsensitive)) lang = QStringLiteral("VBScript");
        else if (scriptPath.endsWith(QLatin1String(".js"), Qt::CaseInsensitive)) lang = QStringLiteral("JavaScript");
        else return fail(QStringLiteral("language unknown: use .vbs, .js or --lang"));
    }
    if (helperOnly) {
        // the round trip to the helper and the call, as a judgement makes it
        JsHost host;
        const QString name = JudgeFunctionName(script);
        const std::vector<Value> none;
        QString shown;
        ScriptError err;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < repeat && !err.failed(); ++i) {
            host.clearStop();
            Watchdog::instance().arm(5000, 0, [&host](int reason) { host.requestStop(reason); });
            err = host.call(script, name, none, nullptr, &shown);
            Watchdog::instance().disarm();
        }
        const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
        QJsonObject o;
        o.insert(QStringLiteral("value"), shown);
        o.insert(QStringLiteral("answer"), QJsonValue());
        if (err.failed()) {
            QJsonObject e;
            e.insert(QStringLiteral("number"), err.number);
            e.insert(QStringLiteral("text"), err.text);
            e.insert(QStringLiteral("line"), err.line);
            o.insert(QStringLiteral("error"), e);
        } else {
            o.insert(QStringLiteral("error"), QJsonValue());
        }
        o.insert(QStringLiteral("evaluations"), repeat);
        o.insert(QStringLiteral("us_per_eval"), seconds * 1e6 / repeat);
        o.insert(QStringLiteral("seconds"), seconds);
        std::printf("script %s, the helper's call alone\n%s\n", qPrintable(scriptPath),
                    QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        return err.failed() ? 1 : 0;
    }

    QTemporaryDir tmp;
    gPaths.MyPath = QCoreApplication::applicationDirPath();
    gPaths.Db_Password = QString::fromLatin1(kDefaultPassword);
    if (dbPath.isEmpty()) dbPath = findWardSample();
    if (dbPath.isEmpty()) return fail(QStringLiteral("no workplace file: give --db FILE"));
    const QString work = QDir(tmp.path()).filePath(QStringLiteral("work.mdb"));
    if (!QFile::copy(dbPath, work)) return fail(QStringLiteral("cannot copy ") + dbPath);
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("work.mdb");
    QuietUi quiet;
    ScopedUi scopedUi(&quiet);
    QString path = work;
    if (OpenCn(path)) return fail(QStringLiteral("cannot open ") + dbPath);
    try {
        ReadPrimeData();
        作業配列初期化();
        要員設定読込();
        作成条件読込(true);
        休日リスト作成(gModel.Holiday_List, gModel.作成年, gModel.作成月);
    } catch (const RosError& e) {
        return fail(QStringLiteral("loading the conditions failed: ") + e.text());
    }
    if (gModel.Mem_Cnt <= 0 || gModel.Type_Cnt <= 0) return fail(QStringLiteral("the workplace has no members or no shift kinds"));

    InstallJudgeScript();
    SetScriptMemo(memo);
    gSettings.UserScript = script;
    gSettings.UserScriptLang = lang;
    gSettings.UserScriptUse = 1;
    ScriptDebugStop = false;

    const int m0 = memberId < 0 ? 1 : MemberIndexOfId(memberId);
    if (m0 < 1) return fail(QStringLiteral("no member with ID %1").arg(memberId));
    if (day < 1 || day > gModel.Day_Cnt) return fail(QStringLiteral("day outside 1..%1").arg(gModel.Day_Cnt));
    const qint32 s0 = kindNo < 0 ? ShiftNoAt(1) : kindNo;

    Value raw;
    QElapsedTimer t;
    t.start();
    QString answer = RunJudgeKinmu(1, m0, day, s0, &raw);
    const QString firstValue = raw.toText();
    const ScriptErrInfo firstErr = ScriptErr;
    const bool firstFailed = answer == u"##Error##" && quiet.boxes > 0;
    qint64 evaluations = 1;
    if (sweep) {
        for (int m = 1; m <= gModel.Mem_Cnt; ++m)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                for (int p = 1; p <= gModel.Type_Cnt; ++p) {
                    RunJudgeKinmu(1, m, d, ShiftNoAt(p), &raw);
                    ++evaluations;
                }
    } else {
        for (int i = 1; i < repeat; ++i) {
            RunJudgeKinmu(1, m0, day, s0, &raw);
            ++evaluations;
        }
    }
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const qint64 memoHits = ScriptMemoHits();
    CloseAllCn();

    std::printf("script %s (%s), %lld evaluations, %d boxes%s\n", qPrintable(scriptPath), qPrintable(lang),
                static_cast<long long>(evaluations), quiet.boxes,
                quiet.boxes ? qPrintable(QStringLiteral(", last: ") + quiet.lastPrompt.simplified()) : "");
    QJsonObject o;
    o.insert(QStringLiteral("value"), firstValue);
    o.insert(QStringLiteral("answer"), answer);
    if (firstFailed) {
        QJsonObject e;
        e.insert(QStringLiteral("number"), firstErr.コード.isEmpty() ? QJsonValue() : QJsonValue(firstErr.コード.toInt()));
        e.insert(QStringLiteral("text"), firstErr.エラー);
        e.insert(QStringLiteral("line"), firstErr.行);
        o.insert(QStringLiteral("error"), e);
    } else {
        o.insert(QStringLiteral("error"), QJsonValue());
    }
    o.insert(QStringLiteral("evaluations"), evaluations);
    o.insert(QStringLiteral("us_per_eval"), seconds * 1e6 / static_cast<double>(evaluations));
    o.insert(QStringLiteral("seconds"), seconds);
    o.insert(QStringLiteral("memo_hits"), memoHits);
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    return 0;
}
