// The CDA documents of every kind the program makes, checked by the published schema and the national
// rules, and the refusals of the program's own checks.
#include "eprescriptions/dokument_cda.h"
#include "eprescriptions/kontrola_recepty.h"
#include "eprescriptions/schemat_cda.h"
#include "eprescriptions/support/dane_testowe.h"
#include "eprescriptions/support/reguly_krajowe.h"
#include "support/qstring_print.h"

#include <functional>
#include <gtest/gtest.h>

namespace kalvora::eprescriptions
{
namespace
{

// Feeds prescriptions to the program's own checks and its document maker, starting each time from
// the fixture's data and applying the change of one table row. Accepted variants go through
// sprawdz_dane and dokument_cda, and the finished documents are then judged by the schema and by
// the national rules. Refused variants stop at sprawdz_dane, whose first message must name the
// field at fault. Both tables pair a name with a function that edits its own fresh copy, so no row
// sees the change made by another.
struct Rodzaj {
    const char *nazwa;
    std::function<void(DaneRecepty &)> zmiana;
};

// Every kind of document: a drug paid in full, each payment level, a patient without PESEL, a
// realisation date later than the day of issue.
const std::vector<Rodzaj> rodzaje = {
    {"pelnoplatny", [](DaneRecepty &d) { d.lek.poziomOdplatnosci.clear(); }},
    {"odplatnosc_100", [](DaneRecepty &d) { d.lek.poziomOdplatnosci = QStringLiteral("100%"); }},
    {"odplatnosc_50", [](DaneRecepty &d) { d.lek.poziomOdplatnosci = QStringLiteral("50%"); }},
    {"odplatnosc_30", [](DaneRecepty &d) { d.lek.poziomOdplatnosci = QStringLiteral("30%"); }},
    {"odplatnosc_R", [](DaneRecepty &d) { d.lek.poziomOdplatnosci = QStringLiteral("R"); }},
    {"odplatnosc_B", [](DaneRecepty &d) { d.lek.poziomOdplatnosci = QStringLiteral("B"); }},
    {"bez_peselu", [](DaneRecepty &d) { test::bez_peselu(d); }},
    {"realizacja_pozniej",
     [](DaneRecepty &d) { d.lek.dataRealizacji = d.dataWystawienia.date().addDays(20); }},
    {"realizacja_w_dniu_wystawienia",
     [](DaneRecepty &d) { d.lek.dataRealizacji = d.dataWystawienia.date(); }},
    {"kobieta_bez_ulicy_i_jedno_imie",
     [](DaneRecepty &d) {
         // This row packs several changes into one document: a single first name, no street or
         // flat number, and another profession with a licence number ending in a letter. When it
         // fails, apply them one at a time to find the cause.
         d.pacjent.plec = 0;
         d.pacjent.imiona = {QStringLiteral("Zofia")};
         d.pacjent.adres.ulica.clear();
         d.pacjent.adres.nrLokalu.clear();
         d.lekarz.zawod = QStringLiteral("PIEL");
         d.lekarz.npwz = QStringLiteral("1234567P");
     }},
};

// Builds the documents afresh on each call, keyed by the row's name. Two rows with the same name
// would leave a single entry, which the size check in the national rules test would show. A
// refusal by sprawdz_dane is recorded as a failure without stopping the loop, so the remaining
// rows are still reported.
QMap<QString, QByteArray> wszystkie_dokumenty()
{
    QMap<QString, QByteArray> dokumenty;
    for (const Rodzaj &r : rodzaje) {
        DaneRecepty d = test::dane_recepty();
        r.zmiana(d);
        EXPECT_EQ(sprawdz_dane(d), QStringList()) << r.nazwa;
        dokumenty.insert(QLatin1String(r.nazwa), dokument_cda(d));
    }
    return dokumenty;
}

TEST(DokumentCda, KazdyRodzajJestZgodnyZeSchematem)
{
    const QString folder = test::folder_schematu();
    if (folder.isEmpty())
        GTEST_SKIP() << "shared fixture p1/xsd not found beside the project";
    QString blad;
    const auto schemat = SchematCda::wczytaj(folder, &blad);
    // Must stop the test here on failure, because the loop below dereferences schemat.
    ASSERT_TRUE(schemat) << blad.toStdString();
    const QMap<QString, QByteArray> dokumenty = wszystkie_dokumenty();
    for (auto it = dokumenty.begin(); it != dokumenty.end(); ++it)
        EXPECT_EQ(schemat->sprawdz(it.value()), QStringList()) << it.key().toStdString();
}

TEST(DokumentCda, KazdyRodzajSpelniaRegulyKrajowe)
{
    KALVORA_REGULY_OR_SKIP();
    const QMap<QString, QStringList> wynik = test::sprawdz_reguly(wszystkie_dokumenty());
    // Without this count an empty or partial result would pass, since the loop below sees only the
    // entries that came back.
    ASSERT_EQ(wynik.size(), qsizetype(rodzaje.size()));
    for (auto it = wynik.begin(); it != wynik.end(); ++it)
        EXPECT_EQ(it.value(), QStringList()) << it.key().toStdString();
}

TEST(DokumentCda, SchematWskazujePierwszyBladZmienionegoDokumentu)
{
    const QString folder = test::folder_schematu();
    if (folder.isEmpty())
        GTEST_SKIP() << "shared fixture p1/xsd not found beside the project";
    const auto schemat = SchematCda::wczytaj(folder, nullptr);
    ASSERT_TRUE(schemat);
    QByteArray zly = dokument_cda(test::dane_recepty());
    // Both tags are renamed together, so the XML stays well formed and the error has to come from
    // the schema. If the title ever changes, nothing is replaced and the assertion on bledy fails.
    zly.replace("<title>Recepta</title>", "<tytul>Recepta</tytul>");
    const QStringList bledy = schemat->sprawdz(zly);
    ASSERT_FALSE(bledy.isEmpty());
    EXPECT_TRUE(bledy.first().startsWith(QStringLiteral("wiersz "))) << bledy.first().toStdString();
    EXPECT_TRUE(bledy.first().contains(QStringLiteral("tytul"))) << bledy.first().toStdString();
    EXPECT_FALSE(schemat->sprawdz(QByteArray("to nie XML")).isEmpty());
    QString blad;
    EXPECT_FALSE(SchematCda::wczytaj(QStringLiteral("/nie/ma/takiego"), &blad));
    EXPECT_TRUE(blad.contains(QLatin1String(plikSchematu)));
}

TEST(DokumentCda, InstrukcjaStyluPrzedKorzeniemITekstyZnakowWyjete)
{
    const QByteArray xml = dokument_cda(test::dane_recepty());
    const qsizetype pi = xml.indexOf("<?xml-stylesheet href=\"CDA_PL_IG_1.3.1.xsl\" type=\"text/xsl\"?>");
    // indexOf gives -1 for a missing text, and -1 would pass the order check below, so presence is
    // checked first.
    ASSERT_GE(pi, 0);
    EXPECT_LT(pi, xml.indexOf("<ClinicalDocument"));
    // The name holds an ampersand and angle brackets, which would break the XML if they were
    // written unescaped.
    EXPECT_TRUE(xml.contains("Zdrowie &amp; Syn &lt;Rzeszów&gt;"));
    EXPECT_TRUE(xml.contains("code=\"05909990734016\"")) << "EAN-13 written as GTIN-14";
    EXPECT_TRUE(xml.contains("<quantity value=\"2\"/>"));
}

// One prescription the checks must refuse. Only the first message is compared with pole, so zmiana
// should break a single rule, or the one it is meant to test must be reported first.
struct Odmowa {
    const char *nazwa;
    std::function<void(DaneRecepty &)> zmiana;
    const char *pole; // a part of the message that names the field
};

// Several rows sit just outside a limit: realisation one day before issue or 366 days after it,
// while the accepted table has day 0 and day 20. The wrong PESEL has the right length but a bad
// check digit: its first ten digits give a weighted sum of 182, so the last digit would have to be
// 8, not 7.
const Odmowa odmowy[] = {
    {"brak_ean", [](DaneRecepty &d) { d.lek.ean.clear(); }, "Brak kodu EAN opakowania leku „Polocard”"},
    {"zly_ean", [](DaneRecepty &d) { d.lek.ean = QStringLiteral("59099907340"); }, "Kod EAN"},
    {"brak_wielkosci_opakowania", [](DaneRecepty &d) { d.lek.wielkoscOpakowania = 0; },
     "wielkości opakowania"},
    {"brak_dawkowania", [](DaneRecepty &d) { d.lek.dawkowanie.clear(); }, "dawkowania"},
    {"zly_poziom", [](DaneRecepty &d) { d.lek.poziomOdplatnosci = QStringLiteral("40%"); },
     "Poziom odpłatności"},
    {"pacjent_bez_miejscowosci", [](DaneRecepty &d) { d.pacjent.adres.miasto.clear(); },
     "Brak miejscowości w adresie pacjenta"},
    {"pacjent_bez_numeru_domu", [](DaneRecepty &d) { d.pacjent.adres.nrDomu.clear(); },
     "Brak numeru domu w adresie pacjenta"},
    {"zly_kod_pocztowy", [](DaneRecepty &d) { d.pacjent.adres.kodPocztowy = QStringLiteral("35111"); },
     "Kod pocztowy w adresie pacjenta"},
    {"cudzoziemiec_bez_dokumentu",
     [](DaneRecepty &d) {
         // The document number is cleared after bez_peselu, so the patient ends up with neither
         // identifier whatever that helper fills in.
         test::bez_peselu(d);
         d.pacjent.nrDokumentu.clear();
     },
     "Pacjent bez numeru PESEL"},
    {"cudzoziemiec_z_nieznanego_kraju",
     [](DaneRecepty &d) {
         test::bez_peselu(d);
         // The message speaks of the country that issued the document, yet the value changed is
         // the country of the patient's address: the check draws on that field.
         d.pacjent.adres.kraj = QStringLiteral("XX");
     },
     "Kraj wydania dokumentu"},
    {"zly_pesel", [](DaneRecepty &d) { d.pacjent.pesel = QStringLiteral("64010595887"); }, "PESEL pacjenta"},
    {"brak_oddzialu_nfz", [](DaneRecepty &d) { d.pacjent.oddzialNfz.clear(); }, "Oddział NFZ"},
    {"brak_npwz", [](DaneRecepty &d) { d.lekarz.npwz.clear(); }, "prawa wykonywania zawodu"},
    {"brak_zawodu", [](DaneRecepty &d) { d.lekarz.zawod.clear(); }, "Zawód wystawiającego"},
    {"zly_oid", [](DaneRecepty &d) { d.podmiot.oid = QStringLiteral("1.2.3"); }, "OID podmiotu"},
    {"brak_ksiegi", [](DaneRecepty &d) { d.podmiot.ksiegaRejestrowa.clear(); }, "księgi rejestrowej"},
    {"brak_regon", [](DaneRecepty &d) { d.podmiot.regon14 = QStringLiteral("840947835"); }, "REGON"},
    {"realizacja_przed_wystawieniem",
     [](DaneRecepty &d) { d.lek.dataRealizacji = d.dataWystawienia.date().addDays(-1); }, "Data realizacji"},
    {"realizacja_po_roku",
     [](DaneRecepty &d) { d.lek.dataRealizacji = d.dataWystawienia.date().addDays(366); }, "Data realizacji"},
    {"ilosc_zero", [](DaneRecepty &d) { d.lek.iloscOpakowan = 0; }, "Ilość opakowań"},
};

TEST(KontrolaRecepty, KazdaOdmowaNazywaPole)
{
    for (const Odmowa &o : odmowy) {
        DaneRecepty d = test::dane_recepty();
        o.zmiana(d);
        const QStringList bledy = sprawdz_dane(d);
        // first() on an empty list is not allowed, so a row that is wrongly accepted ends the
        // whole loop and the rows after it are not tried.
        ASSERT_FALSE(bledy.isEmpty()) << o.nazwa;
        EXPECT_TRUE(bledy.first().contains(QString::fromUtf8(o.pole)))
            << o.nazwa << ": " << bledy.first().toStdString();
    }
}

TEST(KontrolaRecepty, Gtin14)
{
    // Shorter codes are padded on the left with zeros up to 14 digits: 13 digits get one zero, 12
    // get two, 8 get six, and 14 stay as they are.
    EXPECT_EQ(gtin14(QStringLiteral("5909990734016")), QStringLiteral("05909990734016"));
    EXPECT_EQ(gtin14(QStringLiteral("09909991023652")), QStringLiteral("09909991023652"));
    EXPECT_EQ(gtin14(QStringLiteral("96385074")), QStringLiteral("00000096385074"));
    EXPECT_EQ(gtin14(QStringLiteral("590999073401")), QStringLiteral("00590999073401"));
    // Failure is an empty string. Seven digits are too few; the next code has 13 characters, a
    // length accepted above, so it is the letter that gets it refused.
    EXPECT_EQ(gtin14(QStringLiteral("5909990")), QString());
    EXPECT_EQ(gtin14(QStringLiteral("59099907340A6")), QString());
}

} // namespace
} // namespace kalvora::eprescriptions
