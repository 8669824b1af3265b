// Where the program keeps its files: beside a build's executable, in the user's data folder for the
// installed program.
#include "core/program_folder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kalvora::core;

namespace
{

// Checks how the program folder is chosen while environment variables are changed only for the
// length of a scope. An EnvironmentVariable remembers the earlier state, applies its own value,
// and restores that state in its destructor. The first test hands executable and installed folders
// straight to defaultProgramFolder, with XDG_DATA_HOME set for each row. The second names a folder
// in KALVORA_HOME, then sets and clears an override through setProgramFolder.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char *name, const QByteArray &value) : m_name(name), m_saved(qgetenv(name))
    {
        // Presence is kept apart from the value, so that a variable set to an empty text is
        // restored as set and not removed. It must be read before the lines below change it.
        m_wasSet = qEnvironmentVariableIsSet(name);
        // A null array, such as the {} in the table of cases, means that the variable is to be
        // absent.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char *m_name;
    QByteArray m_saved;
    bool m_wasSet = false;
};

TEST(ProgramFolder, TheDefaultFollowsWhereTheExecutableLies)
{
    const QString home = QDir::homePath();
    struct Case {
        const char *why;
        QString executable, installed;
        QByteArray xdgDataHome;
        QString expected;
    } cases[] = {
        {"a build run from its own folder",
         "/src/kalvora/build/dev/bin",
         "/usr/bin",
         {},
         "/src/kalvora/build/dev/bin/"},
        {"the installed program", "/usr/bin", "/usr/bin", {}, home + "/.local/share/kalvora/"},
        {"the installed program, path not clean",
         "/usr//bin/",
         "/usr/bin",
         {},
         home + "/.local/share/kalvora/"},
        {"the installed program with XDG_DATA_HOME", "/usr/bin", "/usr/bin", "/data/anna",
         "/data/anna/kalvora/"},
        {"a relative XDG_DATA_HOME is not a folder", "/usr/bin", "/usr/bin", "dane",
         home + "/.local/share/kalvora/"},
        {"a build without an installed folder", "/usr/bin", "", {}, "/usr/bin/"},
    };
    for (const Case &c : cases) {
        // Destroyed at the end of each round, so one row's value cannot reach the next.
        EnvironmentVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(defaultProgramFolder(c.executable, c.installed), c.expected) << c.why;
    }
}

TEST(ProgramFolder, AFolderGivenOrNamedInTheEnvironmentWinsOverTheDefault)
{
    EnvironmentVariable env("KALVORA_HOME", "/srv/gabinet");
    EXPECT_EQ(programFolder(), QStringLiteral("/srv/gabinet/"));
    setProgramFolder(QStringLiteral("/tmp/inny"));
    EXPECT_EQ(programFolder(), QStringLiteral("/tmp/inny/"));
    EXPECT_EQ(programFile(QStringLiteral("setup.ini")), QStringLiteral("/tmp/inny/setup.ini"));
    // An empty path clears the override, and KALVORA_HOME, still set by env, decides again.
    setProgramFolder({});
    EXPECT_EQ(programFolder(), QStringLiteral("/srv/gabinet/"));
    // Nothing is made for a folder the user chose.
    QString error;
    EXPECT_TRUE(makeDefaultProgramFolder(&error));
    EXPECT_FALSE(QDir(QStringLiteral("/srv/gabinet")).exists());
}

} // namespace
