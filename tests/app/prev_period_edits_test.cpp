// Edits of the previous-period block on the ward sample: the warning, the
// write-back through 前期勤務変更 and the restore through 前期勤務復元, driven
// as the user drives them (cell edits, pastes, the workbook's buttons).
#include "app/workbook_events.h"

#include "model/workbook/workbook_display.h"
#include "model/lookups.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/sheet_appearance.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "app/fake_app_window.h"
#include "store/connections.h"
#include "support/faulty_vfs.h"
#include "support/quiet_run.h"
#include "platform/os/message_text.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ros;
using namespace ros::book;
using ros::test::ScriptedUi;

namespace {

const char* const kWarning = "実際に過去データを書き換えるには";

class PrevPeriodEditsTest : public ros::test::WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        // A period from 1 March 2027: the previous period is 1..28 February,
        // columns 4..31 of the block.
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(2027));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(3));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), Value(1));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), Value(1));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(-1));
        db::Recordset ids;
        ids.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"並び順\", \"ID\" LIMIT 5"));
        for (int m = 0; !ids.eof(); ids.moveNext(), ++m) {
            ids_ << qint32(ids.value(0).toReal());
            for (int d = 1; d <= 28; ++d)
                Cn().execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                                            "VALUES (?1, ?2, ?3, 0, 0)"),
                             {ids.value(0), Value(QStringLiteral("2027-02-%1").arg(d, 2, 10, QLatin1Char('0'))),
                              Value((d + m) % 7)});
        }
        startUp();
        強制情報更新(true);
        gApp.ProcStatus.clear();
        Cal(true, true, true);
        BindWorkbookEvents();
        ui_.allowAnyMsg(false);
    }
    void TearDown() override
    {
        UnbindWorkbookEvents();
        WardRefreshFixture::TearDown();
    }

    // The current database (the refreshes close it when they are done).
    db::Connection& cn()
    {
        if (!Cn().isOpen()) OpenCn();
        return Cn();
    }
    xl::Range block() { return named("先月_結果"); }
    // The block cell of the i-th stored member (0-based) on 2027-02-d.
    int rowOf(int i) { return MemberIndexOfId(ids_[i]); }
    xl::Range cellOf(int i, int d) { return block().cell(rowOf(i), d + 3); }
    bool userEdit(int i, int d, const QString& text)
    {
        const xl::Range c = cellOf(i, d);
        return sheet().userEdit(c.row(), c.column(), Value(text));
    }
    qint32 storedNo(int i, int d)
    {
        return qint32(cn().scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                  {Value(ids_[i]), Value(QStringLiteral("2027-02-%1").arg(d, 2, 10, QLatin1Char('0')))})
                          .toReal());
    }
    QStringList storedRows()
    {
        QStringList out;
        db::Recordset rs;
        rs.open(cn(), QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\" FROM \"T_勤務表\" ORDER BY \"ID\", \"日付\""));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toText() + QLatin1Char(' ') + rs.value(1).toText() + QLatin1Char(' ') + rs.value(2).toText();
        return out;
    }
    // A kind other than the stored one.
    qint32 otherKind(int i, int d) { return storedNo(i, d) == 1 ? 2 : 1; }
    bool markOn() { return sheet().shape(shapeRecUpdate())->fillVisible; }
    void press(const QString& shape) { sheet().shape(shape)->onClick(); }
    // The starts of 前期勤務更新 on the sheet: ★更新, its menu item, a 1
    // typed into the trigger cell.
    struct UpdateWay {
        const char* name;
        std::function<void()> press;
    };
    std::vector<UpdateWay> updateWays()
    {
        return {
            {"★更新", [this] { press(shapeUpdate()); }},
            {"the menu item",
             [this] {
                 for (const xl::ContextMenuItem& item : sheet().contextMenuItems())
                     if (item.caption == menuUpdate()) item.action();
             }},
            {"1 typed", [this] { sheet().buttonWrite(named("前期勤務変更"), Value(1)); }},
        };
    }

    QList<qint32> ids_;
};

TEST_F(PrevPeriodEditsTest, BlockShowsTheStoredRowsAndEditsWarnOncePerSeries)
{
    ASSERT_EQ(ids_.size(), 5);
    ASSERT_EQ(PrevPeriodDays(), 28);
    EXPECT_EQ(cellOf(2, 5).text(), ShiftAbbrOrRest(storedNo(2, 5)));
    EXPECT_TRUE(CheckLastMonthResult().isEmpty());
    ASSERT_TRUE(markOn());

    // Typing what is stored is no edit to warn about.
    EXPECT_TRUE(userEdit(0, 1, ShiftAbbrOrRest(storedNo(0, 1))));
    EXPECT_TRUE(ui_.messages().empty());

    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    EXPECT_TRUE(userEdit(0, 1, ShiftAbbr(otherKind(0, 1))));
    EXPECT_TRUE(userEdit(1, 2, ShiftAbbr(otherKind(1, 2))));
    EXPECT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(PrevEditWarned());
    EXPECT_FALSE(markOn());

    // The restore ends the series (confirmation, then the report); the next
    // edit warns again.
    ui_.answerMsg(answer::Ok, QStringLiteral("以下の入力を元に戻します。")).answerMsg(answer::Ok, QStringLiteral("元に戻しました"));
    press(shapeRestore());
    EXPECT_FALSE(PrevEditWarned());
    EXPECT_TRUE(markOn());
    EXPECT_TRUE(CheckLastMonthResult().isEmpty());
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    EXPECT_TRUE(userEdit(3, 3, ShiftAbbr(otherKind(3, 3))));
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_TRUE(PrevEditWarned());
}

TEST_F(PrevPeriodEditsTest, WriteBackWithOkOkStoresExactlyTheDifferingValidCells)
{
    const QStringList before = storedRows();
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    const qint32 a = otherKind(0, 1), b = 0;  // b: the rest symbol where work was stored
    int restDay = 1;
    while (storedNo(2, restDay) == 0) ++restDay;
    ASSERT_TRUE(userEdit(0, 1, ShiftAbbr(a)));
    ASSERT_TRUE(userEdit(2, restDay, gSettings.休み記号));
    ASSERT_TRUE(userEdit(4, 7, QStringLiteral("ZZ")));  // names no kind
    ASSERT_TRUE(userEdit(4, 8, QStringLiteral("??")));

    ui_.answerMsg(answer::Ok, QStringLiteral("更新確認"))
        .answerMsg(answer::Ok, QStringLiteral("本当に、宜しいですか？"))
        .answerMsg(answer::Ok, QStringLiteral("更新完了"));
    const size_t asked = ui_.messages().size();
    ros::test::FakeAppWindow appWindow;
    appWindow.topMost = false;  // background option off: the window goes back on top
    sheet().setScroll(sheet().scrollRow(), cFirstPrev);
    press(shapeUpdate());
    EXPECT_EQ(sheet().scrollColumn(), cFirstPrev);
    EXPECT_TRUE(appWindow.topMost);
    ASSERT_EQ(ui_.pending(), 0u);
    ASSERT_EQ(ui_.messages().size(), asked + 3);
    const MsgBoxRequest& confirm = ui_.messages()[asked];
    EXPECT_TRUE(confirm.prompt.startsWith(QStringLiteral("前期( 2027/2/1 ～ 2027/2/28 )\r\nの勤務データを以下のように更新します。")))
        << confirm.prompt.toStdString();
    EXPECT_TRUE(confirm.prompt.contains(QStringLiteral("勤務の略称ではないため更新しません")));
    EXPECT_TRUE(confirm.prompt.contains(QStringLiteral(" > ZZ\r\n")));
    EXPECT_EQ(confirm.buttons, btn::OkCancel | btn::DefaultButton2);

    // Exactly the two valid edits reach the stored rows.
    QStringList after = storedRows();
    int changed = 0;
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(storedNo(0, 1), a);
    EXPECT_EQ(storedNo(2, restDay), b);
    EXPECT_NE(storedNo(4, 7), -1);
    EXPECT_NE(storedNo(4, 8), 200);

    // Memory, block and mark agree with the stored rows again.
    EXPECT_EQ(gModel.Time_Table_Prev(rowOf(0), 28), a);
    EXPECT_EQ(cellOf(4, 7).text(), ShiftAbbrOrRest(storedNo(4, 7)));
    EXPECT_TRUE(CheckLastMonthResult().isEmpty());
    EXPECT_TRUE(markOn());
    EXPECT_FALSE(PrevEditWarned());
    EXPECT_TRUE(xlApp->enableEvents());
    EXPECT_EQ(named("前期勤務変更").value().toReal(), 1.0);
}

TEST_F(PrevPeriodEditsTest, CancelledWriteBackLeavesCellsAndStoredRows)
{
    const QStringList before = storedRows();
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    const QString typed = ShiftAbbr(otherKind(1, 10));
    ASSERT_TRUE(userEdit(1, 10, typed));
    for (int second : {0, 1}) {
        ui_.answerMsg(second ? answer::Ok : answer::Cancel, QStringLiteral("更新確認"));
        if (second) ui_.answerMsg(answer::Cancel, QStringLiteral("再確認"));
        ui_.answerMsg(answer::No, QStringLiteral("元に戻しますか？"));
        sheet().buttonWrite(named("前期勤務変更"), Value(1));  // the context-menu item does this
        EXPECT_EQ(ui_.pending(), 0u);
        EXPECT_EQ(cellOf(1, 10).text(), typed);
        EXPECT_EQ(storedRows(), before);
    }
    // Answered Yes: the restore runs with its own confirmation.
    ui_.answerMsg(answer::Cancel, QStringLiteral("更新確認"))
        .answerMsg(answer::Yes, QStringLiteral("キャンセル"))
        .answerMsg(answer::Ok, QStringLiteral("以下の入力を元に戻します。"))
        .answerMsg(answer::Ok, QStringLiteral("元に戻しました"));
    for (const xl::ContextMenuItem& item : sheet().contextMenuItems())
        if (item.caption == menuUpdate()) item.action();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(cellOf(1, 10).text(), ShiftAbbrOrRest(storedNo(1, 10)));
    EXPECT_EQ(storedRows(), before);
}

TEST_F(PrevPeriodEditsTest, RestoreOfAFebruaryWindowWritesRestIntoTheFirstThreeColumns)
{
    const int r = rowOf(0);
    ui_.allowAnyMsg();
    sheet().userPaste(block().row() + r - 1, block().column(),
                      [] {
                          Array2<Value> v(1, 3);
                          for (int c = 1; c <= 3; ++c) v(1, c) = Value(QStringLiteral("X"));
                          return v;
                      }());
    ASSERT_TRUE(userEdit(0, 9, ShiftAbbr(otherKind(0, 9))));
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("以下の入力を元に戻します。")).answerMsg(answer::Ok, QStringLiteral("元に戻しました"));
    for (const xl::ContextMenuItem& item : sheet().contextMenuItems())
        if (item.caption == menuRestore()) item.action();
    EXPECT_EQ(ui_.pending(), 0u);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(block().cell(r, c).text(), gSettings.休み記号) << c;
    EXPECT_EQ(cellOf(0, 9).text(), ShiftAbbrOrRest(storedNo(0, 9)));
    EXPECT_TRUE(markOn());
    EXPECT_TRUE(xlApp->enableEvents());
    EXPECT_TRUE(xlApp->screenUpdating());

    // Nothing left to restore.
    ui_.answerMsg(answer::Ok, QStringLiteral("変更はありません！"));
    press(shapeRestore());
    EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(PrevPeriodEditsTest, TriggerWithoutOneOrWithoutChangesStoresNothing)
{
    const QStringList before = storedRows();
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    ASSERT_TRUE(userEdit(0, 2, ShiftAbbr(otherKind(0, 2))));
    ASSERT_TRUE(PrevEditWarned());
    for (const Value& v : {Value(0), Value(QStringLiteral("yes")), Value(2)}) {
        sheet().buttonWrite(named("前期勤務変更"), v);
        EXPECT_FALSE(PrevEditWarned());
    }
    EXPECT_EQ(storedRows(), before);

    // After a restore there is nothing to update.
    ui_.answerMsg(answer::Ok, QStringLiteral("以下の入力を元に戻します。")).answerMsg(answer::Ok, QStringLiteral("元に戻しました"));
    press(shapeRestore());
    ui_.answerMsg(answer::Ok, QStringLiteral("更新はありません。"));
    press(shapeUpdate());
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.messages().back().title, QStringLiteral("更新結果"));
    EXPECT_EQ(storedRows(), before);
}

TEST_F(PrevPeriodEditsTest, PasteOfUnknownAbbreviationsIsNeverStored)
{
    const QStringList before = storedRows();
    Array2<Value> paste(2, 3);
    const char* texts[] = {"XX", "??", "*", "Err", "ｘ", "休休"};
    for (int i = 0; i < 6; ++i) paste(1 + i / 3, 1 + i % 3) = Value(QString::fromUtf8(texts[i]));
    // A long text is quoted by its start in the box that lists them.
    const QString longText = QStringLiteral("休休") + QString(300, u'z');
    paste(2, 3) = Value(longText);
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    const xl::Range at = cellOf(0, 10);
    ASSERT_TRUE(sheet().userPaste(at.row(), at.column(), paste));
    EXPECT_EQ(ui_.pending(), 0u);

    ui_.answerMsg(answer::Ok, QStringLiteral("勤務の略称ではないため更新しません"));
    press(shapeUpdate());
    EXPECT_EQ(ui_.pending(), 0u);
    const QString& listed = ui_.messages().back().prompt;
    EXPECT_TRUE(listed.contains(QStringLiteral(" > ") + QuotedValue(longText) + QStringLiteral("\r\n"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral(" > XX\r\n"))) << listed.toStdString();
    EXPECT_EQ(storedRows(), before);
    EXPECT_FALSE(markOn());  // the edits are still pending
}

TEST_F(PrevPeriodEditsTest, EditSpanningTheBlockAndTheTriggerCellsOnlyWarns)
{
    const QStringList before = storedRows();
    // Past the protection (the user unprotected the sheet), a paste from the
    // last column of the block to the hidden trigger cells.
    SheetUnprotect(xlSheet);
    const int r1 = named("前期勤務変更").row();
    ASSERT_TRUE(block().contains(r1, cLastPrev));
    const int width = cCtlValue - cLastPrev + 1;
    Array2<Value> paste(2, width);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= width; ++c) paste(r, c) = Value(1);
    paste(1, 1) = Value(QStringLiteral("ZZ"));
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    ASSERT_TRUE(sheet().userPaste(r1, cLastPrev, paste));
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(PrevEditWarned());
    EXPECT_EQ(storedRows(), before);
}

// 前期勤務更新 from the sheet (★更新, its menu item, a 1 typed into the
// trigger cell: each writes the sheet, whose recalculation mirrors the
// option cells first) with the reads failing for the first one, two or
// three reads, or for good: the question comes (a read tried again), or
// one box tells the failure, in the name of the step that met it (前期勤務
// 更新, or the mirror's when the write-back got through to its question),
// never 「処理中に」 and never twice; nothing is stored.
TEST_F(PrevPeriodEditsTest, AWriteBackFromTheSheetOnAFailingDiskIsToldOnceInItsOwnName)
{
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    ASSERT_TRUE(userEdit(0, 3, ShiftAbbr(otherKind(0, 3))));
    const QStringList before = storedRows();
    constexpr int kForGood = -1;
    int toldAsTheStep = 0;
    for (const UpdateWay& way : updateWays())
        for (const int glitch : {1, 2, 3, kForGood}) {
            SCOPED_TRACE(std::string(way.name) + ", the reads failing " +
                         (glitch == kForGood ? std::string("for good") : "for the first " + std::to_string(glitch)));
            ros::test::QuietRunUi quiet;
            int faults = 0;
            {
                ScopedUi answers(&quiet);
                ros::test::ScopedDiskFault disk(QString(), ros::test::ScopedDiskFault::Mode::Free);
                CloseAllCn();
                disk.setReadsLeft(0);
                disk.setMode(ros::test::ScopedDiskFault::Mode::Unreadable);
                if (glitch != kForGood)
                    disk.setOnRead([&] {
                        if (disk.faults() >= glitch) disk.setMode(ros::test::ScopedDiskFault::Mode::Free);
                    });
                way.press();
                QCoreApplication::processEvents();  // whatever was left to tell
                disk.setOnRead(nullptr);
                disk.setMode(ros::test::ScopedDiskFault::Mode::Free);
                faults = disk.faults();
            }
            CloseAllCn();
            ASSERT_GT(faults, 0);
            QStringList told;
            for (const QString& box : quiet.prompts)
                if (box.contains(QStringLiteral("データベースを読み込めませんでした"))) told << box;
            EXPECT_EQ(storedRows(), before);
            if (told.isEmpty()) {
                // A read that failed and was tried again: the write-back
                // went on to its question (answered キャンセル).
                EXPECT_TRUE(quiet.asked(QStringLiteral("更新確認"))) << quiet.prompts.join(u'\n').toStdString();
                continue;
            }
            ASSERT_EQ(told.size(), 1) << quiet.prompts.join(u'\n').toStdString();
            EXPECT_FALSE(told.front().startsWith(QStringLiteral("処理中に"))) << told.front().toStdString();
            if (told.front().startsWith(QStringLiteral("前期勤務更新中にデータベースを読み込めませんでした。"))) {
                ++toldAsTheStep;
                EXPECT_EQ(quiet.prompts.size(), 1) << quiet.prompts.join(u'\n').toStdString();
            } else {
                EXPECT_TRUE(told.front().startsWith(QStringLiteral("シートの表示設定の保存中に"))) << told.front().toStdString();
                EXPECT_TRUE(quiet.asked(QStringLiteral("更新確認"))) << "the write-back went on to its question";
            }
        }
    EXPECT_GE(toldAsTheStep, 3) << "each way with the reads failing for good";
}

// 前期勤務更新 with the database's folder made read-only at its last
// question (the journal beside the database cannot be made, so the write
// cannot begin), from each of its starts on the sheet: one box, in the
// step's name, that says the database could not be written, which file,
// that the previous period's rows were not updated and that what was
// typed stays on the sheet. Nothing is stored, and the edit, still there,
// is written once the folder may be written again.
TEST_F(PrevPeriodEditsTest, AWriteBackIntoAReadOnlyFolderIsToldInTheStepsNameAndStoresNothing)
{
    ui_.answerMsg(answer::Ok, QString::fromUtf8(kWarning));
    const QString typed = ShiftAbbr(otherKind(0, 3));
    ASSERT_TRUE(userEdit(0, 3, typed));
    const QStringList before = storedRows();
    using Disk = ros::test::ScopedDiskFault;
    for (const UpdateWay& way : updateWays()) {
        SCOPED_TRACE(way.name);
        ui_.answerMsg(answer::Ok, QStringLiteral("更新確認"))
            .answerMsg(answer::Ok, QStringLiteral("再確認"))
            .answerMsg(answer::Ok, QStringLiteral("前期勤務更新中に"));
        const size_t asked = ui_.messages().size();
        int faults = 0;
        {
            Disk disk(QString(), Disk::Mode::Free);
            CloseAllCn();  // the database opened again, on the disk above
            ui_.atMsg = [&](const MsgBoxRequest& r) {
                if (r.title == QStringLiteral("再確認")) disk.setMode(Disk::Mode::ClosedFolder);
            };
            way.press();
            QCoreApplication::processEvents();  // whatever was left to tell
            ui_.atMsg = nullptr;
            disk.setMode(Disk::Mode::Free);
            faults = disk.faults();
        }
        CloseAllCn();
        EXPECT_GT(faults, 0);
        ASSERT_EQ(ui_.pending(), 0u);
        ASSERT_EQ(ui_.messages().size(), asked + 3);
        const QString told = ui_.messages().back().prompt;
        EXPECT_TRUE(told.startsWith(QStringLiteral("前期勤務更新中にデータベースに書き込めませんでした。"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("ファイル: ") + QDir::toNativeSeparators(CurrentDbFile()))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("前期( 2027/2/1 ～ 2027/2/28 )の勤務データは更新されていません"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("入力した勤務はシートに残っています"))) << told.toStdString();
        EXPECT_EQ(storedRows(), before);
        EXPECT_EQ(cellOf(0, 3).text(), typed);
    }
    ui_.answerMsg(answer::Ok, QStringLiteral("更新確認"))
        .answerMsg(answer::Ok, QStringLiteral("再確認"))
        .answerMsg(answer::Ok, QStringLiteral("更新完了"));
    press(shapeUpdate());
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(storedNo(0, 3), ShiftNoOfAbbr(typed));
}

}  // namespace
