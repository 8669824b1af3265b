// The cancellation reason question; see powod_anulowania.h.
#include "eprescriptions/powod_anulowania.h"

#include <QInputDialog>
#include <QLineEdit>

namespace kalvora::eprescriptions
{

namespace
{

// Asks for a cancellation reason through a question held in one process-wide slot, which starts as
// this input window and can be swapped. Cancel gives nothing, while OK on an empty line gives an
// empty string, so callers must tell the two apart.
std::optional<QString> okno_powodu(QWidget *parent, const QString &lek)
{
    bool ok = false;
    const QString powod = QInputDialog::getText(parent, QStringLiteral("Anuluj receptę"),
                                                QStringLiteral("Powód anulowania recepty „%1”:").arg(lek),
                                                QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return powod;
}

PytanieOPowod &pytanie()
{
    static PytanieOPowod p = okno_powodu;
    return p;
}

} // namespace

std::optional<QString> zapytaj_o_powod(QWidget *parent, const QString &lek)
{
    return pytanie()(parent, lek);
}

PytanieOPowod ustaw_pytanie_o_powod(PytanieOPowod nowe)
{
    PytanieOPowod stare = std::move(pytanie());
    // An empty function brings the input window back, so the slot stays callable.
    pytanie() = nowe ? std::move(nowe) : PytanieOPowod(okno_powodu);
    return stare;
}

} // namespace kalvora::eprescriptions
