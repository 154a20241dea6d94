/*
 * Turns the optimiser's figures into plain text: a report on the weighted spread, a list of the
 * weights and a dump of the tally arrays. 分散値内訳 measures a roster through Objective into an
 * ObjectiveParts. 分散値レポート measures the present state the same way and sets it beside an earlier
 * one, which the caller has to have taken before changing the roster. The problem and the roster
 * are only read here.
 */
#include "optimise/reports.h"
#include "optimise/text_internal.h"

#include "common/main_window_services.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "engine/run_host.h"
#include "model/day_counting.h"
#include "model/creation_conditions.h"
#include "platform/os/clock.h"
#include "common/logs.h"

#include <QDir>
#include <QFileInfo>
#include "model/problem.h"
#include "model/roster.h"
#include "platform/os/value_utils.h"
#include "optimise/objective.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

using optimise_text::crlf;

// The decimal text of a Single, up to seven significant digits.
QString single(float v)
{
    // Format 'g' turns to an exponent from 10000000 up and for very small values. Those are
    // printed again as whole numbers: 12345678 goes from 1.234568e+07 to 12345678, and 0.00001
    // from 1e-05 to 0.
    QString t = QString::number(static_cast<double>(v), 'g', 7);
    if (t.contains(QLatin1Char('e'))) t = QString::number(static_cast<double>(v), 'f', 0);
    return t;
}

struct Widths {
    int label = 24, value = 10, before = 10, weight = 6, change = 6;
};

QString valueField(float v, int w) { return PadRightB(数値桁揃え(v), w); }

// "▲" when before is smaller, "▽" when larger (both rounded to 3 decimals,
// halves to even), two blanks otherwise.
QString changeMarker(float before, float now, int w)
{
    // Rounding first keeps tiny differences from being marked: 2.0001 and 2.0003 both become 2000
    // and give blanks, while 2.001 before and 2.003 now become 2001 and 2003 and give ▲.
    const double b = std::nearbyint(static_cast<double>(before) * 1000.0);
    const double n = std::nearbyint(static_cast<double>(now) * 1000.0);
    const QString m = b < n ? QStringLiteral("▲") : (b > n ? QStringLiteral("▽") : QStringLiteral("  "));
    return PadLeftB(m, w);
}

QString weightField(const QString& w) { return PadLeftB(w, 6); }

// Lays out one line in the column order of header: label, present value, earlier value, weight,
// marker. A change to the order has to be made in both, and in the kind rows and countLine of the
// report, which build their lines themselves.
QString metric(const Widths& w, const QString& label, float now, float before, const QString& weight, bool compare)
{
    QString line = PadLeftB(label, w.label) + valueField(now, w.value) + (compare ? valueField(before, w.before) : QString()) +
                   weightField(weight) + (compare ? changeMarker(before, now, w.change) : QString());
    return line + crlf;
}

QString header(const Widths& w, const QString& title, bool compare)
{
    return PadLeftB(title, w.label) + PadRightB(compare ? QStringLiteral("　更新後") : QStringLiteral("　解析値"), w.value) +
           PadRightB(QStringLiteral("　更新前"), w.before) + PadLeftB(QStringLiteral("荷重"), 6) +
           PadLeftB(QStringLiteral("増減"), w.change) + crlf;
}

QString divider() { return QString(5, QLatin1Char(' ')) + QString(45, QLatin1Char('-')) + crlf; }

QString weightOf(const Problem& p, int k) { return QString::number(p.settings.荷重[static_cast<size_t>(k)]); }

}  // namespace

// Fits a value into four places, a point and three places, so that the points line up. A whole
// number first gets .0, which guarantees a point to split at. Decimals are cut, not rounded:
// 1.23456 keeps 234. Of a longer whole part the last four characters stay, so 12345.5 shows 2345
// before the point.
QString 数値桁揃え(float v)
{
    QString t = single(v);
    if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
    const int dot = static_cast<int>(t.indexOf(QLatin1Char('.')));
    QString whole = t.left(dot);
    if (whole.size() > 4) whole = whole.right(4);
    return PadLeftB(whole, 4) + QLatin1Char('.') + PadRightB(t.mid(dot + 1, 3), 3);
}

ObjectiveParts 分散値内訳(const Problem& p, const Roster& r)
{
    ObjectiveParts o;
    const Objective obj(p, r);
    o.score = obj.score();
    o.perKind = obj.perKind(false, -1);
    o.perKindCum = obj.perKind(true, -1);
    const int K = std::max(0, p.Type_Cnt);
    // One entry more than there are kinds, because the rows of Type_Table count from 1. Entries go
    // by row and not by kind number: with number 7 in row 2, its figure is in kind[2]. Rows
    // skipped below keep 0.
    o.kind.assign(static_cast<size_t>(K + 1), 0.0f);
    o.kindCum.assign(static_cast<size_t>(K + 1), 0.0f);
    for (int i = 1; i <= K; ++i) {
        const qint32 no = static_cast<qint32>(cellInt(p.Type_Table.get(i, tcol::No)));
        // A number of 0 or less would select every kind.
        if (no <= 0) continue;
        o.kind[static_cast<size_t>(i)] = obj.perKind(false, no);
        o.kindCum[static_cast<size_t>(i)] = obj.perKind(true, no);
    }
    o.holiday = obj.holiday(false);
    o.holidayCum = obj.holiday(true);
    o.singleWork = obj.singleTotal(true);
    o.singleRest = obj.singleTotal(false);
    o.singleWorkDev = obj.singleDeviation(true);
    o.singleRestDev = obj.singleDeviation(false);
    return o;
}

QString 分散値レポート(const Problem& p, const Roster& r, qint64 elapsedMs, const ObjectiveParts* before,
                      const QString& intro)
{
    const bool compare = before != nullptr;
    Widths w;
    // Negative widths stand for the two columns of a comparison. metric and the kind rows test
    // compare and leave those fields out, but header and countLine pass the earlier column's width
    // to the padding helpers either way.
    if (!compare) w.before = -10, w.change = -6;
    const ObjectiveParts now = 分散値内訳(p, r);
    const ObjectiveParts none;
    const ObjectiveParts& b = compare ? *before : none;
    // Gives 0 past the end, which covers an earlier set that was measured with fewer kinds or
    // holds no entries.
    const auto at = [](const std::vector<float>& v, int i) { return static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0f; };

    QString t = intro;
    t += QStringLiteral("処理時間 ");
    // Holds milliseconds, with a negative time taken as 0. 125500 gives 2 minutes and 5.500
    // seconds, and the loop below cuts that to 5.5. One decimal always stays, so 120000 ends in
    // 0.0 and not in a bare point.
    const qint64 seconds10k = std::max<qint64>(0, elapsedMs);
    const qint64 minutes = seconds10k / 60000;
    if (minutes > 0) t += QString::number(minutes) + QStringLiteral("分");
    QString sec = QString::number(static_cast<double>(seconds10k - minutes * 60000) / 1000.0, 'f', 3);
    while (sec.endsWith(QLatin1Char('0')) && !sec.endsWith(QStringLiteral(".0"))) sec.chop(1);
    t += sec + QStringLiteral("秒") + crlf;
    t += header(w, QString(), compare) + divider();
    t += metric(w, QStringLiteral("【荷重分散計】 "), now.score, b.score, QString(), compare) + crlf;
    t += metric(w, QStringLiteral("[累計]　"), now.perKindCum, b.perKindCum, weightOf(p, weight::総勤務日数), compare);
    t += metric(w, QStringLiteral("個別勤務計 今期 　"), now.perKind, b.perKind, weightOf(p, weight::各勤務日数_今期), compare);
    t += metric(w, QStringLiteral("[累計]　"), now.perKindCum, b.perKindCum, weightOf(p, weight::各勤務日数), compare);
    t += metric(w, QStringLiteral("休日出勤 今期 　"), now.holiday, b.holiday, weightOf(p, weight::休日勤務_今期), compare);
    t += metric(w, QStringLiteral("[累計]　"), now.holidayCum, b.holidayCum, weightOf(p, weight::休日勤務), compare) + crlf;

    const qint32 prio = p.settings.荷重[weight::優先勤務];
    // The first round shows the present period, the second the cumulative figures. Both walk the
    // same rows and differ in the heading, the vectors read and the weight shown.
    for (int pass = 0; pass < 2; ++pass) {
        const bool cum = pass == 1;
        t += header(w, cum ? QStringLiteral("[累計]") : QStringLiteral("今期 "), compare) + divider();
        for (int i = 1; i <= p.Type_Cnt; ++i) {
            const qint32 no = static_cast<qint32>(cellInt(p.Type_Table.get(i, tcol::No)));
            if (isRest(p.rules, no)) continue;
            const QString label = PadLeftB(QString::number(no), 9) + QStringLiteral("：") +
                                  cellText(p.Type_Table.get(i, tcol::略称)) + QLatin1Char('(') +
                                  cellText(p.Type_Table.get(i, tcol::勤務名)) + QLatin1Char(')');
            // The weight appears only beside the priority kind; with prio at 0 or less the column
            // stays blank in all rows.
            const QString wt = (prio > 0 && no == prio)
                                   ? weightOf(p, cum ? weight::優先勤務倍率 : weight::優先勤務倍率_今期)
                                   : QString();
            t += PadRightB(label, w.label) + valueField(at(cum ? now.kindCum : now.kind, i), w.value) +
                 (compare ? valueField(at(cum ? b.kindCum : b.kind, i), w.before) : QString()) + weightField(wt) +
                 (compare ? changeMarker(at(cum ? b.kindCum : b.kind, i), at(cum ? now.kindCum : now.kind, i), w.change)
                          : QString()) +
                 crlf;
        }
        t += crlf;
    }
    t += crlf;
    t += QStringLiteral("  --- 単勤(1日だけの勤務)、単休(1日だけの休み) ---") + crlf + crlf;
    t += header(w, QString(), compare) + divider();
    // Counts are whole numbers, so they skip 数値桁揃え, which would add decimals, and get six blanks
    // after them instead.
    const auto countLine = [&](const QString& label, qint16 n, qint16 bn, int k) {
        return PadLeftB(label, w.label) + PadLeftB(QString::number(n) + QString(6, QLatin1Char(' ')), w.value) +
               PadLeftB(QString::number(bn) + QString(6, QLatin1Char(' ')), w.before) + weightField(weightOf(p, k)) +
               (compare ? changeMarker(bn, n, w.change) : QString()) + crlf;
    };
    t += countLine(QStringLiteral("総数 単勤   "), now.singleWork, b.singleWork, weight::単勤総数_今期);
    t += countLine(QStringLiteral("単休   "), now.singleRest, b.singleRest, weight::単休総数_今期);
    t += metric(w, QStringLiteral("分散 単勤   "), now.singleWorkDev, b.singleWorkDev, weightOf(p, weight::単勤分散_今期), compare);
    t += metric(w, QStringLiteral("単休   "), now.singleRestDev, b.singleRestDev, weightOf(p, weight::単休分散_今期), compare);
    return t;
}

QString 荷重パラメータ表示(const Problem& p)
{
    const QString fill(3, QLatin1Char(' '));
    const auto wt = [&](int k) { return PadLeftB(weightOf(p, k), 4); };
    QString t = QStringLiteral("  ■分散値計算 荷重パラメータ ■ =====================") + crlf + crlf;
    t += fill + QString(20, QLatin1Char(' ')) + QStringLiteral("荷重") + QString(2, QLatin1Char(' ')) +
         QString(9, QLatin1Char(' ')) + QStringLiteral("荷重") + crlf;
    t += QString(4, QLatin1Char(' ')) + QString(50, QLatin1Char('-')) + crlf;
    t += fill + QStringLiteral("　今期  各勤務日数：") + wt(weight::各勤務日数_今期) + QStringLiteral("　") +
         QStringLiteral(" [累計]：") + wt(weight::各勤務日数) + crlf;
    t += fill + QStringLiteral("　　　　　休日勤務：") + wt(weight::休日勤務_今期) + QStringLiteral("　") +
         QStringLiteral("       ：") + wt(weight::休日勤務) + crlf;
    t += fill + QStringLiteral("　　　　　休み曜日：") + wt(weight::休み曜日_今期) + crlf + crlf;
    const qint32 prio = p.settings.荷重[weight::優先勤務];
    // Without a priority kind the whole block is left out. The name comes from the row whose
    // number matches; if none does, the label ends after the number and its colon.
    if (prio > 0) {
        QString label = QStringLiteral("優先勤務　") + QString::number(prio) + QStringLiteral("：");
        for (int i = 1; i <= p.Type_Cnt; ++i)
            if (cellInt(p.Type_Table.get(i, tcol::No)) == prio)
                label += cellText(p.Type_Table.get(i, tcol::略称)) + QLatin1Char('(') +
                         cellText(p.Type_Table.get(i, tcol::勤務名)) + QLatin1Char(')');
        t += fill + PadLeftB(label, 26) + crlf;
        t += QString(23, QLatin1Char(' ')) + wt(weight::優先勤務倍率_今期) + QStringLiteral("         ：") +
             wt(weight::優先勤務倍率) + crlf + crlf;
    }
    t += fill + PadLeftB(QStringLiteral("総数 単勤："), 20) + wt(weight::単勤総数_今期) + crlf;
    t += fill + PadLeftB(QStringLiteral("　　 単休："), 20) + wt(weight::単休総数_今期) + crlf;
    t += fill + PadLeftB(QStringLiteral("分散 単勤："), 20) + wt(weight::単勤分散_今期) + crlf;
    t += fill + PadLeftB(QStringLiteral("　　 単休："), 20) + wt(weight::単休分散_今期) + crlf + crlf;
    return t;
}

namespace {

// Overloads for both cell types let arrayText serve float and integer arrays with one body. Unlike
// in single, an exponent is left as it is: 10000000 prints as 1e+07.
QString dumpCell(float v) { return BlanksInFrontB(QString::number(static_cast<double>(v), 'g', 7), 3); }
QString dumpCell(qint32 v) { return BlanksInFrontB(QString::number(v), 3); }
QString dumpIndex(int i) { return BlanksInFrontB(QString::number(i), 3); }

// Either count at 0 makes the product 0, so having no members or no kinds is enough.
bool nothingToDump(const Problem& p) { return p.Mem_Rows * p.Type_Cnt <= 0; }

template <class T>
QString arrayText(const Problem& p, const Array2<T>& a, int lastRow, int lastCol)
{
    if (nothingToDump(p) || a.empty()) return QString();
    QString header = BlanksInFrontB(QStringLiteral("no"), 3);
    for (int c = 0; c <= a.colUpper(); ++c) header += dumpIndex(c);
    // The header is ASCII: its length is its byte count.
    QString out = header + crlf + QString(header.size(), QLatin1Char('-')) + crlf;
    // Both limits are inclusive, and row 0 and column 0 are dumped too. They are clipped to the
    // array, so a lastCol of 999 takes in all columns of a narrower one. The header above goes by
    // the array's width alone.
    const int rows = std::min(lastRow, a.rowUpper()), cols = std::min(lastCol, a.colUpper());
    for (int r = 0; r <= rows; ++r) {
        out += dumpIndex(r);
        for (int c = 0; c <= cols; ++c) out += dumpCell(a(r, c));
        out += crlf;
    }
    return out;
}

}  // namespace

QString 配列テキスト(const Problem& p, const Array2<float>& a, int lastRow, int lastCol)
{
    return arrayText(p, a, lastRow, lastCol);
}

QString 配列テキスト(const Problem& p, const Array2<qint32>& a, int lastRow, int lastCol)
{
    return arrayText(p, a, lastRow, lastCol);
}

QString 配列テキスト(const Problem& p, const std::vector<float>& a, int lastRow)
{
    if (nothingToDump(p)) return QString();
    QString out;
    // The size is cast to int before 1 is taken off, so an empty vector gives -1 and no rows; in
    // size_t it would wrap round to a huge number.
    const int rows = std::min(lastRow, static_cast<int>(a.size()) - 1);
    for (int r = 0; r <= rows; ++r) out += dumpIndex(r) + dumpCell(a[static_cast<size_t>(r)]) + crlf;
    return out;
}

// Member_Sum_Past is read from the problem, the other three arrays from the roster. With nothing
// to dump the headings still appear, each followed by an empty body.
QString 配列ダンプ(const Problem& p, const Roster& r)
{
    const int M = p.Mem_Rows;
    QString out = crlf;
    out += QStringLiteral("【Member_Sum】") + crlf + 配列テキスト(p, r.Member_Sum, M, 999) + crlf + crlf;
    out += QStringLiteral("【Member_Sum_Past】") + crlf + 配列テキスト(p, p.Member_Sum_Past, M, 999) + crlf + crlf;
    out += QStringLiteral("【Member_Sum_K】") + crlf + 配列テキスト(p, r.Member_Sum_K, M) + crlf + crlf;
    out += QStringLiteral("【Time_Table】") + crlf + 配列テキスト(p, r.Time_Table, M, 999) + crlf;
    return out;
}

}  // namespace ros
