/*
 * Prints a QString in quotes as UTF-8 for failure messages.
 */
#include "support/qstring_print.h"

#include <ostream>

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
