// The engine's part in ending the program on SIGINT or SIGTERM: the client library's own handling
// of those signals drops every connection and leaves the process running, so the program ends itself.
#pragma once

namespace kalvora::db
{

// From now on the engine refuses its own shutdown on a signal and calls `onSignal` instead, on a
// thread of the engine's. `onSignal` must be safe to call from any thread.
void takeOverSignalShutdown(void (*onSignal)());

// Detaches every connection of the process, rolling back whatever they had not committed, and stops
// the embedded engine so that its files are closed whole; waits at most `milliseconds` for work in
// progress to give way. Safe when nothing was ever attached.
void shutdownEngine(unsigned milliseconds);

} // namespace kalvora::db
