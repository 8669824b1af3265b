// TF_opis_szablon "Definicja szablonów": the named templates of visit descriptions, listed by name,
// added, edited and deleted through a navigator, their text written in the TR_opis frame.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>

class TR_opis;

namespace kalvora::widgets
{
class ActionList;
class BoundLineEdit;
class DataGrid;
class DataSetNavigator;
} // namespace kalvora::widgets

namespace kalvora::visits
{

class TF_opis_szablon : public QDialog
{
    Q_OBJECT
public:
    // Opens the templates and shows the first one.
    explicit TF_opis_szablon(QWidget *parent = nullptr);
    // Commits tran_szablon, so that a template deleted since the last save goes for good.
    ~TF_opis_szablon() override;

    // The navigator's save: the frame's text into OPIS, post, commit, reopen on the saved template.
    // A template without a name is not posted and stays in edit mode.
    bool zapisz_szablon();

    // A new template holding `rtf` (the visit's text it is made from); the name is typed next.
    void nowy_z_tekstem(const QByteArray &rtf);

    // "Zamknij", Escape and the close box: a template being added or edited is never dropped without
    // "Pytanie..." (save, discard or go back).
    void zamknij();
    void reject() override;

    db::Transaction tran_szablon;
    db::DataSet p_szablon;

    widgets::DataGrid *S_szablony = nullptr;
    widgets::DataSetNavigator *DBNavigator1 = nullptr;
    widgets::BoundLineEdit *E_nazwa = nullptr;
    TR_opis *ramka_opis = nullptr;
    widgets::ActionList *akcje = nullptr;

private:
    void zbuduj_okno();
    void pokaz_szablon();
    void nowy_szablon();
    void tekst_zmieniony();

    bool wczytywanie = false;
};

} // namespace kalvora::visits
