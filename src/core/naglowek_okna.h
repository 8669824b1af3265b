// The large bold heading at the top of a window.
#pragma once

class QLabel;
class QString;
class QWidget;

namespace kalvora::core
{

// A label showing `tekst` in bold, `wielkosc` points high; the caller places it.
QLabel *utworz_naglowek(QWidget *parent, const QString &tekst, int wielkosc = 14);

} // namespace kalvora::core
