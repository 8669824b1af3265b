// Staff passwords and the password cipher: the digest older databases store in PERSONEL.HASLO, the
// salted hash every new password is stored under, and the byte shift of setup.ini and EWUS_DANE.HASLO.
#pragma once

#include <QByteArray>
#include <QString>

namespace kalvora::core
{

// MD5 of the first N bytes of the password's UTF-16LE form, N being its number of UTF-16 code units,
// as 32 upper-case hex digits. Older databases hold staff passwords in this form; it covers only about
// half of each password, so it is only ever verified, never written.
QString skrot_md5(const QString &tekst);

// The longest stored password text PERSONEL.HASLO holds.
inline constexpr int staffPasswordColumnLength = 100;

// The stored form of a new or changed staff password: a salted argon2id hash (libsodium's string form,
// under 100 characters). Throws std::runtime_error only when the system is out of memory.
QString hashStaffPassword(const QString &password);

struct PasswordCheck {
    bool matches = false;
    // The stored text is the old digest: store hashStaffPassword(password) in its place.
    bool needsRehash = false;
};

// Checks a typed password against PERSONEL.HASLO: an argon2id hash, or the old digest compared exactly
// and case-sensitively. A null or empty stored text matches nothing.
PasswordCheck checkStaffPassword(const QString &stored, const QString &typed);

// The password cipher, a byte shift under the installation's key (see secrets.h) of the Windows-1250
// bytes of the text; characters outside Windows-1250 become '?' before enciphering.
QByteArray szyfruj_bajty(const QString &tekst);
QString odszyfruj_bajty(const QByteArray &zaszyfrowane);

// The same, with the enciphered bytes carried as Windows-1250 text, as in setup.ini and EWUS_DANE.HASLO.
QString szyfruj_haslo(const QString &tekst);
QString odszyfruj_haslo(const QString &tekst);

} // namespace kalvora::core
