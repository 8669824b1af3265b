/*
 * Works out the folder the program keeps its files in and joins file names to it. programFolder
 * asks three sources in turn: the folder given to setProgramFolder, then KALVORA_HOME, then the
 * default for where the executable lies. Only the first is stored; the other two are worked out
 * again on each call. Each route passes through withSeparator, so programFile can simply append a
 * name.
 */
#include "core/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kalvora::core
{
namespace
{

QString &chosenFolder()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString &folder)
{
    // A relative folder is made absolute against the current directory: "dane/../x" with /home/u
    // current gives "/home/u/x/". cleanPath drops a trailing slash except from the root, so the
    // test below keeps "/" from becoming "//".
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString userDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and is ignored.
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                             ? xdg
                             : QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/kalvora");
}

// The running executable's folder, known before the application object exists.
QString executableFolder()
{
    // The kernel's link is read first because applicationDirPath needs the application object;
    // that call serves only when the link gives no target.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return target.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(target).absolutePath();
}

// Set by the build to the folder the package installs the executable into.
QString installedExecutableFolder()
{
#ifdef KALVORA_INSTALLED_BINDIR
    return QStringLiteral(KALVORA_INSTALLED_BINDIR);
#else
    return {};
#endif
}

} // namespace

QString defaultProgramFolder(const QString &executableFolder, const QString &installedFolder)
{
    const bool installed =
        !installedFolder.isEmpty() && QDir::cleanPath(executableFolder) == QDir::cleanPath(installedFolder);
    return withSeparator(installed ? userDataFolder() : executableFolder);
}

bool runsInstalled()
{
    const QString installed = installedExecutableFolder();
    return !installed.isEmpty() && QDir::cleanPath(executableFolder()) == QDir::cleanPath(installed);
}

QString programFolder()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    const QString home = qEnvironmentVariable("KALVORA_HOME");
    if (!home.isEmpty())
        return withSeparator(home);
    return defaultProgramFolder(executableFolder(), installedExecutableFolder());
}

bool makeDefaultProgramFolder(QString *error)
{
    if (!chosenFolder().isEmpty() || !qEnvironmentVariableIsEmpty("KALVORA_HOME") || !runsInstalled())
        return true;
    const QString folder = programFolder();
    // A folder already there keeps the permissions it has; only one made below is narrowed to its
    // owner.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("nie można utworzyć folderu programu %1").arg(folder);
        return false;
    }
    return true;
}

void setProgramFolder(const QString &folder)
{
    chosenFolder() = folder.isEmpty() ? QString() : withSeparator(folder);
}

QString programFile(const QString &name)
{
    return programFolder() + name;
}

} // namespace kalvora::core
