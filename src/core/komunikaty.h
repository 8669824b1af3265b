// The three standard boxes every window asks and tells through, and the error log error.txt with its
// box "BŁĄD". All boxes go through the message seam of seams.h.
#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

namespace kalvora::core
{

// "Pytanie..." with a question mark, Yes and No; true on Yes.
bool pytanie(const QString &tekst);

// What the user chose when a window with unsaved changes was about to close.
enum class Zmiany { Zapisz, Porzuc, Wroc };

// "Pytanie..." with Save, Discard and Cancel (back to the window); closing the box goes back too.
Zmiany pytanie_o_zmiany(const QString &tekst);

// Closing a window that may hold unsaved changes: with nothing changed, or on "Porzuć", `zamknij`
// runs; on "Zapisz", `zapisz` (which closes the window once the save went through); on "Wróć" the
// window stays open.
void zamknij_po_pytaniu(bool zmieniony, const QString &tekst, const std::function<void()> &zapisz,
                        const std::function<void()> &zamknij);

// "Czy na pewno usunąć ?" captioned "Pytanie...", information icon, Yes and No; true on Yes.
bool czy_usunac();

// "Komunikat" with OK; rodzaj "I" information, "E" error, "O" warning, anything else no icon.
void komunikat(const QString &tekst, const QString &rodzaj);

// error.txt in the program's folder.
QString sciezka_error_txt();

// Appends "<short date> <long time>[nazwa] tresc" and CR LF to error.txt in Windows-1250, creating the
// file when needed; the date and time as a Polish system writes them (2027-01-02 08:05:09). Throws
// std::runtime_error when the file cannot be written: a lost log line must not pass unnoticed.
void dopisz_do_dziennika(const QString &nazwa, const QString &tresc);

// For a failure nobody is shown (a commit in a destructor, a test run in the background): the same
// line, but a log that cannot be written only goes to standard error, as such callers have no one to
// tell. Never throws.
void zapisz_w_dzienniku(const QString &nazwa, const QString &tresc) noexcept;

// The text a failure is logged and shown with: the engine's message for a database error, else what().
QString tresc_wyjatku(const std::exception &e);

// What the user is shown for a failure: a plain Polish sentence for what a user can meet (a full disk, a
// lost or unreachable server, a refused login, a lock conflict, a database in use, a damaged or foreign
// backup file), otherwise the text of tresc_wyjatku. The engine's own text belongs in error.txt.
QString komunikat_bledu(const std::exception &e);

// The "BŁĄD" box: the lock-conflict notice when tresc begins with "deadlock", otherwise tresc itself.
void pokaz_blad(const QString &tresc);

// The line written for a failure at `when`, without the line end.
QString linia_dziennika(const QDateTime &when, const QString &nazwa, const QString &tresc);

} // namespace kalvora::core
