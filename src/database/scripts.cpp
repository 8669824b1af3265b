// The SQL scripts the program carries; see scripts.h.
#include "database/scripts.h"

#include <QDir>
#include <QFile>

// Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stay outside
// kalvora::database.
static void initialiseDatabaseResources()
{
    Q_INIT_RESOURCE(database);
}

namespace kalvora::database
{

namespace
{

QByteArray readResource(const QString &name)
{
    // The static runs the registration once, on the first call. A file that cannot be opened gives
    // an empty array.
    static const bool initialised = (initialiseDatabaseResources(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/database/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

std::vector<QByteArray> deliveredScripts()
{
    readResource(QString()); // makes sure the resources are registered before listing them
    std::vector<QByteArray> scripts;
    // Name order is the run order and compares text, so "10" would come before "2".
    const QStringList names = QDir(QStringLiteral(":/database/schema")).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names)
        scripts.push_back(readResource(QStringLiteral("schema/") + name));
    return scripts;
}

QByteArray upgradeScript(int step)
{
    // Step 138 reads KROK_138, while step 141 reads SQL_141.
    if (step == 138 || step == 140)
        return readResource(QStringLiteral("KROK_%1").arg(step));
    return readResource(QStringLiteral("SQL_%1").arg(step));
}

} // namespace kalvora::database
