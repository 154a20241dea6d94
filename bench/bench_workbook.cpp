// The roster workbook's own speed on a 150-member, 31-day sample workplace:
// writing the roster block in one assignment, colouring it (the workbook's
// colour macros, and one whole-cell Replace with a format per kind as the
// program colours), recomputing every tally, a user edit with its tallies,
// and repainting the roster window (offscreen). Prints milliseconds per
// operation.
//   build/bench/bench_workbook [iterations]
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook.h"
#include "model/sample_workplace.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/connections.h"
#include "store/db_release.h"

#include "bench_measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace ros;

namespace {
void measure(const char* what, int n, const std::function<void(int)>& fn) { bench::measure(what, n, fn, 60); }
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    constexpr int members = 150, days = 31;

    QTemporaryDir dir;
    gPaths.MyPath = dir.path();
    gPaths.Db_Password = QStringLiteral("pw");
    test::makeSampleWorkplace(dir.path());
    OpenRosterWorkbook();
    xl::Workbook& book = *xlBook;
    xl::Worksheet& sheet = *xlSheet;
    xl::Application& app = *xlApp;
    app.run(RosterMacroRef(QStringLiteral("基本情報設定")));
    test::fillSampleRoster(book, members, days);
    const xl::Range block = book.name(QStringLiteral("Time_Table"));

    std::vector<Array2<Value>> rosters(4, Array2<Value>(members, days));
    for (int k = 0; k < 4; ++k)
        for (int m = 1; m <= members; ++m)
            for (int d = 1; d <= days; ++d) rosters[size_t(k)](m, d) = Value(test::sampleShift(m + k, d));
    std::vector<std::pair<QString, xl::FormatPatch>> formats;
    for (const test::SampleKind& k : test::sampleKinds()) {
        xl::FormatPatch f;
        f.fill = ColorCodeToRgb(k.colour);
        f.fontColor = xl::rgb(0, 0, 0);
        formats.emplace_back(QString::fromUtf8(k.abbr), f);
    }

    std::printf("roster workbook, %d members x %d days, %d iterations\n", members, days, n);
    app.setCalculation(xl::calc::Manual);
    measure("write the roster block in one assignment", n, [&](int i) { block.setValues(rosters[size_t(i % 4)]); });
    measure("colour: 勤務色置換 + 休み色置換", n, [&](int) {
        app.run(RosterMacroRef(QStringLiteral("勤務色置換")));
        app.run(RosterMacroRef(QStringLiteral("休み色置換")));
    });
    measure("colour: one whole-cell Replace with format per kind", n, [&](int) {
        for (const auto& [abbr, f] : formats) block.replace(abbr, QString(), xl::Range::FindOptions(), &f);
    });
    measure("recompute every tally and computed cell (Calculate)", n, [&](int) { sheet.calculate(); });
    app.setCalculation(xl::calc::Automatic);
    measure("write + colour + recompute (one refresh of the roster)", n, [&](int i) {
        block.setValues(rosters[size_t(i % 4)]);
        app.run(RosterMacroRef(QStringLiteral("勤務色置換")));
        app.run(RosterMacroRef(QStringLiteral("休み色置換")));
        sheet.calculate();
    });
    measure("user edit of one cell (tallies follow at once)", n, [&](int i) {
        sheet.userEdit(book::rFirstMember + i % members, book::cFirstDay + i % days,
                       Value(i % 2 ? QStringLiteral("夜") : QStringLiteral("日")));
    });

    {
        xl::SheetWindow w(app, book);
        w.resize(1500, 1000);
        w.show();
        QApplication::processEvents();
        w.flush();
        measure("repaint the roster window after a refresh (flush + grab)", n, [&](int i) {
            block.setValues(rosters[size_t(i % 4)]);
            app.run(RosterMacroRef(QStringLiteral("勤務色置換")));
            w.flush();
            (void)w.grab();
        });
        measure("select a cell (行番号/列番号, highlight) and repaint", n, [&](int i) {
            sheet.userSelect(sheet.cells(book::rFirstMember + i % 30, book::cFirstDay + i % days));
            w.flush();
            (void)w.grab();
        });
    }  // the window goes before the workbook
    ReleaseXlApps();
    CloseAllCn();
    ReleaseAllDbLocks();
    return 0;
}
