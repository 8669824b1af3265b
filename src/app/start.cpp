/*
 * Runs the first start only for a local database whose file is missing; success needs both the
 * routine's yes and the file on disk afterwards.
 */
#include "app/start.h"

#include "app/hooks.h"
#include "core/ustawienia.h"

#include <QFileInfo>

namespace kalvora::app
{

bool pierwsze_uruchomienie(QWidget *parent)
{
    const core::UstawieniaPolaczenia u = core::wczytaj_ustawienia_polaczenia();
    if (!u.lokalne || u.baza_db.isEmpty() || QFileInfo::exists(u.baza_db) || !hooks().pierwszeUruchomienie)
        return false;
    return hooks().pierwszeUruchomienie(parent, u.baza_db) && QFileInfo::exists(u.baza_db);
}

} // namespace kalvora::app
