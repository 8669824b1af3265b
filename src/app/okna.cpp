#include "app/okna.h"

#include "core/okna.h"

namespace kalvora::app
{

void zainstaluj_okna()
{
    [[maybe_unused]] core::Okna &o = core::okna();
}

} // namespace kalvora::app
