/*
 * Shrinks printout fields to fit their boxes, and lists the texts that still overflow so that the
 * user can decide whether to print them cut.
 */
#include "reports/dopasowanie.h"

#include "core/komunikaty.h"
#include "platform/report/objects.h"
#include "platform/report/prepared.h"

namespace kalvora::reports
{

void dopasuj(report::TextObject &pole)
{
    pole.style().minPointSize = najmniejszaCzcionka;
}

QString przepelnienie(const report::PreparedReport &strony, QChar miedzy)
{
    const QStringList teksty = strony.overflowingTexts();
    if (teksty.isEmpty())
        return {};
    constexpr int poczatek = 60;
    QString opis = QStringLiteral("Tekst nie mieści się w polu wydruku nawet najmniejszą czcionką i "
                                  "zostanie obcięty:");
    for (const QString &tekst : teksty) {
        QString linia = tekst.simplified();
        // A text of 75 characters is quoted as its first 60 plus an ellipsis; one of exactly 60 is
        // quoted whole.
        if (linia.size() > poczatek)
            linia = linia.left(poczatek) + QChar(0x2026);
        opis += miedzy + QStringLiteral("„") + linia + QStringLiteral("”");
    }
    return opis;
}

bool drukowac_mimo_przepelnienia(const report::PreparedReport &strony)
{
    const QString opis = przepelnienie(strony, QLatin1Char('\r'));
    // An empty description ends the test early, so no question appears when everything fits.
    return opis.isEmpty() || core::pytanie(opis + QLatin1Char('\r') + QStringLiteral("Drukować mimo to ?"));
}

} // namespace kalvora::reports
