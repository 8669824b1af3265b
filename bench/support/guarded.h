// The entry of the database benchmarks: their body run with an engine error or any other exception
// written to stderr and turned into exit code 1.
#pragma once

namespace kalvora::bench
{

// `body(argc, argv)`, or 1 after telling what it threw.
int guarded(int (*body)(int, char **), int argc, char **argv);

} // namespace kalvora::bench
