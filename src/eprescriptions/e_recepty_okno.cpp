// The e-prescriptions' window; see e_recepty_okno.h.
#include "eprescriptions/e_recepty_okno.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/komunikaty.h"
#include "core/seams.h"
#include "core/ustawienia.h"
#include "eprescriptions/anulowanie.h"
#include "eprescriptions/haslo_certyfikatu.h"
#include "eprescriptions/informacja_wizyty.h"
#include "eprescriptions/leki_e_recepty.h"
#include "eprescriptions/powod_anulowania.h"
#include "eprescriptions/wystawianie.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/printing.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalvora::eprescriptions
{

namespace
{

// The certificate of `plik`, its password asked; null (and the user told why) when it cannot be used.
std::unique_ptr<Certyfikat> certyfikat(QWidget *parent, const QString &plik, const QString &opis)
{
    // Checked first, so the user is not asked for the password of a file that was never named.
    if (plik.isEmpty()) {
        core::komunikat(
            QStringLiteral("Nie wskazano pliku certyfikatu %1 (Konfiguracja, e-Recepta).").arg(opis),
            QStringLiteral("O"));
        return nullptr;
    }
    std::optional<QString> haslo = zapytaj_o_haslo(parent, opis);
    // The user closed the password question, so there is nothing to explain and no message
    // appears.
    if (!haslo)
        return nullptr;
    QString blad;
    auto c = Certyfikat::otworz(plik, *haslo, core::currentDateTime(), &blad);
    haslo->fill(QLatin1Char(' '));
    // `blad` holds the reason given by otworz; the null pointer itself tells the caller to stop.
    if (!c)
        core::komunikat(blad, QStringLiteral("E"));
    return c;
}

// Sends the visit's waiting package and tells the user the outcome.
bool wyslij(QWidget *parent, int idWizyty, const UstawieniaRecepty &u)
{
    // Sending needs the practice's TLS certificate, not the doctor's. Without it nothing is lost:
    // the prescriptions are already stored and go on waiting, as the message says.
    auto podmiot = certyfikat(parent, u.certyfikatTls, QStringLiteral("TLS podmiotu"));
    if (!podmiot) {
        core::komunikat(QStringLiteral("E-recepty oczekują na wysłanie; można wydrukować receptę papierową."),
                        QStringLiteral("I"));
        return false;
    }
    const WynikWysylki w = wyslij_oczekujace(core::Baza->IB_Baza, idWizyty, *podmiot, u);
    if (w.zapisany) {
        core::komunikat(QStringLiteral("E-recepty zapisane w systemie P1. Kod dostępu: %1").arg(w.kodDostepu),
                        QStringLiteral("I"));
        return true;
    }
    core::zapisz_w_dzienniku(QStringLiteral("e-Recepta"), w.blad);
    // doPonowienia separates a package that can be sent again later from one that was turned down;
    // only in the first case is the user told that it still waits.
    core::komunikat(w.blad + QLatin1Char('\r') +
                        (w.doPonowienia ? QStringLiteral("E-recepty oczekują na wysłanie; można wydrukować "
                                                         "receptę papierową.")
                                        : QStringLiteral("Pakiet nie został przyjęty.")),
                    QStringLiteral("O"));
    // Both callers ignore the result, since the user has already been told the outcome here.
    return false;
}

QString opis_stanu(const QString &stan)
{
    if (stan == QLatin1String(stanOczekuje))
        return QString::fromUtf8(opisOczekuje);
    if (stan == QLatin1String(stanWyslana))
        return QStringLiteral("wysłana");
    if (stan == QLatin1String(stanAnulowana))
        return QStringLiteral("anulowana");
    // A state without a description is shown as stored, so that the row does not look empty.
    return stan;
}

} // namespace

// Runs the whole issue: check of the drugs, signing and storing, sending, then the list. It
// returns true once the prescriptions are signed and stored, even when the sending fails, because
// they can be sent later.
bool wystaw_e_recepty(QWidget *parent, int idWizyty, const QList<int> &leki)
{
    {
        // The inner block closes and destroys this window before the password question appears.
        TF_leki_e_recepty leki_okno(idWizyty, leki, parent);
        // Failed loading and a window closed without acceptance end the same way, with nothing
        // signed or stored.
        if (!leki_okno.zaladuj() || leki_okno.exec() != QDialog::Accepted)
            return false;
    }
    const UstawieniaRecepty u = wczytaj_ustawienia_recepty(core::sciezka_setup_ini());
    auto lekarz = certyfikat(parent, u.certyfikatPodpisu, QStringLiteral("podpisu lekarza"));
    if (!lekarz)
        return false;
    const WynikPodpisania p =
        podpisz_i_zapisz(core::Baza->IB_Baza, idWizyty, leki, *lekarz, u, core::currentDateTime());
    // The doctor's certificate is needed only for signing, so it is released before the sending
    // and before the list window, which may stay open for long.
    lekarz.reset();
    if (!p.zapisano) {
        core::komunikat(p.blad, QStringLiteral("O"));
        return false;
    }
    wyslij(parent, idWizyty, u);
    // Shown whatever came of the sending; the user sees each prescription's state here and can
    // send again.
    TF_e_recepty okno(idWizyty, parent);
    okno.exec();
    return true;
}

// Sends what earlier attempts left waiting, for all visits. Outcomes go to the log and not to
// message boxes; only the certificate step speaks to the user.
void wyslij_wszystkie_oczekujace(QWidget *parent)
{
    // A desk that does not send e-prescriptions has no certificate named and is never asked.
    const UstawieniaRecepty u = wczytaj_ustawienia_recepty(core::sciezka_setup_ini());
    if (u.certyfikatTls.isEmpty() || u.adresUslugi.isEmpty())
        return;
    try {
        // Read before the certificate is opened, so nobody is asked for a password when nothing
        // waits.
        const QList<int> wizyty = wizyty_z_oczekujacymi(core::Baza->IB_Baza);
        if (wizyty.isEmpty())
            return;
        // Opened once and used for all the visits, so the password is asked a single time.
        auto podmiot = certyfikat(parent, u.certyfikatTls, QStringLiteral("TLS podmiotu"));
        if (!podmiot)
            return;
        for (int wizyta : wizyty) {
            const WynikWysylki w = wyslij_oczekujace(core::Baza->IB_Baza, wizyta, *podmiot, u);
            // A failed visit does not stop the others by itself. With visits 3, 5 and 8, a refusal
            // of 5 still lets 8 be sent, while an unreachable service at 5 ends the loop before 8.
            if (!w.zapisany)
                core::zapisz_w_dzienniku(QStringLiteral("e-Recepta"), w.blad);
            if (w.doPonowienia)
                break; // the service is away: the rest waits for the next login
        }
    } catch (const db::DbError &e) {
        // An exception leaves the loop, so the remaining visits stay as they were until the next
        // run.
        core::zapisz_w_dzienniku(QStringLiteral("e-Recepta"), e.message());
    }
}

// Builds the controls and then loads the list of one visit, whose id stays the same for the
// window's lifetime.
TF_e_recepty::TF_e_recepty(int idWizyty, QWidget *parent) : QDialog(parent), m_wizyta(idWizyty)
{
    setWindowTitle(QStringLiteral("e-Recepty wizyty"));
    resize(820, 360);
    auto *layout = new QVBoxLayout(this);
    m_lista = new QTableWidget(this);
    m_lista->setObjectName(QStringLiteral("S_e_recepty"));
    m_lista->setColumnCount(5);
    m_lista->setHorizontalHeaderLabels({QStringLiteral("Lek"), QStringLiteral("Numer"),
                                        QStringLiteral("Stan"), QStringLiteral("Klucz recepty"),
                                        QStringLiteral("Kod dostępu")});
    m_lista->horizontalHeader()->setStretchLastSection(true);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_lista);
    m_stan = new QLabel(this);
    layout->addWidget(m_stan);
    auto *przyciski = new QHBoxLayout;
    auto *wyslijB = new QPushButton(QStringLiteral("Wyślij"), this);
    wyslijB->setObjectName(QStringLiteral("B_wyslij"));
    auto *informacja = new QPushButton(QStringLiteral("Informacja dla pacjenta"), this);
    informacja->setObjectName(QStringLiteral("B_informacja"));
    auto *zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    m_akcje = new widgets::ActionList(this);
    // The second function decides when the action is available, from the state of the current row.
    // A_anuluj checks that state again, so it does not depend on the button being disabled.
    QAction *anuluj = m_akcje->add(
        QStringLiteral("A_anuluj"), QStringLiteral("Anuluj receptę"), 8, [this] { A_anuluj(); },
        [this] { return anulowanie_dozwolone(); });
    auto *anulujB = new widgets::SmoothButton(this);
    anulujB->setObjectName(QStringLiteral("B_anuluj"));
    anulujB->setMinimumSize(130, 36);
    m_akcje->bind(anulujB, anuluj);
    anulujB->setToolTip(QStringLiteral("Anulowanie wysłanej e-recepty"));
    core::podlacz_podswietlenie(anulujB);
    przyciski->addWidget(wyslijB);
    przyciski->addWidget(anulujB);
    przyciski->addWidget(informacja);
    przyciski->addStretch();
    przyciski->addWidget(zamknij);
    layout->addLayout(przyciski);
    connect(wyslijB, &QPushButton::clicked, this, [this] { A_wyslij(); });
    connect(informacja, &QPushButton::clicked, this, [this] { A_informacja(); });
    connect(zamknij, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it writes to the list and the label, which must exist by then.
    odswiez();
}

void TF_e_recepty::odswiez()
{
    // The row the user stood on stays current after the list is read again.
    const int biezacy = m_lista->currentRow();
    // Remembers the prescription's id and not the row number, which may belong to another
    // prescription after reloading. Zero means that no row was current.
    const int biezaca =
        biezacy >= 0 && m_lista->item(biezacy, 0) ? m_lista->item(biezacy, 0)->data(Qt::UserRole).toInt() : 0;
    m_lista->setRowCount(0);
    int oczekuje = 0;
    try {
        db::Transaction t(core::Baza->IB_Baza);
        t.start();
        // Rows come in order of issue by id, and the field numbers used below follow the order of
        // these columns, so a column added in the middle shifts them.
        db::Statement s(
            t, QStringLiteral("SELECT wl.NAZWA, e.NUMER_DOKUMENTU, e.STAN, e.KLUCZ_RECEPTY, e.KOD_DOSTEPU, "
                              "e.ID_E_RECEPTA, e.POWOD_ANULOWANIA "
                              "FROM E_RECEPTA e JOIN WIZYTA_LEKI wl ON wl.ID_WIZYTA_LEKI = e.ID_WIZYTA_LEKI "
                              "WHERE e.ID_WIZYTA = :WIZYTA ORDER BY e.ID_E_RECEPTA"));
        s.param(QStringLiteral("WIZYTA")).setInt(m_wizyta);
        s.open();
        while (s.fetch()) {
            const int r = m_lista->rowCount();
            m_lista->insertRow(r);
            // Trimmed because padding blanks from the database would make each comparison with the
            // state constants fail.
            const QString stan = s.field(2).toString().trimmed();
            // The comparison adds 1 or 0, which counts the waiting prescriptions.
            oczekuje += stan == QLatin1String(stanOczekuje);
            // Same order as the column headings set in the constructor.
            const QStringList wartosci{s.field(0).toString(), s.field(1).toString(), opis_stanu(stan),
                                       s.field(3).toString(), s.field(4).toString()};
            for (int k = 0; k < wartosci.size(); ++k)
                m_lista->setItem(r, k, new QTableWidgetItem(wartosci[k]));
            // The row keeps its prescription and state for the actions; a cancelled one shows why.
            m_lista->item(r, 0)->setData(Qt::UserRole, s.field(5).toInt());
            // The cell shows a translated description, so the raw state is kept here for
            // stan_biezacej to compare.
            m_lista->item(r, 2)->setData(Qt::UserRole, stan);
            if (stan == QLatin1String(stanAnulowana))
                m_lista->item(r, 2)->setToolTip(s.field(6).toString());
            if (biezaca && s.field(5).toInt() == biezaca)
                m_lista->setCurrentCell(r, 0);
        }
        t.commit();
    } catch (const db::DbError &e) {
        core::pokaz_blad(e.message());
    }
    // With nothing waiting the label is emptied, which also removes a count left from the previous
    // load.
    m_stan->setText(oczekuje ? QStringLiteral("E-recept oczekujących na wysłanie: %1").arg(oczekuje)
                             : QString());
}

// Without a current row the result is an empty string, which equals none of the states, so callers
// need no separate check.
QString TF_e_recepty::stan_biezacej() const
{
    const int r = m_lista->currentRow();
    const QTableWidgetItem *item = r >= 0 ? m_lista->item(r, 2) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Only a prescription accepted by the service can be cancelled there; a waiting one is not known
// to it yet, and a cancelled one is finished.
bool TF_e_recepty::anulowanie_dozwolone() const
{
    return stan_biezacej() == QLatin1String(stanWyslana);
}

// Asks for the reason, the confirmation and both certificates before anything is changed, so
// giving up at any of these steps leaves the prescription as it was.
void TF_e_recepty::A_anuluj()
{
    const int r = m_lista->currentRow();
    if (r < 0)
        return;
    const QString stan = stan_biezacej();
    // Treated apart from the other unsuitable states only to give a more exact message.
    if (stan == QLatin1String(stanAnulowana)) {
        core::komunikat(QStringLiteral("Recepta jest już anulowana."), QStringLiteral("I"));
        return;
    }
    if (stan != QLatin1String(stanWyslana)) {
        core::komunikat(QStringLiteral("Anulować można tylko receptę przyjętą przez system P1."),
                        QStringLiteral("I"));
        return;
    }
    const int idRecepty = m_lista->item(r, 0)->data(Qt::UserRole).toInt();
    const QString lek = m_lista->item(r, 0)->text();
    const std::optional<QString> powod = zapytaj_o_powod(this, lek);
    if (!powod)
        return;
    // An empty answer from sprawdz_powod means the reason is accepted; otherwise the text says why
    // not.
    if (const QString odmowa = sprawdz_powod(*powod); !odmowa.isEmpty()) {
        core::komunikat(odmowa, QStringLiteral("O"));
        return;
    }
    if (!core::pytanie(QStringLiteral("Czy na pewno anulować receptę ?")))
        return;
    const UstawieniaRecepty u = wczytaj_ustawienia_recepty(core::sciezka_setup_ini());
    // Two certificates are needed, each with its own password: the doctor's to sign the
    // cancellation document and the practice's to connect to the service.
    auto lekarz = certyfikat(this, u.certyfikatPodpisu, QStringLiteral("podpisu lekarza"));
    if (!lekarz)
        return;
    auto podmiot = certyfikat(this, u.certyfikatTls, QStringLiteral("TLS podmiotu"));
    if (!podmiot)
        return;
    const WynikAnulowania w =
        anuluj_recepte(core::Baza->IB_Baza, idRecepty, *powod, *lekarz, *podmiot, u, core::currentDateTime());
    // Both certificates are released before the message boxes, which wait for the user.
    lekarz.reset();
    podmiot.reset();
    if (w.anulowana) {
        core::komunikat(QStringLiteral("Recepta anulowana w systemie P1."), QStringLiteral("I"));
    } else {
        // Logged as well as shown, so the reason remains after the message is closed.
        core::zapisz_w_dzienniku(QStringLiteral("e-Recepta"), w.blad);
        core::komunikat(w.blad + QLatin1Char('\r') + QStringLiteral("Recepta pozostaje wystawiona."),
                        QStringLiteral("O"));
    }
    // Reloaded after a failure too, so that the list shows what the database holds and not what
    // was expected.
    odswiez();
    // Follows the reload, because the action's availability is worked out from the state stored in
    // the current row.
    m_akcje->refresh();
}

void TF_e_recepty::A_wyslij()
{
    // The settings are read at each use, so a certificate or service address changed in the
    // configuration applies without reopening the window.
    wyslij(this, m_wizyta, wczytaj_ustawienia_recepty(core::sciezka_setup_ini()));
    odswiez();
}

void TF_e_recepty::A_informacja()
{
    reports::InformacjaOReceptach i;
    try {
        // Gathered completely before printing starts, so a database error ends the action with a
        // message and no partial printout.
        i = informacja_wizyty(core::Baza->IB_Baza, m_wizyta);
    } catch (const db::DbError &e) {
        core::pokaz_blad(e.message());
        return;
    }
    // Prescriptions that have not been sent are not printed; a visit with only such ones gets this
    // message instead of an empty page.
    if (i.pozycje.isEmpty()) {
        core::komunikat(QStringLiteral("Wizyta nie ma wysłanych e-recept."), QStringLiteral("I"));
        return;
    }
    report::PrintRequest zadanie;
    zadanie.documentName = QStringLiteral("Informacja o wystawionych receptach");
    zadanie.parent = this;
    report::print(reports::informacja_o_receptach(i), zadanie);
}

} // namespace kalvora::eprescriptions
