// The engine root of the program's own; see local_engine.h.
#include "platform/db/local_engine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <dlfcn.h>
#include <firebird/Interface.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvora::db
{
namespace
{

constexpr const char *configuration =
    "# Written by the program at every start: several local processes share a database file\n"
    "# through the lock folder beside this file.\n"
    "ServerMode = SuperClassic\n"
    "# Each attachment has a page cache of its own in this mode; as large as one process had before.\n"
    "DefaultDbCachePages = 2048\n";

std::mutex &engineMutex()
{
    static std::mutex mutex;
    return mutex;
}

LocalEngine &chosen()
{
    static LocalEngine engine;
    return engine;
}

// The system engine's own root: where firebird.msg and intl/ of the installed package lie. The client
// library is found where the process loaded it, without starting it.
QString systemRoot()
{
    QStringList candidates;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&Firebird::fb_get_master_interface), &info) && info.dli_fname)
        candidates << QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() +
                          QStringLiteral("/firebird/3.0");
    candidates << QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")
               << QStringLiteral("/usr/lib/aarch64-linux-gnu/firebird/3.0")
               << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString &candidate : candidates)
        if (QFileInfo::exists(candidate + QStringLiteral("/firebird.msg")) &&
            QFileInfo::exists(candidate + QStringLiteral("/intl/libfbintl.so")))
            return candidate;
    return {};
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), S_IRWXU) == 0 || QFileInfo(path).isWritable();
}

bool writeIfDifferent(const QString &path, const QByteArray &content)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return true;
    current.close();
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

// A link to the system's file; an older link or file of that name is replaced.
bool linkTo(const QString &target, const QString &link)
{
    if (QFileInfo(link).symLinkTarget() == target)
        return true;
    // Made under a name of this process's own and renamed, as another program may be starting now too.
    const QString fresh = link + QStringLiteral(".%1").arg(::getpid());
    QFile::remove(fresh);
    if (QFile::link(target, fresh) &&
        ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) == 0)
        return true;
    QFile::remove(fresh);
    return QFileInfo(link).symLinkTarget() == target;
}

// The engine loads its character sets only from a module inside its root, so the system's module is
// copied (a hard link where the file system allows it), again whenever the package brought a new one.
bool copyModule(const QString &source, const QString &target)
{
    const QFileInfo from(source), to(target);
    if (to.exists() && to.size() == from.size() && to.lastModified() == from.lastModified())
        return true;
    const QString fresh = target + QStringLiteral(".%1").arg(::getpid());
    QFile::remove(fresh);
    const bool made =
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(fresh).constData()) == 0 ||
        QFile::copy(source, fresh);
    if (!made)
        return false;
    QFile copy(fresh);
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
        copy.close();
    }
    // Renamed over the old one: a process running on the old module keeps it mapped.
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(fresh);
        return QFileInfo(target).size() == from.size();
    }
    return true;
}

QString prepareRoot(const QString &root)
{
    const QString system = systemRoot();
    if (system.isEmpty())
        return QStringLiteral("the system's Firebird engine (firebird.msg, intl/libfbintl.so) was not found");
    const QDir dir(root);
    if (!makePrivateFolder(root) || !makePrivateFolder(dir.filePath(QStringLiteral("lock"))) ||
        !makePrivateFolder(dir.filePath(QStringLiteral("intl"))))
        return QStringLiteral("cannot make the folders of %1").arg(root);
    if (!writeIfDifferent(dir.filePath(QStringLiteral("firebird.conf")), configuration) ||
        // No alias of the machine's own server is seen here.
        !writeIfDifferent(dir.filePath(QStringLiteral("databases.conf")), QByteArray()))
        return QStringLiteral("cannot write the engine's configuration in %1").arg(root);
    if (!linkTo(system + QStringLiteral("/firebird.msg"), dir.filePath(QStringLiteral("firebird.msg"))))
        return QStringLiteral("cannot link the engine's messages into %1").arg(root);
    const QString plugins = system + QStringLiteral("/plugins.conf");
    if (QFileInfo::exists(plugins) &&
        !linkTo(QFileInfo(plugins).canonicalFilePath(), dir.filePath(QStringLiteral("plugins.conf"))))
        return QStringLiteral("cannot link the engine's plugin list into %1").arg(root);
    if (!copyModule(system + QStringLiteral("/intl/libfbintl.so"),
                    dir.filePath(QStringLiteral("intl/libfbintl.so"))))
        return QStringLiteral("cannot copy the engine's character sets into %1").arg(root);
    return {};
}

} // namespace

QString systemEngineFolder()
{
    return systemRoot();
}

LocalEngine useLocalEngineFolder(const QString &folder)
{
    std::lock_guard lock(engineMutex());
    LocalEngine &engine = chosen();
    if (!engine.root.isEmpty())
        return engine;
    const QString root = QFileInfo(folder).absoluteFilePath();
    engine.root = root;
    engine.problem = prepareRoot(root);
    if (!engine.problem.isEmpty())
        return engine; // the engine's defaults: a local file stays with one process at a time
    engine.lockFolder = QDir(root).filePath(QStringLiteral("lock"));
    engine.shared = true;
    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(engine.lockFolder));
    qunsetenv("FIREBIRD_MSG");
    return engine;
}

LocalEngine localEngine()
{
    std::lock_guard lock(engineMutex());
    return chosen();
}

} // namespace kalvora::db
