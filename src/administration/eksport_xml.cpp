/*
 * Writes a fixed list of database tables to XML, one file after another. eksportuj_xml makes the
 * folder and passes each table to eksportuj_tabele, which reads it in a transaction of its own.
 * There wartosc_eksportu turns a column into text or Base64, dopiszTekst escapes the text into a
 * buffer, and zapisz empties that buffer into a QSaveFile. The file gets its final name after the
 * last row is read and the transaction committed, so a failure on the way leaves an earlier export
 * in place. A database error costs one table, while any other standard exception ends the run.
 */
#include "administration/eksport_xml.h"

#include "audit/odczyt.h"
#include "core/seams.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

namespace kalvora::administration
{
namespace
{

constexpr qsizetype porcja = 1 << 20; // bytes gathered before they go to the file

// Surrogate code units, U+FFFE, U+FFFF and the control characters below 0x20 other than tab, LF
// and CR fall outside these ranges. The caller must join surrogate pairs first.
bool dozwolony(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether XML 1.0 can hold the text as character data (a lone surrogate cannot be written either).
bool daSieZapisac(const QString &tekst)
{
    const QChar *p = tekst.constData();
    const QChar *end = p + tekst.size();
    for (; p < end; ++p) {
        char32_t c = p->unicode();
        if (p->isHighSurrogate()) {
            // The end is tested before p[1] is read. The pair D83D DE00 becomes 0x1F600 and passes
            // through the last range of dozwolony.
            if (p + 1 == end || !p[1].isLowSurrogate())
                return false;
            c = QChar::surrogateToUcs4(p[0], p[1]);
            // Steps over the low half, which the next turn would otherwise reject as a lone
            // surrogate.
            ++p;
        } else if (p->isLowSurrogate()) {
            return false;
        }
        if (!dozwolony(c))
            return false;
    }
    return true;
}

// Appends the text escaped as XML character data, or as an attribute value when `atrybut`.
void dopiszTekst(QByteArray &out, QStringView tekst, bool atrybut = false)
{
    // Start of the run not yet written. For "a<b" the loop writes "a" and "&lt;" at i = 1, sets od
    // to 2, and the call after the loop writes "b". Runs break only at the characters listed
    // below, so a surrogate pair is never split before its conversion to UTF-8.
    qsizetype od = 0;
    auto wypisz = [&](qsizetype do_) {
        if (do_ > od)
            out += tekst.mid(od, do_ - od).toUtf8();
    };
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        const char16_t c = tekst[i].unicode();
        const char *ref = nullptr;
        switch (c) {
        case u'&':
            ref = "&amp;";
            break;
        case u'<':
            ref = "&lt;";
            break;
        // Escaped so that the sequence "]]>", which character data may not contain, cannot arise.
        case u'>':
            ref = "&gt;";
            break;
        case u'\r':
            ref = "&#13;";
            break;
        case u'"':
            ref = atrybut ? "&quot;" : nullptr;
            break;
        // A parser turns a raw line break or tab inside an attribute into a space, so there both
        // go out as references.
        case u'\n':
            ref = atrybut ? "&#10;" : nullptr;
            break;
        case u'\t':
            ref = atrybut ? "&#9;" : nullptr;
            break;
        default:
            break;
        }
        if (!ref)
            continue;
        wypisz(i);
        out += ref;
        od = i + 1;
    }
    wypisz(tekst.size());
}

// A blob read as text: a byte-order mark names the encoding, otherwise Windows-1250.
QString tekstBloba(const QByteArray &bajty)
{
    // The mark is cut off before decoding, three bytes for UTF-8 and two for UTF-16, so it does
    // not end up in the text.
    QString tekst;
    if (bajty.startsWith("\xEF\xBB\xBF"))
        tekst = QString::fromUtf8(bajty.mid(3));
    else if (bajty.startsWith("\xFF\xFE") || bajty.startsWith("\xFE\xFF"))
        tekst = QStringDecoder(bajty.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE)(bajty.mid(2));
    else
        tekst = text::fromWin1250(bajty);
    // Lines joined by CR LF, whatever ended them.
    tekst.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The order matters: CR LF is already a single LF here, so it does not count as two breaks.
    // "a\r\nb\rc" goes through "a\nb\nc" to "a\r\nb\r\nc".
    tekst.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    tekst.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return tekst;
}

// With miejsca 2, the value 1234.5 gives "1234,50" where the system's decimal sign is a comma. A
// negative miejsca asks for up to 15 significant digits instead of fixed places.
QString liczba(double v, int miejsca)
{
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return miejsca >= 0 ? l.toString(v, 'f', miejsca) : l.toString(v, 'g', 15);
}

// The short date of a Polish system, whatever the locale the program runs under.
QString data(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString czas(const QTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// A short write counts as a failure. The buffer is emptied only after success, ready for the next
// portion.
void zapisz(QSaveFile &plik, QByteArray &bufor)
{
    if (plik.write(bufor) != bufor.size())
        throw std::runtime_error(QStringLiteral("Nie można zapisać pliku %1: %2")
                                     .arg(plik.fileName(), plik.errorString())
                                     .toStdString());
    bufor.clear();
}

} // namespace

const QStringList &tabele_eksportu()
{
    static const QStringList tabele = {QStringLiteral("LEKI"),
                                       QStringLiteral("RECEPTA_PULA"),
                                       QStringLiteral("WIZYTA"),
                                       QStringLiteral("PACJENT"),
                                       QStringLiteral("RECEPTA"),
                                       QStringLiteral("ROZPOZNANIE"),
                                       QStringLiteral("SL_DIAGNOSTYKA"),
                                       QStringLiteral("SL_GRUPA_KRWI"),
                                       QStringLiteral("SL_KASA_CHORYCH"),
                                       QStringLiteral("SL_MIEJSCE_BADANIA"),
                                       QStringLiteral("SL_ODDZIAL"),
                                       QStringLiteral("SL_PACJENT_UBEZPIECZENIE"),
                                       QStringLiteral("SL_PACJENT_UPRAWNIENIA"),
                                       QStringLiteral("SL_PORADNIA"),
                                       QStringLiteral("SL_SKIEROWANIE"),
                                       QStringLiteral("WIZYTA_EWUS"),
                                       QStringLiteral("WIZYTA_LEKI"),
                                       QStringLiteral("WIZYTA_PACJENT"),
                                       QStringLiteral("WIZYTA_RECEPTA"),
                                       QStringLiteral("WIZYTA_ROZPOZNANIE"),
                                       QStringLiteral("WIZYTA_SKIEROWANIE")};
    return tabele;
}

// Only joins the path. The folder must exist by the time the file is opened, which eksportuj_xml
// sees to.
QString plik_eksportu(const QString &katalog, const QString &tabela)
{
    return QDir(katalog).filePath(QStringLiteral("Lista") + tabela + QStringLiteral(".xml"));
}

// At most one of the two fields is filled. Null leaves both empty, so in the file it looks the
// same as an empty text.
WartoscEksportu wartosc_eksportu(const db::Value &w)
{
    WartoscEksportu wynik;
    if (w.isNull())
        return wynik;
    const db::FieldDef &def = w.def();
    switch (def.type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        wynik.tekst = QString::number(w.toInt64());
        return wynik;
    case db::FieldType::Numeric:
        wynik.tekst = liczba(w.toDouble(), def.scale);
        return wynik;
    case db::FieldType::Float:
    case db::FieldType::Double:
        wynik.tekst = liczba(w.toDouble(), -1);
        return wynik;
    case db::FieldType::Date:
        wynik.tekst = data(w.toDate());
        return wynik;
    case db::FieldType::Time:
        wynik.tekst = czas(w.toTime());
        return wynik;
    case db::FieldType::Timestamp: {
        const QDateTime dt = w.toDateTime();
        wynik.tekst = data(dt.date()) + QLatin1Char(' ') + czas(dt.time());
        return wynik;
    }
    case db::FieldType::Boolean:
        wynik.tekst = w.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return wynik;
    case db::FieldType::Blob:
    case db::FieldType::TextBlob: {
        const QByteArray bajty = w.toBytes();
        wynik.tekst = tekstBloba(bajty);
        // The check runs on the decoded text, but the Base64 is made from the untouched bytes. A
        // blob of the single byte 0x01 fails it and becomes "AQ==". Clearing tekst leaves base64
        // as the one form to write.
        if (!daSieZapisac(wynik.tekst)) {
            wynik.tekst.clear();
            wynik.base64 = bajty.toBase64();
        }
        return wynik;
    }
    default:
        wynik.tekst = w.toString();
        if (!daSieZapisac(wynik.tekst)) {
            wynik.tekst.clear();
            wynik.base64 = w.toBytes().toBase64();
        }
        return wynik;
    }
}

// The table name goes as it stands into the SQL and the element names, so it must be a plain
// identifier such as those in tabele_eksportu.
void eksportuj_tabele(db::Connection &baza, const QString &tabela, const QString &plik, const Postep &postep)
{
    db::Transaction t(baza);
    t.start();
    int wierszy = 0;
    {
        // The count serves only as the maximum for the progress. The block ends this statement
        // before the main one is opened.
        db::Statement ile(t, QStringLiteral("select count(*) from ") + tabela);
        ile.open();
        ile.fetch();
        wierszy = ile.field(0).toInt();
    }
    db::Statement st(t, QStringLiteral("select * from ") + tabela);
    st.open();
    postep.wiersz(0, wierszy);

    // Opened after the query, so a table that cannot be selected creates nothing on disk. Until
    // commit the rows go to a temporary file, which is discarded if an exception leaves this
    // function.
    QSaveFile out(plik);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(plik, out.errorString()).toStdString());
    QByteArray bufor;
    bufor.reserve(porcja + 4096);
    bufor += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LISTA_";
    bufor += tabela.toUtf8();
    bufor += " DATA_WYGENEROWANIA=\"";
    const QDateTime teraz = core::currentDateTime();
    dopiszTekst(bufor, QString(data(teraz.date()) + QLatin1Char(' ') + czas(teraz.time())), true);
    bufor += "\">";

    const int kolumn = st.fieldCount();
    std::vector<QByteArray> nazwy;
    for (int i = 0; i < kolumn; ++i)
        nazwy.push_back(st.fieldDef(i).name.toUtf8());
    const QByteArray znacznik = tabela.toUtf8();
    int wiersz = 0;
    while (st.fetch()) {
        bufor += '<';
        bufor += znacznik;
        bufor += " ID=\"";
        if (kolumn > 0)
            dopiszTekst(bufor, wartosc_eksportu(st.field(0)).tekst, true);
        bufor += "\">";
        // Column 0 has already been written as the ID attribute.
        for (int i = 1; i < kolumn; ++i) {
            const WartoscEksportu w = wartosc_eksportu(st.field(i));
            bufor += '<';
            bufor += nazwy[size_t(i)];
            // Base64 has no characters that XML would need escaped, so it is appended directly.
            if (!w.base64.isEmpty()) {
                bufor += " kodowanie=\"base64\">";
                bufor += w.base64;
            } else {
                bufor += '>';
                dopiszTekst(bufor, w.tekst);
            }
            bufor += "</";
            bufor += nazwy[size_t(i)];
            bufor += '>';
        }
        bufor += "</";
        bufor += znacznik;
        bufor += '>';
        // Tested after a whole row, so the buffer may pass porcja by the length of that row.
        if (bufor.size() >= porcja)
            zapisz(out, bufor);
        postep.wiersz(++wiersz, wierszy);
    }
    bufor += "</LISTA_";
    bufor += znacznik;
    bufor += '>';
    zapisz(out, bufor);
    t.commit();
    postep.opis(QStringLiteral("Export bazy: ") + tabela + QStringLiteral(" - zapis pliku na dysku..."));
    // Gives the temporary file its final name. Write errors that surface late are reported here
    // too.
    if (!out.commit())
        throw std::runtime_error(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(plik, out.errorString()).toStdString());
}

bool eksportuj_xml(db::Connection &baza, const QString &katalog, const Postep &postep,
                   const std::function<void(const QString &, const QString &)> &pominieta, QString *blad)
{
    const QStringList &tabele = tabele_eksportu();
    postep.krok(0, int(tabele.size()) - 1);
    if (!QDir().mkpath(katalog)) {
        if (blad)
            *blad = QStringLiteral("Nie można utworzyć katalogu %1").arg(katalog);
        return false;
    }
    int gotowe = 0;
    for (const QString &tabela : tabele) {
        postep.opis(QStringLiteral("Export bazy: ") + tabela + QStringLiteral(" - generowanie pliku..."));
        try {
            eksportuj_tabele(baza, tabela, plik_eksportu(katalog, tabela), postep);
        } catch (const db::DbError &e) {
            // The run goes on with the next table. Every database call comes before out.commit(),
            // so an older file of this table stays as it was.
            if (pominieta)
                pominieta(tabela, e.message());
        } catch (const std::exception &e) {
            // Tables finished before this one keep their new files.
            if (blad)
                *blad = QString::fromStdString(e.what());
            return false;
        }
        postep.krok(++gotowe, int(tabele.size()) - 1);
    }
    // Reached also when some tables were skipped, but not when a file or the folder failed.
    audit::zapisz_odczyt_wszystkich(baza, audit::co::eksportXml, QStringLiteral("eksport bazy"));
    postep.opis(QStringLiteral("Export zakończony."));
    return true;
}

} // namespace kalvora::administration
