// The main of every test executable: a QApplication on the offscreen platform,
// then GoogleTest, then the database engine shut down when the test used it.
#include <QApplication>
#include <dlfcn.h>
#include <gmock/gmock.h>

namespace
{

// A service the engine runs on a thread of its own (a restore that failed part-way) may still be
// ending when the tests are done; the engine's own shutdown waits for it, where the process's exit would
// pull the engine away under it. Tests that never reach the database have no engine to shut down.
void shutDownTheEngine()
{
    using Shutdown = int (*)(unsigned int, const int);
    if (auto shutdown = reinterpret_cast<Shutdown>(::dlsym(RTLD_DEFAULT, "fb_shutdown")))
        shutdown(0, -3 /* fb_shutrsn_app_stopped */);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every database connection stays on the thread that opened it; a test that breaks this stops at
    // once (read by the database layer at its first check).
    qputenv("KALVORA_DB_THREAD_CHECKS", "1");
    ::testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    shutDownTheEngine();
    return result;
}
