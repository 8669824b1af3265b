#include "platform/db/services.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/engine_shutdown.h"
#include "platform/db/fb_api.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Firebird;

namespace kalvora::db
{
namespace
{

// Restricts the attachment to the embedded provider, so that a local request is not handed to a
// server through the remote one.
constexpr const char *embeddedConfig = "Providers=Engine12";

// Frees the builder at the end of the scope, also when one of the inserts throws.
struct XpbDeleter {
    IXpbBuilder *builder;
    ~XpbDeleter() { builder->dispose(); }
};

// The builder owns the memory behind getBuffer(), so the bytes are copied before dispose() takes
// it away.
std::vector<unsigned char> bufferOf(ThrowStatusWrapper *s, IXpbBuilder *b)
{
    const unsigned char *data = b->getBuffer(s);
    return std::vector<unsigned char>(data, data + b->getBufferLength(s));
}

// The result is a temporary: its constData() holds until the end of the full expression, which
// covers the insertString() calls below.
QByteArray fileName(const QString &path)
{
    return path.toUtf8();
}

// An attached service manager, detached when it goes.
class AttachedService
{
public:
    explicit AttachedService(const ServiceTarget &target)
    {
        Connection::ensureLockFolder();
        const std::vector<unsigned char> spb = detail::guarded([&](ThrowStatusWrapper *s) {
            IXpbBuilder *b = detail::util()->getXpbBuilder(s, IXpbBuilder::SPB_ATTACH, nullptr, 0);
            XpbDeleter d{b};
            if (!target.userName.isEmpty())
                b->insertString(s, isc_spb_user_name, target.userName.toUtf8().constData());
            if (!target.password.isEmpty())
                b->insertString(s, isc_spb_password, target.password.toUtf8().constData());
            if (target.local)
                b->insertString(s, isc_spb_config, embeddedConfig);
            return bufferOf(s, b);
        });
        const QByteArray name = target.serviceName.toUtf8();
        m_service = detail::guarded([&](ThrowStatusWrapper *s) {
            IProvider *provider = detail::master()->getDispatcher();
            struct Release {
                IProvider *p;
                ~Release() { p->release(); }
            } release{provider};
            return provider->attachServiceManager(s, name.constData(), unsigned(spb.size()), spb.data());
        });
        if (target.local)
            detail::keepEngineLoaded();
        detail::restoreSignalHandlers();
    }
    ~AttachedService()
    {
        IService *service = m_service;
        detail::quietly([&](ThrowStatusWrapper *s) { service->detach(s); });
    }
    AttachedService(const AttachedService &) = delete;
    AttachedService &operator=(const AttachedService &) = delete;

    void start(const std::vector<unsigned char> &spb)
    {
        detail::guarded(
            [&](ThrowStatusWrapper *s) { m_service->start(s, unsigned(spb.size()), spb.data()); });
    }

    // Asks the service for `item` until it answers with something else or `chunk` says it has ended;
    // `chunk` gets each answer's bytes and whether the service said more is waiting.
    template <typename Chunk> void readChunks(unsigned char item, Chunk &&chunk)
    {
        const unsigned char request[] = {item};
        std::vector<unsigned char> buffer(std::size_t(32) * 1024); // the length travels in 16 bits
        for (;;) {
            detail::guarded([&](ThrowStatusWrapper *s) {
                m_service->query(s, 0, nullptr, sizeof request, request, unsigned(buffer.size()),
                                 buffer.data());
            });
            const unsigned char *p = buffer.data();
            if (*p != item)
                return;
            ++p;
            const int length = p[0] | (p[1] << 8);
            p += 2;
            if (!chunk(p, length, p[length] == isc_info_truncated))
                return;
        }
    }

    // Reads the service's output line by line until it ends; a failure of the service is raised here.
    void readLines(const ServiceOutput &output)
    {
        readChunks(isc_info_svc_line, [&](const unsigned char *p, int length, bool) {
            if (length == 0)
                return false; // the service has ended
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(p), length).trimmed();
            if (line.contains(QLatin1String("going home")))
                m_finished = true;
            if (output)
                output(line);
            return true;
        });
    }

    // Writes what the service sends as its standard output into `file` until it ends; a failure of the
    // service is raised here.
    void readData(QFile &file)
    {
        readChunks(isc_info_svc_to_eof, [&](const unsigned char *p, int length, bool more) {
            if (length > 0 && file.write(reinterpret_cast<const char *>(p), length) != length)
                throw DbError(QStringLiteral("cannot write the backup file %1: %2")
                                  .arg(file.fileName(), file.errorString()));
            return length > 0 || more; // nothing and nothing more: the service has ended
        });
    }

    // Waits until the service says it no longer runs: a service whose output has ended may still be
    // finishing (a restore from a file that ends early), and leaving it running would let it outlive its
    // attachment and the process's engine.
    void waitUntilStopped()
    {
        const unsigned char request[] = {isc_info_svc_running};
        unsigned char buffer[16];
        // At 5 ms a turn this waits about 30 seconds, then returns without an error even if the
        // service still runs.
        for (int tries = 0; tries < 6000; ++tries) {
            detail::guarded([&](ThrowStatusWrapper *s) {
                m_service->query(s, 0, nullptr, sizeof request, request, sizeof buffer, buffer);
            });
            if (buffer[0] != isc_info_svc_running)
                return;
            const int running = buffer[1] | (buffer[2] << 8) | (buffer[3] << 16) | (buffer[4] << 24);
            if (running == 0)
                return;
            ::usleep(5000);
        }
    }

    // The engine's restore says so in its last lines; a backup file that ends early restores part of the
    // database without an error status.
    bool finished() const { return m_finished; }

private:
    IService *m_service = nullptr;
    bool m_finished = false;
};

// The embedded engine asks on standard input for the next volume of a backup file that ends early;
// nobody answers a desktop program's standard input, so it reads end of file instead of waiting.
class StandardInputClosed
{
public:
    // Descriptor 0 belongs to the whole process, so every thread reads end of file while this
    // object lives. The old one must be duplicated before it is replaced; -1 means there was none
    // to keep.
    StandardInputClosed() : m_saved(::dup(STDIN_FILENO))
    {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
    }
    ~StandardInputClosed()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDIN_FILENO);
            ::close(m_saved);
        }
    }
    StandardInputClosed(const StandardInputClosed &) = delete;
    StandardInputClosed &operator=(const StandardInputClosed &) = delete;

private:
    int m_saved;
};

} // namespace

ServiceTarget ServiceTarget::forDatabase(const QString &databaseName, const QString &userName,
                                         const QString &password)
{
    ServiceTarget target;
    target.userName = userName;
    target.password = password;
    target.local = Connection::isLocalName(databaseName);
    if (target.local) {
        target.serviceName = QStringLiteral("service_mgr");
    } else {
        // The port stays with the host: "host/3050:/data/a.fdb" gives "host/3050:service_mgr".
        const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
        target.serviceName = databaseName.left(colon) + QStringLiteral(":service_mgr");
    }
    return target;
}

QString ServiceTarget::pathOnServer(const QString &databaseName)
{
    if (Connection::isLocalName(databaseName))
        return databaseName;
    // Only the first colon separates, so a drive letter survives: "host:C:/a.fdb" gives
    // "C:/a.fdb".
    return databaseName.mid(databaseName.indexOf(QLatin1Char(':')) + 1);
}

namespace
{

// The request of a backup of `databasePath` to `backupFile` as the server names it ("stdout": sent
// back over the service's connection).
std::vector<unsigned char> backupRequest(const QString &databasePath, const QByteArray &backupFile,
                                         const BackupOptions &options, bool verbose)
{
    return detail::guarded([&](ThrowStatusWrapper *s) {
        IXpbBuilder *b = detail::util()->getXpbBuilder(s, IXpbBuilder::SPB_START, nullptr, 0);
        XpbDeleter d{b};
        b->insertTag(s, isc_action_svc_backup);
        b->insertString(s, isc_spb_dbname, fileName(databasePath).constData());
        b->insertString(s, isc_spb_bkp_file, backupFile.constData());
        int flags = 0;
        if (options.ignoreLimbo)
            flags |= isc_spb_bkp_ignore_limbo;
        if (options.nonTransportable)
            flags |= isc_spb_bkp_non_transportable;
        b->insertInt(s, isc_spb_options, flags);
        if (verbose)
            b->insertTag(s, isc_spb_verbose);
        return bufferOf(s, b);
    });
}

} // namespace

void backupDatabase(const ServiceTarget &target, const QString &databasePath, const QString &backupFile,
                    const BackupOptions &options, const ServiceOutput &output)
{
    AttachedService service(target);
    service.start(backupRequest(databasePath, fileName(backupFile), options, true));
    service.readLines(output);
    service.waitUntilStopped();
}

void backupDatabaseHere(const ServiceTarget &target, const QString &databasePath, const QString &backupFile,
                        const BackupOptions &options, const ServiceOutput &output)
{
    QFile file(backupFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot open backup file %1: %2").arg(backupFile, file.errorString()));
    AttachedService service(target);
    // The engine sends the backup over the service's connection; it prints no lines meanwhile.
    service.start(backupRequest(databasePath, QByteArrayLiteral("stdout"), options, false));
    service.readData(file);
    service.waitUntilStopped();
    if (!file.flush() || ::fsync(file.handle()) != 0)
        throw DbError(
            QStringLiteral("cannot write the backup file %1: %2").arg(backupFile, file.errorString()));
    file.close();
    if (output)
        output(
            QStringLiteral("gbak:kopia przesłana z serwera (%1 bajtów)").arg(QFileInfo(backupFile).size()));
}

namespace
{

void changeDatabaseMode(const ServiceTarget &target, const QString &databasePath, unsigned char modeTag,
                        unsigned char mode, int waitSeconds)
{
    AttachedService service(target);
    const std::vector<unsigned char> spb = detail::guarded([&](ThrowStatusWrapper *s) {
        IXpbBuilder *b = detail::util()->getXpbBuilder(s, IXpbBuilder::SPB_START, nullptr, 0);
        XpbDeleter d{b};
        b->insertTag(s, isc_action_svc_properties);
        b->insertString(s, isc_spb_dbname, fileName(databasePath).constData());
        b->insertBytes(s, modeTag, &mode, 1);
        if (waitSeconds >= 0)
            b->insertInt(s, isc_spb_prp_attachments_shutdown, waitSeconds);
        return bufferOf(s, b);
    });
    service.start(spb);
    service.readLines({});
    service.waitUntilStopped();
}

} // namespace

void shutDownDatabase(const ServiceTarget &target, const QString &databasePath, int waitSeconds)
{
    changeDatabaseMode(target, databasePath, isc_spb_prp_shutdown_mode, isc_spb_prp_sm_full,
                       std::max(0, waitSeconds));
}

void bringDatabaseOnline(const ServiceTarget &target, const QString &databasePath)
{
    changeDatabaseMode(target, databasePath, isc_spb_prp_online_mode, isc_spb_prp_sm_normal, -1);
}

void restoreDatabase(const ServiceTarget &target, const QString &backupFile, const QString &databasePath,
                     bool replace, int pageSize, const ServiceOutput &output)
{
    AttachedService service(target);
    const std::vector<unsigned char> spb = detail::guarded([&](ThrowStatusWrapper *s) {
        IXpbBuilder *b = detail::util()->getXpbBuilder(s, IXpbBuilder::SPB_START, nullptr, 0);
        XpbDeleter d{b};
        b->insertTag(s, isc_action_svc_restore);
        b->insertString(s, isc_spb_bkp_file, fileName(backupFile).constData());
        b->insertString(s, isc_spb_dbname, fileName(databasePath).constData());
        b->insertInt(s, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        if (pageSize > 0)
            b->insertInt(s, isc_spb_res_page_size, pageSize);
        b->insertTag(s, isc_spb_verbose);
        return bufferOf(s, b);
    });
    StandardInputClosed noPrompt;
    service.start(spb);
    service.readLines(output);
    service.waitUntilStopped();
    // The engine gives a new database file group access of its own accord; it holds patients' data.
    if (target.local)
        ::chmod(fileName(databasePath).constData(), S_IRUSR | S_IWUSR);
    if (!service.finished())
        throw DbError(
            QStringLiteral("the backup file %1 ends before the restore was complete").arg(backupFile));
}

} // namespace kalvora::db
