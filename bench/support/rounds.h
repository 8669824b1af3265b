// Two sides of a comparison measured fairly: round after round, with the side that goes first
// changing every round, and the median of each side's rounds reported with the ratio, the aim and
// whether the aim is met.
#pragma once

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

} // namespace kalvora::bench
