// "Definicja ICD10": the small dialog in which one entry of the diagnosis dictionary (its code and
// description) is added or edited, saved in a transaction of its own.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>

namespace kalvora::widgets
{
class ActionList;
class BoundLineEdit;
class BoundMemo;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::visits
{

class TF_rozpoznanie_edycja : public QDialog
{
    Q_OBJECT
public:
    // The result of a save that failed after its error was shown; the caller shows the stored state.
    static constexpr int Abort = 3;
    // What the editor accepts of a typed entry; an entry already longer (an imported one) keeps its
    // length up to the column's size.
    static constexpr int najdluzszy_kod = 5;
    static constexpr int najdluzszy_opis = 250;

    explicit TF_rozpoznanie_edycja(QWidget *parent = nullptr);
    ~TF_rozpoznanie_edycja() override;

    // 0 adds an entry, anything else edits the entry with that ID_ROZPOZNANIE. True when it is open
    // (failures are already logged and shown).
    bool zaladuj_dane(int ID);

    // The ID given to zaladuj_dane, then the key of the saved entry, and the saved entry's code.
    int NOWY_ID = 0;
    QString KOD;

    db::Transaction tr_rozpoznanie;
    db::DataSet p_rozpoznanie;

    widgets::BoundLineEdit *E_kod = nullptr;
    widgets::BoundMemo *M_opis = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    void A_zapisz();
    void A_Anuluj();

private:
    void zbuduj_okno();
    // Refuses an empty or too long code or description with a message and the focus on the field.
    bool dane_poprawne();

    widgets::ActionList *akcje = nullptr;
    int limit_kodu = najdluzszy_kod;
    int limit_opisu = najdluzszy_opis;
};

} // namespace kalvora::visits
