#include "core/ustawienia.h"

#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/secrets.h"
#include "platform/text/ini.h"

#include <QFile>
#include <QFileInfo>

namespace kalvora::core
{

using namespace kalvora::text;

QString sciezka_setup_ini()
{
    return programFile(QStringLiteral("setup.ini"));
}

QString sciezka_siatka_ini()
{
    return programFile(QStringLiteral("siatka.ini"));
}

bool utworz_setup_ini()
{
    const QString path = sciezka_setup_ini();
    if (QFileInfo::exists(path))
        return true;
    // Haslo is only enciphered under a key every installation shares, so the file is kept private.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    return writeIniString(path, "POLACZENIE", "Serwer", QStringLiteral("localhost")) &&
           writeIniString(path, "POLACZENIE", "Login", QStringLiteral("sysdba")) &&
           writeIniBytes(path, "POLACZENIE", "Haslo", szyfruj_bajty(defaultAdminPassword())) &&
           writeIniString(path, "POLACZENIE", "Baza_DB", programFile(QString::fromLatin1(domyslnaBaza))) &&
           writeIniBool(path, "POLACZENIE", "Lokalne", true) &&
           writeIniBool(path, "ARCHIWUM", "Automatyczna", false) &&
           writeIniInt(path, "ARCHIWUM", "Stare", 30);
}

QString UstawieniaPolaczenia::nazwa_bazy() const
{
    return lokalne ? baza_db : serwer + QLatin1Char(':') + baza_db;
}

UstawieniaPolaczenia wczytaj_ustawienia_polaczenia()
{
    const QString path = sciezka_setup_ini();
    UstawieniaPolaczenia u;
    u.lokalne = readIniBool(path, "POLACZENIE", "Lokalne", false);
    u.serwer = readIniString(path, "POLACZENIE", "Serwer");
    u.baza_db = readIniString(path, "POLACZENIE", "Baza_DB");
    u.login = readIniString(path, "POLACZENIE", "Login");
    u.haslo = odszyfruj_bajty(readIniBytes(path, "POLACZENIE", "Haslo").value_or(QByteArray()));
    return u;
}

bool czy_kopia_automatyczna()
{
    return readIniBool(sciezka_setup_ini(), "ARCHIWUM", "Automatyczna", false);
}

int podaj_dni_archiwum()
{
    return readIniInt(sciezka_setup_ini(), "ARCHIWUM", "Stare", 30);
}

} // namespace kalvora::core
