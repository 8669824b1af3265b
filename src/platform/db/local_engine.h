// The embedded engine's configuration of the program's own: several local processes (the window and the
// command-line jobs, a nightly copy among them) share one database file through one lock folder.
#pragma once

#include <QString>

namespace kalvora::db
{

struct LocalEngine {
    // The engine's root (FIREBIRD) and lock folder (FIREBIRD_LOCK) this process uses.
    QString root;
    QString lockFolder;
    // True when the root says ServerMode = SuperClassic; false when it could not be made, and the
    // engine then keeps a local file to one process at a time.
    bool shared = false;
    // Why the root could not be made (empty when it was).
    QString problem;
};

// Makes `folder` the root of this process's embedded engine: its own firebird.conf (ServerMode =
// SuperClassic), the system engine's messages, plugins and character sets, and the lock folder
// `folder`/lock. Every process that opens the same local database must use the same folder: processes
// of one mode with different lock folders would not see each other's locks. Must run before the engine
// is first used in the process; a later call returns what the first one did.
LocalEngine useLocalEngineFolder(const QString &folder);

// The installed engine's own root (where firebird.msg, intl/ and plugins/ lie); empty when not found.
QString systemEngineFolder();

// What useLocalEngineFolder chose in this process (empty root when it was never called).
LocalEngine localEngine();

} // namespace kalvora::db
