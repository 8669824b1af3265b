// A full disk told apart; see brak_miejsca.h.
#include "database/brak_miejsca.h"

#include <cerrno>
#include <cstring>

namespace kalvora::database
{

bool isDiskFull(const QString &engineMessage)
{
    // The engine appends the system's own text of the failed write.
    for (const int code : {ENOSPC, EFBIG, EDQUOT})
        if (engineMessage.contains(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive))
            return true;
    // gbak says so in words of its own.
    return engineMessage.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
           engineMessage.contains(QLatin1String("free disk space exhausted"), Qt::CaseInsensitive) ||
           engineMessage.contains(QLatin1String("File too large"), Qt::CaseInsensitive);
}

QString withDiskFullNotice(const QString &engineMessage, const QString &folder, const QString &whatFailed)
{
    if (!isDiskFull(engineMessage))
        return engineMessage;
    return QStringLiteral("Brak miejsca na dysku w folderze %1: %2 Proszę zwolnić miejsce i spróbować "
                          "ponownie.\n\n%3")
        .arg(folder, whatFailed, engineMessage);
}

} // namespace kalvora::database
