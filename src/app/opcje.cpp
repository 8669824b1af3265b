#include "app/opcje.h"

namespace kalvora::app
{

Opcje czytaj_opcje(const QStringList &argumenty, const QStringList &polecenia)
{
    Opcje o;
    for (qsizetype i = 0; i < argumenty.size(); ++i) {
        const QString &arg = argumenty[i];
        if (arg == QLatin1String("--home")) {
            if (i + 1 >= argumenty.size() || argumenty[i + 1].isEmpty()) {
                o.blad = QStringLiteral("--home needs a folder");
                return o;
            }
            o.home = argumenty[++i];
        } else if (arg.startsWith(QLatin1String("--home="))) {
            o.home = arg.mid(7);
            if (o.home.isEmpty()) {
                o.blad = QStringLiteral("--home needs a folder");
                return o;
            }
        } else if (o.polecenie.isEmpty() && polecenia.contains(arg)) {
            o.polecenie = arg;
        } else {
            o.reszta << arg;
        }
    }
    return o;
}

} // namespace kalvora::app
