/*
 * Builds the save and cancel row of a dialog. The actions are created first with the caller's
 * callbacks, then each button is bound to its action, so key and button lead to the same callback.
 */
#include "core/przyciski_dialogu.h"

#include "core/funkcje.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QHBoxLayout>

namespace kalvora::core
{

PrzyciskiDialogu utworz_przyciski_dialogu(QWidget *dialog, QBoxLayout *layout, std::function<void()> zapisz,
                                          std::function<void()> anuluj)
{
    PrzyciskiDialogu wynik;
    wynik.akcje = new widgets::ActionList(dialog);
    QAction *A_zapisz =
        wynik.akcje->add(QStringLiteral("A_zapisz"), QStringLiteral("Zapisz"), 9, std::move(zapisz));
    QAction *A_Anuluj =
        wynik.akcje->add(QStringLiteral("A_Anuluj"), QStringLiteral("Anuluj"), 10, std::move(anuluj));
    auto *przyciski = new QHBoxLayout;
    // The stretch comes before the buttons and takes the spare width, which pushes them to the
    // right.
    przyciski->addStretch();
    wynik.B_zapisz = new widgets::SmoothButton(dialog);
    wynik.B_zapisz->setObjectName(QStringLiteral("B_zapisz"));
    wynik.akcje->bind(wynik.B_zapisz, A_zapisz);
    wynik.B_anuluj = new widgets::SmoothButton(dialog);
    wynik.B_anuluj->setObjectName(QStringLiteral("B_anuluj"));
    wynik.akcje->bind(wynik.B_anuluj, A_Anuluj);
    // The order of this list is the order on screen, left to right.
    for (widgets::SmoothButton *b : {wynik.B_zapisz, wynik.B_anuluj}) {
        b->setMinimumSize(120, 40);
        podlacz_podswietlenie(b);
        przyciski->addWidget(b);
    }
    // The row was created without a parent; the dialog's layout takes ownership of it here.
    layout->addLayout(przyciski);
    return wynik;
}

} // namespace kalvora::core
