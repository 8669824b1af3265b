/*
 * Runs a benchmark body and turns a caught exception into one stderr line and exit code 1.
 */
#include "support/guarded.h"

#include <cstdio>
#include <exception>
#include <firebird/Interface.h>

namespace kalvora::bench
{

int guarded(int (*body)(int, char **), int argc, char **argv)
{
    try {
        // The body's own exit code passes through unchanged.
        return body(argc, argv);
    } catch (const Firebird::FbException &e) {
        char text[1024];
        // Firebird errors carry a status vector, which the client library turns into readable
        // text.
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text,
                                                                              e.getStatus());
        std::fprintf(stderr, "engine error: %s\n", text);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    return 1;
}

} // namespace kalvora::bench
