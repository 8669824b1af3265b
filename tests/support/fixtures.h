// Where the tests find their data: our own fixtures in tests/, the shared
// sample answers beside the project (optional: a test skips without them).
#pragma once

#include <QString>
#include <optional>

namespace kalvora::test
{

// A file under tests/ of this source tree.
QString sourceFile(const QString &relative);

// A file under the shared fixtures folder beside the project, or nothing when
// that folder is not there (the caller then skips with a clear message).
std::optional<QString> sharedFixture(const QString &relative);

} // namespace kalvora::test

// Skips the current test when a shared fixture is missing; yields its path.
#define KALVORA_SHARED_FIXTURE_OR_SKIP(var, relative)                                                        \
    const auto var##_opt = ::kalvora::test::sharedFixture(relative);                                         \
    if (!var##_opt)                                                                                          \
        GTEST_SKIP() << "shared fixture " << (relative) << " not found beside the project";                  \
    const QString var = *var##_opt
