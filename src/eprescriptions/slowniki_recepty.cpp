// The coded values; see slowniki_recepty.h.
#include "eprescriptions/slowniki_recepty.h"

namespace kalvora::eprescriptions
{

namespace
{

// Maps the codes used in prescriptions to the names, registers and document roots that go with
// them. The data is fixed for the whole process, and the list functions return references to lists
// built at their first call. The country functions share one lookup, kraj, so they agree on which
// codes are known, on case and on the empty code. An unknown code is answered, depending on the
// function, with an empty string, the code itself, a default or false.
struct Kraj {
    const char *kod;
    const char *numer; // ISO 3166-1 numeric
    const char *nazwa;
};
// The countries the practice's patients most often come from; the table grows as needed.
constexpr Kraj kraje[] = {
    {"PL", "616", "Polska"},          {"UA", "804", "Ukraina"},
    {"BY", "112", "Białoruś"},        {"DE", "276", "Niemcy"},
    {"CZ", "203", "Czechy"},          {"SK", "703", "Słowacja"},
    {"LT", "440", "Litwa"},           {"RU", "643", "Rosja"},
    {"GB", "826", "Wielka Brytania"}, {"FR", "250", "Francja"},
    {"IT", "380", "Włochy"},          {"ES", "724", "Hiszpania"},
    {"NL", "528", "Holandia"},        {"US", "840", "Stany Zjednoczone"},
    {"VN", "704", "Wietnam"},         {"GE", "268", "Gruzja"},
    {"IN", "356", "Indie"},
};

// An empty code means PL and case is ignored, so "ua" finds UA. The pointer leads into the static
// table, must not be freed, and is null for a code not listed.
const Kraj *kraj(const QString &kod)
{
    const QString k = kod.isEmpty() ? QStringLiteral("PL") : kod.toUpper();
    for (const Kraj &c : kraje)
        if (k == QLatin1String(c.kod))
            return &c;
    return nullptr;
}

} // namespace

const QStringList &zawody_wystawiajace()
{
    static const QStringList l{QStringLiteral("LEK"), QStringLiteral("LEKD"), QStringLiteral("FEL"),
                               QStringLiteral("PIEL"), QStringLiteral("POL")};
    return l;
}

QString nazwa_zawodu(const QString &kod)
{
    if (kod == QLatin1String("LEK"))
        return QStringLiteral("Lekarz");
    if (kod == QLatin1String("LEKD"))
        return QStringLiteral("Lekarz dentysta");
    if (kod == QLatin1String("FEL"))
        return QStringLiteral("Felczer");
    if (kod == QLatin1String("PIEL"))
        return QStringLiteral("Pielęgniarka");
    if (kod == QLatin1String("POL"))
        return QStringLiteral("Położna");
    return {};
}

// Codes other than PIEL and POL, the empty one included, get the second root. The role chosen in
// podpisana_koperta splits the professions the same way and must change with it.
QString korzen_prawa_wykonywania_zawodu(const QString &kod)
{
    if (kod == QLatin1String("PIEL") || kod == QLatin1String("POL"))
        return QStringLiteral("2.16.840.1.113883.3.4424.1.6.3");
    return QStringLiteral("2.16.840.1.113883.3.4424.1.6.2");
}

const QStringList &poziomy_odplatnosci()
{
    static const QStringList l{QStringLiteral("100%"), QStringLiteral("50%"), QStringLiteral("30%"),
                               QStringLiteral("R"), QStringLiteral("B")};
    return l;
}

QString opis_odplatnosci(const QString &kod)
{
    if (kod == QLatin1String("R"))
        return QStringLiteral("ryczałt");
    if (kod == QLatin1String("B"))
        return QStringLiteral("bezpłatne");
    return kod;
}

const QStringList &rodzaje_dokumentow()
{
    static const QStringList l{QStringLiteral("PASZPORT")};
    return l;
}

QString korzen_dokumentu_tozsamosci(const QString &rodzaj, const QString &kodKraju)
{
    if (rodzaj == QLatin1String("PASZPORT")) {
        const Kraj *k = kraj(kodKraju);
        // PASZPORT with "ua" gives 2.16.840.1.113883.4.330.804; with an empty country the root
        // ends in 616.
        return k ? QStringLiteral("2.16.840.1.113883.4.330.") + QLatin1String(k->numer) : QString();
    }
    return {};
}

QString nazwa_kraju(const QString &kod)
{
    const Kraj *k = kraj(kod);
    return k ? QString::fromUtf8(k->nazwa) : kod;
}

bool znany_kraj(const QString &kod)
{
    return kraj(kod) != nullptr;
}

} // namespace kalvora::eprescriptions
