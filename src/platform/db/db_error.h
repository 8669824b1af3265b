// The one exception the database layer throws: the engine's own message text
// together with its SQLCODE, SQLSTATE and the gds codes of the status vector.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kalvora::db
{

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, int sqlCode = 0, const QString &sqlState = {},
                     std::vector<std::intptr_t> gdsCodes = {});

    // The engine's message, its lines joined by '\n' (for an update conflict
    // the first line is "deadlock"); our own messages for misuse of the layer.
    const QString &message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    const QString &sqlState() const { return m_sqlState; }
    // Every isc_arg_gds code of the status vector, outermost first.
    const std::vector<std::intptr_t> &gdsCodes() const { return m_gdsCodes; }
    // The first gds code, 0 for errors raised by this layer itself.
    std::intptr_t gdsCode() const { return m_gdsCodes.empty() ? 0 : m_gdsCodes.front(); }
    bool hasGdsCode(std::intptr_t code) const;
    // A lock or update conflict with another transaction (the user may try again).
    bool isLockConflict() const;

    // What a user can meet, told apart by the engine's codes (and, for a full disk, by the system's
    // words the engine passes on).
    enum class Kind {
        Other,
        DiskFull,
        ConnectionLost,    // an attachment that worked is gone (the server stopped, the network broke)
        ServerUnreachable, // no connection could be made
        WrongLogin,
        LockConflict,
        InUse,    // another program holds a local file, or the database is shut down
        BadBackup // not a backup file, or a damaged one
    };
    Kind kind() const;
    bool isConnectionLost() const { return kind() == Kind::ConnectionLost; }

private:
    QString m_message;
    int m_sqlCode;
    QString m_sqlState;
    std::vector<std::intptr_t> m_gdsCodes;
};

} // namespace kalvora::db
