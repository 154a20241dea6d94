/*
 * Lists the tables of an Access file and reads one table into memory by asking a helper process
 * and parsing the lines it prints. A call goes through run, which collects the raw bytes under a
 * time and size limit, then linesOf, which checks the framing and strips the first line, and then
 * a loop over line tags: T for a table, C for a column, R for a row, END with counts. The closing
 * counts let the parser tell a complete answer from a shortened one. The calls share only the
 * helper path and the limits, so each starts its own process and can be made in any order.
 */
#include "platform/db/access_reader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cctype>

namespace ros::db {

namespace {

const QString kHelperName = QStringLiteral("rostario_mdbread");

// When neither place holds an executable, the path beside the program is still returned, so that
// the error from run names the place where the helper is expected.
QString defaultHelper()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kHelperName);
    if (QFileInfo(beside).isExecutable()) return beside;
    // A test or benchmark runs from its own folder of the build, beside the
    // build's program folder "app".
    const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app/") + kHelperName);
    if (QFileInfo(built).isExecutable()) return QDir::cleanPath(built);
    return beside;
}

QString fileText(const QString& path) { return QStringLiteral("ファイル: ") + QDir::toNativeSeparators(path); }

// A name or text as the helper escapes it; false for a broken escape.
bool unescape(const QByteArray& in, QString& out)
{
    // Bytes are gathered first and decoded as UTF-8 only at the end, because one character may be
    // spread over several \x escapes: \xE3\x81\x82 is three bytes but the single character あ.
    QByteArray raw;
    raw.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '\\') {
            raw.append(c);
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the input is a
        // broken escape.
        if (++i >= in.size()) return false;
        switch (in[i]) {
        case '\\': raw.append('\\'); break;
        case 't': raw.append('\t'); break;
        case 'r': raw.append('\r'); break;
        case 'n': raw.append('\n'); break;
        case 'x': {
            // Both hex digits must be there. For \x41 the size is 4 and i is 1, so 3 < 4 passes,
            // the byte 0x41 is added and i moves to the last digit; \x4 has size 3 and is refused.
            if (i + 2 >= in.size()) return false;
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok) return false;
            raw.append(static_cast<char>(v));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    // Bytes that are not valid UTF-8 do not fail here: Qt puts replacement characters in their
    // place.
    out = QString::fromUtf8(raw);
    return true;
}

// Fails on empty text, on a fraction and on a number outside 64 bits; v is then 0, so callers must
// look at the result before they use v.
bool wholeOf(const QByteArray& s, qint64& v)
{
    bool ok = false;
    v = s.toLongLong(&ok);
    return ok;
}

// QByteArray converts in the C locale, so the decimal sign is a point whatever the user's settings
// are.
bool realOf(const QByteArray& s, double& v)
{
    bool ok = false;
    v = s.toDouble(&ok);
    return ok;
}

// One field of a row line.
bool fieldOf(const QByteArray& f, Value& v)
{
    // The first byte is the type tag and the rest the value. Even Null has its tag N, so an empty
    // field is an error, while a lone S is an empty text and stays distinct from Null.
    if (f.isEmpty()) return false;
    const QByteArray rest = f.mid(1);
    switch (f[0]) {
    case 'N':
        if (!rest.isEmpty()) return false;
        v = Value::null();
        return true;
    case 'B':
        if (rest != "0" && rest != "1") return false;
        v = Value(rest == "1");
        return true;
    case 'I': {
        qint64 x = 0;
        if (!wholeOf(rest, x)) return false;
        v = Value(x);
        return true;
    }
    case 'M': {
        // Currency comes as a whole number of ten-thousandths: M12345 becomes 1.2345.
        qint64 x = 0;
        if (!wholeOf(rest, x)) return false;
        v = Value(static_cast<double>(x) / 10000.0);
        return true;
    }
    case 'F': {
        double d = 0;
        if (!realOf(rest, d)) return false;
        v = Value(d);
        return true;
    }
    case 'D': {
        double d = 0;
        // The range is tested before the conversion, so a number outside it is refused without
        // relying on what toDateTime makes of it.
        if (!realOf(rest, d) || d < -657434.0 || d > 2958465.999999) return false;  // 100-01-01 .. 9999-12-31
        bool ok = false;
        const QDateTime dt = Value(d).toDateTime(&ok);
        if (!ok) return false;
        v = Value(dt);
        return true;
    }
    case 'S': {
        QString s;
        if (!unescape(rest, s)) return false;
        v = Value(s);
        return true;
    }
    case 'X': {
        // Binary data stays hex text in the Value and is not turned into bytes; two digits make
        // one byte, so an odd length means a broken field.
        if (rest.size() % 2 != 0) return false;
        for (char c : rest)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = Value(QString::fromLatin1(rest));
        return true;
    }
    default: return false;
    }
}

// The lines of an answer after its first line "ROSMDB 1"; the helper's
// own refusal ("ERR reason") becomes the error.
bool linesOf(const QByteArray& out, QList<QByteArray>& lines, QString* error)
{
    // Each line, the last one too, must end in a newline; an empty answer therefore counts as cut
    // off.
    if (!out.endsWith('\n')) {
        *error = QStringLiteral("Access ファイルの読み取り結果が途中で切れています。");
        return false;
    }
    // The final newline is dropped before the split, as it would otherwise add an empty last line.
    lines = out.left(out.size() - 1).split('\n');
    // The search for ERR covers the whole answer and comes before the header check, so a refusal
    // is reported even when it follows rows already written or stands without a header.
    for (const QByteArray& l : lines)
        if (l.startsWith("ERR\t")) {
            QString reason;
            unescape(l.mid(4), reason);
            *error = QStringLiteral("Access ファイルを読み取れません（%1）。").arg(reason);
            return false;
        }
    if (lines.isEmpty() || lines.front() != "ROSMDB 1") {
        *error = QStringLiteral("Access ファイルの読み取り結果が不正です。");
        return false;
    }
    lines.removeFirst();
    return true;
}

QString garbled(int line) { return QStringLiteral("Access ファイルの読み取り結果が不正です（%1 行目）。").arg(line + 2); }

}  // namespace

bool HasAccessSignature(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The signature ends at byte 19 (4 + 15); a file shorter than 20 bytes is refused, as is one
    // that cannot be opened.
    const QByteArray head = f.read(20);
    return head.size() == 20 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

// table accepts type numbers from 0 to 255, so one without a name here can arrive; 15, for
// example, gives TYPE15.
QString JetTypeName(int type)
{
    switch (type) {
    case jet::Bool: return QStringLiteral("BOOL");
    case jet::Byte: return QStringLiteral("BYTE");
    case jet::Integer: return QStringLiteral("INTEGER");
    case jet::Long: return QStringLiteral("LONG");
    case jet::Money: return QStringLiteral("CURRENCY");
    case jet::Single: return QStringLiteral("SINGLE");
    case jet::Double: return QStringLiteral("DOUBLE");
    case jet::DateTime: return QStringLiteral("DATETIME");
    case jet::Binary: return QStringLiteral("BINARY");
    case jet::Text: return QStringLiteral("TEXT");
    case jet::Ole: return QStringLiteral("OLE");
    case jet::Memo: return QStringLiteral("MEMO");
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

// The helper is looked up once, at construction, from the application's folder, so a
// QCoreApplication must exist by then.
AccessReader::AccessReader() : helper_(defaultHelper()) {}

// Fills out with the helper's raw output and returns true only after a normal exit with code 0;
// the content is still unchecked and must go through linesOf. error must not be null, which tables
// and table ensure with their dummy string.
bool AccessReader::run(const QStringList& args, QByteArray& out, QString* error) const
{
    out.clear();
    if (!QFileInfo(helper_).isExecutable()) {
        *error = QStringLiteral("Access ファイルを読むための補助プログラムがありません。\r\n") + fileText(helper_);
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP932"));  // Jet3 text of a Japanese system
    // unescape decodes names and texts as UTF-8, so the helper has to write them in it.
    env.insert(QStringLiteral("MDBICONV"), QStringLiteral("UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device as input the helper cannot sit waiting for something to be typed.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());  // libmdb's own warnings
    p.start(helper_, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("Access ファイルを読むための補助プログラムを起動できません（%1）。").arg(p.errorString());
        return false;
    }
    // The time limit starts only here; the wait of up to 10 seconds for the start is not part of
    // it.
    QDeadlineTimer deadline(limitMs_);
    bool tooMuch = false;
    while (p.state() != QProcess::NotRunning) {
        const int left = static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
        if (deadline.hasExpired()) break;
        // Waits in slices of at most 200 ms, so that the process state, the deadline and the
        // output size are looked at regularly even when the helper writes nothing.
        p.waitForReadyRead(std::min(left, 200));
        out += p.readAllStandardOutput();
        if (out.size() > outputLimit_) {
            tooMuch = true;
            break;
        }
    }
    // Still running here means that the loop stopped at the deadline or the size limit; tooMuch
    // tells which for the message.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        *error = tooMuch ? QStringLiteral("Access ファイルの読み取り結果が大きすぎます。")
                         : QStringLiteral("Access ファイルの読み取りが %1 秒以内に終わりませんでした。").arg(limitMs_ / 1000.0);
        out.clear();
        return false;
    }
    // The helper may end with output still unread, so the rest is fetched and the size limit
    // tested again; this also catches a helper that passed the limit and ended at once.
    out += p.readAllStandardOutput();
    if (out.size() > outputLimit_) {
        *error = QStringLiteral("Access ファイルの読み取り結果が大きすぎます。");
        out.clear();
        return false;
    }
    // Tested before the exit code, which has no meaning after a crash.
    if (p.exitStatus() == QProcess::CrashExit) {
        *error = QStringLiteral("Access ファイルの読み取りが異常終了しました。ファイルが壊れている可能性があります。");
        return false;
    }
    if (p.exitCode() != 0) {
        // The helper's own reason when it gave one.
        QList<QByteArray> lines;
        // linesOf puts the ERR reason, or a complaint about the framing, into error. Only when the
        // answer looks well formed despite the failure is the exit code reported instead.
        if (linesOf(out, lines, error))
            *error = QStringLiteral("Access ファイルを読み取れません（終了コード %1）。").arg(p.exitCode());
        return false;
    }
    return true;
}

bool AccessReader::tables(const QString& path, QStringList& out, QString* error) const
{
    QString dummy;
    if (!error) error = &dummy;
    error->clear();
    out.clear();
    QByteArray answer;
    QList<QByteArray> lines;
    if (!run({QStringLiteral("tables"), path}, answer, error) || !linesOf(answer, lines, error)) {
        *error += QStringLiteral("\r\n") + fileText(path);
        return false;
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        if (l.startsWith("T\t")) {
            QString name;
            if (!unescape(l.mid(2), name) || name.isEmpty()) {
                *error = garbled(i) + QStringLiteral("\r\n") + fileText(path);
                return false;
            }
            out << name;
            continue;
        }
        // Anything but a name must be the END line, in last place and with the number of names
        // read: after two T lines only "END\t2" will do. An answer without END runs out of the
        // loop and is refused below it.
        qint64 n = -1;
        if (i == lines.size() - 1 && l.startsWith("END\t") && wholeOf(l.mid(4), n) && n == out.size()) return true;
        *error = garbled(i) + QStringLiteral("\r\n") + fileText(path);
        out.clear();
        return false;
    }
    *error = garbled(static_cast<int>(lines.size())) + QStringLiteral("\r\n") + fileText(path);
    out.clear();
    return false;
}

bool AccessReader::table(const QString& path, const QString& name, AccessTable& out, QString* error) const
{
    QString dummy;
    if (!error) error = &dummy;
    error->clear();
    out = AccessTable{};
    out.name = name;
    QByteArray answer;
    QList<QByteArray> lines;
    // Resets the table on failure, so that the caller does not get columns or rows of a half-read
    // answer.
    auto fail = [&](const QString& why) {
        *error = why + QStringLiteral("\r\n") + fileText(path);
        out = AccessTable{};
        return false;
    };
    if (!run({QStringLiteral("table"), path, name}, answer, error) || !linesOf(answer, lines, error))
        return fail(QStringLiteral("表 %1: ").arg(name) + *error);
    int i = 0;
    for (; i < lines.size() && lines[i].startsWith("C\t"); ++i) {
        // Splitting at raw tabs works because a tab inside a name or text is escaped.
        // "C\t4\t4\tId" gives four parts: tag, type 4 (LONG), size 4 and name.
        const QList<QByteArray> parts = lines[i].split('\t');
        AccessColumn c;
        qint64 type = 0, size = 0;
        if (parts.size() != 4 || !wholeOf(parts[1], type) || !wholeOf(parts[2], size) || !unescape(parts[3], c.name) ||
            c.name.isEmpty() || type < 0 || type > 255 || size < 0 || size > 65535)
            return fail(garbled(i));
        c.type = static_cast<int>(type);
        c.size = static_cast<int>(size);
        out.columns.push_back(c);
    }
    if (out.columns.empty()) return fail(garbled(i));
    for (; i < lines.size() && lines[i].startsWith("R"); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        // One part for the tag and one for each column, so a table of two columns needs three. The
        // test on the tag refuses lines that merely begin with R.
        if (parts.front() != "R" || parts.size() != static_cast<qsizetype>(out.columns.size()) + 1) return fail(garbled(i));
        std::vector<Value> row;
        row.reserve(out.columns.size());
        for (qsizetype k = 1; k < parts.size(); ++k) {
            Value v;
            if (!fieldOf(parts[k], v)) return fail(garbled(i));
            row.push_back(std::move(v));
        }
        out.rows.push_back(std::move(row));
    }
    // The row loop stops at the first line that is not a row, and that must be the last one. If
    // the lines ran out, i equals their number and the first test fails before lines[i] is
    // touched.
    if (i != lines.size() - 1 || !lines[i].startsWith("END\t")) return fail(garbled(i));
    const QList<QByteArray> end = lines[i].split('\t');
    qint64 read = -1, declared = -1;
    // A count that differs from the rows parsed here means a garbled answer; only when they agree
    // is it compared with the declared count, where a difference means a damaged table.
    if (end.size() != 3 || !wholeOf(end[1], read) || !wholeOf(end[2], declared) ||
        read != static_cast<qint64>(out.rows.size()))
        return fail(garbled(i));
    if (read != declared)
        return fail(QStringLiteral("表 %1 が壊れています（読めた行 %2、定義上の行 %3）。").arg(name).arg(read).arg(declared));
    return true;
}

}  // namespace ros::db
