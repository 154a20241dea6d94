// The optimiser's four windows on the ward sample, written to
// <build>/screenshots/optimise_*.png: the weights window as the menu opens
// it, in its countdown, with the frame and title bar a window manager
// gives it (its close box, which closes it as キャンセル does), three
// best-shift candidates appended from the ward's roster, a run warnings
// list with two marked lines, and the swap list of member 2001.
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
#include "support/window_keys.h"

#include <QApplication>
#include <QPainter>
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

// The window inside a frame with a title bar: its title, and the close box
// at the right end where the window has one.
void grabFramedInto(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    const QImage inside = w.grab().toImage();
    const QMargins frame(4, 28, 4, 4);
    QImage image(inside.size().grownBy(frame + QMargins(12, 12, 12, 12)), QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter p(&image);
    const QRect f(QPoint(12, 12), inside.size().grownBy(frame));
    p.fillRect(f, QColor(0x20, 0x30, 0x50));
    const bool closeBox = w.windowFlags().testFlag(Qt::WindowCloseButtonHint);
    const QRect box(f.right() - frame.top() + 2, f.top() + 4, frame.top() - 8, frame.top() - 8);
    if (closeBox) {
        p.fillRect(box, QColor(0xc4, 0x2b, 0x1c));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(box.topLeft() + QPoint(5, 5), box.bottomRight() - QPoint(5, 5));
        p.drawLine(box.topRight() + QPoint(-5, 5), box.bottomLeft() + QPoint(5, -5));
    }
    p.setPen(Qt::white);
    p.drawText(QRect(f.left() + 8, f.top(), box.left() - f.left() - 16, frame.top()), Qt::AlignVCenter, w.windowTitle());
    p.drawImage(f.topLeft() + QPoint(frame.left(), frame.top()), inside);
    p.end();
    EXPECT_TRUE(closeBox) << name;
    EXPECT_TRUE(image.save(PicturePath(QString::fromUtf8(name))));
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
    grabFramedInto(weights, "optimise_weights_countdown.png");
    // the close box closes it, and no run starts
    ASSERT_TRUE(PressCloseBox(&weights));
    EXPECT_FALSE(weights.isVisible());
    EXPECT_FALSE(weights.countdownRunning());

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
