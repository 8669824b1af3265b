// The test harness itself: the application object exists and runs offscreen.
#include "support/fixtures.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(TestHarness, RunsOnTheOffscreenPlatform)
{
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

TEST(TestHarness, FindsItsOwnSourceTree)
{
    EXPECT_TRUE(QFileInfo::exists(kalvora::test::sourceFile(QStringLiteral("CMakeLists.txt"))));
}
