/*
 * Keeps the engine's codes beside the message and classifies an error by searching the whole code
 * list, not just its first entry.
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
    return std::find(m_gdsCodes.begin(), m_gdsCodes.end(), code) != m_gdsCodes.end();
}

bool DbError::isLockConflict() const
{
    // One conflict can carry several of these codes, so any one is enough.
    return hasGdsCode(isc_deadlock) || hasGdsCode(isc_lock_conflict) || hasGdsCode(isc_update_conflict);
}

} // namespace kalvora::db
