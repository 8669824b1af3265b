// The three referral forms printed from the visit's documents: to a specialist clinic and to a
// diagnostic laboratory (A5 landscape) and to a hospital (A4), each printing one referral.
#pragma once

#include <QString>
#include <memory>

namespace kalvora::report
{
class Report;
}

namespace kalvora::reports
{

// The names of the data sets the forms print, as the window that owns them adds them.
namespace zbiory_skierowan
{
inline const QString pacjent = QStringLiteral("SKIEROWANIE_p_pacjent");  // I_N, LATA, ADRES, PESEL, ...
inline const QString kalvora = QStringLiteral("ds_p_kalvora_wizyta");    // the practice: NAZWA, MIEJSCE
inline const QString skierowanie = QStringLiteral("skierowanie_wizyta"); // a specialist or laboratory one
inline const QString szpital = QStringLiteral("skierowanie_szpital");    // a hospital referral
} // namespace zbiory_skierowan

// Margins of all three forms: 15 mm left and right, 10 mm top and bottom.
inline constexpr qreal marginesBoczny = 15;
inline constexpr qreal marginesGorny = 10;

std::unique_ptr<report::Report> Rap_skierowanie_spec();
std::unique_ptr<report::Report> Rap_pracownia_diag();
std::unique_ptr<report::Report> Rap_skierowanie_szpita();

} // namespace kalvora::reports
