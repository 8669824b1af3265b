/*
 * Holds the program's single set of hooks, created on first use, and adapts stream-based commands
 * to the hook signature.
 */
#include "app/hooks.h"

#include <QTextStream>
#include <cstdio>

namespace kalvora::app
{

Hooks &hooks()
{
    static Hooks all;
    return all;
}

std::function<int(const QStringList &)> na_strumieniach(int (*polecenie)(const QStringList &, QTextStream &,
                                                                         QTextStream &))
{
    // The streams live for one call, and their destructors flush the output once the command
    // returns.
    return [polecenie](const QStringList &argumenty) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return polecenie(argumenty, out, err);
    };
}

} // namespace kalvora::app
