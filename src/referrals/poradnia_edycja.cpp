/*
 * Stores one typed name in the dictionary that a task number selects. zaladuj_dane finds the task
 * in the table below and draws the key with the code given there; A_zapisz then hands task, name
 * and key together to dopisz_sl_nazwa. The dialog is therefore run only after zaladuj_dane has
 * returned true. A caller reads the stored name from Edit1 after the dialog has closed.
 */
#include "referrals/poradnia_edycja.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_dialogu.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kalvora::referrals
{

namespace
{

struct Slownik {
    qint16 zadanie;
    int typKlucza; // the generator code of TBaza::Nowe_ID
    const char *naglowek;
};

// Task 2, for example, draws its key with code 9 and puts "Definicja oddziału" in the heading and
// the window title.
constexpr Slownik slowniki[] = {
    {1, 8, "Definicja poradni"},
    {2, 9, "Definicja oddziału"},
    {3, 10, "Definicja diagnostyki"},
};

} // namespace

TF_poradnia::TF_poradnia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_poradnia"));
    setWindowTitle(QStringLiteral("Słownik"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    L_naglowek = core::utworz_naglowek(this, QStringLiteral("Definicja Poradni"));
    L_naglowek->setObjectName(QStringLiteral("L_naglowek"));
    layout->addWidget(L_naglowek);

    auto *form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Longer names would make the procedure fail; they are refused as they are typed.
    Edit1->setMaxLength(najdluzszaNazwa);
    Edit1->setMinimumWidth(360);
    form->addRow(QStringLiteral("NAZWA:"), Edit1);
    layout->addLayout(form);
    L_uwaga = new QLabel(this);
    L_uwaga->setObjectName(QStringLiteral("L_uwaga"));
    layout->addWidget(L_uwaga);
    // The signal reports refused input of whatever cause, so the length is compared before the
    // message about the limit is shown. The next accepted edit clears it.
    connect(Edit1, &QLineEdit::inputRejected, this, [this] {
        if (Edit1->text().size() >= najdluzszaNazwa)
            L_uwaga->setText(QStringLiteral("Nazwa może mieć najwyżej %1 znaków.").arg(najdluzszaNazwa));
    });
    connect(Edit1, &QLineEdit::textEdited, L_uwaga, &QLabel::clear);

    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;
}

// Called with ID 0, a task that is not in the table leaves NOWY_ID at 0 and the result is false.
bool TF_poradnia::zaladuj_dane(qint16 co, int ID)
{
    NOWY_ID = ID;
    ZADANIE = co;
    for (const Slownik &s : slowniki) {
        if (s.zadanie != co)
            continue;
        try {
            NOWY_ID = core::Baza->Nowe_ID(s.typKlucza);
        } catch (const std::exception &e) {
            // Only a DbError has message(); the text of another exception is read as local 8-bit
            // characters.
            const auto *dbError = dynamic_cast<const db::DbError *>(&e);
            core::zapisz_blad(QStringLiteral("Nowe_ID"),
                              dbError ? dbError->message() : QString::fromLocal8Bit(e.what()),
                              &core::Baza->IBTransaction1);
            NOWY_ID = 0;
            return false;
        }
        // The headings are narrow literals with Polish letters, so they must be decoded as UTF-8.
        L_naglowek->setText(QString::fromUtf8(s.naglowek));
        setWindowTitle(L_naglowek->text());
    }
    return NOWY_ID >= 1;
}

void TF_poradnia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
}

void TF_poradnia::A_zapisz()
{
    // The trimming serves this test only: a name of three spaces is refused, but an accepted one
    // is stored exactly as typed.
    if (Edit1->text().trimmed().isEmpty()) {
        core::komunikat(QStringLiteral("Wpisz nazwę !"), QStringLiteral("I"));
        Edit1->setFocus();
        return;
    }
    // Zero means stored. Abort (3) differs from both Accepted (1) and Rejected (0), so a caller
    // that compares with Accepted treats a failed save like a cancelled dialog.
    if (core::Baza->dopisz_sl_nazwa(ZADANIE, Edit1->text(), NOWY_ID) == 0)
        accept();
    else
        done(Abort);
}

void TF_poradnia::A_Anuluj()
{
    reject();
}

} // namespace kalvora::referrals
