#include "referrals/edycja_skierowania.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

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
    // Nothing is pending once the dialog has ended; committing only ends the snapshot.
    try {
        for (db::Transaction *t : {&t_skierowanie, &t_slowniki})
            if (t->isActive())
                t->commit();
    } catch (const std::exception &) {
    }
}

void TF_edycja_skierowania::zbuduj(QLayout *tresc)
{
    auto *layout = new QVBoxLayout(this);
    L_naglowek = new QLabel(QStringLiteral("Definicja skierowania"), this);
    L_naglowek->setObjectName(QStringLiteral("L_naglowek"));
    QFont duza = L_naglowek->font();
    duza.setPointSize(14);
    duza.setBold(true);
    L_naglowek->setFont(duza);
    layout->addWidget(L_naglowek);
    layout->addLayout(tresc);

    akcje = new widgets::ActionList(this);
    QAction *zapisz =
        akcje->add(QStringLiteral("A_zapisz"), QStringLiteral("Zapisz"), 9, [this] { A_zapisz(); });
    QAction *anuluj =
        akcje->add(QStringLiteral("A_Anuluj"), QStringLiteral("Anuluj"), 10, [this] { A_Anuluj(); });
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    B_zapisz = new widgets::SmoothButton(this);
    B_zapisz->setObjectName(QStringLiteral("B_zapisz"));
    akcje->bind(B_zapisz, zapisz);
    B_anuluj = new widgets::SmoothButton(this);
    B_anuluj->setObjectName(QStringLiteral("B_anuluj"));
    akcje->bind(B_anuluj, anuluj);
    for (widgets::SmoothButton *b : {B_zapisz, B_anuluj}) {
        b->setMinimumSize(120, 40);
        core::podlacz_podswietlenie(b);
        przyciski->addWidget(b);
    }
    layout->addLayout(przyciski);
}

QPushButton *TF_edycja_skierowania::przycisk_dodaj(QWidget *parent)
{
    auto *plus = new QPushButton(QStringLiteral("+"), parent);
    plus->setToolTip(QStringLiteral("Dodaj do bazy kod ICD"));
    plus->setFixedWidth(28);
    plus->setFocusPolicy(Qt::NoFocus);
    return plus;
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

void TF_edycja_skierowania::A_Anuluj()
{
    reject();
}

} // namespace kalvora::referrals
