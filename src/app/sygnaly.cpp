// Ending on a signal; see sygnaly.h.
//
// The handler only writes the signal's number into a pipe; a thread of our own waits on the pipe and
// does the work no handler may do. It stops the engine from that thread rather than asking the event
// loop, because a command-line job runs without one and a window may be busy in a long step: the
// engine detaches every connection, rolling back what was not committed, whatever the main thread is
// doing. Then the signal is raised again with its default action, so that the process ends with the
// status a script expects of a killed program.
#include "app/sygnaly.h"

#include "platform/db/engine_shutdown.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace kalvora::app
{

namespace
{

int pipeEnds[2] = {-1, -1};

void notify(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void onSignal(int signalNumber)
{
    notify(signalNumber);
}

// The engine's own handler saw the signal first (it does not always pass it on).
void onEngineSignal()
{
    notify(SIGTERM);
}

[[noreturn]] void endOn(int signalNumber)
{
    db::shutdownEngine(5000);
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::kill(::getpid(), signalNumber);
    // Only when the signal could not end the process after all.
    ::_exit(128 + signalNumber);
}

void watch()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], &byte, 1);
        if (got == 1)
            endOn(byte);
        if (got < 0 && errno == EINTR)
            continue;
        return; // the pipe is gone: nothing more to watch
    }
}

} // namespace

void zakoncz_przy_sygnalach()
{
    if (pipeEnds[0] >= 0 || ::pipe(pipeEnds) != 0)
        return;
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    std::thread(watch).detach();

    db::takeOverSignals(onSignal, onEngineSignal);
}

} // namespace kalvora::app
