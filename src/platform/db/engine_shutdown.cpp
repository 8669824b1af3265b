// Ending the engine on a signal; see engine_shutdown.h.
#include "platform/db/engine_shutdown.h"

#include "platform/db/fb_api.h"

#include <atomic>
#include <csignal>
#include <ibase.h>
#include <unistd.h>

namespace kalvora::db
{

namespace
{

std::atomic<void (*)()> signalCallback{nullptr};
std::atomic<bool> stopping{false};
std::atomic<void (*)(int)> signalHandler{nullptr};

// The engine asks here before shutting down, and a nonzero answer refuses. Only a shutdown caused
// by a signal is refused; one the program starts itself goes ahead.
int confirmShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    if (void (*callback)() = signalCallback.load())
        callback();
    return 1; // not now: the program rolls back, detaches and stops the engine itself
}

} // namespace

void takeOverSignals(void (*handler)(int), void (*onEngineSignal)())
{
    signalHandler = handler;
    // A callback already present means confirmShutdown is registered, so a later call only swaps
    // the pointers.
    const bool first = signalCallback.exchange(onEngineSignal) == nullptr;
    if (first) {
        ISC_STATUS_ARRAY status{};
        fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
    }
    detail::restoreSignalHandlers();
}

void shutdownEngine(unsigned milliseconds)
{
    // Set before the call so that threads asking engineStopping() see it while fb_shutdown() is
    // still waiting.
    stopping = true;
    fb_shutdown(milliseconds, fb_shutrsn_app_stopped);
}

void closeEngineAtExit()
{
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

namespace detail
{

void restoreSignalHandlers()
{
    void (*handler)(int) = signalHandler.load();
    if (!handler)
        return;
    struct sigaction action {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        struct sigaction current {
        };
        // A handler already in place is left alone. The flag is checked too, because with
        // SA_SIGINFO the handler is held in sa_sigaction, not sa_handler.
        if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == handler &&
            !(current.sa_flags & SA_SIGINFO))
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

bool engineStopping()
{
    return stopping.load(std::memory_order_relaxed);
}

[[noreturn]] void waitForTheEnd()
{
    // pause() returns after each handled signal, so it has to be called again.
    for (;;)
        ::pause();
}

} // namespace detail

} // namespace kalvora::db
