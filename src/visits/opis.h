// TF_opis, the description of one visit: the visit's rich text in the TR_opis frame, the templates
// offered in the editing area's context menu ("Definicje"), and saving the text back as RTF.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class QAction;
class QMenu;
class TR_opis;

namespace kalvora::widgets
{
class ActionList;
}

namespace kalvora::core
{
class ZapisWiersza;
}

namespace kalvora::visits
{

class TF_opis : public QDialog
{
    Q_OBJECT
public:
    explicit TF_opis(QWidget *parent = nullptr);
    ~TF_opis() override;

    // Builds the template menu, reads the visit's description into the frame and puts the row into
    // edit mode; false when the visit could not be read (already logged and shown).
    bool zaladuj_dane(int ID);

    // Empties "Definicje" and fills it again with every template, in name order.
    void zbuduj_menu_szablonow();
    // Puts the template in place of the selection, or at the caret.
    void Klik_szablon(int idSzablonu);
    // Opens the template editor; the menu is built again when it closes.
    void SZABLON2Click();
    // "Zapisz jako szablon": the template editor with a new template holding the visit's text as it
    // stands; the menu is built again when it closes.
    void zapisz_jako_szablon();

    // F9: saves the description and closes with OK. A save that fails keeps the window open with the
    // text, so that it can be saved again; so does a description another desk saved meanwhile, shown
    // first.
    void A_zamknij();

    // True when the text differs from the visit's text as it was loaded.
    bool zmieniony() const;

    // Escape and the close box: a changed description is never dropped without "Pytanie..." (save,
    // discard or go back to the text).
    void reject() override;

    db::Transaction transakcja_opis;
    db::DataSet p_opis;
    db::Transaction trn_szablon;
    db::DataSet p_szablon;

    TR_opis *ramka_opis = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *M_definicje = nullptr;
    QAction *M_szablon = nullptr;
    QAction *M_zapisz_jako_szablon = nullptr;
    widgets::ActionList *akcje = nullptr;

private:
    void pokaz_menu(const QPoint &gdzie);
    bool otworz_opis();

    QWidget *P_klient = nullptr;
    int idWizyty = 0;
    // The frame's RTF right after loading: the text counts as changed only once it differs from this.
    QByteArray rtf_wczytany;
    std::unique_ptr<core::ZapisWiersza> zapis;

protected:
    // The frame stays centred in the client panel whenever the panel changes its width.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kalvora::visits
