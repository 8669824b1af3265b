/*
 * Builds the standard question and message boxes, writes the error log and turns exceptions into
 * text for either. Every box is a request to showMessage, and its answer is reduced to a bool or a
 * Zmiany value. A caught exception has two renderings: tresc_wyjatku gives the raw text for the
 * log, komunikat_bledu the sentence for the user, which pokaz_blad then displays. The last two
 * share a convention: a text beginning with "deadlock" stands for a lock conflict.
 */
#include "core/komunikaty.h"

#include "core/program_folder.h"
#include "core/seams.h"
#include "platform/db/db_error.h"
#include "platform/text/win1250.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <stdexcept>

namespace kalvora::core
{

bool pytanie(const QString &tekst)
{
    return showMessage({QStringLiteral("Pytanie..."), tekst, QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

Zmiany pytanie_o_zmiany(const QString &tekst)
{
    switch (showMessage({QStringLiteral("Pytanie..."),
                         tekst,
                         QMessageBox::Question,
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                         {{QMessageBox::Save, QStringLiteral("Zapisz")},
                          {QMessageBox::Discard, QStringLiteral("Porzuć")},
                          {QMessageBox::Cancel, QStringLiteral("Wróć")}}})) {
    case QMessageBox::Save:
        return Zmiany::Zapisz;
    case QMessageBox::Discard:
        return Zmiany::Porzuc;
    default:
        return Zmiany::Wroc;
    }
}

void zamknij_po_pytaniu(bool zmieniony, const QString &tekst, const std::function<void()> &zapisz,
                        const std::function<void()> &zamknij)
{
    if (!zmieniony) {
        zamknij();
        return;
    }
    switch (pytanie_o_zmiany(tekst)) {
    case Zmiany::Zapisz:
        // zamknij is not called after zapisz: the window must stay open when the save fails, or
        // the user's entries would be lost with it.
        zapisz();
        break;
    case Zmiany::Porzuc:
        zamknij();
        break;
    case Zmiany::Wroc:
        break;
    }
}

bool czy_usunac()
{
    return showMessage({QStringLiteral("Pytanie..."), QStringLiteral("Czy na pewno usunąć ?"),
                        QMessageBox::Information, QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

void komunikat(const QString &tekst, const QString &rodzaj)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (rodzaj == QLatin1String("I"))
        icon = QMessageBox::Information;
    else if (rodzaj == QLatin1String("E"))
        icon = QMessageBox::Critical;
    else if (rodzaj == QLatin1String("O"))
        icon = QMessageBox::Warning;
    showMessage({QStringLiteral("Komunikat"), tekst, icon, QMessageBox::Ok});
}

QString sciezka_error_txt()
{
    return programFile(QStringLiteral("error.txt"));
}

QString linia_dziennika(const QDateTime &when, const QString &nazwa, const QString &tresc)
{
    // The short date and long time of a Polish system, whatever the locale the program runs under.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('[') + nazwa +
           QStringLiteral("] ") + tresc;
}

void dopisz_do_dziennika(const QString &nazwa, const QString &tresc)
{
    QFile file(sciezka_error_txt());
    // Must be asked before open, because opening for append creates a missing file and the answer
    // would then be true every time.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("error.txt: " + file.errorString().toStdString());
    // The line end is added as bytes after the conversion, and the file is opened without text
    // mode, so CR LF reaches the disk unchanged on every platform.
    const QByteArray line = text::toWin1250(linia_dziennika(currentDateTime(), nazwa, tresc)) + "\r\n";
    // write may only fill QFile's buffer; flush hands the data to the system, so a full disk shows
    // up here, where it can still be reported, and not unnoticed at closing.
    if (file.write(line) != line.size() || !file.flush()) {
        // The error text is copied first because closing the file can reset it.
        const std::string reason = "error.txt: " + file.errorString().toStdString();
        // A full disk leaves no empty log behind.
        file.close();
        // Only a file this call created, and which is still empty, is removed. A log that existed
        // before stays, whatever its size.
        if (!existed && QFileInfo(sciezka_error_txt()).size() == 0)
            QFile::remove(sciezka_error_txt());
        throw std::runtime_error(reason);
    }
}

void zapisz_w_dzienniku(const QString &nazwa, const QString &tresc) noexcept
{
    // An exception leaving a noexcept function ends the program, so both kinds of catch are
    // needed. The line itself goes into the warning and is not lost with the file.
    try {
        dopisz_do_dziennika(nazwa, tresc);
    } catch (const std::exception &e) {
        qWarning("%s: [%s] %s", e.what(), qUtf8Printable(nazwa), qUtf8Printable(tresc));
    } catch (...) {
        qWarning("error.txt: [%s] %s", qUtf8Printable(nazwa), qUtf8Printable(tresc));
    }
}

QString tresc_wyjatku(const std::exception &e)
{
    // The cast finds a DbError behind the base reference, whose message is already a QString;
    // what() of other exceptions is bytes in the system's encoding and has to be decoded.
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e))
        return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

QString komunikat_bledu(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    if (!dbError)
        return tresc_wyjatku(e);
    using Kind = db::DbError::Kind;
    switch (dbError->kind()) {
    case Kind::DiskFull:
        return QStringLiteral(
            "Brak miejsca na dysku: zapis się nie udał i został cofnięty. Zwolnij miejsce na "
            "dysku i spróbuj ponownie.");
    case Kind::ConnectionLost:
        return QStringLiteral(
            "Połączenie z bazą danych zostało przerwane (serwer bazy danych zatrzymany albo "
            "przerwa w sieci). Program połączy się ponownie przy następnej czynności; to, co "
            "wpisano w oknie, zostaje.");
    case Kind::ServerUnreachable:
        return QStringLiteral(
            "Nie można połączyć się z serwerem bazy danych. Sprawdź, czy serwer działa i czy "
            "ten komputer go widzi (port 3050), a potem spróbuj ponownie.");
    case Kind::WrongLogin:
        return QStringLiteral(
            "Serwer bazy danych nie przyjął użytkownika albo hasła z pliku setup.ini (sekcja "
            "[POLACZENIE], klucze Login i Haslo).");
    // The prefix is added only when it is missing, so pokaz_blad recognises the conflict by its
    // first word either way: "update conflict" becomes "deadlock", a new line, then "update
    // conflict".
    case Kind::LockConflict:
        // pokaz_blad turns this into the retry notice.
        return dbError->message().startsWith(QLatin1String("deadlock"))
                   ? dbError->message()
                   : QStringLiteral("deadlock\n") + dbError->message();
    // Of a message starting with "Baza danych" only the part before the first blank line is kept,
    // so details in later paragraphs are not shown. Any other wording gets the general sentence.
    case Kind::InUse:
        // The connection says it in Polish already, naming the database.
        if (dbError->message().startsWith(QStringLiteral("Baza danych")))
            return dbError->message().section(QStringLiteral("\n\n"), 0, 0);
        return QStringLiteral("Baza danych jest w użyciu w innym programie albo połączeniu. Spróbuj ponownie "
                              "za chwilę.");
    case Kind::BadBackup:
        return QStringLiteral("Ten plik nie jest kopią bazy programu albo kopia jest uszkodzona; baza danych "
                              "została bez zmian.");
    // Leaves the switch for the return below, which passes the engine's message on unchanged.
    case Kind::Other:
        break;
    }
    return dbError->message();
}

void pokaz_blad(const QString &tresc)
{
    // The test is case-sensitive and looks only at the start. On a match the whole text is
    // replaced, so whatever followed "deadlock" does not appear in the box and has to be logged by
    // the caller if it is wanted.
    const QString shown = tresc.startsWith(QLatin1String("deadlock"))
                              ? QStringLiteral("Blokada transakcji... \rSpróbój za chwilę....")
                              : tresc;
    showMessage({QStringLiteral("BŁĄD"), shown, QMessageBox::Critical, QMessageBox::Ok});
}

} // namespace kalvora::core
