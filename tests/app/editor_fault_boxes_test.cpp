// The settings editors' own save on a failing disk, through their windows
// as the menu opens them: the ward with the planner's roster made and not
// stored, a change typed, and the disk failing from the save's first read
// or first write on. One box that names the editor and the file, says that
// the change was not stored (the database as before) and what was typed is
// still in the window, what to do, and that the sheet's roster is as it
// was and not stored; the window stays open. On a sound disk the same
// button then stores the change typed. And 強制更新 on a disk that fills
// part-way tells its failure once, also when the sheet it recalculates on
// the way writes its option cells.
#include "app/editor_frame.h"
#include "app/workbook_events.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/planned_days_off_editor.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/pickers.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "common/flex_grid_ui.h"
#include "failing_disk.h"
#include "app/maintenance_doors.h"
#include "maintenance/maintenance_window_ui.h"
#include "fake_app_window.h"
#include "store/connections.h"
#include "store/recordset_model.h"
#include "store/table_viewer_ui.h"
#include "support/faulty_vfs.h"
#include "support/busy_machine.h"
#include "support/recording_ui.h"

#include <QApplication>
#include <QHash>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSplitter>

#include <climits>
#include <functional>
#include <tuple>
#include <ostream>

namespace ros::test {
namespace {

QPushButton* Button(QWidget* w, const char* name)
{
    QPushButton* b = w->findChild<QPushButton*>(QString::fromUtf8(name));
    EXPECT_TRUE(b) << name;
    return b;
}

// One editor: the menu that opens it, the window made with a change typed,
// the button that saves, the table its save writes, the name its box gives
// it and what the box says to do.
struct EditorCase {
    const char* name;
    const char* menu;
    const char* form;
    std::function<QWidget*(bool change)> open;  // the window shown, with the change typed or none
    const char* save;                           // the save's button
    const char* close;  // the button that closes without a change (after a save, when the save does not)
    const char* table;
    const char* told;    // 「<told>の保存中に」
    const char* again;   // part of what to do
    friend void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }
};

const EditorCase kEditors[] = {
    {"Reservations", "mnu予約勤務", "frm予約勤務",
     [](bool change) {
         auto* w = new frm予約勤務();
         w->show();
         if (!change) return w;
         w->grid()->data().setTextMatrix(1, 9, ShiftAbbr(ShiftNoAt(2)));
         gFlags.DataChanged = -1;
         return w;
     },
     "cmd閉じる0", "cmd閉じる1", "T_Work_予約", "予約勤務設定", "もう一度［保存］を押して下さい。"},
    {"ImpossibleShifts", "mnu不可勤務", "frm不可勤務",
     [](bool change) {
         auto* w = new frm不可勤務();
         w->show();
         if (!change) return w;
         // The first impossible shift shown is deleted.
         GridData& g = w->grid()->data();
         bool cleared = false;
         for (int r = 1; r < g.Rows() && !cleared; ++r)
             for (int c = 2; c < g.Cols() && !cleared; ++c)
                 if (!g.TextMatrix(r, c).isEmpty()) {
                     g.setTextMatrix(r, c, QString());
                     cleared = true;
                 }
         EXPECT_TRUE(cleared);
         gFlags.DataChanged = -1;
         return w;
     },
     "cmd閉じる0", "cmd閉じる1", "T_Work_不可", "不可勤務設定", "もう一度［保存］を押して下さい。"},
    {"PlannedDaysOff", "mnu月間休数", "frm予定休み",
     [](bool change) {
         auto* w = new frm予定休み();
         w->show();
         if (!change) return w;
         w->grid()->data().setTextMatrix(1, pdcol::日数, QStringLiteral("17"));
         gFlags.DataChanged = -1;
         return w;
     },
     "cmd閉じる0", "cmd閉じる1", "T_Work_予定休み数", "予定休み", "もう一度［保存］を押して下さい。"},
    {"Staffing", "mnu要員設定", "frm要員設定",
     [](bool change) {
         auto* w = new frm要員設定();
         w->show();
         DspSplashMsg(QString());
         if (!change) return w;
         w->editor().daily.setRow(reqrow::FirstShift);
         w->editor().daily.setCol(1);
         w->editor().dailyPaste(QStringLiteral("3\t3\r\n"));
         return w;
     },
     "cmd閉じる0", "cmd閉じる1", "T_Work_要員", "要員設定", "もう一度［保存］を押して下さい。"},
    {"ShiftKinds", "mnu勤務種別", "frm勤務種別",
     [](bool change) {
         auto* w = new frm勤務種別();
         w->show();
         if (!change) return w;
         w->editor().kinds.setTextMatrix(1, kcol::略称, QStringLiteral("Ｘ"));
         w->editor().setDirty(1);
         return w;
     },
     "cmd保存", "cmd閉じる", "T_勤務種別表", "勤務種別表", "もう一度［保存］を押して下さい。"},
    {"OperationSettings", "mnu作成日設定", "frm動作設定",
     [](bool change) {
         auto* w = new frm動作設定();
         w->show();
         EXPECT_TRUE(w->selectTab(3));
         if (!change) return w;
         EXPECT_TRUE(w->core().formatEdit(QStringLiteral("FormatDay"), QStringLiteral("d日")));
         return w;
     },
     "cmdClose1", "cmdClose1", "T_設定値", "作成日・動作設定", "もう一度［閉じる］を押して下さい（「書式・動作設定」タブの変更を保存します）。"},
};

enum class Disk { ReadsFail, WritesFail };

struct EditorRun {
    EditorCase editor;
    Disk disk;
    friend void PrintTo(const EditorRun& r, std::ostream* os)
    {
        *os << r.editor.name << (r.disk == Disk::ReadsFail ? ", reads failing" : ", writes failing");
    }
};

std::string RunName(const ::testing::TestParamInfo<EditorRun>& i)
{
    return std::string(i.param.editor.name) + (i.param.disk == Disk::ReadsFail ? "_ReadsFailing" : "_WritesFailing");
}

class EditorSaveOnAFailingDisk : public UnsavedWardRosterFixture, public ::testing::WithParamInterface<EditorRun> {
protected:
    // The editor's window opens as the menu opens it: what the test does
    // with it runs inside the editor frame.
    void installCommands() override
    {
        ClearCommands();
        ClearEditors();
        for (const EditorCase& e : kEditors)
            RegisterEditor(QString::fromUtf8(e.form), [this] {
                if (inEditor_) inEditor_();
            });
        InstallMainCommands();
    }
    void TearDown() override
    {
        ClearEditors();
        UnsavedWardRosterFixture::TearDown();
    }
    std::function<void()> inEditor_;
    FakeAppWindow app_;
};

TEST_P(EditorSaveOnAFailingDisk, OneBoxTellsWhatBecameOfTheChangeAndTheWindowKeepsIt)
{
    const EditorCase& c = GetParam().editor;
    const bool reads = GetParam().disk == Disk::ReadsFail;
    const QString table = QString::fromUtf8(c.table);
    const QString before = TableText(table);
    const QString file = QDir::toNativeSeparators(CurrentDbFile());
    ExitSaveUi ui;
    ScopedUi answers(&ui);
    ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
    CloseAllCn();  // every file from here on through the failing layer
    QStringList failedBoxes;
    bool openAfterFailure = false;
    QString storedAfterFailure;
    inEditor_ = [&] {
        QWidget* w = c.open(true);
        ASSERT_TRUE(w);
        // The disk fails from the save's first read or write on.
        const qsizetype from = ui.prompts.size();
        disk.setReadsLeft(0);
        disk.setMode(reads ? ScopedDiskFault::Mode::Unreadable : ScopedDiskFault::Mode::Full);
        Button(w, c.save)->click();
        disk.setMode(ScopedDiskFault::Mode::Free);
        EXPECT_GT(disk.faults(), 0) << "the save met the failing disk";
        failedBoxes = ui.prompts.mid(from);
        openAfterFailure = w->isVisible();
        storedAfterFailure = TableText(table);
        // The disk sound again: the same button stores what was typed.
        Button(w, c.save)->click();
        if (w->isVisible()) Button(w, c.close)->click();
        EXPECT_FALSE(w->isVisible()) << "closed once saved";
        delete w;
    };
    EXPECT_TRUE(RunCommand(QString::fromUtf8(c.menu)));
    inEditor_ = nullptr;

    ASSERT_EQ(failedBoxes.size(), 1) << failedBoxes.join(u'\n').toStdString();
    const QString& box = failedBoxes.front();
    for (const QString& part :
         {QString::fromUtf8(c.told) + QStringLiteral("の保存中に") +
              (reads ? QStringLiteral("データベースを読み込めませんでした。") : QStringLiteral("データベースに書き込めませんでした。")),
          QStringLiteral("ファイル: ") + file, QStringLiteral("変更はデータベースに保存されていません"),
          QStringLiteral("入力した内容は画面に残っています。"), QString::fromUtf8(c.again),
          QStringLiteral("シートのシフト表は変わっていません。\r\nシートのシフト表はデータベースに保存されていません。")})
        EXPECT_TRUE(box.contains(part)) << "missing: " << part.toStdString() << "\nin: " << box.toStdString();
    EXPECT_TRUE(openAfterFailure) << "the window keeps what was typed";
    EXPECT_EQ(storedAfterFailure, before) << "nothing stored";
    EXPECT_NE(TableText(table), before) << "stored once the disk was sound:\n" << ui.prompts.join(u'\n').toStdString();
    EXPECT_TRUE(gApp.ShiftUnsaved);
}

// The same editors opened and closed without a change, the disk failing
// from the close on: the window's size and last tab, which the close
// stores, are no change of the planner's: the window closes, no box.
TEST_P(EditorSaveOnAFailingDisk, AWindowClosedWithoutAChangeClosesWithoutABox)
{
    const EditorCase& c = GetParam().editor;
    ExitSaveUi ui;
    ScopedUi answers(&ui);
    ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
    CloseAllCn();
    QStringList boxes;
    inEditor_ = [&] {
        QWidget* w = c.open(false);
        ASSERT_TRUE(w);
        const qsizetype from = ui.prompts.size();
        disk.setReadsLeft(0);
        disk.setMode(GetParam().disk == Disk::ReadsFail ? ScopedDiskFault::Mode::Unreadable : ScopedDiskFault::Mode::Full);
        Button(w, c.close)->click();
        disk.setMode(ScopedDiskFault::Mode::Free);
        boxes = ui.prompts.mid(from);
        EXPECT_FALSE(w->isVisible());
        delete w;
    };
    EXPECT_TRUE(RunCommand(QString::fromUtf8(c.menu)));
    inEditor_ = nullptr;
    EXPECT_EQ(boxes, QStringList());
}

std::vector<EditorRun> EditorRuns()
{
    std::vector<EditorRun> runs;
    for (const EditorCase& e : kEditors)
        for (Disk d : {Disk::ReadsFail, Disk::WritesFail}) runs.push_back({e, d});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorSaveOnAFailingDisk, ::testing::ValuesIn(EditorRuns()), RunName);

// Every menu item and button that opens one of the editors above, a change
// saved on a sound disk, and the disk failing from the after-step on (its
// refresh of the sheet reads the database): one box, which names the
// window as the window's own save box does, whichever control opened it.
TEST_F(EditorSaveOnAFailingDisk, TheAfterStepNamesTheWindowAsItsOwnBoxesDo)
{
    keepStart();
    int runs = 0;
    for (const EditorMenu& m : EditorMenus())
        for (const EditorCase& c : kEditors) {
            if (m.form != QString::fromUtf8(c.form)) continue;
            SCOPED_TRACE(m.control.toStdString());
            restoreStart();
            ++runs;
            ExitSaveUi ui;
            ScopedUi answers(&ui);
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
            CloseAllCn();
            qsizetype from = -1;
            inEditor_ = [&] {
                QWidget* w = c.open(true);
                ASSERT_TRUE(w);
                Button(w, c.save)->click();
                if (w->isVisible()) Button(w, c.close)->click();
                EXPECT_FALSE(w->isVisible()) << "saved and closed:\n" << ui.prompts.join(u'\n').toStdString();
                delete w;
                from = ui.prompts.size();
                disk.setReadsLeft(0);
                disk.setMode(ScopedDiskFault::Mode::Unreadable);
            };
            RunCommand(m.control);
            inEditor_ = nullptr;
            disk.setMode(ScopedDiskFault::Mode::Free);
            ASSERT_GE(from, 0);
            EXPECT_GT(disk.faults(), 0) << "the after-step met the failing disk";
            const QStringList boxes = ui.prompts.mid(from);
            ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
            const QString named = QString::fromUtf8(c.told) + QStringLiteral("中にデータベースを読み込めませんでした。");
            EXPECT_TRUE(boxes.front().startsWith(named)) << boxes.front().toStdString();
            EXPECT_TRUE(boxes.front().contains(QStringLiteral("変更はデータベースに保存されていますが、シートにはまだ反映されていません。")))
                << boxes.front().toStdString();
        }
    EXPECT_EQ(runs, 11) << "two controls each but 予定休み's one";
}

// The member × day windows opened on a disk whose reads fail part-way (from
// the k-th read of the open on, k over the reads a sound open makes, in
// steps): the loads of what they show (the stored rows, the requirements, the
// combination rules, the quick fill's figures, the past totals) tell a
// failure in the window's own box, which names the window, the step and the
// file, never as the bare error. A load of what 保存 stores by replacement
// (the stored rows, the daily requirements, the combination rules) warns
// that 保存 would store the window's rows and drop those not shown.
TEST_F(EditorSaveOnAFailingDisk, EveryBoxOfAWindowOpenedOnAFailingDiskNamesIt)
{
    // What each window's 保存 stores by replacement, as its load box names it.
    const QHash<QString, QStringList> replaced = {
        {QStringLiteral("ImpossibleShifts"), {QStringLiteral("不可勤務")}},
        {QStringLiteral("Reservations"), {QStringLiteral("予約勤務")}},
        {QStringLiteral("PlannedDaysOff"), {QStringLiteral("予定休みの日数")}},
        {QStringLiteral("Staffing"), {QStringLiteral("日別の要員数"), QStringLiteral("組合せ条件")}},
    };
    keepStart();
    for (const EditorCase& c : kEditors) {
        const QString form = QString::fromUtf8(c.form);
        if (form == QStringLiteral("frm勤務種別") || form == QStringLiteral("frm動作設定")) continue;
        SCOPED_TRACE(c.name);
        // The reads of one open, failing after the first `reads` (none: a
        // sound disk); the boxes from the open on.
        const auto openWith = [&](int reads, int* made) {
            restoreStart();
            ExitSaveUi ui;
            ScopedUi answers(&ui);
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
            CloseAllCn();
            constexpr int kSound = INT_MAX / 2;
            const int armed = reads < 0 ? kSound : reads;
            inEditor_ = [&] {
                disk.setReadsLeft(armed);
                disk.setMode(ScopedDiskFault::Mode::Unreadable);
                QWidget* w = c.open(false);
                if (made) *made = armed - disk.readsLeft();
                disk.setMode(ScopedDiskFault::Mode::Free);
                DspSplashMsg(QString());
                if (!w) return;
                gFlags.DataChanged = 0;
                Button(w, c.close)->click();
                delete w;
            };
            RunCommand(QString::fromUtf8(c.menu));
            inEditor_ = nullptr;
            disk.setMode(ScopedDiskFault::Mode::Free);
            return std::make_pair(disk.faults(), ui.prompts);
        };
        int reads = 0;
        ASSERT_EQ(openWith(-1, &reads).second, QStringList());
        ASSERT_GT(reads, 0);
        // Eighty points of the open's reads, sampled or not: at forty the
        // stride can step over the few reads of what 保存 replaces (the
        // reservations' rows, read in two or three pages).
        const int stride = std::max(1, reads / 80);
        int failed = 0, warned = 0;
        for (int k = 0; k < reads; k += stride) {
            SCOPED_TRACE("reads failing after " + std::to_string(k) + " of " + std::to_string(reads));
            // (A setting the open reads last, such as the window's size,
            // falls back to its default without a box.)
            const auto [faults, boxes] = openWith(k, nullptr);
            if (faults == 0 || boxes.isEmpty()) continue;
            ++failed;
            for (const QString& box : boxes) {
                EXPECT_TRUE(box.startsWith(QString::fromUtf8(c.told))) << box.toStdString();
                EXPECT_TRUE(box.contains(QStringLiteral("ファイル: "))) << box.toStdString();
                EXPECT_FALSE(box.contains(QStringLiteral("SQL"))) << box.toStdString();
                for (const QString& what : replaced.value(QString::fromUtf8(c.name))) {
                    if (!box.startsWith(QString::fromUtf8(c.told) + u'の' + what + QStringLiteral("の読み込み中に"))) continue;
                    ++warned;
                    for (const QString& part :
                         {what + QStringLiteral("は、データベースに保存されているとおりには表示されていません。"),
                          QStringLiteral("このまま［保存］すると、画面のとおりに保存され、表示されていない分は消えます。"),
                          QStringLiteral("［キャンセル］で閉じてから、") + QString::fromUtf8(c.told) + QStringLiteral("を開き直して下さい。")})
                        EXPECT_TRUE(box.contains(part)) << "missing: " << part.toStdString() << "\nin: " << box.toStdString();
                }
            }
        }
        EXPECT_GT(failed, 0);
        // (予定休み's stored days come after its requirements and past
        // totals, whose loads a failing disk meets first.)
        if (form != QStringLiteral("frm予定休み")) {
            EXPECT_GT(warned, 0) << "a load of what 保存 replaces failed";
        }
    }
}

// The staffing window's own writes on a full disk: the watch condition and
// the two splitters' positions, each told in one box that names the window,
// the step and the file.
TEST_F(EditorSaveOnAFailingDisk, TheStaffingWindowsOwnWritesNameTheWindowAndTheStep)
{
    class WatchUi final : public RecordingUi {
        QString inputBox(const InputBoxRequest&, bool* cancelled) override
        {
            *cancelled = false;
            return QStringLiteral("340,5");
        }
    } ui;
    ScopedUi answers(&ui);
    const struct {
        const char* step;
        std::function<void(frm要員設定&)> write;
    } writes[] = {
        {"ウォッチ条件", [](frm要員設定& w) { w.cmdWatch_Click(); }},
        {"区切りの位置", [](frm要員設定& w) { w.dropSplitter(w.splitter()->height() / 2); }},
        {"区切りの位置", [](frm要員設定& w) { w.dropSplitter4(w.splitter4()->height() / 2); }},
    };
    ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
    CloseAllCn();
    frm要員設定 w;
    w.show();
    DspSplashMsg(QString());
    for (const auto& c : writes) {
        SCOPED_TRACE(c.step);
        const qsizetype from = ui.prompts.size();
        disk.setMode(ScopedDiskFault::Mode::Full);
        const int before = disk.faults();
        c.write(w);
        disk.setMode(ScopedDiskFault::Mode::Free);
        EXPECT_GT(disk.faults(), before);
        const QStringList boxes = ui.prompts.mid(from);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.front().startsWith(QStringLiteral("要員設定の") + QString::fromUtf8(c.step) +
                                             QStringLiteral("の保存中にデータベースに書き込めませんでした。")))
            << boxes.front().toStdString();
        EXPECT_TRUE(boxes.front().contains(QStringLiteral("ファイル: "))) << boxes.front().toStdString();
        EXPECT_TRUE(boxes.front().contains(QStringLiteral("保存されていません"))) << boxes.front().toStdString();
    }
}

// 要員設定's 確保条件緩和 ticked: the 緩和不可リスト opens with the ticks as
// stored, and its Ok stores every tick, on a disk failing part-way (its
// reads after the first k, or its writes after so many KiB): stored whole,
// or one box of the window that names the list and the step and says that
// nothing was stored (the kinds' table as before); on a sound disk the
// ticks chosen are stored.
TEST_F(EditorSaveOnAFailingDisk, TheRelaxationListIsStoredWholeOrToldInTheWindowsBox)
{
    class ListUi final : public RecordingUi {
    public:
        QString ticks;
        QString shown;  // the ticks the list opened with
        Value decide(const QString& dialog, const Value&) override
        {
            if (dialog != QStringLiteral("frm入力_勤務リスト")) return Value();
            QStringList t;
            for (const KinmuListLine& l : KinmuListLines()) t << (l.ticked ? QStringLiteral("1") : QStringLiteral("0"));
            shown = t.join(u',');
            return Value(ticks);
        }
    } ui;
    ScopedUi answers(&ui);
    const QString table = QStringLiteral("T_勤務種別表");
    const auto relaxed = [] {
        QStringList out;
        db::Recordset rs;
        rs.open(OpenedCn(), QStringLiteral("SELECT \"No\", \"緩和対象外\" FROM \"T_勤務種別表\" ORDER BY \"No\""));
        for (; !rs.eof(); rs.moveNext()) out << rs.value(0).toText() + u'=' + QString::number(IsTrueText(rs.value(1)));
        return out;
    };
    // Every listed kind ticked but the first, then the reverse.
    const size_t kinds = KinmuListLines().size();
    ASSERT_GE(kinds, 3u);
    const auto choice = [kinds](bool first) {
        QStringList t;
        for (size_t i = 0; i < kinds; ++i) t << ((i == 0) == first ? QStringLiteral("1") : QStringLiteral("0"));
        return t.join(u',');
    };
    frm要員設定 w;
    w.show();
    DspSplashMsg(QString());
    auto* relax = w.findChild<QCheckBox*>(QStringLiteral("chk確保条件緩和"));
    ASSERT_TRUE(relax);
    // Ticked by the planner's click (from unticked).
    const auto tick = [&] {
        relax->setChecked(false);
        relax->click();
    };
    // A sound disk: the list shows what the last Ok stored.
    ui.ticks = choice(true);
    tick();
    const QStringList stored = relaxed();
    ui.ticks = choice(false);
    tick();
    EXPECT_EQ(ui.shown, choice(true));
    ASSERT_NE(relaxed(), stored);
    ui.ticks = choice(true);
    tick();
    ASSERT_EQ(relaxed(), stored);
    ASSERT_TRUE(ui.prompts.isEmpty()) << ui.prompts.join(u'\n').toStdString();
    // The reads of a sound pick, then each fault point.
    int reads = 0;
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        disk.setReadsLeft(1 << 20);
        CloseAllCn();
        ui.ticks = choice(true);
        tick();
        reads = (1 << 20) - disk.readsLeft();
    }
    ASSERT_GT(reads, 0);
    int failed = 0;
    const auto check = [&](const char* step, int faults, qsizetype from) {
        const QStringList boxes = ui.prompts.mid(from);
        if (faults == 0) {
            EXPECT_EQ(boxes, QStringList());
            EXPECT_NE(relaxed(), stored) << "stored on a sound disk";
            ui.ticks = choice(true);
            tick();
            return;
        }
        ++failed;
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        const QString& box = boxes.front();
        const QString named = QStringLiteral("要員設定の緩和不可リストの");
        EXPECT_TRUE(box.startsWith(named + QStringLiteral("読み込み中に")) || box.startsWith(named + QStringLiteral("保存中に")))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(step))) << box.toStdString();
        for (const char* part : {"ファイル: ", "されていません", "シートのシフト表は変わっていません。"})
            EXPECT_TRUE(box.contains(QString::fromUtf8(part))) << part << "\nin: " << box.toStdString();
        EXPECT_EQ(relaxed(), stored) << "nothing stored";
    };
    // One pick with the disk failing: its reads after the first `amount`,
    // for good or (glitch) for so many reads and sound after them, or its
    // writes once `amount` KiB are used. Its faults.
    constexpr int kForGood = 0;
    const auto pickOnDisk = [&](ScopedDiskFault::Mode mode, int amount, int glitch) {
        ScopedDiskFault disk(QString(), mode);
        disk.setReadsLeft(amount);
        disk.setBytesLeft(static_cast<std::int64_t>(amount) * 1024);
        if (glitch != kForGood)
            disk.setOnRead([&disk, glitch] {
                if (disk.faults() >= glitch) disk.setMode(ScopedDiskFault::Mode::Free);
            });
        CloseAllCn();
        ui.ticks = choice(false);
        ui.shown.clear();
        tick();
        disk.setOnRead(nullptr);
        const int faults = disk.faults();
        disk.setMode(ScopedDiskFault::Mode::Free);
        CloseAllCn();
        return faults;
    };
    // A glitch may pass unseen: the list then showed the stored ticks and
    // Ok stored the ones chosen.
    // Each of the pick's reads at full density, else its first and last
    // three and a spread between, sixteen in all (support/busy_machine.h).
    for (const long at : SweepRange(0, reads - 1, 16, {}, 3))
        for (const int glitch : {kForGood, 1, 2}) {
            const int k = static_cast<int>(at);
            SCOPED_TRACE("the reads failing after the first " + std::to_string(k) + " of " + std::to_string(reads) +
                         (glitch == kForGood ? std::string(" for good") : ", " + std::to_string(glitch) + " of them"));
            const qsizetype from = ui.prompts.size();
            const int faults = pickOnDisk(ScopedDiskFault::Mode::Unreadable, k, glitch);
            if (faults > 0 && glitch != kForGood && ui.prompts.size() == from) {
                EXPECT_EQ(ui.shown, choice(true));
                EXPECT_NE(relaxed(), stored);
                ui.ticks = choice(true);
                tick();
            } else {
                check("データベースを読み込めませんでした。", faults, from);
            }
            if (HasFailure()) return;
        }
    for (const int kib : {0, 1, 2, 4, 8, 16}) {
        SCOPED_TRACE("room for " + std::to_string(kib) + " KiB");
        const qsizetype from = ui.prompts.size();
        check("保存中にデータベースに書き込めませんでした。", pickOnDisk(ScopedDiskFault::Mode::Little, kib, kForGood), from);
        if (HasFailure()) return;
    }
    EXPECT_GT(failed, 0);
}

// The maintenance window's table editor (テーブル編集) on a failing disk: an
// edit of a cell, a new row and a deletion that the database refuses are
// each told in one box naming the editor, the step and the file, and what
// became of the change; the table stays as stored.
TEST_F(EditorSaveOnAFailingDisk, TheTableEditorTellsARefusedEditAsItsOwnStep)
{
    const struct {
        const char* name;
        ScopedDiskFault::Mode mode;
        std::function<bool(RecordsetModel&)> edit;
        const char* told;
    } cases[] = {
        {"a cell, the disk full", ScopedDiskFault::Mode::Full,
         [](RecordsetModel& m) { return m.setData(m.index(0, 3), QStringLiteral("変更"), Qt::EditRole); },
         "テーブル編集(T_名簿)の保存中にデータベースに書き込めませんでした。"},
        {"a cell, the disk unreadable", ScopedDiskFault::Mode::Unreadable,
         [](RecordsetModel& m) { return m.setData(m.index(0, 3), QStringLiteral("変更"), Qt::EditRole); },
         "テーブル編集(T_名簿)の保存中にデータベースを読み込めませんでした。"},
        {"a new row", ScopedDiskFault::Mode::Full,
         [](RecordsetModel& m) { return m.setData(m.index(m.rowCount() - 1, 0), QStringLiteral("9999"), Qt::EditRole); },
         "テーブル編集(T_名簿)の保存中にデータベースに書き込めませんでした。"},
        {"a deletion", ScopedDiskFault::Mode::Full, [](RecordsetModel& m) { return m.deleteRow(0); },
         "テーブル編集(T_名簿)の行の削除中にデータベースに書き込めませんでした。"},
    };
    const QString before = TableText(QStringLiteral("T_名簿"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExitSaveUi ui;
        ScopedUi answers(&ui);
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
        CloseAllCn();
        {
            frmTable t(frmTable::Source::Table, QStringLiteral("T_名簿"));
            ASSERT_TRUE(t.opened());
            t.chkAllowEdit()->setChecked(true);
            disk.setReadsLeft(0);
            disk.setMode(c.mode);
            EXPECT_FALSE(c.edit(*t.model()));
            disk.setMode(ScopedDiskFault::Mode::Free);
        }
        EXPECT_GT(disk.faults(), 0);
        ASSERT_EQ(ui.prompts.size(), 1) << ui.prompts.join(u'\n').toStdString();
        const QString& box = ui.prompts.front();
        EXPECT_TRUE(box.startsWith(QString::fromUtf8(c.told))) << box.toStdString();
        for (const char* part : {"ファイル: ", "されていません", "シートのシフト表は変わっていません。"})
            EXPECT_TRUE(box.contains(QString::fromUtf8(part))) << part << "\nin: " << box.toStdString();
        CloseAllCn();
        EXPECT_EQ(TableText(QStringLiteral("T_名簿")), before);
    }
}

// The maintenance window's table list: a table's 初期化 and インポート with
// the workplace's file failing part-way (its reads after the first k, or
// its writes once so many KiB are used; the import's source reads): one
// box that names the table and the step, says that the table was not
// changed and what to do; the tables as they were (T_名簿 with the planned
// days off, which its 初期化 empties with it) and the unsaved roster still
// marked. On a sound disk the step's own box.
TEST_F(EditorSaveOnAFailingDisk, TheTableListNamesItsInitialisationAndImportInItsBox)
{
    // 保存確認 answered いいえ (the step goes on, the roster stays marked),
    // OK to the step's own question.
    class MaintenanceUi final : public RecordingUi {
    protected:
        int reply(const MsgBoxRequest& r) override
        {
            if (r.title == QStringLiteral("保存確認")) return answer::No;
            return FirstOffered(r, {answer::Ok});
        }
    };
    const QStringList questions = {QStringLiteral("保存確認"), QStringLiteral("初期化"), QStringLiteral("インポート確認")};
    const QString workplace = QFileInfo(CurrentDbFile()).fileName();
    keepStart();
    for (const QString& table : {QStringLiteral("T_Work_不可"), QStringLiteral("T_名簿")})
        for (const int col : {5, 6}) {
            const QString step = table + (col == 5 ? QStringLiteral("の初期化中に") : QStringLiteral("のインポート中に"));
            SCOPED_TRACE(step.toStdString());
            // One run of the step: the reads it made (reads < 0: a sound
            // disk), its faults and its boxes after its questions.
            struct Run {
                int reads = 0, faults = 0;
                QStringList boxes, titles;
            };
            const auto runStep = [&](ScopedDiskFault::Mode mode, int amount) {
                restoreStart();
                Run r;
                MaintenanceUi ui;
                ui.file = path(QStringLiteral("rezevu/")) + ClinicSample();
                ScopedUi answers(&ui);
                frm保守 w(2);
                {
                    constexpr int kMany = 1 << 20;
                    ScopedDiskFault disk(workplace, mode);
                    disk.setReadsLeft(amount < 0 ? kMany : amount);
                    disk.setBytesLeft(static_cast<std::int64_t>(amount) * 1024);
                    CloseAllCn();
                    w.flx_TableList_DblClick(MaintenanceTableRow(w, table), col);
                    r.reads = kMany - disk.readsLeft();
                    r.faults = disk.faults();
                    disk.setMode(ScopedDiskFault::Mode::Free);
                }
                CloseAllCn();
                for (int i = 0; i < ui.titles.size(); ++i)
                    if (!questions.contains(ui.titles[i])) {
                        r.titles << ui.titles[i];
                        r.boxes << ui.prompts[i];
                    }
                return r;
            };
            const auto tables = [] { return TableText(QStringLiteral("T_名簿")) + TableText(QStringLiteral("T_Work_不可")) +
                                            TableText(QStringLiteral("T_Work_予定休み数")); };
            restoreStart();
            const QString before = tables();
            const Run sound = runStep(ScopedDiskFault::Mode::Unreadable, -1);
            ASSERT_EQ(sound.faults, 0);
            ASSERT_EQ(sound.titles, QStringList{col == 5 ? QStringLiteral("初期化完了") : QStringLiteral("正常終了")})
                << sound.boxes.join(u'\n').toStdString();
            int failed = 0;
            const auto check = [&](const Run& r, const char* what) {
                if (r.faults == 0) return;
                ++failed;
                ASSERT_EQ(r.boxes.size(), 1) << r.boxes.join(u'\n').toStdString();
                const QString& box = r.boxes.front();
                EXPECT_TRUE(box.startsWith(step + QString::fromUtf8(what))) << box.toStdString();
                for (const QString& part : {QStringLiteral("ファイル: "), QStringLiteral("テーブルは変更されていません。"),
                                            QStringLiteral("もう一度やり直して下さい。")})
                    EXPECT_TRUE(box.contains(part)) << part.toStdString() << "\nin: " << box.toStdString();
                EXPECT_EQ(tables(), before);
                EXPECT_TRUE(gApp.ShiftUnsaved);
            };
            // Thirty points of the step's reads at full density, else ten
            // (support/busy_machine.h).
            for (int k = 0; k < sound.reads; k += std::max(1, sound.reads / SweepStride(30, 10))) {
                SCOPED_TRACE("the reads failing after the first " + std::to_string(k) + " of " + std::to_string(sound.reads));
                check(runStep(ScopedDiskFault::Mode::Unreadable, k), "データベースを読み込めませんでした。");
                if (HasFailure()) return;
            }
            for (const int kib : {0, 1, 2, 4, 8, 16, 32}) {
                SCOPED_TRACE("room for " + std::to_string(kib) + " KiB");
                check(runStep(ScopedDiskFault::Mode::Little, kib), "データベースに書き込めませんでした。");
                if (HasFailure()) return;
            }
            EXPECT_GT(failed, 0);
        }
}

// The table editor's edit of a cell with the reads failing after the
// first k, k over the reads of the edit (its reading back among them):
// whatever the disk refused, the box tells what the table holds. An edit the database holds (written, its
// reading back failed) is told as stored, never as not stored; one it does
// not hold as not stored.
TEST_F(EditorSaveOnAFailingDisk, TheTableEditorTellsAnEditAsStoredExactlyWhenItIs)
{
    keepStart();
    const QString table = QStringLiteral("T_名簿");
    const QString before = TableText(table);
    const auto edit = [&](int reads, int* made) {
        ExitSaveUi ui;
        ScopedUi answers(&ui);
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
        CloseAllCn();
        bool ok = false;
        {
            frmTable t(frmTable::Source::Table, table);
            EXPECT_TRUE(t.opened());
            t.chkAllowEdit()->setChecked(true);
            // A cache of the fewest pages: the edit's reading back reads the
            // file, as when the cache has given its pages up.
            Cn().execute(QStringLiteral("PRAGMA cache_size = 1"));
            constexpr int kMany = 1 << 20;
            disk.setReadsLeft(reads < 0 ? kMany : reads);
            disk.setMode(ScopedDiskFault::Mode::Unreadable);
            RecordsetModel& m = *t.model();
            ok = m.setData(m.index(0, 3), QStringLiteral("変更"), Qt::EditRole);
            if (made) *made = kMany - disk.readsLeft();
            disk.setMode(ScopedDiskFault::Mode::Free);
        }
        CloseAllCn();
        return std::make_tuple(ok, disk.faults(), ui.prompts);
    };
    int reads = 0;
    {
        const auto [ok, faults, boxes] = edit(-1, &reads);
        ASSERT_TRUE(ok);
        ASSERT_EQ(faults, 0);
        ASSERT_EQ(boxes, QStringList());
        ASSERT_NE(TableText(table), before);
    }
    int stored = 0, notStored = 0;
    for (int k = 0; k < reads; ++k) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(k) + " of " + std::to_string(reads));
        restoreStart();
        ASSERT_EQ(TableText(table), before);
        const auto [ok, faults, boxes] = edit(k, nullptr);
        if (faults == 0) continue;
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
        const QString& box = boxes.front();
        if (TableText(table) != before) {
            ++stored;
            EXPECT_TRUE(box.startsWith(QStringLiteral("テーブル編集(T_名簿)の保存後の読み込み中に"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("この変更はデータベースに保存されています。"))) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral("この変更はデータベースに保存されていません"))) << box.toStdString();
        } else {
            ++notStored;
            EXPECT_TRUE(box.contains(QStringLiteral("この変更はデータベースに保存されていません。"))) << box.toStdString();
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(stored, 0) << "an edit written whose reading back failed";
    EXPECT_GT(notStored, 0);
}

// 強制更新 on a disk that fills part-way, the workbook's events bound as the
// program binds them: the sheet recalculated on the way writes its option
// cells, and a write that fails there is told with the command's own box,
// never in a box before it. At most one box, and 強制更新完了 only when
// nothing failed.
TEST_F(EditorSaveOnAFailingDisk, TheForcedRefreshOnAFillingDiskIsToldOnce)
{
    BindWorkbookEvents();
    int failed = 0;
    for (const int kb : {1, 2, 4, 8, 16, 24, 32, 40, 48, 64}) {
        SCOPED_TRACE("room for " + std::to_string(kb) + " KiB");
        ExitSaveUi ui;
        ScopedUi answers(&ui);
        int faults = 0;
        {
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Little);
            disk.setBytesLeft(kb * 1024);
            CloseAllCn();
            RunCommand(QStringLiteral("mnul強制情報更新"));
            faults = disk.faults();
        }
        CloseAllCn();
        if (faults == 0) {
            EXPECT_EQ(ui.prompts, QStringList{QStringLiteral("強制更新完了")});
            continue;
        }
        ++failed;
        EXPECT_EQ(ui.prompts.size(), 1) << ui.prompts.join(u'\n').toStdString();
        EXPECT_FALSE(ui.prompts.contains(QStringLiteral("強制更新完了")));
    }
    EXPECT_GT(failed, 0);
    UnbindWorkbookEvents();
}

}  // namespace
}  // namespace ros::test
