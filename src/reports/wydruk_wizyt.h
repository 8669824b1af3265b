// The printout of a patient's visit history: a title with the practice's name, the patient box, then
// every visit with its description, insurance check, diagnoses, drugs and documents.
#pragma once

#include <QString>
#include <memory>

namespace kalvora::report
{
class Report;
}

namespace kalvora::reports
{

// The names of the data sets the template prints, as the window that owns them adds them.
namespace zbiory_wizyt
{
inline const QString pacjent = QStringLiteral("frx_pacjent");         // the patient: one row of V_PACJENT
inline const QString wizyty = QStringLiteral("frx_wizyty");           // V_WYDRUK_WIZYTA_NAG of the patient
inline const QString ewus = QStringLiteral("dane_ewus");              // WIZYTA_EWUS of the visit
inline const QString rozpoznanie = QStringLiteral("frx_rozpoznanie"); // WIZYTA_ROZPOZNANIE of the visit
inline const QString leki = QStringLiteral("frx_leki");               // V_LISTA_LEKI_WIZYTY of the visit
inline const QString skierowanie = QStringLiteral("frx_skierowanie"); // V_LISTA_SKIEROWANIA_WIZYTY
inline const QString kalvora = QStringLiteral("frx_kalvora");         // KALVORA_NAZWA
} // namespace zbiory_wizyt

// The shading of the patient box and of the page header.
inline constexpr unsigned kolorRamkiPacjenta = 0xBAD3FE;

// The template (frxReport1), A4 portrait with 5 mm margins; the caller adds the data sets.
std::unique_ptr<report::Report> wydruk_historii_wizyt();

// A value to be put into a marked-up line: its '<' becomes '‹', so that only the template's own tags
// act as tags.
QString bez_znacznikow(const QString &value);

// The drug line of the printout, in the template's markup: the name in bold, form, dose and pack, the
// amount and dosage only when there are any, then the refund.
QString linia_leku(const QString &nazwa, const QString &postac, const QString &dawka, const QString &ilosc_op,
                   const QString &ilosc, const QString &dawkowanie, const QString &refundacja);

} // namespace kalvora::reports
