// The program's start: options, the application object, the main window and the data module, then the
// message loop until the main window closes.
#pragma once

namespace kalvora
{

// Options: --home DIR (the program's folder; KALVORA_HOME does the same), and the headless commands
// registered in app/hooks.h (for example --create-database), which run instead of the windows.
int runProgram(int argc, char **argv);

} // namespace kalvora
