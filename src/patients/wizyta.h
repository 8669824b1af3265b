// The patient list "Lista pacjentów", where the day's work starts: find a patient by typing, sort by
// any column, add or edit through the patient record, open the visit window, export the visit history.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;

namespace kalvora::widgets
{
class ActionList;
class DataGrid;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::patients
{

// A field of the list: the column it shows in (none for fields only read) and the name the search
// drop-down matches.
struct PoleListy {
    QString pole;
    QString naglowek; // empty: not shown in the grid
    QString nazwa;    // display name
};

// The fields of the list in their order; the grid's first column is a narrow one without a field.
const QList<PoleListy> &pola_listy_pacjentow();

class TF_wizyta : public QDialog
{
    Q_OBJECT
public:
    explicit TF_wizyta(QWidget *parent = nullptr);
    ~TF_wizyta() override;

    // Resets search and sort and opens the list; with an ID above 0 that patient becomes current.
    bool zaladuj_dane(int ID);

    // The list as a chooser for another window: "Wizyta" (F5, Enter, a double click) closes it with the
    // current patient in wybrany() instead of opening the visit window.
    void tryb_wyboru();
    int wybrany() const { return m_wybrany; }

    // The list's sort (sortowanie) and search; the search text is what Label1 shows, nothing else
    // keeps it. The window's parts are found by their object names, the members' names.
    const QString &sortowanie_listy() const { return sortowanie; }
    QString tekst_szukania() const;

    void A_odswiez();
    void A_Dodaj();
    void A_Edycja();
    void A_Wizyta();
    void A_PDF();
    // "Dziennik": who changed and read the chosen patient's record.
    void A_Dziennik();
    void A_zamknij();

    // The visit history of the list's current patient into `folder` (made when missing), under the
    // name reports::plik_pdf_wizyt gives. Przerwany: a database or folder failure, already logged and
    // shown; BladPliku: logged, for the caller to tell.
    enum class Eksport { Wykonany, Przerwany, BladPliku };
    Eksport eksportuj_historie(const QString &folder);

    // The SQL the list opens with for the current search and sort; :SZUKAJ holds the search pattern.
    QString zapytanie_listy() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString sortowanie;
    // The list only reads: its own read-committed transaction, kept between openings.
    db::Transaction tran_lista;
    db::DataSet p_lista_pacjentow;

    widgets::DataGrid *S_01 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    widgets::ActionList *akcje = nullptr;

    void zbuduj_okno();
    void przebuduj_zapytanie();
    void otworz_ponownie();
    bool klawisz_szukania(const QString &znak);
    void naglowek_klik(int kolumna);
    void menu_klik(QAction *pozycja);
    void edytuj_pacjenta(int ID);
    int biezacy_pacjent() const;

    bool malejaco = false;
    bool m_wybor = false;
    int m_wybrany = 0;
};

} // namespace kalvora::patients
