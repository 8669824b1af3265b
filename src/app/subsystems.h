// Installs the windows and tasks of the subsystems into the hooks of the start-up, the main window and
// the login; the one place that knows which subsystem provides what.
#pragma once

namespace kalvora::app
{

void zainstaluj_podsystemy();

} // namespace kalvora::app
