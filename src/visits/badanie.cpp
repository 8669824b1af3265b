/*
 * Runs the visit window: a cursor over the patient's visits, a preview of the current visit's
 * card, and groups of buttons that depend on where the cursor stands. NOWA_WIZYTA holds the id of
 * the open visit, or 0 when there is none, and decides together with na_koncu whether the user may
 * edit, copy from an earlier visit or start a new one. zaladuj_dane must run first, as it sets the
 * patient and finds an open visit. After a move or an edit the card is redrawn by
 * pokaz_karte_wizyty, and ustaw_grupy brings the buttons in line. While wstrzymane is set, the
 * actions are suspended.
 */
#include "visits/badanie.h"

#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/hasla.h"
#include "core/okna.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/report/context.h"
#include "platform/report/previewwidget.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"
#include "reports/historia_wizyt.h"
#include "visits/opis.h"
#include "visits/rozpoznanie_wizyta.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalvora::visits
{

namespace
{

// The state 'NOWY' written here is what zaladuj_dane looks for to recognise an open visit the next
// time the window opens.
const QString insertWizyta = QStringLiteral("INSERT INTO WIZYTA ( PACJENT_ID, STAN,PERSONEL_ID,ID_WIZYTA)\n"
                                            "VALUES (:PACJENT_ID, 'NOWY', :PERSONEL_ID, :ID_WIZYTA)");

// TYP chooses what is copied: 0 the description, 1 the diagnoses, 2 the drugs, as the three copy
// actions pass it.
const QString executePrzenies =
    QStringLiteral("EXECUTE PROCEDURE PRZENIES_DO_WIZYTY(:ID_NOWA_WIZYTA, :ID_POPRZEDNIA_WIZYTA, :TYP)");

// The newest check of the open visit gives the label its state when the window opens.
const QString selectEwusInfo = QStringLiteral("SELECT a.INFO FROM WIZYTA_EWUS a where a.WIZYTA_ID = :WIZYTA"
                                              " and a.PACJENT_ID = :PACJENT ORDER BY a.ID_WIZYTA_EWUS DESC");

// czytaj_osobe reads the columns by position, so their order here must match the indexes there.
const QString selectOsoba =
    QStringLiteral("SELECT FIRST 1 a.UZYTKOWNIK, a.HASLO, a.ZAKLAD_OPIEKI, a.CZY_LEKARZ, k.KOD\n"
                   "FROM EWUS_DANE a JOIN SL_KASA_CHORYCH k ON a.KASA_CHORYCH_ID = k.ID_KASA_CHORYCH");

// SpeedButton1Click compares the label with this whole text. czytaj_ewus puts "EWUŚ - " before
// INFO, so a stored INFO of "Ubezpieczony" gives exactly this string.
const QString ubezpieczony = QStringLiteral("EWUŚ - Ubezpieczony");

// G_historia has a fixed height: the full one for three buttons, the low one for when the next and
// last buttons are hidden.
constexpr int wysokosc_historii = 184;
constexpr int wysokosc_historii_na_koncu = 80;

// The single place that holds the pause function. It is created on first use and replaced through
// ustaw_pauze, for all windows at once.
TF_badanie::Pauza &pauza()
{
    static TF_badanie::Pauza p = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    return p;
}

// Puts the window's actions back however the move ended.
struct Wznowienie {
    // Must be set and must not throw: it is called from the destructor, possibly while another
    // exception is passing through, and a second one would end the program.
    std::function<void()> wznow;
    ~Wznowienie() { wznow(); }
};

} // namespace

// Returns the function used until now, so that the caller can put it back later. An empty p
// restores the real sleep, which keeps the stored function callable at any time.
TF_badanie::Pauza TF_badanie::ustaw_pauze(Pauza p)
{
    if (!p)
        p = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    return std::exchange(pauza(), std::move(p));
}

// Two transactions share one database connection: tr_wizyty serves the list of visits, and
// TR_dopisanie the copying, so a copy can be committed or rolled back without closing the list.
TF_badanie::TF_badanie(QWidget *parent)
    : QDialog(parent), tr_wizyty(core::Baza->IB_Baza), p_wizyty(tr_wizyty, this),
      karta(core::Baza->IB_Baza, this), TR_dopisanie(core::Baza->IB_Baza),
      p_dodaj(TR_dopisanie, executePrzenies)
{
    setObjectName(QStringLiteral("F_badanie"));
    setWindowTitle(QStringLiteral("Wizyta"));
    setModal(true);
    p_wizyty.setObjectName(QStringLiteral("p_wizyty"));
    p_wizyty.setSelectSql(reports::select_wizyt_pacjenta);
    p_wizyty.setInsertSql(insertWizyta);
    zbuduj_okno();
}

TF_badanie::~TF_badanie()
{
    // The window's reads only; nothing of the user's is left in them.
    core::zatwierdz_przy_zamknieciu({{"tr_wizyty", &tr_wizyty}, {"TR_dopisanie", &TR_dopisanie}});
}

QGroupBox *TF_badanie::grupa(const QString &tytul, const QString &nazwa)
{
    auto *g = new QGroupBox(tytul, this);
    g->setObjectName(nazwa);
    auto *l = new QVBoxLayout(g);
    l->setContentsMargins(6, 4, 6, 6);
    return g;
}

// Needs akcje to exist and g to come from grupa, which gives it the layout used here. Once bound,
// the button follows its action, so the rest of the code changes the action and leaves the button
// alone.
widgets::SmoothButton *TF_badanie::przycisk(QGroupBox *g, QAction *akcja, const QString &nazwa)
{
    auto *b = new widgets::SmoothButton(g);
    b->setObjectName(nazwa);
    b->setMinimumSize(140, 36);
    akcje->bind(b, akcja);
    core::podlacz_podswietlenie(b);
    g->layout()->addWidget(b);
    return b;
}

// Runs before the groups are created. The conditions are evaluated on each refresh, so a change in
// NOWA_WIZYTA, wstrzymane or a group's visibility takes effect at the next akcje->refresh.
void TF_badanie::zbuduj_akcje()
{
    akcje = new widgets::ActionList(this);
    const auto wolne = [this] { return !wstrzymane; };
    // Takes the address of the group's member because the member is still unset at this point, and
    // looks through it at each check. isHidden reports an explicit hide, so the answer is also
    // right before the window itself is on screen, when isVisible would be false for every group.
    const auto w_grupie = [this](QGroupBox *const *g) {
        return [this, g] { return !wstrzymane && *g && !(*g)->isHidden(); };
    };
    const auto dodaj = [this](const char *nazwa, const QString &napis, int klawisz, void (TF_badanie::*f)(),
                              widgets::ActionList::Condition warunek) {
        return akcje->add(
            QString::fromLatin1(nazwa), napis, klawisz, [this, f] { (this->*f)(); }, std::move(warunek));
    };
    // Beyond a visible group this needs NOWA_WIZYTA to be 0, so a second visit cannot be started
    // while one is open.
    A_nowa_wizyta =
        dodaj("A_nowa_wizyta", QStringLiteral("Nowa wizyta"), 0, &TF_badanie::nowa_wizyta,
              [this] { return !wstrzymane && NOWA_WIZYTA == 0 && G_wizyty && !G_wizyty->isHidden(); });
    A_opis = dodaj("A_opis", QStringLiteral("Opis"), 1, &TF_badanie::opis, w_grupie(&G_czynnosci));
    A_rozpoznanie = dodaj("A_rozpoznanie", QStringLiteral("Rozpoznanie"), 2, &TF_badanie::rozpoznanie,
                          w_grupie(&G_czynnosci));
    A_leki = dodaj("A_leki", QStringLiteral("Lekarstwa"), 3, &TF_badanie::leki, w_grupie(&G_czynnosci));
    A_skierowania = dodaj("A_skierowania", QStringLiteral("Dokumenty"), 4, &TF_badanie::skierowania,
                          w_grupie(&G_czynnosci));
    A_poprzednia = dodaj("A_poprzednia", QString(), 5, &TF_badanie::poprzednia, wolne);
    A_Next = dodaj("A_Next", QString(), 6, &TF_badanie::nastepna, wolne);
    A_last = dodaj("A_last", QStringLiteral("Ostatnia"), 7, &TF_badanie::ostatnia, wolne);
    A_P_Opis = akcje->add(
        QStringLiteral("A_P_Opis"), QStringLiteral("Opis"), 0, [this] { przenies(0); }, w_grupie(&G_kopiuj));
    A_P_rozpoznainie = akcje->add(
        QStringLiteral("A_P_rozpoznainie"), QStringLiteral("Rozpoznanie"), 0, [this] { przenies(1); },
        w_grupie(&G_kopiuj));
    A_P_leki = akcje->add(
        QStringLiteral("A_P_leki"), QStringLiteral("Leki"), 0, [this] { przenies(2); }, w_grupie(&G_kopiuj));
    // The copy actions are added with key 0 and get their shortcuts here, as they need Ctrl.
    // Ctrl+F1 to Ctrl+F3 run in the order of the types 0 to 2 given to przenies.
    A_P_Opis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    A_P_rozpoznainie->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    A_P_leki->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
    A_P_Opis->setToolTip(QStringLiteral("Przenieś opis"));
    A_P_rozpoznainie->setToolTip(QStringLiteral("Przenieś badane"));
    A_P_leki->setToolTip(QStringLiteral("Przenieś leki"));
    A_Wydruki = dodaj("A_Wydruki", QStringLiteral("Wydruki"), 12, &TF_badanie::wydruki, wolne);
    // "Zamknij tymczasowo": the open visit stays open. The button reads "Zamknij" and follows the
    // action's caption, so the longer one is its hint.
    A_zamknij = akcje->add(
        QStringLiteral("A_zamknij"), QStringLiteral("Zamknij"), 9, [this] { accept(); }, wolne);
    A_zamknij->setToolTip(QStringLiteral("Zamknij tymczasowo"));
    A_poprzednia->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    A_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
}

void TF_badanie::zbuduj_okno()
{
    resize(1100, 760);
    // The actions come first, since each przycisk call below binds a button to one of them.
    zbuduj_akcje();
    auto *lewa = new QVBoxLayout;
    G_wizyty = grupa(QStringLiteral(" Wizyty "), QStringLiteral("G_wizyty"));
    B_nowa_wizyta = przycisk(G_wizyty, A_nowa_wizyta, QStringLiteral("B_nowa_wizyta"));
    G_czynnosci = grupa(QStringLiteral(" Czynności: "), QStringLiteral("G_czynnosci"));
    przycisk(G_czynnosci, A_opis, QStringLiteral("B_opis"));
    przycisk(G_czynnosci, A_rozpoznanie, QStringLiteral("B_rozpoznanie"));
    przycisk(G_czynnosci, A_leki, QStringLiteral("B_leki"));
    przycisk(G_czynnosci, A_skierowania, QStringLiteral("B_skierowania"));
    G_historia = grupa(QStringLiteral(" Historia "), QStringLiteral("G_historia"));
    przycisk(G_historia, A_poprzednia, QStringLiteral("B_poprzednia"));
    B_Next = przycisk(G_historia, A_Next, QStringLiteral("B_Next"));
    B_last = przycisk(G_historia, A_last, QStringLiteral("B_last"));
    G_historia->setFixedHeight(wysokosc_historii);
    G_kopiuj = grupa(QStringLiteral(" Kopiuj: "), QStringLiteral("G_kopiuj"));
    przycisk(G_kopiuj, A_P_Opis, QStringLiteral("B_P_Opis"));
    przycisk(G_kopiuj, A_P_rozpoznainie, QStringLiteral("B_P_rozpoznainie"));
    przycisk(G_kopiuj, A_P_leki, QStringLiteral("B_P_leki"));
    G_podsumowanie = grupa(QStringLiteral(" Podsumowanie: "), QStringLiteral("G_podsumowanie"));
    przycisk(G_podsumowanie, A_Wydruki, QStringLiteral("B_Wydruki"));
    przycisk(G_podsumowanie, A_zamknij, QStringLiteral("B_zamknij"));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("Weryfikacja w systemie EWUŚ"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    SpeedButton1->setIconSize(QSize(32, 32));
    // Stays hidden until ustaw_grupy finds a visit in the list, as there is nobody to check
    // without one.
    SpeedButton1->hide();
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    l_ewus = new QLabel(QStringLiteral("Ewuś"), this);
    l_ewus->setObjectName(QStringLiteral("l_ewus"));
    // The label is kept for its text, which records the state of the check and is read back by
    // SpeedButton1Click.
    l_ewus->hide();

    for (QGroupBox *g : {G_wizyty, G_czynnosci, G_historia, G_kopiuj, G_podsumowanie})
        lewa->addWidget(g);
    lewa->addWidget(SpeedButton1, 0, Qt::AlignHCenter);
    lewa->addStretch(1);
    // Both groups need an open visit; ustaw_grupy shows one or the other once there is one.
    G_czynnosci->hide();
    G_kopiuj->hide();

    frxPreview1 = new report::PreviewWidget(this);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));

    auto *uklad = new QHBoxLayout(this);
    uklad->addLayout(lewa);
    uklad->addWidget(frxPreview1, 1);
}

// Gives 0 when the list is closed or has no current row. Callers take 0 as "no visit" and stop
// before opening a window or printing.
int TF_badanie::biezaca_wizyta() const
{
    if (!p_wizyty.isOpen() || p_wizyty.currentRow() < 0)
        return 0;
    return p_wizyty.field(QStringLiteral("ID_WIZYTA")).toInt();
}

// Without a current row it falls back on the patient the window was loaded for, so the card can
// still be loaded for a patient with no visits.
int TF_badanie::biezacy_pacjent() const
{
    if (!p_wizyty.isOpen() || p_wizyty.currentRow() < 0)
        return PACJENT_ID;
    return p_wizyty.field(QStringLiteral("PACJENT_ID")).toInt();
}

QString TF_badanie::biezacy_pesel() const
{
    if (!p_wizyty.isOpen() || p_wizyty.currentRow() < 0)
        return {};
    return p_wizyty.field(QStringLiteral("PESEL")).toString();
}

// Closes the list first so that the query runs again and picks up new or changed rows. PACJENT_ID
// must be set before the call. On false the list is not positioned, and the cursor helpers fall
// back on their values for no row.
bool TF_badanie::otworz_wizyty_na_ostatniej()
{
    p_wizyty.close();
    if (!core::otworz_z_parametrem(PACJENT_ID, p_wizyty))
        return false;
    p_wizyty.last();
    return true;
}

// Returns whether the list opened. The rest is carried out even when it did not, so the window is
// left in a consistent state with an empty card.
bool TF_badanie::zaladuj_dane(int ID_pacjent)
{
    NOWA_WIZYTA = 0;
    PACJENT_ID = ID_pacjent;
    const bool otwarte = otworz_wizyty_na_ostatniej();
    // Only the last visit is examined: if its state is NOWY, it becomes the open visit and the
    // button for a new one disappears. With visits 7 and 8, where 8 is NOWY, NOWA_WIZYTA becomes
    // 8.
    if (biezaca_wizyta() > 0 && p_wizyty.field(QStringLiteral("STAN")).toString() == QLatin1String("NOWY")) {
        NOWA_WIZYTA = biezaca_wizyta();
        G_wizyty->hide();
    }
    pokaz_karte_wizyty();
    // Must come after NOWA_WIZYTA is settled, because it returns at once when there is no open
    // visit.
    czytaj_ewus();
    if (NOWA_WIZYTA > 0)
        G_czynnosci->show();
    czytaj_osobe();
    ustaw_grupy();
    // The reading is recorded only when the list of visits really opened.
    if (otwarte)
        audit::zapisz_odczyt(ID_pacjent, audit::co::oknoWizyty);
    return otwarte;
}

void TF_badanie::czytaj_ewus()
{
    // Only a check of the open visit tells its state: rows of checks made without an open visit
    // (stored under visit 0) must not stop a later check.
    if (NOWA_WIZYTA <= 0)
        return;
    try {
        const auto q = core::Baza->select_baza(selectEwusInfo, {{QStringLiteral("WIZYTA"), NOWA_WIZYTA},
                                                                {QStringLiteral("PACJENT"), PACJENT_ID}});
        // The rows come newest first, so the first one is the current state. Without a row the
        // label keeps its text.
        if (!q->isEmpty())
            l_ewus->setText(QStringLiteral("EWUŚ - ") + q->field(0).toString());
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("l_ewus"), e.message(), nullptr);
    }
}

// Fills the account that uruchom_weryfikacje passes on. With no row, or after an error, osoba
// keeps what it had and the window goes on working.
void TF_badanie::czytaj_osobe()
{
    try {
        const auto q = core::Baza->select_baza(selectOsoba);
        if (q->isEmpty())
            return;
        osoba.AUserName = q->field(0).toString();
        osoba.APassword = core::odszyfruj_haslo(q->field(1).toString());
        osoba.AIdentyfikator = q->field(2).toString();
        osoba.ALekarz = q->field(3).toInt() == 1;
        osoba.AOddzialNFZ = q->field(4).toString();
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("osoba"), e.message(), nullptr);
    }
}

// Reloads the card for the visit under the cursor, so it must follow each move and each edit. A
// ReportError is reported here and does not reach the callers, whose remaining steps still run.
void TF_badanie::pokaz_karte_wizyty()
{
    const int wizyta = biezaca_wizyta();
    karta.zaladuj(biezacy_pacjent(), wizyta);
    // Without a visit the preview is emptied, otherwise the card shown before would stay on
    // screen.
    if (wizyta == 0) {
        frxPreview1->setReport({});
        return;
    }
    try {
        frxPreview1->setReport(karta.przygotuj());
    } catch (const report::ReportError &e) {
        core::zapisz_blad(QStringLiteral("frxReport1"), QString::fromUtf8(e.what()), nullptr);
    }
}

// A closed or empty list counts as the end too, so that ustaw_grupy then offers no way forward.
bool TF_badanie::na_koncu() const
{
    return !p_wizyty.isOpen() || p_wizyty.isEmpty() || p_wizyty.eof();
}

// Suppose visit 8 is open. At the end of the list the editing group is shown; on going back to
// visit 7 it gives way to the copying group, so edits go to the open visit and copies come from an
// earlier one. With no open visit neither group is touched, and at the end the buttons for moving
// forward are hidden.
void TF_badanie::ustaw_grupy()
{
    if (na_koncu()) {
        if (NOWA_WIZYTA > 0) {
            G_czynnosci->show();
            G_kopiuj->hide();
        } else {
            // The buttons follow their actions' visibility.
            A_Next->setVisible(false);
            A_last->setVisible(false);
            G_historia->setFixedHeight(wysokosc_historii_na_koncu);
        }
    } else {
        if (NOWA_WIZYTA > 0) {
            G_czynnosci->hide();
            G_kopiuj->show();
        }
        A_Next->setVisible(true);
        A_last->setVisible(true);
        G_historia->setFixedHeight(wysokosc_historii);
    }
    SpeedButton1->setVisible(p_wizyty.isOpen() && !p_wizyty.isEmpty());
    // Comes last because the action conditions read the visibility of the groups set above.
    akcje->refresh();
}

// The visit is written to the database at once, before anything is entered. Until the row is
// stored, each failure sets NOWA_WIZYTA back to 0, since other methods take any other value as a
// visit that exists.
void TF_badanie::nowa_wizyta()
{
    if (NOWA_WIZYTA != 0)
        return;
    // Blocks a second start while this one is running. wznow enables the action again only if no
    // visit was opened in the end.
    A_nowa_wizyta->setEnabled(false);
    const auto wznow = [this] { A_nowa_wizyta->setEnabled(NOWA_WIZYTA == 0); };
    try {
        NOWA_WIZYTA = core::Baza->Nowe_ID(11);
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_wizyty.objectName(), e.message(), &tr_wizyty);
        NOWA_WIZYTA = 0;
        wznow();
        return;
    }
    bool dopisana = false;
    try {
        // A list that does not open has said why; no visit is added then.
        if (p_wizyty.isOpen() || core::otworz_z_parametrem(PACJENT_ID, p_wizyty)) {
            // The id was drawn beforehand, so NOWA_WIZYTA and the row share the same number
            // without reading it back.
            p_wizyty.append();
            p_wizyty.setValue(QStringLiteral("PACJENT_ID"), PACJENT_ID);
            p_wizyty.setValue(QStringLiteral("PERSONEL_ID"), core::Baza->ID_login);
            p_wizyty.setValue(QStringLiteral("ID_WIZYTA"), NOWA_WIZYTA);
            dopisana = core::zapisz_rekord_wlasny(p_wizyty);
        }
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_wizyty.objectName(), e.message(), &tr_wizyty);
    }
    // Covers both an exception and a save that returned false. A row still being inserted has to
    // be cancelled, or the list would stay in edit mode.
    if (!dopisana) {
        if (p_wizyty.isOpen() && p_wizyty.state() != db::DataSet::State::Browse)
            p_wizyty.cancel();
        NOWA_WIZYTA = 0;
        wznow();
        return;
    }
    // The list is read again so that the cursor stands on the stored row; the check below takes
    // the patient's number from that row.
    otworz_wizyty_na_ostatniej();
    pokaz_karte_wizyty();
    // Stays false when the setting cannot be read, so no check is started on an unknown setting.
    bool automat = false;
    try {
        automat = core::czy_weryfikacja_ewus();
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("EWUS_DANE"), e.message(), nullptr);
    }
    if (automat)
        uruchom_weryfikacje();
    else
        l_ewus->setText(QStringLiteral("Weryfikacja wyłączona"));
    wznow();
    // Hidden before ustaw_grupy, whose refresh then finds the group gone and leaves the action for
    // a new visit unavailable.
    G_wizyty->hide();
    ustaw_grupy();
}

// The check itself is supplied through core::okna; when none is registered, nothing happens. The
// result comes back through zakonczona, which may be called after this method has returned.
void TF_badanie::uruchom_weryfikacje()
{
    const auto &weryfikacja = core::okna().weryfikacjaWizyty;
    if (!weryfikacja)
        return;
    core::ZlecenieWeryfikacji zlecenie;
    zlecenie.osoba = osoba;
    zlecenie.pesel = biezacy_pesel();
    zlecenie.pacjentId = biezacy_pacjent();
    zlecenie.wizytaId = NOWA_WIZYTA;
    // The transaction belongs to karta and is only lent, so it is valid no longer than this
    // window.
    zlecenie.transakcja = &karta.IBT_ewus;
    // The QPointer becomes null when the window is destroyed, so a result that arrives late is
    // dropped and does not reach a deleted object.
    zlecenie.zakonczona = [okno = QPointer<TF_badanie>(this)](const core::WynikWeryfikacjiWizyty &wynik) {
        if (okno)
            okno->zastosuj_weryfikacje(wynik);
    };
    weryfikacja(this, zlecenie);
}

// The two parts of the result are independent: an empty stan leaves the label alone, and the card
// is redrawn only when the result asks for it.
void TF_badanie::zastosuj_weryfikacje(const core::WynikWeryfikacjiWizyty &wynik)
{
    if (!wynik.stan.isEmpty())
        l_ewus->setText(wynik.stan);
    if (wynik.odswiez_karte)
        pokaz_karte_wizyty();
}

// Only a label that reads exactly as ubezpieczony stops a new check. After any other result, or
// none, the user may ask again.
void TF_badanie::SpeedButton1Click()
{
    if (l_ewus->text() == ubezpieczony) {
        core::komunikat(QStringLiteral("Weryfikacja dla tej wizyty już była przeprowadzona."),
                        QStringLiteral("I"));
        return;
    }
    uruchom_weryfikacje();
}

// Wraps each step through the history: the actions are suspended, the move is made, the groups are
// set, and a short pause follows. A call made while another is running returns at once, which
// matters because processEvents below can deliver further input.
void TF_badanie::ruch_w_historii(const std::function<void()> &ruch)
{
    if (wstrzymane)
        return;
    G_historia->setEnabled(false);
    wstrzymane = true;
    akcje->refresh();
    // Restores the window when the function is left, after processEvents or when ruch throws. The
    // refresh in it is needed because the one in ustaw_grupy still ran with wstrzymane set and
    // left the actions disabled.
    Wznowienie wznowienie{[this] {
        G_historia->setEnabled(true);
        wstrzymane = false;
        akcje->refresh();
    }};
    ruch();
    ustaw_grupy();
    pauza()(pauza_historii_ms);
    // Keys pressed during the move and the pause reach the window now, while its actions are still
    // suspended, and so are lost.
    QApplication::processEvents();
}

void TF_badanie::poprzednia()
{
    ruch_w_historii([this] {
        // The card is redrawn only if the cursor really moved, so at the first visit the step ends
        // without loading it again.
        if (p_wizyty.isOpen() && !p_wizyty.bof() && p_wizyty.prior())
            pokaz_karte_wizyty();
    });
}

void TF_badanie::nastepna()
{
    ruch_w_historii([this] {
        if (p_wizyty.isOpen() && !na_koncu() && p_wizyty.next())
            pokaz_karte_wizyty();
    });
}

void TF_badanie::ostatnia()
{
    ruch_w_historii([this] {
        // Reopens the list where a move to the end would do, so visits added or changed in the
        // meantime appear as well.
        otworz_wizyty_na_ostatniej();
        pokaz_karte_wizyty();
    });
}

void TF_badanie::opis()
{
    const int wizyta = biezaca_wizyta();
    if (wizyta == 0)
        return;
    bool zapisany = false;
    {
        // The inner block destroys the dialog, and whatever it holds, before the list is read
        // again.
        TF_opis okno(this);
        okno.zaladuj_dane(wizyta);
        zapisany = okno.exec() == QDialog::Accepted;
    }
    // A description that was not accepted changed nothing to show, so the reload is left out.
    // Reopening puts the cursor on the last visit, and the groups must follow.
    if (zapisany) {
        otworz_wizyty_na_ostatniej();
        pokaz_karte_wizyty();
        ustaw_grupy();
    }
}

void TF_badanie::rozpoznanie()
{
    const int wizyta = biezaca_wizyta();
    if (wizyta == 0)
        return;
    {
        // The window shows whatever its loading gave: a list that failed to open has said why.
        TF_rozpoznanie_wizyta okno(this);
        okno.zaladuj_dane(wizyta);
        okno.exec();
    }
    // Runs whatever the dialog returned, and goes through ruch_w_historii, so keys pressed
    // meanwhile are dropped as after any move.
    ostatnia();
}

void TF_badanie::leki()
{
    const int wizyta = biezaca_wizyta();
    const auto &okno = core::okna().lekiWizyty;
    // The drugs window is registered from elsewhere and may be absent. The list of visits is not
    // reopened afterwards; only the card is reloaded for the same visit.
    if (wizyta == 0 || !okno)
        return;
    okno(this, wizyta);
    pokaz_karte_wizyty();
}

void TF_badanie::skierowania()
{
    const int wizyta = biezaca_wizyta();
    const auto &okno = core::okna().dokumentyWizyty;
    if (wizyta == 0 || !okno)
        return;
    okno(this, wizyta);
    pokaz_karte_wizyty();
}

void TF_badanie::wydruki()
{
    if (biezaca_wizyta() == 0)
        return;
    try {
        // The printing is recorded only when drukuj returns true, with the patient and visit under
        // the cursor.
        if (karta.drukuj(this))
            audit::zapisz_odczyt(biezacy_pacjent(), audit::co::wydrukKartyWizyty,
                                 QStringLiteral("wizyta %1").arg(biezaca_wizyta()));
    } catch (const report::ReportError &e) {
        core::zapisz_blad(QStringLiteral("frxReport1"), QString::fromUtf8(e.what()), nullptr);
    }
    pokaz_karte_wizyty();
}

void TF_badanie::przenies(int typ)
{
    // Copying needs an open visit to copy into and an earlier visit on screen: without the first the
    // rows would go under visit 0, and copying the open visit onto itself would double its lists.
    const int viewed = biezaca_wizyta();
    if (NOWA_WIZYTA <= 0 || viewed == 0 || viewed == NOWA_WIZYTA)
        return;
    // With a single row there is no earlier visit to copy from.
    if (!p_wizyty.isOpen() || p_wizyty.rowCount() <= 1)
        return;
    // The cursor stays on the earlier visit, so several parts can be copied in a row. With 8 open
    // and 7 on screen, type 2 copies the drugs of 7 into 8. The result is ignored, since a failure
    // has already gone to the log.
    przenies_do_wizyty(viewed, typ);
}

// The caller must have checked both visits. Each copy is one transaction: it is committed whole or
// rolled back, and false means that a database error stopped it.
bool TF_badanie::przenies_do_wizyty(int idPoprzedniej, int typ)
{
    try {
        // Ends a transaction left active from earlier, so that start begins a new one and a later
        // rollback covers this copy alone.
        if (TR_dopisanie.isActive())
            TR_dopisanie.commit();
        TR_dopisanie.start();
        p_dodaj.param(QStringLiteral("ID_NOWA_WIZYTA")).setInt(NOWA_WIZYTA);
        p_dodaj.param(QStringLiteral("ID_POPRZEDNIA_WIZYTA")).setInt(idPoprzedniej);
        p_dodaj.param(QStringLiteral("TYP")).setInt(typ);
        p_dodaj.execute();
        TR_dopisanie.commit();
        return true;
    } catch (const db::DbError &e) {
        // Not shown, as a copy never is; the reason stays in the log.
        try {
            // The rollback may fail too, for example when the connection is lost. Its exception is
            // swallowed so that the first error, which is the real cause, still gets into the log.
            if (TR_dopisanie.isActive())
                TR_dopisanie.rollback();
        } catch (const std::exception &) {
        }
        core::dopisz_do_dziennika(QStringLiteral("p_dodaj"), e.message());
        return false;
    }
}

} // namespace kalvora::visits
