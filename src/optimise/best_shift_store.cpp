#include "optimise/best_shift_store.h"

#include "model/roster.h"
#include "model/run_context.h"

#include "common/not_built.h"
#include "model/model_state.h"

#include <charconv>
#include <cmath>

namespace ros {

namespace {

std::function<void()>& listOpener()
{
    static std::function<void()> open;
    return open;
}

}  // namespace

BestShiftStore& bestShiftStore()
{
    static BestShiftStore store;
    return store;
}

void ベストシフト初期化() { bestShiftStore() = BestShiftStore{}; }

QString BestShiftNumber(float v)
{
    if (!std::isfinite(v)) return QString::number(static_cast<double>(v));
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

QString BestShiftKey(qint32 priority, const BestShiftFields& f)
{
    switch (priority) {
    case 0: return QString::number(f[1].toDouble() + f[2].toDouble());
    case 1:
    case 2:
    case 3:
    case 4: return f[static_cast<size_t>(priority)];
    case 5: return f[20];
    default: return QString();
    }
}

QString BestShiftWarningText(const std::function<bool(int index)>& failedAt)
{
    QString text;
    const auto& checks = BestShiftChecks();
    for (int i = 0; i < static_cast<int>(checks.size()); ++i)
        if (failedAt(i)) text += QString::fromUtf8(checks[static_cast<size_t>(i)].label) + QStringLiteral(" / ");
    if (text.endsWith(QStringLiteral(" / "))) text.chop(3);
    return text;
}

QString BestShiftField(int k, int f)
{
    const BestShiftStore& st = bestShiftStore();
    if (k < 0 || k > st.BestShift_Cnt || f < 0 || f >= kBestShiftFields) return QString();
    return st.BestShift_List[static_cast<size_t>(k)][static_cast<size_t>(f)];
}

bool LoadBestShiftCells(int k)
{
    const BestShiftStore& st = bestShiftStore();
    if (k < 1 || k > st.BestShift_Cnt) return false;
    gModel.Time_Table = st.BestShift_Table[static_cast<size_t>(k)];
    return true;
}

void setBestShiftListOpener(std::function<void()> open) { listOpener() = std::move(open); }

void ShowBestShiftListWindow()
{
    if (listOpener())
        listOpener()();
    else
        NotBuilt(QStringLiteral("ベストシフトリスト"));
}

}  // namespace ros
