// The installation's secrets: the key of the password cipher and the database administrator's default
// password. They come from the environment or a file only its owner can read, never from the code alone.
#pragma once

#include <QByteArray>
#include <QString>

namespace kalvora::core
{

// The protected file in the program's folder: section [SEKRETY], keys Klucz and HasloAdministratora,
// Windows-1250. A file that its group or others may read is not used (a warning says why).
inline constexpr const char *secretsFileName = "sekrety.ini";

// Environment variables that take precedence over the file.
inline constexpr const char *cipherKeyVariable = "KALVORA_CIPHER_KEY";
inline constexpr const char *adminPasswordVariable = "KALVORA_DB_ADMIN_PASSWORD";

// The values every installation had before they were settings; every copy sharing a database or a
// setup.ini must use the same key.
inline constexpr const char *shippedCipherKey = "%^&TROMBALIX)(!~";
inline constexpr const char *shippedAdminPassword = "quillform";

// The cipher key: printable ASCII, at least one byte. A configured key that is not printable ASCII is
// refused with a warning and the shipped key is used.
QByteArray cipherKey();

// The password of the engine's administrator account assumed for a local database.
QString defaultAdminPassword();

// For a new installation, a key of its own: when neither the environment nor sekrety.ini names a key and
// nothing in the program's folder can hold a value enciphered with the shipped key yet (no setup.ini,
// no database file `localDatabase`), a random key is written into sekrety.ini (mode 0600, other entries
// kept). An installation with data keeps the key it has. True when a key was made; a key that could
// not be written leaves everything as it was and says why in `error`.
bool makeOwnCipherKey(const QString &localDatabase, QString *error = nullptr);

// Writes the secrets file with owner-only permissions (used by setup tools and tests).
bool writeSecretsFile(const QByteArray &key, const QString &adminPassword);

} // namespace kalvora::core
