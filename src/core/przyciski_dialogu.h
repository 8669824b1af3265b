// The "Zapisz" (F9) / "Anuluj" (F10) row of the editing dialogs: the window's action list, two large
// buttons bound to it and the row that holds them at the right.
#pragma once

#include <functional>

class QBoxLayout;
class QWidget;

namespace kalvora::widgets
{
class ActionList;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::core
{

struct PrzyciskiDialogu {
    widgets::ActionList *akcje = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;
};

// Makes the dialog's action list with A_zapisz (F9) and A_Anuluj (F10), the buttons B_zapisz and
// B_anuluj bound to them, and adds the row of both buttons to the end of the dialog's layout.
PrzyciskiDialogu utworz_przyciski_dialogu(QWidget *dialog, QBoxLayout *layout, std::function<void()> zapisz,
                                          std::function<void()> anuluj);

} // namespace kalvora::core
