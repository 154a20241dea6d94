// Heap allocations counted for the benchmarks that must show that their
// inner loops allocate nothing: the program's operator new and delete are
// replaced. Include it in exactly one file of a benchmark program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace ros::bench {
inline std::atomic<long long> gAllocs{0};
// Allocations made so far by the program.
inline long long allocations() { return gAllocs.load(); }
}  // namespace ros::bench

void* operator new(std::size_t n)
{
    ++ros::bench::gAllocs;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
