/*
 * Merges the entries a reader produced into the table ROZPOZNANIE inside one transaction, and
 * wraps that merge for a file path and for the command line. The table is first read whole into a
 * hash keyed by klucz_kodu; each entry of the file is then matched against it and ends as an
 * insert, an update or a mere count. Inserts are gathered and sent in blocks while updates run at
 * once, so the last partial block must be sent before the commit. A reader's error stops the work
 * before the transaction starts.
 */
#include "visits/import_icd10.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <QTextStream>
#include <memory>

namespace kalvora::visits
{
namespace
{

// New entries go in blocks of inserts, one statement a block: the engine does the same work as for
// single inserts, without the cost of a statement execution for every row.
class DodawanieWpisow
{
public:
    static constexpr int wBloku = 64;

    explicit DodawanieWpisow(db::Transaction &transakcja) : transakcja_(transakcja) {}

    void dodaj(const QString &kod, const QString &opis)
    {
        czekajace_.append({kod, opis});
        if (czekajace_.size() == wBloku)
            wyslij();
    }

    // Does nothing when no row is waiting, so it can be called after the loop whatever the count
    // was. With 130 new codes, dodaj sends two blocks of 64 and the last call sends the remaining
    // 2.
    void wyslij()
    {
        if (czekajace_.isEmpty())
            return;
        // Full blocks share one statement, since their text doesn't change; a shorter block has a
        // separate holder, so that it doesn't displace the full one.
        std::unique_ptr<db::Statement> &blok = czekajace_.size() == wBloku ? pelny_ : reszta_;
        // A statement fits one number of rows only: one built for 2 rows has 4 parameters and
        // can't take 5 rows.
        if (!blok || blok->paramCount() != 2 * czekajace_.size())
            blok = std::make_unique<db::Statement>(transakcja_, tekstBloku(int(czekajace_.size())));
        // Parameters are bound by position, in the order in which the block's header declares
        // them: row 3 takes 6 for the code and 7 for the description.
        for (int i = 0; i < czekajace_.size(); ++i) {
            blok->param(2 * i).setString(czekajace_[i].kod);
            blok->param(2 * i + 1).setString(czekajace_[i].opis);
        }
        blok->execute();
        czekajace_.clear();
    }

private:
    static QString tekstBloku(int wiersze)
    {
        QStringList naglowek, tresc;
        for (int i = 0; i < wiersze; ++i) {
            // One arg call replaces every occurrence of the lowest marker left, so i fills all
            // four %1 before the lengths fill %2 and %3.
            naglowek << QStringLiteral("K%1 VARCHAR(%2) CHARACTER SET WIN1250 = :K%1, "
                                       "O%1 VARCHAR(%3) CHARACTER SET WIN1250 = :O%1")
                            .arg(i)
                            .arg(najdluzszy_kod_icd10)
                            .arg(najdluzszy_opis_icd10);
            // The marker in IMPORT is what lets a later run recognise the entry as imported:
            // zapisz_icd10 tests that column for null.
            tresc << QStringLiteral("  INSERT INTO ROZPOZNANIE (KOD, OPIS, STAN, IMPORT) "
                                    "VALUES (:K%1, :O%1, 'OK', %2);")
                         .arg(i)
                         .arg(znacznik_importu);
        }
        return QStringLiteral("EXECUTE BLOCK (") + naglowek.join(QStringLiteral(", ")) +
               QStringLiteral(")\nAS\nBEGIN\n") + tresc.join(QLatin1Char('\n')) + QStringLiteral("\nEND");
    }

    db::Transaction &transakcja_;
    QList<PozycjaIcd10> czekajace_;
    std::unique_ptr<db::Statement> pelny_, reszta_;
};

} // namespace

WynikImportu zapisz_icd10(db::Connection &baza, const OdczytIcd10 &odczyt, const PostepImportu &postep)
{
    WynikImportu wynik;
    wynik.pominiete = odczyt.pominiete;
    wynik.odrzucone = odczyt.odrzucone;
    wynik.powtorzone = odczyt.powtorzone;
    wynik.przeczytane = int(odczyt.pozycje.size());
    if (!odczyt.blad.isEmpty()) {
        wynik.blad = odczyt.blad;
        wynik.przerwany = odczyt.przerwany;
        return wynik;
    }

    struct Wpis {
        int id = 0;
        QString kod, opis;
        bool importowany = false;
        bool usuniety = false;
    };
    try {
        // Declared inside the try, so that it is already destroyed when the handler below runs.
        db::Transaction transakcja(baza);
        transakcja.start();
        if (postep.etap)
            postep.etap(QStringLiteral("Zapisywanie słownika rozpoznań..."), wynik.przeczytane);

        // A live entry of a code wins over a removed one; among live ones, an imported one.
        QHash<QString, Wpis> obecne;
        {
            db::Statement slownik(
                transakcja,
                QStringLiteral("SELECT ID_ROZPOZNANIE, KOD, OPIS, STAN, IMPORT FROM ROZPOZNANIE"));
            slownik.open();
            while (slownik.fetch()) {
                Wpis w;
                w.id = slownik.field(0).toInt();
                w.kod = slownik.field(1).toString();
                w.opis = slownik.field(2).toString();
                // Trimmed, so that padding spaces don't hide a removed entry.
                w.usuniety = slownik.field(3).toString().trimmed() == QLatin1String("USUN");
                w.importowany = !slownik.field(4).isNull();
                // Live imported weighs 3, live own 2, removed imported 1, removed own 0; of two
                // equal rows the one fetched first stays.
                const auto waga = [](const Wpis &x) {
                    return (x.usuniety ? 0 : 2) + (x.importowany ? 1 : 0);
                };
                const QString klucz = klucz_kodu(w.kod);
                const auto it = obecne.find(klucz);
                if (it == obecne.end() || waga(w) > waga(*it))
                    obecne.insert(klucz, w);
            }
        }

        DodawanieWpisow dodaj(transakcja);
        db::Statement zmien(transakcja, QStringLiteral("UPDATE ROZPOZNANIE SET KOD = :KOD, OPIS = :OPIS "
                                                       "WHERE ID_ROZPOZNANIE = :ID"));
        int zrobione = 0;
        for (const PozycjaIcd10 &p : odczyt.pozycje) {
            const QString opis = skroc_opis(p.opis);
            // Counted before the entry's fate is known, so a shortened description counts even
            // where the dictionary is left as it is.
            if (opis.size() != p.opis.size())
                ++wynik.skrocone;
            // The list must hold each code once: obecne isn't extended with the entries added
            // here, so a second entry of a new code would be inserted again.
            const auto it = obecne.constFind(klucz_kodu(p.kod));
            // A removed entry of the practice's own doesn't block the code, and a new row is added
            // beside it. The order of the tests matters: past the next one the entry is known to
            // be imported.
            if (it == obecne.constEnd() || (it->usuniety && !it->importowany)) {
                dodaj.dodaj(p.kod, opis);
                ++wynik.dodane;
            } else if (!it->importowany) {
                ++wynik.wpisane_recznie;
            } else if (it->usuniety) {
                ++wynik.usuniete_w_bazie;
            } else if (it->kod == p.kod && it->opis == opis) {
                ++wynik.bez_zmian;
            } else {
                // The code is written too, because spellings that share a key may differ. The
                // comparison above used the shortened description, the form an import stores; with
                // the full text a long one would look changed on every run.
                zmien.param(QStringLiteral("KOD")).setString(p.kod);
                zmien.param(QStringLiteral("OPIS")).setString(opis);
                zmien.param(QStringLiteral("ID")).setInt(it->id);
                zmien.execute();
                ++wynik.zmienione;
            }
            // The wish to stop is looked at only here, once in krok_postepu_importu entries,
            // whatever became of them.
            if (++zrobione % krok_postepu_importu == 0) {
                if (postep.krok)
                    postep.krok(zrobione);
                if (czy_przerwac_import(postep)) {
                    transakcja.rollback();
                    wynik = WynikImportu{};
                    wynik.przerwany = true;
                    wynik.blad = QStringLiteral("Import przerwany; słownik rozpoznań bez zmian.");
                    return wynik;
                }
            }
        }
        // Without this call up to 63 new codes would be counted as added but not stored.
        dodaj.wyslij();
        transakcja.commit();
        if (postep.krok)
            postep.krok(wynik.przeczytane);
        wynik.udany = true;
    } catch (const db::DbError &e) {
        // The transaction's destructor has rolled every change back.
        const int przeczytane = wynik.przeczytane;
        wynik = WynikImportu{};
        wynik.przeczytane = przeczytane;
        wynik.blad = e.message();
    }
    return wynik;
}

WynikImportu importuj_icd10(db::Connection &baza, const QString &sciezka, const PostepImportu &postep)
{
    // A failed reading needs no test here: zapisz_icd10 hands its error on.
    return zapisz_icd10(baza, czytaj_plik_icd10(sciezka, postep), postep);
}

QString podsumowanie_importu(const WynikImportu &w)
{
    QStringList linie;
    linie << QStringLiteral("Kody w pliku: %1").arg(w.przeczytane)
          << QStringLiteral("Dodane do słownika: %1").arg(w.dodane)
          << QStringLiteral("Zaktualizowane: %1").arg(w.zmienione)
          << QStringLiteral("Bez zmian: %1").arg(w.bez_zmian)
          << QStringLiteral("Pozostawione wpisy własne: %1").arg(w.wpisane_recznie)
          << QStringLiteral("Pozostawione jako usunięte: %1").arg(w.usuniete_w_bazie)
          << QStringLiteral("Skrócone opisy: %1").arg(w.skrocone)
          << QStringLiteral("Pominięte (rozdziały, bloki, nagłówki): %1").arg(w.pominiete)
          << QStringLiteral("Odrzucone (za długi kod lub brak opisu): %1").arg(w.odrzucone)
          << QStringLiteral("Powtórzone w pliku: %1").arg(w.powtorzone);
    return linie.join(QLatin1Char('\n'));
}

int importuj_icd10_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                             QTextStream &err)
{
    if (argumenty.size() != 1 || argumenty.first().isEmpty()) {
        err << "Użycie: kalvora --import-icd10 PLIK (ClaML albo tekst: kod i opis)" << Qt::endl;
        return 2;
    }
    int wszystkie = 0;
    // No tenth equals -1, so the first report is printed even at 0%.
    int ostatni = -1;
    PostepImportu postep;
    postep.etap = [&](const QString &etap, int ile) {
        wszystkie = ile;
        ostatni = -1;
        out << etap << Qt::endl;
    };
    postep.krok = [&](int zrobione) {
        if (wszystkie <= 0)
            return;
        // The product is taken in 64 bits so that it can't overflow. Of 12000 entries, 2500 gives
        // 2 and prints 20%; 3500 still gives 2 and prints nothing.
        const int dziesiatki = int(qint64(zrobione) * 10 / wszystkie);
        if (dziesiatki != ostatni) {
            ostatni = dziesiatki;
            out << "  " << dziesiatki * 10 << "%" << Qt::endl;
        }
    };
    const WynikImportu wynik = importuj_icd10(baza, argumenty.first(), postep);
    if (!wynik.udany) {
        err << "Import ICD-10 nie powiódł się; słownik rozpoznań bez zmian: " << wynik.blad << Qt::endl;
        return 1;
    }
    out << podsumowanie_importu(wynik) << Qt::endl;
    return 0;
}

} // namespace kalvora::visits
