// setup.ini beside the program: the database connection (POLACZENIE) and the backup policy (ARCHIWUM).
// The file is opened and closed in every call, so the tools window's changes count at once.
#pragma once

#include <QString>

namespace kalvora::core
{

QString sciezka_setup_ini();
QString sciezka_siatka_ini();

// The default database file name, in the program's folder.
inline constexpr const char *domyslnaBaza = "BAZA_KALVORA.FDB";

// Writes the seven keys of a new setup.ini in their order (Serwer, Login, Haslo, Baza_DB, Lokalne,
// Automatyczna, Stare), all in one go, when the file does not exist yet or is empty. Returns false
// when it could not be written, with the system's reason in `blad` when given.
bool utworz_setup_ini(QString *blad = nullptr);

// What setup.ini says about the connection, the password already deciphered.
struct UstawieniaPolaczenia {
    bool lokalne = false;
    QString serwer;
    QString baza_db;
    QString login;
    QString haslo;
    // The desk's name in the access and change log; empty for the computer's name.
    QString stanowisko;

    // The name the engine is given: the file path when local, otherwise "server:path".
    QString nazwa_bazy() const;
};

UstawieniaPolaczenia wczytaj_ustawienia_polaczenia();

bool czy_kopia_automatyczna();
int podaj_dni_archiwum();

} // namespace kalvora::core
