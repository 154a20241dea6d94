#include "store/password_file.h"

#include "common/files.h"
#include "common/folders.h"
#include "common/logs.h"
#include "common/state.h"
#include "platform/os/conf_txt.h"
#include "platform/os/durable_files.h"
#include "platform/os/encoding.h"
#include "platform/os/small_file.h"
#include "platform/os/error.h"
#include "platform/os/rnd.h"
#include "platform/os/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace ros {

namespace {

constexpr int kMarkerLength = 10;
constexpr int kFillerLength = 1000;
constexpr int kHeaderLength = kMarkerLength + kFillerLength;

// The scrambler's own generator (re-seeded by the key at every use) and the
// filler's (seeded afresh for every file).
VbRandom& scramblerRandom()
{
    static VbRandom r;
    return r;
}

ConfTxt conf() { return ConfTxt::read(InProgramFolder(QStringLiteral("Conf.txt"))); }

QString fromUcs4(const QList<uint>& cps) { return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size()); }

}  // namespace

QString DefaultDbPassword() { return conf().value(QStringLiteral("defaultdbpassword"), QStringLiteral("ZA460735")); }

int DbPassScramblerKey()
{
    bool ok = false;
    const int k = conf().value(QStringLiteral("dbpasskey")).trimmed().toInt(&ok);
    return ok && k > 0 ? k : 4649;
}

QString DbPassFile() { return InShareFolder(QStringLiteral("DbPass")); }

SwapTable MakeSwapTable(int key, int n)
{
    SwapTable t;
    t.a.assign(static_cast<size_t>(n) + 1, 0);
    t.b.assign(static_cast<size_t>(n) + 1, 0);
    VbRandom& r = scramblerRandom();
    r.rnd(-static_cast<float>(key));
    for (int i = 1; i <= n; ++i) {
        t.a[static_cast<size_t>(i)] = static_cast<int>(vb::Int(static_cast<double>(r.rnd()) * n)) + 1;
        t.b[static_cast<size_t>(i)] = static_cast<int>(vb::Int(static_cast<double>(r.rnd()) * n)) + 1;
    }
    return t;
}

QString ScrambleStr(int key, const QString& text)
{
    QList<uint> c = text.toUcs4();
    const int n = static_cast<int>(c.size());
    const SwapTable t = MakeSwapTable(key, n);
    for (int i = 1; i <= n; ++i) std::swap(c[t.a[static_cast<size_t>(i)] - 1], c[t.b[static_cast<size_t>(i)] - 1]);
    return fromUcs4(c);
}

QString UnscrambleStr(int key, const QString& text)
{
    QList<uint> c = text.toUcs4();
    const int n = static_cast<int>(c.size());
    const SwapTable t = MakeSwapTable(key, n);
    for (int i = n; i >= 1; --i) std::swap(c[t.a[static_cast<size_t>(i)] - 1], c[t.b[static_cast<size_t>(i)] - 1]);
    return fromUcs4(c);
}

void WriteScrambledFile(const QString& text, const QString& path)
{
    // Whoever reads the file can unscramble the password: it is the
    // owner's alone, from its first byte on and on every rewrite (the new
    // file, written whole and synced beside the old one, replaces it in one
    // step whatever mode the old one had, and its name lasts before the
    // caller goes on).
    const QByteArray bytes = enc::toSystem(ScrambleStr(DbPassScramblerKey(), text));
    QString why;
    if (!durable::WriteFile(path, bytes, &why))
        throw RosError(FileErrorNumber(durable::LastFailure().error, path),
                       QStringLiteral("%1 を書き込めません: %2").arg(QDir::toNativeSeparators(path), why));
}

QString ReadScrambledFile(const QString& path, QString* why)
{
    const SmallFile f = ReadSmallFile(path);
    if (!f.ok()) {
        if (why) *why = f.why;
        return QString();
    }
    if (f.bytes.isEmpty()) return QString();
    const QString text = enc::decodeGuess(f.bytes, false);
    return UnscrambleStr(DbPassScramblerKey(), text);
}

void SaveDbPasswordTo(const QString& path, const QString& password)
{
    // The reader takes what follows the first 1010 characters; an empty
    // password would read back as the whole header.
    if (password.isEmpty())
        throw RosError(err::InvalidProcedureCall, QStringLiteral("データベースのパスワードを空にはできません。"));
    VbRandom filler;
    filler.randomize(static_cast<double>(QRandomGenerator::global()->generate()));
    QString text = QStringLiteral("abcdeABCDE");
    text.reserve(kHeaderLength + password.size());
    for (int i = 0; i < kFillerLength; ++i) text += QChar(vb::CInt(static_cast<double>(filler.rnd()) * 96 + 32));
    WriteScrambledFile(text + password, path);
}

void SaveDbPassword(const QString& password) { SaveDbPasswordTo(DbPassFile(), password); }

QString ReadDbPassword(const QString& path, QString* why)
{
    const QString s = ReadScrambledFile(path, why);
    const QList<uint> c = s.toUcs4();
    if (c.size() > kHeaderLength) return fromUcs4(c.mid(kHeaderLength));
    return s;
}

QString GetDbPassword(const QString& path, QString* why)
{
    try {
        if (!QFileInfo::exists(path)) SaveDbPasswordTo(path, DefaultDbPassword());
        return ReadDbPassword(path, why);
    } catch (const RosError& e) {
        if (why) *why = e.text();
        return QString();
    }
}

QString DbPassPendingFile() { return InShareFolder(QStringLiteral("DbPass.new")); }

QStringList RemoveDbPassTemporaries(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    // "DbPass.XXXXXX": a password file being written, and the same for the
    // new password's file.
    static const QRegularExpression temporary(QStringLiteral(R"(^DbPass(\.new)?\.[A-Za-z0-9]{6}$)"));
    for (const QString& f : dir.entryList({QStringLiteral("DbPass.*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(f).hasMatch()) continue;
        QString why;
        const bool ok = durable::Remove(dir.filePath(f), &why);
        LogOut((ok ? QStringLiteral("書きかけのパスワードファイルを削除しました: ") : QStringLiteral("書きかけのパスワードファイルを削除できません: ")) +
               QDir::toNativeSeparators(dir.filePath(f)) + (ok ? QString() : u' ' + why));
        if (ok) removed << dir.filePath(f);
    }
    return removed;
}

}  // namespace ros
