// A stored month's load on a disk whose reads fail part-way, through its two
// doors: ファイル → シフト表読込 (the window's 読み込み on the newest stored
// month, December 2026, then its unload, which stores 起動時に自動読込) and
// 作成例の読込 of a sample with its auto-load on (the switch, then the load
// of the sample's newest stored month, then the option put on again and
// the sample's name kept for the next start), the sample on September 2026
// or on its newest stored month, December. The
// ward with a roster made by シフト表作成 and not stored, the reads failing
// after the first k, k over the command's reads from 読み込み on (over the
// sample's last reads: its load and what follows; by default a sample of
// them and the reads on either side of the load's commit, all of them with
// ROSTARIO_FULL_SWEEP=1, support/busy_machine.h), every run from the same
// state. After each run, the disk sound again:
//
// - one box from the first failed read on;
// - the sheet shows the month that the database in use holds as its period,
//   and a stored month that the sheet shows is the one stored;
// - a month on the sheet that the command loaded (December, or the sample's
//   own month) is told as loaded, with what was not stored (the sample's
//   name for the next start, a later month not loaded): never as a load
//   that failed, nor as a month that was not loaded; a load that failed is
//   told as failed, the roster as before.
//
// And the load never commits with a failure held: a step near its end that
// goes past a read that failed, or past a load of the month that failed,
// leaves the month, the sheet and the database as they were, told in one
// box as a load that failed.
#include "app/commands.h"
#include "app/editor_frame.h"
#include "failing_disk.h"
#include "fake_app_window.h"
#include "maintenance/stored_period_window_ui.h"
#include "maintenance/stored_periods.h"
#include "model/month_load.h"
#include "platform/db/connection.h"
#include "store/base_settings.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"
#include "support/workplace_fixture.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ros::test {
namespace {

// The samples 作成例の読込 opens: the ward on September 2026 and the ward on
// December 2026 (its newest stored month), their auto-load on.
const QString kSeptemberWard = QStringLiteral("ward_on_september.mdb");
const QString kDecemberWard = QStringLiteral("ward_on_december.mdb");

struct LoadDoor {
    const char* name;
    // The command of the command table.
    const char* command;
    // How its box of a load that failed begins.
    const char* failed;
    // How its box of a month it loaded before the fault begins: the newest
    // stored month, and (a sample) the sample's own month.
    const char* loaded;
    const char* opened;
    // The sample it opens (none: the window's door) and its month.
    const char* sample;
    const char* month;
    // The reads swept: the last ones of the command (0: from 読み込み on),
    // every stride-th.
    int lastReads;
    int stride;
    friend void PrintTo(const LoadDoor& d, std::ostream* os) { *os << d.name; }
};

const LoadDoor kLoadDoors[] = {
    {"stored_period_window", "mnuシフト表読込", "シフト表読込中にデータベースを読み込めませんでした。",
     "2026年12月のシフト表を読み込みました。シートのシフト表はデータベースに保存されているとおりです。\r\nその後、"
     "データベースを読み込めませんでした。",
     "", "", "", 0, 1},
    {"sample", "mnu作成例の読込", "作成例の読込中にデータベースを読み込めませんでした。",
     "作成例「ward_on_september.mdb」を開き、2026年12月のシフト表を読み込みました。"
     "シートのシフト表はデータベースに保存されているとおりです。\r\nその後、データベースを読み込めませんでした。",
     "作成例「ward_on_september.mdb」を開きました。シートは2026年9月で、作成例を開いたときのとおりです。"
     "\r\nその後、データベースを読み込めませんでした。",
     "ward_on_september.mdb", "2026/9", 180, 3},
    {"sample_on_its_newest_month", "mnu作成例の読込", "作成例の読込中にデータベースを読み込めませんでした。",
     "作成例「ward_on_december.mdb」を開き、2026年12月のシフト表を読み込みました。"
     "シートのシフト表はデータベースに保存されているとおりです。\r\nその後、データベースを読み込めませんでした。",
     "作成例「ward_on_december.mdb」を開きました。シートは2026年12月で、作成例を開いたときのとおりです。"
     "\r\nその後、データベースを読み込めませんでした。",
     "ward_on_december.mdb", "2026/12", 180, 3},
};

class StoredLoadOnAFailingDisk : public UnsavedWardRosterFixture {
protected:
    // The table with the stored-period window as the program registers it.
    void installCommands() override
    {
        ClearCommands();
        ClearEditors();
        RegisterEditor(QStringLiteral("frm既存シフト読込"), [] { ShowStoredPeriodWindow(); });
        InstallMainCommands();
    }
    void SetUp() override
    {
        UnsavedWardRosterFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useSeries(-3);
        placeSample(kSeptemberWard, 9);
        placeSample(kDecemberWard, 12);
        ASSERT_FALSE(HasFatalFailure());
        sample_ = kSeptemberWard;
        keepStart();
        shown_ = Snapshot(*xlSheet, gModel.Mem_Rows);
        conditions_ = ConditionTablesText();
    }
    void TearDown() override
    {
        ClearEditors();
        UnsavedWardRosterFixture::TearDown();
    }

    // The ward copied as `name` into rezevu/, on `month` of 2026 with its
    // auto-load on: its newest stored month is December.
    void placeSample(const QString& name, int month)
    {
        const QString file = path(QStringLiteral("rezevu/")) + name;
        ASSERT_TRUE(QFile::copy(WardSampleFile(), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection cn;
        ASSERT_TRUE(cn.open(file, gPaths.Db_Password).ok());
        cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = -1"));
        cn.execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = ?1, \"月日数\" = ?2"),
                   {Value(month), Value(QDate(2026, month, 1).daysInMonth())});
    }
    // The period the database in use holds, as year/month.
    static QString storedPeriod()
    {
        return OpenedCn().scalar(QStringLiteral("SELECT \"作成年\" || '/' || \"作成月\" FROM \"T_PrimeData\"")).toText();
    }
    static QString shownPeriod()
    {
        return QStringLiteral("%1/%2").arg(gModel.作成年).arg(gModel.作成月);
    }

    // Runs `run` from the start (prepare() first, on a sound disk) with the
    // reads failing after the first `reads` (none: a sound disk).
    DiskRun runFromStart(std::optional<int> reads, const std::function<void()>& prepare, const std::function<void()>& run)
    {
        restoreStart();
        if (prepare) prepare();
        return runOnDisk(reads, true, run);
    }

    // The door's command; the stored-period window's 読み込み pressed once
    // it shows (its list selects the newest stored month).
    void runDoor(const LoadDoor& d)
    {
        const int run = ++runs_;
        pressWhenShown(run, clock_.msecs() + 60000);
        RunCommand(QString::fromUtf8(d.command));
    }
    void pressWhenShown(int run, qint64 until)
    {
        if (run != runs_) return;
        QPointer<QWidget> w = shownLoader();
        if (!w) {
            if (clock_.msecs() < until) clock_.at(clock_.msecs() + 50, [this, run, until] { pressWhenShown(run, until); });
            return;
        }
        if (disk()) pressedAt_ = readsSoFar();
        static_cast<frm既存シフト読込*>(w.data())->cmd読み込み->click();
        // A load that failed leaves the window open: the planner, having
        // read its box, closes it (on a sound disk: that is another step).
        if (w && w->isVisible()) {
            if (disk()) disk()->setMode(ScopedDiskFault::Mode::Free);
            w->close();
        }
    }
    static QWidget* shownLoader()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<frm既存シフト読込*>(w) && w->isVisible()) return w;
        return nullptr;
    }

    FakeAppWindow app_;
    QString shown_, conditions_;
    int runs_ = 0;
    int pressedAt_ = -1;  // the reads made when 読み込み was pressed
};

class LoadedMonthOnAFailingDisk : public StoredLoadOnAFailingDisk, public ::testing::WithParamInterface<LoadDoor> {};

TEST_P(LoadedMonthOnAFailingDisk, IsToldAsLoadedWithWhatWasNotStored)
{
    const LoadDoor& d = GetParam();
    const QString base = gPaths.DbName;
    const QString sample = QString::fromUtf8(d.sample);
    if (!sample.isEmpty()) sample_ = sample;
    const DiskRun sound = runFromStart(std::nullopt, nullptr, [&] { runDoor(d); });
    ASSERT_EQ(sound.faults, 0);
    ASSERT_EQ(shownPeriod(), QStringLiteral("2026/12")) << "a sound run loads the newest stored month";
    // From 読み込み on (the window's list read on a sound disk), or over the
    // sample's last reads: its load and what follows it.
    const int from = d.lastReads > 0 ? sound.reads - d.lastReads : pressedAt_;
    ASSERT_GT(from, 0);
    ASSERT_GT(sound.reads - from, 100);
    int loaded = 0, failed = 0, runs = 0, firstLoaded = -1;
    // One run with the reads failing after the first `reads`: whether the
    // month it shows is the one it loaded (the load had committed).
    const auto loadedAfter = [&](int reads) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads) + " of " + std::to_string(sound.reads));
        ++runs;
        const DiskRun r = runFromStart(reads, nullptr, [&] { runDoor(d); });
        if (r.faults == 0) return false;
        EXPECT_EQ(r.prompts.size(), 1) << "one box:\n" << r.prompts.join(u'\n').toStdString();
        const QString box = r.prompts.value(0);
        // The sheet shows the period of the database in use, as stored.
        EXPECT_EQ(shownPeriod(), storedPeriod()) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("SQL"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("ディスクの読み書きに失敗しました"))) << box.toStdString();
        // What was not stored is told: the sample's name for the next start,
        // and (the newest month not on the sheet) where to find it.
        if (gPaths.DbName == sample) {
            if (GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText() != sample) {
                EXPECT_TRUE(box.contains(QStringLiteral("次回の起動時にこの作成例を開く設定は保存されていません。"))) << box.toStdString();
            }
            if (shownPeriod() != QStringLiteral("2026/12")) {
                EXPECT_TRUE(box.contains(QStringLiteral("[シフト表読込]から表示できます。"))) << box.toStdString();
            }
        }
        if (shownPeriod() == QStringLiteral("2026/12") && box.startsWith(QString::fromUtf8(d.loaded))) {
            ++loaded;
            if (firstLoaded < 0 || reads < firstLoaded) firstLoaded = reads;
            EXPECT_TRUE(box.contains(QStringLiteral("保存されていません。"))) << box.toStdString();
            EXPECT_EQ(sheetRoster(), StoredRoster());
            EXPECT_FALSE(gApp.ShiftUnsaved);
            return true;
        }
        ++failed;
        if (gPaths.DbName == sample) {
            // Opened whole, its own month on the sheet as the open shows it:
            // the newest stored month as stored.
            EXPECT_TRUE(box.startsWith(QString::fromUtf8(d.opened))) << box.toStdString();
            EXPECT_EQ(shownPeriod(), QString::fromUtf8(d.month));
            if (shownPeriod() == QStringLiteral("2026/12")) {
                EXPECT_EQ(sheetRoster(), StoredRoster());
            }
            EXPECT_FALSE(gApp.ShiftUnsaved);
        } else {
            EXPECT_EQ(gPaths.DbName, base);
            EXPECT_TRUE(box.startsWith(QString::fromUtf8(d.failed))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("シフト表は実行前のままです。"))) << box.toStdString();
            EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown_);
            EXPECT_EQ(ConditionTablesText(), conditions_);
        }
        return false;
    };
    // Every stride-th read at full density; by default the first three, the
    // last three and a spread between, and the reads on either side of the
    // load's commit (support/busy_machine.h). The first run that shows a
    // fault is enough.
    std::vector<int> all;
    for (int reads = from; reads < sound.reads; reads += d.stride) all.push_back(reads);
    SweepAcrossTheBoundary(all, 16, 3, loadedAfter);
    EXPECT_GT(loaded, 0) << "a read failing after the load's commit";
    EXPECT_GT(failed, 0) << "a read failing before it";
    RecordProperty("runs", runs);
    RecordProperty("first_loaded", firstLoaded);
    RecordProperty("loaded", loaded);
    RecordProperty("failed", failed);
}

INSTANTIATE_TEST_SUITE_P(BothDoors, LoadedMonthOnAFailingDisk, ::testing::ValuesIn(kLoadDoors), CaseTestName<LoadDoor>);

// The stored-period window closed with nothing loaded, its unload (which
// stores 起動時に自動読込) meeting a full disk: one box of the failed write,
// never a month told as loaded; the sheet as it was.
TEST_F(StoredLoadOnAFailingDisk, AWindowClosedWithNothingLoadedIsNeverToldAsALoad)
{
    int faultsAtClose = -1;
    const DiskRun r = runFromStart(std::nullopt, nullptr, [&] {
        const std::function<void()> closeWhenShown = [&] {
            QPointer<QWidget> w = shownLoader();
            if (!w) {
                clock_.at(clock_.msecs() + 50, closeWhenShown);
                return;
            }
            disk()->setMode(ScopedDiskFault::Mode::Full);
            faultsAtClose = disk()->faults();
            w->close();
            disk()->setMode(ScopedDiskFault::Mode::Free);
        };
        clock_.at(clock_.msecs() + 50, closeWhenShown);
        RunCommand(QStringLiteral("mnuシフト表読込"));
    });
    ASSERT_GE(faultsAtClose, 0) << "the window showed";
    EXPECT_GT(r.faults, faultsAtClose) << "the unload met the full disk";
    ASSERT_EQ(r.all.size(), 1) << r.all.join(u'\n').toStdString();
    const QString& box = r.all.front();
    EXPECT_TRUE(box.startsWith(QStringLiteral("シフト表読込中にデータベースに書き込めませんでした。"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("読み込みました"))) << box.toStdString();
    EXPECT_EQ(shownPeriod(), QStringLiteral("2027/1"));
    EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown_);
    EXPECT_TRUE(gApp.ShiftUnsaved);
}

// A step of the load that goes past what failed under it, as a step that
// reads may: a read of the database that failed (held: a setting read as
// empty, no box of its own), or a load of the month that failed and was
// caught. Planted in the workbook's 基本情報設定 as the load runs it after
// the past results (its argument false), the window's 読み込み on the
// newest stored month: the load ends as one that failed, in one box,
// nothing of it committed.
TEST_F(StoredLoadOnAFailingDisk, TheLoadNeverCommitsWithAFailureHeld)
{
    struct Plant {
        const char* name;
        // What the step meets and goes past; the disk is the run's.
        std::function<void(ScopedDiskFault& disk)> meet;
        const char* told;
    };
    const Plant plants[] = {
        {"a read that failed",
         [](ScopedDiskFault& disk) {
             // A setting of the base database, on its own connection: its
             // open reads the file.
             CnBase().close();
             disk.setMode(ScopedDiskFault::Mode::Unreadable);
             disk.setReadsLeft(0);
             const Value v = GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), true);
             disk.setMode(ScopedDiskFault::Mode::Free);
             EXPECT_TRUE(v.isEmpty());
             EXPECT_NE(HeldFileFault(), nullptr) << "the planted read failed and was held";
         },
         "シフト表読込中にデータベースを読み込めませんでした。"},
        {"a load that failed",
         [](ScopedDiskFault&) {
             try {
                 MonthLoad nested;
                 throw RosError(err::ApplicationDefined, QStringLiteral("planted"));
             } catch (const RosError&) {
             }
         },
         "月のデータの読み込みが途中で終わりました。"},
    };
    const QString macro = book::kModule() + QStringLiteral(".基本情報設定");
    const xl::Macro* found = xlBook->findMacro(macro);
    ASSERT_NE(found, nullptr);
    const xl::Macro real = *found;
    std::function<void()> planted;
    xlBook->registerMacro(macro, [&real, &planted](const xl::MacroArgs& a) -> Value {
        const Value v = real(a);
        const bool afterPastResults = a.size() == 1 && a.front().kind() == Value::Kind::Bool && !a.front().asBool();
        if (planted && afterPastResults) std::exchange(planted, nullptr)();
        return v;
    });
    struct PutBack {
        QString name;
        xl::Macro macro;
        ~PutBack() { xlBook->registerMacro(name, macro); }
    } putBack{macro, real};
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        StoredPeriodForm form;
        const DiskRun r = runFromStart(
            std::nullopt,
            [&] {
                ASSERT_EQ(form.期間リスト作成(12), QString());
                form.select(0);
            },
            [&] {
                planted = [&] { p.meet(*disk()); };
                EXPECT_FALSE(form.cmd読み込み_Click());
                EXPECT_EQ(planted, nullptr) << "the step was reached";
                planted = nullptr;
            });
        EXPECT_EQ(r.all.size(), 1) << r.all.join(u'\n').toStdString();
        EXPECT_TRUE(r.all.value(0).contains(QString::fromUtf8(p.told))) << r.all.value(0).toStdString();
        EXPECT_EQ(shownPeriod(), QStringLiteral("2027/1"));
        EXPECT_EQ(storedPeriod(), QStringLiteral("2027/1"));
        EXPECT_EQ(ConditionTablesText(), conditions_);
        EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown_);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_FALSE(MonthPartRead());
    }
}

}  // namespace
}  // namespace ros::test
