#include "common/registry.h"
#include "common/sysinfo.h"
#include "common/window_lookup_ui.h"

#include "common/logs.h"
#include "support/fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QWidget>

using namespace ros;

TEST(SysInfoTest, NameTableOfTheWindowsVersions)
{
    struct Case { int platform, major, minor; const char* name; };
    const Case cases[] = {
        {0, 9, 9, "Win3.1"}, {1, 4, 10, "Win9x"}, {2, 4, 0, "WinNT"},       {2, 5, 0, "Win2000"},
        {2, 5, 1, "WinXP"},  {2, 5, 2, "WinSever2003"}, {2, 5, 3, ""},      {2, 6, 1, "Windows7"},
        {2, 6, 3, "Windows8.1"}, {2, 6, 4, "unknown"}, {2, 7, 0, "unknown"}, {2, 10, 0, "Windows10"},
        {2, 10, 1, "unknown"}, {2, 3, 0, "unknown"}, {3, 0, 0, "WinCE"},    {4, 10, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinNameOf(c.platform, c.major, c.minor), QString::fromLatin1(c.name))
            << c.platform << " " << c.major << "." << c.minor;
}

TEST(SysInfoTest, VersionAndFactsOfThisSystem)
{
    EXPECT_EQ(WinVerText(6, 1, 7601), QStringLiteral("6.1.7601"));
    const QString ver = GetWinVer();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(ver).hasMatch()) << ver.toStdString();
    EXPECT_LE(ver.size(), 20);  // the width of the stored column
    const QString name = GetWinName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_NE(name, QStringLiteral("Win3.1"));
    EXPECT_NE(name, QStringLiteral("Win9x"));
    if (QSysInfo::WordSize == 64) {
        EXPECT_FALSE(IsWin64());
    }
    EXPECT_FALSE(ComputerName().isEmpty());
}

TEST(SysInfoTest, WindowTitleLookup)
{
    const QString book = QStringLiteral("Microsoft Ruzud - shift.xls");
    struct Case { const char* name; QStringList titles; int want; };
    const Case cases[] = {
        {"shift.xls", {book, QStringLiteral("shift")}, 1},  // the equal title wins
        {"shift.xls", {book}, 0},                          // else the one containing the key
        {"shift.xls", {QStringLiteral("shift"), book}, 0},  // the first equal one ends the search
        {"shift.xls", {book, QStringLiteral("shift-2")}, 1},  // the last containing one
        {"db.mdb", {QStringLiteral("Microsoft Access")}, 0},
        {"db.MDB", {QStringLiteral("Microsoft Access")}, -1},  // "mdb" only in lower case
        {"ロスタリオ", {QStringLiteral("x"), QStringLiteral("ロスタリオ - 勤務表")}, 1},
        {"shift.xls", {QStringLiteral("Shift")}, -1},  // exact comparison
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindWindowTitleIndex(QString::fromUtf8(c.name), c.titles), c.want) << c.name;

    QWidget a, b;
    a.setWindowTitle(book);
    b.setWindowTitle(QStringLiteral("shift"));
    EXPECT_EQ(FindWindowByTitle(QStringLiteral("shift.xls")), &b);
    EXPECT_EQ(FindWindowByTitle(QStringLiteral("nothing.xls")), nullptr);
}

class RegistryTest : public test::StateFixture {
protected:
    RegistryTest() { setRegistryFile(path(QStringLiteral("conf/registry.ini"))); }
    ~RegistryTest() override { setRegistryFile(QString()); }
};

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
    const QString key = QStringLiteral("Software\\ロスタリオ\\設定");
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("Folder"), regtype::Text,
                         Value(QStringLiteral("/home/user/my docs/勤務 \"表\"; x=1"))));
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("Count"), regtype::Number, Value(25)));
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("Minus"), regtype::Number, Value(-1)));
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("a/b"), regtype::Text, Value(QStringLiteral("slash"))));
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("a"), regtype::Text, Value(QStringLiteral("plain"))));
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QString(), regtype::Text, Value(QStringLiteral("unnamed"))));
    EXPECT_TRUE(RegWrite(hkey::LocalMachine, key, QStringLiteral("Count"), regtype::Number, Value(7)));

    const Value none = Value::null();
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("Folder"), regtype::Text, none),
              Value(QStringLiteral("/home/user/my docs/勤務 \"表\"; x=1")));
    // The same key written with "/" separators.
    EXPECT_EQ(RegRead(hkey::CurrentUser, QStringLiteral("Software/ロスタリオ/設定"), QStringLiteral("Count"), regtype::Number, none), Value(25));
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("Minus"), regtype::Number, none), Value(-1));
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("a/b"), regtype::Text, none), Value(QStringLiteral("slash")));
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("a"), regtype::Text, none), Value(QStringLiteral("plain")));
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QString(), regtype::Text, none), Value(QStringLiteral("unnamed")));
    EXPECT_EQ(RegRead(hkey::LocalMachine, key, QStringLiteral("Count"), regtype::Number, none), Value(7));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("conf/registry.ini"))));
}

TEST_F(RegistryTest, MissingOrMismatchedValuesGiveTheDefaultUnchanged)
{
    const QString key = QStringLiteral("Software\\Test");
    ASSERT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("Text"), regtype::Text, Value(QStringLiteral("12"))));
    ASSERT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("Num"), regtype::Number, Value(12)));
    for (const Value& def : {Value(), Value::null(), Value(QStringLiteral("既定")), Value(3.5)}) {
        EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("Missing"), regtype::Text, def), def);
        EXPECT_EQ(RegRead(hkey::CurrentUser, QStringLiteral("Software\\Other"), QStringLiteral("Text"), regtype::Text, def), def);
        EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("Text"), regtype::Number, def), def);
        EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("Num"), regtype::Text, def), def);
        EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("Num"), 3, def), def);
        EXPECT_EQ(RegRead(0x12345678u, key, QStringLiteral("Num"), regtype::Number, def), def);
    }
}

TEST_F(RegistryTest, WritesThatCannotBeMadeAnswerFalse)
{
    const QString key = QStringLiteral("Software\\Test");
    EXPECT_FALSE(RegWrite(hkey::CurrentUser, key, QStringLiteral("x"), 3, Value(1)));           // unknown type
    EXPECT_FALSE(RegWrite(0x12345678u, key, QStringLiteral("x"), regtype::Text, Value(1)));     // unknown root
    EXPECT_FALSE(RegWrite(hkey::CurrentUser, key, QStringLiteral("x"), regtype::Number, Value(QStringLiteral("abc"))));
    EXPECT_FALSE(RegWrite(hkey::CurrentUser, key, QStringLiteral("x"), regtype::Number, Value(5000000000LL)));
    EXPECT_TRUE(RegWrite(hkey::CurrentUser, key, QStringLiteral("x"), regtype::Number, Value(4294967295LL)));
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("x"), regtype::Number, Value()), Value(-1));

    // A registry file that cannot be written (its path is a folder).
    QDir().mkpath(path(QStringLiteral("blocked.ini")));
    setRegistryFile(path(QStringLiteral("blocked.ini")));
    EXPECT_FALSE(RegWrite(hkey::CurrentUser, key, QStringLiteral("x"), regtype::Text, Value(QStringLiteral("v"))));
    EXPECT_EQ(RegRead(hkey::CurrentUser, key, QStringLiteral("x"), regtype::Text, Value(QStringLiteral("d"))),
              Value(QStringLiteral("d")));
}

TEST_F(RegistryTest, TheDataSourceStepWritesNothingAndSaysSo)
{
    EXPECT_EQ(SetRegistry(), 0);
    EXPECT_FALSE(QFile::exists(RegistryFile()));
    QFile log(path(QStringLiteral("log/log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("AccessDb32")));
}

TEST(RegistryFileTest, DefaultsToTheUsersConfigurationFolder)
{
    setRegistryFile(QString());
    EXPECT_TRUE(RegistryFile().endsWith(QStringLiteral("/rostario/registry.ini")));
    EXPECT_TRUE(QDir::isAbsolutePath(RegistryFile()));
}
