/*
 * Keeps the visit window's editors in one set, empty until filled.
 */
#include "visits/edytory_wizyty.h"

namespace kalvora::visits
{

EdytoryWizyty &edytory_wizyty()
{
    static EdytoryWizyty all;
    return all;
}

} // namespace kalvora::visits
