// What the program does once, before its main window shows: the first start on a machine whose local
// database does not exist yet.
#pragma once

class QWidget;

namespace kalvora::app
{

// When setup.ini names a local database file that is not there, runs the installed first start
// (the database and its first account). True when it ran and the database exists now.
bool pierwsze_uruchomienie(QWidget *parent);

} // namespace kalvora::app
