#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

// Percentiles of latency samples in milliseconds, printed one line a measure.
namespace tolva::bench {

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
    std::size_t n = 0;
};

inline Stats stats(std::vector<double> samples) {
    Stats s;
    s.n = samples.size();
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = samples.back();
    return s;
}

inline void print(const char* name, const Stats& s) {
    std::printf("%-34s n=%-4zu p50=%7.3f ms  p99=%7.3f ms  max=%7.3f ms\n", name, s.n, s.p50, s.p99, s.max);
}

}  // namespace tolva::bench
