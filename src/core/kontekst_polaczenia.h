// The names under which the program tells the database who works at which desk: values of the
// attachment's USER_SESSION context, read by the triggers of the access and change log.
#pragma once

namespace kalvora::core
{

// ID_PERSONEL of the member of staff logged in, in decimal; unset before the login.
inline constexpr const char *kontekstPersonel = "KALVORA_PERSONEL";
// The desk's name: setup.ini's [POLACZENIE] Stanowisko, or the computer's name.
inline constexpr const char *kontekstStanowisko = "KALVORA_STANOWISKO";

} // namespace kalvora::core
