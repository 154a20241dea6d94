// The roster sheet after the import of the test 集計.mdb from the sibling
// product into the empty workplace: members in their group colours, the
// imported kinds' legend, reserved shifts, the stored month before the
// period and the tallies against the imported requirements. Written to
// <build>/screenshots/sibling_import.png.
#include "maintenance/sibling_import.h"
#include "support/build_paths.h"
#include "model/ward_refresh.h"
#include "model/workbook/workbook_display.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace ros::test {
namespace {

class SiblingImportPicture : public WardRefreshFixture {};

TEST_F(SiblingImportPicture, RosterSheetAfterTheImport)
{
    QDir().mkpath(path(QStringLiteral("base")));
    ASSERT_TRUE(QFile::copy(BuildAppDir(u"/Shift/App_Data/shift_db.mde"), path(QStringLiteral("base/shift_db.mde"))));
    QFile::setPermissions(path(QStringLiteral("base/shift_db.mde")), QFile::ReadOwner | QFile::WriteOwner);
    CloseAllCn();
    gPaths.DbPath = path(QStringLiteral("base"));
    gPaths.DbName = QStringLiteral("shift_db.mde");
    QString file = CurrentDbFile();
    ASSERT_FALSE(OpenCn(file));
    startUp();
    強制情報更新(true);
    QDir().mkpath(path(QStringLiteral("src")));
    ASSERT_TRUE(QFile::copy(BuildBinaryDir(u"/tests/data/access/集計.mdb"), path(QStringLiteral("src/集計.mdb"))));
    // The previous period shows with the option on.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(-1));
    ScriptedUi ui;
    ui.allowAnyMsg();
    ui.answerFile(path(QStringLiteral("src")));
    ui.answerMsg(answer::Ok, QStringLiteral("カレンドラからデータをインポートします"));
    ASSERT_TRUE(ImportData()) << lastImportFailure().toStdString();
    Cal(true, true, false);
    xl::SheetWindow w(*xlApp, *xlBook);
    w.resize(1400, 800);
    w.show();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("sibling_import.png"))));
}

}  // namespace
}  // namespace ros::test
