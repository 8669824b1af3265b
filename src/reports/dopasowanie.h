// Fields of the printouts fit their boxes: every character the user stored is printed, in smaller type
// where it must be; a text too long even for the smallest type is cut only after the user agreed.
#pragma once

#include <QString>

namespace kalvora::report
{
class TextObject;
struct PreparedReport;
} // namespace kalvora::report

namespace kalvora::reports
{

// The smallest type a field shrinks to before its box cuts it.
inline constexpr qreal najmniejszaCzcionka = 5;

// Makes the field fit its box (TextStyle::minPointSize), down to najmniejszaCzcionka or its own
// smaller size.
void dopasuj(report::TextObject &pole);

// What is cut from a printout whose texts do not all fit, the beginning of each text cut after
// `miedzy`; empty when everything fits.
QString przepelnienie(const report::PreparedReport &strony, QChar miedzy);

// True when every text fits, or when the user answered Yes ("Pytanie...") to printing it cut.
bool drukowac_mimo_przepelnienia(const report::PreparedReport &strony);

} // namespace kalvora::reports
