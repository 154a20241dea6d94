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
    for (size_t n = 0; n < restSmall_.size(); ++n) restSmall_[n] = isRest(p.rules, static_cast<qint32>(n)) ? 1 : 0;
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

inline bool Objective::restAt(int m, int d) const
{
    const qint32 s = r_->Time_Table(m, d);
    return (s >= 0 && s <= 31) ? restSmall_[static_cast<size_t>(s)] != 0 : isRest(p_->rules, s);
}

// Count (sign 1) or uncount (sign -1) cell (m, d) holding s.
void Objective::cell(int m, int d, qint32 s, int sign)
{
    const KindFacts& k = kindOf(p_->rules, s);
    if (!k.rest && k.pos >= 1 && k.pos <= K_ && workKind_[static_cast<size_t>(k.pos)]) {
        const size_t i = at(m, k.pos);
        const qint32 c = cnt_[i];
        add(c1_[static_cast<size_t>(k.pos)], c, sign);
        add(c2_[static_cast<size_t>(k.pos)], c + past_[i], sign);
        cnt_[i] = c + sign;
    }
    const size_t hd = static_cast<size_t>(d);
    if (hd < p_->Holiday_Flag.size() && p_->Holiday_Flag[hd] > 0) {
        const int pos = (k.pos >= 1 && k.pos <= K_) ? k.pos : 0;
        const size_t i = at(m, pos);
        const qint32 h = hol_[i];
        add(h1_[static_cast<size_t>(pos)], h, sign);
        add(h2_[static_cast<size_t>(pos)], h + holPast_[i], sign);
        hol_[i] = h + sign;
    }
}

// Single days of member m among the days whose test reads day d.
inline void Objective::singlesAround(int m, int d, int& work, int& rest) const
{
    work = rest = 0;
    const int from = std::max(first_, d - 1), to = std::min(D_ - 1, d + 1);
    if (from > to) return;
    // Rest flags of the days from - 1 .. to + 1 (at most five).
    bool flag[5];
    for (int j = from - 1; j <= to + 1; ++j) flag[j - from + 1] = restAt(m, j);
    for (int j = from; j <= to; ++j) {
        const bool r = flag[j - from + 1];
        if (r != flag[j - from] && r != flag[j - from + 2]) ++(r ? rest : work);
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
    // Two work cells or two rests: no member's rest pattern changes, so
    // neither do the single days.
    const bool singles = restAt(a, d) != restAt(b, d);
    int wa0 = 0, ra0 = 0, wb0 = 0, rb0 = 0;
    if (singles) {
        singlesAround(a, d, wa0, ra0);
        singlesAround(b, d, wb0, rb0);
    }
    cell(a, d, r.Time_Table(a, d), -1);
    cell(b, d, r.Time_Table(b, d), -1);
    勤務入替(p, r, a, b, d);
    cell(a, d, r.Time_Table(a, d), 1);
    cell(b, d, r.Time_Table(b, d), 1);
    if (!singles) return;
    int wa1, ra1, wb1, rb1;
    singlesAround(a, d, wa1, ra1);
    singlesAround(b, d, wb1, rb1);
    const auto move = [](Col& c, qint32& v, int delta) {
        if (delta == 0) return;
        add(c, v, delta);
        v += delta;
    };
    move(sw_, singleW_[static_cast<size_t>(a)], wa1 - wa0);
    move(sr_, singleR_[static_cast<size_t>(a)], ra1 - ra0);
    move(sw_, singleW_[static_cast<size_t>(b)], wb1 - wb0);
    move(sr_, singleR_[static_cast<size_t>(b)], rb1 - rb0);
}

float Objective::perKind(bool cumulative, qint32 kind) const
{
    if (empty()) return 0;
    const std::vector<Col>& cols = cumulative ? c2_ : c1_;
    double sum = 0;
    for (int i = 1; i <= K_; ++i) {
        if (kind > 0 && no_[static_cast<size_t>(i)] != kind) continue;
        if (!workKind_[static_cast<size_t>(i)]) continue;
        const Col& c = cols[static_cast<size_t>(i)];
        sum += deviation(c.s, c.q, M_) * kindW_[static_cast<size_t>(i)];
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
        const Col& c = cols[static_cast<size_t>(i)];
        const double v = deviation(c.s, c.q, M_);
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
    const Col& c = work ? sw_ : sr_;
    return static_cast<float>(deviation(c.s, c.q, M_));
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

float 分散値計算()
{
    RunScope scope;
    return 分散値計算(CurrentProblem(), CurrentRoster(), scope.ctx());
}

float 標準偏差(int n, const std::vector<float>& values)
{
    qint64 s = 0, q = 0;
    for (int i = 1; i <= n && static_cast<size_t>(i) < values.size(); ++i) {
        const qint64 v = whole(values[static_cast<size_t>(i)]);
        s += v;
        q += v * v;
    }
    return static_cast<float>(deviation(s, q, n));
}

namespace {
Objective loaded() { return Objective(CurrentProblem(), CurrentRoster()); }
}  // namespace

float 各勤務日数分散_今期(qint32 kind) { return loaded().perKind(false, kind); }
float 各勤務日数分散_累計(qint32 kind) { return loaded().perKind(true, kind); }
float 優先勤務分散_今期() { return loaded().priority(false); }
float 優先勤務分散_累計() { return loaded().priority(true); }
float 休日勤務分散_今期() { return loaded().holiday(false); }
float 休日勤務分散_累計() { return loaded().holiday(true); }
qint16 単勤単休総数(const QString& kind) { return loaded().singleTotal(kind == QStringLiteral("勤務")); }
float 単勤単休分散(const QString& kind) { return loaded().singleDeviation(kind == QStringLiteral("勤務")); }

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

float 休み曜日分散_今期() { return 休み曜日分散_今期(CurrentProblem(), CurrentRoster()); }

}  // namespace ros
