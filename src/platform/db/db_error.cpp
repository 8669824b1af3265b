/*
 * Sorts a database failure into a small set of kinds that callers can act on. The constructor
 * stores the message and the gds codes, and kind() works from those two alone: message text first,
 * then the codes, then message text again. The first match wins, so the order of the tests decides
 * any error that fits several kinds.
 */
#include "platform/db/db_error.h"

#include <algorithm>
#include <ibase.h>
#include <iberror.h>

namespace kalvora::db
{

DbError::DbError(const QString &message, int sqlCode, const QString &sqlState,
                 std::vector<std::intptr_t> gdsCodes)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_sqlState(sqlState),
      m_gdsCodes(std::move(gdsCodes))
{
}

bool DbError::hasGdsCode(std::intptr_t code) const
{
    // Looks through the whole status vector's codes, not just the outermost; with no codes the
    // answer is false.
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), code) != m_gdsCodes.end();
}

bool DbError::isLockConflict() const
{
    return hasGdsCode(isc_deadlock) || hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict);
}

DbError::Kind DbError::kind() const
{
    // The system's own words for a write that found no room, as the engine and gbak pass them on.
    for (const char *words :
         {"No space left", "File too large", "free disk space exhausted", "Disk quota exceeded"})
        if (m_message.contains(QLatin1String(words), Qt::CaseInsensitive))
            return Kind::DiskFull;
    if (isLockConflict())
        return Kind::LockConflict;
    if (hasGdsCode(isc_login))
        return Kind::WrongLogin;
    // Must stay ahead of the unreachable test: an error carrying both isc_net_read_err and
    // isc_network_error comes out as ConnectionLost.
    if (hasGdsCode(isc_net_read_err) || hasGdsCode(isc_net_write_err) || hasGdsCode(isc_lost_db_connection) ||
        hasGdsCode(isc_conn_lost) || hasGdsCode(isc_att_shutdown))
        return Kind::ConnectionLost;
    if (hasGdsCode(isc_network_error) || hasGdsCode(isc_net_connect_err) || hasGdsCode(isc_net_lookup_err) ||
        hasGdsCode(isc_net_connect_listen_err) || hasGdsCode(isc_svcnoexe))
        return Kind::ServerUnreachable;
    if (hasGdsCode(isc_already_opened) || hasGdsCode(isc_shutdown) || hasGdsCode(isc_obj_in_use))
        return Kind::InUse;
    // gbak's own codes: a file that is not a backup, or one that ends early or is damaged.
    constexpr std::intptr_t gbakFirst = 336330752, gbakLast = gbakFirst + 0xFFFF;
    // Any code from 336330752 to 336396287 counts, wherever it stands in the list.
    for (const std::intptr_t code : m_gdsCodes)
        if (code >= gbakFirst && code <= gbakLast)
            return Kind::BadBackup;
    // Catches failures that arrive as text without such a code; unlike the disk-full test, case
    // matters here.
    if (m_message.contains(QLatin1String("expected backup description record")) ||
        m_message.contains(QLatin1String("ends before the restore was complete")))
        return Kind::BadBackup;
    return Kind::Other;
}

} // namespace kalvora::db
