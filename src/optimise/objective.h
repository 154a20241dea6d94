// The objective of the optimiser: one score for a roster, the weighted sum
// of how unevenly the shifts, the holiday duty and the isolated single days
// are spread over the members. Lower is fairer.
//
// One number rule for every evaluation: each deviation is taken from its
// column's whole-number sum and sum of squares (64-bit) as
// sqrt(M·Σx² − (Σx)²) / M in double; a term is rounded to Single where it
// is added to the score, and the running score is rounded to Single after
// every addition. The full evaluation and the incremental one below share
// that code, so they give the same Single bit for bit.
//
// Objective keeps those sums for one roster and updates them for an
// exchange of two cells (O(1) in members and days), so a move scores a
// trial exchange without a pass over the grid. Terms:
//   T1 per-kind deviation, this period       T2 the same, cumulative
//   T3 priority shift, this period (×倍率)   T4 the same, cumulative
//   T5 holiday duty, this period             T6 the same, cumulative
//   T7 single work days, total               T8 single rest days, total
//   T9 deviation of single work days         T10 deviation of single rest days
#pragma once

#include "engine/engine_types.h"
#include "model/creation_conditions.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

namespace ros {

// T1..T10 (index 0 unused) as the term functions return them (T3 and T4
// already multiplied by their factors), and the score.
struct ObjectiveTerms {
    std::array<float, 11> t{};
    float score = 0;
};

class Objective {
public:
    Objective() = default;
    explicit Objective(const Problem& p, const Roster& r) { reset(p, r); }

    // Count everything afresh from the grid (days 1..Day_Cnt, day 0 for the
    // single-day test when the problem's Sw_初期値使用 is on).
    void reset(const Problem& p, const Roster& r);

    float score() const;
    ObjectiveTerms terms() const;

    // Exchange the cells of a and b on d with 勤務入替 and update the sums
    // by what the two cells touch. The cells must already be the ones the
    // objective counted. Arguments outside the roster: 勤務入替 decides and
    // the sums are counted afresh.
    void exchange(const Problem& p, Roster& r, int a, int b, int d);
    // The cells of a and b on d1, and on d2 when d2 is not 0, have been
    // exchanged in the roster (勤務入替) since the sums were counted: bring
    // the sums to the roster as it stands. Exchanging the same cells back
    // and calling it again restores the sums, so a trial made and checked
    // on the bare roster is scored without making it a second time.
    void exchanged(const Problem& p, const Roster& r, int a, int b, int d1, int d2 = 0);
    // The score the roster would have with the cells of a and b exchanged
    // on d1, and on d2 when d2 is not 0, nothing changed: the same Single,
    // bit for bit, as exchanging them, telling exchanged() and asking
    // score(). Only the columns the exchange touches are taken again, the
    // other terms are the ones last taken. For rows 1..M, days 1..D and
    // quick(); otherwise (and for a = b or d1 = d2) the score as it stands.
    // With a bound, a trial whose score is surely not below it gives the
    // bound itself, found from an estimate without taking the terms.
    // firstTaken: that first bound was already asked against the same
    // bound and did not settle the trial (restWorkSettled left its day), so
    // it is not asked again; the score is the same either way.
    float trialScore(int a, int b, int d1, int d2 = 0, float bound = std::numeric_limits<float>::infinity(),
                     bool firstTaken = false) const;
    // The days c of days (bit c for day c) whose trial of a and b on q and
    // c, trialScore(a, b, q, c, bound), surely scores not below bound by
    // its first, cheap bound alone: one pass over a day list in place of a
    // call for each day. Without quick(), with a negative weight or an
    // infinite bound, none.
    quint64 restWorkSettled(int a, int b, int q, quint64 days, float bound) const;
    // settled[i] (of n) set when the trial of a and partners[i] on day d,
    // trialScore(a, partners[i], d, 0, bound), surely scores not below
    // bound by its first, cheap bound alone; otherwise cleared. One call
    // for a member's partners on a day; without quick(), with a negative
    // weight or an infinite bound, none is set.
    void sameDaySettled(int a, int d, const int* partners, int n, float bound, char* settled) const;
    // Trials and rest days are at hand: the days 0..D fit in 64 bits.
    bool quick() const { return quick_; }
    // The days 0..D on which member m rests as counted (bit d for day d);
    // 0 without quick() or for a row outside 1..M.
    quint64 restDays(int m) const
    {
        return m >= 1 && m <= M_ && quick_ ? rest_[static_cast<size_t>(m)] : 0;
    }

    // The term functions, from the sums held.
    float perKind(bool cumulative, qint32 kind) const;  // T1 / T2 before weighting; kind <= 0 for all
    float priority(bool cumulative) const;               // T3 / T4
    float holiday(bool cumulative) const;                // T5 / T6 before weighting
    qint16 singleTotal(bool work) const;                 // T7 / T8 before weighting
    float singleDeviation(bool work) const;              // T9 / T10 before weighting

    bool empty() const { return M_ * K_ <= 0; }

private:
    // A column's sum and sum of squares, and its deviation as last taken
    // (a score asks again only of the columns an exchange changed).
    struct Col {
        qint64 s = 0, q = 0;
        mutable double dev = 0;
        mutable bool fresh = false;
    };
    static void add(Col& c, qint64 before, qint64 delta)
    {
        c.s += delta;
        c.q += (before + delta) * (before + delta) - before * before;
        c.fresh = false;
    }
    double dev(const Col& c) const;
    // The groups of columns a term reads; a term is taken again only after
    // a column of its group changed.
    enum Group : unsigned { kC1 = 1, kC2 = 2, kH1 = 4, kH2 = 8, kSW = 16, kSR = 32, kAll = 63 };
    void refresh() const;
    template <class Dev> float kindTerm(const Dev& devOf, qint32 kind) const;
    template <class Dev> float listTerm(const Dev& devOf, const std::vector<int>& positions) const;
    template <class Dev> void kindTerms(const Dev& devOf, bool cumulative, float& t, float& prio) const;
    template <class Dev> float holTerm(const Dev& devOf, bool cumulative) const;
    float total(const std::array<float, 11>& t) const;
    // The counted work kind's position (0 for none) and the holiday column of shift s.
    void kinds(qint32 s, int& work, int& pos) const;
    void cell(int m, int d, qint32 s, int sign);
    void moveSingles(int m, int work, int rest);
    void singlesWindow(int a, int b, const int* days, int n);
    bool restAt(int m, int d) const;
    bool restOf(qint32 s) const;
    size_t at(int m, int i) const { return static_cast<size_t>(m) * static_cast<size_t>(K_ + 1) + static_cast<size_t>(i); }

    const Problem* p_ = nullptr;
    const Roster* r_ = nullptr;
    int M_ = 0, D_ = 0, K_ = 0, first_ = 2;
    std::array<qint32, 18> w_{};
    std::array<double, 18> wd_{};       // the same weights as doubles, for the score
    std::array<char, 32> restSmall_{};  // rest test of shift numbers 0..31
    std::array<int, 32> workPos_{};     // by shift number 0..31: the counted work kind's position, or 0
    std::array<int, 32> holPos_{};      // by shift number 0..31: the holiday column (0 for no kind)
    std::vector<char> holiday_;         // by day 0..D: a holiday
    std::vector<qint32> no_;        // by position: shift number
    std::vector<double> kindW_;     // by position: Type_Weight
    std::vector<char> workKind_;    // by position: not a rest kind
    std::vector<qint32> cnt_;       // (m, position) work days of the period
    std::vector<qint64> past_;      // (m, position) past counts (cumulative term)
    std::vector<qint32> hol_;       // (m, position 0..K) holiday cells
    std::vector<qint64> holPast_;   // (m, position 0..K)
    std::vector<qint32> singleW_, singleR_;  // by member
    std::vector<Col> c1_, c2_, h1_, h2_;     // by position
    Col sw_, sr_;
    std::vector<quint64> rest_;              // by member: rest days 0..D as bits (quick_)
    quint64 tested_ = 0;                     // the days the single-day test reads the middle of
    bool quick_ = false;
    // The deviations a trial asks for, by their sums: a trial changes a
    // column by one member's count, so the same few sums come again and
    // again. Direct-mapped; q = -1 marks an empty slot.
    struct DevMemo {
        qint64 s = 0, q = -1;
        double dev = 0;
    };
    mutable std::vector<DevMemo> memo_;
    double memoDev(qint64 s, qint64 q) const;
    // What a trial exchange does to a's counts, by position: at most four
    // positions over two days. b's change is the opposite: b takes what a
    // gives away and gives what a takes.
    struct Net {
        int n = 0;
        int pos[4], delta[4];
        void add(int p, int d);
    };
    // A group's terms after a trial, by the changed columns' positions and
    // sums, while no count changed (gen_).
    struct GroupMemo {
        quint64 gen = ~quint64{0};
        int n = 0;
        int pos[4]{};
        qint64 s[4]{}, q[4]{};
        float t[2]{};
    };
    mutable std::vector<GroupMemo> groupMemo_;  // by group 0..3, then slot
    quint64 gen_ = 0;  // counts every change of a count
    bool part(const Net& net, int a, int b, bool holidays, std::array<float, 11>& terms) const;
    // Inlined into each caller (see the definition).
    template <bool firstOnly, bool firstTaken = false>
    [[gnu::always_inline]] float trial(int a, int b, int d1, int d2, float bound) const;
    // trial<true>(a, b, q, c, bound) >= bound, for the days a day list
    // leaves to one trial each: a function of its own (with its version for
    // processors that count bits), so that the list's loop stays lean.
    bool firstBoundSettles(int a, int b, int q, int c, float bound) const;
    std::vector<int> workList_;              // the counted work kinds' positions, ascending
    std::vector<int> prioList_;              // those of the priority kind
    mutable std::vector<double> dv_;         // (group 0..3, position 0..K): deviations as last taken
    mutable std::array<float, 11> t_{};      // T1..T10 as last taken
    mutable float score_ = 0;                // their score
    bool screen_ = false;                    // trials may be estimated first (no weight below 0)
    std::array<double, 5> perK_{};           // the estimate's weights of T1, T2, T3, T4 and T6 sums
    double invRootM_ = 0;                    // 1 / sqrt(M), the bound before the estimate
    std::vector<double> fallW_;              // (group 0..3, position 0..K): a deviation's weight in the bound
    std::vector<double> fallCap_;            // the same: the most one unit of change moves it, weighted
    double capKind_ = 0, capHol_ = 0;        // the largest of a kind's, and of a holiday's, two columns together
    mutable std::vector<double> fallInv_;    // the same: 1/(M·deviation) as last taken, 0 for none
    mutable double fallInvSW_ = 0, fallInvSR_ = 0;  // 1/(M²·deviation) of the single days
    double fallOf(size_t i, qint64 dq, int n) const;
    // Adds to fall the lowest weighted changes of the kind columns (or the
    // holiday columns) when the member at row ia gains net and the one at
    // row ib loses it.
    void addFall(const Net& net, size_t ia, size_t ib, bool holidays, double& fall) const;
    // Adds to work and hol a's net changes when a gives shift sa on day d
    // and takes sb.
    void addDayChange(qint32 sa, qint32 sb, int d, Net& work, Net& hol) const;
    double fallSingle(const Col& c, qint64 s, qint64 q, int len2, double w, double inv) const;
    // Whether addFall would find any column coming down when a's counts
    // change by net and b's the other way, from whole numbers alone.
    bool anyFalls(const Net& net, int a, int b, bool holidays) const;
    template <class F> void eachSwing(const Net& net, size_t ia, size_t ib, bool holidays, F&& f) const;
    bool lowSettles(double moves, double fall, float bound) const;
    // The single days' two columns (sums and sums of squares) after a
    // trial, and the squared lengths of their changes.
    struct Singles {
        qint64 ws, wq, rs, rq;
        int w2, r2;
    };
    // The columns as counted, with the change of a member whose rest days
    // are rest and whose single days are w0 and r0 when the days moved flip.
    Singles singlesAfter(quint64 rest, qint32 w0, qint32 r0, quint64 moved) const;
    void addSingles(Singles& sg, quint64 rest, qint32 w0, qint32 r0, quint64 moved) const;
    bool firstSettles(int a, int b, const Net& work, const Net& hol, bool moved, const Singles& sg, float bound) const;
    // Member m's single work and rest days changed when its rest days
    // become row and then day c flips, for each c, while the sums stay as
    // counted at gen.
    struct RowSingles {
        int m = 0;
        quint64 row = 0;
        quint64 gen = ~quint64{0};
        std::array<qint8, 64> w{}, r{};
        std::array<double, 64> moves{}, caps{};  // singleMoves and singleCaps of w and r
    };
    mutable RowSingles rowA_;
    // The first bound's part of a member's single days changing by x work
    // and y rest days: the weighted totals moved, and the weighted caps of
    // the columns' deviations (one unit moves a deviation by at most
    // 1/sqrt(M)); taken from tables for |x|, |y| up to kSinglesSpan.
    static constexpr int kSinglesSpan = 8;
    static size_t singlesAt(int x, int y)
    {
        return static_cast<size_t>((x + kSinglesSpan) * (2 * kSinglesSpan + 1) + y + kSinglesSpan);
    }
    static bool inSpan(int x, int y) { return x >= -kSinglesSpan && x <= kSinglesSpan && y >= -kSinglesSpan && y <= kSinglesSpan; }
    double singleMoves(int x, int y) const
    {
        return inSpan(x, y) ? singleMoves_[singlesAt(x, y)]
                            : wd_[weight::単勤総数_今期] * x + wd_[weight::単休総数_今期] * y;
    }
    double singleCaps(int x, int y) const
    {
        return inSpan(x, y) ? singleCaps_[singlesAt(x, y)]
                            : invRootM_ * (wd_[weight::単勤分散_今期] * std::abs(x) + wd_[weight::単休分散_今期] * std::abs(y));
    }
    std::array<double, (2 * kSinglesSpan + 1) * (2 * kSinglesSpan + 1)> singleMoves_{}, singleCaps_{};
    mutable unsigned stale_ = kAll;          // groups changed since
};

// The score of the roster (0 when M × K is 0 or less); also stores each
// member's work-day shortfall against its plan in column 33 of Member_Sum.
float 分散値計算(const Problem& p, Roster& r, const RunContext& c, ObjectiveTerms* terms = nullptr);
// The score alone, the roster only read.
float 分散値計算(const Problem& p, const Roster& r);

// The term functions as the reports and the best-shift store show them,
// each counted afresh on p and r.
float 各勤務日数分散_今期(const Problem& p, const Roster& r, qint32 kind);
float 各勤務日数分散_累計(const Problem& p, const Roster& r, qint32 kind);
float 優先勤務分散_今期(const Problem& p, const Roster& r);
float 優先勤務分散_累計(const Problem& p, const Roster& r);
float 休日勤務分散_今期(const Problem& p, const Roster& r);
float 休日勤務分散_累計(const Problem& p, const Roster& r);
// Rest (shift number 0) by weekday; shown, never scored.
float 休み曜日分散_今期(const Problem& p, const Roster& r);
// kind "勤務": single work days; any other text: single rest days.
qint16 単勤単休総数(const Problem& p, const Roster& r, const QString& kind);
float 単勤単休分散(const Problem& p, const Roster& r, const QString& kind);

}  // namespace ros
