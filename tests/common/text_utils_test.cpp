#include "common/csv.h"
#include "common/text_utils.h"
#include "platform/os/value_utils.h"

#include "support/fixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace ros {
namespace {

using test::StateFixture;

TEST(TextUtils, StripQuotes)
{
    EXPECT_EQ(StripQuotes(QStringLiteral("  \"a b\"  ")), QStringLiteral("a b"));
    EXPECT_EQ(StripQuotes(QStringLiteral("\" \"x\" \"")), QStringLiteral("x"));
    EXPECT_EQ(StripQuotes(QStringLiteral(" \"abc ")), QStringLiteral("\"abc"));
    EXPECT_EQ(StripQuotes(QStringLiteral(" \" ")), QString());
    EXPECT_EQ(StripQuotes(QStringLiteral("\"\"")), QString());
}

TEST(TextUtils, PathPieces)
{
    EXPECT_EQ(FileExtension(QStringLiteral("C:\\dir.old\\file")), QString());
    EXPECT_EQ(FileExtension(QStringLiteral("C:\\dir\\file.tar.gz")), QStringLiteral("gz"));
    EXPECT_EQ(FileExtension(QStringLiteral("/home/a.b/file")), QString());
    EXPECT_EQ(FileExtension(QStringLiteral("\"/home/勤務 表.csv\"")), QStringLiteral("csv"));
    EXPECT_EQ(StripExtension(QStringLiteral("C:\\dir.old\\file")), QStringLiteral("C:\\dir"));
    EXPECT_EQ(StripExtension(QStringLiteral("noext")), QStringLiteral("noext"));

    EXPECT_EQ(ParentPath(QStringLiteral("C:\\file")), QStringLiteral("C:"));
    EXPECT_EQ(ParentPath(QStringLiteral("\\\\server")), QString());
    EXPECT_EQ(ParentPath(QStringLiteral("\\\\server\\share\\f")), QStringLiteral("\\\\server\\share"));
    EXPECT_EQ(ParentPath(QStringLiteral("/home/user/x.txt")), QStringLiteral("/home/user"));
    EXPECT_EQ(ParentPath(QStringLiteral("/x.txt")), QString());
    EXPECT_EQ(ParentPath(QStringLiteral("plain")), QString());

    EXPECT_EQ(FileNamePart(QStringLiteral("/a/b/名簿 一覧.txt")), QStringLiteral("名簿 一覧.txt"));
    EXPECT_EQ(FileNamePart(QStringLiteral("C:\\a\\b.txt")), QStringLiteral("b.txt"));
    EXPECT_EQ(FileNamePart(QDir::tempPath()), QString());  // an existing folder
}

TEST(TextUtils, CountAndReplace)
{
    EXPECT_EQ(CountOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa"), 0), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("AbAB"), QStringLiteral("ab"), 1), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("AbAB"), QStringLiteral("ab"), 0), 0);
    EXPECT_EQ(CountOccurrences(QStringLiteral("\"\""), QStringLiteral("a"), 0), 0);

    EXPECT_EQ(ReplaceIfFound(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("a+b+c"));
    EXPECT_EQ(ReplaceIfFound(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+"), 1, 1), QStringLiteral("a+b-c"));
    EXPECT_EQ(ReplaceIfFound(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+"), 3), QStringLiteral("a-b+c"));
    EXPECT_EQ(ReplaceIfFound(QStringLiteral("xAx"), QStringLiteral("a"), QStringLiteral("b"), 1, -1, 1), QStringLiteral("xbx"));
    EXPECT_EQ(ReplaceIfFound(QStringLiteral("xAx"), QStringLiteral("a"), QStringLiteral("b"), 1, -1, 0), QStringLiteral("xAx"));
    EXPECT_EQ(ReplaceIfFound(QString(), QStringLiteral("a"), QStringLiteral("b")), QString());
}

TEST(TextUtils, SmallTexts)
{
    EXPECT_EQ(CellAddress(20, 31), QStringLiteral("AE20"));
    EXPECT_EQ(CellAddress(1, 39), QStringLiteral("AM1"));
    EXPECT_EQ(CellAddress(1, 52), QStringLiteral("AZ1"));
    EXPECT_EQ(CellAddress(1, 53), QStringLiteral("BA1"));

    EXPECT_EQ(NumberLines(QStringLiteral("a\r\nb\r\n"), QStringLiteral("000")),
              QStringLiteral("001 a\r\n002 b\r\n003 "));
    EXPECT_EQ(NumberLines(QStringLiteral("x"), QStringLiteral("#")), QStringLiteral("1 x"));

    EXPECT_EQ(GetDelimItem(QStringLiteral("a,b"), 3, QStringLiteral(",")), QString());
    EXPECT_EQ(GetDelimItem(QStringLiteral("a,b"), 2, QStringLiteral(",")), QStringLiteral("b"));
    EXPECT_EQ(GetDelimItem(QStringLiteral("a,b"), 0, QStringLiteral(",")), QString());

    EXPECT_EQ(LenAnsiB(Value(QStringLiteral("ｱｲ勤務ab"))), 8);
    EXPECT_EQ(LenAnsiB(Value(12)), 2);
    // Column alignment pads by the same byte widths.
    EXPECT_EQ(PadRightB(QStringLiteral("日勤ｱb"), 8), QStringLiteral("日勤ｱb  "));
    EXPECT_EQ(LenAnsiB(Value(PadRightB(QStringLiteral("夜ﾔｶﾝ"), 9))), 9);

    EXPECT_FALSE(IsDigitsOnly(QString()));
    EXPECT_TRUE(IsDigitsOnly(QStringLiteral("0123")));
    EXPECT_FALSE(IsDigitsOnly(QStringLiteral("12a")));
    EXPECT_FALSE(IsDigitsOnly(QStringLiteral("１２")));  // full-width digits do not count
}

TEST(TextUtils, CsvField)
{
    struct Case {
        const char* text;
        bool data;
        int column;
        const char* expected;
    } cases[] = {
        {"ID", false, 0, " ID"},
        {"ID", false, 1, "ID"},
        {"IDX", false, 0, "IDX"},
        {"say \"hi\"", true, 1, "\"say \"\"hi\"\"\""},
        {"a,b", true, 1, "\"a,b\""},
        {"\"quoted\"", true, 1, "quoted"},
        {"two\r\nlines", true, 1, "\"two\r\nlines\""},
        {"lf\nonly", true, 1, "\"lf\nonly\""},
        {"plain 勤務", true, 1, "plain 勤務"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.text), c.data, c.column), QString::fromUtf8(c.expected)) << c.text;
}

TEST(TextUtils, CsvSplit)
{
    QString delim;
    QStringList f = CsvSplit(QStringLiteral("a,\"b,c\",d"), delim);
    EXPECT_EQ(delim, QStringLiteral(","));
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[1], QStringLiteral("\"b,c\""));

    f = CsvSplit(QStringLiteral("x%%COMM%%y,z%%DBLQ%%"), delim);
    EXPECT_EQ(f, (QStringList{QStringLiteral("x,y"), QStringLiteral("z\"")}));

    f = CsvSplit(QStringLiteral("\"a\"\"b\",c"), delim);  // doubled quotes stay as written
    EXPECT_EQ(f, (QStringList{QStringLiteral("\"a\"\"b\""), QStringLiteral("c")}));

    QString tab = QStringLiteral("\t");
    f = CsvSplit(QStringLiteral("a\t\"b\tc\"\t"), tab);
    EXPECT_EQ(f, (QStringList{QStringLiteral("a"), QStringLiteral("\"b\tc\""), QString()}));

    EXPECT_TRUE(CsvSplit(QString(), delim).isEmpty());
}

TEST(TextUtils, History)
{
    QObject back, forward;
    HistoryButtons b{&back, &forward};
    HistoryInit(QStringLiteral("p1"), b);
    EXPECT_FALSE(back.property("enabled").toBool());
    EXPECT_FALSE(forward.property("enabled").toBool());

    HistoryPush(QStringLiteral("p2"), b);
    HistoryPush(QStringLiteral("p3"), b);
    EXPECT_TRUE(back.property("enabled").toBool());
    EXPECT_FALSE(forward.property("enabled").toBool());

    EXPECT_EQ(HistoryBack(b), QStringLiteral("p2"));
    EXPECT_EQ(HistoryBack(b), QStringLiteral("p1"));
    EXPECT_FALSE(back.property("enabled").toBool());
    EXPECT_TRUE(forward.property("enabled").toBool());
    EXPECT_EQ(HistoryBack(b), QStringLiteral("p1"));  // at the start: stays

    EXPECT_EQ(HistoryForward(b), QStringLiteral("p2"));
    HistoryPush(QStringLiteral("q"), b);  // cuts p3
    EXPECT_EQ(HistoryEntries(), (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("q")}));
    EXPECT_EQ(HistoryForward(b), QStringLiteral("q"));
    EXPECT_FALSE(forward.property("enabled").toBool());

    HistoryInit(QStringLiteral("e1"), b);
    for (int i = 2; i <= 149; ++i) HistoryPush(QStringLiteral("e%1").arg(i), b);
    EXPECT_EQ(HistoryEntries().size(), 149);
    HistoryPush(QStringLiteral("e150"), b);
    EXPECT_EQ(HistoryEntries().size(), 101);
    EXPECT_EQ(HistoryPosition(), 101);
    EXPECT_EQ(HistoryEntries().front(), QStringLiteral("e50"));
    EXPECT_EQ(HistoryBack(b), QStringLiteral("e149"));
}

class ChangeDirTest : public StateFixture {};

TEST_F(ChangeDirTest, ChangesAndRestores)
{
    const QString before = QDir::currentPath();
    QDir().mkpath(path(QStringLiteral("作業 フォルダ")));
    EXPECT_TRUE(ChangeDir(path(QStringLiteral("作業 フォルダ"))));
    EXPECT_EQ(QDir::currentPath(), QDir(path(QStringLiteral("作業 フォルダ"))).canonicalPath());
    EXPECT_FALSE(ChangeDir(path(QStringLiteral("missing"))));
    ChangeDir(before);
}

}  // namespace
}  // namespace ros
