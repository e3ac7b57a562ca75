#pragma once
// Both sides of a ratio timed in turn in one loop: each iteration runs every
// side once, so a quiet or a busy spell of the machine falls on all of them
// alike, and the figure is the median of the iterations' own ratios. The
// benchmark's time is the first side's (manual time); each side's median
// time (in us) and the median ratio of the first side's time over each
// later side's are counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// <chrono> does not compile with the GBK execution charset (its "µs").
inline double Seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Side {
    std::string name;               // its counter is "<name>_us"
    std::function<void()> run;      // timed
    std::function<void()> prepare;  // before each run, not timed (may be empty)
};

// Runs the sides in turn at every iteration. ratios[k] names the counter of
// the median of side 0's time over side k + 1's.
inline void TimeInTurn(benchmark::State& state, const std::vector<Side>& sides, const std::vector<std::string>& ratios)
{
    std::vector<std::vector<double>> times(sides.size()), r(ratios.size());
    std::vector<double> t(sides.size());
    for (auto _ : state) {
        for (size_t k = 0; k < sides.size(); ++k) {
            if (sides[k].prepare) sides[k].prepare();
            const double t0 = Seconds();
            sides[k].run();
            t[k] = Seconds() - t0;
            times[k].push_back(t[k]);
        }
        for (size_t k = 0; k < ratios.size() && k + 1 < sides.size(); ++k)
            if (t[k + 1] > 0) r[k].push_back(t[0] / t[k + 1]);
        state.SetIterationTime(t[0]);
    }
    for (size_t k = 0; k < sides.size(); ++k) state.counters[sides[k].name + "_us"] = Median(times[k]) * 1e6;
    for (size_t k = 0; k < ratios.size(); ++k) state.counters[ratios[k]] = Median(r[k]);
}

// A copy of a w x h frame's pixels: what a full repaint is measured against.
inline Side CopyOfAFrame(int w, int h)
{
    auto from = std::make_shared<std::vector<uint32_t>>(size_t(w) * size_t(h), 0xFF336699u);
    auto to = std::make_shared<std::vector<uint32_t>>(from->size());
    return {"copy",
            [from, to] {
                std::memcpy(to->data(), from->data(), from->size() * sizeof(uint32_t));
                benchmark::DoNotOptimize(to->data());
                benchmark::ClobberMemory();
            },
            nullptr};
}

} // namespace bench
