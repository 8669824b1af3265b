#include "app/hooks.h"

namespace kalvora::app
{

Hooks &hooks()
{
    static Hooks all;
    return all;
}

} // namespace kalvora::app
