/*
 * Reads the whole patient list in a short transaction, then prepares each patient's history in
 * turn and queues its pages in a batch writer that puts them on disk. From the creation of the
 * writer on, every way out goes through one closing function, which writes what is still queued
 * before it fills in the result. Progress is reported through the caller's object along the way.
 */
#include "administration/eksport_pdf.h"

#include "audit/odczyt.h"
#include "core/komunikaty.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "reports/historia_wizyt.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <optional>
#include <vector>

namespace kalvora::administration
{
namespace
{

struct Pacjent {
    int id;
    QString nazwisko;
    QString imie;
};

// The patients in the order the patient list shows them first.
std::vector<Pacjent> lista_pacjentow(db::Connection &baza)
{
    std::vector<Pacjent> lista;
    db::Transaction t(baza);
    t.start();
    db::Statement st(t, QStringLiteral("SELECT ID_PACJENT, NAZWISKO, IMIE FROM V_PACJENT order by (NAZWISKO "
                                       "|| ASCII_CHAR(1) || IMIE) COLLATE PXW_PLK"));
    st.open();
    while (st.fetch())
        lista.push_back({st.field(0).toInt(), st.field(1).toString(), st.field(2).toString()});
    t.commit();
    return lista;
}

// The name for the n-th patient (from 1) whose file name is `plik`.
QString kolejna_nazwa(const QString &plik, int n)
{
    // For n = 3, "KOWALSKI_JAN_wizyty.pdf" becomes "KOWALSKI_JAN_wizyty_3.pdf" in the same folder.
    // completeBaseName() cuts only at the last dot, so a dot inside a name survives.
    if (n <= 1)
        return plik;
    const QFileInfo info(plik);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1.pdf").arg(n));
}

} // namespace

WynikEksportuPdf eksportuj_pdf(db::Connection &baza, const QString &katalog, const Postep &postep,
                               const report::PdfBatchLimits &partia)
{
    WynikEksportuPdf wynik;
    postep.opis(QStringLiteral("Przygotowanie listy wizyt..."));
    std::vector<Pacjent> lista;
    try {
        lista = lista_pacjentow(baza);
    } catch (const db::DbError &e) {
        wynik.ok = false;
        wynik.powod = e.message();
        return wynik;
    }
    // With no patients the result is a success with zero files, and the folder is not created.
    if (lista.empty())
        return wynik;
    if (!QDir().mkpath(katalog)) {
        wynik.ok = false;
        wynik.powod = QStringLiteral("Nie można utworzyć katalogu %1").arg(katalog);
        return wynik;
    }
    reports::HistoriaWizyt historia(baza);
    report::PdfBatchWriter pliki(reports::wlasciwosci_historii(), partia);
    const auto bladZapisu = [&pliki] { return reports::bladPliku(pliki.failedPath(), pliki.error()).powod; };
    // The files still queued are written before the export ends, as they would have been one by one, so
    // a failure among them comes before the one that ends the export.
    const auto zakoncz = [&](std::optional<QString> powod = std::nullopt) {
        if (!pliki.flush())
            powod = bladZapisu();
        wynik.ok = !powod;
        wynik.powod = powod.value_or(QString());
        // The counts are read after the flush, so they include the files that were still queued.
        wynik.plikow = pliki.filesWritten();
        wynik.stron = pliki.pagesWritten();
        return wynik;
    };
    QHash<QString, int> uzyte;
    int numer = 0;
    postep.wiersz(1, int(lista.size()));
    for (const Pacjent &p : lista) {
        postep.opis(QStringLiteral("Generuje wizyty dla: ") + p.nazwisko + QLatin1Char(' ') + p.imie);
        const QString podstawowa = reports::plik_pdf_wizyt(katalog, p.nazwisko, p.imie);
        // Lower case makes names that differ only in case share one counter, since some file
        // systems treat them as the same file. A patient passed over below has still used up a
        // number.
        const QString plik = kolejna_nazwa(podstawowa, ++uzyte[podstawowa.toLower()]);
        report::PreparedReport strony;
        if (const auto blad = historia.przygotuj(p.id, plik, strony)) {
            // Only a database error lets the export go on to the next patient.
            if (!blad->bladBazy)
                return zakoncz(blad->powod);
            core::zapisz_w_dzienniku(blad->zbior, blad->powod);
        } else if (!pliki.add(std::move(strony), plik)) {
            return zakoncz(bladZapisu());
        }
        postep.wiersz(++numer, int(lista.size()));
    }
    audit::zapisz_odczyt_wszystkich(baza, audit::co::eksportPdf,
                                    QStringLiteral("historie wizyt wszystkich pacjentów"));
    return zakoncz();
}

} // namespace kalvora::administration
