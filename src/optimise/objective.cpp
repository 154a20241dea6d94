#include "optimise/objective.h"

#include "model/count_limits.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace ros {

namespace {

// sqrt(M·Σx² − (Σx)²) / M in double; 0 for no members.
double deviation(qint64 s, qint64 q, int m)
{
    if (m < 1) return 0;
    const qint64 v = static_cast<qint64>(m) * q - s * s;
    return v <= 0 ? 0.0 : std::sqrt(static_cast<double>(v)) / static_cast<double>(m);
}

constexpr int kMemoBits = 10;
constexpr size_t kMemoSlots = size_t{1} << kMemoBits;
constexpr int kGroupBits = 8;
constexpr size_t kGroupSlots = size_t{1} << kGroupBits;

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
    for (size_t i = 0; i < w_.size(); ++i) {
        w_[i] = i < p.settings.荷重.size() ? p.settings.荷重[i] : 0;
        wd_[i] = w_[i];
    }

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
    stale_ = kAll;
    ++gen_;
    memo_.assign(kMemoSlots, DevMemo{});
    groupMemo_.assign(4 * kGroupSlots, GroupMemo{});
    dv_.assign(4 * static_cast<size_t>(K_ + 1), 0.0);
    workList_.clear();
    prioList_.clear();
    for (int i = 1; i <= K_; ++i) {
        if (!workKind_[static_cast<size_t>(i)]) continue;
        workList_.push_back(i);
        if (w_[weight::優先勤務] > 0 && no_[static_cast<size_t>(i)] == w_[weight::優先勤務]) prioList_.push_back(i);
    }
    // The estimate's factors of the kind and cumulative holiday sums.
    const double K = std::max(K_, 1);
    const bool prio = w_[weight::優先勤務] > 0;
    perK_ = {wd_[weight::各勤務日数_今期] / K, wd_[weight::各勤務日数] / K,
             prio ? wd_[weight::優先勤務倍率_今期] / K : 0.0, prio ? wd_[weight::優先勤務倍率] / K : 0.0,
             wd_[weight::休日勤務] / K};
    // The estimate of a trial holds where no term can be negative.
    screen_ = std::all_of(w_.begin(), w_.end(), [](qint32 w) { return w >= 0; }) &&
              std::all_of(kindW_.begin(), kindW_.end(), [](double w) { return w >= 0; });
    quick_ = D_ <= 62 && K_ <= 62;
    invRootM_ = M_ > 0 ? 1.0 / std::sqrt(static_cast<double>(M_)) : 0.0;
    // The first bound's weight of each column's deviation in the score, by
    // group and position, and the furthest one unit of change moves it
    // weighted (a member's +1 and the partner's -1: a length of sqrt(2),
    // taken just above).
    fallW_.assign(4 * static_cast<size_t>(K_ + 1), 0.0);
    fallCap_.assign(fallW_.size(), 0.0);
    fallInv_.assign(fallW_.size(), 0.0);
    fallInvSW_ = fallInvSR_ = 0;
    capKind_ = capHol_ = 0;
    for (int i = 0; i <= K_; ++i) {
        const size_t k = static_cast<size_t>(i), w = static_cast<size_t>(K_ + 1);
        if (workKind_[k]) {
            const bool pr = no_[k] == w_[weight::優先勤務];
            fallW_[k] = kindW_[k] * (perK_[0] + (pr ? perK_[2] : 0.0));
            fallW_[w + k] = kindW_[k] * (perK_[1] + (pr ? perK_[3] : 0.0));
        }
        fallW_[2 * w + k] = wd_[weight::休日勤務_今期];
        fallW_[3 * w + k] = perK_[4] * (i == 0 ? K_ : 1);
        for (size_t g = 0; g < 4; ++g) fallCap_[g * w + k] = fallW_[g * w + k] * 1.4142135624 * invRootM_;
        // The most one unit of a kind's or a holiday's change can lower
        // the score, both columns (this period and cumulative) together.
        capKind_ = std::max(capKind_, fallCap_[k] + fallCap_[w + k]);
        capHol_ = std::max(capHol_, fallCap_[2 * w + k] + fallCap_[3 * w + k]);
    }
    // The single days' part of the first bound by a member's change of its
    // single work and rest days (x, y in -8..8): their totals moved, and
    // their columns' caps.
    for (int x = -kSinglesSpan; x <= kSinglesSpan; ++x)
        for (int y = -kSinglesSpan; y <= kSinglesSpan; ++y) {
            const size_t i = singlesAt(x, y);
            singleMoves_[i] = wd_[weight::単勤総数_今期] * x + wd_[weight::単休総数_今期] * y;
            singleCaps_[i] = invRootM_ * (wd_[weight::単勤分散_今期] * std::abs(x) + wd_[weight::単休分散_今期] * std::abs(y));
        }
    rowA_ = RowSingles{};
    rest_.assign(quick_ ? static_cast<size_t>(M_ + 1) : 0, 0);
    tested_ = 0;
    for (int j = first_; quick_ && j <= D_ - 1; ++j) tested_ |= quint64{1} << j;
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
        if (quick_) {
            quint64 bits = 0;
            for (int d = 0; d <= D_; ++d)
                if (restAt(m, d)) bits |= quint64{1} << d;
            rest_[static_cast<size_t>(m)] = bits;
        }
        add(sw_, 0, w);
        add(sr_, 0, s);
    }
}

inline bool Objective::restOf(qint32 s) const
{
    return (s >= 0 && s <= 31) ? restSmall_[static_cast<size_t>(s)] != 0 : isRest(p_->rules, s);
}

inline bool Objective::restAt(int m, int d) const { return restOf(r_->Time_Table(m, d)); }

inline void Objective::kinds(qint32 s, int& work, int& pos) const
{
    if (s >= 0 && s <= 31) {
        work = workPos_[static_cast<size_t>(s)];
        pos = holPos_[static_cast<size_t>(s)];
    } else {
        const KindFacts& k = kindOf(p_->rules, s);
        pos = (k.pos >= 1 && k.pos <= K_) ? k.pos : 0;
        work = (!k.rest && pos != 0 && workKind_[static_cast<size_t>(pos)]) ? pos : 0;
    }
}

// Count (sign 1) or uncount (sign -1) cell (m, d) holding s.
void Objective::cell(int m, int d, qint32 s, int sign)
{
    int work = 0, pos = 0;
    kinds(s, work, pos);
    ++gen_;
    if (work != 0) {
        stale_ |= kC1 | kC2;
        const size_t i = at(m, work);
        const qint32 c = cnt_[i];
        add(c1_[static_cast<size_t>(work)], c, sign);
        add(c2_[static_cast<size_t>(work)], c + past_[i], sign);
        cnt_[i] = c + sign;
    }
    if (holiday_[static_cast<size_t>(d)]) {
        stale_ |= kH1 | kH2;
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
        stale_ |= kSW;
        add(sw_, singleW_[i], work);
        singleW_[i] += work;
    }
    if (rest != 0) {
        stale_ |= kSR;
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
        if (quick_) {
            const quint64 bit = quint64{1} << d;
            quint64& ra = rest_[static_cast<size_t>(a)];
            quint64& rb = rest_[static_cast<size_t>(b)];
            ra = restAt(a, d) ? ra | bit : ra & ~bit;
            rb = restAt(b, d) ? rb | bit : rb & ~bit;
        }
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

inline double Objective::memoDev(qint64 s, qint64 q) const
{
    const quint64 h = (static_cast<quint64>(q) * 0x9E3779B97F4A7C15ull) ^ static_cast<quint64>(s);
    DevMemo& e = memo_[static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kMemoBits))];
    if (e.q != q || e.s != s) e = DevMemo{s, q, deviation(s, q, M_)};
    return e.dev;
}

inline double Objective::dev(const Col& c) const
{
    if (!c.fresh) {
        c.dev = deviation(c.s, c.q, M_);
        c.fresh = true;
    }
    return c.dev;
}

// T1/T2 (kind <= 0) or the priority kind's part of T3/T4, from the
// deviations devOf(i) of positions 1..K.
template <class Dev>
float Objective::kindTerm(const Dev& devOf, qint32 kind) const
{
    double sum = 0;
    for (int i = 1; i <= K_; ++i) {
        if (kind > 0 && no_[static_cast<size_t>(i)] != kind) continue;
        if (!workKind_[static_cast<size_t>(i)]) continue;
        sum += devOf(i) * kindW_[static_cast<size_t>(i)];
    }
    return static_cast<float>(sum / static_cast<double>(K_));
}

// kindTerm over the positions it would not pass by: the same additions in
// the same order.
template <class Dev>
float Objective::listTerm(const Dev& devOf, const std::vector<int>& positions) const
{
    double sum = 0;
    for (const int i : positions) sum += devOf(i) * kindW_[static_cast<size_t>(i)];
    return static_cast<float>(sum / static_cast<double>(K_));
}

// T1 and T3 (this period) or T2 and T4 (cumulative) from one group.
template <class Dev>
void Objective::kindTerms(const Dev& devOf, bool cumulative, float& t, float& prio) const
{
    t = listTerm(devOf, workList_);
    const qint32 k = w_[weight::優先勤務];
    prio = 0;
    if (k <= 0) return;
    const double factor = w_[cumulative ? weight::優先勤務倍率 : weight::優先勤務倍率_今期];
    prio = static_cast<float>(static_cast<double>(listTerm(devOf, prioList_)) * factor);
}

// T5 or T6 from the deviations devOf(i) of the holiday columns 0..K.
template <class Dev>
float Objective::holTerm(const Dev& devOf, bool cumulative) const
{
    double sum = 0;
    for (int i = 0; i <= K_; ++i) {
        const double v = devOf(i);
        sum += (cumulative && i == 0) ? v * K_ : v;
    }
    return static_cast<float>(cumulative ? sum / K_ : sum);
}

float Objective::perKind(bool cumulative, qint32 kind) const
{
    if (empty()) return 0;
    const std::vector<Col>& cols = cumulative ? c2_ : c1_;
    return kindTerm([&](int i) { return dev(cols[static_cast<size_t>(i)]); }, kind);
}

float Objective::priority(bool cumulative) const
{
    if (empty()) return 0;
    float t = 0, prio = 0;
    const std::vector<Col>& cols = cumulative ? c2_ : c1_;
    kindTerms([&](int i) { return dev(cols[static_cast<size_t>(i)]); }, cumulative, t, prio);
    return prio;
}

float Objective::holiday(bool cumulative) const
{
    if (empty()) return 0;
    const std::vector<Col>& cols = cumulative ? h2_ : h1_;
    return holTerm([&](int i) { return dev(cols[static_cast<size_t>(i)]); }, cumulative);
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

// The terms of the groups changed since they were last taken.
void Objective::refresh() const
{
    if (stale_ == 0) return;
    // Each group's deviations kept for the trials, which take them over.
    const auto of = [this](const std::vector<Col>& cols, int group) {
        double* out = dv_.data() + static_cast<size_t>(group) * static_cast<size_t>(K_ + 1);
        for (int i = 0; i <= K_; ++i) out[i] = dev(cols[static_cast<size_t>(i)]);
        return [out](int i) { return out[i]; };
    };
    // 1/(M·dev) of each column of a group, for the trials' first bound.
    const auto inverses = [this](int group) {
        const size_t from = static_cast<size_t>(group) * static_cast<size_t>(K_ + 1);
        for (size_t i = from; i <= from + static_cast<size_t>(K_); ++i)
            fallInv_[i] = dv_[i] > 0 ? 1.0 / (static_cast<double>(M_) * dv_[i]) : 0.0;
    };
    const auto inverse = [this](const Col& c) {
        const double d = dev(c);
        return d > 0 ? 1.0 / (static_cast<double>(M_) * static_cast<double>(M_) * d) : 0.0;
    };
    if (stale_ & kC1) {
        kindTerms(of(c1_, 0), false, t_[1], t_[3]);
        inverses(0);
    }
    if (stale_ & kC2) {
        kindTerms(of(c2_, 1), true, t_[2], t_[4]);
        inverses(1);
    }
    if (stale_ & kH1) {
        t_[5] = holTerm(of(h1_, 2), false);
        inverses(2);
    }
    if (stale_ & kH2) {
        t_[6] = holTerm(of(h2_, 3), true);
        inverses(3);
    }
    if (stale_ & kSW) {
        t_[7] = static_cast<qint16>(sw_.s);
        t_[9] = static_cast<float>(dev(sw_));
        fallInvSW_ = inverse(sw_);
    }
    if (stale_ & kSR) {
        t_[8] = static_cast<qint16>(sr_.s);
        t_[10] = static_cast<float>(dev(sr_));
        fallInvSR_ = inverse(sr_);
    }
    stale_ = 0;
    score_ = total(t_);
}

// The score of terms t: each weighted term added in order, rounded to
// Single after each addition.
float Objective::total(const std::array<float, 11>& t) const
{
    float s = 0;
    s = addTerm(s, t[1], wd_[weight::各勤務日数_今期]);
    s = addTerm(s, t[2], wd_[weight::各勤務日数]);
    if (w_[weight::優先勤務] > 0) {
        s = addTerm(s, t[3], 1);
        s = addTerm(s, t[4], 1);
    }
    s = addTerm(s, t[5], wd_[weight::休日勤務_今期]);
    s = addTerm(s, t[6], wd_[weight::休日勤務]);
    s = addTerm(s, t[7], wd_[weight::単勤総数_今期]);
    s = addTerm(s, t[8], wd_[weight::単休総数_今期]);
    s = addTerm(s, t[9], wd_[weight::単勤分散_今期]);
    s = addTerm(s, t[10], wd_[weight::単休分散_今期]);
    return s;
}

ObjectiveTerms Objective::terms() const
{
    ObjectiveTerms o;
    if (empty()) return o;
    refresh();
    o.t = t_;
    o.score = total(t_);
    return o;
}

float Objective::score() const
{
    if (empty()) return 0;
    refresh();
    return total(t_);
}

[[gnu::always_inline]] inline void Objective::Net::add(int p, int d)
{
    for (int k = 0; k < n; ++k)
        if (pos[k] == p) {
            delta[k] += d;
            return;
        }
    pos[n] = p;
    delta[n] = d;
    ++n;
}

namespace {

// A column's sums after a trial exchange.
struct ColAfter {
    int pos;
    qint64 s, q;
};

// The columns of one group a trial exchange changes, with their sums after it.
struct GroupAfter {
    int n = 0;
    ColAfter col[8];
    // The column at position p, from its sums s and q before the trial.
    ColAfter& of(int p, qint64 s, qint64 q)
    {
        for (int k = 0; k < n; ++k)
            if (col[k].pos == p) return col[k];
        col[n] = ColAfter{p, s, q};
        return col[n++];
    }
    static void add(ColAfter& c, qint64 before, qint64 delta)
    {
        c.s += delta;
        c.q += (before + delta) * (before + delta) - before * before;
    }
};

// The set bits of x: one instruction in the hot functions' versions built
// for processors that count bits (chosen when the program loads), a
// library call in the others. Every caller is inlined into those
// functions (trialScore, restWorkSettled, firstBoundSettles,
// sameDaySettled).
[[gnu::always_inline]] inline int bitCount(quint64 x) { return __builtin_popcountll(x); }

}  // namespace

// The terms of one part of a trial (T1..T4 from the kind columns, or T5
// and T6 from the holiday columns) after a's counts change by net and b's by
// the opposite; false when no column changes. A group's terms depend only
// on its columns, and trials keep bringing the same columns to the same
// sums (members with the same counts, the same shifts on other days), so
// the terms are kept by the changed columns' sums until a count changes.
bool Objective::part(const Net& net, int a, int b, bool holidays, std::array<float, 11>& terms) const
{
    // a's changes in the order of their positions.
    int n = 0;
    int pos[4], delta[4];
    for (int k = 0; k < net.n; ++k) {
        if (net.delta[k] == 0) continue;
        int j = n++;
        for (; j > 0 && pos[j - 1] > net.pos[k]; --j) {
            pos[j] = pos[j - 1];
            delta[j] = delta[j - 1];
        }
        pos[j] = net.pos[k];
        delta[j] = net.delta[k];
    }
    if (n == 0) return false;
    // Each changed column takes a's change and then b's, as exchanged()
    // counts them (whole numbers: the order gives the same sums).
    GroupAfter g1, g2;
    const std::vector<Col>& cols1 = holidays ? h1_ : c1_;
    const std::vector<Col>& cols2 = holidays ? h2_ : c2_;
    const std::vector<qint32>& now = holidays ? hol_ : cnt_;
    const std::vector<qint64>& past = holidays ? holPast_ : past_;
    const size_t ia = at(a, 0), ib = at(b, 0);
    for (int k = 0; k < n; ++k) {
        const int d = delta[k];
        const int p = pos[k];
        const size_t i = ia + static_cast<size_t>(p), j = ib + static_cast<size_t>(p);
        const Col& k1 = cols1[static_cast<size_t>(p)];
        const Col& k2 = cols2[static_cast<size_t>(p)];
        ColAfter& x1 = g1.of(p, k1.s, k1.q);
        ColAfter& x2 = g2.of(p, k2.s, k2.q);
        GroupAfter::add(x1, now[i], d);
        GroupAfter::add(x2, now[i] + past[i], d);
        GroupAfter::add(x1, now[j], -d);
        GroupAfter::add(x2, now[j] + past[j], -d);
    }
    double devs[64];
    const size_t width = static_cast<size_t>(K_ + 1);
    const auto devOf = [&devs](int i) { return devs[i]; };
    // The group's terms from the memo, or taken and kept there.
    const auto group = [&](const GroupAfter& g, int which, float& t0, float& t1) {
        quint64 h = static_cast<quint64>(which);
        for (int k = 0; k < g.n; ++k)
            h = (h ^ static_cast<quint64>(g.col[k].pos) ^ (static_cast<quint64>(g.col[k].q) << 8) ^
                 (static_cast<quint64>(g.col[k].s) << 40)) *
                0x9E3779B97F4A7C15ull;
        GroupMemo& m = groupMemo_[static_cast<size_t>(which) * kGroupSlots + static_cast<size_t>(h >> (64 - kGroupBits))];
        bool same = m.gen == gen_ && m.n == g.n;
        for (int k = 0; same && k < g.n; ++k)
            same = m.pos[k] == g.col[k].pos && m.s[k] == g.col[k].s && m.q[k] == g.col[k].q;
        if (!same) {
            const double* from = dv_.data() + static_cast<size_t>(which) * width;
            for (size_t i = 0; i < width; ++i) devs[i] = from[i];
            for (int k = 0; k < g.n; ++k) devs[g.col[k].pos] = memoDev(g.col[k].s, g.col[k].q);
            if (which == 0 || which == 1) {
                kindTerms(devOf, which == 1, m.t[0], m.t[1]);
            } else {
                m.t[0] = holTerm(devOf, which == 3);
                m.t[1] = 0;
            }
            m.gen = gen_;
            m.n = g.n;
            for (int k = 0; k < g.n; ++k) {
                m.pos[k] = g.col[k].pos;
                m.s[k] = g.col[k].s;
                m.q[k] = g.col[k].q;
            }
        }
        t0 = m.t[0];
        t1 = m.t[1];
    };
    float unused = 0;
    if (holidays) {
        group(g1, 2, terms[5], unused);
        group(g2, 3, terms[6], unused);
    } else {
        group(g1, 0, terms[1], terms[3]);
        group(g2, 1, terms[2], terms[4]);
    }
    return true;
}

// The lowest weighted change of the deviation of column i (group × (K+1) +
// position) when V = M·Σx² − (Σx)² changes by M·dq and the column by n
// units (a member's +n and the partner's -n), at most 0.
inline double Objective::fallOf(size_t i, qint64 dq, int n) const
{
    if (dq >= 0 || !(fallW_[i] > 0)) return 0.0;
    const double cap = -std::abs(n) * fallCap_[i];
    return fallInv_[i] > 0 ? std::max(cap, fallW_[i] * static_cast<double>(dq) * fallInv_[i]) : cap;
}

// The same for a single-day column c going to sums s and q, by a change of
// squared length len2, weighted w; inv is 1/(M²·deviation). Not a kind's
// change: the sum moves too, ΔV = M·ΔΣx² − Δ(Σx)².
inline double Objective::fallSingle(const Col& c, qint64 s, qint64 q, int len2, double w, double inv) const
{
    const qint64 dv = static_cast<qint64>(M_) * (q - c.q) - (s * s - c.s * c.s);
    if (dv >= 0 || !(w > 0)) return 0.0;
    const double cap = -w * std::sqrt(static_cast<double>(len2)) * invRootM_;
    return inv > 0 ? std::max(cap, w * static_cast<double>(dv) * inv) : cap;
}

// Calls f(i, dq, d) for each column (group × (K+1) + position) a's counts
// changing by net and the member at row ib's the other way touch: this
// period's and the cumulative column of each change d, Δ(Σx²) = dq.
template <class F>
inline void Objective::eachSwing(const Net& net, size_t ia, size_t ib, bool holidays, F&& f) const
{
    const size_t width = static_cast<size_t>(K_ + 1);
    const size_t g = holidays ? 2 * width : 0;
    const std::vector<qint32>& now = holidays ? hol_ : cnt_;
    const std::vector<qint64>& past = holidays ? holPast_ : past_;
    // A kind's or a holiday column's change: a gains d, b loses d.
    const auto swing = [](qint64 xa, qint64 xb, int d) { return 2 * static_cast<qint64>(d) * (xa - xb + d); };
    for (int k = 0; k < net.n; ++k) {
        const int d = net.delta[k];
        if (d == 0) continue;
        const size_t p = static_cast<size_t>(net.pos[k]);
        const qint64 xa = now[ia + p], xb = now[ib + p];
        if (f(g + p, swing(xa, xb, d), d)) return;
        if (f(g + width + p, swing(xa + past[ia + p], xb + past[ib + p], d), d)) return;
    }
}

bool Objective::anyFalls(const Net& net, int a, int b, bool holidays) const
{
    // Where fallOf gives less than 0.
    bool falls = false;
    eachSwing(net, at(a, 0), at(b, 0), holidays, [&](size_t i, qint64 dq, int) {
        falls = dq < 0 && fallW_[i] > 0;
        return falls;
    });
    return falls;
}

inline void Objective::addFall(const Net& net, size_t ia, size_t ib, bool holidays, double& fall) const
{
    // Summed apart and added once: a bound of another rounding order is as
    // sound (the tests that read it leave room for far more).
    double sum = 0;
    eachSwing(net, ia, ib, holidays, [&](size_t i, qint64 dq, int d) {
        sum += fallOf(i, dq, d);
        return false;
    });
    fall += sum;
}

// The first bound's test: the score now plus moves (the single days'
// totals) and fall (the lowest weighted changes of the deviations, at most
// 0) is surely not below bound, with room for every rounding.
inline bool Objective::lowSettles(double moves, double fall, float bound) const
{
    const double now = score_;
    const double low = now + moves + fall * (1 + 1e-9) - 1e-9 * (std::fabs(now) + std::fabs(moves) - fall) - 1e-12;
    return low - 1e-5 * (std::fabs(now) + std::fabs(low)) - 1e-6 >= static_cast<double>(bound);
}

[[gnu::always_inline]] inline void Objective::addDayChange(qint32 sa, qint32 sb, int d, Net& work, Net& hol) const
{
    if (sa == sb) return;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    kinds(sa, wa, ha);
    kinds(sb, wb, hb);
    if (wa != wb) {
        if (wa != 0) work.add(wa, -1);
        if (wb != 0) work.add(wb, 1);
    }
    if (ha != hb && holiday_[static_cast<size_t>(d)]) {
        hol.add(ha, -1);
        hol.add(hb, 1);
    }
}

[[gnu::target_clones("popcnt", "default")]] float Objective::trialScore(int a, int b, int d1, int d2, float bound, bool firstTaken) const
{
    if (!quick_ || a == b || a < 1 || b < 1 || a > M_ || b > M_ || d1 < 1 || d1 > D_ || d2 < 0 || d2 > D_ ||
        d1 == d2 || empty())
        return score();
    refresh();
    return firstTaken ? trial<false, true>(a, b, d1, d2, bound) : trial<false>(a, b, d1, d2, bound);
}

[[gnu::target_clones("popcnt", "default")]] quint64 Objective::restWorkSettled(int a, int b, int q, quint64 days, float bound) const
{
    if (!quick_ || !screen_ || !(bound < std::numeric_limits<float>::infinity()) || a == b || a < 1 || b < 1 ||
        a > M_ || b > M_ || q < 1 || q > D_ || empty())
        return 0;
    days &= ((quint64{2} << D_) - 1) & ~quint64{1} & ~(quint64{1} << q);
    if (days == 0) return 0;
    refresh();
    // A day c on which a works and b rests is bounded here as the first
    // bound of a trial bounds it, the parts that stay over the list taken
    // once: a's single days after each such exchange (kept while a's row and
    // the sums stay: the partners of one rest day come one after the
    // other), the changes on q, and the kind columns as a gives each kind
    // away on c.
    const quint64 qb = quint64{1} << q;
    const quint64 ra = rest_[static_cast<size_t>(a)], rb = rest_[static_cast<size_t>(b)];
    const quint64 batch = days & ~ra & rb;
    quint64 settled = 0;
    if (batch != 0) {
        const bool flip = ((ra ^ rb) & qb) != 0;
        const quint64 fa = flip ? ra ^ qb : ra, fb = flip ? rb ^ qb : rb;
        if (rowA_.m != a || rowA_.row != fa || rowA_.gen != gen_) {
            rowA_.m = a;
            rowA_.row = fa;
            rowA_.gen = gen_;
            const qint32 w0 = singleW_[static_cast<size_t>(a)], r0 = singleR_[static_cast<size_t>(a)];
            for (int c = 1; c <= D_; ++c) {
                const quint64 f = fa ^ (quint64{1} << c);
                const quint64 lone = (f ^ (f << 1)) & (f ^ (f >> 1)) & tested_;
                const int dw = bitCount(lone & ~f) - w0, dr = bitCount(lone & f) - r0;
                rowA_.w[static_cast<size_t>(c)] = static_cast<qint8>(dw);
                rowA_.r[static_cast<size_t>(c)] = static_cast<qint8>(dr);
                rowA_.moves[static_cast<size_t>(c)] = singleMoves(dw, dr);
                rowA_.caps[static_cast<size_t>(c)] = singleCaps(dw, dr);
            }
        }
        const size_t ia = at(a, 0), ib = at(b, 0);
        // The lowest changes of a group's columns when a's counts change by net.
        const auto netFall = [&](const Net& net, bool holidays) {
            double x = 0;
            addFall(net, ia, ib, holidays, x);
            return x;
        };
        // The changes on q, as a trial counts them.
        const Array2<qint32>& t = r_->Time_Table;
        Net workQ, holQ;
        addDayChange(t(a, q), t(b, q), q, workQ, holQ);
        const auto units = [](const Net& net) {
            int n = 0;
            for (int k = 0; k < net.n; ++k) n += std::abs(net.delta[k]);
            return n;
        };
        // The kind columns' fall is never below their cap: on c a gives one
        // kind away more than on q.
        const double capWork = static_cast<double>(units(workQ) + 1) * capKind_;
        // The holiday part when c changes no holiday column, exactly.
        const double fixed = holQ.n == 0 ? 0.0 : netFall(holQ, true);
        // The holiday part when c changes the holiday columns hc and hb, as
        // first asked (a few pairs come again and again).
        std::array<int, 8> pairKey;
        pairKey.fill(-1);
        std::array<double, 8> pairFall{};
        // The kind columns' part by the kind a gives away on c, as first asked.
        std::array<double, 64> give;
        quint64 given = 0;
        const double now = score_;
        const double vW = wd_[weight::単勤分散_今期], vR = wd_[weight::単休分散_今期];
        const qint32 wa0 = singleW_[static_cast<size_t>(a)], ra0 = singleR_[static_cast<size_t>(a)];
        const qint32 wb0 = singleW_[static_cast<size_t>(b)], rb0 = singleR_[static_cast<size_t>(b)];
        // The single days' column when a's count x0 moves by dx and b's y0 by dy.
        const auto singlesFall = [&](const Col& col, qint32 x0, int dx, qint32 y0, int dy, double w, double inv) {
            const auto sq = [](qint64 v) { return v * v; };
            const qint64 sumSq = col.q + sq(x0 + dx) - sq(x0) + sq(y0 + dy) - sq(y0);
            return fallSingle(col, col.s + dx + dy, sumSq, dx * dx + dy * dy, w, inv);
        };
        // A stricter form of the first bound's test (lowSettles), cheaper: its
        // margins cover every rounding allowance there (|low| is at most
        // |now| + |moves| + |fall|), so what it settles that test settles too.
        const double need = static_cast<double>(bound) - now + 2.1e-5 * std::fabs(now) + 1.1e-6;
        const auto surely = [&](double moves, double fall) {
            return moves + fall - 1.1e-5 * (std::fabs(moves) - fall) >= need;
        };
        // A day is settled when the first bound settles its trial: the
        // single days' totals moved and every column at its lowest change.
        // Each lower bound below only lowers that bound further (a column's
        // lowest change is never below its cap), so a day settled with one
        // is settled exactly, and the day's verdict is the last test's.
        for (quint64 left = batch; left != 0; left &= left - 1) {
            const int c = std::countr_zero(left);
            const quint64 cb = quint64{1} << c;
            const quint64 f = fb ^ cb;
            const quint64 lone = (f ^ (f << 1)) & (f ^ (f >> 1)) & tested_;
            const int dwA = rowA_.w[static_cast<size_t>(c)], drA = rowA_.r[static_cast<size_t>(c)];
            const int dwB = bitCount(lone & ~f) - wb0, drB = bitCount(lone & f) - rb0;
            // The single days' totals moved, by a's part and b's (a sum of
            // another rounding order bounds as soundly).
            const double moves = rowA_.moves[static_cast<size_t>(c)] + singleMoves(dwB, drB);
            const bool hol = holiday_[static_cast<size_t>(c)] != 0;
            // The single days' columns at their caps (a change of length
            // sqrt(x² + y²) is at most |x| + |y| long).
            const double capSingles = rowA_.caps[static_cast<size_t>(c)] + singleCaps(dwB, drB);
            // Off holidays the kind columns at their cap settle most days the
            // single days make worse; on holidays the two holiday columns'
            // cap is too loose to, and their part is taken at once.
            if (!hol && surely(moves, fixed - capWork - capSingles)) {
                settled |= cb;
                continue;
            }
            // a's shift on c goes to b, b's rest to a.
            int wc = 0, hc = 0;
            kinds(t(a, c), wc, hc);
            const size_t k = static_cast<size_t>(wc);
            if (!(given & (quint64{1} << k))) {
                Net net = workQ;
                if (wc != 0) net.add(wc, -1);
                give[k] = netFall(net, false);
                given |= quint64{1} << k;
            }
            double fall = give[k];
            int wb = 0, hb = hc;
            if (hol) kinds(t(b, c), wb, hb);
            if (hb != hc) {
                const int key = hc * 64 + hb;
                const size_t slot = static_cast<size_t>(hc * 5 + hb) & 7;
                if (pairKey[slot] != key) {
                    Net net = holQ;
                    net.add(hc, -1);
                    net.add(hb, 1);
                    pairKey[slot] = key;
                    pairFall[slot] = netFall(net, true);
                }
                fall += pairFall[slot];
            } else {
                fall += fixed;
            }
            if (surely(moves, fall - capSingles)) {
                settled |= cb;
                continue;
            }
            double singles = 0;
            if (dwA != 0 || dwB != 0) singles += singlesFall(sw_, wa0, dwA, wb0, dwB, vW, fallInvSW_);
            if (drA != 0 || drB != 0) singles += singlesFall(sr_, ra0, drA, rb0, drB, vR, fallInvSR_);
            // Settled too when nothing comes down (see firstSettles).
            if (lowSettles(moves, fall + singles, bound) ||
                (fall + singles == 0 && dwA + dwB >= 0 && drA + drB >= 0 && bound <= now))
                settled |= cb;
        }
    }
    for (quint64 left = days & ~batch; left != 0; left &= left - 1) {
        const int c = std::countr_zero(left);
        if (firstBoundSettles(a, b, q, c, bound)) settled |= quint64{1} << c;
    }
    return settled;
}

[[gnu::target_clones("popcnt", "default")]] bool Objective::firstBoundSettles(int a, int b, int q, int c, float bound) const
{
    return trial<true>(a, b, q, c, bound) >= bound;
}

[[gnu::always_inline]] inline Objective::Singles Objective::singlesAfter(quint64 rest, qint32 w0, qint32 r0, quint64 moved) const
{
    Singles sg{sw_.s, sw_.q, sr_.s, sr_.q, 0, 0};
    if (moved != 0) addSingles(sg, rest, w0, r0, moved);
    return sg;
}

[[gnu::always_inline]] inline void Objective::addSingles(Singles& sg, quint64 rest, qint32 w0, qint32 r0, quint64 moved) const
{
    if (moved == 0) return;
    const quint64 f = rest ^ moved;
    const quint64 lone = (f ^ (f << 1)) & (f ^ (f >> 1)) & tested_;
    const qint32 w = bitCount(lone & ~f), r = bitCount(lone & f);
    const auto add = [](qint64& s, qint64& q, qint64 before, qint64 delta) {
        s += delta;
        q += (before + delta) * (before + delta) - before * before;
    };
    if (w != w0) add(sg.ws, sg.wq, w0, w - w0);
    if (r != r0) add(sg.rs, sg.rq, r0, r - r0);
    sg.w2 += (w - w0) * (w - w0);
    sg.r2 += (r - r0) * (r - r0);
}

// The first bound of a trial whose nets and single days after it are
// given: true when it is surely not below bound.
[[gnu::always_inline]] inline bool Objective::firstSettles(int a, int b, const Net& work, const Net& hol, bool moved, const Singles& sg,
                                    float bound) const
{
    // A bound without a deviation. The single days' totals move by whole
    // numbers. A column's deviation sqrt(V)/M, V = M·Σx² − (Σx)² a whole
    // number, moves by (sqrt(V + ΔV) − sqrt(V))/M: not below 0 when ΔV >= 0
    // and not below ΔV/(M·sqrt(V)) when ΔV < 0 (the root is concave), and
    // never by more than the length of the column's change over sqrt(M)
    // (the standard deviation is the length of the column less its mean,
    // over sqrt(M)). A kind's or a holiday column's change is +n for one
    // member and -n for the other: the sum stays, ΔV = M·Δ(Σx²), and the
    // length is n·sqrt(2). When even the lowest score so allowed is surely
    // not below the bound, neither is the estimate below, which is then
    // not taken.
    if (!moved && bound == score_) {
        // No single day moves and the bound is the score: the first bound
        // cannot settle it (nothing rises), but whole numbers alone tell
        // whether any column comes down (see below).
        return (work.n == 0 || !anyFalls(work, a, b, false)) && (hol.n == 0 || !anyFalls(hol, a, b, true));
    }
    const size_t ia = at(a, 0), ib = at(b, 0);
    double fall = 0;  // the weighted lowest changes, at most 0
    if (work.n != 0) addFall(work, ia, ib, false, fall);
    if (hol.n != 0) addFall(hol, ia, ib, true, fall);
    double moves = 0;
    if (moved) {
        moves = wd_[weight::単勤総数_今期] * static_cast<double>(sg.ws - sw_.s) +
                wd_[weight::単休総数_今期] * static_cast<double>(sg.rs - sr_.s);
        fall += fallSingle(sw_, sg.ws, sg.wq, sg.w2, wd_[weight::単勤分散_今期], fallInvSW_);
        fall += fallSingle(sr_, sg.rs, sg.rq, sg.r2, wd_[weight::単休分散_今期], fallInvSR_);
    }
    if (lowSettles(moves, fall, bound)) return true;
    // Nothing comes down: no column the exchange touches (each lowest
    // change is exactly 0 then) and neither total of single days. Every
    // step from a column to the score is monotone with no weight below 0,
    // so the score cannot end below the one it has, in Single as in exact
    // numbers.
    return fall == 0 && sg.ws >= sw_.s && sg.rs >= sr_.s && bound <= score_;
}

[[gnu::target_clones("popcnt", "default")]] void Objective::sameDaySettled(int a, int d, const int* partners, int n, float bound, char* settled) const
{
    std::fill(settled, settled + std::max(n, 0), char{0});
    if (!quick_ || !screen_ || !(bound < std::numeric_limits<float>::infinity()) || a < 1 || a > M_ || d < 1 ||
        d > D_ || empty())
        return;
    refresh();
    const Array2<qint32>& t = r_->Time_Table;
    const qint32 sa = t(a, d);
    const quint64 dayBit = quint64{1} << d;
    const quint64 ra = rest_[static_cast<size_t>(a)];
    // a's part of the single days when its rest on d flips, the same for
    // every partner that flips it.
    const Singles flipA = singlesAfter(ra, singleW_[static_cast<size_t>(a)], singleR_[static_cast<size_t>(a)], dayBit);
    const Singles none = singlesAfter(ra, 0, 0, 0);
    // a's nets by the partner's shift, as first asked.
    std::array<Net, 32> netW, netH;
    quint32 known = 0;
    for (int i = 0; i < n; ++i) {
        const int b = partners[i];
        if (b < 1 || b > M_ || b == a) continue;
        const qint32 sb = t(b, d);
        Net work, hol;
        const Net* w = &work;
        const Net* h = &hol;
        if (sb >= 0 && sb <= 31) {
            const size_t k = static_cast<size_t>(sb);
            if (!(known & (1u << k))) {
                netW[k] = Net{};
                netH[k] = Net{};
                addDayChange(sa, sb, d, netW[k], netH[k]);
                known |= 1u << k;
            }
            w = &netW[k];
            h = &netH[k];
        } else {
            addDayChange(sa, sb, d, work, hol);
        }
        const quint64 rb = rest_[static_cast<size_t>(b)];
        const bool moved = ((ra ^ rb) & dayBit) != 0;
        Singles sg = moved ? flipA : none;
        if (moved) addSingles(sg, rb, singleW_[static_cast<size_t>(b)], singleR_[static_cast<size_t>(b)], dayBit);
        settled[i] = firstSettles(a, b, *w, *h, moved, sg, bound) ? 1 : 0;
    }
}

// A trial on arguments already checked and the terms refreshed. The first
// bound only (firstOnly): the bound when it settles the trial, else -inf.
// Always inlined into its callers, so that their versions built for
// processors that count bits count this one's bits with the instruction
// too (a copy of its own would be built for every processor alike).
template <bool firstOnly, bool firstTaken>
[[gnu::always_inline]] inline float Objective::trial(int a, int b, int d1, int d2, float bound) const
{
    // The net changes of the two members' counts: a gives away its cell
    // and takes b's, b the other way round, on each day.
    Net work, hol;
    const Array2<qint32>& t = r_->Time_Table;
    for (const int d : {d1, d2})
        if (d != 0) addDayChange(t(a, d), t(b, d), d, work, hol);
    // Single days, counted over each row from its rest days after the exchange.
    const quint64 ra = rest_[static_cast<size_t>(a)], rb = rest_[static_cast<size_t>(b)];
    const quint64 moved = (ra ^ rb) & ((quint64{1} << d1) | (d2 != 0 ? quint64{1} << d2 : 0));
    Singles sg = singlesAfter(ra, singleW_[static_cast<size_t>(a)], singleR_[static_cast<size_t>(a)], moved);
    addSingles(sg, rb, singleW_[static_cast<size_t>(b)], singleR_[static_cast<size_t>(b)], moved);
    const ColAfter sw{0, sg.ws, sg.wq}, sr{0, sg.rs, sg.rq};
    if (screen_ && bound < std::numeric_limits<float>::infinity()) {
        if constexpr (!firstTaken)
            if (firstSettles(a, b, work, hol, moved != 0, sg, bound)) return bound;
        if constexpr (firstOnly) return -std::numeric_limits<float>::infinity();
        // The score after the exchange, estimated in double from the
        // changes of the touched columns alone. The score itself is the
        // same sums rounded to Single at each term and each addition, so it
        // lies within a few millionths of the estimate (all weights are at
        // least 0, so no sum cancels): an estimate clearly at or above the
        // bound proves the score is too.
        const double width = K_ + 1;
        const double* dv1 = dv_.data();
        const double* dv2 = dv1 + static_cast<size_t>(width);
        const double* dh1 = dv2 + static_cast<size_t>(width);
        const double* dh2 = dh1 + static_cast<size_t>(width);
        const size_t ia = at(a, 0), ib = at(b, 0);
        // The deviations' changes of the two columns (this period and
        // cumulative) of the k-th change of net (inlined as before the
        // trial itself was).
        const auto change = [&](const Net& net, int k, bool holidays, double& g1,
                                double& g2) __attribute__((always_inline)) {
            g1 = g2 = 0;
            const int d = net.delta[k];
            if (d == 0) return;
            const size_t p = static_cast<size_t>(net.pos[k]);
            const size_t i = ia + p, j = ib + p;
            const std::vector<qint32>& now = holidays ? hol_ : cnt_;
            const std::vector<qint64>& past = holidays ? holPast_ : past_;
            const Col& y1 = (holidays ? h1_ : c1_)[p];
            const Col& y2 = (holidays ? h2_ : c2_)[p];
            ColAfter x1{0, y1.s, y1.q}, x2{0, y2.s, y2.q};
            GroupAfter::add(x1, now[i], d);
            GroupAfter::add(x2, now[i] + past[i], d);
            GroupAfter::add(x1, now[j], -d);
            GroupAfter::add(x2, now[j] + past[j], -d);
            g1 = deviation(x1.s, x1.q, M_) - (holidays ? dh1 : dv1)[p];
            g2 = deviation(x2.s, x2.q, M_) - (holidays ? dh2 : dv2)[p];
        };
        double k1 = 0, k2 = 0, p1 = 0, p2 = 0, e1 = 0, e2 = 0;
        for (int k = 0; k < work.n; ++k) {
            double g1 = 0, g2 = 0;
            change(work, k, false, g1, g2);
            const size_t p = static_cast<size_t>(work.pos[k]);
            k1 += g1 * kindW_[p];
            k2 += g2 * kindW_[p];
            if (no_[p] == w_[weight::優先勤務]) {
                p1 += g1 * kindW_[p];
                p2 += g2 * kindW_[p];
            }
        }
        for (int k = 0; k < hol.n; ++k) {
            double g1 = 0, g2 = 0;
            change(hol, k, true, g1, g2);
            e1 += g1;
            e2 += g2 * (hol.pos[k] == 0 ? K_ : 1);
        }
        double sum = perK_[0] * k1 + perK_[1] * k2 + perK_[2] * p1 + perK_[3] * p2;
        sum += wd_[weight::休日勤務_今期] * e1 + perK_[4] * e2;
        if (moved != 0) {
            sum += wd_[weight::単勤総数_今期] * static_cast<double>(sw.s - sw_.s) +
                      wd_[weight::単休総数_今期] * static_cast<double>(sr.s - sr_.s) +
                      wd_[weight::単勤分散_今期] * (deviation(sw.s, sw.q, M_) - dev(sw_)) +
                      wd_[weight::単休分散_今期] * (deviation(sr.s, sr.q, M_) - dev(sr_));
        }
        const double now = score_, after = now + sum;
        if (after - 1e-5 * (std::fabs(now) + std::fabs(after)) - 1e-6 >= static_cast<double>(bound)) return bound;
    }
    std::array<float, 11> terms = t_;
    const bool workChanged = part(work, a, b, false, terms);
    const bool holChanged = part(hol, a, b, true, terms);
    if (moved != 0) {
        terms[7] = static_cast<qint16>(sw.s);
        terms[9] = static_cast<float>(memoDev(sw.s, sw.q));
        terms[8] = static_cast<qint16>(sr.s);
        terms[10] = static_cast<float>(memoDev(sr.s, sr.q));
    } else if (!workChanged && !holChanged) {
        return total(t_);
    }
    return total(terms);
}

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
