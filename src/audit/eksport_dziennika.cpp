/*
 * Turns log entries into CSV bytes and runs the command-line export. The command parses its
 * arguments first, then reads the entries in one transaction, formats them, and writes the result
 * to a file or to the output stream. The window's export calls the same formatter, so a change of
 * columns here affects both.
 */
#include "audit/eksport_dziennika.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"

#include <QSaveFile>
#include <QTextStream>

namespace kalvora::audit
{
namespace
{

// Quotes a field only when it needs it: a"b,c becomes "a""b,c", while plain text passes unchanged.
// Searching the UTF-8 bytes is sound because a multi-byte character never contains an ASCII byte.
QByteArray pole(const QString &tekst)
{
    QByteArray bajty = tekst.toUtf8();
    if (bajty.contains(',') || bajty.contains('"') || bajty.contains('\n') || bajty.contains('\r')) {
        // Inner quotes are doubled before the outer pair is added; the other way round the outer
        // pair would be doubled too.
        bajty.replace('"', "\"\"");
        bajty = '"' + bajty + '"';
    }
    return bajty;
}

QByteArray wiersz(const QStringList &pola)
{
    QByteArray linia;
    for (qsizetype i = 0; i < pola.size(); ++i) {
        if (i > 0)
            linia += ',';
        linia += pole(pola[i]);
    }
    return linia + "\r\n";
}

// The outcome of parsing: the rest is usable only while blad is empty, and an empty plik means the
// output stream.
struct Argumenty {
    FiltrDziennika filtr;
    QString plik;
    QString blad;
};

// Stops at the first problem, so blad names the earliest bad argument.
Argumenty czytaj(const QStringList &argumenty)
{
    Argumenty a;
    const auto data = [&a](const QString &opcja, const QString &tekst, QDate &cel) {
        // An impossible day such as 2023-02-30 also gives an invalid date, and is refused here
        // because the filter would take it as no limit.
        cel = QDate::fromString(tekst, Qt::ISODate);
        if (!cel.isValid())
            a.blad = QStringLiteral("%1: %2 nie jest datą RRRR-MM-DD").arg(opcja, tekst);
    };
    for (qsizetype i = 0; i < argumenty.size() && a.blad.isEmpty(); ++i) {
        const QString &arg = argumenty[i];
        // Checked before the branches below, which can then index the following argument without a
        // range test of their own.
        const bool zWartoscia =
            arg == QLatin1String("--pesel") || arg == QLatin1String("--from") || arg == QLatin1String("--to");
        if (zWartoscia && i + 1 >= argumenty.size()) {
            a.blad = QStringLiteral("%1 wymaga wartości").arg(arg);
        } else if (arg == QLatin1String("--pesel")) {
            a.filtr.pesel = argumenty[++i].trimmed();
            if (a.filtr.pesel.isEmpty())
                a.blad = QStringLiteral("--pesel wymaga numeru PESEL");
        } else if (arg == QLatin1String("--from")) {
            data(arg, argumenty[i + 1], a.filtr.od);
            ++i;
        } else if (arg == QLatin1String("--to")) {
            data(arg, argumenty[i + 1], a.filtr.do_);
            ++i;
        } else if (arg.startsWith(QLatin1String("--"))) {
            a.blad = QStringLiteral("nieznana opcja %1").arg(arg);
        } else if (!a.plik.isEmpty()) {
            a.blad = QStringLiteral("nadmiarowy argument %1").arg(arg);
        } else {
            a.plik = arg;
        }
    }
    // Equal dates pass and select a single day, since the end day is included.
    if (a.blad.isEmpty() && a.filtr.od.isValid() && a.filtr.do_.isValid() && a.filtr.do_ < a.filtr.od)
        a.blad = QStringLiteral("--to jest wcześniej niż --from");
    return a;
}

} // namespace

QByteArray csv_dziennika(const std::vector<WpisDziennika> &wpisy)
{
    // The header and the rows below are matched only by position, so a column must be added or
    // moved in both.
    QByteArray csv = wiersz({QStringLiteral("czas"), QStringLiteral("rodzaj"), QStringLiteral("osoba"),
                             QStringLiteral("id_personelu"), QStringLiteral("stanowisko"),
                             QStringLiteral("adres"), QStringLiteral("pesel"), QStringLiteral("pacjent"),
                             QStringLiteral("co"), QStringLiteral("tabela"), QStringLiteral("klucz"),
                             QStringLiteral("kolumny"), QStringLiteral("stare_wartosci")});
    for (const WpisDziennika &w : wpisy) {
        // An id or key of 0 becomes an empty field rather than a number. For a read, the last
        // column carries its details.
        csv += wiersz({w.czas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       w.zmiana ? QStringLiteral("zmiana") : QStringLiteral("odczyt"), w.osoba,
                       w.idPersonelu ? QString::number(w.idPersonelu) : QString(), w.stanowisko, w.adres,
                       w.pesel, w.pacjent, w.co, w.tabela, w.klucz ? QString::number(w.klucz) : QString(),
                       w.kolumny, w.stare});
    }
    return csv;
}

int eksport_dziennika_polecenie(db::Connection &connection, const QStringList &argumenty, QTextStream &out,
                                QTextStream &err)
{
    const Argumenty a = czytaj(argumenty);
    // Bad arguments end the command before the connection is opened.
    if (!a.blad.isEmpty()) {
        err << "kalvora --audit-log: " << a.blad << Qt::endl;
        return 2;
    }
    QByteArray csv;
    std::size_t ile = 0;
    try {
        connection.open();
        db::Transaction reading(connection);
        // The concurrency mode gives one snapshot for the whole transaction, so entries committed
        // during the export do not appear in part of it.
        reading.setParams({QStringLiteral("concurrency"), QStringLiteral("read")});
        reading.start();
        const std::vector<WpisDziennika> wpisy = czytaj_dziennik(reading, a.filtr);
        reading.commit();
        ile = wpisy.size();
        csv = csv_dziennika(wpisy);
    } catch (const db::DbError &e) {
        err << "kalvora --audit-log: " << e.message() << Qt::endl;
        return 1;
    }
    if (a.plik.isEmpty()) {
        out.flush();
        // The stream does its own encoding, so the bytes are turned back into text first. No
        // summary follows, which keeps the output pure CSV.
        out << QString::fromUtf8(csv);
        out.flush();
        return 0;
    }
    QSaveFile plik(a.plik);
    // commit() comes last and replaces the target only after a full write, so a failure keeps the
    // earlier file.
    if (!plik.open(QIODevice::WriteOnly) || plik.write(csv) != csv.size() || !plik.commit()) {
        err << "kalvora --audit-log: nie można zapisać " << a.plik << ": " << plik.errorString() << Qt::endl;
        return 1;
    }
    out << "Zapisano " << ile << " wpisów dziennika w " << a.plik << Qt::endl;
    return 0;
}

} // namespace kalvora::audit
