// share_path.txt: each reading cleaned before the folder test, readings
// with decoding errors refused, network paths that name no folder refused.
#include "common/share_path.h"
#include "platform/os/encoding.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace ros;
using namespace ros::test;

namespace {

class SharePathTest : public StateFixture {
protected:
    void write(const QByteArray& bytes)
    {
        QFile f(SharePathFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString folder(const QString& name)
    {
        const QString p = path(name);
        QDir().mkpath(p);
        return p;
    }
    static QByteArray utf16le(const QString& s)
    {
        return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), int(s.size()) * 2);
    }
};

TEST_F(SharePathTest, NoFileOrAnEmptyOneNamesNoFolder)
{
    QString p = QStringLiteral("old");
    EXPECT_EQ(ShareFileRead(p), 0);
    EXPECT_TRUE(p.isEmpty());
    write("  \r\n");
    EXPECT_EQ(ShareFileRead(p), 0);
    EXPECT_TRUE(p.isEmpty());
}

// A share_path.txt that is no file to read whole is refused with its name
// and why, never waited on or read.
TEST_F(SharePathTest, APipeOrAHugeFileIsRefusedWithItsName)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(SharePathFile()).constData(), 0600), 0);
    QString p;
    EXPECT_EQ(ShareFileRead(p), -2);
    EXPECT_TRUE(p.startsWith(QDir::toNativeSeparators(SharePathFile()))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("通常のファイルではありません"))) << p.toStdString();
    ASSERT_TRUE(QFile::remove(SharePathFile()));
    {
        QFile f(SharePathFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
    }
    EXPECT_EQ(ShareFileRead(p), -2);
    EXPECT_TRUE(p.contains(QStringLiteral("ファイルが大きすぎます"))) << p.toStdString();
}

TEST_F(SharePathTest, EveryReadingIsCleanedBeforeTheFolderTest)
{
    const QString jp = folder(QStringLiteral("共有 データ"));
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 plain", jp.toUtf8()},
        {"utf-8 with line end", jp.toUtf8() + "\r\n"},
        {"utf-8 bom, quotes, tab, line end", "\xEF\xBB\xBF\"" + jp.toUtf8() + "\"\t\r\n"},
        {"utf-16 with mark and line end", utf16le(jp + QStringLiteral("\r\n"))},
        {"cp932 with line end", enc::toCp932(jp) + "\r\n"},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        QString p;
        EXPECT_EQ(ShareFileRead(p), 0) << c.what;
        EXPECT_EQ(p, jp) << c.what;
    }
}

TEST_F(SharePathTest, MissingFoldersLocalAndNetwork)
{
    const QString missing = path(QStringLiteral("無い/フォルダ"));
    write(missing.toUtf8() + "\n");
    QString p;
    EXPECT_EQ(ShareFileRead(p), 0);  // the caller decides about a local path
    EXPECT_EQ(p, missing);
    write("\\\\server\\share\\data\r\n");
    EXPECT_EQ(ShareFileRead(p), -1);
    EXPECT_EQ(p, QStringLiteral("\\\\server\\share\\data"));
    write("\"//server/share\"");
    EXPECT_EQ(ShareFileRead(p), -1);
    EXPECT_EQ(p, QStringLiteral("//server/share"));
}

TEST_F(SharePathTest, UpdateAsksAndWritesOnlyOnOk)
{
    const QString a = folder(QStringLiteral("a")), b = folder(QStringLiteral("b"));
    write(a.toUtf8());
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Cancel, QStringLiteral("共有ファイルパスの更新"));
        EXPECT_EQ(UpdateSharePath(b), answer::Cancel);
        ui.answerMsg(answer::Ok, QStringLiteral("share_path.txt のデータを更新します。"));
        EXPECT_EQ(UpdateSharePath(b), answer::Ok);
        ASSERT_EQ(ui.messages().size(), 2u);
        EXPECT_TRUE(ui.messages()[1].prompt.contains(QStringLiteral("現在：\r\n　") + a));
        EXPECT_TRUE(ui.messages()[1].prompt.contains(QStringLiteral("更新後：\r\n　") + b));
    }
    QString p;
    ShareFileRead(p);
    EXPECT_EQ(p, b);
}

}  // namespace
