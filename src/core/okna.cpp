/*
 * Keeps the single set of window openers, built at first use.
 */
#include "core/okna.h"

namespace kalvora::core
{

Okna &okna()
{
    static Okna instance;
    return instance;
}

} // namespace kalvora::core
