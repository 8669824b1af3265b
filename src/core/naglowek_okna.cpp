/*
 * Makes a heading label by enlarging a copy of the label's own font, which keeps the family.
 */
#include "core/naglowek_okna.h"

#include <QLabel>

namespace kalvora::core
{

QLabel *utworz_naglowek(QWidget *parent, const QString &tekst, int wielkosc)
{
    auto *naglowek = new QLabel(tekst, parent);
    QFont duza = naglowek->font();
    duza.setPointSize(wielkosc);
    duza.setBold(true);
    naglowek->setFont(duza);
    return naglowek;
}

} // namespace kalvora::core
