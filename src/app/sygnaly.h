// SIGINT and SIGTERM end the program (window or command line) cleanly: what was being edited is
// rolled back, the database connections are detached and the process ends as the signal would end it.
#pragma once

namespace kalvora::app
{

// Installs the handling for the rest of the process; call once, before the first connection opens.
void zakoncz_przy_sygnalach();

} // namespace kalvora::app
