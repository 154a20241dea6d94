#include "common/files.h"

#include "common/regexp.h"
#include "platform/os/error.h"
#include "common/logs.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/url_catcher.h"
#include "support/utf8_text.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace ros {
namespace {

using test::ScriptedUi;


class FilesTest : public test::StateFixture {
protected:
    // A name with blanks, double quotes and Japanese characters.
    const QString odd = S("勤務 \"表\" ｱ.txt");

    void put(const QString& rel, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(rel)).path());
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytesOf(const QString& rel)
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void setTime(const QString& rel, const QDateTime& t)
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
    static void readOnly(const QString& p) { QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup); }
};

// ---- reading and writing text ----------------------------------------------

TEST_F(FilesTest, ReadsEachEncodingItIsGiven)
{
    const QByteArray utf8("\xE5\x8B\xA4\xE5\x8B\x99\xE8\xA1\xA8\r\n");     // 勤務表 CR LF
    const QByteArray cp932("\x8B\xCE\x96\xB1\x95\x5C\xB1\r\n");             // 勤務表ｱ CR LF; 表 ends in 0x5C
    const QByteArray utf16le("\xE4\x52\xD9\x52\x68\x88", 6);                 // 勤務表
    const QByteArray utf16be("\x52\xE4\x52\xD9\x88\x68", 6);
    struct Case {
        QByteArray bytes;
        const char* charset;
        const char* expected;
    } cases[] = {
        {utf8, "utf-8", "勤務表\r\n"},
        {"\xEF\xBB\xBF" + utf8, "utf-8", "勤務表\r\n"},
        {utf8, "shift-jis", "勤務表\r\n"},  // the program's own files are UTF-8 here
        {"\xEF\xBB\xBF" + utf8, "Shift_JIS", "勤務表\r\n"},
        {cp932, "shift-jis", "勤務表ｱ\r\n"},
        {"\xFF\xFE" + utf16le, "utf-16", "勤務表"},
        {"\xFE\xFF" + utf16be, "utf-16", "勤務表"},
        {utf16le, "unicode", "勤務表"},
        {utf16be, "utf-16be", "勤務表"},
        // Not valid in the named set: read by what the bytes are.
        {cp932, "utf-8", "勤務表ｱ\r\n"},
        {"\xFF\xFE" + utf16le, "utf-8", "勤務表"},
        {QByteArray("\xE4\x52\xD9", 3), "utf-16", "膤ﾙ"},  // odd length, no mark: CP932 fits
        // A mark of the named set: damaged, not foreign; the damage is replaced.
        {QByteArray("\xFF\xFE\xE4\x52\xD9", 5), "utf-16", "勤\xEF\xBF\xBD"},
        {QByteArray("\xEF\xBB\xBFok\xFF", 6), "utf-8", "ok\xEF\xBF\xBD"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("enc%1 ").arg(i++) + odd;
        put(name, c.bytes);
        EXPECT_EQ(MyFileRead(path(name), S(c.charset)), S(c.expected)) << c.charset << " case " << i;
    }
}

TEST_F(FilesTest, TextThatFitsNoEncodingIsReadWithoutLoss)
{
    put(QStringLiteral("bad.txt"), QByteArray("ok\x81\xFF\x80", 5));
    const QString t = MyFileRead(path(QStringLiteral("bad.txt")), QStringLiteral("utf-8"));
    EXPECT_TRUE(t.startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(t.contains(QChar(0xFFFD)));
    // The log says what happened.
    QFile log(QDir(LogFolder()).filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("bad.txt")));
}

TEST_F(FilesTest, ReadFallbacksAndErrors)
{
    ScriptedUi ui;
    put(QStringLiteral("empty.txt"), QByteArray());
    EXPECT_EQ(MyFileRead(path(QStringLiteral("missing.txt")), QStringLiteral("shift-jis")), QString());
    EXPECT_EQ(MyFileRead(path(QStringLiteral("no folder/x.txt")), QStringLiteral("shift-jis")), QString());
    EXPECT_EQ(MyFileRead(path(QStringLiteral("empty.txt")), QStringLiteral("utf-8")), QString());
    EXPECT_EQ(MyFileRead(tmp_.path(), QStringLiteral("utf-8")), QString());  // a folder
    EXPECT_EQ(MyFileRead(QString(), QStringLiteral("utf-8")), QString());

    put(QStringLiteral("parts/ref.txt"), "abc");  // relative: from the program folder
    EXPECT_EQ(MyFileRead(QStringLiteral("parts/ref.txt"), true, QStringLiteral("shift-jis")), QStringLiteral("abc"));

    ui.answerMsg(answer::Ok, QStringLiteral("MyFileRead"));
    EXPECT_EQ(MyFileRead(path(QStringLiteral("parts/ref.txt")), QStringLiteral("klingon")), QString());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].prompt.contains(path(QStringLiteral("parts/ref.txt"))));
}

TEST_F(FilesTest, UnreadableFileShowsTheErrorAndGivesEmpty)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file; permissions cannot stop it";
    ScriptedUi ui;
    put(odd, "secret");
    QFile::setPermissions(path(odd), QFileDevice::Permissions());
    ui.answerMsg(answer::Ok, QStringLiteral("70"));
    EXPECT_EQ(MyFileRead(path(odd), QStringLiteral("utf-8")), QString());
    EXPECT_EQ(ui.messages().at(0).title, QStringLiteral("MyFileRead"));
}

TEST_F(FilesTest, WritesWithoutMarkOrLineEnd)
{
    ScriptedUi ui;
    EXPECT_TRUE(MyFileWrite(odd, S("勤務表ｱ")));  // relative: into the program folder
    EXPECT_EQ(bytesOf(odd), QByteArray("\xE5\x8B\xA4\xE5\x8B\x99\xE8\xA1\xA8\xEF\xBD\xB1"));
    EXPECT_TRUE(MyFileWrite(path(odd), S("勤務表ｱ\r\n"), enc::Encoding::Cp932));
    EXPECT_EQ(bytesOf(odd), QByteArray("\x8B\xCE\x96\xB1\x95\x5C\xB1\r\n"));
    EXPECT_TRUE(MyFileWrite(path(odd), QString()));
    EXPECT_EQ(bytesOf(odd), QByteArray());
    EXPECT_TRUE(MyFileWrite(QStringLiteral("\"") + path(S("引用 付き.txt")) + QStringLiteral("\""), S("x")));
    EXPECT_EQ(bytesOf(S("引用 付き.txt")), QByteArray("x"));
    EXPECT_EQ(ui.messages().size(), 0u);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFile)
{
    ScriptedUi ui;
    put(odd, "old content");

    // A missing folder.
    ui.answerMsg(answer::Ok, QStringLiteral("76"));
    EXPECT_FALSE(MyFileWrite(path(S("無い フォルダ/x.txt")), S("new")));
    EXPECT_FALSE(QFileInfo::exists(path(S("無い フォルダ"))));

    // A read-only file.
    readOnly(path(odd));
    ui.answerMsg(answer::Ok, QStringLiteral("70"));
    EXPECT_FALSE(MyFileWrite(path(odd), S("new")));
    EXPECT_EQ(bytesOf(odd), QByteArray("old content"));
    QFile::setPermissions(path(odd), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The write itself fails half way (the file-size limit stands in for a
    // full disk; it stops root too).
    struct LimitGuard {
        rlimit old{};
        void (*oldHandler)(int);
        LimitGuard()
        {
            getrlimit(RLIMIT_FSIZE, &old);
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~LimitGuard()
        {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    bool written = true;
    {
        LimitGuard guard;
        ui.answerMsg(answer::Ok, QStringLiteral("61"));
        written = MyFileWrite(path(odd), QString(100000, u'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(bytesOf(odd), QByteArray("old content"));
    EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{odd});  // no temporary left
    EXPECT_EQ(ui.pending(), 0u);
}

// ---- deleting ----------------------------------------------------------------

TEST_F(FilesTest, KillFile)
{
    ScriptedUi ui;
    EXPECT_TRUE(KillFile(path(QStringLiteral("missing.txt")), false));
    ui.answerMsg(answer::Ok, QStringLiteral("53"));
    EXPECT_TRUE(KillFile(path(QStringLiteral("missing.txt")), true));

    put(QStringLiteral("a 1.log"), "1");
    put(QStringLiteral("b.LOG"), "2");
    put(QStringLiteral(".hidden.log"), "3");
    put(QStringLiteral("keep.txt"), "4");
    EXPECT_FALSE(KillFile(path(QStringLiteral("*.log")), true));
    EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".hidden.log"), QStringLiteral("keep.txt")}));
    EXPECT_TRUE(KillFile(path(QStringLiteral("*.log")), false));  // nothing left to match

    put(odd, "x");
    readOnly(path(odd));
    EXPECT_TRUE(KillFile(path(odd), false));
    EXPECT_TRUE(QFileInfo::exists(path(odd)));
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(FilesTest, DeleteFileListStopsAtTheFirstFailure)
{
    put(QStringLiteral("1.txt"), "1");
    put(QStringLiteral("3.txt"), "3");
    const QString r = DeleteFileList({path(QStringLiteral("1.txt")), path(QStringLiteral("2.txt")), path(QStringLiteral("3.txt"))});
    EXPECT_EQ(r, QStringLiteral("53 ファイルが見つかりません。"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("1.txt"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("3.txt"))));
    EXPECT_EQ(DeleteFileList({path(QStringLiteral("3.txt"))}), QString());
    EXPECT_TRUE(DeleteFileList({path(QStringLiteral("nowhere/x.txt"))}).startsWith(QStringLiteral("76 ")));
}

TEST_F(FilesTest, DeleteFolderAll)
{
    put(S("木/枝 1/葉.txt"), "x");
    readOnly(path(S("木/枝 1/葉.txt")));
    EXPECT_EQ(DeleteFolderAll(path(S("木"))), QString());
    EXPECT_FALSE(QFileInfo::exists(path(S("木"))));
    EXPECT_TRUE(DeleteFolderAll(path(S("木"))).startsWith(QStringLiteral("76 ")));

    // A link to a folder: the link goes, the folder stays.
    put(S("real/f.txt"), "x");
    ASSERT_TRUE(QFile::link(path(S("real")), path(S("link"))));
    EXPECT_EQ(DeleteFolderAll(path(S("link"))), QString());
    EXPECT_TRUE(QFileInfo::exists(path(S("real/f.txt"))));
}

// ---- names and searches ------------------------------------------------------

TEST_F(FilesTest, UniqueFileName)
{
    put(QStringLiteral("bk/a.mde"), "");
    put(QStringLiteral("bk/a1.mde"), "");
    EXPECT_EQ(GetUniqueFileName(path(QStringLiteral("bk/a")), QStringLiteral(".mde")), path(QStringLiteral("bk/a2.mde")));
    QDir().mkpath(path(QStringLiteral("bk/c.mde")));  // a folder does not take the name
    EXPECT_EQ(GetUniqueFileName(path(QStringLiteral("bk/c")), QStringLiteral(".mde")), path(QStringLiteral("bk/c.mde")));
}

TEST_F(FilesTest, SearchesByPattern)
{
    QDir().mkpath(path(QStringLiteral("bk")));
    const QString bk = path(QStringLiteral("bk"));
    EXPECT_EQ(CountFilesLike(bk, QStringLiteral("\\.mde$")), QStringLiteral("0"));
    EXPECT_EQ(GetNewestFileLike(bk, QStringLiteral("\\.mde$")), QString());

    const QDateTime t0(QDate(2026, 3, 1), QTime(10, 0, 0));
    put(QStringLiteral("bk/b shift.MDE"), "");
    put(QStringLiteral("bk/a shift.mde"), "");
    put(QStringLiteral("bk/c 勤務.mde"), "");
    put(QStringLiteral("bk/.d.mde"), "");   // hidden: never counted
    put(QStringLiteral("bk/e.mde.txt"), "");
    QDir().mkpath(path(QStringLiteral("bk/f.mde")));  // a folder
    setTime(QStringLiteral("bk/a shift.mde"), t0.addMSecs(300));
    setTime(QStringLiteral("bk/b shift.MDE"), t0.addMSecs(900));  // same second as a
    setTime(QStringLiteral("bk/c 勤務.mde"), t0.addSecs(-60));
    setTime(QStringLiteral("bk/.d.mde"), t0.addSecs(3600));

    EXPECT_EQ(CountFilesLike(bk, QStringLiteral("\\.mde$")), QStringLiteral("3"));
    EXPECT_EQ(GetNewestFileLike(bk, QStringLiteral("\\.mde$")), path(QStringLiteral("bk/a shift.mde")));  // tie: first listed
    EXPECT_EQ(GetOldestFileLike(bk, QStringLiteral("\\.mde$")), path(S("bk/c 勤務.mde")));
    EXPECT_EQ(CountFilesLike(bk, QStringLiteral("^SHIFT")), QStringLiteral("0"));
    EXPECT_EQ(CountFilesLike(bk, QStringLiteral("shift")), QStringLiteral("2"));

    try {
        CountFilesLike(bk, QStringLiteral("(["));
        ADD_FAILURE() << "an invalid pattern must raise";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::RegExpSyntax);
    }
    try {
        GetNewestFileLike(path(QStringLiteral("missing")), QStringLiteral("x"));
        ADD_FAILURE() << "a missing folder must raise";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::PathNotFound);
    }
}

// ---- folders, copies and moves -------------------------------------------------

TEST_F(FilesTest, MakeFolders)
{
    QDir().mkpath(path(QStringLiteral("a")));
    EXPECT_EQ(MakeFolders(path(S("a/b 1/c \"q\" 勤務"))), QString());
    EXPECT_TRUE(QFileInfo(path(S("a/b 1/c \"q\" 勤務"))).isDir());
    EXPECT_EQ(MakeFolders(path(S("a/b 1/"))), QString());  // exists already
    EXPECT_EQ(MakeFolders(path(S("x/y/z"))), QString());   // several missing levels
    EXPECT_TRUE(QFileInfo(path(S("x/y/z"))).isDir());

    put(QStringLiteral("file"), "x");
    EXPECT_TRUE(MakeFolders(path(QStringLiteral("file/sub"))).startsWith(QStringLiteral("58 ")));
    EXPECT_EQ(MakeFolders(QStringLiteral("/")), QStringLiteral("0 "));
    EXPECT_EQ(MakeFolders(QStringLiteral("bare")), QStringLiteral("0 "));
}

TEST_F(FilesTest, CopyFile)
{
    const QDateTime t(QDate(2025, 12, 24), QTime(8, 30, 15));
    put(odd, "new");
    setTime(odd, t);
    put(QStringLiteral("dst.txt"), "old");

    EXPECT_TRUE(MyFileCopy(path(odd), path(QStringLiteral("dst.txt")), false).startsWith(QStringLiteral("58 ")));
    EXPECT_EQ(bytesOf(QStringLiteral("dst.txt")), QByteArray("old"));
    EXPECT_EQ(MyFileCopy2(path(odd), path(QStringLiteral("dst.txt")), true), QString());
    EXPECT_EQ(bytesOf(QStringLiteral("dst.txt")), QByteArray("new"));
    EXPECT_EQ(GetFileDate(path(QStringLiteral("dst.txt"))), t);  // the time goes with the copy

    readOnly(path(QStringLiteral("dst.txt")));
    EXPECT_TRUE(MyFileCopy(path(odd), path(QStringLiteral("dst.txt")), true).startsWith(QStringLiteral("70 ")));

    QDir().mkpath(path(S("写し 先")));
    EXPECT_EQ(MyFileCopy(path(QStringLiteral("*.txt")), path(S("写し 先")), false), QString());
    EXPECT_EQ(QDir(path(S("写し 先"))).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("dst.txt"), odd}));
    EXPECT_EQ(MyFileCopy(path(odd), path(S("写し 先")) + u'/', true), QString());

    EXPECT_TRUE(MyFileCopy(path(QStringLiteral("missing.txt")), path(QStringLiteral("x.txt")), true).startsWith(QStringLiteral("53 ")));
    EXPECT_TRUE(MyFileCopy(path(odd), path(QStringLiteral("no dir/x.txt")), true).startsWith(QStringLiteral("76 ")));
    EXPECT_TRUE(MyFileCopy(path(QStringLiteral("*.txt")), path(QStringLiteral("no dir")), true).startsWith(QStringLiteral("76 ")));
}

TEST_F(FilesTest, MoveFile)
{
    put(odd, "1");
    put(QStringLiteral("there.txt"), "2");
    EXPECT_TRUE(MyFileMove(path(odd), path(QStringLiteral("there.txt"))).startsWith(QStringLiteral("58 ")));
    EXPECT_EQ(bytesOf(odd), QByteArray("1"));
    EXPECT_EQ(bytesOf(QStringLiteral("there.txt")), QByteArray("2"));

    QDir().mkpath(path(S("移動先")));
    EXPECT_EQ(MyFileMove(path(odd), path(S("移動先/")) ), QString());
    EXPECT_EQ(bytesOf(S("移動先/") + odd), QByteArray("1"));
    EXPECT_EQ(MyFileMove(path(S("移動先")), path(S("改名 後"))), QString());  // a folder
    EXPECT_TRUE(QFileInfo::exists(path(S("改名 後/") + odd)));
    EXPECT_TRUE(MyFileMove(path(QStringLiteral("gone.txt")), path(QStringLiteral("x.txt"))).startsWith(QStringLiteral("53 ")));
    EXPECT_TRUE(MyFileMove(path(QStringLiteral("there.txt")), path(QStringLiteral("no/x.txt"))).startsWith(QStringLiteral("76 ")));
}

TEST_F(FilesTest, CopyFolder)
{
    EXPECT_EQ(CopyFolderIfExists(path(QStringLiteral("none")), path(QStringLiteral("to"))), -1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("to"))));

    put(S("src/名簿.txt"), "a");
    put(S("src/sub dir/.hidden"), "b");
    put(S("to/名簿.txt"), "old");
    put(S("to/other.txt"), "kept");
    EXPECT_EQ(CopyFolderIfExists(path(QStringLiteral("src")), path(QStringLiteral("to"))), 0);
    EXPECT_EQ(bytesOf(S("to/名簿.txt")), QByteArray("a"));
    EXPECT_EQ(bytesOf(S("to/sub dir/.hidden")), QByteArray("b"));
    EXPECT_EQ(bytesOf(S("to/other.txt")), QByteArray("kept"));

    EXPECT_THROW(CopyFolderIfExists(path(QStringLiteral("src")), path(QStringLiteral("src/inner"))), RosError);

    // A copy that fails names the folder or file it failed on: here a file
    // stands in the place of a folder to make.
    put(S("blocked/sub dir"), "a file");
    try {
        CopyFolderIfExists(path(QStringLiteral("src")), path(QStringLiteral("blocked")));
        ADD_FAILURE() << "no error";
    } catch (const RosError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("58 既に同名のファイルが存在しています。 ") + QDir::toNativeSeparators(path(S("blocked/sub dir"))));
    }
}

TEST_F(FilesTest, SizesAndDates)
{
    put(S("d/a.bin"), QByteArray(1000, 'a'));
    put(S("d/sub/.b"), QByteArray(24, 'b'));
    EXPECT_EQ(GetFolderSizeAll(path(QStringLiteral("d"))), 1024);

    // Past 2 GiB the sum must not overflow (a sparse file takes no space).
    QFile big(path(S("d/sub/big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(3) << 30));
    big.close();
    EXPECT_EQ(GetFolderSizeAll(path(QStringLiteral("d"))), (qint64(3) << 30) + 1024);
    EXPECT_EQ(GetFileLenSafe(path(S("d/sub/big.bin"))), qint64(3) << 30);
    EXPECT_EQ(GetFileLenSafe(path(S("d/none"))), 0);
    EXPECT_EQ(GetFileLenSafe(path(S("d"))), 0);

    EXPECT_THROW(GetFolderSizeAll(path(QStringLiteral("missing"))), RosError);
    setTime(S("d/a.bin"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)));
    EXPECT_EQ(GetFileDate(path(S("d/a.bin"))), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_THROW(GetFileDate(path(S("d/none"))), RosError);
    EXPECT_TRUE(GetFolderDate(path(S("d"))).isValid());
    EXPECT_THROW(GetFolderDate(path(S("d/a.bin"))), RosError);
}

TEST_F(FilesTest, TemporaryFiles)
{
    const QString a = MakeTempFile();
    const QString b = MakeTempFile();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).isFile());
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QFile::remove(a);
    QFile::remove(b);
}

// ---- paths --------------------------------------------------------------------

TEST(FilePaths, ParentFolderName)
{
    EXPECT_EQ(ParentFolderName(S("/a/b")), S("/a"));
    EXPECT_EQ(ParentFolderName(S("/a/b/")), S("/a"));
    EXPECT_EQ(ParentFolderName(S("/a")), S("/"));
    EXPECT_EQ(ParentFolderName(S("/")), QString());
    EXPECT_EQ(ParentFolderName(S("a")), QString());
    EXPECT_EQ(ParentFolderName(S("a//b")), S("a"));
}

TEST_F(FilesTest, ResolvePath)
{
    QDir().mkpath(path(QStringLiteral("app")));
    QDir().mkpath(path(QStringLiteral("data")));
    const QString app = path(QStringLiteral("app"));
    struct Case {
        const char* path;
        QString expected;
    } cases[] = {
        {"data/x.txt", app + S("/data/x.txt")},
        {"./x.txt", app + S("/x.txt")},
        {"/srv/y.txt", S("/srv/y.txt")},
        {"\\\\srv\\s\\y.txt", S("\\\\srv\\s\\y.txt")},
        {"D:\\y.txt", S("D:\\y.txt")},
        {"../data", path(QStringLiteral("data"))},
        {"..\\data\\勤務 表.txt", path(S("data/勤務 表.txt"))},
        {"parts\\bg.jpg", app + S("/parts/bg.jpg")},
        {"  \"/q r/x.txt\"  ", S("/q r/x.txt")},
        {"\"/q r/x.txt", QString()},
        {"", app},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(S(c.path), app), c.expected) << c.path;
    EXPECT_EQ(ResolvePath(S("x.txt")), path(QStringLiteral("x.txt")));  // the program folder
    EXPECT_THROW(ResolvePath(S("x.txt"), path(QStringLiteral("missing"))), RosError);
    EXPECT_THROW(ResolvePath(S("../none/x.txt"), app), RosError);
}

TEST_F(FilesTest, MakeRelativePath)
{
    QDir().mkpath(path(QStringLiteral("app")));
    QDir().mkpath(path(QStringLiteral("data")));
    const QString app = path(QStringLiteral("app"));
    EXPECT_EQ(MakeRelativePath(app + S("/parts/bg.jpg"), app), S("parts/bg.jpg"));
    EXPECT_EQ(MakeRelativePath(path(S("other/x.txt")), app), S("../other/x.txt"));
    EXPECT_EQ(MakeRelativePath(app, app), QString());
    EXPECT_EQ(MakeRelativePath(app + u'/', app + u'/'), QString());
    EXPECT_EQ(MakeRelativePath(S("D:\\x"), app), S("D:\\x"));
    EXPECT_EQ(MakeRelativePath(S("\"") + app + S("/a b.txt\""), app), S("a b.txt"));
    EXPECT_EQ(MakeRelativePath(path(S("x.txt"))), S("x.txt"));  // the program folder
    EXPECT_THROW(MakeRelativePath(S("/x"), path(QStringLiteral("missing"))), RosError);
    // Round trip.
    EXPECT_EQ(ResolvePath(MakeRelativePath(path(S("data/y.txt")), app), app), path(S("data/y.txt")));
}

// ---- special folders and the shell -------------------------------------------------

class SpecialFolders : public FilesTest {
protected:
    SpecialFolders()
        : oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    {
        QDir().mkpath(path(QStringLiteral("config")));
        QDir().mkpath(path(S("home/ダウンロード")));
        QFile f(path(QStringLiteral("config/user-dirs.dirs")));
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1/ドキュメント\"\nXDG_DOWNLOAD_DIR=\"%1/ダウンロード\"\n"
                                   "XDG_PUBLICSHARE_DIR=\"%1/公開\"\nXDG_DESKTOP_DIR=\"%1/デスクトップ\"\n")
                        .arg(path(QStringLiteral("home")))
                        .toUtf8());
        f.close();
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    }
    ~SpecialFolders() override
    {
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QByteArray oldConfig_;
};

TEST_F(SpecialFolders, MappedToTheXdgFolders)
{
    const QString home = path(QStringLiteral("home"));
    EXPECT_EQ(GetFolderPath(csidl::Personal), home + S("/ドキュメント"));
    EXPECT_EQ(GetCsidlFolder(csidl::DesktopDirectory), home + S("/デスクトップ"));
    EXPECT_EQ(GetFolderPath(csidl::CommonDocuments), home + S("/公開"));
    EXPECT_EQ(GetFolderPath(csidl::ProgramFiles), S("/opt"));
    EXPECT_EQ(GetFolderPath(200), QString());

    EXPECT_EQ(GetDownloadsFolder(), home + S("/ダウンロード"));
    QDir(home + S("/ダウンロード")).removeRecursively();
    EXPECT_EQ(GetDownloadsFolder(), QString());

    EXPECT_EQ(SpecialFolderName((home + S("/ドキュメント/")).toUpper()), S("マイドキュメント"));
    EXPECT_EQ(SpecialFolderName(home + S("/デスクトップ")), S("デスクトップ"));
    EXPECT_EQ(SpecialFolderName(home + S("/公開")), S("共有ドキュメント"));
    EXPECT_EQ(SpecialFolderName(S("/opt/")), S("プログラムフォルダ"));
    EXPECT_EQ(SpecialFolderName(home), QString());

    EXPECT_EQ(GetSpecialFolderWsh(Value(2)), QDir::tempPath());
    EXPECT_EQ(GetSpecialFolderWsh(Value(S("2"))), QDir::tempPath());
    EXPECT_THROW(GetSpecialFolderWsh(Value(7)), RosError);
    EXPECT_EQ(GetSpecialFolderWsh(Value(S("MyDocuments"))), home + S("/ドキュメント"));
    EXPECT_EQ(GetSpecialFolderWsh(Value(S("AllUsersDesktop"))), home + S("/デスクトップ"));
    EXPECT_EQ(GetSpecialFolderWsh(Value(S("Nonsense"))), QString());
}

TEST(Shell, OpensThroughTheDesktopWithoutAShellLine)
{
    test::UrlCatcher catcher;
    OpenFolder(S("/tmp/a b; rm -rf x"));
    ShellOpen(S("/tmp/勤務 \"表\".html"));
    ShellOpen(S("https://example.org/help?a=1"));
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), S("/tmp/a b; rm -rf x"));
    EXPECT_EQ(catcher.urls[1].toLocalFile(), S("/tmp/勤務 \"表\".html"));
    EXPECT_EQ(catcher.urls[2].host(), S("example.org"));
}

}  // namespace
}  // namespace ros

