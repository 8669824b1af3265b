// The "e-Recepta" page; see strona_e_recepty.h.
#include "eprescriptions/strona_e_recepty.h"

#include "core/baza.h"
#include "core/komunikaty.h"
#include "core/ustawienia.h"
#include "eprescriptions/slowniki_recepty.h"
#include "eprescriptions/ustawienia_recepty.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kalvora::eprescriptions
{

namespace
{

// Shows and saves the e-prescription settings, which live in three places: the practice's row of
// KALVORA_NAZWA, the logged-in person's row of PERSONEL and setup.ini. The constructor only builds
// the fields; zaladuj must fill them before A_zapisz runs, because a save writes blank fields too.
// Both use this query, and its ordering by id makes them pick the same row. A save checks the
// values first, then commits the database and writes setup.ini last.
const char *const pyt_podmiot =
    "SELECT FIRST 1 ID_KALVORA_NAZWA, E_OID, E_KSIEGA_REJESTROWA, E_KOD_CZESC_VII, E_REGON14, E_TELEFON, "
    "E_ULICA, E_NR_DOMU, E_NR_LOKALU, E_KOD_POCZTOWY, E_MIASTO FROM KALVORA_NAZWA ORDER BY ID_KALVORA_NAZWA";

const char *const zapis_podmiotu =
    "UPDATE KALVORA_NAZWA SET E_OID = :OID, E_KSIEGA_REJESTROWA = :KSIEGA, E_KOD_CZESC_VII = :VII, "
    "E_REGON14 = :REGON, E_TELEFON = :TELEFON, E_ULICA = :ULICA, E_NR_DOMU = :DOM, E_NR_LOKALU = :LOKAL, "
    "E_KOD_POCZTOWY = :KOD, E_MIASTO = :MIASTO, DATA_MODYFIKACJI = CURRENT_TIMESTAMP "
    "WHERE ID_KALVORA_NAZWA = :ID";

// cyfry("123", 3) holds, while "12" and "12a" do not: the anchors make the whole text count.
bool cyfry(const QString &s, int n)
{
    return QRegularExpression(QStringLiteral("^[0-9]{%1}$").arg(n)).match(s).hasMatch();
}

} // namespace

// Adds one labelled line to the form. The object name equals the member's name and lets the field
// be found with findChild. The widgets belong to their Qt parents and are not deleted by hand.
QLineEdit *StronaERecepty::pole(const char *nazwa, const QString &etykieta, QFormLayout *form)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nazwa));
    form->addRow(etykieta, e);
    return e;
}

StronaERecepty::StronaERecepty(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StronaERecepty"));
    auto *layout = new QVBoxLayout(this);
    auto *przewijanie = new QScrollArea(this);
    przewijanie->setWidgetResizable(true);
    auto *wnetrze = new QWidget(przewijanie);
    auto *form = new QFormLayout(wnetrze);
    E_oid = pole("E_oid", QStringLiteral("OID podmiotu"), form);
    E_oid->setPlaceholderText(QStringLiteral("2.16.840.1.113883.3.4424.2.7.N"));
    E_ksiega = pole("E_ksiega", QStringLiteral("Księga rejestrowa (cz. I)"), form);
    E_kod_vii = pole("E_kod_vii", QStringLiteral("Kod resortowy cz. VII"), form);
    E_regon14 = pole("E_regon14", QStringLiteral("REGON (14 cyfr)"), form);
    E_telefon = pole("E_telefon", QStringLiteral("Telefon"), form);
    E_ulica = pole("E_ulica", QStringLiteral("Ulica"), form);
    E_nr_domu = pole("E_nr_domu", QStringLiteral("Nr domu"), form);
    E_nr_lokalu = pole("E_nr_lokalu", QStringLiteral("Nr lokalu"), form);
    E_kod_pocztowy = pole("E_kod_pocztowy", QStringLiteral("Kod pocztowy"), form);
    E_miasto = pole("E_miasto", QStringLiteral("Miejscowość"), form);
    CB_zawod = new QComboBox(this);
    CB_zawod->setObjectName(QStringLiteral("CB_zawod"));
    // The blank first item stands for no profession; zaladuj falls back to its index 0, and saving
    // it writes an empty E_ZAWOD.
    CB_zawod->addItem(QString(), QString());
    // The name is shown and the code kept as item data, so "Lekarz" on screen is stored as LEK.
    for (const QString &z : zawody_wystawiajace())
        CB_zawod->addItem(nazwa_zawodu(z), z);
    form->addRow(QStringLiteral("Zawód wystawiającego"), CB_zawod);
    E_schemat = pole("E_schemat", QStringLiteral("Folder schematu CDA"), form);
    E_cert_podpisu = pole("E_cert_podpisu", QStringLiteral("Certyfikat podpisu (.p12)"), form);
    E_cert_tls = pole("E_cert_tls", QStringLiteral("Certyfikat TLS podmiotu (.p12)"), form);
    E_ca = pole("E_ca", QStringLiteral("Zaufane CA usługi (PEM)"), form);
    E_adres = pole("E_adres", QStringLiteral("Adres usługi"), form);
    SE_limit = new QSpinBox(this);
    SE_limit->setObjectName(QStringLiteral("SE_limit"));
    SE_limit->setRange(1, 600);
    form->addRow(QStringLiteral("Limit czasu [s]"), SE_limit);
    przewijanie->setWidget(wnetrze);
    layout->addWidget(przewijanie);
    auto *zapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    zapisz->setObjectName(QStringLiteral("B_zapisz_e_recepty"));
    layout->addWidget(zapisz);
    connect(zapisz, &QPushButton::clicked, this, [this] { A_zapisz(); });
}

bool StronaERecepty::zaladuj()
{
    // The desk's settings come first, so they are shown even when the database part below fails.
    const UstawieniaRecepty u = wczytaj_ustawienia_recepty(core::sciezka_setup_ini());
    E_schemat->setText(u.folderSchematu);
    E_cert_podpisu->setText(u.certyfikatPodpisu);
    E_cert_tls->setText(u.certyfikatTls);
    E_ca->setText(u.zaufaneCa);
    E_adres->setText(u.adresUslugi);
    // The spin box takes 1 to 600, so a limit of 0 would show as 1 and be saved as 1.
    SE_limit->setValue(u.limitSekund);
    if (!core::Baza)
        return false;
    try {
        db::Transaction t(core::Baza->IB_Baza);
        t.start();
        db::Statement s(t, QString::fromLatin1(pyt_podmiot));
        s.open();
        if (s.fetch()) {
            // The fields stand in the order of the query's columns 1 to 10; column 0 is the row's
            // id, hence i + 1 below. E_oid takes column 1 and E_miasto column 10, so a change to
            // the query's columns must be matched here.
            QLineEdit *pola[] = {E_oid,   E_ksiega,  E_kod_vii,   E_regon14,      E_telefon,
                                 E_ulica, E_nr_domu, E_nr_lokalu, E_kod_pocztowy, E_miasto};
            for (int i = 0; i < 10; ++i)
                pola[i]->setText(s.field(i + 1).toString().trimmed());
        }
        s.close();
        db::Statement o(t, QStringLiteral("SELECT E_ZAWOD FROM PERSONEL WHERE ID_PERSONEL = :ID"));
        o.param(QStringLiteral("ID")).setInt(core::Baza->ID_login);
        o.open();
        // findData gives -1 for a code that is not in the list, and qMax turns that into 0, the
        // blank item.
        if (o.fetch())
            CB_zawod->setCurrentIndex(qMax(0, CB_zawod->findData(o.field(0).toString().trimmed())));
        t.commit();
    } catch (const db::DbError &e) {
        core::pokaz_blad(e.message());
        return false;
    }
    return true;
}

// Collects the format errors before anything is written, but shows only the first. Empty values
// pass, so a partly filled page can be saved. The text is trimmed the same way for the check and
// for the store.
bool StronaERecepty::A_zapisz()
{
    QStringList bledy;
    const QString oid = E_oid->text().trimmed();
    // N starts with 1 to 9: an identifier ending in 2.7.15 passes, while 2.7.015 and a bare 2.7.
    // are refused.
    if (!oid.isEmpty() &&
        !QRegularExpression(QStringLiteral("^2\\.16\\.840\\.1\\.113883\\.3\\.4424\\.2\\.7\\.[1-9][0-9]*$"))
             .match(oid)
             .hasMatch())
        bledy << QStringLiteral(
            "Identyfikator OID podmiotu musi mieć postać 2.16.840.1.113883.3.4424.2.7.N.");
    if (!E_ksiega->text().trimmed().isEmpty() && !cyfry(E_ksiega->text().trimmed(), 12))
        bledy << QStringLiteral("Numer księgi rejestrowej musi mieć 12 cyfr.");
    if (!E_kod_vii->text().trimmed().isEmpty() && !cyfry(E_kod_vii->text().trimmed(), 3))
        bledy << QStringLiteral("Część VII kodu resortowego musi mieć 3 cyfry.");
    if (!E_regon14->text().trimmed().isEmpty() && !cyfry(E_regon14->text().trimmed(), 14))
        bledy << QStringLiteral("REGON podmiotu musi mieć 14 cyfr.");
    const QString adres = E_adres->text().trimmed();
    if (!adres.isEmpty() && !adres.startsWith(QLatin1String("https://")))
        bledy << QStringLiteral("Adres usługi e-recept musi zaczynać się od https://.");
    if (!bledy.isEmpty()) {
        core::komunikat(bledy.first(), QStringLiteral("O"));
        return false;
    }
    if (!core::Baza)
        return false;
    try {
        db::Transaction t(core::Baza->IB_Baza);
        t.start();
        db::Statement id(t, QString::fromLatin1(pyt_podmiot));
        id.open();
        // Without a row the UPDATE below would match nothing and the values would be lost without
        // a word.
        if (!id.fetch()) {
            core::komunikat(QStringLiteral("Najpierw wpisz dane podmiotu (Podstawowe dane)."),
                            QStringLiteral("O"));
            return false;
        }
        const int wiersz = id.field(0).toInt();
        id.close();
        db::Statement u(t, QString::fromLatin1(zapis_podmiotu));
        const std::pair<const char *, QLineEdit *> wartosci[] = {
            {"OID", E_oid},          {"KSIEGA", E_ksiega}, {"VII", E_kod_vii}, {"REGON", E_regon14},
            {"TELEFON", E_telefon},  {"ULICA", E_ulica},   {"DOM", E_nr_domu}, {"LOKAL", E_nr_lokalu},
            {"KOD", E_kod_pocztowy}, {"MIASTO", E_miasto}};
        // The names are parameters of zapis_podmiotu, and its eleventh, ID, is set after the loop.
        // A parameter added to the statement needs its pair in the table.
        for (const auto &[nazwa, pole] : wartosci)
            u.param(QLatin1String(nazwa)).setString(pole->text().trimmed());
        u.param(QStringLiteral("ID")).setInt(wiersz);
        u.execute();
        db::Statement o(t, QStringLiteral("UPDATE PERSONEL SET E_ZAWOD = :ZAWOD WHERE ID_PERSONEL = :ID"));
        o.param(QStringLiteral("ZAWOD")).setString(CB_zawod->currentData().toString());
        o.param(QStringLiteral("ID")).setInt(core::Baza->ID_login);
        o.execute();
        t.commit();
    } catch (const db::DbError &e) {
        core::pokaz_blad(e.message());
        return false;
    }
    UstawieniaRecepty s;
    s.folderSchematu = E_schemat->text().trimmed();
    s.certyfikatPodpisu = E_cert_podpisu->text().trimmed();
    s.certyfikatTls = E_cert_tls->text().trimmed();
    s.zaufaneCa = E_ca->text().trimmed();
    s.adresUslugi = adres;
    s.limitSekund = SE_limit->value();
    // setup.ini comes after the commit, so a database error leaves the file untouched; if this
    // write fails, the database values are already stored.
    if (!zapisz_ustawienia_recepty(core::sciezka_setup_ini(), s)) {
        core::komunikat(QStringLiteral("Nie można zapisać ustawień e-recepty w setup.ini."),
                        QStringLiteral("E"));
        return false;
    }
    return true;
}

} // namespace kalvora::eprescriptions
