/*
 * Adds or edits one row of LEKI in a modal dialog. The caller runs zaladuj_dane, then exec(), and
 * after Accepted reads NOWY_ID and NAZWA. The line edits are bound to columns of p_lek, but the
 * reimbursement list is not, so its choice is copied into the row when saving and is compared
 * separately when closing. A_zapisz checks the required values and saves through zapis, which
 * triggers przed_zapisem just before the row is posted. Escape and the close box go through reject
 * and its question, while A_Anuluj goes round it.
 */
#include "prescriptions/lek_edycja.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_dialogu.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kalvora::prescriptions
{

namespace
{

const QString selectLek = QStringLiteral("SELECT *\nfrom LEKI\nwhere ID_LEK = :LEK");

// IMPORT_ID is not among the columns written here or in modifyLek. The drug import goes by that
// column: it updates only rows where it is 1, so an imported entry edited here still takes the
// file's values at the next import.
const QString insertLek = QStringLiteral(
    "INSERT INTO LEKI (DATA_MODYFIKACJI, DAWKA, DAWKOWANIE, ID_LEK, ILOSC_OP, NAZWA, OSOBA_ID, POSTAC, "
    "REFUNDACJA, STAN, KOD_EAN, WIELKOSC_OPAKOWANIA) VALUES (:DATA_MODYFIKACJI, :DAWKA, :DAWKOWANIE, "
    ":ID_LEK, "
    ":ILOSC_OP, :NAZWA, :OSOBA_ID, :POSTAC, :REFUNDACJA, :STAN, :KOD_EAN, :WIELKOSC_OPAKOWANIA)");

// The row is found by OLD_ID_LEK, the key as it was read, since ID_LEK itself is among the values
// being set.
const QString modifyLek = QStringLiteral(
    "UPDATE LEKI SET DATA_MODYFIKACJI = :DATA_MODYFIKACJI, DAWKA = :DAWKA, DAWKOWANIE = :DAWKOWANIE, "
    "ID_LEK = :ID_LEK, ILOSC_OP = :ILOSC_OP, NAZWA = :NAZWA, OSOBA_ID = :OSOBA_ID, POSTAC = :POSTAC, "
    "REFUNDACJA = :REFUNDACJA, STAN = :STAN, KOD_EAN = :KOD_EAN, WIELKOSC_OPAKOWANIA = :WIELKOSC_OPAKOWANIA "
    "WHERE ID_LEK = :OLD_ID_LEK");

// The character limit shared by all the line edits that the helper in zbuduj_okno makes.
constexpr int dlugoscPola = 40;

} // namespace

// These texts are stored in REFUNDACJA as they stand and are looked up again by exact match, so
// changing one leaves older rows without a match. The first one is what a new entry starts with.
const QStringList &poziomy_refundacji()
{
    static const QStringList poziomy = {QStringLiteral("100%"), QStringLiteral("50%"), QStringLiteral("30%"),
                                        QStringLiteral("R"), QStringLiteral("B")};
    return poziomy;
}

// The window is built last, yet the po_odczycie callback uses CB_refundacja, so no row may be read
// before zbuduj_okno has run.
TF_lek_edycja::TF_lek_edycja(QWidget *parent)
    : QDialog(parent), tr_lek(core::Baza->IB_Baza), p_lek(tr_lek, this)
{
    setObjectName(QStringLiteral("F_lek_edycja"));
    setWindowTitle(QStringLiteral("Definicja leku"));
    setModal(true);
    p_lek.setObjectName(QStringLiteral("p_lek"));
    p_lek.setSelectSql(selectLek);
    p_lek.setInsertSql(insertLek);
    p_lek.setModifySql(modifyLek);
    p_lek.setGeneratorField(QStringLiteral("ID_LEK"), QStringLiteral("GEN_LEKI"));

    core::ZapisWiersza::Ustawienia ustawienia;
    ustawienia.klucz = QStringLiteral("ID_LEK");
    ustawienia.otworz = core::ZapisWiersza::otworz_lub_dopisz(p_lek);
    ustawienia.podpisy = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                          {QStringLiteral("POSTAC"), QStringLiteral("Postać")},
                          {QStringLiteral("DAWKA"), QStringLiteral("Dawka")},
                          {QStringLiteral("REFUNDACJA"), QStringLiteral("Refundacja")},
                          {QStringLiteral("ILOSC_OP"), QStringLiteral("Opakowanie")},
                          {QStringLiteral("DAWKOWANIE"), QStringLiteral("Dawkowanie")},
                          {QStringLiteral("STAN"), QStringLiteral("Stan")}};
    // przed_zapisem fills both columns at each save, so they never hold anything the user typed.
    ustawienia.pomijane = {QStringLiteral("DATA_MODYFIKACJI"), QStringLiteral("OSOBA_ID")};
    // The list is not bound to the data set and has to be moved by hand after a read. A stored
    // text outside the five levels gives -1, no choice, and A_zapisz then asks for one.
    ustawienia.po_odczycie = [this] {
        CB_refundacja->setCurrentIndex(
            int(poziomy_refundacji().indexOf(p_lek.field(QStringLiteral("REFUNDACJA")).toString())));
    };
    zapis = std::make_unique<core::ZapisWiersza>(p_lek, std::move(ustawienia));
    p_lek.setBeforePost([this](db::DataSet &q) { przed_zapisem(q); });
    zbuduj_okno();
}

TF_lek_edycja::~TF_lek_edycja()
{
    core::zatwierdz_przy_zamknieciu({{"tr_lek", &tr_lek}});
}

// Creates the fields, which need p_lek to exist already because they are bound to it here.
void TF_lek_edycja::zbuduj_okno()
{
    auto *layout = new QVBoxLayout(this);
    L_naglowek = core::utworz_naglowek(this, QStringLiteral("Definicja leku"));
    L_naglowek->setObjectName(QStringLiteral("L_naglowek"));
    layout->addWidget(L_naglowek);

    auto *form = new QFormLayout;
    // Makes a line edit tied to one column of p_lek, so what is typed reaches the row without any
    // copying in A_zapisz.
    const auto pole = [this](const char *nazwa, const QString &kolumna) {
        auto *e = new widgets::BoundLineEdit(this);
        e->setObjectName(QString::fromLatin1(nazwa));
        e->setMaxLength(dlugoscPola);
        e->bind(&p_lek, kolumna);
        e->setMinimumWidth(320);
        return e;
    };
    E_nazwa = pole("E_nazwa", QStringLiteral("NAZWA"));
    E_postac = pole("E_postac", QStringLiteral("POSTAC"));
    E_dawka = pole("E_dawka", QStringLiteral("DAWKA"));
    CB_refundacja = new QComboBox(this);
    CB_refundacja->setObjectName(QStringLiteral("CB_refundacja"));
    CB_refundacja->addItems(poziomy_refundacji());
    CB_refundacja->setEditable(false);
    E_opakowanie = pole("E_opakowanie", QStringLiteral("ILOSC_OP"));
    E_dawkowanie = pole("E_dawkowanie", QStringLiteral("DAWKOWANIE"));
    // The package's code and size, which an e-prescription names.
    auto *E_kod_ean = pole("E_kod_ean", QStringLiteral("KOD_EAN"));
    // Zero digits are allowed because the code is optional; letters and a fifteenth digit cannot
    // be typed. The validator belongs to the edit and is deleted with it.
    E_kod_ean->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,14}")), E_kod_ean));
    auto *E_wielkosc = pole("E_wielkosc_opakowania", QStringLiteral("WIELKOSC_OPAKOWANIA"));
    E_wielkosc->setValidator(new QIntValidator(0, 100000, E_wielkosc));
    form->addRow(QStringLiteral("Nazwa"), E_nazwa);
    form->addRow(QStringLiteral("Postać"), E_postac);
    form->addRow(QStringLiteral("Dawka"), E_dawka);
    form->addRow(QStringLiteral("Refundacja"), CB_refundacja);
    form->addRow(QStringLiteral("Opakowanie"), E_opakowanie);
    form->addRow(QStringLiteral("Dawkowanie"), E_dawkowanie);
    form->addRow(QStringLiteral("Kod EAN"), E_kod_ean);
    form->addRow(QStringLiteral("Wielkość opakowania"), E_wielkosc);
    layout->addLayout(form);
    setTabOrder(E_nazwa, E_postac);
    setTabOrder(E_postac, E_dawka);
    setTabOrder(E_dawka, CB_refundacja);
    setTabOrder(CB_refundacja, E_opakowanie);
    setTabOrder(E_opakowanie, E_dawkowanie);

    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;
    E_nazwa->setFocus();
}

// With 0 the list stays at its first level and a new row is appended; with a key the row must
// exist, otherwise the result is false and the dialog should not be shown.
bool TF_lek_edycja::zaladuj_dane(int ID)
{
    CB_refundacja->setCurrentIndex(0);
    NOWY_ID = ID;
    if (!core::otworz_z_parametrem(ID, p_lek))
        return false;
    if (ID != 0) {
        if (p_lek.isEmpty())
            return false;
        CB_refundacja->setCurrentIndex(
            int(poziomy_refundacji().indexOf(p_lek.field(QStringLiteral("REFUNDACJA")).toString())));
        // The row is put into edit state first and remembered afterwards, so later comparisons
        // start from the values as loaded.
        p_lek.edit();
        zapis->zapamietaj();
        L_naglowek->setText(QStringLiteral("Edycja leku"));
        setWindowTitle(L_naglowek->text());
    } else {
        p_lek.append();
        zapis->zapamietaj();
        L_naglowek->setText(QStringLiteral("Dodanie leku"));
        setWindowTitle(L_naglowek->text());
    }
    // Taken after both branches, so it holds the level the user first sees; reject compares the
    // list with it.
    refundacja_wczytana = CB_refundacja->currentIndex();
    E_nazwa->setFocus();
    return p_lek.isOpen();
}

// Runs before each post of p_lek, for new and edited rows alike, and sets the columns the user
// does not fill in.
void TF_lek_edycja::przed_zapisem(db::DataSet &q)
{
    // A key is drawn only for a new row that has none yet, so a row that already got one keeps it.
    if (q.state() == db::DataSet::State::Insert && q.field(QStringLiteral("ID_LEK")).isNull())
        q.setValue(QStringLiteral("ID_LEK"), int(db::nextGeneratorValue(tr_lek, QStringLiteral("GEN_LEKI"))));
    // Set before the row is written, so a save that fails afterwards has already changed NOWY_ID;
    // A_zapisz puts it back.
    NOWY_ID = q.field(QStringLiteral("ID_LEK")).toInt();
    NAZWA = q.field(QStringLiteral("NAZWA")).toString();
    q.setValue(QStringLiteral("REFUNDACJA"), CB_refundacja->currentText());
    q.setValue(QStringLiteral("DATA_MODYFIKACJI"), core::currentDateTime());
    q.setValue(QStringLiteral("OSOBA_ID"), 1);
    q.setValue(QStringLiteral("STAN"), QStringLiteral("OK"));
}

void TF_lek_edycja::A_zapisz()
{
    // In Browse state no row is being added or edited, so there is nothing to save.
    if (!p_lek.isOpen() || p_lek.state() == db::DataSet::State::Browse)
        return;
    // Both required values are asked for before anything is written, so what was typed stays.
    if (p_lek.field(QStringLiteral("NAZWA")).toString().trimmed().isEmpty()) {
        core::komunikat(QStringLiteral("Proszę podać nazwę leku."), QStringLiteral("O"));
        E_nazwa->setFocus();
        return;
    }
    if (CB_refundacja->currentIndex() < 0) {
        core::komunikat(QStringLiteral("Proszę wybrać refundację leku."), QStringLiteral("O"));
        CB_refundacja->setFocus();
        return;
    }
    // The reimbursement is a plain list: its choice joins the row's values before they are compared.
    const int zaladowany = NOWY_ID;
    p_lek.setValue(QStringLiteral("REFUNDACJA"), CB_refundacja->currentText());
    if (zapis->zapisz()) {
        accept();
        return;
    }
    // A failed save must not leave a drawn key behind. When adding, NOWY_ID is 0, the hook may set
    // it to 57, and after the failure it is 0 again.
    NOWY_ID = zaladowany;
}

// Calls the base class directly, because this class's own reject would ask whether to save.
void TF_lek_edycja::A_Anuluj()
{
    QDialog::reject();
}

void TF_lek_edycja::reject()
{
    // The list's choice enters the row only in A_zapisz, so zmieniony alone would miss it: loaded
    // at "100%" (index 0) and switched to "50%" (index 1), the entry counts as changed.
    core::zamknij_po_pytaniu(
        zapis->zmieniony() || CB_refundacja->currentIndex() != refundacja_wczytana,
        QStringLiteral("Lek został zmieniony. Zapisać zmiany ?"), [this] { A_zapisz(); },
        [this] { QDialog::reject(); });
}

} // namespace kalvora::prescriptions
