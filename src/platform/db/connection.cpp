/*
 * Manages one attachment to a Firebird database: opening, creating, dropping, closing and giving
 * it up after a loss. Names that isLocalName() takes as local are opened with the embedded engine,
 * the others through a server. attach() does the work for both open() and createDatabase(): it
 * prepares the lock folder, builds the parameter block, attaches and then sets the remembered
 * session values again. Transactions register themselves by raw pointer and are told before the
 * attachment goes away, so ending them always comes before detaching, dropping or releasing.
 */
#include "platform/db/connection.h"

#include "platform/db/db_error.h"
#include "platform/db/engine_shutdown.h"
#include "platform/db/fb_api.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ibase.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace kalvora::db
{

namespace
{

// The embedded engine; pinned so that a local file never goes through a
// server that may happen to run on this machine.
constexpr const char *embeddedConfig = "Providers=Engine12";

// The environment is read once, on first use, and only the exact value "1" turns the checks on.
// The flag is atomic because setThreadChecks() may change it while other threads read it.
std::atomic<bool> &threadChecksOn()
{
    static std::atomic<bool> on{std::getenv("KALVORA_DB_THREAD_CHECKS") != nullptr &&
                                std::string_view(std::getenv("KALVORA_DB_THREAD_CHECKS")) == "1"};
    return on;
}

} // namespace

void Connection::setThreadChecks(bool on)
{
    threadChecksOn() = on;
}

bool Connection::threadChecks()
{
    return threadChecksOn();
}

// Stops the program when the calling thread is not the one that attach() recorded. A closed
// connection passes, as it has no owning thread until the next attach.
void Connection::requireOwnThread(const char *operation) const
{
    if (!threadChecksOn() || !m_attachment || std::this_thread::get_id() == m_thread)
        return;
    std::fprintf(stderr, "kalvora: %s on the connection to %s from a thread that did not open it\n",
                 operation, m_databaseName.toLocal8Bit().constData());
    // abort() need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

Connection::Connection() = default;

Connection::~Connection()
{
    // An exception leaving a destructor would end the program, so a failed detach is swallowed
    // here.
    try {
        close();
    } catch (...) {
    }
    // Transactions are not owned and may outlive the connection; clearing their pointer keeps them
    // from reaching a destroyed object.
    for (Transaction *t : m_transactions)
        t->m_connection = nullptr;
}

// Collects everything in locals first, so an unknown key throws with the old settings untouched. A
// parameter left out is reset, not kept: the character set goes back to WIN1250 and the others
// become empty.
void Connection::setParams(const QStringList &items)
{
    QString user, password, role, charset = QStringLiteral("WIN1250");
    for (const QString &item : items) {
        // Splits at the first equals sign only, so "password=a=b" gives the value "a=b". Key names
        // are trimmed and lowercased, but the password is taken exactly as given, spaces included.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? item : item.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        if (key.isEmpty())
            continue;
        if (key == QLatin1String("user_name") || key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
        else if (key == QLatin1String("lc_ctype"))
            charset = value.trimmed();
        else if (key == QLatin1String("sql_role_name"))
            role = value;
        else
            throw DbError(QStringLiteral("unknown connection parameter: %1").arg(key));
    }
    m_userName = user;
    m_password = password;
    m_roleName = role;
    m_charset = charset;
}

void Connection::clearParams()
{
    m_userName.clear();
    m_password.clear();
    m_roleName.clear();
    m_charset = QStringLiteral("WIN1250");
}

// Tells by form alone, without looking at the disk: "/data/x.fdb", "C:\x.fdb" and a plain alias
// are local, "host:x.fdb" is not. The drive letter test must come before the colon test, or
// "C:\x.fdb" would pass for a server name.
bool Connection::isLocalName(const QString &name)
{
    // Server forms: "host:path", "host/port:path", "inet://host/path",
    // "\\host\path". A Unix path, a drive letter path or an alias is local.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return true;
    if (name.startsWith(QLatin1String("\\\\")) || name.contains(QLatin1String("://")))
        return false;
    return !name.contains(QLatin1Char(':'));
}

// Gives the engine a lock folder belonging to the current user. A value already in FIREBIRD_LOCK
// wins, and since the chosen folder is stored there, later calls in this process return the same
// one.
QString Connection::ensureLockFolder()
{
    const QByteArray current = qgetenv("FIREBIRD_LOCK");
    if (!current.isEmpty())
        return QString::fromLocal8Bit(current);
    // The engine's default (/tmp/firebird) belongs to whoever ran it first, so
    // a second user could not open a local database at all.
    QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("kalvora-firebird-%1").arg(::getuid()));
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    // mkpath() also succeeds when the folder already exists, so type and owner are checked
    // afterwards. The symlink test is needed because the other two look at the link's target.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid()) {
        // Someone else holds that name: take a fresh private folder instead.
        QByteArray pattern = QFile::encodeName(folder + QStringLiteral("-XXXXXX"));
        // mkdtemp() replaces the six X characters in the buffer itself, so pattern holds the real
        // name afterwards.
        if (!::mkdtemp(pattern.data()))
            throw DbError(QStringLiteral("cannot make a lock folder for the database engine"));
        folder = QFile::decodeName(pattern);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    return folder;
}

// Builds the parameter block for attaching or creating; empty settings are left out. Page size and
// database character set go in only when creating, and the connect timeout only for a server name
// with a timeout above 0.
std::vector<unsigned char> Connection::buildDpb(bool forCreate) const
{
    return detail::guarded([&](ThrowStatusWrapper *s) {
        IXpbBuilder *dpb = detail::util()->getXpbBuilder(s, IXpbBuilder::DPB, nullptr, 0);
        // Frees the builder on every way out, also when an insert throws. The bytes are copied
        // into the vector before that happens, as the buffer belongs to the builder.
        struct Dispose {
            IXpbBuilder *b;
            ~Dispose() { b->dispose(); }
        } dispose{dpb};
        if (!m_userName.isEmpty())
            dpb->insertString(s, isc_dpb_user_name, m_userName.toUtf8().constData());
        if (!m_password.isEmpty())
            dpb->insertString(s, isc_dpb_password, m_password.toUtf8().constData());
        if (!m_roleName.isEmpty())
            dpb->insertString(s, isc_dpb_sql_role_name, m_roleName.toUtf8().constData());
        if (!m_charset.isEmpty())
            dpb->insertString(s, isc_dpb_lc_ctype, m_charset.toLatin1().constData());
        dpb->insertInt(s, isc_dpb_sql_dialect, m_dialect);
        if (forCreate) {
            dpb->insertInt(s, isc_dpb_page_size, m_pageSize);
            dpb->insertString(s, isc_dpb_set_db_charset, m_charset.toLatin1().constData());
        }
        if (isLocalName(m_databaseName))
            dpb->insertString(s, isc_dpb_config, embeddedConfig);
        else if (m_connectTimeout > 0)
            dpb->insertInt(s, isc_dpb_connect_timeout, m_connectTimeout);
        const unsigned char *buffer = dpb->getBuffer(s);
        return std::vector<unsigned char>(buffer, buffer + dpb->getBufferLength(s));
    });
}

void Connection::attach(bool create)
{
    if (m_databaseName.isEmpty())
        throw DbError(QStringLiteral("no database name given"));
    // Has to run before the provider is called, since the engine takes its lock folder from the
    // environment.
    ensureLockFolder();
    const std::vector<unsigned char> dpb = buildDpb(create);
    const QByteArray name = m_databaseName.toUtf8();
    try {
        m_attachment = detail::guarded([&](ThrowStatusWrapper *s) {
            IProvider *provider = detail::master()->getDispatcher();
            struct Release {
                IProvider *p;
                ~Release() { p->release(); }
            } release{provider};
            return create ? provider->createDatabase(s, name.constData(), unsigned(dpb.size()), dpb.data())
                          : provider->attachDatabase(s, name.constData(), unsigned(dpb.size()), dpb.data());
        });
    } catch (const DbError &e) {
        // An engine of another mode or lock folder holds the file. The engine's English words do not
        // tell a practice what to do, and every caller shows this text as it stands.
        if (e.hasGdsCode(isc_shutdown))
            throw DbError(
                QStringLiteral("Baza danych %1 jest zamknięta: trwa odtwarzanie kopii albo administrator "
                               "zamknął ją na czas prac. Spróbuj ponownie za chwilę.\n\n%2")
                    .arg(m_databaseName, e.message()),
                e.sqlCode(), e.sqlState(), e.gdsCodes());
        if (!e.hasGdsCode(isc_already_opened))
            throw;
        throw DbError(
            QStringLiteral("Baza danych %1 jest otwarta w innym programie, który nie dzieli jej z tym "
                           "programem (program uruchomiony z innego folderu, narzędzie bazy danych "
                           "albo serwer Firebird tego komputera). Zamknij tamten program; kilka "
                           "stanowisk potrzebuje serwera bazy danych (w setup.ini: Lokalne=0 i nazwa "
                           "serwera w kluczu Serwer).\n\n%2")
                .arg(m_databaseName, e.message()),
            e.sqlCode(), e.sqlState(), e.gdsCodes());
    }
    m_thread = std::this_thread::get_id();
    if (isLocalName(m_databaseName))
        detail::keepEngineLoaded();
    // Set by forgetLostAttachment(), so the callback runs on the first attach after a loss and not
    // after an ordinary close() and open().
    if (m_lost) {
        m_lost = false;
        if (m_reconnected)
            m_reconnected();
    }
    // The engine puts its own SIGINT and SIGTERM handlers in place at its first attachment.
    detail::restoreSignalHandlers();
    try {
        // Session values end with the attachment, so each new one gets them again. If one cannot
        // be set, the attachment is closed and the error passed on, so open() never succeeds with
        // part of them missing.
        for (const auto &[name, value] : m_contextValues)
            applyContextValue(name, value);
    } catch (...) {
        close();
        throw;
    }
}

// Keeps at most one entry per name, and an empty value removes it. The list is changed before the
// database is told, so on a closed connection the value simply waits for the next attach.
void Connection::setContextValue(const QString &name, const QString &value)
{
    const auto known = std::find_if(m_contextValues.begin(), m_contextValues.end(),
                                    [&name](const auto &item) { return item.first == name; });
    if (known != m_contextValues.end())
        m_contextValues.erase(known);
    if (!value.isEmpty())
        m_contextValues.emplace_back(name, value);
    if (isOpen())
        applyContextValue(name, value);
}

QString Connection::contextValue(const QString &name) const
{
    for (const auto &[known, value] : m_contextValues)
        if (known == name)
            return value;
    return {};
}

void Connection::applyContextValue(const QString &name, const QString &value)
{
    // A transaction of its own: the context belongs to the attachment, not to any transaction, and a
    // window's pending work must not be committed by it.
    Transaction setting(*this);
    setting.start();
    {
        // The casts give both parameters a type and a length, 80 characters for the name and 255
        // for the value. An empty value is sent as NULL, which deletes the variable from the
        // session.
        Statement st(setting,
                     QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', CAST(:NAME AS VARCHAR(80)), "
                                    "CAST(:VALUE AS VARCHAR(255))) FROM RDB$DATABASE"));
        st.param(QStringLiteral("NAME")).setString(name);
        if (value.isEmpty())
            st.param(QStringLiteral("VALUE")).setNull();
        else
            st.param(QStringLiteral("VALUE")).setString(value);
        st.open();
        // A select computes its row when it is fetched, so the function call inside it takes
        // effect here. The block then ends the statement before its transaction commits.
        st.fetch();
    }
    setting.commit();
}

void Connection::open()
{
    if (!isOpen())
        attach(false);
}

// Refuses on an open connection, where open() simply does nothing.
void Connection::createDatabase()
{
    if (isOpen())
        throw DbError(QStringLiteral("the connection is open already"));
    attach(true);
    // The engine gives a new database file group access of its own accord.
    if (isLocalName(m_databaseName))
        ::chmod(m_databaseName.toUtf8().constData(), S_IRUSR | S_IWUSR);
}

void Connection::close()
{
    if (!m_attachment)
        return;
    // Closing never commits: work still pending in a transaction is rolled back.
    endTransactions();
    IAttachment *attachment = m_attachment;
    // Cleared before detaching, so even a failed detach leaves the connection closed and a second
    // close() returns at once.
    m_attachment = nullptr;
    try {
        detail::guarded([&](ThrowStatusWrapper *s) { attachment->detach(s); });
    } catch (...) {
        // A successful detach gives up the interface by itself; after a failed one the reference
        // has to be released by hand.
        attachment->release();
        throw;
    }
}

// For an attachment that no longer works: it is released without a detach call, which would need
// the database to answer. The transactions are ended first, and the next attach() reports the
// reconnection.
void Connection::forgetLostAttachment()
{
    if (!m_attachment)
        return;
    endTransactions();
    IAttachment *attachment = m_attachment;
    m_attachment = nullptr;
    m_lost = true;
    attachment->release();
}

void Connection::dropDatabase()
{
    IAttachment *attachment = requireAttachment();
    endTransactions();
    detail::guarded([&](ThrowStatusWrapper *s) { attachment->dropDatabase(s); });
    // Reached only when the drop succeeded; if it throws, the attachment stays and can still be
    // closed.
    m_attachment = nullptr;
}

IAttachment *Connection::requireAttachment() const
{
    if (!m_attachment)
        throw DbError(QStringLiteral("the database connection is not open"));
    return m_attachment;
}

void Connection::addTransaction(Transaction *t)
{
    m_transactions.push_back(t);
}

// Removing a transaction that is not in the list has no effect.
void Connection::removeTransaction(Transaction *t)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t), m_transactions.end());
}

void Connection::endTransactions()
{
    // A copy, as ending a transaction may change the list.
    const std::vector<Transaction *> transactions = m_transactions;
    for (Transaction *t : transactions)
        t->connectionClosing();
}

} // namespace kalvora::db
