// The windows the screenshots show, in the order a day's work meets them: each opens itself on the
// demonstration data and is photographed, or says why it was left out.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace kalvora::zrzuty
{

// Photographs one window (or its part) into the file of the given name; false when it could not.
using Zdjecie = std::function<bool(QWidget *okno, const QString &plik)>;

struct Zrzut {
    QString plik; // "03_lista_pacjentow.png"
    QString opis; // what the picture shows, for the log
    // Opens the window, photographs it with `zrob` and closes it. Empty: the window is not in the
    // program yet and the picture is skipped with a message.
    std::function<bool(const Zdjecie &zrob)> pokaz;
};

// Every picture, the demonstration account's password given for the login one.
std::vector<Zrzut> zrzuty(QWidget *oknoGlowne, const QString &login, const QString &haslo);

} // namespace kalvora::zrzuty
