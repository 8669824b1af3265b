// The password of a certificate file, asked each time it is needed and never kept: a replaceable
// function, so that a test answers without a person. The answer lives only as long as its caller.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kalvora::eprescriptions
{

// `opis` says which certificate ("podpisu lekarza", "TLS podmiotu"); nothing when the user cancelled.
using PytanieOHaslo = std::function<std::optional<QString>(QWidget *parent, const QString &opis)>;

std::optional<QString> zapytaj_o_haslo(QWidget *parent, const QString &opis);
PytanieOHaslo ustaw_pytanie_o_haslo(PytanieOHaslo pytanie);

} // namespace kalvora::eprescriptions
