/*
 * Checks that the database password survives being scrambled into the DbPass file and read back,
 * and what happens when the file, its folder or the key is wrong. The tests share two inputs:
 * gPaths.SharePath, from which DbPassFile() derives its path on each call, and Conf.txt, which
 * supplies the default password and the scrambler key. Changing either in the middle of a test
 * affects the next save or read. The scrambling functions are also exercised directly, below the
 * save and read pair.
 */
#include "store/password_file.h"

#include "common/random_series.h"
#include "common/state.h"
#include "platform/os/error.h"
#include "platform/os/rnd.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ros;

namespace {

class PasswordFileTest : public test::StateFixture {
protected:
    PasswordFileTest()
    {
        gPaths.SharePath = path(QStringLiteral("Shift"));
        QDir().mkpath(gPaths.SharePath);
    }
    // WriteOnly truncates, so each call replaces the whole settings file and a setting left out of
    // the text is gone.
    void writeConf(const QByteArray& text)
    {
        QFile f(path(QStringLiteral("Conf.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray bytesOf(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PasswordFileTest, SavedPasswordsComeBackUnchanged)
{
    // The samples hold quotes, half-width kana, a character outside the BMP and outer spaces, so a
    // save that trimmed or re-encoded the text would show.
    const QString passwords[] = {QStringLiteral("ZA460735"), QStringLiteral("勤務'表\";DROP--"), QStringLiteral("ｶﾅ漢字😀"),
                                 QStringLiteral(" 前後に空白 ")};
    for (const QString& pw : passwords) {
        SaveDbPassword(pw);
        EXPECT_EQ(GetDbPassword(DbPassFile()), pw) << pw.toStdString();
    }
    // An empty password would read back as the header: it is refused and
    // the file stays as it was.
    EXPECT_THROW(SaveDbPassword(QString()), RosError);
    EXPECT_EQ(GetDbPassword(DbPassFile()), QStringLiteral(" 前後に空白 "));
    // Not readable in a text editor, and a fresh filler every time.
    SaveDbPassword(QStringLiteral("勤務表"));
    const QByteArray first = bytesOf(DbPassFile());
    SaveDbPassword(QStringLiteral("勤務表"));
    const QByteArray second = bytesOf(DbPassFile());
    // Equal passwords give different bytes, so comparing two files does not tell whether their
    // passwords match.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains(QStringLiteral("勤務表").toUtf8()));
    EXPECT_FALSE(first.contains("abcdeABCDE"));
    EXPECT_TRUE(ReadScrambledFile(DbPassFile()).startsWith(QStringLiteral("abcdeABCDE")));
}

TEST_F(PasswordFileTest, AMissingFileIsCreatedWithTheDefaultPasswordOfTheSetting)
{
    EXPECT_EQ(GetDbPassword(DbPassFile()), QStringLiteral("ZA460735"));
    EXPECT_TRUE(QFile::exists(DbPassFile()));
    // The default is used only when the file is created; with the old file in place the new
    // setting would not be seen.
    QFile::remove(DbPassFile());
    writeConf("defaultdbpassword=新規'鍵\r\n");
    EXPECT_EQ(GetDbPassword(DbPassFile()), QStringLiteral("新規'鍵"));
}

TEST_F(PasswordFileTest, DamagedFiles)
{
    const QString p = DbPassFile();
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    // Reading it gives an empty password and no exception.
    QFile(p).open(QIODevice::WriteOnly);  // 0 bytes
    EXPECT_EQ(GetDbPassword(p), QString());
    // A text of at most 1010 characters comes back whole.
    WriteScrambledFile(QStringLiteral("短い"), p);
    EXPECT_EQ(GetDbPassword(p), QStringLiteral("短い"));
    const QString exactly = QString(1010, QLatin1Char('x'));
    WriteScrambledFile(exactly, p);
    EXPECT_EQ(GetDbPassword(p), exactly);
    // A folder that cannot be written gives the empty password.
    EXPECT_EQ(GetDbPassword(path(QStringLiteral("無い/フォルダ/DbPass"))), QString());
}

TEST_F(PasswordFileTest, AFailedWriteRaisesAndKeepsTheOldFile)
{
    SaveDbPassword(QStringLiteral("旧"));
    const QByteArray before = bytesOf(DbPassFile());
    gPaths.SharePath = path(QStringLiteral("無いフォルダ"));
    EXPECT_THROW(SaveDbPassword(QStringLiteral("新")), RosError);
    // The path must be set back first, as DbPassFile() would otherwise still refer to the missing
    // folder.
    gPaths.SharePath = path(QStringLiteral("Shift"));
    EXPECT_EQ(bytesOf(DbPassFile()), before);
    EXPECT_EQ(GetDbPassword(DbPassFile()), QStringLiteral("旧"));
}

TEST_F(PasswordFileTest, ScramblerKeyComesFromTheSettingAndMustMatch)
{
    SaveDbPassword(QStringLiteral("秘密"));
    writeConf("dbpasskey=1234\n");
    EXPECT_EQ(DbPassScramblerKey(), 1234);
    // A wrong key raises no error, it just yields other text. A file saved under one dbpasskey has
    // to be saved again after the setting changes.
    EXPECT_NE(GetDbPassword(DbPassFile()), QStringLiteral("秘密"));
    SaveDbPassword(QStringLiteral("秘密"));
    EXPECT_EQ(GetDbPassword(DbPassFile()), QStringLiteral("秘密"));
}

TEST_F(PasswordFileTest, ScrambleIsAPermutationUndoneByUnscramble)
{
    for (int n : {0, 1, 2, 7, 1010, 1033}) {
        QString s;
        // Steps of 7 modulo 80 repeat only after 80 characters, so misplaced ones are noticed: i =
        // 12 gives 84 % 80 = 4, which is U+3045.
        for (int i = 0; i < n; ++i) s += QChar(0x3041 + (i * 7) % 80);
        const QString x = ScrambleStr(4649, s);
        EXPECT_EQ(x.size(), s.size());
        // Sorted copies are equal only if both strings hold the same characters equally often,
        // which shows that scrambling moves characters and replaces none.
        QString a = s, b = x;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
        // Short strings may scramble to themselves, and those of length 0 or 1 must, so a
        // difference is expected of the long ones only.
        if (n > 20) {
            EXPECT_NE(x, s);
        }
        EXPECT_EQ(UnscrambleStr(4649, x), s);
    }
    const SwapTable t = MakeSwapTable(4649, 50);
    for (int i = 1; i <= 50; ++i) {
        EXPECT_GE(t.a[static_cast<size_t>(i)], 1);
        EXPECT_LE(t.b[static_cast<size_t>(i)], 50);
    }
}

TEST_F(PasswordFileTest, TheScramblerLeavesTheRandomSeriesAlone)
{
    VbRandom& series = seriesGenerator();
    series.rnd(-3.0f);
    // The expected value comes from a separate generator given the same negative seed, so working
    // it out does not advance the shared series.
    const float expectFirst = [] {
        VbRandom copy;
        copy.rnd(-3.0f);
        return copy.rnd();
    }();
    SaveDbPassword(QStringLiteral("x"));
    GetDbPassword(DbPassFile());
    EXPECT_EQ(series.rnd(), expectFirst);
}

}  // namespace

// The password file lives in the shared folder only: a shared folder that
// is not set, relative or a file is refused before anything is read or
// written, so no stray DbPass lands in the folder the process runs in.
TEST_F(PasswordFileTest, AnUnusableSharedFolderIsRefusedWithItsCause)
{
    QFile(path(QStringLiteral("a-file"))).open(QIODevice::WriteOnly);
    const struct {
        QString share;
        QString cause;
    } cases[] = {
        {QString(), QStringLiteral("空のパス")},
        {QStringLiteral("Shift"), QStringLiteral("相対パス")},
        {path(QStringLiteral("a-file")), QStringLiteral("ファイル")},
    };
    const QString stray = QDir::current().filePath(QStringLiteral("DbPass"));
    // A DbPass may already lie in the current folder, so the test compares before and after
    // instead of requiring that none exists.
    const bool strayBefore = QFileInfo::exists(stray);
    for (const auto& c : cases) {
        gPaths.SharePath = c.share;
        try {
            (void)DbPassFile();
            ADD_FAILURE() << "accepted " << c.share.toStdString();
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), err::PathNotFound);
            EXPECT_TRUE(e.description().contains(QStringLiteral("共有フォルダ"))) << e.text().toStdString();
            EXPECT_TRUE(e.description().contains(c.cause)) << e.text().toStdString();
        }
        EXPECT_THROW(SaveDbPassword(QStringLiteral("x")), RosError) << c.share.toStdString();
    }
    EXPECT_EQ(QFileInfo::exists(stray), strayBefore);
}
