// Two sides of a comparison measured fairly: round after round, with the side that goes first
// changing every round, and the median of each side's rounds reported with the ratio, the aim and
// whether the aim is met.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace kalvora::bench
{

inline constexpr int leastRounds = 5;

struct Medians {
    double ours = 0; // nanoseconds
    double raw = 0;
    double ratio() const { return raw > 0 ? ours / raw : 0; }
};

// Runs `ours` and `raw` once each per round for `rounds` rounds (at least leastRounds), ours first in
// the even rounds and raw first in the odd ones; the median time of each.
Medians alternate(const std::function<void()> &ours, const std::function<void()> &raw,
                  int rounds = leastRounds);

// The median of `values` (which it sorts).
double median(std::vector<double> &values);

// "  label  ours X ms  raw Y ms  ratio R (aim <= A) met" for a time ratio that must stay at most `aim`.
void printAtMost(const char *label, const Medians &m, double aim);
// The same for a speed ratio (raw time / our time) that must reach at least `aim`.
void printAtLeast(const char *label, const Medians &m, double aim);

inline double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed());
}

inline double median(std::vector<double> &values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline Medians alternate(const std::function<void()> &ours, const std::function<void()> &raw, int rounds)
{
    rounds = std::max(rounds, leastRounds);
    std::vector<double> oursTimes, rawTimes;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            oursTimes.push_back(timed(ours));
            rawTimes.push_back(timed(raw));
        } else {
            rawTimes.push_back(timed(raw));
            oursTimes.push_back(timed(ours));
        }
    }
    return {median(oursTimes), median(rawTimes)};
}

inline void printAtMost(const char *label, const Medians &m, double aim)
{
    const double ratio = m.ratio();
    std::printf("  %-34s ours %9.2f ms  raw %9.2f ms  ratio %.2f (aim <= %.2f) %s\n", label, m.ours / 1e6,
                m.raw / 1e6, ratio, aim, ratio <= aim ? "met" : "not met");
    std::fflush(stdout);
}

inline void printAtLeast(const char *label, const Medians &m, double aim)
{
    const double speed = m.ours > 0 ? m.raw / m.ours : 0;
    std::printf("  %-34s ours %9.2f ms  raw %9.2f ms  speed ratio %.2f (aim >= %.2f) %s\n", label,
                m.ours / 1e6, m.raw / 1e6, speed, aim, speed >= aim ? "met" : "not met");
    std::fflush(stdout);
}

} // namespace kalvora::bench
