// The checks of an e-prescription's values; see kontrola_recepty.h.
#include "eprescriptions/kontrola_recepty.h"

#include "eprescriptions/slowniki_recepty.h"

#include <QHash>
#include <QRegularExpression>

namespace kalvora::eprescriptions
{

namespace
{

// Checks a prescription's values and gathers one Polish sentence per fault, so that the user sees
// the faults together instead of one at a time. sprawdz_dane goes through the practice, the
// issuer, the patient and the drug, and the helpers for digits, patterns and addresses serve it.
// Values are judged as they stand and not corrected. cyfry admits ASCII digits only, which lets
// poprawny_pesel take digitValue of each character without a further test.
bool cyfry(const QString &s, int n)
{
    if (s.size() != n)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The patterns are the literals of this file, each compiled once.
bool pasuje(const QString &s, const char *wzor)
{
    // The key is the pointer and not the text, so wzor must stay valid and unchanged for the life
    // of the thread; a reused buffer would find the expression of an earlier pattern. One table
    // per thread needs no lock.
    thread_local QHash<const char *, QRegularExpression> wzory;
    auto it = wzory.find(wzor);
    // Anchoring makes the pattern cover the whole string: "00-0001" does not pass as a postcode
    // because it begins like one.
    if (it == wzory.end())
        it = wzory.insert(wzor, QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(wzor))));
    return it->match(s).hasMatch();
}

void adres(QStringList &bledy, const Adres &a, const QString &kogo, bool polski)
{
    if (a.miasto.trimmed().isEmpty())
        bledy << QStringLiteral("Brak miejscowości w adresie %1.").arg(kogo);
    if (a.nrDomu.trimmed().isEmpty())
        bledy << QStringLiteral("Brak numeru domu w adresie %1.").arg(kogo);
    // A Polish postcode is matched untrimmed, so a stray space is refused. For a foreign address
    // it need only be non-blank, as its form differs by country.
    if (polski && !pasuje(a.kodPocztowy, "[0-9]{2}-[0-9]{3}"))
        bledy << QStringLiteral("Kod pocztowy w adresie %1 musi mieć postać 00-000.").arg(kogo);
    if (!polski && a.kodPocztowy.trimmed().isEmpty())
        bledy << QStringLiteral("Brak kodu pocztowego w adresie %1.").arg(kogo);
}

} // namespace

bool poprawny_pesel(const QString &pesel)
{
    if (!cyfry(pesel, 11))
        return false;
    static const int wagi[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int suma = 0;
    for (int i = 0; i < 10; ++i)
        suma += wagi[i] * pesel[i].digitValue();
    // For 12345678903 the weighted sum of the first ten digits is 217, so the check digit is 10 -
    // 7 = 3. The outer % 10 is for sums ending in 0, where 10 - 0 would give 10 instead of 0.
    return (10 - suma % 10) % 10 == pesel[10].digitValue();
}

QString gtin14(const QString &ean)
{
    const QString s = ean.trimmed();
    if (!(cyfry(s, 8) || cyfry(s, 12) || cyfry(s, 13) || cyfry(s, 14)))
        return {};
    // Zeros on the left keep the number the same: 12345670 becomes 00000012345670, and a 14-digit
    // code stays as it is.
    return s.rightJustified(14, QLatin1Char('0'));
}

QStringList sprawdz_dane(const DaneRecepty &d)
{
    QStringList b;
    const Podmiot &m = d.podmiot;
    // The last part may not start with zero, so an OID ending in ".7.0" or ".7.012" is refused.
    if (!pasuje(m.oid, "2\\.16\\.840\\.1\\.113883\\.3\\.4424\\.2\\.7\\.[1-9][0-9]*"))
        b << QStringLiteral("Identyfikator OID podmiotu musi mieć postać 2.16.840.1.113883.3.4424.2.7.N "
                            "(nadaje go platforma P1).");
    if (!cyfry(m.ksiegaRejestrowa, 12))
        b << QStringLiteral("Numer księgi rejestrowej (część I kodu resortowego) musi mieć 12 cyfr.");
    if (!cyfry(m.kodCzescVII, 3))
        b << QStringLiteral("Część VII kodu resortowego musi mieć 3 cyfry.");
    if (!cyfry(m.regon14, 14))
        b << QStringLiteral("REGON podmiotu (14 cyfr) jest wymagany.");
    if (m.nazwa.trimmed().isEmpty())
        b << QStringLiteral("Brak nazwy podmiotu.");
    if (m.telefon.trimmed().isEmpty())
        b << QStringLiteral("Brak telefonu podmiotu.");
    adres(b, m.adres, QStringLiteral("podmiotu"), true);

    const Lekarz &l = d.lekarz;
    if (l.imie.trimmed().isEmpty() || l.nazwisko.trimmed().isEmpty())
        b << QStringLiteral("Brak imienia lub nazwiska wystawiającego.");
    if (!zawody_wystawiajace().contains(l.zawod))
        b << QStringLiteral("Zawód wystawiającego (LEK, LEKD, FEL, PIEL, POL) jest wymagany.");
    // For PIEL and POL a letter P or A may follow the seven digits and the first digit may be
    // zero. Any other profession, an unknown one included, needs seven digits without a leading
    // zero: 0123456 passes for PIEL and fails for LEK.
    const bool pielegniarka = l.zawod == QLatin1String("PIEL") || l.zawod == QLatin1String("POL");
    if (!pasuje(l.npwz, pielegniarka ? "[0-9]{7}[PA]?" : "[1-9][0-9]{6}"))
        b << QStringLiteral("Numer prawa wykonywania zawodu wystawiającego jest niepoprawny.");

    const Pacjent &p = d.pacjent;
    if (p.imiona.isEmpty() || p.imiona.first().trimmed().isEmpty() || p.nazwisko.trimmed().isEmpty())
        b << QStringLiteral("Brak imienia lub nazwiska pacjenta.");
    // An empty country counts as Poland. The result chooses the postcode rule and whether the
    // country is looked up.
    const bool polski =
        p.adres.kraj.isEmpty() || p.adres.kraj.compare(QLatin1String("PL"), Qt::CaseInsensitive) == 0;
    // A PESEL, when present, decides alone and the identity document is not looked at. Without
    // one, the document's kind and number are tested first and the issuing country only after
    // them, so this chain adds at most one sentence.
    if (!p.pesel.isEmpty()) {
        if (!poprawny_pesel(p.pesel))
            b << QStringLiteral("PESEL pacjenta jest niepoprawny.");
    } else if (p.nrDokumentu.trimmed().isEmpty() || !rodzaje_dokumentow().contains(p.rodzajDokumentu)) {
        b << QStringLiteral(
            "Pacjent bez numeru PESEL: podaj rodzaj i numer dokumentu tożsamości (paszport).");
    } else if (korzen_dokumentu_tozsamosci(p.rodzajDokumentu, p.adres.kraj).isEmpty()) {
        b << QStringLiteral("Kraj wydania dokumentu pacjenta (%1) jest nieznany.").arg(p.adres.kraj);
    }
    if (!polski && !znany_kraj(p.adres.kraj))
        b << QStringLiteral("Kraj w adresie pacjenta (%1) jest nieznany.").arg(p.adres.kraj);
    if (!p.dataUrodzenia.isValid())
        b << QStringLiteral("Brak daty urodzenia pacjenta.");
    if (p.plec != 0 && p.plec != 1)
        b << QStringLiteral("Brak płci pacjenta.");
    adres(b, p.adres, QStringLiteral("pacjenta"), polski);
    // Two digits are required: "07" passes, "7" and "17" do not.
    if (!pasuje(p.oddzialNfz, "(0[1-9]|1[0-6])"))
        b << QStringLiteral("Oddział NFZ pacjenta (01-16) jest wymagany.");

    const Lek &k = d.lek;
    // The question mark keeps the later sentences readable when the name itself is missing.
    const QString nazwa = k.nazwa.trimmed().isEmpty() ? QStringLiteral("?") : k.nazwa;
    if (k.nazwa.trimmed().isEmpty())
        b << QStringLiteral("Brak nazwy leku.");
    if (k.ean.trimmed().isEmpty())
        b << QStringLiteral("Brak kodu EAN opakowania leku „%1” (słownik leków).").arg(nazwa);
    else if (gtin14(k.ean).isEmpty())
        b << QStringLiteral("Kod EAN opakowania leku „%1” jest niepoprawny.").arg(nazwa);
    if (k.wielkoscOpakowania <= 0)
        b << QStringLiteral("Brak wielkości opakowania leku „%1” (słownik leków).").arg(nazwa);
    if (k.dawkowanie.trimmed().isEmpty())
        b << QStringLiteral("Brak dawkowania leku „%1”.").arg(nazwa);
    // An empty level is accepted, because that is how full payment is stored.
    if (!k.poziomOdplatnosci.isEmpty() && !poziomy_odplatnosci().contains(k.poziomOdplatnosci))
        b << QStringLiteral("Poziom odpłatności leku „%1” musi być jednym z: 100%, 50%, 30%, R, B.")
                 .arg(nazwa);
    if (k.iloscOpakowan < 1 || k.iloscOpakowan > 99)
        b << QStringLiteral("Ilość opakowań leku „%1” musi być liczbą od 1 do 99.").arg(nazwa);
    const QDate wystawienie = d.dataWystawienia.date();
    // Both ends are allowed: a prescription issued on 10.03.2025 may name a date from 10.03.2025
    // to 10.03.2026. No date means no such limit.
    if (k.dataRealizacji.isValid() &&
        (k.dataRealizacji < wystawienie || k.dataRealizacji > wystawienie.addDays(365)))
        b << QStringLiteral("Data realizacji leku „%1” musi przypadać od dnia wystawienia do roku po nim.")
                 .arg(nazwa);
    if (!d.dataWystawienia.isValid())
        b << QStringLiteral("Brak daty wystawienia recepty.");
    return b;
}

} // namespace kalvora::eprescriptions
