// The optimiser's four windows on the ward sample, written to
// <build>/screenshots/optimise_*.png: the weights window as the menu opens
// it, three best-shift candidates appended from the ward's roster, a run
// warnings list with two marked lines, and the swap list of member 2001.
#include "engine/shift_reports.h"
#include "engine/warnings.h"
#include "model/count_limits.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/problem.h"
#include "model/run_context.h"
#include "model/ward_refresh.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimise_windows_ui.h"
#include "optimise/result_lists_ui.h"
#include "optimise/weights_window_ui.h"
#include "pictures/picture_path.h"
#include "sheet_runs/loaded_optimiser.h"

#include <QApplication>
#include <QListWidget>

namespace ros::test {
namespace {

class OptimiseWindowsPicture : public WardRefreshFixture {};

void grabInto(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().toImage().save(PicturePath(QString::fromUtf8(name))));
}

TEST_F(OptimiseWindowsPicture, WeightsBestShiftListWarningsAndSwapList)
{
    startUp();
    強制情報更新(false);

    gDialog.DialogParam = QStringLiteral("1");
    frm最適化荷重設定 weights;
    weights.Form_Load();
    weights.show();
    weights.Timer_Load_Timer();
    for (int i = 0; i < 45; ++i) weights.Timer_Go_Timer();
    grabInto(weights, "optimise_weights.png");
    weights.カウントダウン停止();

    shownBestShifts() = BestShiftStore{};
    gSettings.優先項目 = 5;
    // Three rosters: the open cells filled with work kinds in a pattern of
    // their own each time, the tallies recounted.
    const Array2<qint32> start = gModel.Time_Table;
    for (int k = 0; k < 3; ++k) {
        gModel.Time_Table = start;
        for (int mm = 1; mm <= gModel.Mem_Rows; ++mm)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) {
                if (gModel.Time_Table(mm, d) != 0 || (mm + d + k) % (k + 2) != 0) continue;
                const qint32 s = ShiftNoAt(1 + (mm * 7 + d * (k + 1)) % gModel.Type_Cnt);
                if (!IsRestShift(s)) gModel.Time_Table(mm, d) = s;
            }
        RecountStatistics(CurrentProblem(), CurrentRoster());
        ベストシフト追加();
    }
    ShowBestShiftList(shownBestShifts(), false);
    ASSERT_NE(bestShiftListWindow(), nullptr);
    bestShiftListWindow()->resize(1200, 300);
    grabInto(*bestShiftListWindow(), "optimise_best_shift_list.png");
    UnloadBestShiftList();

    frmリスト結果 list;
    list.Form_Load();
    QString text;
    const char* const names[] = {"要員確保状況", "勤務回数下限", "回数下限_Grp", "連続勤務上限", "連続休み上限",
                                 "連続勤務禁止パターン", "連続勤務必須パターン", "メンバー組み合わせ必須", "フレックス割当"};
    for (int n = 1; n <= 9; ++n)
        text += ((n == 1 || n == 6) ? QStringLiteral("▲") : QString()) + QLatin1Char('\t') + QString::fromUtf8(names[n - 1]) +
                QStringLiteral("\r\n");
    list.Fill(WarningDescription(2), text.split(QStringLiteral("\r\n")));
    grabInto(list, "optimise_warnings_list.png");

    const int m = std::max(1, MemberIndexOfId(2001));
    QStringList items;
    {
        RunScope scope;
        items = ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), m, false, true);
    }
    frmリストボックス_交換 swap;
    swap.Form_Load();
    swap.Fill(QString::number(m) + QLatin1Char(':') + QString::number(MemberIdOf(m)) + QLatin1Char(' ') + MemberNameOf(m),
              items, true);
    swap.move(0, 0);
    int row = 0;
    while (row < swap.lstItem->count() && swap.lstItem->item(row)->text().split(QLatin1Char('\t')).size() < 3) ++row;
    swap.lstItem->setCurrentRow(row);
    swap.lstItem_Click(row);
    grabInto(swap, "optimise_swap_list.png");
    shownBestShifts() = BestShiftStore{};
}

}  // namespace
}  // namespace ros::test
