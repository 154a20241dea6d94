// The two windows over their logic: the backup window's selection, comment
// typing and Delete key; the stored-period window's columns and its load
// by double click.
#include "maintenance/backup_window_ui.h"
#include "maintenance/stored_period_window_ui.h"
#include "common/backup_settings.h"
#include "maintenance/snapshots.h"
#include "model/ward_refresh.h"
#include "platform/ui/text_box_ui.h"
#include "support/program_held.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTreeWidget>

using namespace ros;
using namespace ros::test;

namespace {

class MaintenanceWindowsTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        gPaths.SharePath = path(QStringLiteral("Shift"));
        gPaths.BaseDbPath = gPaths.DbPath;
        gPaths.DbNameOrg = gPaths.DbName;
        QDir().mkpath(BackupFolder());
    }
    void touch(const char* name)
    {
        QFile f(QDir(BackupFolder()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The ward started and its month stored, for the stored-period window.
    void storeTheMonth()
    {
        startUp();
        強制情報更新(true);
        ASSERT_EQ(SaveShiftData(true, true), 0);
    }
};

TEST_F(MaintenanceWindowsTest, BackupWindowShowsTheSelectionAndRefusesForbiddenCharacters)
{
    touch("shift_db_20240131_0905-月末.mde");
    touch("shift_db_20240201_1000.mde");
    frmバックアップ w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("バックアップ"));
    EXPECT_EQ(w.cmbData[0]->currentText(), QStringLiteral(" 1"));
    ASSERT_EQ(w.lstBackup->count(), 2);
    EXPECT_FALSE(w.cmd復元->isEnabled());
    EXPECT_TRUE(w.frEdit->isHidden());

    w.lstBackup->setCurrentRow(0);
    EXPECT_EQ(w.txtSelect->text(), QStringLiteral("shift_db_20240131_0905-月末.mde"));
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("2024/01/31 09:05"));
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("月末"));
    EXPECT_TRUE(w.cmd復元->isEnabled());
    EXPECT_TRUE(w.txtComment->isReadOnly());

    w.cmdEdit->click();
    EXPECT_EQ(w.cmdEdit->text(), QStringLiteral("保存"));
    EXPECT_FALSE(w.txtComment->isReadOnly());
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("使用不可"));
    w.txtComment->setFocus();
    w.txtComment->end(false);
    QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    QApplication::sendEvent(w.txtComment, &slash);
    EXPECT_EQ(w.txtComment->text(), QStringLiteral("月末"));
    w.txtComment->setText(QStringLiteral("締め"));
    w.cmdEdit->click();
    EXPECT_EQ(w.txtSelect->text(), QStringLiteral("shift_db_20240131_0905-締め.mde"));
    EXPECT_EQ(w.cmdEdit->text(), QStringLiteral("編集"));

    // The Delete key asks the same question as the button.
    ui_.answerMsg(answer::Cancel, QStringLiteral("バックファイル削除"));
    w.lstBackup_KeyDown(46);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(w.lstBackup->count(), 2);
}

// The comment box takes what a copy's file name holds (the name's 255
// bytes less the rest of the name): a paste of a long line, or typing past
// it, is cut at a whole character and the window says why; the comment
// saved is the name's.
TEST_F(MaintenanceWindowsTest, TheCommentBoxTakesWhatACopysNameHolds)
{
    touch("shift_db_20240131_0905.mde");
    frmバックアップ w;
    w.show();
    w.lstBackup->setCurrentRow(0);
    w.cmdEdit->click();
    ASSERT_FALSE(w.txtComment->isReadOnly());
    const int most = CommentMostBytes(BackupBaseName());
    EXPECT_EQ(w.txtComment->maxLength(), most);
    const QString said = CommentLengthText(BackupBaseName()) + QStringLiteral("超えた分は切り捨てました。");
    const struct {
        const char* what;
        QString pasted, kept;
    } pastes[] = {
        {"kanji", QString(600, u'月'), QString(most / 3, u'月')},
        {"letters", QString(600, u'a'), QString(most, u'a')},
        {"letters then kanji", QString(200, u'a') + QString(50, u'月'), QString(200, u'a') + QString(9, u'月')},
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.what);
        w.txtComment->clear();
        QGuiApplication::clipboard()->setText(p.pasted);
        w.txtComment->setFocus();
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(w.txtComment, &paste);
        EXPECT_EQ(w.txtComment->text(), p.kept);
        QLabel* line = text_box::CutLine(&w);
        ASSERT_NE(line, nullptr) << "the window says nothing of the cut";
        EXPECT_EQ(line->text(), said);
    }
    QGuiApplication::clipboard()->clear();
    // One more kanji typed at the end of a full box is cut off again.
    w.txtComment->setText(QString(most / 3, u'月'));
    w.txtComment->end(false);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日"));
    QApplication::sendEvent(w.txtComment, &typed);
    EXPECT_EQ(w.txtComment->text(), QString(most / 3, u'月'));
    // What the box holds makes the name.
    w.cmdEdit->click();
    const QString name = QStringLiteral("shift_db_20240131_0905-") + QString(most / 3, u'月') + QStringLiteral(".mde");
    EXPECT_EQ(w.txtSelect->text(), name);
    EXPECT_TRUE(QFile::exists(QDir(BackupFolder()).filePath(name)));
    EXPECT_EQ(w.cmdEdit->text(), QStringLiteral("編集"));
}

// The restore instruction says what becomes of the current database: set
// aside under the "_x" name while there is one; where none is, that the
// copy takes the empty place, until a restore has put one there.
TEST_F(MaintenanceWindowsTest, TheBackupWindowSaysWhatARestoreDoesWhereNoDatabaseIs)
{
    const QString base = BaseDbFile();
    const QString pick = QStringLiteral("復元するバックアップファイルを選択して、[ 復元 ] ボタンをクリックして下さい。\r\n");
    const QString setAside = QStringLiteral("_x.mde ] として保存されます。");
    CloseAllCn();
    ReleaseAllDbLocks();
    ASSERT_TRUE(QFile::copy(base, QDir(BackupFolder()).filePath(QStringLiteral("shift_db_20240201_1000.mde"))));
    {
        frmバックアップ w;
        EXPECT_TRUE(w.lblBackup->text().startsWith(pick + QStringLiteral("現在のデータベースは\r\n[ "))) << w.lblBackup->text().toStdString();
        EXPECT_TRUE(w.lblBackup->text().endsWith(setAside)) << w.lblBackup->text().toStdString();
    }
    CloseAllCn();
    ReleaseAllDbLocks();
    ASSERT_TRUE(QFile::remove(base));
    frmバックアップ w;
    const QString none = pick + QStringLiteral("既定のデータベースの位置にデータベースはありません。\r\n") +
                         QStringLiteral("バックアップをその位置に置きます（保存するデータベースはありません）。");
    EXPECT_EQ(w.lblBackup->text(), none);
    w.cmdRefresh->click();
    EXPECT_EQ(w.lblBackup->text(), none);

    w.lstBackup->setCurrentRow(0);
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("既定のデータベースの位置にデータベースはありません。")).answerMsg(answer::Ok, QStringLiteral("復元完了！"));
    w.cmd復元->click();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_TRUE(QFile::exists(base));
    EXPECT_TRUE(w.lblBackup->text().endsWith(setAside)) << w.lblBackup->text().toStdString();
}

TEST_F(MaintenanceWindowsTest, StoredPeriodWindowListsThePeriodsAndLoadsOnDoubleClick)
{
    storeTheMonth();
    ASSERT_FALSE(HasFatalFailure());
    frm既存シフト読込 w;
    w.show();
    ASSERT_GE(w.ListV->topLevelItemCount(), 1);
    EXPECT_EQ(w.ListV->headerItem()->text(4), QStringLiteral("条件データ"));
    QTreeWidgetItem* first = w.ListV->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("  1"));
    EXPECT_EQ(first->text(1), QStringLiteral("2027/01/01"));
    EXPECT_EQ(first->text(2), QStringLiteral("2027/01/31"));
    EXPECT_EQ(first->text(3), QStringLiteral("930"));
    EXPECT_EQ(first->text(4), QStringLiteral("○"));
    EXPECT_EQ(w.ListV->currentItem(), first);
    w.chk最新シフト自動読込->setChecked(true);
    emit w.ListV->itemDoubleClicked(first, 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
}

// The window leaves the main window free while it is waited for, and its
// buttons are commands of the planner's: inside a run or a held command
// 読み込み (its button or a double-click on a month), 削除 and 全て表示 ask
// and change nothing; while 削除 asks, the program is held under the
// window's name.
TEST_F(MaintenanceWindowsTest, StoredPeriodButtonsStartNothingInsideAnotherCommandAndHoldTheProgram)
{
    storeTheMonth();
    ASSERT_FALSE(HasFatalFailure());
    frm既存シフト読込 w;
    w.show();
    const int months = w.ListV->topLevelItemCount();
    ASSERT_GE(months, 1);
    QTreeWidgetItem* first = w.ListV->topLevelItem(0);
    const size_t boxes = ui_.messages().size();
    for (bool run : {true, false}) {
        const ProgramHeldBy held(run);
        w.cmd読み込み->click();
        emit w.ListV->itemDoubleClicked(first, 0);
        w.cmd削除->click();
        w.cmdDispAll->click();
        EXPECT_TRUE(w.isVisible()) << (run ? "inside a run" : "inside a held command");
        EXPECT_EQ(ui_.messages().size(), boxes) << (run ? "inside a run" : "inside a held command");
    }
    QStringList heldAs;
    ui_.atMsg = [&](const MsgBoxRequest&) { heldAs << HeldRunName(); };
    ui_.answerMsg(answer::Cancel, QStringLiteral("削除確認"));
    w.cmd削除->click();
    ui_.atMsg = nullptr;
    EXPECT_EQ(heldAs, QStringList({QStringLiteral("シフト表読込")}));
    EXPECT_EQ(w.ListV->topLevelItemCount(), months);
    EXPECT_FALSE(ProgramHeld());
}

// シフト表読込 with no stored month: the box says so, and no empty list
// follows it (a window left open would be closed by hand a second later).
TEST_F(MaintenanceWindowsTest, StoredPeriodCommandWithNothingStoredShowsTheBoxAlone)
{
    startUp();
    強制情報更新(true);
    ASSERT_FALSE(OpenCn());
    Cn().execute(QStringLiteral("DELETE FROM \"T_勤務表\""));
    DropTablesLike(QStringLiteral("######_T_*"));  // no month's conditions either
    const size_t before = ui_.messages().size();
    bool listShown = false;
    const qint64 t = clock_.msecs();
    clock_.at(t + 1000, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<frm既存シフト読込*>(w) && w->isVisible()) {
                listShown = true;
                w->close();
            }
    });
    ShowStoredPeriodWindow();
    EXPECT_FALSE(listShown);
    EXPECT_LT(clock_.msecs(), t + 1000);
    ASSERT_EQ(ui_.messages().size(), before + 1);
    EXPECT_EQ(ui_.messages().back().prompt, QStringLiteral("データがありません！"));
}

}  // namespace
