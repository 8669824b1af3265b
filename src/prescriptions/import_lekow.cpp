// The drug package import; see import_lekow.h.
#include "prescriptions/import_lekow.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>

namespace kalvora::prescriptions
{

namespace
{

// One accepted or rejected line of the file, cut into its columns. A wielkosc of 0 means the
// package text gave no usable number, and the import writes it as NULL.
struct Pozycja {
    QString ean, nazwa, postac, dawka, opakowanie;
    int wielkosc = 0;
};

// Tries UTF-8 first and Windows-1250 only after an error. The order matters: Polish text in
// Windows-1250 rarely passes as UTF-8, while UTF-8 bytes read as Windows-1250 would just give
// wrong letters.
QString tekst_pliku(const QByteArray &bajty)
{
    // Stateless makes a character cut off at the end of the data count as an error instead of
    // being kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(bajty);
    if (utf8.hasError())
        t = text::fromWin1250(bajty);
    // A byte order mark left in front would become part of the first code, and a first line with a
    // bad code is dropped without being counted.
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    return t;
}

} // namespace

// Reads and checks the whole file before the database is touched, then writes in one transaction.
// The result has udany set only after the commit; otherwise blad holds the reason.
WynikImportuLekow importuj_leki(db::Connection &baza, const QString &sciezka)
{
    WynikImportuLekow w;
    QFile f(sciezka);
    if (!f.open(QIODevice::ReadOnly)) {
        w.blad = QStringLiteral("Nie można odczytać pliku %1: %2").arg(sciezka, f.errorString());
        return w;
    }
    static const QRegularExpression separator(QStringLiteral("[;\\t]"));
    static const QRegularExpression kod(QStringLiteral("^[0-9]{8,14}$"));
    // Takes only leading digits: "30 tabl." gives 30, "tabl. 30" gives no match and so 0. Digits
    // too many for an int also give 0.
    static const QRegularExpression liczba(QStringLiteral("^\\s*([0-9]+)"));
    QHash<QString, Pozycja> pozycje;
    // QHash keeps no order, so this list holds the codes as they first appeared and the rows are
    // written in that order.
    QStringList kolejnosc;
    const QStringList wiersze = tekst_pliku(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (int i = 0; i < wiersze.size(); ++i) {
        const QString wiersz = wiersze[i].trimmed();
        if (wiersz.isEmpty())
            continue;
        const QStringList p = wiersz.split(separator);
        // value() gives an empty string for a missing column, so a short line passes with empty
        // fields as long as it has a code and a name.
        Pozycja z{p.value(0).trimmed(), p.value(1).trimmed().left(100), p.value(2).trimmed().left(100),
                  p.value(3).trimmed().left(100), p.value(4).trimmed().left(100)};
        if (!kod.match(z.ean).hasMatch() || z.nazwa.isEmpty()) {
            // Only the very first line of the file may be column names; the same line after a
            // blank one is counted as rejected.
            if (i == 0)
                continue; // the column names
            ++w.odrzucone;
            // The counter covers every rejected line, the list of examples stops at ten.
            if (w.odrzuconeWiersze.size() < 10)
                w.odrzuconeWiersze << QStringLiteral("wiersz %1: %2").arg(i + 1).arg(wiersz.left(60));
            continue;
        }
        const auto m = liczba.match(z.opakowanie);
        z.wielkosc = m.hasMatch() ? m.captured(1).toInt() : 0;
        // For a code that appears twice the later line's values win, but it keeps the place of the
        // first and is written once.
        if (!pozycje.contains(z.ean))
            kolejnosc << z.ean;
        pozycje.insert(z.ean, z);
    }
    try {
        if (!baza.isOpen())
            baza.open();
        db::Transaction t(baza);
        t.start();
        // The lowest IMPORT_ID comes first, so where one code has both an own entry (0 or NULL)
        // and an imported one (1), the own entry is found and the package is skipped. Rows marked
        // USUN do not count as existing.
        db::Statement jest(t, QStringLiteral("SELECT FIRST 1 ID_LEK, COALESCE(IMPORT_ID, 0) FROM LEKI "
                                             "WHERE KOD_EAN = :EAN AND COALESCE(STAN, 'OK') <> 'USUN' "
                                             "ORDER BY COALESCE(IMPORT_ID, 0)"));
        db::Statement dodaj(
            t,
            QStringLiteral("INSERT INTO LEKI (ID_LEK, NAZWA, POSTAC, DAWKA, ILOSC_OP, REFUNDACJA, OSOBA_ID, "
                           "STAN, TYP, ULUBIONY, KOD_EAN, IMPORT_ID, WIELKOSC_OPAKOWANIA, DATA_MODYFIKACJI) "
                           "VALUES (GEN_ID(GEN_LEKI, 1), :NAZWA, :POSTAC, :DAWKA, :OPAKOWANIE, '100%', 1, "
                           "'OK', 0, 0, :EAN, 1, :WIELKOSC, CURRENT_TIMESTAMP)"));
        // Leaves REFUNDACJA and DAWKOWANIE alone, so what the practice set there survives a new
        // import.
        db::Statement zmien(
            t, QStringLiteral("UPDATE LEKI SET NAZWA = :NAZWA, POSTAC = :POSTAC, DAWKA = :DAWKA, ILOSC_OP = "
                              ":OPAKOWANIE, WIELKOSC_OPAKOWANIA = :WIELKOSC, DATA_MODYFIKACJI = "
                              "CURRENT_TIMESTAMP WHERE ID_LEK = :ID AND IMPORT_ID = 1"));
        for (const QString &ean : kolejnosc) {
            const Pozycja &z = pozycje[ean];
            jest.param(QStringLiteral("EAN")).setString(ean);
            jest.open();
            const bool istnieje = jest.fetch();
            const int id = istnieje ? jest.field(0).toInt() : 0;
            const int zImportu = istnieje ? jest.field(1).toInt() : 0;
            // Both values are copied out before closing, because the same statement is opened
            // again for the next code.
            jest.close();
            db::Statement &s = !istnieje ? dodaj : zmien;
            if (istnieje && zImportu != 1) {
                ++w.wpisane_recznie;
                continue;
            }
            s.param(QStringLiteral("NAZWA")).setString(z.nazwa);
            s.param(QStringLiteral("POSTAC")).setString(z.postac);
            s.param(QStringLiteral("DAWKA")).setString(z.dawka);
            s.param(QStringLiteral("OPAKOWANIE")).setString(z.opakowanie);
            // The prepared statements serve all the packages, so the size is set on both branches
            // and none is carried over from the package before.
            if (z.wielkosc > 0)
                s.param(QStringLiteral("WIELKOSC")).setInt(z.wielkosc);
            else
                s.param(QStringLiteral("WIELKOSC")).setNull();
            if (istnieje)
                s.param(QStringLiteral("ID")).setInt(id);
            else
                s.param(QStringLiteral("EAN")).setString(ean);
            s.execute();
            ++(istnieje ? w.zmienione : w.dodane);
        }
        t.commit();
        w.udany = true;
    } catch (const db::DbError &e) {
        // The counts gathered so far describe rows that were not committed, so the result starts
        // afresh and carries only the message.
        w = WynikImportuLekow{};
        w.blad = e.message();
    }
    return w;
}

int importuj_leki_polecenie(db::Connection &baza, const QStringList &argumenty, QTextStream &out,
                            QTextStream &err)
{
    if (argumenty.size() != 1 || argumenty.first().isEmpty()) {
        err << "Użycie: kalvora --import-drugs PLIK (EAN;nazwa;postać;dawka;opakowanie)" << Qt::endl;
        return 2;
    }
    const WynikImportuLekow w = importuj_leki(baza, argumenty.first());
    if (!w.udany) {
        err << "Import leków nie powiódł się; słownik leków bez zmian: " << w.blad << Qt::endl;
        return 1;
    }
    out << "Dodane: " << w.dodane << ", zmienione: " << w.zmienione
        << ", wpisane ręcznie (bez zmian): " << w.wpisane_recznie << ", odrzucone wiersze: " << w.odrzucone
        << Qt::endl;
    for (const QString &r : w.odrzuconeWiersze)
        out << "  " << r << Qt::endl;
    return 0;
}

} // namespace kalvora::prescriptions
