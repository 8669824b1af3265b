// The command line: --home DIR (or --home=DIR) and the headless commands; everything else is left to
// Qt (-platform, -style, ...).
#pragma once

#include <QString>
#include <QStringList>

namespace kalvora::app
{

struct Opcje {
    QString home;
    QString polecenie;  // the first registered headless command named, or empty
    QStringList reszta; // arguments after it, and whatever else was not ours
    QString blad;       // why the command line cannot be used; empty when it can
};

// `polecenia` are the option names of the headless commands.
Opcje czytaj_opcje(const QStringList &argumenty, const QStringList &polecenia);

} // namespace kalvora::app
