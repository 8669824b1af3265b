// The e-prescription settings; see ustawienia_recepty.h.
#include "eprescriptions/ustawienia_recepty.h"

#include "platform/text/ini.h"

namespace kalvora::eprescriptions
{

namespace
{
// Carries the settings struct to and from one INI section; both functions spell the same six keys,
// so a key renamed in one must be renamed in the other.
constexpr QByteArrayView sekcja = "E-RECEPTA";
}

UstawieniaRecepty wczytaj_ustawienia_recepty(const QString &ini)
{
    using text::readIniString;
    UstawieniaRecepty u;
    u.folderSchematu = readIniString(ini, sekcja, "Schemat", {}).trimmed();
    u.certyfikatPodpisu = readIniString(ini, sekcja, "CertyfikatPodpisu", {}).trimmed();
    u.certyfikatTls = readIniString(ini, sekcja, "CertyfikatTLS", {}).trimmed();
    u.zaufaneCa = readIniString(ini, sekcja, "ZaufaneCA", {}).trimmed();
    u.adresUslugi = readIniString(ini, sekcja, "Adres", {}).trimmed();
    // The struct's own 30 is the fallback when Limit is missing, and the result is held to 1 to
    // 600 seconds: 0 becomes 1 and 900 becomes 600.
    u.limitSekund = qBound(1, text::readIniInt(ini, sekcja, "Limit", u.limitSekund), 600);
    return u;
}

bool zapisz_ustawienia_recepty(const QString &ini, const UstawieniaRecepty &u)
{
    using text::writeIniString;
    // The chain stops at the first write that fails, so the keys after it are not written.
    return writeIniString(ini, sekcja, "Schemat", u.folderSchematu) &&
           writeIniString(ini, sekcja, "CertyfikatPodpisu", u.certyfikatPodpisu) &&
           writeIniString(ini, sekcja, "CertyfikatTLS", u.certyfikatTls) &&
           writeIniString(ini, sekcja, "ZaufaneCA", u.zaufaneCa) &&
           writeIniString(ini, sekcja, "Adres", u.adresUslugi) &&
           text::writeIniInt(ini, sekcja, "Limit", u.limitSekund);
}

} // namespace kalvora::eprescriptions
