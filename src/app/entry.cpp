#include "app/entry.h"

#include "app/aplikacja.h"
#include "app/hooks.h"
#include "app/mg.h"
#include "app/subsystems.h"
#include "core/baza.h"
#include "core/program_folder.h"
#include "core/ustawienia.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace kalvora
{
namespace
{

struct Options {
    QString home;
    const app::Hooks::Polecenie *polecenie = nullptr;
    QStringList reszta;
    QString blad;
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--home")) {
            if (i + 1 >= argc) {
                o.blad = QStringLiteral("--home needs a folder");
                return o;
            }
            o.home = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(QLatin1String("--home="))) {
            o.home = arg.mid(7);
        } else if (!o.polecenie) {
            for (const auto &p : app::hooks().polecenia)
                if (p.opcja == arg)
                    o.polecenie = &p;
            if (!o.polecenie)
                o.reszta << arg; // Qt's own options (-platform, -style) pass through
        } else {
            o.reszta << arg;
        }
    }
    return o;
}

int runHeadless(int argc, char **argv, const Options &o)
{
    QCoreApplication application(argc, argv);
    return o.polecenie->uruchom(o.reszta);
}

// First start: the local database named in setup.ini is not there yet.
void checkFirstStart(QWidget *parent)
{
    const core::UstawieniaPolaczenia u = core::wczytaj_ustawienia_polaczenia();
    if (!u.lokalne || QFileInfo::exists(u.baza_db) || !app::hooks().pierwszeUruchomienie)
        return;
    app::hooks().pierwszeUruchomienie(parent, u.baza_db);
}

} // namespace

int runProgram(int argc, char **argv)
{
    app::zainstaluj_podsystemy();
    const Options options = parse(argc, argv);
    if (!options.blad.isEmpty()) {
        std::fprintf(stderr, "kalvora: %s\n", qPrintable(options.blad));
        return 2;
    }
    if (!options.home.isEmpty()) {
        if (!QFileInfo(options.home).isDir()) {
            std::fprintf(stderr, "kalvora: %s is not a folder\n", qPrintable(options.home));
            return 2;
        }
        core::setProgramFolder(options.home);
    }
    if (options.polecenie)
        return runHeadless(argc, argv, options);

    app::KalvoraApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(true);
    app::TF_MG mainWindow;
    app::F_MG = &mainWindow;
    core::TBaza baza;
    core::Baza = &baza;
    try {
        checkFirstStart(&mainWindow);
    } catch (const std::exception &e) {
        app::pokaz_wyjatek(e);
    }
    mainWindow.show();
    const int result = application.exec();
    core::Baza = nullptr;
    app::F_MG = nullptr;
    return result;
}

} // namespace kalvora
