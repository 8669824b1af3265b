// The two printouts of a visit's drugs on the 99 x 210 mm prescription form: the prescription with
// its four Interleaved 2 of 5 codes, and the dosage sheet the patient takes home.
#pragma once

#include <QString>
#include <memory>

namespace kalvora::report
{
class Report;
}

namespace kalvora::reports
{

// The names under which the printouts see their data sets.
namespace zbiory_recepty
{
inline const QString pacjent = QStringLiteral("DS_p_pacjent"); // WIZYTA_PACJENT with NFZ, UPRAWNIENIE, LATA
inline const QString leki = QStringLiteral("ds_p_leki");       // the visit's drugs marked for printing
inline const QString kalvora = QStringLiteral("ds_p_kalvora"); // the practice, with REGON_WERYFIKACJA
inline const QString lekarz = QStringLiteral("ds_p_lekarz");   // the doctor, with NR_PRAWA_EAN
inline const QString nr_recepty = QStringLiteral("ds_p_nr_recepty");   // ID_RECEPTA, NUMER drawn
inline const QString kalvora_rec = QStringLiteral("ds_p_kalvora_rec"); // offered, printed nowhere
} // namespace zbiory_recepty

// The prescription (frxReport1). Its objects keep the names the window reaches them by:
// "PacjentPersonalia" (the patient block whose font shrinks), "PESELBC" (its text set by the window,
// hidden when the PESEL code is not printed) and "KodPaskowy" (hidden for unnumbered prescriptions).
std::unique_ptr<report::Report> wydruk_recepty();

// The dosage sheet (rap_dawkowanie), which may run to several pages.
std::unique_ptr<report::Report> wydruk_dawkowania();

// The point size of the patient block for the patient's data: 9, one smaller when the longest line
// (surname and first name with six more characters, the street, the city with eight more) exceeds 30
// characters, and two smaller again when it exceeds 40.
int czcionka_pacjenta(const QString &nazwisko, const QString &imie, const QString &ulica,
                      const QString &miasto);

// The drug's line on the prescription: name, form, dose and pack, the amount and dosage when given.
QString linia_leku_recepty(const QString &nazwa, const QString &postac, const QString &dawka,
                           const QString &ilosc_op, const QString &ilosc, const QString &dawkowanie);

} // namespace kalvora::reports
