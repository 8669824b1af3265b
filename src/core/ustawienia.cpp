#include "core/ustawienia.h"

#include "core/hasla.h"
#include "core/program_folder.h"
#include "core/secrets.h"
#include "platform/text/ini.h"
#include "platform/text/win1250.h"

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

bool utworz_setup_ini(QString *blad)
{
    const QString path = sciezka_setup_ini();
    // An empty file is what a full disk left of an earlier first start: it holds no settings to keep.
    if (QFileInfo(path).size() > 0)
        return true;
    QFile::remove(path);
    // Haslo is only enciphered under a key every installation shares, so the file is kept private.
    // All seven keys go in at once: a second copy starting meanwhile reads the whole file or none.
    const std::vector<IniEntry> defaults{
        {"POLACZENIE", "Serwer", toWin1250(QStringLiteral("localhost"))},
        {"POLACZENIE", "Login", "sysdba"},
        {"POLACZENIE", "Haslo", szyfruj_bajty(defaultAdminPassword())},
        {"POLACZENIE", "Baza_DB", toWin1250(programFile(QString::fromLatin1(domyslnaBaza)))},
        {"POLACZENIE", "Lokalne", "1"},
        {"ARCHIWUM", "Automatyczna", "0"},
        {"ARCHIWUM", "Stare", "30"},
    };
    QString reason;
    if (writeIniEntries(path, defaults, true, &reason))
        return true;
    if (blad)
        *blad = reason;
    return false;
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
    u.stanowisko = readIniString(path, "POLACZENIE", "Stanowisko").trimmed();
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
