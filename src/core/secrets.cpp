/*
 * Looks up the cipher key and the administrator password, and writes the file they can be kept in.
 * Both lookups try the environment, then the file, then the built-in value, and nothing is cached,
 * so a change takes effect at the next call. fromFile refuses a file with open permissions, which
 * is why writeSecretsFile restricts them before writing.
 */
#include "core/secrets.h"

#include "core/program_folder.h"
#include "platform/text/ini.h"
#include "platform/text/win1250.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace kalvora::core
{
namespace
{

constexpr const char *section = "SEKRETY";

// The file only counts when nobody but its owner can read or change it.
bool secretsFileUsable(const QString &path)
{
    const QFileInfo info(path);
    // Having no file is normal and gives no warning.
    if (!info.exists())
        return false;
    const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One matching bit is enough: mode 0640 is refused for its group read bit, 0600 passes.
    if (info.permissions() & open) {
        qWarning("%s is readable by others than its owner and is ignored; make it mode 0600",
                 qPrintable(path));
        return false;
    }
    return true;
}

// A missing or refused file gives nullopt, which sends the callers on to the built-in value.
std::optional<QByteArray> fromFile(const char *key)
{
    const QString path = programFile(QString::fromLatin1(secretsFileName));
    if (!secretsFileUsable(path))
        return std::nullopt;
    return text::readIniBytes(path, section, key);
}

// An empty key is refused because the cipher takes positions modulo the key's length.
bool printableAscii(const QByteArray &key)
{
    if (key.isEmpty())
        return false;
    for (char c : key)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace

QByteArray cipherKey()
{
    std::optional<QByteArray> key;
    // Being set is what counts: a variable with an unusable value leads to the built-in key, and
    // the file is not consulted.
    if (qEnvironmentVariableIsSet(cipherKeyVariable))
        key = qgetenv(cipherKeyVariable);
    else
        key = fromFile("Klucz");
    if (!key)
        return shippedCipherKey;
    if (!printableAscii(*key)) {
        qWarning("the configured cipher key is not printable ASCII; the shipped key is used");
        return shippedCipherKey;
    }
    return *key;
}

QString defaultAdminPassword()
{
    // Same order as cipherKey(), but without a check of the characters.
    if (qEnvironmentVariableIsSet(adminPasswordVariable))
        return qEnvironmentVariable(adminPasswordVariable);
    if (const auto bytes = fromFile("HasloAdministratora"))
        return text::fromWin1250(*bytes);
    return QString::fromLatin1(shippedAdminPassword);
}

bool writeSecretsFile(const QByteArray &key, const QString &adminPassword)
{
    const QString path = programFile(QString::fromLatin1(secretsFileName));
    {
        // Create it empty and private before any secret is written into it.
        QFile file(path);
        // An existing file is not emptied; only its permissions are changed below.
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.close();
        }
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    // The password is written only if the key was; when the second write fails, the new key is
    // already in the file.
    return text::writeIniBytes(path, section, "Klucz", key) &&
           text::writeIniString(path, section, "HasloAdministratora", adminPassword);
}

} // namespace kalvora::core
