// Private to the database layer: the Firebird master interface and the
// translation of a failed engine call into DbError.
#pragma once

#include "platform/db/db_error.h"

#include <firebird/Interface.h>
#include <utility>

namespace kalvora::db::detail
{

Firebird::IMaster *master();
Firebird::IUtil *util();

// Keeps the embedded engine's module loaded until the process ends; called after each attachment.
void keepEngineLoaded();

DbError errorFromStatus(const Firebird::IStatus *status);

// Once the engine is being stopped for good (shutdownEngine), a thread that calls it, or whose call
// the stop cut short, waits here until the process ends instead of using an engine that is gone.
bool engineStopping();
[[noreturn]] void waitForTheEnd();

// Runs f(ThrowStatusWrapper*) and turns an engine failure into DbError.
template <typename F> decltype(auto) guarded(F &&f)
{
    if (engineStopping())
        waitForTheEnd();
    Firebird::IStatus *raw = master()->getStatus();
    Firebird::ThrowStatusWrapper status(raw);
    struct Dispose {
        Firebird::IStatus *s;
        ~Dispose() { s->dispose(); }
    } dispose{raw};
    try {
        return std::forward<F>(f)(&status);
    } catch (const Firebird::FbException &e) {
        if (engineStopping())
            waitForTheEnd();
        throw errorFromStatus(e.getStatus());
    }
}

// The same on a status object kept by the caller, for calls made once per row.
template <typename F> decltype(auto) guardedWith(Firebird::IStatus *raw, F &&f)
{
    if (engineStopping())
        waitForTheEnd();
    Firebird::ThrowStatusWrapper status(raw);
    try {
        return std::forward<F>(f)(&status);
    } catch (const Firebird::FbException &e) {
        if (engineStopping())
            waitForTheEnd();
        DbError error = errorFromStatus(e.getStatus());
        raw->init();
        throw error;
    }
}

// Runs f quietly: for destructors and clean-up after an earlier failure.
template <typename F> void quietly(F &&f) noexcept
{
    try {
        guarded(std::forward<F>(f));
    } catch (...) {
    }
}

} // namespace kalvora::db::detail
