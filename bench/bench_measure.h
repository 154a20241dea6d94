// What the plain benchmark programs share: the median of a run's figures,
// and the timing loop (one warm-up call, then n timed calls; prints the
// milliseconds per call).
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace ros::bench {

// The median of a run's figures (0 for none).
inline double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void measure(const char* what, int n, const std::function<void(int)>& fn, int width = 52)
{
    fn(0);  // warm up
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= n; ++i) fn(i);
    std::printf("%-*s %9.3f ms\n", width, what, double(t.nsecsElapsed()) / 1e6 / n);
}

}  // namespace ros::bench
