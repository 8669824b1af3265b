// The reason a prescription is cancelled, asked of the doctor: a replaceable question, so that a test
// answers without a person.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kalvora::eprescriptions
{

// `lek` names the prescription's drug; nothing when the user cancelled.
using PytanieOPowod = std::function<std::optional<QString>(QWidget *parent, const QString &lek)>;

std::optional<QString> zapytaj_o_powod(QWidget *parent, const QString &lek);
PytanieOPowod ustaw_pytanie_o_powod(PytanieOPowod pytanie);

} // namespace kalvora::eprescriptions
