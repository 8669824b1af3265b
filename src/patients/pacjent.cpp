/*
 * Runs the patient card: builds the form, loads one PACJENT row into p_pacjent, and checks and
 * saves what the user changed. Text fields are bound straight to the row's columns, while the sex
 * list is unbound and has to be copied to and from PLEC by hand. The record is read and written in
 * t_pacjet; the dictionaries and the city list are read through the shared IBTransaction1. After
 * construction zaladuj_dane opens the queries, A_zapisz validates and passes the row to zapis, and
 * przed_zapisem runs as the record query's before-post hook. NOWY_ID links these steps: it starts
 * as the requested ID and takes the row's key during a save.
 */
#include "patients/pacjent.h"

#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/przyciski_dialogu.h"
#include "core/zapis_wiersza.h"
#include "core/zapytania.h"
#include "patients/pesel.h"
#include "platform/db/db_error.h"
#include "platform/db/generator.h"
#include "platform/db/statement.h"
#include "platform/widgets/bound_edits.h"
#include "platform/widgets/field_binding.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/lookup_combo.h"
#include "platform/widgets/smooth_button.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvora::patients
{

namespace
{

// The widgets bind to these columns by name, so a column dropped here must also go from
// zbuduj_okno, the insert, the update and the labels given to zapis.
const QString selectPacjent = QStringLiteral(
    "SELECT a.ID_PACJENT, a.ID_ZAKLAD_OPIEKI, a.NAZWISKO, a.IMIE, a.PESEL, a.DATA_URODZENIA, a.PLEC, "
    "a.ULICA, a.KOD_POCZTOWY, a.MIASTO, a.UPRAWNIENIA_ID, a.KASA_CHORYCH,a.TELEFON,a.INFO\n"
    "FROM PACJENT a\n"
    "where a.ID_PACJENT = :ID");

// The last four columns have no widget in this window and get fixed values: 1 and 1 for the two
// IDs, 'BRAK' for NR_KARTY and 'OK' for STAN. The update leaves them alone, so editing a patient
// does not reset them.
const QString insertPacjent = QStringLiteral(
    "INSERT INTO PACJENT (DATA_URODZENIA, ID_PACJENT, ID_ZAKLAD_OPIEKI, IMIE, KASA_CHORYCH, KOD_POCZTOWY, "
    "MIASTO, NAZWISKO, PESEL, PLEC, ULICA, UPRAWNIENIA_ID, TELEFON, INFO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, "
    "NR_KARTY, STAN) VALUES (:DATA_URODZENIA, :ID_PACJENT, :ID_ZAKLAD_OPIEKI, :IMIE, :KASA_CHORYCH, "
    ":KOD_POCZTOWY, :MIASTO, :NAZWISKO, :PESEL, :PLEC, :ULICA, :UPRAWNIENIA_ID, :TELEFON, :INFO, 1, 1, "
    "'BRAK', 'OK')");

// ID_PACJENT is only in the WHERE clause, so an edit cannot move the patient to another key.
const QString modifyPacjent = QStringLiteral(
    "UPDATE PACJENT SET DATA_URODZENIA = :DATA_URODZENIA, ID_ZAKLAD_OPIEKI = :ID_ZAKLAD_OPIEKI, "
    "IMIE = :IMIE, KASA_CHORYCH = :KASA_CHORYCH, KOD_POCZTOWY = :KOD_POCZTOWY, MIASTO = :MIASTO, "
    "NAZWISKO = :NAZWISKO, PESEL = :PESEL, PLEC = :PLEC, ULICA = :ULICA, UPRAWNIENIA_ID = :UPRAWNIENIA_ID, "
    "TELEFON = :TELEFON, INFO = :INFO WHERE ID_PACJENT = :OLD_ID_PACJENT");

// Only rows with STAN 'OK' are listed. A patient may still hold the key of a row that has since
// left that state, and that key then has no entry in this list.
const QString selectUprawnienia =
    QStringLiteral("SELECT a.ID_PACJENT_UPRAWNIENIA, a.KOD, a.OPIS, a.KOD_NFZ, a.STAN,a. DOMYSLNY\n"
                   "FROM SL_PACJENT_UPRAWNIENIA a\n"
                   "where a.STAN = 'OK'\n"
                   "order by a.KOD");

const QString selectKasaChorych =
    QStringLiteral("SELECT a.ID_KASA_CHORYCH, a.KOD, a.NAZWA, a.STAN,a. DOMYSLNY\n"
                   "FROM SL_KASA_CHORYCH a\n"
                   "where a.STAN = 'OK'\n"
                   "order by a.KOD");

// The city list comes from addresses already stored for patients, one row for each distinct pair
// of code and city. A code used with two cities gives two rows, and without an ORDER BY their
// order is not fixed.
const QString selectMiasto = QStringLiteral("SELECT a.KOD_POCZTOWY,a.MIASTO\n"
                                            "FROM PACJENT a\n"
                                            "group by a.KOD_POCZTOWY,a.MIASTO");

widgets::BoundLineEdit *upperEdit(QWidget *parent, int maxLength)
{
    auto *edit = new widgets::BoundLineEdit(parent);
    edit->setUpperCase(true);
    edit->setMaxLength(maxLength);
    return edit;
}

// Only the Base role changes; the rest of the widget's palette is kept. pesel_zmiana reads this
// same role back to learn which colour the field has now.
void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// A typed character the PESEL field refuses: anything but a digit and backspace. Keys that carry no
// character (arrows, Delete) and those the dialog itself acts on (Tab, Enter, Escape) pass.
bool refusedInPesel(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Shortcuts (Ctrl+A, copy, paste, undo) work as in every other field.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QChar c = text.front();
    if (c == QLatin1Char('\b') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
        c == QLatin1Char('\n') || c == QChar(27))
        return false;
    // Delete may arrive with a control character as its text, so it is recognised by its key code
    // before the digit test would refuse it.
    if (event->key() == Qt::Key_Delete)
        return false;
    // The ASCII range is compared directly because QChar::isDigit also accepts digits of other
    // scripts, which PeselValidator rejects with an exception.
    return !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

// t_pacjet is declared before p_pacjent in the class, so the transaction exists before the query
// built on it and outlives it on destruction. The queries are set up before the widgets that bind
// to them.
TF_pacjent::TF_pacjent(QWidget *parent)
    : QDialog(parent), t_pacjet(core::Baza->IB_Baza), p_pacjent(t_pacjet, this),
      p_uprawnienia(core::Baza->IBTransaction1, this), p_kasa_chorych(core::Baza->IBTransaction1, this),
      p_miasto(core::Baza->IBTransaction1, this)
{
    setObjectName(QStringLiteral("F_pacjent"));
    setWindowTitle(QStringLiteral("Karta pacjenta"));
    setModal(true);
    przygotuj_zapytania();
    zbuduj_okno();

    core::ZapisWiersza::Ustawienia ustawienia;
    ustawienia.klucz = QStringLiteral("ID_PACJENT");
    ustawienia.otworz = core::ZapisWiersza::otworz_lub_dopisz(p_pacjent);
    ustawienia.podpisy = {{QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko")},
                          {QStringLiteral("IMIE"), QStringLiteral("Imię")},
                          {QStringLiteral("PESEL"), QStringLiteral("PESEL")},
                          {QStringLiteral("DATA_URODZENIA"), QStringLiteral("Data urodzenia")},
                          {QStringLiteral("PLEC"), QStringLiteral("Płeć")},
                          {QStringLiteral("ULICA"), QStringLiteral("Ulica")},
                          {QStringLiteral("KOD_POCZTOWY"), QStringLiteral("Kod pocztowy")},
                          {QStringLiteral("MIASTO"), QStringLiteral("Miasto")},
                          {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
                          {QStringLiteral("UPRAWNIENIA_ID"), QStringLiteral("Uprawnienia")},
                          {QStringLiteral("KASA_CHORYCH"), QStringLiteral("Ubezpieczenie")},
                          {QStringLiteral("INFO"), QStringLiteral("Informacje dodatkowe")},
                          {QStringLiteral("ID_ZAKLAD_OPIEKI"), QStringLiteral("Zakład opieki")}};
    // PLEC is stored as a number, so it is turned into the same words the sex list shows. Other
    // fields, and a null PLEC, return a null string.
    ustawienia.tekst = [](const QString &pole, const QVariant &wartosc) {
        if (pole == QLatin1String("PLEC") && !wartosc.isNull())
            return wartosc.toInt() == 1 ? QStringLiteral("Mężczyzna") : QStringLiteral("Kobieta");
        return QString();
    };
    // Brings the three combo boxes back in line with the row after it has been read again. The sex
    // list needs this most, having no binding; any value other than 1 shows as "Kobieta".
    ustawienia.po_odczycie = [this] {
        CB_plec->setCurrentIndex(p_pacjent.field(QStringLiteral("PLEC")).toInt() == 1 ? 1 : 0);
        CB_uprawnienia->setKeyValue(p_pacjent.value(QStringLiteral("UPRAWNIENIA_ID")));
        CB_kasa_chorych->setKeyValue(p_pacjent.value(QStringLiteral("KASA_CHORYCH")));
    };
    zapis = std::make_unique<core::ZapisWiersza>(p_pacjent, std::move(ustawienia));
}

TF_pacjent::~TF_pacjent()
{
    // The destructor's body runs before the members are destroyed, so the transaction and its
    // query still exist here.
    core::zatwierdz_przy_zamknieciu({{"t_pacjet", &t_pacjet}});
}

void TF_pacjent::przygotuj_zapytania()
{
    p_pacjent.setObjectName(QStringLiteral("p_pacjent"));
    p_pacjent.setSelectSql(selectPacjent);
    p_pacjent.setInsertSql(insertPacjent);
    p_pacjent.setModifySql(modifyPacjent);
    p_pacjent.setGeneratorField(QStringLiteral("ID_PACJENT"), QStringLiteral("GEN_PACJENT"));
    // The hook is attached to the query rather than to the save button, so the key, the row lock
    // and PLEC are handled wherever the post is started from.
    p_pacjent.setBeforePost([this](db::DataSet &q) { przed_zapisem(q); });

    p_uprawnienia.setObjectName(QStringLiteral("p_uprawnienia"));
    p_uprawnienia.setSelectSql(selectUprawnienia);
    p_kasa_chorych.setObjectName(QStringLiteral("p_kasa_chorych"));
    p_kasa_chorych.setSelectSql(selectKasaChorych);
    p_miasto.setObjectName(QStringLiteral("p_miasto"));
    p_miasto.setSelectSql(selectMiasto);
}

void TF_pacjent::zbuduj_okno()
{
    auto *layout = new QVBoxLayout(this);

    auto *dane = new QFormLayout;
    E_nazwisko = upperEdit(this, 30);
    E_nazwisko->setObjectName(QStringLiteral("E_nazwisko"));
    E_nazwisko->bind(&p_pacjent, QStringLiteral("NAZWISKO"));
    E_imie = upperEdit(this, 30);
    E_imie->setObjectName(QStringLiteral("E_imie"));
    E_imie->bind(&p_pacjent, QStringLiteral("IMIE"));
    E_pesel = new widgets::BoundLineEdit(this);
    E_pesel->setObjectName(QStringLiteral("E_pesel"));
    // The limit is 30, not the 11 digits of a PESEL, so a longer text can be entered;
    // PeselValidator answers false for it and the field turns yellow.
    E_pesel->setMaxLength(30);
    E_pesel->bind(&p_pacjent, QStringLiteral("PESEL"));
    E_pesel->installEventFilter(this);
    // textChanged is emitted for setText as well as for typing, so the slot must also cope with
    // text put in by code.
    connect(E_pesel, &QLineEdit::textChanged, this, &TF_pacjent::pesel_zmiana);
    E_data_urodzenia = new widgets::BoundDateEdit(this);
    E_data_urodzenia->setObjectName(QStringLiteral("E_data_urodzenia"));
    E_data_urodzenia->bind(&p_pacjent, QStringLiteral("DATA_URODZENIA"));
    CB_plec = new QComboBox(this);
    CB_plec->setObjectName(QStringLiteral("CB_plec"));
    // The order of the items is data: the index is written to PLEC as it stands and matches
    // getPlec_integer, 0 for "Kobieta" and 1 for "Mężczyzna". Reordering them would swap the
    // meaning of stored rows.
    CB_plec->addItems({QStringLiteral("Kobieta"), QStringLiteral("Mężczyzna")});
    dane->addRow(QStringLiteral("Nazwisko"), E_nazwisko);
    dane->addRow(QStringLiteral("Imię"), E_imie);
    dane->addRow(QStringLiteral("PESEL"), E_pesel);
    dane->addRow(QStringLiteral("Data urodzenia"), E_data_urodzenia);
    dane->addRow(QStringLiteral("Płeć"), CB_plec);
    layout->addLayout(dane);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *adres = new QWidget(PageControl1);
    auto *adresForm = new QFormLayout(adres);
    E_ulica = upperEdit(adres, 50);
    E_ulica->setObjectName(QStringLiteral("E_ulica"));
    E_ulica->bind(&p_pacjent, QStringLiteral("ULICA"));
    E_kod_pocztowy = upperEdit(adres, 10);
    E_kod_pocztowy->setObjectName(QStringLiteral("E_kod_pocztowy"));
    E_kod_pocztowy->bind(&p_pacjent, QStringLiteral("KOD_POCZTOWY"));
    connect(E_kod_pocztowy, &QLineEdit::textChanged, this, &TF_pacjent::kod_pocztowy_zmiana);
    E_miasto = upperEdit(adres, 30);
    E_miasto->setObjectName(QStringLiteral("E_miasto"));
    E_miasto->bind(&p_pacjent, QStringLiteral("MIASTO"));
    E_telefon = upperEdit(adres, 20);
    E_telefon->setObjectName(QStringLiteral("E_telefon"));
    E_telefon->bind(&p_pacjent, QStringLiteral("TELEFON"));
    adresForm->addRow(QStringLiteral("Ulica"), E_ulica);
    adresForm->addRow(QStringLiteral("Kod pocztowy"), E_kod_pocztowy);
    adresForm->addRow(QStringLiteral("Miasto"), E_miasto);
    adresForm->addRow(QStringLiteral("Telefon"), E_telefon);
    PageControl1->addTab(adres, QStringLiteral("Adres"));

    auto *ubezpieczenie = new QWidget(PageControl1);
    auto *ubezpieczenieForm = new QFormLayout(ubezpieczenie);
    CB_uprawnienia = new widgets::LookupCombo(ubezpieczenie);
    CB_uprawnienia->setObjectName(QStringLiteral("CB_uprawnienia"));
    CB_uprawnienia->setListSource(&p_uprawnienia, QStringLiteral("ID_PACJENT_UPRAWNIENIA"),
                                  {QStringLiteral("KOD"), QStringLiteral("OPIS")});
    CB_uprawnienia->bind(&p_pacjent, QStringLiteral("UPRAWNIENIA_ID"));
    CB_kasa_chorych = new widgets::LookupCombo(ubezpieczenie);
    CB_kasa_chorych->setObjectName(QStringLiteral("CB_kasa_chorych"));
    CB_kasa_chorych->setListSource(&p_kasa_chorych, QStringLiteral("ID_KASA_CHORYCH"),
                                   {QStringLiteral("KOD"), QStringLiteral("NAZWA")});
    CB_kasa_chorych->bind(&p_pacjent, QStringLiteral("KASA_CHORYCH"));
    for (widgets::LookupCombo *combo : {CB_uprawnienia, CB_kasa_chorych}) {
        combo->setDropDownRows(10);
        combo->setDropDownWidth(600);
    }
    ubezpieczenieForm->addRow(QStringLiteral("Uprawnienia"), CB_uprawnienia);
    ubezpieczenieForm->addRow(QStringLiteral("Ubezpieczenie"), CB_kasa_chorych);
    PageControl1->addTab(ubezpieczenie, QStringLiteral("Ubezpieczenie"));

    M_info = new widgets::BoundMemo(PageControl1);
    M_info->setObjectName(QStringLiteral("M_info"));
    M_info->setMaxLength(255);
    M_info->bind(&p_pacjent, QStringLiteral("INFO"));
    PageControl1->addTab(M_info, QStringLiteral("Informacje dodatkowe"));
    layout->addWidget(PageControl1);

    // Cancel is tied to A_Anuluj and not to reject, which is why the button closes without the
    // question that Escape brings up.
    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;
}

// Opens the dictionaries first, because the defaults of a new patient are taken from them, then
// the record. An existing row is put into edit mode and a new one is appended; false means that a
// query failed or the patient is gone.
bool TF_pacjent::zaladuj_dane(int ID)
{
    for (db::DataSet *slownik : {&p_uprawnienia, &p_kasa_chorych, &p_miasto}) {
        try {
            slownik->open();
        } catch (const db::DbError &e) {
            core::zapisz_blad(slownik->objectName(), e.message(), &core::Baza->IBTransaction1);
            return false;
        }
    }
    NOWY_ID = ID;
    if (!core::otworz_z_parametrem(ID, p_pacjent))
        return false;
    if (ID != 0) {
        // Somebody may have removed the patient since the list was read.
        if (p_pacjent.isEmpty())
            return false;
        p_pacjent.edit();
        // The starting state is taken before the user can touch the fields, so later comparisons
        // are made against the row as loaded.
        zapis->zapamietaj();
        // The reading is recorded only once the row is known to exist; a patient already removed
        // leaves the method earlier.
        audit::zapisz_odczyt(ID, audit::co::kartaPacjenta);
        // Set after the row is open, so the stored sex wins over one that pesel_zmiana may have
        // derived from the number.
        CB_plec->setCurrentIndex(p_pacjent.field(QStringLiteral("PLEC")).toInt() == 1 ? 1 : 0);
        CB_uprawnienia->setKeyValue(p_pacjent.value(QStringLiteral("UPRAWNIENIA_ID")));
        CB_kasa_chorych->setKeyValue(p_pacjent.value(QStringLiteral("KASA_CHORYCH")));
    } else {
        p_pacjent.append();
        CB_uprawnienia->setKeyValue(core::podaj_domyslny(p_uprawnienia));
        CB_kasa_chorych->setKeyValue(core::podaj_domyslny(p_kasa_chorych));
        E_data_urodzenia->setBoundDate(core::currentDate());
        // Taken after the defaults and today's date are filled in, so these proposals belong to
        // the starting state and not to the user's changes.
        zapis->zapamietaj();
    }
    // The sex list is outside the row, so its starting index is kept separately; reject compares
    // against it. A new card starts at index 0.
    plec_wczytana = CB_plec->currentIndex();
    return p_pacjent.isOpen();
}

// Runs on each change of the text. A wrong length, check digit or date turns the field yellow; a
// valid number fills in the birth date and sex. For 00210100004 the weighted sum is 14 + 9 + 3 =
// 26, so the check digit is 4; month code 21 means January 2000, and the tenth digit 0 selects
// "Kobieta".
void TF_pacjent::pesel_zmiana(const QString &tekst)
{
    TPesel pesel(tekst);
    try {
        if (pesel.PeselValidator()) {
            // Green replaces only yellow, so a number that is valid from the start keeps the
            // normal background.
            if (E_pesel->palette().color(QPalette::Base) == QColor(kolorPeselNiepelny))
                setBackground(E_pesel, QColor(kolorPeselPoprawny));
            E_data_urodzenia->setBoundDate(pesel.getdate());
            CB_plec->setCurrentIndex(pesel.getPlec_integer());
        } else {
            setBackground(E_pesel, QColor(kolorPeselNiepelny));
        }
    } catch (const PeselError &e) {
        // Reached when an 11-character text holds something other than a digit, for instance after
        // a paste, which the key filter lets through. The colour, date and sex stay as they were.
        core::komunikat(e.message(), QStringLiteral("E"));
    }
}

void TF_pacjent::kod_pocztowy_zmiana(const QString &tekst)
{
    // An emptied code would otherwise pick the city of the patients who have no code at all.
    if (tekst.isEmpty() || !p_miasto.isOpen())
        return;
    try {
        if (!p_miasto.locate(QStringLiteral("KOD_POCZTOWY"), tekst))
            return;
        const QString miasto = p_miasto.field(QStringLiteral("MIASTO")).toString();
        E_miasto->setText(miasto);
        // The value is also written to the row directly, since setText does not emit textEdited;
        // an empty city goes in as null.
        E_miasto->binding()->write(miasto.isEmpty() ? QVariant() : QVariant(miasto));
    } catch (const db::DbError &e) {
        core::zapisz_blad(p_miasto.objectName(), e.message(), nullptr);
    }
}

bool TF_pacjent::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key before the edit sees it. The event type is tested first
    // because the cast is valid only for key events.
    if (watched == E_pesel && event->type() == QEvent::KeyPress &&
        refusedInPesel(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TF_pacjent::przed_zapisem(db::DataSet &q)
{
    if (q.state() == db::DataSet::State::Insert) {
        // A key already in the row is kept, so a generator number is drawn only when there is
        // none.
        if (q.field(QStringLiteral("ID_PACJENT")).isNull())
            q.setValue(QStringLiteral("ID_PACJENT"),
                       int(db::nextGeneratorValue(t_pacjet, QStringLiteral("GEN_PACJENT"))));
    } else {
        // The update must find its row: lock it, and refuse when it has gone meanwhile.
        db::Statement zywy(t_pacjet,
                           QStringLiteral("SELECT ID_PACJENT FROM PACJENT WHERE ID_PACJENT = :ID WITH LOCK"));
        zywy.param(QStringLiteral("ID")).setInt(q.field(QStringLiteral("ID_PACJENT")).toInt());
        zywy.open();
        // Throwing here leaves the hook before the update is sent, so an edit of a vanished
        // patient is reported instead of changing no row.
        if (!zywy.fetch())
            throw db::DbError(QStringLiteral("Pacjenta nie ma już w bazie: zmian nie zapisano."));
    }
    q.setValue(QStringLiteral("PLEC"), CB_plec->currentIndex());
    // This happens before the row is actually written, so A_zapisz has to undo it when the save
    // fails.
    NOWY_ID = q.field(QStringLiteral("ID_PACJENT")).toInt();
}

// Saves and closes the card, or leaves it open with the focus on the field to correct. Surname and
// first name are required, and the PESEL must not belong to another patient.
void TF_pacjent::A_zapisz()
{
    if (!p_pacjent.isOpen())
        return;
    if (p_pacjent.field(QStringLiteral("NAZWISKO")).toString().isEmpty()) {
        E_nazwisko->setFocus();
        return;
    }
    if (p_pacjent.field(QStringLiteral("IMIE")).toString().isEmpty()) {
        E_imie->setFocus();
        return;
    }
    try {
        // NOWY_ID still holds the loaded ID here, 0 for a new patient, which tells the check whose
        // card is being saved.
        if (core::Baza->spr_pesel_baza(E_pesel->text(), NOWY_ID)) {
            core::komunikat(QStringLiteral("PESEL już jest przypisany do innego pacjenta !"),
                            QStringLiteral("I"));
            E_pesel->setFocus();
            return;
        }
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("spr_pesel_baza"), e.message(), nullptr);
        return;
    }

    // The sex is a plain list: its choice joins the row's values before they are compared and saved.
    const int zaladowany = NOWY_ID;
    p_pacjent.setValue(QStringLiteral("PLEC"), CB_plec->currentIndex());
    if (zapis->zapisz()) {
        accept();
        return;
    }
    // Without this a failed insert would leave the drawn key behind: loaded as 0 and given 57 by
    // the generator, the card must return to 0, or nowy_id() would name a patient who was not
    // saved.
    NOWY_ID = zaladowany;
}

// Calls the base class by name, since a plain reject() would run the override below and ask about
// changes.
void TF_pacjent::A_Anuluj()
{
    QDialog::reject();
}

// The sex is compared separately because zapis sees only the row. Choosing to save goes through
// A_zapisz, which closes the window only on success, so a refused save leaves the card open;
// discarding calls the base class to avoid asking again.
void TF_pacjent::reject()
{
    core::zamknij_po_pytaniu(
        zapis->zmieniony() || CB_plec->currentIndex() != plec_wczytana,
        QStringLiteral("Dane pacjenta zostały zmienione. Zapisać zmiany ?"), [this] { A_zapisz(); },
        [this] { QDialog::reject(); });
}

} // namespace kalvora::patients
