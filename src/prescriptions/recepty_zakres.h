// The pools of prescription numbers "Recepty numerowane": lists the pools with the count of numbers
// each still has, adds a pool with all its numbers, makes one the default and blocks a pool.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

#include <QDialog>
#include <QStringList>

class QProgressBar;

namespace kalvora::widgets
{
class ActionList;
class DataGrid;
class SmoothButton;
} // namespace kalvora::widgets

namespace kalvora::prescriptions
{

class TF_recepty_Zares_edycja;

class TF_recepty_zakres : public QDialog
{
    Q_OBJECT
public:
    // The row colours: lime for the default pool, silver text for a blocked one.
    static constexpr QRgb kolorDomyslnej = 0x00FF00;
    static constexpr QRgb kolorZablokowanej = 0xC0C0C0;

    explicit TF_recepty_zakres(QWidget *parent = nullptr);
    ~TF_recepty_zakres() override;

    // Opens the list of pools; true when it is open (a failure is already logged and shown).
    bool zaladuj_dane();

    // The key of the pool row saved last.
    int ZAKRES_RECEPT_ID = 0;

    db::Transaction tr_zakres;
    db::DataSet p_zakres;
    db::Transaction tran_lista_recept;
    db::DataSet p_lista_recept;

    widgets::DataGrid *DBAdvGrid1 = nullptr;
    QProgressBar *postep = nullptr;
    widgets::ActionList *akcje = nullptr;

    void A_dodaj();
    void A_domyslny();
    void A_blokoda_pula();
    void A_zamknij();

    // The pool `nazwa` with the numbers of `numery`, written in one transaction: either the pool and
    // all its numbers are stored or nothing is. A range with a number already stored in another pool
    // is refused with a message naming that pool. True when stored (the pool's key in ZAKRES_RECEPT_ID).
    bool dodaj_pule(const QString &nazwa, const QString &od, const QString &do_, const QStringList &numery);

private:
    void zbuduj_okno();
    void przygotuj_zapytania();
    void otworz_numery_puli();
    int biezaca_pula() const;
    bool biezaca_zablokowana() const;
    // The name of a pool that already holds one of the numbers of the range, or empty.
    QString pula_z_numerami(const QStringList &numery);
};

} // namespace kalvora::prescriptions
