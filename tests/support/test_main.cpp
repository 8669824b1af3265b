// The main of every test executable: a QApplication on the offscreen platform,
// then GoogleTest.
#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every database connection stays on the thread that opened it; a test that breaks this stops at
    // once (read by the database layer at its first check).
    qputenv("KALVORA_DB_THREAD_CHECKS", "1");
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
