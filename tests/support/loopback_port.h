// A loopback port for a peer that is not there.
#pragma once

namespace kalvora::test
{

// A loopback port nothing listens on: bound, read and given back; 0 when no socket could be had.
int closedLoopbackPort();

} // namespace kalvora::test
