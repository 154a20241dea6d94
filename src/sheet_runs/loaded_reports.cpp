// The shift reports' menu commands (they load the model, ask, and show the
// texts of shift_reports.cpp), the release commands that draw on the roster
// sheet, and the warning and staffing reports on the loaded model.
#include "sheet_runs/loaded_reports.h"

#include "engine/shift_reports.h"

#include "engine/report_text.h"

#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "model/day_counting.h"
#include "engine/exchange.h"
#include "engine/swap_check.h"
#include "engine/warnings.h"
#include "model/workbook/prev_period.h"
#include "model/assignment_check.h"
#include "model/creation_conditions.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "model/stored_rosters.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/workbook/model_load.h"
#include "platform/os/value_utils.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/encoding.h"
#include "platform/os/jdate.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace ros {

using report_text::rightOf;

namespace {

// A member's ID as text, by row of the loaded model.
QString idText(int m) { return QString::number(MemberIdOf(m)); }

// The input box; false when the answer is empty or cancelled.
bool ask(const QString& prompt, const QString& title, const QString& defaultText, QString& answer)
{
    InputBoxRequest r;
    r.prompt = prompt;
    r.title = title;
    r.defaultText = defaultText;
    bool cancelled = false;
    answer = ui().inputBox(r, &cancelled);
    // An empty answer counts as a cancel, so the loops built on this function end on either. The
    // answer variable is overwritten in both cases, which is why callers keep the last good input
    // in a variable of their own.
    return !cancelled && !answer.isEmpty();
}

// The text is made half-width before it is read as a number, so that digits typed full-width count
// as well.
int wholeOf(const QString& s) { return vb::ValLong(HalfWidthAnswer(s)); }

// The roster block repainted after a release.
void repaintRoster()
{
    if (!xlBook) return;
    // A failure while painting is swallowed: the exchanges already made in the model stand, and
    // the command's loop goes on to its next question.
    try {
        勤務色設定();
        const RosterModel& md = gModel;
        // The named range is cut to the loaded rows and days, so the replacement below touches
        // only cells that belong to this roster.
        const xl::Range block = NamedRange(QStringLiteral("Time_Table")).resize(md.Mem_Rows, md.Day_Cnt);
        RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務色置換"));
        // This stands between the two macros on purpose: the second one colours the rests and has
        // to find the rest symbol already in the cells.
        RangeReplace(block, QString(), gSettings.休み記号);
        RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.休み色置換"));
    } catch (...) {
    }
}

// An exchange of the release commands, on the sheet; the roster is then
// not the stored one (the exit asks).
void keepOnSheetUnsaved(int a, int b, int d)
{
    // The mark is set before the drawing, so it stands even if the drawing throws. As this runs as
    // a callback of the exchange, a release that exchanges nothing does not set it.
    gApp.ShiftUnsaved = true;
    UpdateSwappedCells(a, b, d);
}

// The run's hold (the main window busy, ■停止 offered), background mode off
// and the stop flag cleared for the life of a release command. The hold is
// a member, made first: a load of the conditions that fails leaves the
// window idle again.
class ReleaseFrame {
public:
    // The old background flag is saved in the initialiser list, and hold_ is built from its
    // default initialiser right after it, both before the body runs.
    ReleaseFrame() : background_(gFlags.Sw_バックグラウンド)
    {
        gFlags.StopFlag = false;
        ReloadConditions();
        // Switched off only after the reload. If ReloadConditions throws, the destructor does not
        // run, and the flag must then still have its old value.
        gFlags.Sw_バックグラウンド = false;
    }
    // The body runs before the members are destroyed, so the flag is back in place before the hold
    // ends.
    ~ReleaseFrame() { gFlags.Sw_バックグラウンド = background_; }
    // A copy would put the flag back a second time, so copying is barred.
    ReleaseFrame(const ReleaseFrame&) = delete;
    ReleaseFrame& operator=(const ReleaseFrame&) = delete;

private:
    bool background_;
    RunHold hold_{QString(), RunStop::StopRequest};
};

}  // namespace

QString RestReportText()
{
    // Has to come first: the row count, the day sums and the run counts below are all read from
    // the loaded model.
    CollectCurrentStatus(false);
    const RosterModel& md = gModel;
    QString text = QStringLiteral("No: ID     ");
    // One caption for each tab column of a row, in the same order: the rest days, runs[0] to
    // runs[4], then the two derived counts. A column added to the rows needs its caption here.
    for (const char* h : {"休み数", "連休数", "　単休", "２連休", "３連休", "４連休", " 2連休以上", " 5連休以上"})
        text += QLatin1Char('\t') + QString::fromUtf8(h);
    text += kCrLf;
    const QString six(6, QLatin1Char(' ')), ten(10, QLatin1Char(' '));
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        // Rest days are the days of the period less the member's day sum: 30 days with a sum of 21
        // give 9. The float keeps a fraction if the sum has one.
        const float rest = static_cast<float>(md.Day_Cnt) - md.Member_DaySum[static_cast<size_t>(m)];
        // The row number is set right in four characters, so row 7 gives " 7: " and row 12 gives
        // "12: ". The ID is padded or cut to seven characters to keep the columns in line.
        text += rightOf(QStringLiteral("  ") + QString::number(m) + QStringLiteral(": "), 4) +
                (idText(m) + QString(7, QLatin1Char(' '))).left(7) + QLatin1Char('\t') +
                rightOf(six + QString::number(static_cast<double>(rest)), 6) + QLatin1Char('\t');
        int runs[5];
        for (int L = 0; L <= 4; ++L) {
            // With L 0 the count takes in the runs of every length; L 1 to 4 count the runs of
            // just that many days.
            runs[L] = CountRestRuns(L, m);
            text += rightOf(six + QString::number(runs[L]), 6) + QLatin1Char('\t');
        }
        // The longer runs are found by subtraction. With runs of 6, 3, 2, 1 and 0, those of two
        // days or more are 6 - 3 = 3, and those of five or more are 6 - 3 - 2 - 1 - 0 = 0.
        text += rightOf(ten + QString::number(runs[0] - runs[1]), 10) + QLatin1Char('\t') +
                rightOf(ten + QString::number(runs[0] - runs[1] - runs[2] - runs[3] - runs[4]), 10) + kCrLf;
    }
    return text;
}

// As the prompt of WeeklyWorkSurvey explains, k 0 takes in all shifts, b is the base weekday from
// 1 (Sunday) to 7 (Saturday), and ng is a run length that may be left out.
QString WeeklyWorkSurveyText(qint32 k, int b, int ng)
{
    return WeeklyWorkSurveyText(LoadedProblem(), CurrentRoster(), k, b, ng);
}

// The run scope is opened and closed within this call, so the menu command of the same name holds
// none while its message box is open.
QString 勤務日数調整可否一覧Text(int m, const std::vector<qint32>& kinds, bool all)
{
    RunScope scope;
    return 勤務日数調整可否一覧Text(CurrentProblem(), CurrentRoster(), scope.ctx(), m, kinds, all);
}

void WeeklyWorkSurvey()
{
    // The model is collected once, before the loop; the questions that follow all work on that
    // state.
    CollectCurrentStatus(false);
    QString last = QStringLiteral("0 , 1"), answer;
    const QString prompt = QStringLiteral("勤務番号(0 は全勤務)　基点曜日(1:日～7:土)\r\nNG長(チェック日数:省略可)　を入力\r\n\r\n"
                                          "例：1 , 2 , 6　　勤務番号:1　基点:月曜　6:NG長");
    while (ask(prompt, QStringLiteral("週間勤務日数調査"), last, answer)) {
        last = answer;
        // Missing pieces are filled up with empty text, so that the three reads below stay in
        // range. The default "0 , 1" gives two pieces and gets a third.
        QStringList parts = answer.split(QLatin1Char(','));
        while (parts.size() < 3) parts << QString();
        const qint32 k = wholeOf(parts[0]);
        int b = wholeOf(parts[1]);
        // A base day of 0 is taken as 1, Sunday.
        if (b == 0) b = 1;
        const int ng = wholeOf(parts[2]);
        const QString text = WeeklyWorkSurveyText(k, b, ng);
        if (MyMsgBox(text, btn::OkCancel, QStringLiteral("週間勤務日数調査　続行しますか？"), 800, 500, 0, QString(), -1,
                     QString(), -1, QString(), -1, 1) != answer::Ok)
            break;
    }
}

QString 勤務組合せ回数一覧Text(const std::vector<qint32>& shifts)
{
    const RosterModel& md = gModel;
    // The column width is the longest ID in cp932 bytes plus one blank, so four-digit IDs give 5.
    // The minimum of 2 leaves room for the "--" of the diagonal.
    int w = 2;
    for (int m = 1; m <= md.Mem_Rows; ++m) w = std::max(w, enc::cp932Length(idText(m)) + 1);
    QString text = QStringLiteral("調査勤務 ");
    for (qint32 n : shifts) text += QStringLiteral("  ") + QString::number(n) + QLatin1Char(':') + ShiftAbbr(n);
    // The heading row starts with w blanks because each row below begins with an ID of that width.
    text += QStringLiteral(" の合計回数") + kCrLf + kCrLf + QString(w, QLatin1Char(' '));
    for (int m = 1; m <= md.Mem_Rows; ++m) text += BlanksInFrontB(idText(m), w);
    text += kCrLf;
    for (int r = 1; r <= md.Mem_Rows; ++r) {
        text += BlanksInFrontB(idText(r), w);
        for (int c = 1; c <= md.Mem_Rows; ++c) {
            // A member is not compared with himself; the diagonal gets a mark instead of a count.
            if (c == r) {
                text += BlanksInFrontB(QStringLiteral("--"), w);
                continue;
            }
            // The counts of the listed shifts are added up: 4 common days on shift 2 and 1 on
            // shift 3 give 5. Numbers of 0 or less are passed over, and a shift listed twice
            // counts twice.
            int sum = 0;
            for (qint32 n : shifts)
                if (n > 0) sum += 同一勤務日数(n, r, c, -1, -1, -1);
            text += BlanksInFrontB(QString::number(sum), w);
        }
        text += kCrLf;
    }
    return text;
}

void 勤務組合せ回数一覧()
{
    CollectCurrentStatus(false);
    QString last = QStringLiteral("1"), answer;
    const QString prompt = QStringLiteral("調べる勤務番号を入力。\r\n複数の勤務での合計回数を求める場合はスペース区切り\r\n\r\n"
                                          "　1個の場合： 2\r\n　3個の場合： 2 3 4");
    while (ask(prompt, QStringLiteral("勤務組合せの回数一覧"), last, answer)) {
        last = answer;
        std::vector<qint32> shifts;
        // The whole answer is converted before it is split, and repeated blanks make no piece, so
        // "2  3" gives 2 and 3. An answer of blanks alone gives an empty list, and the pairs then
        // show 0.
        for (const QString& e : HalfWidthAnswer(answer).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            shifts.push_back(vb::ValLong(e));
        const QString text = 勤務組合せ回数一覧Text(shifts) + kCrLf + BlanksInFrontB(QStringLiteral("続行しますか？"), 80);
        if (MyMsgBox(text, btn::OkCancel, QStringLiteral("組合せ回数一覧"), 700, 500, 0, QString(), -1, QString(), -1,
                     QString(), -1, 1) != answer::Ok)
            break;
    }
}

void 勤務日数調整可否一覧()
{
    {
        // The notice covers only the collection; the block ends it before the input box opens.
        const ScopedNotice notice(QStringLiteral("処理中・・・・"));
        CollectCurrentStatus(false);
    }
    // Built after the collection, from the state it leaves, and used again for each ID asked
    // about.
    const std::vector<qint32> kinds = 割当勤務リスト作成();
    QString last, answer;
    for (;;) {
        const QString e = idText(1);
        const QString prompt = QStringLiteral("調査対象のIDを入力\r\n\r\n未割当てのみ： 　　　") + e + QStringLiteral(" \r\n割当て済みも含む：　") + e +
                               QStringLiteral(" * 　(「*」を付加）\r\n\r\n例：") + e;
        // Until a valid ID has been entered, the default is the first member's ID with a blank
        // behind it, ready for a "*" to be added.
        if (!ask(prompt, QStringLiteral("勤務日数調整可否一覧"), last.isEmpty() ? e + QLatin1Char(' ') : last, answer)) break;
        const bool all = answer.contains(QLatin1Char('*'));
        const int m = MemberIndexOfId(vb::ValLong(HalfWidthAnswer(answer)));
        // A row outside 1 to Mem_Cnt means the ID is unknown. The question is then put again with
        // the default unchanged, as last is set only after this check.
        if (m < 1 || m > gModel.Mem_Cnt) {
            MsgBox(QStringLiteral("ID不正"), btn::OkOnly);
            continue;
        }
        last = answer;
        MyMsgBox(勤務日数調整可否一覧Text(m, kinds, all), btn::OkOnly, QString(), 600, 400, 0, QString(), -1, QString(), -1,
                 QString(), -1, -1);
    }
    // Reached when the input box is cancelled or left empty, which is the loop's one way out.
    Cal(true, true, true);
}

void 交換可能勤務一覧()
{
    CollectCurrentStatus(false);
    QString last, answer;
    for (;;) {
        // Padded so that the three example lines of the prompt stand in line; the default below
        // uses the trimmed form with " -", so the first offer is the list limited to rests.
        const QString e = BlanksInFrontB(idText(1), 6);
        const QString prompt = QStringLiteral("調査対象のIDを入力\r\n\r\n休みと勤務の交換　スペース　- (マイナス)を入力\r\n"
                                              "交換不可も含める　スペース　* (アスタリスク)を入力\r\n\r\n例\r\n") +
                               e + QStringLiteral("　　交換可能な全て\r\n") + e + QStringLiteral(" -　片方が休みの場合のみ\r\n") + e +
                               QStringLiteral(" *　交換不可も含める");
        if (!ask(prompt, QStringLiteral("入替可能判定"), last.isEmpty() ? e.trimmed() + QStringLiteral(" -") : last, answer))
            break;
        // Both marks are looked for anywhere in the answer and do not exclude each other. For
        // "1001 -" the first piece gives the ID, and restOnly is set.
        const bool restOnly = answer.contains(QLatin1Char('-'));
        const bool refused = answer.contains(QLatin1Char('*'));
        const QStringList pieces = HalfWidthAnswer(answer).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // value(0) gives an empty text when the answer held only blanks, where an index of 0 would
        // be out of range.
        const int m = MemberIndexOfId(vb::ValLong(pieces.value(0)));
        if (m < 1 || m > gModel.Mem_Cnt) {
            MsgBox(QStringLiteral("ID不正"), btn::OkOnly);
            continue;
        }
        last = answer;
        QStringList items;
        {
            const ScopedNotice notice(QStringLiteral("処理中・・・・"));
            // The conditions are read anew for each question, before the problem is taken, so the
            // list follows changes made since the last one. The block closes the scope and the
            // notice before the list window opens.
            ReloadConditions();
            RunScope scope;
            items = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), m, restOnly, refused);
        }
        // The window is not opened on an empty list: a blank line and a message take the place of
        // the entries.
        if (items.isEmpty()) items << QString() << QStringLiteral("交換可能な勤務は有りません！\t");
        gDialog.DialogParam = refused ? QStringLiteral("True") : QStringLiteral("False");
        resultLists().ShowExchangeList(QString::number(m) + QLatin1Char(':') + idText(m) + QLatin1Char(' ') + MemberNameOf(m),
                                       items, refused);
    }
    Cal(true, true, true);
}

void ClearTimeTableSheet()
{
    if (!xlBook) return;
    ClearRangeFromColumn(NamedRange(QStringLiteral("Time_Table")), 1);
}

void ReleaseShiftsOfMember()
{
    // Made before the prompt is put together, because it loads the conditions from which the first
    // ID and group are taken. It lives until the command returns, so the hold also covers the
    // questions between releases.
    ReleaseFrame frame;
    const QString first = idText(1);
    const qint32 firstGroup = GroupNoOfIndex(1);
    const QString prompt = QStringLiteral("ID を入力\r\n\r\n勤務交換対象に除外グループを指定する場合は、\r\n半角スペースとグループ番号を入力。\r\n\r\n例：") +
                           first + QStringLiteral("　　　指定IDの勤務を以外の休みと交換\r\n    ") + first + QLatin1Char(' ') +
                           QString::number(firstGroup) + QStringLiteral("　指定IDの勤務を、") + QString::number(firstGroup) +
                           QStringLiteral(" (") + GroupNameOf(firstGroup) + QStringLiteral(")\r\n              以外のグループの休みと交換");
    QString last = first, answer;
    while (ask(prompt, QStringLiteral("勤務解除（個人）"), last, answer)) {
        const QStringList parts = HalfWidthAnswer(answer).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int m = MemberIndexOfId(vb::ValLong(parts.value(0)));
        if (m < 1 || m > gModel.Mem_Cnt) {
            MsgBox(QStringLiteral("入力IDが不正です！"), btn::OkOnly);
            continue;
        }
        // -1 stands for no excluded group. Only numbers from 0 up are checked against the group
        // names, where "Err" marks an unknown one. "1001 2" releases member 1001 and leaves group
        // 2 out as partners.
        qint32 g = -1;
        if (parts.size() > 1) {
            g = vb::ValLong(parts[1]);
            if (g >= 0 && GroupNameOf(g) == QStringLiteral("Err")) {
                MsgBox(QStringLiteral("グループ番号が不正です！"), btn::OkOnly);
                continue;
            }
        }
        {
            RunScope scope;
            ExchangeOutMember(CurrentProblem(), CurrentRoster(), scope.ctx(), m, 1, 31, g, &keepOnSheetUnsaved);
        }
        // Only the ID is kept for the next default, so an excluded group has to be typed again.
        last = idText(m);
        // The callback has drawn the exchanges one by one; the colours of the block are put right
        // once, after the last of them.
        repaintRoster();
        MsgBox(QStringLiteral("完了"), btn::OkOnly);
    }
}

void ReleaseShiftsOfGroup()
{
    ReleaseFrame frame;
    QString last = QString::number(GroupNoOfIndex(1)), answer;
    while (ask(QStringLiteral("グループ番号 を入力"), QStringLiteral("勤務解除（グループ）"), last, answer)) {
        const qint32 g = vb::ValLong(HalfWidthAnswer(answer));
        // Checked before the scope is opened, so an unknown group changes nothing.
        if (GroupNameOf(g) == QStringLiteral("Err")) {
            MsgBox(QStringLiteral("入力番号が不正です！"), btn::OkOnly);
            continue;
        }
        {
            RunScope scope;
            ExchangeOutGroup(CurrentProblem(), CurrentRoster(), scope.ctx(), g, 1, 31, &keepOnSheetUnsaved);
        }
        last = QString::number(g);
        repaintRoster();
        MsgBox(QStringLiteral("完了"), btn::OkOnly);
    }
}

// --- warnings and staffing reports on the loaded model

QString 要員確保状況() { return 要員確保状況(CurrentProblem(), CurrentRoster()); }

QString DayStaffingReport(int silent)
{
    // Any other value judges the model as it stands, so the caller must have loaded the conditions
    // and the roster.
    if (silent == 0) {
        // A check, no run: the sheet's stored cells stay as they are.
        const StoredCellsFirst storedFirst(xlBook && ShownMonthOf(*xlBook).shown());
        作成条件読込(false);
        過去結果読込(true);
        // Day_Cnt is read after the conditions are loaded, as that load may change the length of
        // the period.
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to);
    }
    return DayStaffingReport(CurrentProblem(), CurrentRoster());
}

// With -1 for d, as the combination table passes it, the roster is counted as it stands; a real
// day lets a caller try out a change without making it.
int 同一勤務日数(qint32 s, int r1, int r2, int d, int a, qint32 x)
{
    return 同一勤務日数(LoadedProblem(), gModel, s, r1, r2, d, a, x);
}

namespace {
// Serves both as the callback of the summary and for the closing 10/10.
void statusOf(int n) { SetStatusBar(QString::number(n) + QStringLiteral("/10")); }
}  // namespace

int 警告一覧作成(bool show)
{
    ReloadConditions();
    // Comes after the reload and before the scan, so that the warnings are judged on fresh
    // figures.
    Cal(false, false, false);
    int count = 0;
    QString text;
    {
        RunScope scope;
        text = WarningSummary(CurrentProblem(), CurrentRoster(), scope.ctx(), count, &statusOf);
    }
    // An empty text still splits into one empty item, so the length of this list is no measure of
    // the warnings; count, filled in by the summary, is.
    const QStringList items = text.split(kCrLf);
    statusOf(10);
    if (show) resultLists().ShowListResult(WarningDescription(count), items);
    return count;
}

}  // namespace ros
