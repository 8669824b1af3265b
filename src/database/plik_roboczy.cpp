// Work files with a lock of their run's own; see plik_roboczy.h.
#include "database/plik_roboczy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvora::database
{
namespace
{

const QString koncowkaBlokady = QStringLiteral(".blokada");

// A flock belongs to the opened file, not to its name, so holding one proves nothing once the name
// was removed or given to a new file. Equal device and inode numbers show that the path still
// leads to the locked file; a vanished path makes stat fail and gives false.
bool tenSamPlik(int fd, const QString &sciezka)
{
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(sciezka).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

PlikRoboczy::PlikRoboczy(const QString &katalog, const QString &przedrostek, const QString &koncowka)
{
    // Ends with the first name locked, or after 20 failed tries with m_sciezka still empty.
    for (int proba = 0; proba < 20 && m_sciezka.isEmpty(); ++proba) {
        // The random part is padded to eight hex digits: process 4321 and the number 0x1a2b give
        // "4321_00001a2b" between prefix and ending.
        const QString nazwa =
            QDir(katalog).filePath(QStringLiteral("%1%2_%3%4")
                                       .arg(przedrostek)
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                                       .arg(koncowka));
        const QByteArray blokada = QFile::encodeName(nazwa + koncowkaBlokady);
        // O_EXCL refuses a name already in use. O_CLOEXEC keeps a program started from here from
        // inheriting the descriptor and holding the lock after this run.
        const int fd = ::open(blokada.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
            continue;
        // A sweep of another run may have taken the new lock file for a leftover in between.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !tenSamPlik(fd, nazwa + koncowkaBlokady)) {
            ::close(fd);
            continue;
        }
        m_blokada = fd;
        m_sciezka = nazwa;
    }
}

PlikRoboczy::~PlikRoboczy()
{
    if (m_sciezka.isEmpty())
        return;
    // The work file goes before its lock file, because sprzatnij finds leftovers by lock files
    // alone. The descriptor is closed last, so the lock is held throughout.
    if (!m_przekazany)
        QFile::remove(m_sciezka);
    QFile::remove(m_sciezka + koncowkaBlokady);
    ::close(m_blokada);
}

void PlikRoboczy::sprzatnij(const QString &katalog, const QString &przedrostek)
{
    const QDir dir(katalog);
    const QStringList blokady =
        dir.entryList({przedrostek + QLatin1Char('*') + koncowkaBlokady}, QDir::Files | QDir::Hidden);
    for (const QString &nazwa : blokady) {
        const QString blokada = dir.filePath(nazwa);
        // Without O_CREAT, a lock file that vanished since the listing is skipped, not made anew.
        const int fd = ::open(QFile::encodeName(blokada).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A lock nobody holds belongs to a run that has ended.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && tenSamPlik(fd, blokada)) {
            // Cutting the suffix gives the work file: "a.fdb.blokada" becomes "a.fdb".
            QFile::remove(blokada.chopped(koncowkaBlokady.size()));
            QFile::remove(blokada);
        }
        ::close(fd);
    }
}

} // namespace kalvora::database
