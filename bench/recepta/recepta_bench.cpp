// Expanding a pool of 100,000 prescription numbers, beside a bare loop that
// only writes the same 22-character strings into a list: time and memory ratios.
#include "prescriptions/recepta.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>

namespace
{

constexpr int kRepeats = 15;
const QString kFirst = QStringLiteral("1234000000000000000158");
const QString kLast = QStringLiteral("1234000000000010000050"); // counter 100,000

// Bytes the allocator has handed out and not yet taken back.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The least a loop can do to produce the list: no checks, digits written in place.
TLista_recept formatOnly(qint64 first, qint64 count)
{
    static constexpr int weights[] = {7, 9, 1, 3};
    TLista_recept numbers;
    numbers.reserve(count);
    for (qint64 c = first; c < first + count; ++c) {
        QString n(22, Qt::Uninitialized);
        QChar *out = n.data();
        out[0] = u'1';
        out[1] = u'2';
        out[2] = u'3';
        out[3] = u'4';
        qint64 v = c;
        for (int i = 19; i >= 4; --i, v /= 10)
            out[i] = QChar(static_cast<char16_t>(u'0' + v % 10));
        out[20] = u'5';
        int sum = 0;
        for (int i = 0; i < 21; ++i)
            sum += (out[i].unicode() - u'0') * weights[i % 4];
        out[21] = QChar(static_cast<char16_t>(u'0' + sum % 10));
        numbers.append(std::move(n));
    }
    return numbers;
}

struct Measure {
    double bestMs = 1e300;
    std::size_t heldBytes = 0;
    TLista_recept result;
};

// One repetition: the list is kept until the next, so the bytes it holds count.
void runOnce(Measure &m, const std::function<TLista_recept()> &run)
{
    m.result = TLista_recept();
    const std::size_t before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    TLista_recept numbers = run();
    const auto stop = std::chrono::steady_clock::now();
    m.heldBytes = heapInUse() - before;
    m.bestMs = std::min(m.bestMs, std::chrono::duration<double, std::milli>(stop - start).count());
    m.result = std::move(numbers);
}

} // namespace

int main()
{
    // Alternated, so that neither side always meets a fresh or a used heap.
    Measure raw;
    Measure ours;
    for (int i = 0; i < kRepeats; ++i) {
        runOnce(raw, [] { return formatOnly(1, 100000); });
        runOnce(ours, [] { return TRecepta(kFirst, kLast).podaj_numery_recepty(); });
    }
    if (ours.result != raw.result || ours.result.size() != 100000) {
        std::fprintf(stderr, "the two loops produced different lists\n");
        return 1;
    }

    // A slip of the finger in the last counter: refused before any allocation.
    // The first throws set up the unwinder's caches; the last one is reported.
    bool refused = false;
    double refusalUs = 0;
    long long refusalBytes = 0;
    for (int i = 0; i < 6; ++i) {
        refused = false;
        const std::size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        try {
            TRecepta(kFirst, QStringLiteral("1234999999999999999900")).podaj_numery_recepty();
        } catch (const kalvora::prescriptions::PrescriptionNumberError &) {
            refused = true;
        }
        refusalUs =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        refusalBytes = static_cast<long long>(heapInUse()) - static_cast<long long>(before);
    }

    std::printf("range of %lld numbers, best of %d runs each\n", static_cast<long long>(ours.result.size()),
                kRepeats);
    std::printf("  podaj_numery_recepty  %8.2f ms  %9.1f KiB held\n", ours.bestMs, ours.heldBytes / 1024.0);
    std::printf("  formatting loop       %8.2f ms  %9.1f KiB held\n", raw.bestMs, raw.heldBytes / 1024.0);
    std::printf("  time ratio            %8.2f\n", ours.bestMs / raw.bestMs);
    std::printf("  memory ratio          %8.2f\n", double(ours.heldBytes) / double(raw.heldBytes));
    std::printf("  bytes per number      %8.1f\n", double(ours.heldBytes) / double(ours.result.size()));
    std::printf("range of 10^16 numbers  %s in %.1f us, %lld bytes still held\n",
                refused ? "refused" : "NOT REFUSED", refusalUs, refusalBytes);
    std::printf("peak resident size of the whole run: %ld KiB\n", peakResidentKiB());
    return refused ? 0 : 1;
}
