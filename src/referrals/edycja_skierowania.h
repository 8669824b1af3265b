// What the three referral editors have in common: the dialog headed "Definicja skierowania" with
// "Zapisz" (F9) and "Anuluj" (F10), its own transaction and the ICD-10 dictionary it chooses from.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kalvora::widgets
{
class ActionList;
class BoundMemo;
class LookupCombo;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::core
{
class ZapisWiersza;
}

namespace kalvora::referrals
{

class TF_edycja_skierowania : public QDialog
{
    Q_OBJECT
public:
    // zadanie: the editors add a referral with 1 and correct one with 2.
    static constexpr int nowe = 1;
    static constexpr int poprawa = 2;

    ~TF_edycja_skierowania() override;

    virtual bool zaladuj_dane(int zadanie, int ID, int wizyta) = 0;

    // The row is written in t_skierowanie; the dictionaries are read in t_slowniki, so that a failed
    // save, which rolls the row's transaction back, leaves the choice lists as they are. It reads
    // committed data, so a list reopened after "+" shows the entry just added.
    db::Transaction t_skierowanie;
    db::Transaction t_slowniki;
    db::DataSet p_sl_rozpoznanie;

    QLabel *L_naglowek = nullptr;
    widgets::SmoothButton *B_zapisz = nullptr;
    widgets::SmoothButton *B_anuluj = nullptr;

    virtual void A_zapisz() = 0;
    // Drops what was typed and closes.
    virtual void A_Anuluj();

    // Escape and the close box: a changed referral is never dropped without "Pytanie..." (save,
    // discard or go back to it).
    void reject() override;

protected:
    TF_edycja_skierowania(const QString &nazwa, const QString &tytul, QWidget *parent);

    // The heading, then the dialog's own controls in `tresc`, then the two buttons.
    void zbuduj(QLayout *tresc);
    // The small "+" beside a dictionary choice.
    // A text box of the row's `pole`, at most `dlugosc` characters, `wysokosc` pixels high.
    widgets::BoundMemo *pole_opisu(db::DataSet &wiersz, const char *nazwa, const char *pole, int dlugosc,
                                   int wysokosc = 60);
    QPushButton *przycisk_dodaj(QWidget *parent);
    // A row holding `pole` that ends where the boxes with a "+" beside them end: its suggestion list,
    // as wide as the box, then never covers a "+" below it.
    QLayout *przed_plusem(QWidget *pole);
    // Opens (or reopens) a choice list in t_slowniki; false when it failed (logged and shown).
    bool otworz_slownik(db::DataSet &slownik);
    // True while the row is being added or edited: "Zapisz" does nothing otherwise.
    static bool w_edycji(const db::DataSet &wiersz);
    // What a laboratory and a hospital referral store alike: its kind `rodzaj`, the unit, the ICD-10
    // code chosen in `icd` (from p_sl_rozpoznanie) and the diagnosis; not printed yet, state "OK".
    // True when `combo` has an entry chosen, or the row a stored one in `pole`; otherwise tells
    // `komunikat` ("Wybierz rozpoznanie !") and puts the focus on the choice.
    static bool wybrano(widgets::LookupCombo *combo, db::DataSet &wiersz, const QString &pole,
                        const QString &komunikat);
    void wpisz_wspolne(db::DataSet &wiersz, int rodzaj, const QString &jednostka,
                       const widgets::LookupCombo *icd, const widgets::BoundMemo *rozpoznanie);

    // The row's save (`zapis`): in t_skierowanie, never over another desk's newer change, and keeping what
    // was typed when the database refuses it, so "Zapisz" can be pressed again. `po_odczycie` shows the
    // row again in the controls not bound to it; a new row gets a fresh key from `nowy_klucz` (empty: the
    // data set draws it itself).
    void przygotuj_zapis(db::DataSet &wiersz, std::function<void()> po_odczycie,
                         std::function<int()> nowy_klucz = {});
    std::unique_ptr<core::ZapisWiersza> zapis;
    // The texts of the controls not bound to the row (suggestion boxes, choices), to tell a change.
    virtual QStringList teksty_pol() const { return {}; }
    // At the end of loading: what a close compares the typed values with.
    void zapamietaj_wczytane();
    bool zmieniony() const;

private:
    widgets::ActionList *akcje = nullptr;
    QStringList teksty_wczytane;
};

} // namespace kalvora::referrals
