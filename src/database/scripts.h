// The SQL scripts the program carries: those that create the database as it is delivered, and the
// upgrade steps that are scripts. All are Windows-1250 text with CR LF line ends, compiled in.
#pragma once

#include <QByteArray>
#include <vector>

namespace kalvora::database
{

// The scripts that create the delivered database (version 131), in the order they run.
std::vector<QByteArray> deliveredScripts();

// The script of an upgrade step: "SQL_141" ... "SQL_170", and the scripts of the built-in steps 138
// and 140. Empty when the step has no script.
QByteArray upgradeScript(int step);

} // namespace kalvora::database
