// The command line: --home DIR (or --home=DIR), --help, --version, one headless command with its arguments,
// and the toolkit's own window options (-platform, -style, ...); anything else is refused with the usage.
#pragma once

#include "app/hooks.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kalvora::app
{

struct Opcje {
    QString home;
    bool pomoc = false;    // --help: print the usage and stop
    bool wersja = false;   // --version: print the version and stop
    QString polecenie;     // the headless command named, or empty for the windows
    QStringList argumenty; // the command's own arguments
    QStringList qt;        // the toolkit's options, passed on to it
    QString blad;          // why the command line cannot be used; empty when it can
};

// Reads the command line against the registered headless commands; a command's arguments are
// checked against its synopsis ("FILE" one required word, "[DIR]" one optional word).
Opcje czytaj_opcje(const QStringList &argumenty, const std::vector<Hooks::Polecenie> &polecenia);

// The usage text: every registered command with its synopsis and line, plus --home, --help and
// --version.
QString tekst_uzycia(const std::vector<Hooks::Polecenie> &polecenia);

} // namespace kalvora::app
