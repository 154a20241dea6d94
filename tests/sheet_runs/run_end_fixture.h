// A creation run of シフト表作成 on the ward sample (January 2027, random
// series -1), answered through the UI seam on the fake clock and ended in
// one of its ways: the stop button answered はい at a given fill or at the
// first fill of a given best-shift try, the restore question answered as
// the test says. The main window is a host that keeps its title and caption timer;
// the timer ticks while a message box is up and at every notice, as the
// real one does whenever the run lets events through. And what the sheet
// shows of the roster: its letters, fill and font colours, and tallies.
#pragma once

#include "common/colour_codes.h"
#include "common/notices.h"
#include "common/state.h"
#include "engine/run_entries.h"
#include "engine/run_progress.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_layout.h"
#include "maintenance/snapshots.h"
#include "model/judge_script.h"
#include "model/lookups.h"
#include "optimise/optimiser.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/clock.h"
#include "script/judge_engine.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/run_controls.h"
#include "support/quiet_run.h"

#include <QHash>
#include <QStringList>

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace ros::test {

// A test's name from its case's name: letters and digits kept, the rest
// an underscore.
template <class Case>
std::string CaseTestName(const ::testing::TestParamInfo<Case>& i)
{
    std::string n;
    for (const char* p = i.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

// The main window's title and its caption timer, as the main form has them.
class TitleHost final : public SheetRunHost {
public:
    static QString initial() { return QStringLiteral("ロスタリオ [病棟]"); }
    QString title = initial();
    bool timer = false;
    // A best-shift progress caption was shown at some time.
    bool sawProgress = false;
    void setMainCaption(const QString& c) override
    {
        title = c;
        sawProgress = sawProgress || c.startsWith(QStringLiteral("★ ベストシフト"));
    }
    QString initialCaption() const override { return initial(); }
    void setCaptionTimer(bool on) override { timer = on; }
    // A tick of the running timer.
    void tick() const
    {
        if (timer) Timer_Caption_Timer();
    }
};

// "中止しますか？" answered stopAnswer (はい unless the test says), the
// best-shift restore question with restoreAnswer (onRestore run as it is
// asked), the rest as the quiet run's UI answers them; the caption timer
// ticks while each box is up.
class RunEndUi final : public Ui {
public:
    explicit RunEndUi(const TitleHost& host) : host_(host) {}
    int stopAnswer = answer::Yes;
    int restoreAnswer = answer::No;
    std::function<void()> onRestore;
    int msgBox(const MsgBoxRequest& r) override
    {
        host_.tick();
        const int quietAnswer = quiet_.msgBox(r);
        if (r.prompt == QStringLiteral("中止しますか？")) return stopAnswer;
        if (r.prompt == QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")) {
            if (onRestore) onRestore();
            return restoreAnswer;
        }
        return quietAnswer;
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet_.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest& r) override { return quiet_.fileDialog(r); }
    Value decide(const QString& dialog, const Value& request) override { return quiet_.decide(dialog, request); }
    bool asked(const QString& prompt) const { return quiet_.prompts.contains(prompt); }
    // The boxes of that title shown so far.
    int titled(const QString& title) const { return static_cast<int>(quiet_.titles.count(title)); }
    // The boxes whose text starts with start.
    int toldStartingWith(const QString& start) const
    {
        int n = 0;
        for (const QString& p : quiet_.prompts) n += p.startsWith(start) ? 1 : 0;
        return n;
    }
    // The last box whose text starts with start (empty: none).
    QString lastStartingWith(const QString& start) const
    {
        for (auto p = quiet_.prompts.crbegin(); p != quiet_.prompts.crend(); ++p)
            if (p->startsWith(start)) return *p;
        return QString();
    }

private:
    const TitleHost& host_;
    QuietRunUi quiet_;
};

// Notices: the caption timer ticks at each; the first that starts with
// trigger runs action, the next close of a notice onClose. What each
// notice window shows is kept (up).
class RunEndNotices final : public NoticeWindows {
public:
    explicit RunEndNotices(const TitleHost& host) : host_(host) {}
    QString trigger;
    std::function<void()> action;
    std::function<void()> onClose;
    // The text the window shows, empty once it is closed.
    QString up(NoticeForm f) const { return up_.value(static_cast<int>(f)); }
    void show(NoticeForm f, const QString& msg, qint32, qint32, int, int) override
    {
        up_[static_cast<int>(f)] = msg;
        host_.tick();
        if (!trigger.isEmpty() && msg.startsWith(trigger) && action) {
            auto a = std::move(action);
            action = nullptr;
            a();
        }
    }
    void unload(NoticeForm f) override
    {
        up_.remove(static_cast<int>(f));
        host_.tick();
        if (onClose) std::exchange(onClose, nullptr)();
    }
    bool isLoaded(NoticeForm) const override { return false; }
    QRect geometryTwips(NoticeForm) const override { return QRect(0, 0, 3000, 600); }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return QSize(28800, 16200); }
    void setBootProgress(const QString&) override {}

private:
    const TitleHost& host_;
    QHash<int, QString> up_;
};

// The processing window: onFill runs at each fill's progress ("d/n").
class RunEndView final : public ProcessingView {
public:
    std::function<void(int)> onFill;
    int fills = 0;
    void showWindow() override {}
    void hideWindow() override {}
    void unloadWindow() override {}
    void setTrialText(const QString& t) override
    {
        if (t.contains(QLatin1Char('/')) && onFill) onFill(++fills);
    }
    void setBar(int, int) override {}
    void setNote(const QString&, bool) override {}
    void setRemaining(const QString&) override {}
    void setStopEnabled(bool) override {}
};

// The roster stored for the period, as sheetRoster() shows one.
inline QString StoredRoster()
{
    std::map<std::pair<qint64, QDate>, qint32> stored;
    db::Recordset rs;
    rs.open(Cn(), QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\" FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
            {Value(DateOfDay(1)), Value(DateOfDay(gModel.Day_Cnt))});
    for (; !rs.eof(); rs.moveNext())
        stored[{rs.value(0).toInt64(), rs.value(1).toDateTime().date()}] = static_cast<qint32>(rs.value(2).toInt64());
    QString out;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        for (int d = 1; d <= gModel.Day_Cnt; ++d) {
            const auto it = stored.find({MemberIdOf(m), DateOfDay(d)});
            QString text = it == stored.end() ? QString() : ShiftAbbr(it->second);
            if (text == gSettings.休み記号) text.clear();
            out += text + QLatin1Char(',');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

// The rows stored from first to last, one line each: member, date, shift,
// day class, reserved.
inline QStringList StoredRows(const QDate& first, const QDate& last)
{
    QStringList rows;
    db::Recordset rs;
    rs.open(OpenedCn(),
            QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\" FROM \"T_勤務表\" "
                           "WHERE \"日付\" >= ?1 AND \"日付\" <= ?2 ORDER BY \"ID\", \"日付\""),
            {Value(first), Value(last)});
    for (; !rs.eof(); rs.moveNext())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(rs.value(0).toText(), rs.value(1).toDateTime().date().toString(Qt::ISODate), rs.value(2).toText(),
                         rs.value(3).toText(), rs.value(4).toText());
    return rows;
}

// The colours the sheet gives a cell's text (as the forced refresh paints
// it): a kind's abbreviation its kind's fill and ink, the rest symbol the
// rest's, any other text (an empty cell when the rest symbol is not
// empty) no fill and the automatic ink.
inline std::pair<xl::Color, xl::Color> ColoursOfText(const QString& text)
{
    int code = gSettings.休み色;
    if (text != gSettings.休み記号) {
        const qint32 n = ShiftNoOfAbbr(text);
        if (n <= 0 || ShiftPosOf(n) == 0) return {xl::kNone, xl::kAutomatic};
        code = ShiftColorCode(n);
    }
    return {ColorCodeToRgb(code), ColorCodeToRgb(TextColorNoOf(code))};
}

// The roster block's cells whose colours are not their text's, one line
// each ("member,day [text] fill/ink"); empty when every cell is right.
inline QStringList MispaintedCells()
{
    QStringList out;
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        for (int d = 1; d <= gModel.Day_Cnt; ++d) {
            const xl::Range cell = t.cell(m, d);
            const QString text = cell.text();
            const xl::CellFormat& f = cell.format();
            const auto [fill, ink] = ColoursOfText(text);
            if (f.fill != fill || f.fontColor != ink)
                out << QStringLiteral("%1,%2 [%3] %4/%5").arg(m).arg(d).arg(text, hex(f.fill), hex(f.fontColor));
        }
    return out;
}

// The tallies of the sheet that do not follow its letters: each member's
// count of each kind and each day's, one line each.
inline QStringList StaleTallies()
{
    using namespace ros::book;
    QStringList out;
    xl::Worksheet& s = *xlSheet;
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    const auto shown = [&](int row, int col) { return static_cast<int>(s.cells(row, col).value().toReal()); };
    for (int k = 1; k <= gModel.Type_Cnt; ++k) {
        const QString abbr = ShiftAbbr(ShiftNoAt(k));
        std::vector<int> perDay(static_cast<size_t>(gModel.Day_Cnt) + 1, 0);
        for (int m = 1; m <= gModel.Mem_Rows; ++m) {
            int n = 0;
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                if (t.cell(m, d).text() == abbr) {
                    ++n;
                    ++perDay[static_cast<size_t>(d)];
                }
            if (shown(rFirstMember + m - 1, cFirstKindSum + k - 1) != n)
                out << QStringLiteral("member %1 %2: %3").arg(m).arg(abbr).arg(n);
        }
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            if (shown(rFirstKindDay + k - 1, cFirstDay + d - 1) != perDay[static_cast<size_t>(d)])
                out << QStringLiteral("day %1 %2: %3").arg(d).arg(abbr).arg(perDay[static_cast<size_t>(d)]);
    }
    return out;
}

// The roster block as the sheet shows it: text, fill and ink of each cell.
inline QString PaintedBlock()
{
    QString out;
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        for (int d = 1; d <= gModel.Day_Cnt; ++d) {
            const xl::Range cell = t.cell(m, d);
            out += cell.text() + QLatin1Char('/') + hex(cell.format().fill) + QLatin1Char('/') + hex(cell.format().fontColor) +
                   QLatin1Char(',');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

class RunEndFixture : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startWard();
        InstallOptimiser();
        windows_ = std::make_unique<RunWindowsInstalled>(&endUi_, &view_, &notices_);
        setRunHost(&host_);
    }
    void TearDown() override
    {
        if (scriptInstalled_) {
            ReleaseScriptCtl();
            SetJudgeScript(nullptr);
        }
        setRunHost(nullptr);
        windows_.reset();
        setOptimiserMaker(nullptr);
        WardRefreshFixture::TearDown();
    }
    static void useSeries(qint32 series)
    {
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(series));
        gRun.乱数系列 = series;
    }
    static void bestShiftOn()
    {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("ベストシフト"), Value(1));
        gSettings.ベストシフト = 1;
    }
    // More active members than the roster sheet's rows: 150 more in the
    // group of a member the workplace has.
    static void membersOverTheLimit()
    {
        const Value group = Cn().scalar(QStringLiteral("SELECT \"グループNo\" FROM \"T_名簿\" LIMIT 1"));
        db::Transaction tx(Cn());
        for (int id = 5001; id <= 5150; ++id)
            Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"氏名\", \"グループNo\") VALUES (?1, 0, 'x', ?2)"),
                         {Value(id), group});
        tx.commit();
    }
    // A judgement script that fails at the first cell it judges.
    void failingScript()
    {
        scriptInstalled_ = true;
        InstallJudgeScript();
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(1));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value(QStringLiteral("VBScript")));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"),
              Value(QStringLiteral("Function JudgeKinmu()\n  JudgeKinmu = 1 / 0\nEnd Function")));
    }
    // The sheet's clear (勤務Clear) clears the roster and then fails, at
    // every try.
    static void clearThatFails()
    {
        const QString name = book::kModule() + QStringLiteral(".勤務Clear");
        const xl::Macro* clear = xlBook->findMacro(name);
        ASSERT_NE(clear, nullptr);
        xlBook->registerMacro(name, [real = *clear](const xl::MacroArgs& a) -> Value {
            real(a);
            throw RosError(1004, QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。"));
        });
    }
    // 停止, answered はい, at the first fill of best-shift try n (the sheet
    // then shows the try before it in its colours, and the run draws in
    // speed mode).
    void stopAtTry(int n)
    {
        notices_.trigger = QStringLiteral("ベストシフト トライ %1回目").arg(n);
        notices_.action = [this] { stopAtFill_ = true; };
        view_.onFill = [this](int) {
            if (!stopAtFill_) return;
            stopAtFill_ = false;
            cmd停止_MouseUp();
        };
    }
    // 停止, answered はい, in the pause after the first finished best-shift
    // try (its candidate kept, the try's roster in the run's hands). The
    // fake clock's time from the stop to the pause's end goes to
    // pauseAfterStopMs_.
    void stopInThePause()
    {
        notices_.trigger = QStringLiteral("ベストシフト作成継続・・・");
        notices_.action = [this] {
            cmd停止_MouseUp();
            const qint64 stoppedAt = clock().msecs();
            notices_.onClose = [this, stoppedAt] { pauseAfterStopMs_ = clock().msecs() - stoppedAt; };
        };
    }
    // The month with a roster: one run's roster, stored. The run draws on
    // another series than the test's, so that the test's tries make other
    // rosters than the one stored.
    void saveRosterOfARun()
    {
        useSeries(-7);
        cmd勤務表作成_Click();
        useSeries(-1);
        ASSERT_EQ(gRun.CreateResult, 1);
        ASSERT_EQ(SaveShiftData(true, true), 0);
        gApp.ShiftUnsaved = false;
    }

    TitleHost host_;
    RunEndUi endUi_{host_};
    RunEndView view_;
    RunEndNotices notices_{host_};
    std::unique_ptr<RunWindowsInstalled> windows_;
    bool stopAtFill_ = false;
    bool scriptInstalled_ = false;
    qint64 pauseAfterStopMs_ = -1;
};

}  // namespace ros::test
