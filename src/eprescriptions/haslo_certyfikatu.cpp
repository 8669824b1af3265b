// The certificate password question; see haslo_certyfikatu.h.
#include "eprescriptions/haslo_certyfikatu.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kalvora::eprescriptions
{

namespace
{

// Asks for a certificate's password through one replaceable function kept in a static.
// zapytaj_o_haslo calls whatever is installed there: the masked input dialog, until
// ustaw_pytanie_o_haslo swaps it. A confirmed empty password comes back as an empty string, a
// cancelled dialog as nullopt.
std::optional<QString> okno_hasla(QWidget *parent, const QString &opis)
{
    bool ok = false;
    const QString haslo = QInputDialog::getText(parent, QStringLiteral("e-Recepta"),
                                                QStringLiteral("Hasło certyfikatu %1:").arg(opis),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return haslo;
}

PytanieOHaslo &pytanie()
{
    static PytanieOHaslo p = okno_hasla;
    return p;
}

} // namespace

std::optional<QString> zapytaj_o_haslo(QWidget *parent, const QString &opis)
{
    return pytanie()(parent, opis);
}

PytanieOHaslo ustaw_pytanie_o_haslo(PytanieOHaslo nowe)
{
    PytanieOHaslo stare = std::move(pytanie());
    // An empty function puts the dialog back, so pytanie() is not left without a target.
    pytanie() = nowe ? std::move(nowe) : PytanieOHaslo(okno_hasla);
    return stare;
}

} // namespace kalvora::eprescriptions
