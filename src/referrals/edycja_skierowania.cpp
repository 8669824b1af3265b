#include "referrals/edycja_skierowania.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_dialogu.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "referrals/wspolne.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvora::referrals
{

TF_edycja_skierowania::TF_edycja_skierowania(const QString &nazwa, const QString &tytul, QWidget *parent)
    : QDialog(parent), t_skierowanie(core::Baza->IB_Baza), t_slowniki(core::Baza->IB_Baza),
      p_sl_rozpoznanie(t_slowniki, this)
{
    t_slowniki.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    setObjectName(nazwa);
    setWindowTitle(tytul);
    setModal(true);
}

TF_edycja_skierowania::~TF_edycja_skierowania()
{
    core::zatwierdz_przy_zamknieciu({{"t_skierowanie", &t_skierowanie}, {"t_slowniki", &t_slowniki}});
}

void TF_edycja_skierowania::zbuduj(QLayout *tresc)
{
    auto *layout = new QVBoxLayout(this);
    L_naglowek = core::utworz_naglowek(this, QStringLiteral("Definicja skierowania"));
    L_naglowek->setObjectName(QStringLiteral("L_naglowek"));
    layout->addWidget(L_naglowek);
    layout->addLayout(tresc);

    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;
}

QPushButton *TF_edycja_skierowania::przycisk_dodaj(QWidget *parent)
{
    auto *plus = new QPushButton(QStringLiteral("+"), parent);
    plus->setToolTip(QStringLiteral("Dodaj do bazy kod ICD"));
    plus->setFixedWidth(28);
    plus->setFocusPolicy(Qt::NoFocus);
    return plus;
}

widgets::BoundMemo *TF_edycja_skierowania::pole_opisu(db::DataSet &wiersz, const char *nazwa,
                                                      const char *pole, int dlugosc, int wysokosc)
{
    auto *m = new widgets::BoundMemo(this);
    m->setObjectName(QLatin1String(nazwa));
    m->setMaxLength(dlugosc);
    m->setFixedHeight(wysokosc);
    m->bind(&wiersz, QLatin1String(pole));
    return m;
}

bool TF_edycja_skierowania::otworz_slownik(db::DataSet &slownik)
{
    try {
        slownik.close();
        slownik.open();
        return true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(slownik.objectName(), e.message(), &t_slowniki);
        return false;
    }
}

bool TF_edycja_skierowania::w_edycji(const db::DataSet &wiersz)
{
    return wiersz.state() == db::DataSet::State::Insert || wiersz.state() == db::DataSet::State::Edit;
}

void TF_edycja_skierowania::wpisz_wspolne(db::DataSet &wiersz, int rodzaj, const QString &jednostka,
                                          const widgets::LookupCombo *icd,
                                          const widgets::BoundMemo *rozpoznanie)
{
    wiersz.setValue(QStringLiteral("SL_SKIEROWANIE_ID"), rodzaj);
    wiersz.setValue(QStringLiteral("SKIEROWANIE_ID"), 1);
    wiersz.setValue(QStringLiteral("NAZWA_PORADNI"), jednostka);
    wiersz.setValue(QStringLiteral("RODZAJ_PORADY"), 0);
    wiersz.setValue(
        QStringLiteral("KOD_ICD10"),
        klucz_wyboru(icd, p_sl_rozpoznanie, wiersz, QStringLiteral("KOD_ICD10"), QStringLiteral("KOD")));
    wiersz.setValue(QStringLiteral("ROZPOZNANIE"), rozpoznanie->toPlainText());
    wiersz.setValue(QStringLiteral("DRUK"), 0);
    wiersz.setValue(QStringLiteral("STAN"), QStringLiteral("OK"));
}

void TF_edycja_skierowania::A_Anuluj()
{
    reject();
}

} // namespace kalvora::referrals
