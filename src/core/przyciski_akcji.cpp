/*
 * Builds the buttons of a window's actions: each list entry becomes an action, then a button bound
 * to it, then a place in the row. The action has to come first because the button takes its object
 * name from it.
 */
#include "core/przyciski_akcji.h"

#include "core/funkcje.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QBoxLayout>

namespace kalvora::core
{

widgets::SmoothButton *przycisk_akcji(widgets::ActionList *akcje, QAction *akcja, QWidget *rodzic,
                                      QSize rozmiar)
{
    auto *b = new widgets::SmoothButton(rodzic);
    // mid(2) drops the first two characters, so A_zapisz gives B_zapisz; a name without such a
    // prefix would lose letters.
    b->setObjectName(QStringLiteral("B_") + akcja->objectName().mid(2));
    b->setMinimumSize(rozmiar);
    akcje->bind(b, akcja);
    podlacz_podswietlenie(b);
    return b;
}

QList<widgets::SmoothButton *> dodaj_przyciski_akcji(widgets::ActionList *akcje, QWidget *rodzic,
                                                     QBoxLayout *rzad, QSize rozmiar,
                                                     const std::vector<PrzyciskAkcji> &lista)
{
    QList<widgets::SmoothButton *> przyciski;
    for (const PrzyciskAkcji &a : lista) {
        QAction *akcja =
            akcje->add(QString::fromLatin1(a.nazwa), QString::fromUtf8(a.napis), a.klawisz, a.wykonaj);
        widgets::SmoothButton *b = przycisk_akcji(akcje, akcja, rodzic, rozmiar);
        rzad->addWidget(b);
        przyciski.append(b);
    }
    return przyciski;
}

} // namespace kalvora::core
