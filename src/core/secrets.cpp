/*
 * Finds the cipher key and the administrator password, and writes them to the secrets file. Both
 * readers try the environment first, then the file, then the built-in value. makeOwnCipherKey
 * gives a fresh installation a random key and has to run before setup.ini or the local database
 * exists, since either one stops it. The file's path comes from programFile, so the program's
 * folder must be settled before any of this is used.
 */
#include "core/secrets.h"

#include "core/program_folder.h"
#include "platform/text/ini.h"
#include "platform/text/win1250.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtDebug>
#include <cstdio>

namespace kalvora::core
{
namespace
{

constexpr const char *section = "SEKRETY";

// The file only counts when nobody but its owner can read or change it.
bool secretsFileUsable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // One of these six bits is enough to rule the file out: mode 0640 is ignored, 0600 and 0400
    // pass.
    const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.permissions() & open) {
        qWarning("%s is readable by others than its owner and is ignored; make it mode 0600",
                 qPrintable(path));
        return false;
    }
    return true;
}

std::optional<QByteArray> fromFile(const char *key)
{
    const QString path = programFile(QString::fromLatin1(secretsFileName));
    if (!secretsFileUsable(path))
        return std::nullopt;
    return text::readIniBytes(path, section, key);
}

bool printableAscii(const QByteArray &key)
{
    if (key.isEmpty())
        return false;
    // Space (0x20) to tilde (0x7e) pass. A byte such as 0xB3 fails whether or not char is signed:
    // as -77 it is below 0x20, as 179 above 0x7e.
    for (char c : key)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace

QByteArray cipherKey()
{
    std::optional<QByteArray> key;
    // A variable that is set but empty still counts: the file is not read, the empty key fails
    // printableAscii and the shipped key is returned.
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
    if (qEnvironmentVariableIsSet(adminPasswordVariable))
        return qEnvironmentVariable(adminPasswordVariable);
    if (const auto bytes = fromFile("HasloAdministratora"))
        return text::fromWin1250(*bytes);
    return QString::fromLatin1(shippedAdminPassword);
}

// False with `error` untouched means that no new key was called for; a failed read or write fills
// it in.
bool makeOwnCipherKey(const QString &localDatabase, QString *error)
{
    if (qEnvironmentVariableIsSet(cipherKeyVariable))
        return false;
    const QString path = programFile(QString::fromLatin1(secretsFileName));
    // Read without the permission check, so a key in a file that cipherKey ignores still prevents
    // a new one.
    if (QFileInfo::exists(path) && text::readIniBytes(path, section, "Klucz"))
        return false;
    if (QFileInfo::exists(programFile(QStringLiteral("setup.ini"))) ||
        (!localDatabase.isEmpty() && QFileInfo::exists(localDatabase)))
        return false;
    static const char letters[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QByteArray key;
    // sizeof counts the closing zero, so bounded gets 57 and picks an index from 0 to 56.
    for (int i = 0; i < 32; ++i)
        key += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    // Written whole under another name and renamed, so that a full disk leaves no half file behind.
    QByteArray content;
    // The new file starts with the old one's bytes, because the rename below replaces the whole
    // file and would drop its other entries.
    if (QFileInfo::exists(path)) {
        QFile current(path);
        if (!current.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Nie można odczytać pliku %1").arg(path);
            return false;
        }
        content = current.readAll();
    }
    const QString fresh = path + QStringLiteral(".nowy");
    QFile::remove(fresh);
    {
        // Leaving this block closes the file before writeIniBytes works on it by name.
        QFile file(fresh);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(content) != content.size()) {
            file.close();
            QFile::remove(fresh);
            if (error)
                *error = QStringLiteral("Nie można zapisać pliku %1").arg(path);
            return false;
        }
    }
    // POSIX rename replaces an existing target in one step; QFile::rename would refuse while the
    // target is there.
    if (!text::writeIniBytes(fresh, section, "Klucz", key) ||
        ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1").arg(path);
        return false;
    }
    return true;
}

bool writeSecretsFile(const QByteArray &key, const QString &adminPassword)
{
    const QString path = programFile(QString::fromLatin1(secretsFileName));
    {
        // Create it empty and private before any secret is written into it.
        QFile file(path);
        // Only a missing file is opened: WriteOnly would empty an existing one and lose its other
        // entries.
        if (!file.exists()) {
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.close();
        }
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    return text::writeIniBytes(path, section, "Klucz", key) &&
           text::writeIniString(path, section, "HasloAdministratora", adminPassword);
}

} // namespace kalvora::core
