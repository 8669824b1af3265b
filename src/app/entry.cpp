#include "app/entry.h"

#include "app/aplikacja.h"
#include "app/hooks.h"
#include "app/mg.h"
#include "app/opcje.h"
#include "app/start.h"
#include "app/subsystems.h"
#include "app/sygnaly.h"
#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/komunikaty.h"
#include "core/program_folder.h"
#include "core/ustawienia.h"
#include "platform/db/connection.h"
#include "platform/db/engine_shutdown.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

namespace kalvora
{
namespace
{

// The installed program's folder is the user's own, made at the first start; `show` tells the reason
// why it cannot be made.
bool makeProgramFolder(const std::function<void(const QString &)> &show)
{
    QString error;
    if (core::makeDefaultProgramFolder(&error))
        return true;
    show(error);
    return false;
}

void printError(const QString &error)
{
    std::fprintf(stderr, "kalvora: %s\n", qPrintable(error));
}

int runWindows(int argc, char **argv)
{
    app::KalvoraApplication application(argc, argv);
    if (!makeProgramFolder(core::pokaz_blad))
        return 1;
    app::TF_MG mainWindow;
    app::F_MG = &mainWindow;
    int result = 1;
    try {
        core::TBaza baza;
        core::Baza = &baza;
        try {
            app::pierwsze_uruchomienie(&mainWindow);
        } catch (const std::exception &e) {
            app::pokaz_wyjatek(e);
        }
        mainWindow.show();
        result = application.exec();
        core::Baza = nullptr;
    } catch (const std::exception &e) {
        // setup.ini could not configure the connection: nothing can work without it.
        core::Baza = nullptr;
        app::pokaz_wyjatek(e);
    }
    app::F_MG = nullptr;
    return result;
}

} // namespace

int runProgram(int argc, char **argv)
{
    app::zainstaluj_podsystemy();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto &commands = app::hooks().polecenia;
    const app::Opcje options = app::czytaj_opcje(arguments, commands);
    if (!options.blad.isEmpty()) {
        std::fprintf(stderr, "kalvora: %s\n\n%s", qPrintable(options.blad),
                     qPrintable(app::tekst_uzycia(commands)));
        return 2;
    }
    if (options.pomoc) {
        std::fputs(qPrintable(app::tekst_uzycia(commands)), stdout);
        return 0;
    }
    if (options.wersja) {
        std::printf("kalvora %s\n", app::wersjaPakietu);
        return 0;
    }
    app::zakoncz_przy_sygnalach();
    if (!options.home.isEmpty()) {
        if (!QFileInfo(options.home).isDir()) {
            std::fprintf(stderr, "kalvora: %s nie jest folderem\n", qPrintable(options.home));
            return 2;
        }
        core::setProgramFolder(options.home);
    }
    for (const auto &p : app::hooks().polecenia) {
        if (p.opcja == options.polecenie) {
            // The commands show no window, but the printouts of the exports need fonts and so a GUI
            // application: it runs on the offscreen platform unless one is named.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication application(argc, argv);
            if (!makeProgramFolder(printError))
                return 1;
            const int result = p.uruchom(options.argumenty);
            audit::zakoncz_zapis_odczytow();
            db::closeEngineAtExit();
            return result;
        }
    }
    const int result = runWindows(argc, argv);
    audit::zakoncz_zapis_odczytow();
    db::closeEngineAtExit();
    return result;
}

} // namespace kalvora
