/*
 * Handles staff passwords and, separately, a reversible byte cipher. A new password goes through
 * hashStaffPassword; at login checkStaffPassword picks the method from the form of the stored text
 * and tells the caller when to store a fresh hash. The cipher functions all end in shift(), which
 * fetches the key on each call, so text enciphered under one key is readable only while that key
 * stays configured.
 */
#include "core/hasla.h"

#include "core/secrets.h"
#include "platform/text/win1250.h"

#include <QCryptographicHash>
#include <sodium.h>
#include <stdexcept>

namespace kalvora::core
{
namespace
{

// Interactive limits: a login stays well under a second and the string form stays under 100 characters
// ("$argon2id$v=19$m=65536,t=2,p=1$" + salt + "$" + hash is 97).
constexpr unsigned long long opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// Changing either limit makes checkStaffPassword ask for a rehash of passwords stored under the
// old values.
constexpr size_t memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void initSodium()
{
    // The static runs sodium_init once and keeps the outcome; 1 means already initialised, so only
    // a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

bool isArgon2Hash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

// Adds or subtracts the repeating key modulo 256, so direction -1 undoes +1: byte 250 with key
// byte 32 gives 282, stored as 26, and 26 - 32 = -6 gives 250 again. The modulo on the key size
// needs a key that is not empty, which cipherKey() ensures.
QByteArray shift(const QByteArray &bytes, int direction)
{
    const QByteArray key = cipherKey();
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(quint8(bytes[i]) + direction * quint8(key[i % key.size()]));
    return out;
}

} // namespace

QString skrot_md5(const QString &tekst)
{
    const QByteArray utf16(reinterpret_cast<const char *>(tekst.utf16()), tekst.size() * 2);
    // QString stores UTF-16 in host order; the digest is defined on little-endian bytes.
    QByteArray le = utf16;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < le.size(); i += 2)
            std::swap(le[i], le[i + 1]);
    // For 8 code units there are 16 bytes and the first 8 are hashed, that is 4 characters.
    // Hashing all of them would no longer match the stored digests.
    const QByteArray digest = QCryptographicHash::hash(le.first(tekst.size()), QCryptographicHash::Md5);
    // Upper case matters, because checkStaffPassword compares the digest exactly.
    return QString::fromLatin1(digest.toHex().toUpper());
}

// The salt is random, so hashing the same password twice gives different texts; compare through
// checkStaffPassword, not with ==.
QString hashStaffPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()), opsLimit, memLimit) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    const QString hash = QString::fromLatin1(out);
    if (hash.size() > staffPasswordColumnLength)
        throw std::runtime_error("password hash longer than PERSONEL.HASLO");
    return hash;
}

PasswordCheck checkStaffPassword(const QString &stored, const QString &typed)
{
    // With nothing stored, even an empty typed password is refused.
    if (stored.isEmpty())
        return {};
    // The old digest holds only hex digits, so it cannot start with '$' and be mistaken for this
    // form.
    if (isArgon2Hash(stored)) {
        initSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        const bool ok =
            crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
        // A rehash is asked for only after a match, as only then is the typed text known to be the
        // password worth storing.
        return {ok, ok && crypto_pwhash_str_needs_rehash(hash.constData(), opsLimit, memLimit) != 0};
    }
    const bool ok = skrot_md5(typed) == stored;
    return {ok, ok};
}

QByteArray szyfruj_bajty(const QString &tekst)
{
    return shift(text::toWin1250(tekst), +1);
}

QString odszyfruj_bajty(const QByteArray &zaszyfrowane)
{
    return text::fromWin1250(shift(zaszyfrowane, -1));
}

QString szyfruj_haslo(const QString &tekst)
{
    // The enciphered bytes travel as text, so deciphering depends on toWin1250 giving back the
    // same bytes that fromWin1250 received here.
    return text::fromWin1250(szyfruj_bajty(tekst));
}

QString odszyfruj_haslo(const QString &tekst)
{
    return odszyfruj_bajty(text::toWin1250(tekst));
}

} // namespace kalvora::core
