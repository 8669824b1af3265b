/*
 * Switches the application to Polish in two independent steps, the default locale and Qt's own
 * texts.
 */
#include "core/jezyk.h"

#include "core/komunikaty.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kalvora::core
{

bool ustaw_jezyk_polski(QCoreApplication &aplikacja)
{
    const QLocale polski(QLocale::Polish, QLocale::Poland);
    // Set before the translation is looked for, so dates and numbers are Polish even when the load
    // below fails.
    QLocale::setDefault(polski);
    const QString katalog = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *tlumaczenie = new QTranslator(&aplikacja);
    if (!tlumaczenie->load(polski, QStringLiteral("qtbase"), QStringLiteral("_"), katalog)) {
        delete tlumaczenie;
        zapisz_w_dzienniku(QStringLiteral("qtbase_pl.qm"),
                           QStringLiteral("Brak polskich tekstów Qt w %1: okna standardowe mówią po "
                                          "angielsku (pakiet qt6-translations-l10n).")
                               .arg(katalog));
        return false;
    }
    // installTranslator takes no ownership; the translator lives on as a child of aplikacja.
    QCoreApplication::installTranslator(tlumaczenie);
    return true;
}

} // namespace kalvora::core
