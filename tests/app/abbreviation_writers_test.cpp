// Every command that writes the roster from memory (勤務略称設定, and the
// run's own writes before it: WriteRosterAbbrs), on the ward with a made
// roster that is stored, run once with nothing typed and once after three
// texts of no kind are typed ("zz", a note, a number):
//
// - a typed text stays on its cell as typed, unless the command put a kind
//   there (a reservation, a repair's or an exchange's shift), which the
//   cell then shows; only the commands that replace the roster on purpose
//   (a stored month loaded after 保存確認 いいえ, シフト表作成, a best shift
//   restored) leave nothing of it, and none leaves a text of no kind that
//   the planner did not type (the load's Err of a kind that is gone);
// - a refresh or a load of the month shows the stored roster and marks
//   nothing unsaved: a reservation made over a stored cell stays off it (the
//   planner's text or the stored kind stays, the reservation marked and
//   told), and a stored cell of a kind that is gone is emptied and told;
// - wherever any other command then shows another roster than the stored
//   one, the roster is marked unsaved, so that the exit asks for it.
#include "ward_run.h"
#include "app/analysis_commands.h"
#include "app/editor_frame.h"
#include "app/fake_app_window.h"
#include "engine/run_entries.h"
#include "engine/warnings.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimise_windows_ui.h"
#include "optimise/optimiser.h"
#include "optimise/result_lists_ui.h"
#include "platform/os/value_date.h"
#include "platform/os/vb.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/loaded_reports.h"
#include "support/best_shift_candidate.h"
#include "support/recording_ui.h"

#include <QListWidget>
#include <QMap>

#include <algorithm>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ros::test::abbreviation_writers {
namespace {

enum class Writer {
    FullRefresh,    // an editor closed after a change, with the full refresh (強制情報更新)
    LightRefresh,   // 勤務種別 changed in its editor: the light refresh (強制情報更新_後処理)
    ForcedRefresh,  // 強制更新: the refreshes, then its own rewrite
    Levelling,      // 休±均等化
    GroupMinimum,   // 勤務回数下限調整(Grp)
    Priority,       // 勤務優先割当調整
    StoredDelete,   // シフト表読込: 削除 of another month
    StoredLoad,     // シフト表読込: 読み込み of the month on the sheet, 保存確認 いいえ
    Exchange,       // 交換可能勤務一覧: one exchange carried out
    Creation,       // シフト表作成
    BestShift,      // ベストシフト 復元
};

struct WriterCase {
    const char* name;
    Writer writer;
    // The typed texts stay (false: the command replaces the roster).
    bool keeps;
    // A refresh or a load of the month: it shows what is stored.
    bool refresh;
    friend void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }
};
const WriterCase kWriters[] = {
    {"full_refresh", Writer::FullRefresh, true, true},     {"light_refresh", Writer::LightRefresh, true, true},
    {"forced_refresh", Writer::ForcedRefresh, true, true}, {"levelling", Writer::Levelling, true, false},
    {"group_minimum", Writer::GroupMinimum, true, false},  {"priority", Writer::Priority, true, false},
    {"stored_delete", Writer::StoredDelete, true, true},   {"stored_load", Writer::StoredLoad, false, true},
    {"exchange", Writer::Exchange, true, false},           {"creation", Writer::Creation, false, false},
    {"best_shift", Writer::BestShift, false, false},
};

std::string CaseName(const ::testing::TestParamInfo<WriterCase>& i) { return i.param.name; }

// The planner: 保存確認 answered as set, OK or はい to every other box; the
// input boxes answered in turn, then cancelled.
class PlannerUi final : public RecordingUi {
public:
    int saveAnswer = answer::Yes;
    std::deque<QString> inputs;

    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        *cancelled = inputs.empty();
        if (inputs.empty()) return QString();
        const QString text = inputs.front();
        inputs.pop_front();
        return text;
    }
    Value decide(const QString&, const Value&) override { return Value(); }

protected:
    int reply(const MsgBoxRequest& r) override
    {
        if (r.title == QStringLiteral("保存確認")) return saveAnswer;
        return FirstOffered(r, {answer::Yes, answer::Ok});
    }
};

class AbbreviationWriters : public WardRunFixture, public ::testing::WithParamInterface<WriterCase> {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallOptimiser();
        makeRosterByRun();
        if (HasFatalFailure()) return;
        // Work for the repairs, and two other stored months to delete.
        giveRepairsWork();
        for (const QDate first : {QDate(2027, 3, 1), QDate(2027, 4, 1)})
            for (int m = 1; m <= 5; ++m)
                for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
                    sql(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                                       "VALUES (?1, ?2, 1, 0, 0)"),
                        {Value(MemberIdOf(m)), Value(d)});
        ASSERT_EQ(SaveShiftData(true, true), 0);
        ASSERT_FALSE(gApp.ShiftUnsaved);
        first_ = gModel.基準開始日付;
    }
    void TearDown() override
    {
        setExchangeDialogRunner(nullptr);
        setResultLists(nullptr);
        shownBestShifts() = BestShiftStore{};
        setOptimiserMaker(nullptr);
        WardRunFixture::TearDown();
    }

    // The cells where the sheet shows another kind than the stored one (a
    // cell no row stores counts as rest; a stored kind that is gone, which
    // no sheet can show, is left out).
    static QStringList differences()
    {
        QStringList out;
        const CellsById shown = SheetCellsById(),
                        stored = StoredCellsById(gModel.基準開始日付, gModel.基準開始日付.addDays(gModel.Day_Cnt - 1));
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            if (const qint32 was = std::max(stored.value(it.key(), 0), 0); it.value() != was && (was == 0 || ShiftPosOf(was) > 0))
                out << QStringLiteral("%1 %2: %3 / %4")
                           .arg(it.key().first)
                           .arg(it.key().second.toString(Qt::ISODate))
                           .arg(it.value())
                           .arg(stored.value(it.key(), 0));
        return out;
    }

    // Texts of no kind typed on three cells no reservation holds (the
    // second member, one in the middle, the last member on the last day),
    // as the planner types them: the roster is then unsaved.
    void typeTexts()
    {
        const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
        const int rows[] = {2, 11, gModel.Mem_Rows};
        const int days[] = {3, 15, gModel.Day_Cnt};
        const char* texts[] = {"zz", "メモ", "1e9"};
        for (int k = 0; k < 3; ++k) {
            int d = days[k];
            while (gModel.Reserve_Flag(rows[k], d) != 0) d += d == gModel.Day_Cnt ? -1 : 1;
            t.cell(rows[k], d).setValue(Value(QString::fromUtf8(texts[k])));
            typed_.push_back({MemberIdOf(rows[k]), first_.addDays(d - 1), rows[k], d, QString::fromUtf8(texts[k])});
        }
        gApp.ShiftUnsaved = true;
    }
    // The sheet's cell of a member and date (by the member list shown).
    static xl::Range cellOf(const std::pair<qint64, QDate>& at)
    {
        const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
        int row = 0;
        for (int r = 1; r <= gModel.Mem_Rows && row == 0; ++r)
            if (cellInt(list(r, 1)) == at.first) row = r;
        EXPECT_GT(row, 0) << "no row of " << at.first;
        return NamedRange(QStringLiteral("Time_Table")).cell(std::max(row, 1), static_cast<int>(gModel.基準開始日付.daysTo(at.second)) + 1);
    }

    void run(Writer w, int pass, PlannerUi& planner)
    {
        switch (w) {
        case Writer::FullRefresh:
            if (pass == 1) {
                // A reservation made in the file over the second text, a
                // stored cell: the refresh leaves the planner's text there
                // and tells the reservation it holds off.
                sql(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, ?3)"),
                    {Value(typed_[1].id), Value(typed_[1].day), Value(ShiftNoAt(2))});
            }
            RunEditorFrame([] { gFlags.DataChanged = 1; }, -1, true);
            if (pass == 1) {
                EXPECT_EQ(cellOf({typed_[1].id, typed_[1].date}).text(), typed_[1].text);
                EXPECT_EQ(planner.count(QStringLiteral("予約と異なる勤務")), 1) << planner.titles.join(u',').toStdString();
            }
            break;
        case Writer::LightRefresh:
            RunEditorFrame([] {
                gFlags.DataChanged = 1;
                ChangeFlagAdd(QStringLiteral("勤務種別"));
            });
            break;
        case Writer::ForcedRefresh:
            mnul強制情報更新_Click();
            break;
        case Writer::Levelling:
            mnuAdjOveroff_Click();
            break;
        case Writer::GroupMinimum:
            mnuDebugMinKinmuModefyGrp_Click();
            break;
        case Writer::Priority:
            mnu優先割当_Click();
            break;
        case Writer::StoredDelete:
        case Writer::StoredLoad: {
            const QDate month = w == Writer::StoredLoad ? first_ : QDate(2027, 3 + pass, 1);
            if (w == Writer::StoredLoad) {
                // A stored cell of a kind the kinds table no longer has: the
                // load writes it as Err, which is no text the planner typed.
                sql(QStringLiteral("UPDATE \"T_勤務表\" SET \"勤務No\" = 77 WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                    {Value(MemberIdOf(7)), Value(first_.addDays(8))});
            }
            StoredPeriodForm f;
            f.Form_Load();
            int row = -1;
            for (size_t i = 0; i < f.rows().size(); ++i)
                if (f.rows()[i].start == month) row = static_cast<int>(i);
            ASSERT_GE(row, 0) << month.toString(Qt::ISODate).toStdString();
            f.select(row);
            if (w == Writer::StoredDelete) {
                f.cmd削除_Click();
            } else {
                planner.saveAnswer = answer::No;
                ASSERT_TRUE(f.cmd読み込み_Click());
            }
            break;
        }
        case Writer::Exchange: {
            // A member whose row holds no typed text, and the first partner
            // whose row holds none either.
            const int m = 5;
            InstallOptimiserWindows();
            bool exchanged = false;
            setExchangeDialogRunner([&](frmリストボックス_交換& d) {
                for (int r = 0; r < d.lstItem->count() && !exchanged; ++r) {
                    const QStringList f = d.lstItem->item(r)->text().split(QLatin1Char('\t'));
                    if (f.size() < 9) continue;
                    const int i = static_cast<int>(vb::Val(f[3].section(QLatin1Char(':'), 0, 0)));
                    if (i < 1 || i == m || typedRow(i)) continue;
                    d.lstItem_Click(r);
                    d.cmdOk_Click(0);
                    exchanged = true;
                }
            });
            planner.inputs = {QString::number(MemberIdOf(m)) + QStringLiteral(" *")};
            交換可能勤務一覧();
            ASSERT_TRUE(exchanged);
            break;
        }
        case Writer::Creation:
            cmd勤務表作成_Click();
            break;
        case Writer::BestShift: {
            // One candidate: the roster in memory with one cell changed.
            Array2<qint32> cells = gModel.Time_Table;
            cells(1, 1) = cells(1, 1) == ShiftNoAt(1) ? ShiftNoAt(2) : ShiftNoAt(1);
            KeepOneBestShiftCandidate(cells);
            Sub_mnuRestoreBestTimeTable();
            break;
        }
        }
    }

    FakeAppWindow app_;
    QDate first_;
    struct Typed {
        qint64 id;
        QDate date;
        int row, day;  // where it was typed
        QString text;
    };
    std::vector<Typed> typed_;
    bool typedRow(int r) const
    {
        return std::any_of(typed_.cbegin(), typed_.cend(), [r](const Typed& t) { return t.row == r; });
    }
};

TEST_P(AbbreviationWriters, KeepTypedTextsAndMarkWhatDiffersFromTheStore)
{
    const WriterCase c = GetParam();
    // With nothing typed: the roster is marked unsaved wherever the sheet
    // shows another than the stored one.
    {
        PlannerUi planner;
        ScopedUi answers(&planner);
        run(c.writer, 0, planner);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(planner.count(QStringLiteral("失敗")), 0) << planner.prompts.join(u'\n').toStdString();
        if (c.writer == Writer::StoredLoad) {
            EXPECT_EQ(planner.count(QStringLiteral("勤務種別の削除")), 1) << planner.titles.join(u',').toStdString();
        }
    }
    const QStringList differ = differences();
    if (c.refresh) {
        EXPECT_TRUE(differ.isEmpty()) << differ.join(u'\n').toStdString();
        EXPECT_FALSE(gApp.ShiftUnsaved);
    } else if (!differ.isEmpty()) {
        EXPECT_TRUE(gApp.ShiftUnsaved) << differ.join(u'\n').toStdString();
    }
    // The save stores what the sheet shows, and the texts are typed.
    if (gApp.ShiftUnsaved) {
        ScriptedUi save;
        save.allowAnyMsg();
        ASSERT_EQ(SaveShiftData(true, true), 0);
    }
    typeTexts();
    {
        PlannerUi planner;
        ScopedUi answers(&planner);
        run(c.writer, 1, planner);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(planner.count(QStringLiteral("失敗")), 0) << planner.prompts.join(u'\n').toStdString();
    }
    // Each text as typed, unless the command put a kind in its cell: the
    // cell then shows the kind.
    int kept = 0;
    for (const Typed& t : typed_) {
        const xl::Range cell = cellOf({t.id, t.date});
        const QString shown = cell.text();
        const qint32 now = gModel.Time_Table.get(cell.row() - NamedRange(QStringLiteral("Time_Table")).row() + 1,
                                                 static_cast<int>(first_.daysTo(t.date)) + 1, 0);
        if (now != 0) {
            EXPECT_EQ(shown, ShiftAbbr(now)) << t.text.toStdString();
        } else if (shown == t.text) {
            ++kept;
        } else if (c.keeps) {
            ADD_FAILURE() << t.text.toStdString() << " became '" << shown.toStdString() << "'";
        }
    }
    EXPECT_EQ(kept > 0, c.keeps) << kept << " of " << typed_.size() << " kept";
    // No text of no kind but those typed.
    for (const RosterCellOfNoKind& cell : RosterCellsOfNoKind()) {
        const auto t = std::find_if(typed_.cbegin(), typed_.cend(), [&](const Typed& x) {
            return x.id == MemberIdOf(cell.row) && x.date == first_.addDays(cell.day - 1);
        });
        EXPECT_TRUE(t != typed_.cend() && t->text == cell.text) << "row " << cell.row << " day " << cell.day << " " << cell.text.toStdString();
    }
    if (c.keeps) {
        EXPECT_TRUE(gApp.ShiftUnsaved);
    }
    if (!differences().isEmpty()) {
        EXPECT_TRUE(gApp.ShiftUnsaved);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCaller, AbbreviationWriters, ::testing::ValuesIn(kWriters), CaseName);

}  // namespace
}  // namespace ros::test::abbreviation_writers
