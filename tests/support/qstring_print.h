// Lets GoogleTest print a QString readably in a failure message.
#pragma once

#include <QString>
#include <iosfwd>

void PrintTo(const QString &text, std::ostream *out);
