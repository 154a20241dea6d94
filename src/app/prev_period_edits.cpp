// The previous-period block 先月_結果 edited on the sheet: the warning about
// unsaved edits, the write-back into the stored rosters (T_勤務表) and the
// restore from the previous period in memory.
//
// The write-back stores only shift kinds: a cell whose text names no kind
// (or shows one of the display codes "??" and "*") is listed apart in the
// confirmation and never written. The rows it writes go in one
// transaction, so the stored rosters are changed whole or not at all.
#include "app/workbook_events.h"
#include "platform/os/value_date.h"

#include "app/app_window.h"
#include "app/editor_frame.h"
#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/workbook/prev_period.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_colouring.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/jdate.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"

#include <optional>

namespace ros {

namespace {

const QString& restoreHint()
{
    static const QString s =
        QStringLiteral("元の表示に戻すには、\r\n\r\n・「戻」ボタン、または、右クリックメニューから「入力を戻す」をクリック。");
    return s;
}

// Screen updating, calculation and events back on at every exit.
struct CalOnAtExit {
    ~CalOnAtExit() { Cal(true, true, true); }
};

// A stored row of the previous period with what its cell in the block
// shows.
struct BlockRow {
    qint32 id = 0;
    QDate date;
    qint32 stored = 0;
    QString text;
    qint32 shown = 0;
    // A cell that names no shift kind, or one of the display codes.
    bool invalid() const
    {
        return shown == shiftcode::Error || shown == shiftcode::Undecided || shown == shiftcode::Any;
    }
};

// False for a row whose member has no row in the member table (neither
// compared nor written) or whose date lies outside the block.
bool readBlockRow(const db::Recordset& rs, const xl::Range& block, const QDate& last, BlockRow& out)
{
    out.id = NullToZero(rs.value(QStringLiteral("Id")));
    out.date = ValueDate(rs.value(QStringLiteral("日付")));
    out.stored = NullToZero(rs.value(QStringLiteral("勤務No")));
    const int m = MemberIndexOfId(out.id);
    const int c = 31 - int(out.date.daysTo(last));
    if (m < 1 || c < 1 || c > 31) return false;
    out.text = block.cell(m, c).text();
    out.shown = ShiftNoOfAbbr(out.text);
    return true;
}

// Writes every row whose cell shows another valid shift, in one
// transaction (or in the caller's). The number of rows written.
int writeBlock(db::Recordset& rs, const xl::Range& block, const QDate& last)
{
    db::Connection& cn = Cn();
    std::optional<db::Transaction> tx;
    if (!cn.inTransaction()) tx.emplace(cn);
    int written = 0;
    BlockRow row;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (!readBlockRow(rs, block, last, row) || row.invalid() || row.shown == row.stored) continue;
        rs.setValue(QStringLiteral("勤務No"), Value(row.shown));
        rs.update();
        ++written;
    }
    if (tx) tx->commit();
    return written;
}

// The block from the previous period in memory, coloured by shift kind
// (screen updating already off).
void showPrevPeriod()
{
    const RosterModel& m = gModel;
    const xl::Range block = NamedRange(QStringLiteral("先月_結果")).resize(m.Mem_Cnt, 31);
    WriteAbbrArray(PrevPeriodBlock(m.Mem_Cnt, PrevPeriodDays()), block);
    ColorByReplaceFormat(block, gSettings.休み色, true);
}

void restoreBlock()
{
    const RosterModel& m = gModel;
    if (m.Mem_Cnt == 0) return;
    const QString diff = CheckLastMonthResult();
    if (diff.isEmpty()) {
        MsgBox(QStringLiteral("変更はありません！"), btn::OkOnly, TiTle());
        SetRecUpdateMark(true);
        return;
    }
    const QString title = QStringLiteral("入力を戻す");
    if (MyMsgBox(QStringLiteral("以下の入力を元に戻します。\r\nよろしいですか？\r\n\r\n") + diff,
                 btn::OkCancel | btn::DefaultButton2, title, 300, 300) != answer::Ok)
        return;
    {
        CalOnAtExit calOn;
        Cal(false, false, false);
        showPrevPeriod();
    }
    SetRecUpdateMark(true);
    MyMsgBox(QStringLiteral("以下の入力を元に戻しました。\r\n\r\n") + diff, btn::OkOnly, title, 300, 200);
}

// 「前期( 2027/2/1 ～ 2027/2/28 )」
QString periodText(const QDate& first, const QDate& last)
{
    return QStringLiteral("前期( ") + jdate::format(first, QStringLiteral("yyyy/m/d")) + QStringLiteral(" ～ ") +
           jdate::format(last, QStringLiteral("yyyy/m/d")) + QStringLiteral(" )");
}

// The write-back failed: nothing of it was stored. The box names the step,
// the database's file and why, and that the stored rosters are as they
// were while the sheet keeps what was typed, as every box of the step
// tells a failure.
void tellNotWritten(RosError e, const QString& period)
{
    // The write-back is a write, whatever step of it the error met (the
    // journal beside the database that could not be made, say).
    if (e.access() == FileAccess::Unknown) e.setAccess(FileAccess::Write);
    if (e.file().isEmpty()) e.setFile(CurrentDbFile());
    const QString during = QStringLiteral("前期勤務更新中に");
    const QString rest = period + QStringLiteral("の勤務データは更新されていません（データベースは前のままです）。") +
                         QStringLiteral("入力した勤務はシートに残っています。\r\n") + FileFaultAdvice(e) +
                         QStringLiteral("もう一度やり直して下さい。\r\n\r\n") + SheetRosterUntouchedText();
    MsgBox(FileFaultOf(e) != db::FileFault::None
               ? FileFaultBoxText(during, e, rest)
               : during + QStringLiteral("エラーが発生しました。\r\n\r\n") + e.text() + QStringLiteral("\r\n\r\n") + rest,
           btn::OkOnly | btn::Critical, TiTle());
}

void updateBlock(db::Recordset& rs)
{
    const QDate first = PrevPeriodFirstDay(), last = PrevPeriodLastDay();
    RosterSheet().workbook().activate(RosterSheet());
    const QString sql = QStringLiteral("SELECT * FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2");
    const db::Params params{Value(jdate::storedDate(first)), Value(jdate::storedDate(last))};
    const QString diff = CheckLastMonthResult();
    if (diff.isEmpty()) {
        MsgBox(QStringLiteral("更新はありません。"), btn::OkOnly | btn::SystemModal, QStringLiteral("更新結果"));
        SetRecUpdateMark(true);
        return;
    }
    // The refresh after the write brings the database's period: an unsaved
    // roster of another month on the sheet is asked about before anything
    // is written.
    if (!AskBeforeAnotherMonth()) return;
    if (OpenRsObj(rs, sql, params) != 0) return;  // the open showed its box
    const xl::Range block = NamedRange(QStringLiteral("先月_結果"));

    // Cells that name no shift kind are never stored: they are listed apart.
    QString invalid;
    int writable = 0;
    BlockRow row;
    for (; !rs.eof(); rs.moveNext()) {
        if (!readBlockRow(rs, block, last, row) || row.shown == row.stored) continue;
        if (row.invalid())
            invalid += PrevPeriodEditLine(row.id, row.date, row.stored, row.text);
        else
            ++writable;
    }
    const QString invalidNote = QStringLiteral("次の入力は勤務の略称ではないため更新しません。\r\n");
    if (writable == 0) {
        MsgBox(invalidNote + QStringLiteral("\r\n") + invalid, btn::OkOnly | btn::SystemModal, QStringLiteral("更新結果"));
        return;
    }

    const QString confirm = periodText(first, last) +
                            QStringLiteral("\r\nの勤務データを以下のように更新します。\r\nよろしいですか？\r\n\r\n") + diff +
                            (invalid.isEmpty() ? QString() : QStringLiteral("\r\n") + invalidNote + invalid);
    bool ok = MyMsgBox(confirm, btn::OkCancel | btn::DefaultButton2, QStringLiteral("更新確認"), 300, 300) == answer::Ok;
    if (ok)
        ok = MsgBox(QStringLiteral("本当に、宜しいですか？"), btn::OkCancel | btn::DefaultButton2,
                    QStringLiteral("再確認")) == answer::Ok;
    if (!ok) {
        if (MsgBox(restoreHint() + QStringLiteral("\r\n\r\n元に戻しますか？"), btn::YesNo | btn::SystemModal,
                   QStringLiteral("キャンセル")) == answer::Yes)
            restoreBlock();
        return;
    }

    std::optional<RosError> notWritten;
    {
        CalOnAtExit calOn;
        ScopedNotice notice(QStringLiteral("更新中・・・"));
        int written = 0;
        try {
            written = writeBlock(rs, block, last);
        } catch (const RosError& e) {
            notWritten = e;
        }
        if (notWritten) {
            LogOut(QStringLiteral("前期勤務更新: ") + notWritten->text());
        } else {
            LogOut(QStringLiteral("前期勤務更新: %1 ～ %2 %3 件")
                       .arg(jdate::storedDate(first), jdate::storedDate(last))
                       .arg(written));
        }
    }
    if (notWritten) {
        // One transaction: no row was written, and the block shows what was
        // typed, to be written again.
        tellNotWritten(*notWritten, periodText(first, last));
        return;
    }
    {
        CalOnAtExit calOn;
        ScopedNotice notice(QStringLiteral("更新中・・・"));
        ReadPrimeData();
        強制情報更新_後処理();
        過去結果読込(true);
        // The cells that were not stored show the stored rows again.
        if (!invalid.isEmpty() && gModel.Mem_Cnt > 0) {
            Cal(false, false, false);
            showPrevPeriod();
        }
    }
    SetRecUpdateMark(true);
    MsgBox(QStringLiteral("更新完了"), btn::OkOnly, TiTle());
}

}  // namespace

void WarnPrevPeriodEdit(const xl::Range&)
{
    RunEventHandler("WarnPrevPeriodEdit", [] {
        if (PrevEditWarned()) return;
        if (CheckLastMonthResult().isEmpty()) return;
        SetPrevEditWarned(true);
        SetRecUpdateMark(false);
        MsgBox(QStringLiteral("実際に過去データを書き換えるには\r\n\r\n"
                              "・「★更新」ボタン、または、右クリックメニュー「★前期勤務更新」の「クリック\r\n\r\n"
                              "を行う必要があります。\r\n\r\n") +
                   restoreHint(),
               btn::OkOnly, TiTle());
    });
}

void mnu前期データ更新_Click()
{
    db::Recordset rs;
    // From the sheet (★更新, its menu, a 1 typed in 前期勤務変更) no command
    // names the step: a failure is told as the step's.
    RunEventHandler("mnu前期データ更新_Click", [&] { updateBlock(rs); }, QStringLiteral("前期勤務更新"));
    CloseRsObj(rs);
    RunEventHandler("mnu前期データ更新_Click", [] {
        appWindow().setWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
    });
}

void mnu前期データ復元_Click() { RunEventHandler("mnu前期データ復元_Click", restoreBlock, QStringLiteral("入力を戻す")); }

}  // namespace ros
