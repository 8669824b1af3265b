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
#include "core/secrets.h"
#include "core/ustawienia.h"
#include "database/kopia.h"
#include "platform/db/connection.h"
#include "platform/db/engine_shutdown.h"
#include "platform/db/local_engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <sys/stat.h>

namespace kalvora
{
namespace
{

// The installed program's folder is the user's own, made at the first start.
bool makeProgramFolder()
{
    QString error;
    if (core::makeDefaultProgramFolder(&error))
        return true;
    std::fprintf(stderr, "kalvora: %s\n", qPrintable(error));
    return false;
}

// F_MG and core::Baza point at objects on this stack, so they are set only while those live and
// are reset to null afterwards.
int runWindows(int argc, char **argv)
{
    app::KalvoraApplication application(argc, argv);
    app::TF_MG mainWindow;
    app::F_MG = &mainWindow;
    // Stays the exit code when an exception keeps the event loop from returning a result.
    int result = 1;
    try {
        core::TBaza baza;
        core::Baza = &baza;
        // A failed first start has its own handler, so it is reported and the main window still
        // opens.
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

// Every process of one program folder, the window and each command-line job, runs its embedded engine
// from the same root and lock folder, so that a nightly copy works beside an open window.
void prepareLocalEngine()
{
    const db::LocalEngine engine = db::useLocalEngineFolder(core::programFile(QStringLiteral("FIREBIRD")));
    if (!engine.problem.isEmpty())
        core::zapisz_w_dzienniku(QStringLiteral("silnik"), engine.problem);
}

// What earlier versions left readable for everyone in the program's folder: the folders of copies and
// exports and the files that hold patients' data or lead to them become the owner's alone.
void keepTheProgramFolderPrivate()
{
    const auto onlyOwner = QFile::ReadOwner | QFile::WriteOwner;
    for (const char *folder : {"KOPIE", "PDF", "XML"}) {
        const QString path = core::programFile(QLatin1String(folder));
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QFile::setPermissions(path, onlyOwner | QFile::ExeOwner);
    }
    QStringList files{core::programFile(QStringLiteral("error.txt")),
                      core::programFile(QStringLiteral("setup.ini")),
                      core::programFile(QStringLiteral("sekrety.ini"))};
    try {
        const core::UstawieniaPolaczenia u = core::wczytaj_ustawienia_polaczenia();
        if (u.lokalne && !u.baza_db.isEmpty())
            files << u.baza_db;
    } catch (const std::exception &) {
    }
    for (const QString &file : files)
        if (QFileInfo(file).isFile() && !QFileInfo(file).isSymLink() && QFileInfo(file).isWritable())
            QFile::setPermissions(file, onlyOwner);
}

// The first start of a new installation gives it a cipher key of its own, before setup.ini or the
// database holds anything enciphered.
void giveANewInstallationItsOwnKey()
{
    const QString database = core::programFile(QLatin1String(core::domyslnaBaza));
    QString error;
    if (!core::makeOwnCipherKey(database, &error) && !error.isEmpty())
        core::zapisz_w_dzienniku(QStringLiteral("sekrety"), error);
}

// A restore of the local database that was cut short completes or is undone before anything opens it.
void finishAnInterruptedRestore()
{
    try {
        database::dokoncz_przerwane_odtwarzanie(core::wczytaj_ustawienia_polaczenia());
    } catch (const std::exception &e) {
        core::zapisz_w_dzienniku(QStringLiteral("odzyskanie"), core::tresc_wyjatku(e));
    }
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
    if (!options.home.isEmpty()) {
        if (!QFileInfo(options.home).isDir()) {
            std::fprintf(stderr, "kalvora: %s nie jest folderem\n", qPrintable(options.home));
            return 2;
        }
        core::setProgramFolder(options.home);
    }
    // Everything the program writes holds patients' data or leads to it: readable by its owner only.
    ::umask(S_IRWXG | S_IRWXO);
    if (!makeProgramFolder())
        return 1;
    // Before anything touches the engine: it reads its root once, at its first use.
    prepareLocalEngine();
    app::zakoncz_przy_sygnalach();
    finishAnInterruptedRestore();
    keepTheProgramFolderPrivate();
    if (options.polecenie.isEmpty() || options.polecenie == QLatin1String("--create-database") ||
        options.polecenie == QLatin1String("--demo-data"))
        giveANewInstallationItsOwnKey();
    for (const auto &p : app::hooks().polecenia) {
        if (p.opcja == options.polecenie) {
            // The commands show no window, but the printouts of the exports need fonts and so a GUI
            // application: it runs on the offscreen platform unless one is named.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QGuiApplication application(argc, argv);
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
