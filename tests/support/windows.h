// The program's window set (core/okna.h) as a test found it: a test installs the real windows or puts
// in its own, and the set is back as it was when the test ends.
#pragma once

#include "core/okna.h"

namespace kalvora::test
{

class KeptWindows
{
public:
    KeptWindows() : saved(core::okna()) {}
    ~KeptWindows() { core::okna() = saved; }
    KeptWindows(const KeptWindows &) = delete;
    KeptWindows &operator=(const KeptWindows &) = delete;

private:
    core::Okna saved;
};

} // namespace kalvora::test
