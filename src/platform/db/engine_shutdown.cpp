// Ending the engine on a signal; see engine_shutdown.h.
#include "platform/db/engine_shutdown.h"

#include "platform/db/fb_api.h"

#include <atomic>
#include <ibase.h>
#include <unistd.h>

namespace kalvora::db
{

namespace
{

std::atomic<void (*)()> signalCallback{nullptr};
std::atomic<bool> stopping{false};

int confirmShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    if (void (*callback)() = signalCallback.load())
        callback();
    return 1; // not now: the program rolls back, detaches and stops the engine itself
}

} // namespace

void takeOverSignalShutdown(void (*onSignal)())
{
    const bool first = signalCallback.exchange(onSignal) == nullptr;
    if (first) {
        ISC_STATUS_ARRAY status{};
        fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
    }
}

void shutdownEngine(unsigned milliseconds)
{
    stopping = true;
    fb_shutdown(milliseconds, fb_shutrsn_app_stopped);
}

namespace detail
{

bool engineStopping()
{
    return stopping.load(std::memory_order_relaxed);
}

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        ::pause();
}

} // namespace detail

} // namespace kalvora::db
