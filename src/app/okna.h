// Fills in the windows one folder opens in another (core/okna.h): the one place that knows which folder
// provides which window.
#pragma once

namespace kalvora::app
{

void zainstaluj_okna();

} // namespace kalvora::app
