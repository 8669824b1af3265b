/*
 * Connects the subsystem folders to the program: it fills hooks() with the post-login tasks, the
 * first start and the headless commands, then has the windows installed too. The upgrade and the
 * first start work on the shared core::Baza, while commands wrapped in onConfiguredDatabase() get
 * a connection of their own. Commands passed to na_strumieniach() receive only their arguments and
 * the streams. The synopsis given with each command is what czytaj_opcje() checks before the
 * command runs, and the usage text keeps the order used here. Commands are appended, so a second
 * call would list them twice.
 */
#include "app/subsystems.h"

#include "administration/eksport_polecenia.h"
#include "administration/nowsza_wersja.h"
#include "app/hooks.h"
#include "app/mg.h"
#include "app/okna.h"
#include "appointments/ical.h"
#include "audit/eksport_dziennika.h"
#include "core/baza.h"
#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/ustawienia.h"
#include "core/zapytania.h"
#include "database/aktualizacje.h"
#include "database/first_start.h"
#include "database/headless.h"
#include "demo/demo.h"
#include "eprescriptions/e_recepty_okno.h"
#include "eprescriptions/polecenia_recepty.h"
#include "insurance/lq_ewus.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "prescriptions/import_lekow.h"
#include "visits/import_icd10.h"

#include <QTextStream>
#include <cstdio>

namespace kalvora::app
{
namespace
{

// The headless commands work on the database setup.ini names, like the program itself.
template <typename Command> int onConfiguredDatabase(Command &&command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Local to the call, so each command has its own connection, apart from core::Baza.
    db::Connection connection;
    // Only the setting up of the connection is guarded. The command runs outside the try, so its
    // own exceptions are not turned into exit code 2.
    try {
        core::ustaw_polaczenie(connection);
    } catch (const db::DbError &e) {
        err << e.message() << Qt::endl;
        return 2;
    }
    // The command's result becomes the exit code unchanged.
    return command(connection, out, err);
}

// Logs in with the practice's account and out again at once; a failure of the exchange counts as a
// failed login, which the post-login sequence passes over without a box, so only error.txt has it.
WynikTestuEwus testuj_konto(const KontoEwus &konto)
{
    const QString nazwaKlienta = QStringLiteral("Tlq_eWUS");
    WynikTestuEwus wynik;
    try {
        // The settings are read anew for each test, so a change in setup.ini counts from the next
        // login.
        Tlq_eWUS client(readEwusSettings(core::sciezka_setup_ini(), core::odszyfruj_haslo));
        wynik.zalogowany = client.Login(konto.uzytkownik, konto.haslo, konto.zaklad_opieki, konto.czy_lekarz,
                                        konto.kod_oddzialu);
        if (wynik.zalogowany) {
            // The state and the message are fetched before Logout(), while the session they
            // describe is still open.
            wynik.aktywny = client.aktywny();
            wynik.informacja = client.Informacja();
            client.Logout();
        } else if (!client.LoginErrMsg().isEmpty()) {
            // Reached only with a text to write; a refusal without one leaves no entry in the log.
            core::zapisz_w_dzienniku(nazwaKlienta, client.LoginErrMsg());
        }
    } catch (const std::exception &e) {
        core::zapisz_w_dzienniku(nazwaKlienta, core::tresc_wyjatku(e));
        // The exception may come after Login() succeeded, for instance from aktywny(). Left at
        // true, with aktywny still false, the result would make testuj_konto_ewus() show its box
        // with an empty message.
        wynik.zalogowany = false;
    }
    return wynik;
}

} // namespace

void zainstaluj_podsystemy()
{
    Hooks &h = hooks();
    // Baza and F_MG are read when the hook runs, not when it is installed, so the main window may
    // be created after this call.
    h.aktualizacjaBazy = [] {
        database::TF_Aktualizacje okno(core::Baza->IB_Baza, F_MG);
        okno.Spr_aktualizacje();
    };
    // The path is not used: firstStart() is given the connection object instead.
    h.pierwszeUruchomienie = [](QWidget *parent, const QString &) {
        return database::firstStart(core::Baza->IB_Baza, parent);
    };
    h.testKontaEwus = testuj_konto;
    // An empty synopsis makes the parser refuse any extra word, so the lambda can ignore its list.
    h.polecenia.push_back(
        {QStringLiteral("--create-database"), QString(),
         QStringLiteral("utworzenie bazy wskazanej w setup.ini; pierwsze konto ze zmiennych KALVORA_ADMIN_*"),
         [](const QStringList &) { return onConfiguredDatabase(database::createDatabaseHeadless); }});
    h.polecenia.push_back(
        {QStringLiteral("--upgrade-database"), QString(),
         QStringLiteral("aktualizacja schematu bazy wskazanej w setup.ini"),
         [](const QStringList &) { return onConfiguredDatabase(database::runUpgradeHeadless); }});
    // The brackets make FILE optional, so the command gets a list with no entry or with one and
    // has to handle both.
    h.polecenia.push_back({QStringLiteral("--backup"), QStringLiteral("[FILE]"),
                           QStringLiteral("kopia bazy do pliku FILE albo do KOPIE/ pod datą"),
                           na_strumieniach(database::backupHeadless)});
    // Here FILE is required: without it the parser stops with an error and the command is not
    // started.
    h.polecenia.push_back({QStringLiteral("--restore"), QStringLiteral("FILE"),
                           QStringLiteral("odtworzenie bazy z kopii (obecna baza zostaje w KOPIE/)"),
                           na_strumieniach(database::restoreHeadless)});
    h.polecenia.push_back({QStringLiteral("--verify-backup"), QStringLiteral("FILE"),
                           QStringLiteral("sprawdzenie kopii: odtworzenie do bazy tymczasowej i odczyt"),
                           na_strumieniach(database::verifyBackupHeadless)});
    h.polecenia.push_back(
        {QStringLiteral("--import-icd10"), QStringLiteral("FILE"),
         QStringLiteral("import wydania ICD-10 (ClaML albo lista kodów i opisów) do słownika "
                        "rozpoznań"),
         [](const QStringList &argumenty) {
             // Capturing by reference is enough, because onConfiguredDatabase() calls the lambda
             // before it returns and argumenty outlives that call.
             return onConfiguredDatabase([&](db::Connection &c, QTextStream &out, QTextStream &err) {
                 return visits::importuj_icd10_polecenie(c, argumenty, out, err);
             });
         }});
    // The command finds its options with their values at the front of the list and FILE, if given,
    // at the end, in whatever order they were typed. The options may come in any order among
    // themselves.
    h.polecenia.push_back(
        {QStringLiteral("--audit-log"), QStringLiteral("[--pesel PESEL] [--from DATE] [--to DATE] [FILE]"),
         QStringLiteral(
             "dziennik zmian i odczytów (CSV, UTF-8) do pliku FILE albo na wyjście; daty RRRR-MM-DD"),
         [](const QStringList &argumenty) {
             return onConfiguredDatabase([&](db::Connection &c, QTextStream &out, QTextStream &err) {
                 return audit::eksport_dziennika_polecenie(c, argumenty, out, err);
             });
         }});
    h.polecenia.push_back(
        {QStringLiteral("--import-drugs"), QStringLiteral("FILE"),
         QStringLiteral("import opakowań leków (EAN;nazwa;postać;dawka;opakowanie) do słownika leków"),
         [](const QStringList &argumenty) {
             return onConfiguredDatabase([&](db::Connection &c, QTextStream &out, QTextStream &err) {
                 return prescriptions::importuj_leki_polecenie(c, argumenty, out, err);
             });
         }});
    // The parser only counts the two words. They arrive as plain text, so it is for the command to
    // make a number of VISIT_ID.
    h.polecenia.push_back(
        {QStringLiteral("--erecepta-documents"), QStringLiteral("VISIT_ID DIR"),
         QStringLiteral("niepodpisane dokumenty e-recept leków wizyty do folderu DIR (bez wysyłania)"),
         [](const QStringList &argumenty) {
             return onConfiguredDatabase([&](db::Connection &c, QTextStream &out, QTextStream &err) {
                 return eprescriptions::dokumenty_wizyty_polecenie(c, argumenty, out, err);
             });
         }});
    // Called in a step of its own after the schema upgrade, so an exception from the sending is
    // shown and the version notice still follows.
    h.wyslijOczekujaceERecepty = [] { eprescriptions::wyslij_wszystkie_oczekujace(nullptr); };
    // At least two words are needed: the first is the folder, and each one after it is a document
    // to check.
    h.polecenia.push_back(
        {QStringLiteral("--validate-cda"), QStringLiteral("SCHEMA_DIR FILE..."),
         QStringLiteral("sprawdzenie dokumentów e-recept ze schematem z folderu SCHEMA_DIR"),
         na_strumieniach(eprescriptions::waliduj_cda_polecenie)});
    h.polecenia.push_back(
        {QStringLiteral("--demo-data"),
         {},
         QStringLiteral("nowa baza z danymi demonstracyjnymi (tylko w pustym folderze programu)"),
         na_strumieniach(demo::demoDataHeadless)});
    // There is no exec() here: whether anything is shown is decided inside zaladuj_dane(), and the
    // window object is gone as soon as that call returns.
    h.nowszaWersja = [](const QString &wersja, int numer) {
        administration::TF_nowsza_wersja okno;
        okno.zaladuj_dane(wersja, numer);
    };
    // DIR is optional here and in the PDF export below, so an empty list is a normal call.
    h.polecenia.push_back({QStringLiteral("--export-xml"), QStringLiteral("[DIR]"),
                           QStringLiteral("eksport 21 tabel do plików XML w DIR albo w XML/"),
                           na_strumieniach(administration::eksportXmlHeadless)});
    h.polecenia.push_back({QStringLiteral("--export-pdf"), QStringLiteral("[DIR]"),
                           QStringLiteral("historia wizyt każdego pacjenta do plików PDF w DIR albo w PDF/"),
                           na_strumieniach(administration::eksportPdfHeadless)});
    // All four words are required and are told apart by position alone, so their order in the
    // synopsis has to match what the command reads.
    h.polecenia.push_back(
        {QStringLiteral("--export-ics"), QStringLiteral("DOCTOR_LOGIN FROM TO FILE"),
         QStringLiteral("wizyty lekarza z terminarza od FROM do TO (RRRR-MM-DD) do pliku iCalendar FILE"),
         na_strumieniach(appointments::eksportIcsHeadless)});
    // Installs the windows in the same call, so the program needs one call for both sets.
    zainstaluj_okna();
}

} // namespace kalvora::app
