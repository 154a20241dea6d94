#include "common/random_series.h"

#include "common/state.h"
#include "platform/os/rnd.h"
#include "platform/os/vb.h"

#include <algorithm>
#include <utility>

namespace ros {

VbRandom& seriesGenerator()
{
    static VbRandom gen;
    return gen;
}

void RandomizeSeries()
{
    VbRandom& gen = seriesGenerator();
    const qint32 series = gRun.乱数系列;
    if (series >= 0) {
        gen.randomize();
    } else {
        gen.reset();
        gen.rnd(static_cast<float>(series));
    }
}

float MyRnd(qint32 arg)
{
    VbRandom& gen = seriesGenerator();
    if (gRun.乱数系列 < 0) return gen.rnd();
    return gen.rnd(arg > 0 ? static_cast<float>(arg) : 1.0f);
}

namespace {
template <class T>
void shuffle(std::vector<T>& v, qint32 n)
{
    if (v.empty()) return;
    n = std::min<qint32>(n, static_cast<qint32>(v.size()) - 1);
    if (n <= 0) return;
    for (qint32 k = 0; k < 2 * n; ++k) {
        qint32 a = 1 + static_cast<qint32>(vb::Int(static_cast<float>(n) * MyRnd(gRun.乱数系列)));
        qint32 b = 1 + static_cast<qint32>(vb::Int(static_cast<float>(n) * MyRnd(gRun.乱数系列)));
        a = std::clamp(a, 1, n);
        b = std::clamp(b, 1, n);
        std::swap(v[a], v[b]);
    }
}
}  // namespace

void Shuffle16(std::vector<qint16>& values, qint32 n) { shuffle(values, n); }
void Shuffle32(std::vector<qint32>& values, qint32 n) { shuffle(values, n); }

void RandomPermutation16(std::vector<qint16>& values, qint32 n)
{
    if (n <= 0) return;
    if (static_cast<qint32>(values.size()) < n + 1) values.resize(n + 1);
    for (qint32 i = 1; i <= n; ++i) values[i] = static_cast<qint16>(i);
    Shuffle16(values, n);
}

}  // namespace ros

