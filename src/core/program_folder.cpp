/*
 * Works out the program's folder and builds file paths in it. A folder set with setProgramFolder
 * wins; otherwise KALVORA_HOME and then the executable's folder are looked up afresh on each call.
 */
#include "core/program_folder.h"

#include <QCoreApplication>
#include <QDir>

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
    // cleanPath drops a trailing slash except on a root, so "/dane/" and "/dane" both end as
    // "/dane/" and "/" is not doubled.
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

QString programFolder()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    const QString home = qEnvironmentVariable("KALVORA_HOME");
    if (!home.isEmpty())
        return withSeparator(home);
    return withSeparator(QCoreApplication::applicationDirPath());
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
