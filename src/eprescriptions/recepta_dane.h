// What one e-prescription document says: the practice, the doctor, the patient and one drug. Read from
// the database by dane_recepty.h, checked by kontrola_recepty.h, written out by dokument_cda.h.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kalvora::eprescriptions
{

struct Adres {
    QString kraj; // ISO 3166 code of two letters; empty or "PL" for Poland
    QString ulica;
    QString nrDomu;
    QString nrLokalu;
    QString kodPocztowy;
    QString miasto;
};

struct Podmiot {
    QString oid;              // root assigned by the platform, 2.16.840.1.113883.3.4424.2.7.N
    QString ksiegaRejestrowa; // part I of the kod resortowy: 12 digits
    QString kodCzescVII;      // part VII: 3 digits
    QString regon14;
    QString nazwa;
    QString telefon;
    Adres adres;
};

struct Lekarz {
    QString imie;
    QString nazwisko;
    QString npwz;  // licence number
    QString zawod; // LEK, LEKD, FEL, PIEL, POL
};

struct Pacjent {
    int id = 0;
    QStringList imiona;
    QString nazwisko;
    QString pesel;
    QString rodzajDokumentu; // when there is no PESEL: PASZPORT
    QString nrDokumentu;
    int plec = -1; // 0 a woman, 1 a man, as PACJENT.PLEC
    QDate dataUrodzenia;
    Adres adres;
    QString oddzialNfz; // two digits, "01" ... "16"
};

struct Lek {
    int idWizytaLeki = 0;
    QString nazwa;
    QString postac;
    QString dawka;
    QString ean;
    int wielkoscOpakowania = 0;
    QString dawkowanie;
    QString poziomOdplatnosci; // 100%, 50%, 30%, R, B
    int iloscOpakowan = 1;
    QDate dataRealizacji; // empty: from the day of issue
};

struct DaneRecepty {
    Podmiot podmiot;
    Lekarz lekarz;
    Pacjent pacjent;
    Lek lek;
    qint64 numerDokumentu = 0;
    QDateTime dataWystawienia;
};

} // namespace kalvora::eprescriptions
