// The roster paste on a copy of the ward sample: how the table is read by
// its header row, the checks with their messages (nothing written), the
// preview and the question, and the writing of all rows in one
// transaction.
#include "common/clipboard.h"
#include "common/grid_utils.h"
#include "common/state.h"
#include "editors/conditions/ward_sample.h"
#include "editors/settings/roster_editor.h"
#include "model/prime_loader.h"
#include "platform/os/message_text.h"
#include "support/text_clipboard.h"

namespace ros::test {
namespace {

class RosterPaste : public WardSampleFixture {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        gDialog.StartTabNo = 1;
        ASSERT_TRUE(ed.Form_Load());
    }
    QString logicalDump()
    {
        return dump(QStringLiteral("T_名簿"), QStringLiteral("ID")) + dump(QStringLiteral("T_Work_予定休み数"), QStringLiteral("Id"));
    }
    void paste(const QString& text)
    {
        board.content = text;
        ed.cmdPaste_Click();
    }
    Value field(const char* column, int id)
    {
        return Cn().scalar(QStringLiteral("SELECT \"%1\" FROM \"T_名簿\" WHERE \"ID\" = ?1").arg(QString::fromUtf8(column)),
                           {Value(id)});
    }
    Value planned(const char* column, int id)
    {
        return Cn().scalar(
            QStringLiteral("SELECT \"%1\" FROM \"T_Work_予定休み数\" WHERE \"Id\" = ?1").arg(QString::fromUtf8(column)),
            {Value(id)});
    }
    TextClipboard board;
    ScopedClipboardAccess scope{&board};
    ScriptedUi ui;
    RosterEditor ed;
};

TEST(RosterPasteTable, LinesCellsAndHeaders)
{
    const auto t = roster_paste::Parse(QStringLiteral("\r\nid\t氏名\r\n\r\n1\tA\tB\tC\tD\tE\tF\tG\tH\tI\tJ\tK\tL\n\t\n"));
    ASSERT_EQ(t.size(), 3u);  // empty lines skipped, a line of TABs kept
    EXPECT_EQ(t[1].size(), 11);
    EXPECT_EQ(t[1][10], QStringLiteral("J"));  // the twelfth and later cells dropped
    EXPECT_EQ(t[2], QStringList(11, QString()));
    EXPECT_EQ(roster_paste::FindHeaderColumn(t, QStringLiteral("ID")), 0);
    const auto twice = roster_paste::Parse(QStringLiteral("ID\t氏名\tid"));
    EXPECT_EQ(roster_paste::FindHeaderColumn(twice, QStringLiteral("ID")), 2);  // the rightmost
    EXPECT_EQ(roster_paste::FindHeaderColumn(twice, QStringLiteral("メモ")), -1);
}

TEST(RosterPasteTable, CellChecksListEveryBadCellByRow)
{
    struct Case {
        const char* header;
        const char* cell;
        const char* message;  // "" passes
    };
    const Case cases[] = {
        {"ID", "0", "1～1999999999の整数を入力"},
        {"ID", "2000000000", "1～1999999999の整数を入力"},
        {"ID", "2.5", "1～1999999999の整数を入力"},
        {"ID", "", "1～1999999999の整数を入力"},
        {"id", "abc", "1～1999999999の整数を入力"},  // checked whatever the header's case
        {"ID", "1999999999", ""},
        {"並び順", "-999999", ""},
        {"並び順", "999999", ""},
        {"並び順", "1000000", "-999999～999999の整数を入力"},
        {"並び順", "2.5", "-999999～999999の整数を入力"},
        {"並び順", "x", "-999999～999999の整数を入力"},
        {"グループNo", "999999", "0以上の整数を入力"},
        {"グループNo", "-1", "0以上の整数を入力"},
        {"グループNo", "999998", ""},
        {"予定休み数", "31", ""},
        {"予定休み数", "32", "0以上31以下の整数を入力"},
        {"除外", "true", ""},
        {"除外", "False", ""},
        {"除外", "1", ""},
        {"除外", "-1", ""},
        {"除外", "", ""},
        {"除外", "yes", "空白 , TRUE , FALSE , 1 , -1 のいずれかを指定して下さい。 "},
        {"除外", "2", "空白 , TRUE , FALSE , 1 , -1 のいずれかを指定して下さい。 "},
        // The tolerance in the range the roster grid checks.
        {"許容日数", "abc", "0以上31以下の整数を入力"},
        {"許容日数", "32", "0以上31以下の整数を入力"},
        {"許容日数", "-1", "0以上31以下の整数を入力"},
        {"許容日数", "2.5", "0以上31以下の整数を入力"},
        {"許容日数", "0", ""},
        {"許容日数", "31", ""},
        {"許容日数", "", ""},
        // What the roster grid refuses of a row, in the grid's words.
        {"予定勤務時間", "x", "予定勤務時間 は整数で入力して下さい。"},
        {"予定勤務時間", "160", ""},
        {"補助GrpNo", "1,2", ""},
    };
    for (const Case& c : cases) {
        const QString header = QString::fromUtf8(c.header);
        const bool idColumn = header.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0;
        const QString text = (idColumn ? header : QStringLiteral("ID\t") + header) + QStringLiteral("\t氏名\r\n") +
                             (idColumn ? QString() : QStringLiteral("5\t")) + QString::fromUtf8(c.cell) +
                             QStringLiteral("\t名前");
        auto t = roster_paste::Parse(text);
        const QString problems = roster_paste::Check(t);
        const QString msg = QString::fromUtf8(c.message);
        if (msg.isEmpty())
            EXPECT_EQ(problems, QString()) << c.header << " " << c.cell;
        else
            EXPECT_EQ(problems, QStringLiteral("2行目 %1 - %2 : %3\n").arg(header, QString::fromUtf8(c.cell), msg));
    }
    auto t = roster_paste::Parse(QStringLiteral("ID\t氏名\t除外\n1\t\t-1\n0\tB\tyes\n"));
    EXPECT_EQ(roster_paste::Check(t), QStringLiteral("2行目 氏名 -  : 空白は不許可\n3行目 ID - 0 : 1～1999999999の整数を入力\n"
                                                     "3行目 除外 - yes : 空白 , TRUE , FALSE , 1 , -1 のいずれかを指定して下さい。 \n"));
    EXPECT_EQ(t[1][2], QStringLiteral("True"));

    // Every column of a row at fault is named, each cell quoted on one
    // line; the lengths are the columns' own when they are given.
    auto bad = roster_paste::Parse(QStringLiteral("ID\t氏名\tメモ\tフリガナ\n7\tA\u0001B\t") + QString(201, u'm') + QStringLiteral("\tx\u007F\n"));
    EXPECT_EQ(roster_paste::Check(bad), QStringLiteral("2行目 氏名 - A\u2401B : 氏名にタブ・改行などの制御文字は使えません。\n含まれている制御文字: その他の制御文字\n"
                                                       "2行目 フリガナ - x\u2421 : フリガナにタブ・改行などの制御文字は使えません。\n含まれている制御文字: その他の制御文字\n"));
    std::vector<int> lengths(rostercol::Count, 0);
    lengths[rostercol::メモ] = 200;
    const QString problems = roster_paste::Check(bad, lengths);
    EXPECT_TRUE(problems.contains(QStringLiteral("2行目 メモ - ") + QString(kQuotedChars, u'm') + QStringLiteral("\u2026 : メモ は 200 文字までです（201 文字入力されています）。\n")))
        << problems.toStdString();
}

TEST_F(RosterPaste, RefusedTablesWriteNothing)
{
    const QString before = logicalDump();
    struct Case {
        QString text;
        const char* message;
    };
    const Case cases[] = {
        {QString(), "クリップボードにテキストデータがありません。"},
        {QStringLiteral("\r\n\r\n\n"), "氏名 フィールドがありません"},
        {QStringLiteral("\t\t\r\n\t\r\n"), "氏名 フィールドがありません"},
        {QStringLiteral("\"ID\"\t\"氏名\"\r\n1\tA"), "氏名 フィールドがありません"},
        {QStringLiteral("氏名\tメモ\r\nA\tB"), "ID フィールドがありません"},
        {QStringLiteral("ID\t氏名\r\n1001\t改名\r\n0\tB\r\n2.5\tC"), "3行目 ID - 0"},
        {QStringLiteral("id\t氏名\r\n1001 OR 1=1\t改名"), "2行目 id - 1001 OR 1=1"},
    };
    for (const Case& c : cases) {
        ui.answerMsg(answer::Ok, QString::fromUtf8(c.message));
        paste(c.text);
        EXPECT_EQ(ui.pending(), 0u) << c.message;
        EXPECT_EQ(ed.splashText(), QString());
    }
    EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("1～1999999999の整数を入力")));
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(ed.changeMark(1), QString());
}

// A cell the roster grid would refuse (a control character in 氏名,
// フリガナ or メモ, a text longer than its column keeps), in a member's
// row or a new member's, refuses the whole paste before its question: the
// box names the row and the column and quotes the cell, and no row is
// written, no member added.
TEST_F(RosterPaste, WhatTheGridRefusesRefusesThePasteWhole)
{
    const QString before = logicalDump();
    struct Case {
        const char* column;
        QString cell;
        const char* kinds;  // "" for a length
        int row;            // 2: the renamed member's row, 3: the new member's
    };
    std::vector<Case> cases;
    const char* const columns[] = {"氏名", "フリガナ", "メモ"};
    const struct {
        char16_t ch;
        const char* kinds;
    } controls[] = {{0x00, "NUL"}, {0x0B, "その他の制御文字"}, {0x1F, "その他の制御文字"}, {0x7F, "その他の制御文字"}};
    for (const char* column : columns)
        for (const auto& k : controls)
            cases.push_back({column, QStringLiteral("名") + QChar(k.ch) + QStringLiteral("前"), k.kinds, 2 + int(cases.size() % 2)});
    cases.push_back({"氏名", QString(QChar(u'\0')), "NUL", 3});  // a new member named with NUL alone
    cases.push_back({"メモ", QString(201, u'm'), "", 2});
    cases.push_back({"補助GrpNo", QString(101, u'1'), "", 3});
    for (const Case& c : cases) {
        const QString column = QString::fromUtf8(c.column);
        const int row = c.row;
        QStringList cells[2] = {{QStringLiteral("1001"), QStringLiteral("改名"), QStringLiteral("カイメイ"), QString(), QString()},
                                {QStringLiteral("4010"), QStringLiteral("新人"), QStringLiteral("シンジン"), QStringLiteral("メモ"), QString()}};
        const auto at = QStringList{QStringLiteral("ID"), QStringLiteral("氏名"), QStringLiteral("フリガナ"), QStringLiteral("メモ"),
                                   QStringLiteral("補助GrpNo")}
                           .indexOf(column);
        cells[row - 2][at] = c.cell;
        SCOPED_TRACE(testing::Message() << c.column << " of row " << row << ": " << QuotedValue(c.cell).toStdString());
        ui.answerMsg(answer::Ok, QStringLiteral("%1行目 %2 - ").arg(row).arg(column));
        paste(QStringLiteral("ID\t氏名\tフリガナ\tメモ\t補助GrpNo\r\n") + cells[0].join(u'\t') + QStringLiteral("\r\n") +
              cells[1].join(u'\t') + QStringLiteral("\r\n"));
        EXPECT_EQ(ui.pending(), 0u);
        const QString prompt = ui.messages().back().prompt;
        const QString why = *c.kinds ? QStringLiteral("%1にタブ・改行などの制御文字は使えません。\n含まれている制御文字: %2").arg(column, QString::fromUtf8(c.kinds))
                                     : QStringLiteral("%1 は ").arg(column);
        EXPECT_TRUE(prompt.contains(QStringLiteral("%1行目 %2 - %3 : %4").arg(row).arg(column, QuotedValue(c.cell), why))) << prompt.toStdString();
        EXPECT_TRUE(prompt.endsWith(QStringLiteral("名簿は変更していません。")));
        // The quote shows each control character as its picture.
        for (const QChar ch : prompt) EXPECT_TRUE(ch == u'\n' || (ch.unicode() >= 0x20 && ch.unicode() != 0x7F)) << int(ch.unicode());
        EXPECT_EQ(logicalDump(), before);
        EXPECT_EQ(ed.changeMark(1), QString());
    }
    for (const MsgBoxRequest& m : ui.messages()) EXPECT_NE(m.title, QStringLiteral("追加・更新確認"));
}

TEST_F(RosterPaste, PreviewAskedOnceCancelWritesNothing)
{
    const QString before = logicalDump();
    ui.answerMsg(answer::Cancel, QStringLiteral("追加・更新確認"));
    paste(QStringLiteral("ID\t氏名\r\n1001\t改名 一郎\r\n4002\t新人 次郎\r\n"));
    const MsgBoxRequest& q = ui.messages().back();
    EXPECT_EQ(q.title, QStringLiteral("追加・更新確認"));
    EXPECT_EQ(q.prompt, QStringLiteral("全2件 宜しいですか？\n\n変更 : 1001　改名 一郎\n追加 : 4002　新人 次郎\n"));
    EXPECT_EQ(q.width, 300);
    EXPECT_EQ(q.height, 400);
    EXPECT_EQ(q.buttons, btn::OkCancel | btn::DefaultButton2);
    EXPECT_EQ(logicalDump(), before);
    EXPECT_FALSE(ed.pasting());
}

TEST_F(RosterPaste, RenamesAndAddsMembersAndRequeriesTheGrid)
{
    const Value furigana = field("フリガナ", 1001);
    const Value group = field("グループNo", 1001);
    ui.answerMsg(answer::Ok, QStringLiteral("追加・更新確認"));
    paste(QStringLiteral("メモ\t氏名\tグループNo\tid\t予定休み数\t予定勤務時間\t除外\textra\r\n"
                         "\t改名 一郎\t\t1001\t9\t160\t\tx\r\n"
                         "新しい人\t新人 次郎\t2\t4002\t\t\t\r\n"));
    EXPECT_EQ(field("氏名", 1001).toText(), QStringLiteral("改名 一郎"));
    EXPECT_EQ(field("フリガナ", 1001), furigana);  // not in the table: unchanged
    EXPECT_TRUE(field("グループNo", 1001).isNull());  // a blank cell is Null
    EXPECT_EQ(field("予定総勤務時間", 1001).toInt64(), 160);
    EXPECT_EQ(planned("予定休み数", 1001).toReal(), 9.0);
    EXPECT_EQ(field("氏名", 4002).toText(), QStringLiteral("新人 次郎"));
    EXPECT_EQ(field("メモ", 4002).toText(), QStringLiteral("新しい人"));
    EXPECT_EQ(field("グループNo", 4002).toInt64(), 2);
    EXPECT_FALSE(field("除外", 4002).toBool());
    EXPECT_EQ(planned("予定休み数", 4002).toReal(), 0.0);  // blank writes 0
    EXPECT_TRUE(planned("許容日数", 4002).isNull());       // no column: untouched
    EXPECT_EQ(ed.rosterCountCaption(), QStringLiteral("全31件"));
    EXPECT_EQ(ed.changeMark(1), QStringLiteral("dirty"));
    EXPECT_FALSE(ed.pasting());
    (void)group;
}

// Ragged tables are read as far as the roster takes them: 11 cells of a
// line, a cell as long as a text field, 1000 lines; the question says what
// was left out (quoting the name's start), and a name cut short is written
// as it was read.
TEST_F(RosterPaste, ARaggedTableIsReadAsFarAsTheRosterTakesIt)
{
    constexpr int n = 300000;
    const QString longName(300, u'長');
    ui.answerMsg(answer::Ok, QStringLiteral("追加・更新確認"));
    paste(QStringLiteral("ID\t氏名") + QString(n, u'\t') + QString(n, u'\n') + QStringLiteral("4006\t") + longName +
          QString(n, u'\t') + QStringLiteral("\r\n"));
    const QString cut = QString(kGridCellChars, u'長');
    const MsgBoxRequest& q = ui.messages().back();
    EXPECT_EQ(q.prompt, QStringLiteral("255 文字を超えるセルは、255 文字までを取り込みます。\n\n全1件 宜しいですか？\n\n追加 : 4006　") +
                            QuotedValue(cut) + QStringLiteral("\n"));
    EXPECT_EQ(field("氏名", 4006).toText(), cut);

    // More lines than the roster takes: the first 1000 are asked for.
    QString many = QStringLiteral("ID\t氏名\r\n");
    for (int id = 5001; id < 5001 + roster_paste::kMaxLines + 5; ++id) many += QStringLiteral("%1\t名\r\n").arg(id);
    ui.answerMsg(answer::Cancel, QStringLiteral("追加・更新確認"));
    const QString before = logicalDump();
    paste(many);
    const QString& prompt = ui.messages().back().prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("貼り付けは 1000 行（見出しを含む）までです。それより後の行は取り込みません。\n\n全999件")))
        << prompt.left(200).toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("追加 : 5999　名\n")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("6000")));
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(RosterPaste, TheCommandDoesNotRunTwiceAtOnce)
{
    int inner = 0;
    ed.repaint = [&] {
        if (inner++ == 0) ed.cmdPaste_Click();  // a second click while the first one yields
    };
    ui.answerMsg(answer::Ok, QStringLiteral("追加・更新確認"));
    paste(QStringLiteral("ID\t氏名\r\n4005\t新人"));
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(field("氏名", 4005).toText(), QStringLiteral("新人"));
}

TEST_F(RosterPaste, TwoRowsWithOneNewIdAddThenOverwrite)
{
    ui.answerMsg(answer::Ok, QStringLiteral("追加 : 4003　甲\n追加 : 4003　乙"));
    paste(QStringLiteral("ID\t氏名\r\n4003\t甲\r\n4003\t乙"));
    EXPECT_EQ(field("氏名", 4003).toText(), QStringLiteral("乙"));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"ID\" = 4003")).toInt64(), 1);
}

TEST_F(RosterPaste, AFailureWhileWritingWritesNoRow)
{
    const QString before = logicalDump();
    ui.answerMsg(answer::Ok, QStringLiteral("追加・更新確認")).answerMsg(answer::Ok, QStringLiteral("エラー発生"));
    // The rows pass every check, but the new members written would pass
    // the limit of active members: the last write refuses them all.
    QString text = QStringLiteral("ID\t氏名\t予定勤務時間\r\n1001\t改名\t8\r\n");
    for (int id = 6001; id <= 6000 + lim::Members; ++id) text += QStringLiteral("%1\t新人\t160\r\n").arg(id);
    paste(text);
    EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("シフト対象のメンバーは %1 人まで").arg(lim::Members)))
        << ui.messages().back().prompt.toStdString();
    EXPECT_EQ(logicalDump(), before);
    EXPECT_EQ(ed.changeMark(1), QString());
    EXPECT_EQ(ed.splashText(), QString());
    EXPECT_EQ(ui.pending(), 0u);
}

}  // namespace
}  // namespace ros::test
