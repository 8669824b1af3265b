/*
 * Fills the hooks for the configuration window and the new-version notice and registers two export
 * commands. It must run before the command line is parsed, or the export options would be unknown.
 */
#include "app/okna_administracji.h"

#include "administration/eksport_polecenia.h"
#include "administration/konfiguracja.h"
#include "administration/nowsza_wersja.h"
#include "app/hooks.h"

namespace kalvora::app
{

void podlacz_administracje()
{
    Hooks &h = hooks();
    h.oknoKonfiguracji = [](QWidget *parent) {
        administration::TF_konfiguracja okno(parent);
        okno.zaladuj_dane();
        okno.exec();
    };
    h.nowszaWersja = [](const QString &wersja, int numer) {
        // No exec() here: zaladuj_dane() runs the dialog itself when there is a newer release, and
        // its result is dropped because failures are silent.
        administration::TF_nowsza_wersja okno;
        okno.zaladuj_dane(wersja, numer);
    };
    // Commands are appended, so a second call would list them twice.
    h.polecenia.push_back({QStringLiteral("--export-xml"), QStringLiteral("[DIR]"),
                           QStringLiteral("eksport 21 tabel do plików XML w DIR albo w XML/"),
                           na_strumieniach(administration::eksportXmlHeadless)});
    h.polecenia.push_back({QStringLiteral("--export-pdf"), QStringLiteral("[DIR]"),
                           QStringLiteral("historia wizyt każdego pacjenta do plików PDF w DIR albo w PDF/"),
                           na_strumieniach(administration::eksportPdfHeadless)});
}

} // namespace kalvora::app
