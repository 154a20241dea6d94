#include "optimise/objective.h"

#include "model/count_limits.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

// sqrt(M·Σx² − (Σx)²) / M in double; 0 for no members.
double deviation(qint64 s, qint64 q, int m)
{
    if (m < 1) return 0;
    const qint64 v = static_cast<qint64>(m) * q - s * s;
    return v <= 0 ? 0.0 : std::sqrt(static_cast<double>(v)) / static_cast<double>(m);
}

qint64 whole(float v) { return std::llround(static_cast<double>(v)); }

// score + term × weight in double, rounded to Single.
float addTerm(float score, double term, double weight)
{
    return static_cast<float>(static_cast<double>(score) + term * weight);
}

}  // namespace

void Objective::reset(const Problem& p, const Roster& r)
{
    p_ = &p;
    r_ = &r;
    M_ = std::min(p.Mem_Rows, r.Time_Table.rowUpper());
    D_ = std::min(p.Day_Cnt, r.Time_Table.colUpper());
    K_ = std::min(p.Type_Cnt, p.Type_Table.rowUpper());
    if (M_ < 0) M_ = 0;
    if (D_ < 0) D_ = 0;
    if (K_ < 0) K_ = 0;
    first_ = p.Sw_初期値使用 ? 1 : 2;
    for (size_t i = 0; i < w_.size(); ++i) w_[i] = i < p.settings.荷重.size() ? p.settings.荷重[i] : 0;

    const size_t cells = static_cast<size_t>(M_ + 1) * static_cast<size_t>(K_ + 1);
    no_.assign(static_cast<size_t>(K_ + 1), 0);
    kindW_.assign(static_cast<size_t>(K_ + 1), 1.0);
    workKind_.assign(static_cast<size_t>(K_ + 1), 0);
    for (int i = 1; i <= K_; ++i) {
        const qint32 no = static_cast<qint32>(cellInt(p.Type_Table.get(i, tcol::No)));
        no_[static_cast<size_t>(i)] = no;
        if (static_cast<size_t>(i) < p.Type_Weight.size()) kindW_[static_cast<size_t>(i)] = p.Type_Weight[static_cast<size_t>(i)];
        const KindFacts& k = kindOf(p.rules, no);
        workKind_[static_cast<size_t>(i)] = (!k.rest && k.pos == i) ? 1 : 0;
    }
    for (size_t n = 0; n < restSmall_.size(); ++n) {
        const KindFacts& k = kindOf(p.rules, static_cast<qint32>(n));
        restSmall_[n] = k.rest ? 1 : 0;
        holPos_[n] = (k.pos >= 1 && k.pos <= K_) ? k.pos : 0;
        workPos_[n] = (!k.rest && holPos_[n] != 0 && workKind_[static_cast<size_t>(holPos_[n])]) ? holPos_[n] : 0;
    }
    holiday_.assign(static_cast<size_t>(D_ + 1), 0);
    for (int d = 0; d <= D_; ++d)
        holiday_[static_cast<size_t>(d)] = static_cast<size_t>(d) < p.Holiday_Flag.size() && p.Holiday_Flag[static_cast<size_t>(d)] > 0;
    cnt_.assign(cells, 0);
    past_.assign(cells, 0);
    hol_.assign(cells, 0);
    holPast_.assign(cells, 0);
    singleW_.assign(static_cast<size_t>(M_ + 1), 0);
    singleR_.assign(static_cast<size_t>(M_ + 1), 0);
    c1_.assign(static_cast<size_t>(K_ + 1), Col{});
    c2_.assign(static_cast<size_t>(K_ + 1), Col{});
    h1_.assign(static_cast<size_t>(K_ + 1), Col{});
    h2_.assign(static_cast<size_t>(K_ + 1), Col{});
    sw_ = sr_ = Col{};
    if (empty()) return;

    for (int m = 1; m <= M_; ++m) {
        for (int i = 1; i <= K_; ++i) {
            if (workKind_[static_cast<size_t>(i)] && p.settings.Sw_過去累計使用)
                past_[at(m, i)] = whole(p.Member_Sum_Past.get(m, no_[static_cast<size_t>(i)], 0.0f));
            add(c2_[static_cast<size_t>(i)], 0, past_[at(m, i)]);
        }
        for (int i = 0; i <= K_; ++i) {
            holPast_[at(m, i)] = whole(p.Member_HolPast.get(m, i, 0.0f));
            add(h2_[static_cast<size_t>(i)], 0, holPast_[at(m, i)]);
        }
        for (int d = 1; d <= D_; ++d) cell(m, d, r.Time_Table(m, d), 1);
        int w = 0, s = 0;
        for (int j = first_; j <= D_ - 1; ++j) {
            const bool rest = restAt(m, j);
            if (rest != restAt(m, j - 1) && rest != restAt(m, j + 1)) ++(rest ? s : w);
        }
        singleW_[static_cast<size_t>(m)] = w;
        singleR_[static_cast<size_t>(m)] = s;
        add(sw_, 0, w);
        add(sr_, 0, s);
    }
}

inline bool Objective::restOf(qint32 s) const
{
    return (s >= 0 && s <= 31) ? restSmall_[static_cast<size_t>(s)] != 0 : isRest(p_->rules, s);
}

inline bool Objective::restAt(int m, int d) const { return restOf(r_->Time_Table(m, d)); }

// Count (sign 1) or uncount (sign -1) cell (m, d) holding s.
void Objective::cell(int m, int d, qint32 s, int sign)
{
    int work = 0, pos = 0;
    if (s >= 0 && s <= 31) {
        work = workPos_[static_cast<size_t>(s)];
        pos = holPos_[static_cast<size_t>(s)];
    } else {
        const KindFacts& k = kindOf(p_->rules, s);
        pos = (k.pos >= 1 && k.pos <= K_) ? k.pos : 0;
        work = (!k.rest && pos != 0 && workKind_[static_cast<size_t>(pos)]) ? pos : 0;
    }
    if (work != 0) {
        const size_t i = at(m, work);
        const qint32 c = cnt_[i];
        add(c1_[static_cast<size_t>(work)], c, sign);
        add(c2_[static_cast<size_t>(work)], c + past_[i], sign);
        cnt_[i] = c + sign;
    }
    if (holiday_[static_cast<size_t>(d)]) {
        const size_t i = at(m, pos);
        const qint32 h = hol_[i];
        add(h1_[static_cast<size_t>(pos)], h, sign);
        add(h2_[static_cast<size_t>(pos)], h + holPast_[i], sign);
        hol_[i] = h + sign;
    }
}

void Objective::exchange(const Problem& p, Roster& r, int a, int b, int d)
{
    if (&p != p_ || &r != r_ || a < 1 || b < 1 || a > M_ || b > M_ || d < 1 || d > D_) {
        勤務入替(p, r, a, b, d);
        reset(p, r);
        return;
    }
    if (a == b) return;
    勤務入替(p, r, a, b, d);
    exchanged(p, r, a, b, d);
}

// Member m's single work and rest days change by work and rest.
void Objective::moveSingles(int m, int work, int rest)
{
    const size_t i = static_cast<size_t>(m);
    if (work != 0) {
        add(sw_, singleW_[i], work);
        singleW_[i] += work;
    }
    if (rest != 0) {
        add(sr_, singleR_[i], rest);
        singleR_[i] += rest;
    }
}

void Objective::exchanged(const Problem& p, const Roster& r, int a, int b, int d1, int d2)
{
    if (&p != p_ || &r != r_ || a < 1 || b < 1 || a > M_ || b > M_ || d1 < 1 || d1 > D_ || d2 < 0 || d2 > D_ ||
        d1 == d2) {
        reset(p, r);
        return;
    }
    if (a == b) return;
    const Array2<qint32>& t = r.Time_Table;
    const int n = d2 == 0 ? 1 : 2;
    const int days[2] = {n == 1 ? d1 : std::min(d1, d2), n == 1 ? d1 : std::max(d1, d2)};
    for (int k = 0; k < n; ++k) {
        const int d = days[k];
        // Before the exchange a held what b holds now, and b what a holds.
        cell(a, d, t(b, d), -1);
        cell(b, d, t(a, d), -1);
        cell(a, d, t(a, d), 1);
        cell(b, d, t(b, d), 1);
    }
    // The single-day test of day j reads days j - 1 .. j + 1. Two days
    // close together are tested in one window, far apart in two.
    if (n == 2 && days[1] - days[0] <= 4) {
        singlesWindow(a, b, days, 2);
    } else {
        singlesWindow(a, b, days, 1);
        if (n == 2) singlesWindow(a, b, days + 1, 1);
    }
}

// The single days of a and b tested around the n exchanged days (sorted,
// at most four days apart), before and after the exchange.
void Objective::singlesWindow(int a, int b, const int* days, int n)
{
    const int jlo = std::max(first_, days[0] - 1), jhi = std::min(D_ - 1, days[n - 1] + 1);
    if (jlo > jhi) return;
    // Rest flags as bits: bit k is day base + k, for days base .. jhi + 1.
    const int base = jlo - 1, len = jhi - jlo + 3;
    const qint32* ra = r_->Time_Table.row(a) + base;
    const qint32* rb = r_->Time_Table.row(b) + base;
    quint32 fa = 0, fb = 0;
    for (int k = 0; k < len; ++k) {
        fa |= static_cast<quint32>(restOf(ra[k])) << k;
        fb |= static_cast<quint32>(restOf(rb[k])) << k;
    }
    // Before the exchange each held the other's cells on the exchanged days.
    quint32 swapped = 0;
    for (int k = 0; k < n; ++k) swapped |= 1u << (days[k] - base);
    const quint32 moved = (fa ^ fb) & swapped;
    if (moved == 0) return;
    const quint32 wa = fa ^ moved, wb = fb ^ moved;
    // Days base + 1 .. jhi are tested: a day differing from both neighbours.
    const quint32 tested = ((1u << (len - 1)) - 1u) & ~1u;
    // Few bits are ever set: counted one by one.
    const auto bits = [](quint32 x) {
        int count = 0;
        for (; x != 0; x &= x - 1) ++count;
        return count;
    };
    const auto singles = [tested, bits](quint32 f, int& work, int& rest) {
        const quint32 lone = (f ^ (f << 1)) & (f ^ (f >> 1)) & tested;
        rest = bits(lone & f);
        work = bits(lone & ~f);
    };
    int w1, r1, w0, r0;
    singles(fa, w1, r1);
    singles(wa, w0, r0);
    moveSingles(a, w1 - w0, r1 - r0);
    singles(fb, w1, r1);
    singles(wb, w0, r0);
    moveSingles(b, w1 - w0, r1 - r0);
}

inline double Objective::dev(const Col& c) const
{
    if (!c.fresh) {
        c.dev = deviation(c.s, c.q, M_);
        c.fresh = true;
    }
    return c.dev;
}

float Objective::perKind(bool cumulative, qint32 kind) const
{
    if (empty()) return 0;
    const std::vector<Col>& cols = cumulative ? c2_ : c1_;
    double sum = 0;
    for (int i = 1; i <= K_; ++i) {
        if (kind > 0 && no_[static_cast<size_t>(i)] != kind) continue;
        if (!workKind_[static_cast<size_t>(i)]) continue;
        sum += dev(cols[static_cast<size_t>(i)]) * kindW_[static_cast<size_t>(i)];
    }
    return static_cast<float>(sum / static_cast<double>(K_));
}

float Objective::priority(bool cumulative) const
{
    const qint32 k = w_[weight::優先勤務];
    if (empty() || k <= 0) return 0;
    const double factor = w_[cumulative ? weight::優先勤務倍率 : weight::優先勤務倍率_今期];
    return static_cast<float>(static_cast<double>(perKind(cumulative, k)) * factor);
}

float Objective::holiday(bool cumulative) const
{
    if (empty()) return 0;
    const std::vector<Col>& cols = cumulative ? h2_ : h1_;
    double sum = 0;
    for (int i = 0; i <= K_; ++i) {
        const double v = dev(cols[static_cast<size_t>(i)]);
        sum += (cumulative && i == 0) ? v * K_ : v;
    }
    return static_cast<float>(cumulative ? sum / K_ : sum);
}

qint16 Objective::singleTotal(bool work) const
{
    if (empty()) return 0;
    return static_cast<qint16>((work ? sw_ : sr_).s);
}

float Objective::singleDeviation(bool work) const
{
    if (empty()) return 0;
    return static_cast<float>(dev(work ? sw_ : sr_));
}

ObjectiveTerms Objective::terms() const
{
    ObjectiveTerms o;
    if (empty()) return o;
    auto& t = o.t;
    t[1] = perKind(false, -1);
    t[2] = perKind(true, -1);
    const bool prio = w_[weight::優先勤務] > 0;
    t[3] = prio ? priority(false) : 0.0f;
    t[4] = prio ? priority(true) : 0.0f;
    t[5] = holiday(false);
    t[6] = holiday(true);
    t[7] = singleTotal(true);
    t[8] = singleTotal(false);
    t[9] = singleDeviation(true);
    t[10] = singleDeviation(false);
    float s = 0;
    s = addTerm(s, t[1], w_[weight::各勤務日数_今期]);
    s = addTerm(s, t[2], w_[weight::各勤務日数]);
    if (prio) {
        s = addTerm(s, t[3], 1);
        s = addTerm(s, t[4], 1);
    }
    s = addTerm(s, t[5], w_[weight::休日勤務_今期]);
    s = addTerm(s, t[6], w_[weight::休日勤務]);
    s = addTerm(s, t[7], w_[weight::単勤総数_今期]);
    s = addTerm(s, t[8], w_[weight::単休総数_今期]);
    s = addTerm(s, t[9], w_[weight::単勤分散_今期]);
    s = addTerm(s, t[10], w_[weight::単休分散_今期]);
    o.score = s;
    return o;
}

float Objective::score() const { return terms().score; }

float 分散値計算(const Problem& p, Roster& r, const RunContext& c, ObjectiveTerms* terms)
{
    if (p.Mem_Rows * p.Type_Cnt <= 0) {
        if (terms) *terms = ObjectiveTerms{};
        return 0;
    }
    if (r.Member_Sum.colUpper() >= 33)
        for (int m = 1; m <= p.Mem_Rows && m <= r.Member_Sum.rowUpper(); ++m) {
            const size_t i = static_cast<size_t>(m);
            const float day = i < r.Member_DaySum.size() ? r.Member_DaySum[i] : 0.0f;
            r.Member_Sum(m, 33) = PlannedDaysOf(p, c, m) - day;
        }
    const Objective o(p, r);
    const ObjectiveTerms t = o.terms();
    if (terms) *terms = t;
    return t.score;
}

float 分散値計算(const Problem& p, const Roster& r)
{
    if (p.Mem_Rows * p.Type_Cnt <= 0) return 0;
    return Objective(p, r).score();
}

float 各勤務日数分散_今期(const Problem& p, const Roster& r, qint32 kind) { return Objective(p, r).perKind(false, kind); }
float 各勤務日数分散_累計(const Problem& p, const Roster& r, qint32 kind) { return Objective(p, r).perKind(true, kind); }
float 優先勤務分散_今期(const Problem& p, const Roster& r) { return Objective(p, r).priority(false); }
float 優先勤務分散_累計(const Problem& p, const Roster& r) { return Objective(p, r).priority(true); }
float 休日勤務分散_今期(const Problem& p, const Roster& r) { return Objective(p, r).holiday(false); }
float 休日勤務分散_累計(const Problem& p, const Roster& r) { return Objective(p, r).holiday(true); }

qint16 単勤単休総数(const Problem& p, const Roster& r, const QString& kind)
{
    return Objective(p, r).singleTotal(kind == QStringLiteral("勤務"));
}

float 単勤単休分散(const Problem& p, const Roster& r, const QString& kind)
{
    return Objective(p, r).singleDeviation(kind == QStringLiteral("勤務"));
}

float 休み曜日分散_今期(const Problem& p, const Roster& r)
{
    const int M = std::min(p.Mem_Rows, r.Time_Table.rowUpper());
    const int D = std::min(p.Day_Cnt, r.Time_Table.colUpper());
    if (M * p.Type_Cnt <= 0) return 0;
    double sum = 0;
    std::array<qint32, 8> per{};
    std::array<qint64, 8> s{}, q{};
    for (int m = 1; m <= M; ++m) {
        per.fill(0);
        for (int d = 1; d <= D; ++d) {
            if (r.Time_Table(m, d) != 0) continue;
            const int w = p.rules.weekday[static_cast<size_t>(std::min(d, 33))];
            if (w >= 1 && w <= 7) ++per[static_cast<size_t>(w)];
        }
        for (size_t w = 1; w <= 7; ++w) {
            s[w] += per[w];
            q[w] += static_cast<qint64>(per[w]) * per[w];
        }
    }
    for (size_t w = 1; w <= 7; ++w) sum += deviation(s[w], q[w], M);
    return static_cast<float>(sum / 7.0);
}

}  // namespace ros
