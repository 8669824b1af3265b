// The e-prescription visit fixture; see wizyta_recept.h.
#include "eprescriptions/support/wizyta_recept.h"

namespace kalvora::test
{

// Adds to the base fixture's visit what an e-prescription needs. SetUp() lets the base prepare its
// data first, then writes the practice's row and the doctor's name, licence and profession;
// lekWizyty() afterwards puts a drug in the dictionary, gives it a package and adds it to the
// visit.
void WizytaReceptTest::SetUp()
{
    PrescriptionsTest::SetUp();
    // Matching on the key makes this work whether or not row 1 is already there.
    sql({QStringLiteral(
             "UPDATE OR INSERT INTO KALVORA_NAZWA (ID_KALVORA_NAZWA, NAZWA, E_OID, E_KSIEGA_REJESTROWA, "
             "E_KOD_CZESC_VII, E_REGON14, E_TELEFON, E_ULICA, E_NR_DOMU, E_KOD_POCZTOWY, E_MIASTO, STAN) "
             "VALUES (1, 'Gabinet Lekarski', '2.16.840.1.113883.3.4424.2.7.201', '000000926578', "
             "'001', '84094783500004', '17-8521234', 'ul. Krakowska', '12A', '35-111', 'Rzeszów', 'OK') "
             "MATCHING (ID_KALVORA_NAZWA)"),
         QStringLiteral("UPDATE PERSONEL SET IMIE = 'Anna', NAZWISKO = 'Żółkiewska', "
                        "NR_PRAWA_WYKONYWANIA_ZAWODU = '3123456', E_ZAWOD = 'LEK' WHERE ID_PERSONEL = 1")});
}

int WizytaReceptTest::lekWizyty(const QString &nazwa, const QString &ean, const QString &poziom, int ilosc,
                                const QString &dataRealizacji)
{
    const int lek = addDrug(nazwa);
    sql(QStringLiteral("UPDATE LEKI SET KOD_EAN = '%1', WIELKOSC_OPAKOWANIA = 30 WHERE ID_LEK = %2")
            .arg(ean)
            .arg(lek));
    const int id = addVisitDrug(lek);
    // An empty level or date becomes the bare word NULL, while other text gets its quotes here:
    // 30% is inserted as '30%'. Its percent sign is followed by a quote, not a digit, so the later
    // arg() calls do not take it for a place marker.
    sql(QStringLiteral(
            "UPDATE WIZYTA_LEKI SET POZIOM_ODPLATNOSCI = %1, ILOSC_OPAKOWAN = %2, DATA_REALIZACJI = %3 "
            "WHERE ID_WIZYTA_LEKI = %4")
            .arg(poziom.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + poziom + QLatin1Char('\''))
            .arg(ilosc)
            .arg(dataRealizacji.isEmpty() ? QStringLiteral("NULL")
                                          : QLatin1Char('\'') + dataRealizacji + QLatin1Char('\''))
            .arg(id));
    return id;
}

} // namespace kalvora::test
