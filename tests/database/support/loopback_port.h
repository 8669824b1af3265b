// A loopback port free for a server about to start, or for a peer that is not there.
#pragma once

namespace kalvora::testdb
{

// A loopback port nothing listens on: bound, read and given back; 0 when no socket could be had.
int freeLoopbackPort();

} // namespace kalvora::testdb
