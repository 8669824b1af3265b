// Font names used by printout templates mapped to installed fonts with the
// same metrics, so a template laid out for Arial or Tahoma keeps its line breaks.
#pragma once

#include <QFont>
#include <QString>

namespace kalvora::report
{

// Registers the substitutes once per process (Arial -> Liberation Sans, Tahoma ->
// DejaVu Sans Condensed, ...). Called by the layout pass; harmless to call again.
void useMetricCompatibleFonts();

// The installed family a template's family name resolves to.
QString resolvedFamily(const QString &family);

} // namespace kalvora::report
