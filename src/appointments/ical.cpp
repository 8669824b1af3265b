/*
 * Turns a list of bookings into iCalendar bytes and writes them to a file. kalendarz_ics() builds
 * the text line by line: tekst() escapes free text, utc() formats times, and linia() encodes,
 * folds and ends each content line. eksportuj_ics() reads the bookings and saves the result, and
 * eksportIcsHeadless() wraps that with argument checks, a connection of its own and exit codes.
 * Free text has to pass through tekst() before linia(), since linia() escapes nothing.
 */
#include "appointments/ical.h"

#include "appointments/terminarz_baza.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/report/pdfexport.h"

#include <QTextStream>
#include <QTimeZone>

namespace kalvora::appointments
{

namespace
{

// TEXT values: backslash, semicolon, comma and line ends escaped (RFC 5545, 3.3.11).
QString tekst(const QString &s)
{
    QString wynik;
    wynik.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            wynik += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\r')) {
            // CR followed by LF is one line end, so the LF is skipped; a lone CR or a lone LF
            // counts as one as well. Other control characters apart from the tab match no branch
            // below and are dropped.
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                ++i;
            wynik += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\n'))
            wynik += QStringLiteral("\\n");
        else if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
            wynik += c;
    }
    return wynik;
}

QString utc(const QDateTime &czas)
{
    // T and Z are quoted so that they stand as letters and are not read as format codes. 10:00 at
    // UTC+2 ends in T080000Z.
    return czas.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Content lines longer than 75 octets are folded: CRLF and one space, never inside a UTF-8 character.
void linia(QByteArray &out, const QString &tresc)
{
    const QByteArray bajty = tresc.toUtf8();
    qsizetype poczatek = 0;
    int limit = 75;
    // Works on UTF-8 bytes because the limit counts octets, not characters. 200 ASCII bytes come
    // out as 75, then 74, then the remaining 51. The condition also keeps the index koniec inside
    // the array.
    while (bajty.size() - poczatek > limit) {
        qsizetype koniec = poczatek + limit;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its first
        // byte. If a two-byte letter sits at offsets 74 and 75, koniec goes from 75 to 74 and the
        // whole letter starts the next line.
        while (koniec > poczatek && (uchar(bajty.at(koniec)) & 0xC0) == 0x80)
            --koniec;
        out += bajty.mid(poczatek, koniec - poczatek);
        out += "\r\n ";
        poczatek = koniec;
        limit = 74; // the leading space counts
    }
    out += bajty.mid(poczatek);
    out += "\r\n";
}

} // namespace

QByteArray kalendarz_ics(const Lekarz &lekarz, const QList<Rezerwacja> &rezerwacje, const QDateTime &teraz)
{
    QByteArray out;
    linia(out, QStringLiteral("BEGIN:VCALENDAR"));
    linia(out, QStringLiteral("VERSION:2.0"));
    linia(out, QStringLiteral("PRODID:-//Kalvora//Terminarz//PL"));
    linia(out, QStringLiteral("CALSCALE:GREGORIAN"));
    linia(out, QStringLiteral("METHOD:PUBLISH"));
    linia(out, QStringLiteral("X-WR-CALNAME:") + tekst(QStringLiteral("Terminarz - ") + lekarz.opis));
    for (const Rezerwacja &r : rezerwacje) {
        linia(out, QStringLiteral("BEGIN:VEVENT"));
        // Made from the booking's key alone, so the same booking exported again carries the same
        // UID, by which calendars recognise an event they already hold.
        linia(out, QStringLiteral("UID:terminarz-%1@kalvora").arg(r.id));
        linia(out, QStringLiteral("DTSTAMP:") + utc(teraz));
        linia(out, QStringLiteral("DTSTART:") + utc(r.poczatek));
        linia(out, QStringLiteral("DTEND:") + utc(r.koniec));
        linia(out, QStringLiteral("SUMMARY:") +
                       tekst(r.pacjent().isEmpty() ? QStringLiteral("Wizyta") : r.pacjent()));
        QStringList opis;
        if (!r.telefon.trimmed().isEmpty())
            opis << QStringLiteral("Telefon: ") + r.telefon.trimmed();
        if (!r.uwagi.trimmed().isEmpty())
            opis << QStringLiteral("Uwagi: ") + r.uwagi.trimmed();
        // Joined with real line ends first and escaped afterwards: tekst() turns them into \n, and
        // the description stays one content line.
        if (!opis.isEmpty())
            linia(out, QStringLiteral("DESCRIPTION:") + tekst(opis.join(QLatin1Char('\n'))));
        // A patient's name is not for whoever else sees the doctor's calendar.
        linia(out, QStringLiteral("CLASS:PRIVATE"));
        linia(out, QStringLiteral("END:VEVENT"));
    }
    linia(out, QStringLiteral("END:VCALENDAR"));
    return out;
}

bool eksportuj_ics(db::Connection &baza, const Lekarz &lekarz, const QDate &od, const QDate &doDnia,
                   const QString &plik, QString *blad, int *ile)
{
    const QList<Rezerwacja> lista = rezerwacje(baza, lekarz.id, od, doDnia);
    // Set before the file is written, so the count is filled in even when the result is false.
    if (ile)
        *ile = int(lista.size());
    return report::saveFile(plik, kalendarz_ics(lekarz, lista, core::currentDateTime()), blad);
}

int eksportIcsHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err)
{
    // value() gives an empty string for a missing argument; a missing date therefore parses as
    // invalid and ends in code 2 below, before a connection is made.
    const QString login = argumenty.value(0);
    const QDate od = QDate::fromString(argumenty.value(1), Qt::ISODate);
    const QDate doDnia = QDate::fromString(argumenty.value(2), Qt::ISODate);
    const QString plik = argumenty.value(3);
    if (!od.isValid() || !doDnia.isValid() || doDnia < od) {
        err << "Daty FROM i TO w postaci RRRR-MM-DD, FROM nie później niż TO." << Qt::endl;
        return 2;
    }
    try {
        db::Connection baza;
        core::ustaw_polaczenie(baza);
        // An unknown login counts as a wrong argument (2), unlike a database or file failure (1).
        const std::optional<Lekarz> lekarz = lekarz_o_loginie(baza, login);
        if (!lekarz) {
            err << "Nie ma użytkownika " << login << "." << Qt::endl;
            return 2;
        }
        QString blad;
        int ile = 0;
        if (!eksportuj_ics(baza, *lekarz, od, doDnia, plik, &blad, &ile)) {
            err << "Nie można zapisać pliku. " << blad << Qt::endl;
            return 1;
        }
        out << "Zapisano wizyt: " << ile << Qt::endl;
        return 0;
    } catch (const db::DbError &e) {
        err << e.message() << Qt::endl;
        return 1;
    }
}

} // namespace kalvora::appointments
