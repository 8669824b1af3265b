// The engine's part in ending the program on SIGINT or SIGTERM: the client library's own handling
// of those signals drops every connection and leaves the process running, so the program ends itself.
#pragma once

namespace kalvora::db
{

// From now on SIGINT and SIGTERM go to `handler` (installed now and again after every attachment, as
// the engine puts its own in place at its first one), and the engine refuses its own shutdown on a
// signal and calls `onEngineSignal` instead, on a thread of the engine's, should its handler still
// see one. `handler` must be async-signal-safe, `onEngineSignal` safe to call from any thread.
void takeOverSignals(void (*handler)(int), void (*onEngineSignal)());

namespace detail
{
// Called by the connection after each attachment: puts the program's handlers back in place.
void restoreSignalHandlers();
} // namespace detail

// Detaches every connection of the process, rolling back whatever they had not committed, and stops
// the embedded engine so that its files are closed whole; waits at most `milliseconds` for work in
// progress to give way. Safe when nothing was ever attached.
void shutdownEngine(unsigned milliseconds);

// At the program's normal end, once nothing uses the database any more: waits for the engine's own
// threads (a service still finishing) and closes its files, so that none of them outlives the process.
void closeEngineAtExit();

} // namespace kalvora::db
