// Where the program keeps everything that lies beside it: setup.ini, siatka.ini, error.txt, the local
// database, KOPIE, PDF and XML. A build run from its own folder keeps them beside the executable; an
// installed program (its executable in the system's folder of programs, which is not the user's to
// write) keeps them in the user's data folder. KALVORA_HOME or --home moves them anywhere.
#pragma once

#include <QString>

namespace kalvora::core
{

// The folder, ending in '/'. Until it is set it is KALVORA_HOME when that is set, else the default
// folder for where the executable lies.
QString programFolder();

// The default folder for an executable in `executableFolder`: the user's data folder
// ($XDG_DATA_HOME/kalvora, normally ~/.local/share/kalvora) when that is the folder the program is
// installed into (`installedFolder`), else the executable's own folder.
QString defaultProgramFolder(const QString &executableFolder, const QString &installedFolder);

// Whether the running executable lies where the package installs it.
bool runsInstalled();

// Makes the program's folder when it is the installed program's default one and does not exist yet,
// readable by its owner only. False, with the reason, when it cannot be made.
bool makeDefaultProgramFolder(QString *error);

// Makes `folder` the program's folder for the rest of the run (the --home option; tests use a
// temporary folder). An empty text goes back to the default.
void setProgramFolder(const QString &folder);

// A file or folder name inside the program's folder.
QString programFile(const QString &name);

} // namespace kalvora::core
