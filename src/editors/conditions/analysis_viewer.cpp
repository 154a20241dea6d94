#include "editors/conditions/analysis_viewer.h"

#include "common/grid_utils.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "common/colour_codes.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/roster_utils.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"

namespace ros {

namespace {
const QString kCross = QStringLiteral("×");
const QString kModes[] = {QStringLiteral("勤務可能人数"), QStringLiteral("個人別不可勤務"), QStringLiteral("勤務不可要員"),
                          QStringLiteral("日別不可要員")};
qint32 rgbAtLeast1(int code) { return qMax<qint32>(1, ColorCodeToRgb(code)); }
qint32 reserved(int m, int d) { return gModel.Reserve_Table.get(m, d, 0); }
}  // namespace

qint32 ImpossibleBitOf(qint32 shiftNo, int byNumber) { return byNumber ? ShiftBit(shiftNo) : ShiftBit(ShiftPosOf(shiftNo)); }

AnalysisViewer::AnalysisViewer(GridData& source, const QString& m) : own_(std::make_unique<GridData>()), grid(*own_), mode(m), source_(source) {}
AnalysisViewer::AnalysisViewer(GridData& source, const QString& m, GridData& g) : grid(g), mode(m), source_(source) {}

qint32 AnalysisViewer::sourceMask(int r, int d) const
{
    const double v = vb::ValChecked(source_.TextMatrix(r, d + 1)).value_or(0);
    return v > 0 && v <= 0x7FFFFFFF ? static_cast<qint32>(v) : 0;
}

void AnalysisViewer::load()
{
    gDialog.DialogOk = false;
    byNumber_ = IsFlagNoBase() ? 1 : 0;
    loading_ = true;
    grid.setFillStyle(GridData::Fill::Repeat);
    grid.setRows(2);
    grid.setCols(1);
    grid.setFixedRows(2);
    grid.setFixedCols(1);
    listItems.clear();
    listIndex = -1;
    const int members = qMin(gModel.Mem_Cnt, source_.Rows() - 1);
    const int days = gModel.Day_Cnt;
    if (mode == kModes[0] || mode == kModes[1]) {
        grid.setCols(1 + days);
        grid.setRows(2 + gModel.Type_Cnt);
        if (mode == kModes[1]) {
            listLabel = QStringLiteral("氏名");
            for (int r = 1; r <= members; ++r) listItems << QString::number(MemberIdOf(r)) + QLatin1Char(':') + MemberNameOf(r);
            grid.setTextMatrix(1, 0, QStringLiteral("フラグ値"));
        }
    } else if (mode == kModes[2]) {
        grid.setCols(1 + days);
        grid.setRows(2 + members);
        listLabel = QStringLiteral("勤務");
        for (int p = 1; p <= gModel.Type_Cnt; ++p) listItems << QString::number(ShiftNoAt(p)) + QLatin1Char(':') + ShiftAbbr(ShiftNoAt(p));
        grid.setTextMatrix(1, 0, QStringLiteral("可能人数"));
    } else if (mode == kModes[3]) {
        grid.setCols(1 + gModel.Type_Cnt);
        grid.setRows(2 + members);
        listLabel = QStringLiteral("日付");
        for (int d = 1; d <= days; ++d) listItems << DateOfDay(d).toString(QStringLiteral("yyyy/MM/dd"));
        grid.setTextMatrix(1, 0, QStringLiteral("可能人数"));
    }
    grid.setFixedRows(qMin(2, grid.Rows()));
    headers();
    loading_ = false;
    if (!listItems.isEmpty()) select(0);
    else fill();
}

void AnalysisViewer::headers()
{
    const bool dayCols = mode != kModes[3];
    for (int c = 1; c < grid.Cols(); ++c) {
        grid.setColWidth(c, dayCols ? 600 : 700);
        grid.setColAlignment(c, GridData::CenterBottom);
        if (dayCols && c <= gModel.Day_Cnt) {
            const QDate date = DateOfDay(c);
            grid.setTextMatrix(0, c, DayHeaderText(date));
            const int flag = c < static_cast<int>(gModel.Holiday_Flag.size()) ? gModel.Holiday_Flag[static_cast<size_t>(c)] : 0;
            const int code = DayHeaderColourCode(date, flag);
            if (code != 0) grid.setForeColour(0, c, ColorCodeToRgb(code));
        } else if (!dayCols) {
            const qint32 n = ShiftNoAt(c);
            grid.setTextMatrix(0, c, QString::number(n) + QLatin1Char(':') + ShiftAbbr(n));
            grid.setBackColour(0, c, rgbAtLeast1(ShiftColorCode(n)));
            grid.setForeColour(0, c, rgbAtLeast1(TextColorNoOf(ShiftColorCode(n))));
        }
    }
    grid.setColWidth(0, 2000);
    if (mode == kModes[0]) grid.setRowHeight(1, 0);
    const bool kindRows = mode == kModes[0] || mode == kModes[1];
    for (int r = 2; r < grid.Rows(); ++r) {
        if (kindRows) {
            const qint32 n = ShiftNoAt(r - 1);
            const int code = ShiftColorCode(n);
            grid.setTextMatrix(r, 0, QStringLiteral("%1:%2").arg(n, 2).arg(ShiftAbbr(n)));
            grid.setBackColour(r, 0, qBound<qint32>(1, ColorCodeToRgb(code), 0xFFFFFE));
            grid.setForeColour(r, 0, rgbAtLeast1(TextColorNoOf(code)));
        } else {
            const int m = r - 1;
            const int code = GroupColorCode(GroupNoOfIndex(m));
            grid.setTextMatrix(r, 0, QString::number(MemberIdOf(m)) + QLatin1Char(':') + MemberNameOf(m));
            grid.setBackColour(r, 0, ColorCodeToRgb(code));
            grid.setForeColour(r, 0, ColorCodeToRgb(TextColorNoOf(code)));
        }
    }
}

void AnalysisViewer::select(int index)
{
    if (loading_ || listItems.isEmpty()) return;
    listIndex = index;
    fill();
}

void AnalysisViewer::fill()
{
    const bool redraw = grid.Redraw();
    grid.setRedraw(false);
    const int days = gModel.Day_Cnt;
    const int members = qMin(gModel.Mem_Cnt, source_.Rows() - 1);
    if (mode == kModes[0]) {
        for (int k = 1; k + 1 < grid.Rows(); ++k) {
            const qint32 n = ShiftNoAt(k);
            const qint32 f = ImpossibleBitOf(n, byNumber_);
            for (int d = 1; d <= days; ++d) {
                int count = 0;
                for (int r = 1; r <= members; ++r) {
                    const qint32 res = reserved(r, d);
                    if ((sourceMask(r, d) & f) == 0 && (res == 0 || res == n)) ++count;
                }
                grid.setTextMatrix(k + 1, d, QStringLiteral("%1").arg(count, 3));
                grid.setAlignment(k + 1, d, GridData::RightBottom);
            }
        }
    } else if (mode == kModes[1] && listIndex >= 0) {
        const int m = listIndex + 1;
        for (int d = 1; d <= days; ++d) {
            const qint32 v = sourceMask(m, d);
            grid.setTextMatrix(1, d, v > 0 ? QString::number(v) : QString());
            const qint32 res = reserved(m, d);
            for (int k = 1; k + 1 < grid.Rows(); ++k) {
                const qint32 n = ShiftNoAt(k);
                grid.setTextMatrix(k + 1, d, (v & ImpossibleBitOf(n, byNumber_)) ? kCross : QString());
                grid.setBackColour(k + 1, d,
                                   res == 0 ? 0xFFFFFF : ColorCodeToRgb(IsRestShift(res) || res != n ? 35 : 11));
            }
        }
    } else if ((mode == kModes[2] || mode == kModes[3]) && listIndex >= 0) {
        // One column per day (a kind chosen) or per kind (a day chosen).
        const bool byDay = mode == kModes[2];
        for (int c = 1; c < grid.Cols(); ++c) {
            const qint32 n = byDay ? ShiftNoAt(listIndex + 1) : ShiftNoAt(c);
            const int d = byDay ? c : listIndex + 1;
            const qint32 f = ImpossibleBitOf(n, byNumber_);
            int count = 0;
            for (int r = 1; r <= members; ++r) {
                const bool cross = (sourceMask(r, d) & f) != 0;
                grid.setTextMatrix(r + 1, c, cross ? kCross : QString());
                const qint32 res = reserved(r, d);
                grid.setBackColour(r + 1, c, res == 0 ? 0xFFFFFF : ColorCodeToRgb(res == n ? 11 : 35));
                if (!cross && (res == 0 || res == n)) ++count;
            }
            grid.setTextMatrix(1, c, QString::number(count));
        }
    }
    grid.setRedraw(redraw);
}

void AnalysisViewer::toggleInput()
{
    if (!editable() || grid.Row() < 2 || grid.Col() < 1) return;
    grid.setText(grid.Text() == kCross ? QString() : kCross);
    不可表示切替();
}

void AnalysisViewer::deleteKey()
{
    if (!editable()) return;
    // From the current cell down and right only, as the selection runs.
    for (int r = grid.Row(); r <= grid.RowSel(); ++r)
        for (int c = grid.Col(); c <= grid.ColSel(); ++c)
            if (r >= 2 && c >= 1) grid.setTextMatrix(r, c, QString());
    不可表示切替();
}

void AnalysisViewer::ctrlPaste(const QString& text)
{
    if (!editable() || grid.Row() < 2 || grid.Col() < 1) return;
    FlexPasteText(grid, text, kCross, 999);
    不可表示切替();
}

void AnalysisViewer::menuPaste(const QString& text)
{
    if (!editable()) return;
    FlexPasteText(grid, text, QString(), 999);
    不可表示切替();
}

void AnalysisViewer::cut()
{
    if (!editable()) return;
    grid.setText(QString());
    不可表示切替();
}

void AnalysisViewer::不可表示切替()
{
    if (!editable() || listIndex < 0) return;
    const int m = listIndex + 1;
    if (m < 1 || m >= source_.Rows()) return;  // never the editor's header row
    for (int d = 1; d <= gModel.Day_Cnt && d < grid.Cols(); ++d) {
        qint32 v = 0;
        for (int k = 1; k + 1 < grid.Rows(); ++k)
            if (grid.TextMatrix(k + 1, d) == kCross) v |= ImpossibleBitOf(ShiftNoAt(k), byNumber_);
        const QString text = v > 0 ? QString::number(v) : QString();
        grid.setTextMatrix(1, d, text);
        source_.setTextMatrix(m, d + 1, text);
    }
    gDialog.DialogOk = true;
}

}  // namespace ros
