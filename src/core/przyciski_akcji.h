// The large buttons a window presses its actions with: each named after its action (A_zapisz ->
// B_zapisz), showing the action's caption and key, with the hover colours.
#pragma once

#include <QList>
#include <QSize>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QBoxLayout;
class QWidget;

namespace kalvora::widgets
{
class ActionList;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::core
{

// A large button in `rodzic` bound to `akcja` of `akcje`, at least `rozmiar` large.
widgets::SmoothButton *przycisk_akcji(widgets::ActionList *akcje, QAction *akcja, QWidget *rodzic,
                                      QSize rozmiar);

// One action of a window's row of buttons: its name ("A_zapisz"), caption, function key (0: none) and
// what it does.
struct PrzyciskAkcji {
    const char *nazwa;
    const char *napis;
    int klawisz;
    std::function<void()> wykonaj;
};

// Adds every action to `akcje` and its button (in `rodzic`, at least `rozmiar` large) to `rzad`, in
// the order given; the buttons in the same order.
QList<widgets::SmoothButton *> dodaj_przyciski_akcji(widgets::ActionList *akcje, QWidget *rodzic,
                                                     QBoxLayout *rzad, QSize rozmiar,
                                                     const std::vector<PrzyciskAkcji> &lista);

// The same for actions that are the window's own member functions.
template <class Okno> struct AkcjaOkna {
    const char *nazwa;
    const char *napis;
    int klawisz;
    void (Okno::*wykonaj)();
};

template <class Okno>
QList<widgets::SmoothButton *> dodaj_przyciski_akcji(widgets::ActionList *akcje, Okno *okno, QWidget *rodzic,
                                                     QBoxLayout *rzad, QSize rozmiar,
                                                     std::initializer_list<AkcjaOkna<Okno>> lista)
{
    std::vector<PrzyciskAkcji> przyciski;
    przyciski.reserve(lista.size());
    for (const AkcjaOkna<Okno> &a : lista) {
        const auto wykonaj = a.wykonaj;
        przyciski.push_back({a.nazwa, a.napis, a.klawisz, [okno, wykonaj] { (okno->*wykonaj)(); }});
    }
    return dodaj_przyciski_akcji(akcje, rodzic, rzad, rozmiar, przyciski);
}

} // namespace kalvora::core
