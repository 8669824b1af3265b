/*
 * Times two pieces of work in alternating order, so that neither always profits from running
 * second, and prints their medians against an aim. Times stay in nanoseconds until they are
 * printed as milliseconds.
 */
#include "support/rounds.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace kalvora::bench
{

namespace
{

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed());
}

} // namespace

double median(std::vector<double> &values)
{
    if (values.empty())
        return 0;
    // Sorted in place, so the caller's order is lost. For example, 9, 1, 4, 2 becomes 1, 2, 4, 9
    // and gives (2 + 4) / 2 = 3.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Medians alternate(const std::function<void()> &ours, const std::function<void()> &raw, int rounds)
{
    // A request for 3 rounds still runs 5.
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

void printAtMost(const char *label, const Medians &m, double aim)
{
    const double ratio = m.ratio();
    std::printf("  %-34s ours %9.2f ms  raw %9.2f ms  ratio %.2f (aim <= %.2f) %s\n", label, m.ours / 1e6,
                m.raw / 1e6, ratio, aim, ratio <= aim ? "met" : "not met");
    std::fflush(stdout);
}

void printAtLeast(const char *label, const Medians &m, double aim)
{
    // Inverse of ratio(): 10 ms raw against 5 ms ours gives 2.00. A zero time of ours gives 0
    // instead of a division by zero.
    const double speed = m.ours > 0 ? m.raw / m.ours : 0;
    std::printf("  %-34s ours %9.2f ms  raw %9.2f ms  speed ratio %.2f (aim >= %.2f) %s\n", label,
                m.ours / 1e6, m.raw / 1e6, speed, aim, speed >= aim ? "met" : "not met");
    std::fflush(stdout);
}

} // namespace kalvora::bench
