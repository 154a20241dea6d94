// Speed of the roster editor on a copy of the ward sample: the paste of a
// 150-member table (check, preview and the writing in one transaction;
// 30 members renamed, 120 added) and the load of the roster tab with its
// 150 members. Prints the figures; run by hand:
//   build/bench/bench_roster_editor [ward sample file]
#include "common/clipboard.h"
#include "common/state.h"
#include "editors/settings/roster_editor.h"
#include "model/prime_loader.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/password_file.h"
#include "support/build_paths.h"
#include "support/text_clipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace ros;

namespace {

// Every question answered with Ok.
class OkUi final : public Ui {
public:
    int msgBox(const MsgBoxRequest&) override { return answer::Ok; }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString sample = argc > 1 ? QString::fromLocal8Bit(argv[1]) : BuildAppDir(u"/rezevu/病棟_30名.mdb");
    QTemporaryDir tmp;
    gPaths.MyPath = tmp.path();
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("ward.mdb");
    gPaths.Db_Password = DefaultDbPassword();
    if (!QFile::copy(sample, CurrentDbFile())) {
        std::fprintf(stderr, "no ward sample at %s\n", qPrintable(sample));
        return 1;
    }
    QFile::setPermissions(CurrentDbFile(), QFile::ReadOwner | QFile::WriteOwner);
    if (OpenCn()) return 1;
    ReadPrimeData();
    OkUi ui;
    ScopedUi scopedUi(&ui);
    ros::test::TextClipboard board;
    ScopedClipboardAccess scopedBoard(&board);

    // 30 existing members renamed, 120 added, every column of the grid.
    QString text = QStringLiteral("除外\tID\t並び順\t氏名\tフリガナ\tグループNo\t補助GrpNo\t予定休み数\t許容日数\t予定勤務時間\tメモ\r\n");
    db::Recordset ids;
    ids.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"ID\""));
    QStringList all;
    for (; !ids.eof(); ids.moveNext()) all << ids.value(0).toText();
    for (int i = 0; all.size() < 150; ++i) all << QString::number(5001 + i);
    for (int i = 0; i < all.size(); ++i)
        text += QStringLiteral("False\t%1\t%2\t職員 %2\tショクイン\t%3\t1,3\t%4\t1\t160\tメモ%2\r\n")
                    .arg(all[i])
                    .arg(i + 1)
                    .arg(i % 3 + 1)
                    .arg(8 + i % 4);
    board.content = text;

    gDialog.StartTabNo = 1;
    RosterEditor ed;
    if (!ed.Form_Load()) return 1;
    QElapsedTimer t;
    t.start();
    ed.cmdPaste_Click();
    const double pasteMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("paste of 150 members (check, preview, write): %.1f ms -> %s\n", pasteMs,
                qPrintable(ed.rosterCountCaption()));

    const int n = 20;
    t.restart();
    for (int i = 0; i < n; ++i) ed.LoadTabRoster();
    std::printf("roster tab load with %s: %.2f ms\n", qPrintable(ed.rosterCountCaption()), double(t.nsecsElapsed()) / 1e6 / n);
    ed.cmdClose_Click();
    CloseAllCn();
    return 0;
}
