// The test e-prescription values; see dane_testowe.h.
#include "eprescriptions/support/dane_testowe.h"

namespace kalvora::test
{

// Fills one complete prescription with a practice, a doctor, a patient and a drug and returns it
// by value, so a test can change its copy without touching another's. bez_peselu() is applied to
// such a value afterwards and swaps the patient's identity.
eprescriptions::DaneRecepty dane_recepty()
{
    eprescriptions::DaneRecepty d;
    d.podmiot.oid = QStringLiteral("2.16.840.1.113883.3.4424.2.7.201");
    d.podmiot.ksiegaRejestrowa = QStringLiteral("000000926578");
    d.podmiot.kodCzescVII = QStringLiteral("001");
    d.podmiot.regon14 = QStringLiteral("84094783500004");
    // The ampersand and the angle brackets have to be escaped in XML, and some letters lie outside
    // ASCII, so this name exercises both escaping and encoding.
    d.podmiot.nazwa = QStringLiteral("Gabinet Lekarski Zdrowie & Syn <Rzeszów>");
    d.podmiot.telefon = QStringLiteral("17-8521234");
    d.podmiot.adres = {{}, QStringLiteral("ul. Krakowska"), QStringLiteral("12A"),
                       {}, QStringLiteral("35-111"),        QStringLiteral("Rzeszów")};
    d.lekarz = {QStringLiteral("Anna"), QStringLiteral("Żółkiewska"), QStringLiteral("3123456"),
                QStringLiteral("LEK")};
    d.pacjent.id = 42;
    d.pacjent.imiona = {QStringLiteral("Jan"), QStringLiteral("Franciszek")};
    d.pacjent.nazwisko = QStringLiteral("Kowalski");
    // The number has to agree with dataUrodzenia below: 640105 is 5 January 1964. Its last digit
    // is a check digit: the weighted sum of the first ten is 182, and 10 - 2 = 8.
    d.pacjent.pesel = QStringLiteral("64010595888");
    d.pacjent.plec = 1;
    d.pacjent.dataUrodzenia = QDate(1964, 1, 5);
    d.pacjent.adres = {{},
                       QStringLiteral("Odkryta"),
                       QStringLiteral("41"),
                       QStringLiteral("12"),
                       QStringLiteral("03-134"),
                       QStringLiteral("Warszawa")};
    d.pacjent.oddzialNfz = QStringLiteral("09");
    d.lek.idWizytaLeki = 7;
    d.lek.nazwa = QStringLiteral("Polocard");
    d.lek.postac = QStringLiteral("tabl.");
    d.lek.dawka = QStringLiteral("150 mg");
    d.lek.ean = QStringLiteral("5909990734016");
    d.lek.wielkoscOpakowania = 60;
    // podpis_test.cpp searches the signed document for this exact text, so the two have to change
    // together.
    d.lek.dawkowanie = QStringLiteral("1 x 1 tabl. rano");
    d.lek.poziomOdplatnosci = QStringLiteral("30%");
    d.lek.iloscOpakowan = 2;
    d.numerDokumentu = 1001;
    d.dataWystawienia = QDateTime(QDate(2026, 12, 22), QTime(9, 30, 15));
    return d;
}

void bez_peselu(eprescriptions::DaneRecepty &d)
{
    // The passport takes the place of the cleared number; the name, the sex and the birth date
    // stay those of the first patient.
    d.pacjent.pesel.clear();
    d.pacjent.rodzajDokumentu = QStringLiteral("PASZPORT");
    d.pacjent.nrDokumentu = QStringLiteral("FK1234567");
    d.pacjent.adres = {QStringLiteral("UA"),    QStringLiteral("Shevchenka"), QStringLiteral("5"), {},
                       QStringLiteral("01001"), QStringLiteral("Kijów")};
}

} // namespace kalvora::test
