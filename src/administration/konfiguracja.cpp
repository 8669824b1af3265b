/*
 * Runs the configuration window, whose pages edit three data sets in one transaction of the
 * window's own, switch prescription numbering and start the exports. Entering a page goes through
 * ZakladkiChange: it closes what the first two pages held, puts the new page's row into edit mode
 * and lets its ZapisWiersza remember it. The save buttons write through that same object. Bound
 * edits work on the data set directly, while passwords and check boxes are copied by hand in both
 * directions. zaladuj_dane has to follow the constructor, which loads no row of the three sets
 * itself.
 */
#include "administration/konfiguracja.h"

#include "administration/eksport_pdf.h"
#include "administration/eksport_xml.h"
#include "appointments/godziny_pracy.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/okna.h"
#include "core/program_folder.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "eprescriptions/strona_e_recepty.h"
#include "insurance/lq_ewus.h"
#include "insurance/lq_ewus_settings.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/smooth_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvora::administration
{
namespace
{

// The values are tab positions, so they must follow the order of the addTab calls in the
// constructor. The two pages added after Eksport have no name here and fall to the default branch
// of ZakladkiChange.
enum Strona { Podstawowe = 0, Uzytkownik = 1, Ewus = 2, Recepty = 3, Eksport = 4 };

const QString selectNazwa = QStringLiteral(
    "SELECT a.ID_KALVORA_NAZWA, a.NAZWA, a.NIP, a.REGON, a.DATA_DODANIA, a.DATA_MODYFIKACJI, a.OSOBA_ID, "
    "a.STAN,a.LINIA1\nFROM KALVORA_NAZWA a");
// The server's clock stamps the change here. DATA_DODANIA and STAN are read by selectNazwa but not
// written back.
const QString modifyNazwa = QStringLiteral(
    "update KALVORA_NAZWA\nset\n  DATA_MODYFIKACJI = current_timestamp,\n  NAZWA = :NAZWA,\n  NIP = :NIP,\n"
    "  OSOBA_ID = :OSOBA_ID,\n  REGON = :REGON,\n  LINIA1 = :LINIA1\nwhere\n"
    "  ID_KALVORA_NAZWA = :OLD_ID_KALVORA_NAZWA");
// The member of staff logged in (the first one when nobody is, as a program without a login has it).
const QString selectPersonel = QStringLiteral(
    "SELECT a.ID_PERSONEL, a.ID_ZAKLAD_OPIEKI, a.NAZWA, a.NAZWISKO, a.IMIE, a.HASLO, a.NR_PRAWA_KOD, "
    "a.NR_PRAWA_WYKONYWANIA_ZAWODU, a.TYTUL, a.SPECJALISTA, a.STAN\nFROM PERSONEL a\n"
    "where a.ID_PERSONEL = :ID or :ID = 0\norder by a.ID_PERSONEL");
// ID_ZAKLAD_OPIEKI is read by selectPersonel but missing from this list, so a change to it would
// not be stored.
const QString modifyPersonel = QStringLiteral(
    "update PERSONEL\nset\n  HASLO = :HASLO,\n  IMIE = :IMIE,\n  NAZWA = :NAZWA,\n  NAZWISKO = :NAZWISKO,\n"
    "  NR_PRAWA_KOD = :NR_PRAWA_KOD,\n  NR_PRAWA_WYKONYWANIA_ZAWODU = :NR_PRAWA_WYKONYWANIA_ZAWODU,\n"
    "  SPECJALISTA = :SPECJALISTA,\n  STAN = :STAN,\n  TYTUL = :TYTUL\nwhere\n  ID_PERSONEL = "
    ":OLD_ID_PERSONEL");
const QString selectEwus = QStringLiteral(
    "SELECT a.ID_EWUS_DANE, a.UZYTKOWNIK, a.HASLO, a.ZAKLAD_OPIEKI, a.CZY_LEKARZ, a.KASA_CHORYCH_ID, "
    "a.DATA_MODYFIKACJI, a.OSOBA_ID, a.STAN, a.AUTOMAT\nFROM EWUS_DANE a");
const QString modifyEwus = QStringLiteral(
    "update EWUS_DANE\nset\n  CZY_LEKARZ = :CZY_LEKARZ,\n  DATA_MODYFIKACJI = :DATA_MODYFIKACJI,\n"
    "  HASLO = :HASLO,\n  KASA_CHORYCH_ID = :KASA_CHORYCH_ID,\n  OSOBA_ID = :OSOBA_ID,\n  STAN = :STAN,\n"
    "  UZYTKOWNIK = :UZYTKOWNIK,\n  ZAKLAD_OPIEKI = :ZAKLAD_OPIEKI,\n  AUTOMAT = :AUTOMAT\nwhere\n"
    "  ID_EWUS_DANE = :OLD_ID_EWUS_DANE");
const QString selectKasa = QStringLiteral("SELECT a.ID_KASA_CHORYCH, a.KOD, a.NAZWA, a.STAN,a. DOMYSLNY\n"
                                          "FROM SL_KASA_CHORYCH a\nwhere a.STAN = 'OK'\norder by a.KOD");

void pokaz(const QString &tekst)
{
    core::komunikat(tekst, QString());
}

// Opens the data set when it is closed and puts its first row into edit mode.
void otworz_do_edycji(db::DataSet &zapytanie)
{
    // Nothing is returned, so a caller that needs the row must check the state afterwards. A
    // failed open or an empty result leaves the set out of edit mode.
    if (!zapytanie.isOpen() && !core::otworz_zapytanie(zapytanie))
        return;
    // A set already in Edit or Insert is left alone, which keeps what has been typed.
    if (!zapytanie.isEmpty() && zapytanie.state() == db::DataSet::State::Browse)
        zapytanie.edit();
}

// A password shows as a row of "#", whatever the style's own mask.
void maskuj_haslo(QLineEdit *pole)
{
    pole->setEchoMode(QLineEdit::Password);
    // The style sheet property takes the mask as a character code, and 35 is "#".
    pole->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
}

bool edytowany(const db::DataSet &zapytanie)
{
    return zapytanie.state() == db::DataSet::State::Edit || zapytanie.state() == db::DataSet::State::Insert;
}

} // namespace

// The three edited sets share tran_nazwa_kalvora, so one rollback drops the pending changes of
// them all. The list of funds reads through the common IBTransaction1 instead. core::Baza must be
// set before the window is made, and the transaction has to be declared ahead of the sets that
// take it.
TF_konfiguracja::TF_konfiguracja(QWidget *parent)
    : QDialog(parent), tran_nazwa_kalvora(core::Baza->IB_Baza), p_nazwa_kalvora(tran_nazwa_kalvora, this),
      p_personel(tran_nazwa_kalvora, this), p_ewus(tran_nazwa_kalvora, this),
      p_kasa_chorych(core::Baza->IBTransaction1, this)
{
    setObjectName(QStringLiteral("F_konfiguracja"));
    setWindowTitle(QStringLiteral("Konfiguracja"));
    // Comes before the pages are built, so their widgets are bound to sets that already have their
    // SQL.
    przygotuj_zapytania();
    auto *layout = new QVBoxLayout(this);
    auto *naglowek = new QLabel(QStringLiteral("Konfiguracja"), this);
    QFont f = naglowek->font();
    f.setBold(true);
    f.setPointSize(14);
    naglowek->setFont(f);
    layout->addWidget(naglowek);
    Zakladki = new QTabWidget(this);
    Zakladki->setObjectName(QStringLiteral("Zakladki"));
    Zakladki->addTab(strona_podstawowe(), QStringLiteral("Podstawowe dane"));
    Zakladki->addTab(strona_uzytkownik(), QStringLiteral("Użytkownik systemu"));
    Zakladki->addTab(strona_ewus(), QStringLiteral("EWUŚ"));
    Zakladki->addTab(strona_recepty(), QStringLiteral("Recepty"));
    Zakladki->addTab(strona_eksport(), QStringLiteral("Export danych"));
    Zakladki->addTab(new appointments::TF_godziny_pracy(this), QStringLiteral("Terminarz"));
    // The e-prescriptions' own page, last so that the pages before it keep their places.
    auto *eRecepta = new eprescriptions::StronaERecepty(Zakladki);
    eRecepta->zaladuj();
    Zakladki->addTab(eRecepta, QStringLiteral("e-Recepta"));
    layout->addWidget(Zakladki);
    // Connected only after the tabs are added. Adding the first tab already emits currentChanged,
    // and ZakladkiChange would then use zapis_nazwy before przygotuj_zapisy has made it.
    connect(Zakladki, &QTabWidget::currentChanged, this, &TF_konfiguracja::ZakladkiChange);
    // Every tab stands whole side by side, none behind scroll arrows: the window keeps its 489 pixels
    // while the tabs fit in them and grows just enough when they do not.
    Zakladki->setUsesScrollButtons(false);
    Zakladki->setElideMode(Qt::ElideNone);
    // Set before the width is measured, because the padding counts in the tab bar's size hint.
    Zakladki->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 6px; }"));
    const QMargins marginesy = layout->contentsMargins();
    const int zakladkiSzerokosc =
        Zakladki->tabBar()->sizeHint().width() + marginesy.left() + marginesy.right() + 2;
    // With a tab bar of 520 and margins of 11 on each side the sum is 544, and the window takes
    // that width. With a bar of 400 the sum is 424 and the width stays 489.
    setFixedSize(qMax(489, zakladkiSzerokosc), 407);
    przygotuj_zapisy();
}

void TF_konfiguracja::przygotuj_zapisy()
{
    // Builds the save object of one data set. The set is captured by reference, which works
    // because the callers pass members of this window and not locals.
    const auto zapis = [this](db::DataSet &zapytanie, const char *klucz, QHash<QString, QString> podpisy,
                              std::function<void()> po_odczycie) {
        core::ZapisWiersza::Ustawienia u;
        u.klucz = QLatin1String(klucz);
        // The argument is ignored, since each set edits its first row. The final state check turns
        // an empty result into false, as otworz_do_edycji itself reports nothing.
        u.otworz = [&zapytanie](int) {
            if (!core::otworz_zapytanie(zapytanie))
                return false;
            otworz_do_edycji(zapytanie);
            return zapytanie.state() == db::DataSet::State::Edit;
        };
        u.podpisy = std::move(podpisy);
        // None of these columns has an edit on the pages.
        u.pomijane = {QStringLiteral("DATA_MODYFIKACJI"), QStringLiteral("OSOBA_ID"),
                      QStringLiteral("DATA_DODANIA")};
        // A password, even enciphered or digested, is never shown.
        u.tekst = [](const QString &pole, const QVariant &wartosc) {
            // Only null reads as "(puste)". An empty text that is not null still reads as
            // "(zmienione)".
            if (pole == QLatin1String("HASLO"))
                return wartosc.isNull() ? QStringLiteral("(puste)") : QStringLiteral("(zmienione)");
            return QString();
        };
        u.po_odczycie = std::move(po_odczycie);
        return std::make_unique<core::ZapisWiersza>(zapytanie, std::move(u));
    };
    // The last argument is empty because the bound edits need no copying by hand after a read.
    zapis_nazwy = zapis(p_nazwa_kalvora, "ID_KALVORA_NAZWA",
                        {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                         {QStringLiteral("NIP"), QStringLiteral("NIP")},
                         {QStringLiteral("REGON"), QStringLiteral("Regon")},
                         {QStringLiteral("LINIA1"), QStringLiteral("Miejscowość")}},
                        {});
    // HASLO holds a digest that cannot be turned back into a password, so nothing is copied into
    // the password fields here either.
    zapis_personelu = zapis(p_personel, "ID_PERSONEL",
                            {{QStringLiteral("IMIE"), QStringLiteral("Imię")},
                             {QStringLiteral("NAZWA"), QStringLiteral("Login")},
                             {QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko")},
                             {QStringLiteral("NR_PRAWA_KOD"), QStringLiteral("Nr prawa")},
                             {QStringLiteral("HASLO"), QStringLiteral("Hasło")}},
                            {});
    zapis_ewus = zapis(p_ewus, "ID_EWUS_DANE",
                       {{QStringLiteral("UZYTKOWNIK"), QStringLiteral("Login")},
                        {QStringLiteral("HASLO"), QStringLiteral("Hasło")},
                        {QStringLiteral("ZAKLAD_OPIEKI"), QStringLiteral("Kod personelu")},
                        {QStringLiteral("CZY_LEKARZ"), QStringLiteral("Czy lekarz")},
                        {QStringLiteral("KASA_CHORYCH_ID"), QStringLiteral("Oddział NFZ")},
                        {QStringLiteral("AUTOMAT"), QStringLiteral("Weryfikacja automatyczna")}},
                       [this] {
                           // The check boxes and the password are not bound to p_ewus, so they are
                           // filled by hand. The Ewus branch of ZakladkiChange makes the same
                           // copies, and a new unbound field needs adding in both places and in
                           // AdvSmoothButton5Click.
                           CHK_lekarz->setChecked(p_ewus.field(QStringLiteral("CZY_LEKARZ")).toInt() == 1);
                           CHK_AUTOMAT->setChecked(p_ewus.field(QStringLiteral("AUTOMAT")).toInt() == 1);
                           const QString haslo = p_ewus.field(QStringLiteral("HASLO")).toString();
                           // An empty column means no password is stored, so it is not passed to
                           // the decryption.
                           E_haslo_3->setText(haslo.isEmpty() ? QString() : core::odszyfruj_haslo(haslo));
                       });
}

// The row goes into edit mode first, so that zapamietaj sees it as opened and before the user
// changes anything.
void TF_konfiguracja::otworz_wiersz(db::DataSet &zapytanie, core::ZapisWiersza &zapis)
{
    otworz_do_edycji(zapytanie);
    zapis.zapamietaj();
}

TF_konfiguracja::~TF_konfiguracja()
{
    // What the pages were editing is dropped with the window, as "Zamknij" drops it.
    try {
        // The body runs before the members are destroyed, so the data sets still exist during the
        // rollback. An exception leaving a destructor would end the program, hence the catch that
        // only logs.
        if (tran_nazwa_kalvora.isActive())
            tran_nazwa_kalvora.rollback();
    } catch (const std::exception &e) {
        core::zapisz_w_dzienniku(QStringLiteral("tran_nazwa_kalvora"), core::tresc_wyjatku(e));
    }
}

void TF_konfiguracja::przygotuj_zapytania()
{
    p_nazwa_kalvora.setObjectName(QStringLiteral("p_nazwa_kalvora"));
    p_nazwa_kalvora.setSelectSql(selectNazwa);
    p_nazwa_kalvora.setModifySql(modifyNazwa);
    p_personel.setObjectName(QStringLiteral("p_personel"));
    p_personel.setSelectSql(selectPersonel);
    p_personel.setModifySql(modifyPersonel);
    // With ID_login 7 the query returns just row 7. With 0 the condition ":ID = 0" holds for every
    // row, and the ordering makes the lowest ID the one that is edited.
    p_personel.setParam(QStringLiteral("ID"), core::Baza ? core::Baza->ID_login : 0);
    p_ewus.setObjectName(QStringLiteral("p_ewus"));
    p_ewus.setSelectSql(selectEwus);
    p_ewus.setModifySql(modifyEwus);
    p_kasa_chorych.setObjectName(QStringLiteral("p_kasa_chorych"));
    p_kasa_chorych.setSelectSql(selectKasa);
}

// The edits are bound to p_nazwa_kalvora here but show a row only once ZakladkiChange opens the
// set.
QWidget *TF_konfiguracja::strona_podstawowe()
{
    auto *strona = new QWidget(this);
    auto *l = new QVBoxLayout(strona);
    auto *nazwa = new QGroupBox(QStringLiteral(" Nazwa kalvora "), strona);
    auto *ln = new QVBoxLayout(nazwa);
    DBMemo1 = new widgets::BoundMemo(nazwa);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->bind(&p_nazwa_kalvora, QStringLiteral("NAZWA"));
    DBMemo1->setMaxLength(500);
    // Sends the memo's key presses through eventFilter, which limits the number of lines.
    DBMemo1->installEventFilter(this);
    ln->addWidget(DBMemo1);
    l->addWidget(nazwa);
    auto *pozostale = new QGroupBox(QStringLiteral(" Pozostałe dane "), strona);
    auto *form = new QFormLayout(pozostale);
    E_regon = new widgets::BoundLineEdit(pozostale);
    E_regon->setObjectName(QStringLiteral("E_regon"));
    E_regon->bind(&p_nazwa_kalvora, QStringLiteral("REGON"));
    DBAdvEdit2 = new widgets::BoundLineEdit(pozostale);
    DBAdvEdit2->setObjectName(QStringLiteral("DBAdvEdit2"));
    DBAdvEdit2->bind(&p_nazwa_kalvora, QStringLiteral("LINIA1"));
    form->addRow(QStringLiteral("Regon"), E_regon);
    form->addRow(QStringLiteral("Miejscowość:"), DBAdvEdit2);
    l->addWidget(pozostale);
    AdvSmoothButton1 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton1"), QStringLiteral("Zapisz"), strona);
    connect(AdvSmoothButton1, &QAbstractButton::clicked, this, &TF_konfiguracja::AdvSmoothButton1Click);
    l->addWidget(AdvSmoothButton1, 0, Qt::AlignRight);
    return strona;
}

QWidget *TF_konfiguracja::strona_uzytkownik()
{
    auto *strona = new QWidget(this);
    auto *l = new QVBoxLayout(strona);
    auto *dane = new QGroupBox(QStringLiteral(" Dane podstawowe "), strona);
    auto *form = new QFormLayout(dane);
    // Takes the member pointer by reference, so one call creates the edit, stores it, binds it to
    // a staff column and adds its row to the form.
    auto pole = [&](widgets::BoundLineEdit *&e, const char *nazwa, const char *kolumna,
                    const QString &etykieta) {
        e = new widgets::BoundLineEdit(dane);
        e->setObjectName(QLatin1String(nazwa));
        e->bind(&p_personel, QLatin1String(kolumna));
        form->addRow(etykieta, e);
    };
    pole(E_imie, "E_imie", "IMIE", QStringLiteral("Imię"));
    pole(E_login, "E_login", "NAZWA", QStringLiteral("Login"));
    pole(E_nazwisko, "E_nazwisko", "NAZWISKO", QStringLiteral("Nazwisko"));
    pole(E_nr_prawa, "E_nr_prawa", "NR_PRAWA_KOD", QStringLiteral("Nr prawa"));
    l->addWidget(dane);
    auto *haslo = new QGroupBox(QStringLiteral(" Hasło "), strona);
    auto *fh = new QFormLayout(haslo);
    // Plain edits, not bound ones: what is typed must be compared and digested before it may reach
    // HASLO. AdvSmoothButton2Click does that.
    E_haslo1 = new QLineEdit(haslo);
    E_haslo1->setObjectName(QStringLiteral("E_haslo1"));
    E_haslo2 = new QLineEdit(haslo);
    E_haslo2->setObjectName(QStringLiteral("E_haslo2"));
    for (QLineEdit *e : {E_haslo1, E_haslo2})
        maskuj_haslo(e);
    fh->addRow(QStringLiteral("Hasło:"), E_haslo1);
    fh->addRow(QStringLiteral("Powtórzone"), E_haslo2);
    l->addWidget(haslo);
    AdvSmoothButton2 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton2"), QStringLiteral("Zapisz"), strona);
    connect(AdvSmoothButton2, &QAbstractButton::clicked, this, &TF_konfiguracja::AdvSmoothButton2Click);
    l->addWidget(AdvSmoothButton2, 0, Qt::AlignRight);
    // Opening the staff row empties both password fields.
    connect(&p_personel, &db::DataSet::stateChanged, this, [this](db::DataSet::State s) {
        if (s == db::DataSet::State::Browse && !edytowany(p_personel)) {
            E_haslo1->clear();
            E_haslo2->clear();
        }
    });
    return strona;
}

QWidget *TF_konfiguracja::strona_ewus()
{
    auto *strona = new QWidget(this);
    auto *l = new QVBoxLayout(strona);
    auto *dane = new QGroupBox(QStringLiteral(" Dane do systemu Ewuś"), strona);
    auto *form = new QFormLayout(dane);
    E_Ewus_login = new widgets::BoundLineEdit(dane);
    E_Ewus_login->setObjectName(QStringLiteral("E_Ewus_login"));
    E_Ewus_login->bind(&p_ewus, QStringLiteral("UZYTKOWNIK"));
    // Not bound, because the column holds cipher text. The plain password exists in the edit alone
    // and is enciphered again on saving.
    E_haslo_3 = new QLineEdit(dane);
    E_haslo_3->setObjectName(QStringLiteral("E_haslo_3"));
    maskuj_haslo(E_haslo_3);
    E_Ewus_zaklad = new widgets::BoundLineEdit(dane);
    E_Ewus_zaklad->setObjectName(QStringLiteral("E_Ewus_zaklad"));
    E_Ewus_zaklad->bind(&p_ewus, QStringLiteral("ZAKLAD_OPIEKI"));
    CHK_lekarz = new QCheckBox(QStringLiteral("Czy lekarz"), dane);
    CHK_lekarz->setObjectName(QStringLiteral("CHK_lekarz"));
    JvDBLookupCombo4 = new widgets::LookupCombo(dane);
    JvDBLookupCombo4->setObjectName(QStringLiteral("JvDBLookupCombo4"));
    // Two sets meet in this combo: the list comes from p_kasa_chorych, shown as code and name,
    // while the chosen ID is kept in KASA_CHORYCH_ID of p_ewus.
    JvDBLookupCombo4->setListSource(&p_kasa_chorych, QStringLiteral("ID_KASA_CHORYCH"),
                                    {QStringLiteral("KOD"), QStringLiteral("NAZWA")});
    JvDBLookupCombo4->bind(&p_ewus, QStringLiteral("KASA_CHORYCH_ID"));
    JvDBLookupCombo4->setDropDownRows(10);
    CHK_AUTOMAT = new QCheckBox(QStringLiteral("Weryfikacja włączona"), dane);
    CHK_AUTOMAT->setObjectName(QStringLiteral("CHK_AUTOMAT"));
    form->addRow(QStringLiteral("Login"), E_Ewus_login);
    form->addRow(QStringLiteral("Hasło"), E_haslo_3);
    form->addRow(QStringLiteral("Kod personelu"), E_Ewus_zaklad);
    form->addRow(CHK_lekarz);
    form->addRow(QStringLiteral("Oddział NFZ"), JvDBLookupCombo4);
    form->addRow(CHK_AUTOMAT);
    l->addWidget(dane);
    AdvSmoothButton5 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton5"), QStringLiteral("Zapisz"), strona);
    connect(AdvSmoothButton5, &QAbstractButton::clicked, this, &TF_konfiguracja::AdvSmoothButton5Click);
    l->addWidget(AdvSmoothButton5, 0, Qt::AlignRight);
    return strona;
}

QWidget *TF_konfiguracja::strona_recepty()
{
    auto *strona = new QWidget(this);
    auto *l = new QVBoxLayout(strona);
    auto *grupa = new QGroupBox(QStringLiteral(" Recepty "), strona);
    auto *lg = new QVBoxLayout(grupa);
    AdvOfficeCheckBox1 = new QCheckBox(QStringLiteral("Recepty numerowane"), grupa);
    AdvOfficeCheckBox1->setObjectName(QStringLiteral("AdvOfficeCheckBox1"));
    AdvSmoothButton3 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton3"), QStringLiteral("Recepty"), grupa);
    lg->addWidget(AdvOfficeCheckBox1);
    lg->addWidget(AdvSmoothButton3);
    l->addWidget(grupa);
    l->addStretch();
    AdvSmoothButton6 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton6"), QStringLiteral("Zamknij"), strona);
    l->addWidget(AdvSmoothButton6, 0, Qt::AlignRight);
    // Uses clicked and not toggled, because ZakladkiChange calls setChecked when it loads the
    // page. toggled would fire then and write the value back to the database.
    connect(AdvOfficeCheckBox1, &QCheckBox::clicked, this, &TF_konfiguracja::AdvOfficeCheckBox1Click);
    connect(AdvSmoothButton3, &QAbstractButton::clicked, this, &TF_konfiguracja::AdvSmoothButton3Click);
    connect(AdvSmoothButton6, &QAbstractButton::clicked, this, &QDialog::close);
    return strona;
}

QWidget *TF_konfiguracja::strona_eksport()
{
    auto *strona = new QWidget(this);
    auto *l = new QVBoxLayout(strona);
    Label1 = new QLabel(QStringLiteral("Export danych do plików XML"), strona);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The duzy callback of postep_eksportu moves this bar, and maly moves the one below.
    ProgressBar1 = new QProgressBar(strona);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar2 = new QProgressBar(strona);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    l->addWidget(Label1);
    l->addWidget(ProgressBar1);
    l->addWidget(ProgressBar2);
    AdvSmoothButton4 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton4"), QStringLiteral("Export XML"), strona);
    AdvSmoothButton9 = core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton9"),
                                                QStringLiteral("Export PDF - wizyty"), strona);
    AdvSmoothButton7 =
        core::przycisk_z_napisem(QStringLiteral("AdvSmoothButton7"), QStringLiteral("Zamknij"), strona);
    for (QWidget *b : {static_cast<QWidget *>(AdvSmoothButton4), static_cast<QWidget *>(AdvSmoothButton9),
                       static_cast<QWidget *>(AdvSmoothButton7)})
        l->addWidget(b);
    l->addStretch();
    connect(AdvSmoothButton4, &QAbstractButton::clicked, this, &TF_konfiguracja::AdvSmoothButton4Click);
    connect(AdvSmoothButton9, &QAbstractButton::clicked, this, &TF_konfiguracja::AdvSmoothButton9Click);
    connect(AdvSmoothButton7, &QAbstractButton::clicked, this, &QDialog::close);
    return strona;
}

bool TF_konfiguracja::zaladuj_dane()
{
    // Setting the index a tab widget already has emits no signal, so the first page is then loaded
    // by a direct call. From another page, say 2, setCurrentIndex(0) emits currentChanged and
    // ZakladkiChange runs through the connection.
    if (Zakladki->currentIndex() == Podstawowe)
        ZakladkiChange(Podstawowe);
    else
        Zakladki->setCurrentIndex(Podstawowe);
    // Says nothing about the row: the result is true even when the set could not be opened.
    return true;
}

// Closing makes the next visit read the row anew, since otworz_do_edycji opens only a closed set.
// p_ewus is not closed here and stays open when its page is left.
void TF_konfiguracja::zamknij_strone(int strona)
{
    if (strona == Podstawowe)
        p_nazwa_kalvora.close();
    else if (strona == Uzytkownik)
        p_personel.close();
}

void TF_konfiguracja::ZakladkiChange(int strona)
{
    // zaladuj_dane may call this for the page already showing, and that page must not be closed
    // under the user.
    if (m_strona != strona)
        zamknij_strone(m_strona);
    m_strona = strona;
    switch (strona) {
    case Podstawowe:
        otworz_wiersz(p_nazwa_kalvora, *zapis_nazwy);
        break;
    case Uzytkownik:
        // When the staff set is still open the page is only being shown again, so a password being
        // typed is kept.
        if (!p_personel.isOpen()) {
            E_haslo1->clear();
            E_haslo2->clear();
        }
        otworz_wiersz(p_personel, *zapis_personelu);
        break;
    case Ewus: {
        if (!p_kasa_chorych.isOpen())
            (void)core::otworz_zapytanie(p_kasa_chorych);
        if (core::otworz_zapytanie(p_ewus)) {
            (void)core::otworz_zapytanie(p_kasa_chorych);
            // The list is reloaded once the funds have been opened and before the account's row
            // goes into edit mode, so the combo has its entries by then.
            JvDBLookupCombo4->reloadList();
            otworz_wiersz(p_ewus, *zapis_ewus);
        }
        // Fields are read only when there is a row. Without one both boxes are cleared and the
        // password is empty, so nothing from an earlier visit remains.
        const bool jest = p_ewus.isOpen() && !p_ewus.isEmpty();
        CHK_lekarz->setChecked(jest && p_ewus.field(QStringLiteral("CZY_LEKARZ")).toInt() == 1);
        CHK_AUTOMAT->setChecked(jest && p_ewus.field(QStringLiteral("AUTOMAT")).toInt() == 1);
        const QString haslo = jest ? p_ewus.field(QStringLiteral("HASLO")).toString() : QString();
        E_haslo_3->setText(haslo.isEmpty() ? QString() : core::odszyfruj_haslo(haslo));
        break;
    }
    case Recepty: {
        // Stays false when the setting cannot be read. The page then opens with the box unchecked
        // and the button hidden, and the error is recorded.
        bool numerowane = false;
        try {
            numerowane = core::czy_recepty_numerowane();
        } catch (const std::exception &e) {
            core::zapisz_blad(QStringLiteral("czy_recepty_numerowane"), core::tresc_wyjatku(e), nullptr);
        }
        AdvOfficeCheckBox1->setChecked(numerowane);
        AdvSmoothButton3->setVisible(numerowane);
        break;
    }
    // The export, schedule and e-prescription pages use none of the data sets opened here.
    default:
        break;
    }
}

bool TF_konfiguracja::eventFilter(QObject *obiekt, QEvent *zdarzenie)
{
    // The name block holds at most six lines: past that only Backspace is let through.
    if (obiekt == DBMemo1 && zdarzenie->type() == QEvent::KeyPress) {
        const auto *klawisz = static_cast<QKeyEvent *>(zdarzenie);
        // Blocks are paragraphs, so a long line that merely wraps counts once. Returning true
        // keeps the key from reaching the memo.
        if (klawisz->key() != Qt::Key_Backspace && DBMemo1->document()->blockCount() > 6)
            return true;
    }
    return QDialog::eventFilter(obiekt, zdarzenie);
}

void TF_konfiguracja::AdvSmoothButton1Click()
{
    // With no row in edit mode there is nothing to save, and the button only closes the window.
    if (edytowany(p_nazwa_kalvora)) {
        if (!zapis_nazwy->zapisz())
            return; // shown; what was typed stays for another try
        (void)core::otworz_zapytanie(p_nazwa_kalvora);
    }
    close();
}

void TF_konfiguracja::AdvSmoothButton2Click()
{
    // An empty first field means the password is to stay, so HASLO is not touched and only the
    // other columns are saved.
    if (!E_haslo1->text().isEmpty()) {
        if (E_haslo1->text() != E_haslo2->text()) {
            pokaz(QStringLiteral("Różne hasła !"));
        } else {
            if (!edytowany(p_personel))
                otworz_wiersz(p_personel, *zapis_personelu);
            if (edytowany(p_personel))
                p_personel.setValue(QStringLiteral("HASLO"), core::hashStaffPassword(E_haslo1->text()));
        }
    }
    if (edytowany(p_personel)) {
        // On failure the window stays open with the typed values still in the set.
        if (!zapis_personelu->zapisz())
            return;
        // Reads the saved row again and remembers it as the new starting point. close() by itself
        // only hides a dialog, so the window may be shown again with this row.
        if (core::otworz_zapytanie(p_personel))
            otworz_wiersz(p_personel, *zapis_personelu);
    }
    close();
}

void TF_konfiguracja::AdvSmoothButton5Click()
{
    // The page edits an existing account and does not create one. Without a row the button does
    // nothing.
    if (!p_ewus.isOpen() || p_ewus.isEmpty())
        return;
    // Values can be set only on a row in edit mode, and an earlier step may have left the set
    // merely open.
    if (!edytowany(p_ewus))
        p_ewus.edit();
    // The boxes are not bound, so their state enters the row here, as 1 or 0, before saving.
    p_ewus.setValue(QStringLiteral("CZY_LEKARZ"), CHK_lekarz->isChecked() ? 1 : 0);
    p_ewus.setValue(QStringLiteral("AUTOMAT"), CHK_AUTOMAT->isChecked() ? 1 : 0);
    // The stored cipher text stays when the password is the same, so that only a real change counts.
    const QString zapisane = p_ewus.field(QStringLiteral("HASLO")).toString();
    // With nothing stored, any typed text counts as a change and an empty field does not. With
    // "abc" stored, typing "abc" leaves the column alone, while "abd" or an empty field is
    // enciphered and set.
    if (zapisane.isEmpty() ? !E_haslo_3->text().isEmpty()
                           : core::odszyfruj_haslo(zapisane) != E_haslo_3->text())
        p_ewus.setValue(QStringLiteral("HASLO"), core::szyfruj_haslo(E_haslo_3->text()));
    // The account is saved before the login is tried, so a refused login does not undo the change.
    if (!zapis_ewus->zapisz())
        return;
    if (core::otworz_zapytanie(p_ewus))
        otworz_wiersz(p_ewus, *zapis_ewus);

    // The login data come from the row read back and not from the edits, so the test covers what
    // is really stored.
    const QString uzytkownik = p_ewus.field(QStringLiteral("UZYTKOWNIK")).toString();
    const QString haslo = core::odszyfruj_haslo(p_ewus.field(QStringLiteral("HASLO")).toString());
    const QString zaklad = p_ewus.field(QStringLiteral("ZAKLAD_OPIEKI")).toString();
    QString kod;
    const QVariant kasa = p_ewus.field(QStringLiteral("KASA_CHORYCH_ID")).toVariant();
    // locate also moves the list to the matching fund, and KOD is then read from that row.
    // selectKasa returns only funds with STAN 'OK', so an account pointing to any other leaves kod
    // empty.
    if (p_kasa_chorych.locate(QStringLiteral("ID_KASA_CHORYCH"), kasa))
        kod = p_kasa_chorych.field(QStringLiteral("KOD")).toString();

    // The account logs in as the stored "Czy lekarz" says, as the check during a visit does.
    const bool lekarz = p_ewus.field(QStringLiteral("CZY_LEKARZ")).toInt() == 1;
    QString blad;
    // This kind stands when an exception prevents the client from giving its own.
    TEwusError::Rodzaj rodzaj = TEwusError::Rodzaj::Inny;
    bool zalogowany = false;
    try {
        // Made inside the try, so a failure to read the settings ends in the same message as a
        // failed login. The decryption function is handed over for readEwusSettings to use.
        Tlq_eWUS klient(readEwusSettings(core::sciezka_setup_ini(), core::odszyfruj_haslo));
        zalogowany = klient.Login(uzytkownik, haslo, zaklad, lekarz, kod);
        if (zalogowany) {
            // The login was only a test, so the session is ended at once.
            klient.Logout();
        } else {
            blad = klient.LoginErrMsg();
            rodzaj = klient.LoginErrRodzaj();
        }
    } catch (const std::exception &e) {
        blad = core::tresc_wyjatku(e);
    }
    // The window closes only after a successful login. Otherwise it stays open so that the data
    // can be corrected and tried again.
    if (zalogowany) {
        pokaz(QStringLiteral("OK - nawiązane połączenie z systemem Ewuś."));
        close();
    } else {
        // The user reads the reason in Polish; the exchange's own words go to error.txt.
        if (!blad.isEmpty())
            core::zapisz_w_dzienniku(QStringLiteral("Tlq_eWUS"), blad);
        pokaz(opis_bledu_ewus(rodzaj, blad));
    }
}

void TF_konfiguracja::AdvOfficeCheckBox1Click()
{
    // clicked arrives after the box has changed, so this is the new state.
    const bool numerowane = AdvOfficeCheckBox1->isChecked();
    AdvSmoothButton3->setVisible(numerowane);
    // Stored at once as "T" or "N", since this page has no save button.
    core::Baza->zapisz_do_bazy(
        QStringLiteral("update KONFIGURACJA_RECEPTY set wartosc = :WARTOSC WHERE OBIEKT = 3"),
        {{QStringLiteral("WARTOSC"), numerowane ? QStringLiteral("T") : QStringLiteral("N")}});
}

void TF_konfiguracja::AdvSmoothButton3Click()
{
    // The pool window is reached through a hook that may be unset, and then the button does
    // nothing.
    if (core::okna().pulaRecept)
        core::okna().pulaRecept(this);
}

// The exports run in the window's own thread and let events through while they work. With the
// buttons enabled, a click could start a second export inside the first.
void TF_konfiguracja::blokuj_eksport(bool trwa)
{
    AdvSmoothButton4->setEnabled(!trwa);
    AdvSmoothButton9->setEnabled(!trwa);
}

// Makes the callbacks through which an export reports to this window. They capture this, so the
// result must not outlive the window. coIle is used as a divisor and must be above zero.
Postep TF_konfiguracja::postep_eksportu(int coIle)
{
    Postep postep;
    postep.etykieta = [this](const QString &t) {
        Label1->setText(t);
        QApplication::processEvents();
    };
    postep.duzy = [this](int v, int max) {
        // The maximum goes first, because a progress bar ignores a value outside its current
        // range.
        ProgressBar1->setMaximum(max);
        ProgressBar1->setValue(v);
        QApplication::processEvents();
    };
    postep.maly = [this, coIle](int v, int max) {
        if (ProgressBar2->maximum() != max)
            ProgressBar2->setMaximum(max);
        ProgressBar2->setValue(v);
        // With coIle 64 and 150 rows, events are handled at 0, 64, 128 and 150. The second
        // condition makes sure the final state is painted even when the count is no multiple of
        // coIle.
        if (v % coIle == 0 || v == max)
            QApplication::processEvents();
    };
    return postep;
}

void TF_konfiguracja::AdvSmoothButton4Click()
{
    const QString katalog = core::programFile(QStringLiteral("XML"));
    // Returns before the buttons are blocked, so there is nothing to restore.
    if (!core::utworz_katalog(katalog))
        return;
    blokuj_eksport(true);
    // Rows come fast: the window repaints after every 64th.
    const Postep postep = postep_eksportu(64);
    QString blad;
    // The first callback records each table that could not be read, and the run goes on. ok can
    // therefore be true although some tables are missing from the folder; blad is filled when a
    // run is broken off.
    const bool ok = eksportuj_xml(
        core::Baza->IB_Baza, katalog, postep,
        [](const QString &tabela, const QString &powod) {
            core::zapisz_blad(QStringLiteral("p_export ") + tabela, powod, nullptr);
        },
        &blad);
    blokuj_eksport(false);
    if (!ok) {
        core::zapisz_w_dzienniku(QStringLiteral("p_export"), blad);
        core::komunikat(blad, QStringLiteral("E"));
    }
}

void TF_konfiguracja::AdvSmoothButton9Click()
{
    const QString katalog = core::programFile(QStringLiteral("PDF"));
    blokuj_eksport(true);
    // With 1 the window is refreshed at every step and not at every 64th.
    const Postep postep = postep_eksportu(1);
    const WynikEksportuPdf wynik = eksportuj_pdf(core::Baza->IB_Baza, katalog, postep);
    blokuj_eksport(false);
    // The bars go back to rest whatever the end: a full bar would read as work still to be seen.
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    // The user gets a fixed message, while the actual reason goes to the log. The early return
    // keeps the closing label and the summary for successful runs.
    if (!wynik.ok) {
        core::zapisz_w_dzienniku(QStringLiteral("eksport PDF"), wynik.powod);
        core::komunikat(QStringLiteral("Nie można zapisać pliku."), QStringLiteral("O"));
        return;
    }
    Label1->setText(QStringLiteral("Export zakończony."));
    // The path is filled in last, so a percent sign followed by a digit in a folder name is not
    // taken for a placeholder by a later arg.
    core::komunikat(QStringLiteral("Export PDF zakończony: %1 plików (%2 stron) w folderze %3")
                        .arg(wynik.plikow)
                        .arg(wynik.stron)
                        .arg(QDir::toNativeSeparators(katalog)),
                    QStringLiteral("I"));
}

} // namespace kalvora::administration
