/*
 * Runs either export from the command line: takes the folder from the first argument or a default,
 * sets up a connection, sends progress to one stream and errors to the other, and turns the
 * outcome into an exit code.
 */
#include "administration/eksport_polecenia.h"

#include "administration/eksport_pdf.h"
#include "administration/eksport_xml.h"
#include "core/program_folder.h"
#include "core/zapytania.h"
#include "platform/db/connection.h"

#include <QTextStream>

namespace kalvora::administration
{
namespace
{

// Keeps a reference to the stream, which must outlive the returned object. Qt::endl flushes, so
// each line shows as it happens.
Postep naWyjscie(QTextStream &out)
{
    Postep p;
    p.etykieta = [&out](const QString &t) { out << t << Qt::endl; };
    return p;
}

} // namespace

int eksportXmlHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err)
{
    const QString katalog = argumenty.value(0, core::programFile(QStringLiteral("XML")));
    db::Connection baza;
    core::ustaw_polaczenie(baza);
    int pominiete = 0;
    QString blad;
    const bool ok = eksportuj_xml(
        baza, katalog, naWyjscie(out),
        [&](const QString &tabela, const QString &powod) {
            ++pominiete;
            err << "Pominięto tabelę " << tabela << ": " << powod << Qt::endl;
        },
        &blad);
    if (!ok)
        err << blad << Qt::endl;
    // A skipped table does not stop the export, yet it still makes the exit code 1.
    return ok && pominiete == 0 ? 0 : 1;
}

int eksportPdfHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err)
{
    const QString katalog = argumenty.value(0, core::programFile(QStringLiteral("PDF")));
    db::Connection baza;
    core::ustaw_polaczenie(baza);
    const WynikEksportuPdf wynik = eksportuj_pdf(baza, katalog, naWyjscie(out));
    if (!wynik.ok) {
        err << "Nie można zapisać pliku. " << wynik.powod << Qt::endl;
        return 1;
    }
    out << "Zapisano plików: " << wynik.plikow << Qt::endl;
    return 0;
}

} // namespace kalvora::administration
