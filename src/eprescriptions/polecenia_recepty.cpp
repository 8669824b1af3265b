// The command-line jobs; see polecenia_recepty.h.
#include "eprescriptions/polecenia_recepty.h"

#include "core/seams.h"
#include "core/ustawienia.h"
#include "eprescriptions/dane_recepty.h"
#include "eprescriptions/dokument_cda.h"
#include "eprescriptions/kontrola_recepty.h"
#include "eprescriptions/numer_recepty.h"
#include "eprescriptions/schemat_cda.h"
#include "eprescriptions/ustawienia_recepty.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace kalvora::eprescriptions
{

// Runs two command-line jobs that write and check CDA files. dokumenty_wizyty_polecenie reads a
// visit's drugs inside one transaction, takes them one by one through numbering, value checks,
// building, the optional schema check and writing, and counts refusals instead of stopping at the
// first. waliduj_cda_polecenie needs no database: it loads a schema and runs it over the named
// files. In both, 2 means the job could not be run through, and 1 that a drug or file was refused
// or the visit has nothing to prescribe.
int dokumenty_wizyty_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                               QTextStream &err)
{
    bool liczba = false;
    const int wizyta = argumenty.value(0).toInt(&liczba);
    // value(0) gives an empty string on an empty list, so the conversion above can run before the
    // count is checked. Text such as "12a" leaves liczba false and is refused here together with
    // zero and negative ids.
    if (argumenty.size() != 2 || !liczba || wizyta <= 0) {
        err << "Użycie: kalvora --erecepta-documents ID_WIZYTY FOLDER" << Qt::endl;
        return 2;
    }
    const QDir folder(argumenty.at(1));
    if (!folder.exists()) {
        err << "Folder " << argumenty.at(1) << " nie istnieje." << Qt::endl;
        return 2;
    }
    const UstawieniaRecepty ustawienia = wczytaj_ustawienia_recepty(core::sciezka_setup_ini());
    std::shared_ptr<const SchematCda> schemat;
    QString blad;
    // An empty folder setting also succeeds and leaves schemat null, which skips the schema check
    // in the loop.
    if (!SchematCda::wczytaj_jesli_podany(ustawienia.folderSchematu, schemat, &blad)) {
        err << blad << Qt::endl;
        return 2;
    }
    int odrzucone = 0;
    try {
        baza.open();
        db::Transaction t(baza);
        t.start();
        std::vector<DaneRecepty> recepty = dane_wizyty(t, wizyta, {}, core::currentDateTime());
        if (recepty.empty()) {
            err << "Wizyta " << wizyta << " nie ma leków do wystawienia." << Qt::endl;
            t.rollback();
            return 1;
        }
        for (DaneRecepty &d : recepty) {
            d.numerDokumentu = nastepny_numer_dokumentu(t);
            const QStringList bledy = sprawdz_dane(d);
            if (!bledy.isEmpty()) {
                ++odrzucone;
                err << d.lek.nazwa << ": " << bledy.join(QLatin1Char(' ')) << Qt::endl;
                continue;
            }
            XmlDoc doc = zbuduj_dokument(d);
            if (schemat) {
                const QStringList wynik = schemat->sprawdz(doc.get());
                if (!wynik.isEmpty()) {
                    ++odrzucone;
                    err << d.lek.nazwa << ": niezgodny ze schematem: " << wynik.first() << Qt::endl;
                    continue;
                }
            }
            // Visit 12 and drug row 345 give recepta_12_345.xml. The row id keeps the files of one
            // visit apart, and a second run replaces them.
            const QString plik =
                folder.filePath(QStringLiteral("recepta_%1_%2.xml").arg(wizyta).arg(d.lek.idWizytaLeki));
            QSaveFile f(plik);
            // QSaveFile puts the content under its final name only at commit(), so a failed write
            // leaves no half file and an earlier one stays as it was.
            if (!f.open(QIODevice::WriteOnly) || f.write(zapisz_xml(doc.get())) < 0 || !f.commit()) {
                err << "Nie można zapisać " << plik << ": " << f.errorString() << Qt::endl;
                ++odrzucone;
                continue;
            }
            out << plik << Qt::endl;
        }
        t.commit();
    } catch (const db::DbError &e) {
        err << e.message() << Qt::endl;
        return 2;
    }
    return odrzucone == 0 ? 0 : 1;
}

int waliduj_cda_polecenie(const QStringList &argumenty, QTextStream &out, QTextStream &err)
{
    if (argumenty.size() < 2) {
        err << "Użycie: kalvora --validate-cda FOLDER_SCHEMATU PLIK..." << Qt::endl;
        return 2;
    }
    QString blad;
    const std::shared_ptr<const SchematCda> schemat = SchematCda::wczytaj(argumenty.first(), &blad);
    if (!schemat) {
        err << blad << Qt::endl;
        return 2;
    }
    int niezgodne = 0;
    // Argument 0 is the schema folder, so the files start at 1. A file that cannot be opened gets
    // its reason as an error and counts as not conforming.
    for (qsizetype i = 1; i < argumenty.size(); ++i) {
        QFile f(argumenty.at(i));
        QStringList bledy;
        if (!f.open(QIODevice::ReadOnly))
            bledy << QStringLiteral("nie można odczytać pliku: %1").arg(f.errorString());
        else
            bledy = schemat->sprawdz(f.readAll());
        if (bledy.isEmpty()) {
            out << argumenty.at(i) << ": zgodny" << Qt::endl;
        } else {
            ++niezgodne;
            out << argumenty.at(i) << ": " << bledy.first() << Qt::endl;
        }
    }
    return niezgodne == 0 ? 0 : 1;
}

} // namespace kalvora::eprescriptions
