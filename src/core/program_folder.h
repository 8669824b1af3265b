// Where the program keeps everything that lies beside it: setup.ini, siatka.ini, error.txt, the local
// database, KOPIE, PDF and XML. Normally the executable's folder; KALVORA_HOME or --home moves it.
#pragma once

#include <QString>

namespace kalvora::core
{

// The folder, ending in '/'. Until it is set it is KALVORA_HOME when that is set, else the folder of
// the running executable.
QString programFolder();

// Makes `folder` the program's folder for the rest of the run (the --home option; tests use a
// temporary folder). An empty text goes back to the default.
void setProgramFolder(const QString &folder);

// A file or folder name inside the program's folder.
QString programFile(const QString &name);

} // namespace kalvora::core
