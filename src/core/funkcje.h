// The shared routines every window uses: settings, boxes, the error log, query routines, grid layouts
// and the small routines below. One include for a window that needs the lot.
#pragma once

#include "core/komunikaty.h"
#include "core/seams.h"
#include "core/siatka.h"
#include "core/ustawienia.h"

#include <QString>

class QWidget;

namespace kalvora::widgets
{
class SmoothButton;
}

namespace kalvora::core
{

// Makes sure the folder exists; false, after a plain message naming the failure, when it cannot be
// created.
bool utworz_katalog(const QString &nazwa);

// The hover colours of the large buttons: yellow end colour under the mouse, sky blue after it leaves.
// Both take any widget and do nothing to one that is not a large button.
void podswietl_przycisk(QWidget *przycisk);
void zgas_przycisk(QWidget *przycisk);

// Connects both handlers to a large button's enter and leave signals.
void podlacz_podswietlenie(QWidget *przycisk);

// A large button named `nazwa` in `rodzic` showing `napis`, with the hover colours.
widgets::SmoothButton *przycisk_z_napisem(const QString &nazwa, const QString &napis, QWidget *rodzic);

// Waits `milisekundy` while the windows go on processing their messages (repaint, input), so a long job
// on the user-interface thread keeps its window alive in the pauses between its steps.
void pauza_z_komunikatami(int milisekundy);

// The printer for a kind of document: always "Default", the system's default printer.
QString podaj_drukarke(const QString &rodzaj);

} // namespace kalvora::core
