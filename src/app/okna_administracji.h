// Installs the configuration window, the new-version notice and the exports of the command line.
#pragma once

namespace kalvora::app
{

void podlacz_administracje();

} // namespace kalvora::app
