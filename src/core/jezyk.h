// The program speaks Polish whatever the system's language: Qt's own Polish texts for the standard
// dialogs and buttons, and the Polish locale for the dates and numbers the windows show.
#pragma once

class QCoreApplication;

namespace kalvora::core
{

// Loads Qt's Polish translations (qtbase_pl.qm of the Qt installation) into the application and makes
// Polish (Poland) the default locale. A missing translation is logged to error.txt with its folder and
// the program goes on with Qt's English texts; false then.
bool ustaw_jezyk_polski(QCoreApplication &aplikacja);

} // namespace kalvora::core
