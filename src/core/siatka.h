// Grid column layouts kept in siatka.ini, one section per grid named after the grid's object name:
// by column index (the visit's diagnoses, drugs and documents) or by column header with a shown flag
// (the patient list and its column menu).
#pragma once

#include <QString>
#include <functional>

class QTableView;
class QMenu;
class QAction;

namespace kalvora::core
{

// Writes the width of every column, hidden ones included, under its zero-based index; all columns are
// shown afterwards, as the window is closing.
void zapisz_siatke(QTableView *siatka);

// When siatka.ini exists: shows every column and sets each width from its index key (100 when missing).
void wczytaj_siatke(QTableView *siatka);

// True when siatka.ini holds the widths of this grid (its section has the first column's key).
bool czy_siatka_zapisana(const QTableView *siatka);

// Rebuilds `menu` with one checkable item per column from the second on, captioned with the header
// (no accelerator letters), and sets widths (key = header, 100 when missing) and visibility (key =
// header + "_A", shown when missing) from siatka.ini; nothing changes when the file does not exist.
// Columns with the same header share both keys. `obsluga` runs when an item is clicked, with the item.
void wczytaj_kolumny(QTableView *siatka, QMenu *menu, const std::function<void(QAction *)> &obsluga);

// The usual click handler of such a menu item: flips its mark, stores it and rebuilds the menu.
void przelacz_kolumne(QTableView *siatka, QMenu *menu, QAction *pozycja,
                      const std::function<void(QAction *)> &obsluga);

// Stores, under its header, the width of the `kolumna`-th column shown (counting only shown columns in
// their displayed order); the real column is found with hidden columns counted.
void zapisz_kolumne(QTableView *siatka, int kolumna);

} // namespace kalvora::core
