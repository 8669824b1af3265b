/*
 * Builds a two-tab dialog and carries out what its buttons ask for. The first tab works through
 * the program's shared data module core::Baza, so its database actions do nothing while that
 * pointer is null. The second tab edits connection settings: its fields are filled from the saved
 * settings, can be tried on a separate connection, and reach setup.ini only through zapisz. The
 * test and the save read the same fields and branch on the same check box, so a change to one
 * branch usually needs its counterpart in the other.
 */
#include "database/narzedzia.h"

#include "core/baza.h"
#include "core/funkcje.h"
#include "core/hasla.h"
#include "core/komunikaty.h"
#include "core/secrets.h"
#include "core/zapytania.h"
#include "database/kopia_ekran.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/text/ini.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <typeinfo>

namespace kalvora::database
{
namespace
{

// What the window shows for a failure: the kind of error, then its text, each on a line of its own.
void pokaz_blad_narzedzi(const std::exception &e)
{
    // A DbError is shown under that fixed name with its own message. For other exceptions typeid
    // on the reference gives the name of the thrown type, in whatever form the implementation
    // spells it, and what() is read as UTF-8.
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    const QString rodzaj = dbError ? QStringLiteral("DbError") : QString::fromLatin1(typeid(e).name());
    const QString tresc = dbError ? dbError->message() : QString::fromUtf8(e.what());
    core::MessageRequest r;
    r.caption = QStringLiteral("BŁĄD");
    r.icon = QMessageBox::Critical;
    r.text = rodzaj + QLatin1Char('\r') + tresc + QLatin1Char('\r');
    core::showMessage(r);
}

void info(const QString &tekst)
{
    core::komunikat(tekst, QStringLiteral("I"));
}

} // namespace

// Every widget gets a parent here, so Qt frees them with the window and the class needs no
// destructor. Signals are connected last, when all the members the slots touch exist.
TF_narzedzia::TF_narzedzia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_narzedzia"));
    setWindowTitle(QStringLiteral("Narzędzia"));
    auto *layout = new QVBoxLayout(this);
    auto *tytul = new QLabel(QStringLiteral("Narzędzia"), this);
    QFont font = tytul->font();
    font.setBold(true);
    font.setPointSize(14);
    tytul->setFont(font);
    layout->addWidget(tytul);
    zakladki = new QTabWidget(this);
    layout->addWidget(zakladki);

    auto *konserwacja = new QWidget(zakladki);
    auto *k = new QVBoxLayout(konserwacja);
    B_optymalizacja = new QPushButton(QStringLiteral("Optymalizacja bazy"), konserwacja);
    B_kopia = new QPushButton(QStringLiteral("Wykonaj kopię bazy"), konserwacja);
    B_odtworzenie = new QPushButton(QStringLiteral("Przywróć poprzednią wersję bazy"), konserwacja);
    CBOX_kopia = new QCheckBox(QStringLiteral("Wykonaj kopię przed zamknięciem programu"), konserwacja);
    CBOX_kopia->setObjectName(QStringLiteral("CBOX_kopia"));
    B_zamknij = new QPushButton(QStringLiteral("Zamknij"), konserwacja);
    // A braced list in a range-for needs one element type, hence the casts from buttons and check
    // box to QWidget. B_zamknij is left out because it goes below the stretch, at the bottom of
    // the tab.
    for (QWidget *w : {static_cast<QWidget *>(B_optymalizacja), static_cast<QWidget *>(B_kopia),
                       static_cast<QWidget *>(B_odtworzenie), static_cast<QWidget *>(CBOX_kopia)})
        k->addWidget(w);
    k->addStretch();
    k->addWidget(B_zamknij);
    // The order of the addTab calls fixes the indexes: this tab is 0 and the connection tab is 1,
    // the number the currentChanged handler compares with.
    zakladki->addTab(konserwacja, QStringLiteral("Konserwacja"));

    auto *uzytkownik = new QWidget(zakladki);
    auto *form = new QFormLayout(uzytkownik);
    CheckBox1 = new QCheckBox(QStringLiteral("Połączenie lokalne"), uzytkownik);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(uzytkownik);
    Edit2 = new QLineEdit(uzytkownik);
    Edit3 = new QLineEdit(uzytkownik);
    Edit4 = new QLineEdit(uzytkownik);
    Edit4->setEchoMode(QLineEdit::Password);
    SpeedButton1 = new QPushButton(QStringLiteral("..."), uzytkownik);
    SpeedButton1->setToolTip(QStringLiteral("Wybierz Bazę Danych"));
    // Made without a parent because form->addRow takes the layout over; the same holds for
    // przyciski.
    auto *baza = new QHBoxLayout;
    baza->addWidget(Edit2);
    baza->addWidget(SpeedButton1);
    form->addRow(CheckBox1);
    form->addRow(QStringLiteral("Serwer:"), Edit1);
    form->addRow(QStringLiteral("Baza danych:"), baza);
    form->addRow(QStringLiteral("Login:"), Edit3);
    form->addRow(QStringLiteral("Hasło:"), Edit4);
    B_test = new QPushButton(QStringLiteral("Test połączenia"), uzytkownik);
    B_zapisz = new QPushButton(QStringLiteral("Zapisz"), uzytkownik);
    auto *przyciski = new QHBoxLayout;
    przyciski->addWidget(B_test);
    przyciski->addWidget(B_zapisz);
    form->addRow(przyciski);
    zakladki->addTab(uzytkownik, QStringLiteral("Użytkownik systemu"));

    connect(B_optymalizacja, &QPushButton::clicked, this, &TF_narzedzia::optymalizacja);
    // The lambda captures nothing, and the null check is made at each click, not when the window
    // is built. okno_kopii gets 0 for a backup and 1 for a restore.
    connect(B_kopia, &QPushButton::clicked, this, [] {
        if (core::Baza)
            okno_kopii(0);
    });
    connect(B_odtworzenie, &QPushButton::clicked, this, [] {
        if (core::Baza)
            okno_kopii(1);
    });
    // clicked comes from the user's action and not from setChecked, so refreshing the box in
    // showEvent doesn't write the value back to setup.ini.
    connect(CBOX_kopia, &QCheckBox::clicked, this, &TF_narzedzia::zmiana_kopii);
    connect(B_zamknij, &QPushButton::clicked, this, &QDialog::close);
    // Each move to the connection tab loads the saved settings again, so edits left unsaved there
    // are replaced.
    connect(zakladki, &QTabWidget::currentChanged, this, [this](int indeks) {
        if (indeks == 1)
            wypelnij_polaczenie();
    });
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_narzedzia::przelacz_lokalne);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_narzedzia::wybierz_baze);
    connect(B_test, &QPushButton::clicked, this, &TF_narzedzia::test_polaczenia);
    connect(B_zapisz, &QPushButton::clicked, this, &TF_narzedzia::zapisz);
    setFixedSize(460, 330);
}

bool TF_narzedzia::podaj_czy_wykonac_kopie()
{
    return core::czy_kopia_automatyczna();
}

void TF_narzedzia::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read at each showing rather than once in the constructor, so a window shown again has the
    // current setting.
    CBOX_kopia->setChecked(podaj_czy_wykonac_kopie());
}

// Takes effect at once: the click itself writes setup.ini, without the save button of the other
// tab.
void TF_narzedzia::zmiana_kopii(bool zaznaczone)
{
    if (!text::writeIniBool(core::sciezka_setup_ini(), "ARCHIWUM", "Automatyczna", zaznaczone))
        pokaz_blad_narzedzi(std::runtime_error("Nie można zapisać pliku setup.ini"));
}

void TF_narzedzia::optymalizacja()
{
    if (!core::Baza)
        return;
    core::TBaza &baza = *core::Baza;
    try {
        // The settings must be on the connection before open, which uses them.
        core::ustaw_polaczenie(baza.IB_Baza);
        baza.IB_Baza.open();
        // A transaction still active is committed first, so that its work is kept and u_133 runs
        // in a fresh one that holds nothing else.
        if (baza.IBTransaction1.isActive())
            baza.IBTransaction1.commit();
        baza.IBTransaction1.start();
        baza.u_133.execute();
        baza.IBTransaction1.commit();
        baza.IB_Baza.close();
    } catch (const std::exception &e) {
        // The failure may have come from open, before any transaction was started, so the rollback
        // depends on isActive.
        if (baza.IBTransaction1.isActive())
            baza.IBTransaction1.rollback();
        pokaz_blad_narzedzi(e);
        return;
    }
    info(QStringLiteral("Optymalizacja wykonana pomyślnie."));
}

// Edit4 has to hold the password in plain form: sprawdz_polaczenie passes it on as it stands and
// zapisz encrypts it.
void TF_narzedzia::wypelnij_polaczenie()
{
    const core::UstawieniaPolaczenia u = core::wczytaj_ustawienia_polaczenia();
    Edit1->setText(u.serwer);
    Edit2->setText(u.baza_db);
    Edit3->setText(u.login);
    Edit4->setText(u.haslo);
    CheckBox1->setChecked(u.lokalne);
    Edit1->setEnabled(!u.lokalne);
}

// Only the enabling changes. The typed texts stay and count again once the box is cleared; while
// it is ticked, the test and the save ignore these three fields.
void TF_narzedzia::przelacz_lokalne(bool zaznaczone)
{
    Edit1->setEnabled(!zaznaczone);
    Edit3->setEnabled(!zaznaczone);
    Edit4->setEnabled(!zaznaczone);
}

void TF_narzedzia::wybierz_baze()
{
    core::FileDialogRequest r;
    r.kind = core::FileDialogKind::Open;
    r.parent = this;
    r.directory = QDir::currentPath();
    r.filter = QStringLiteral("Baza danych Firebird (*.fdb)");
    const QString plik = core::chooseFile(r);
    // A cancelled choice gives an empty path, and a path that is not an existing file is refused
    // too; both leave Edit2 as it was. The choice is stored only by zapisz.
    if (!plik.isEmpty() && QFileInfo(plik).isFile())
        Edit2->setText(plik);
}

void TF_narzedzia::test_polaczenia()
{
    // The test uses a connection of its own, so the program's connection keeps the saved settings
    // whatever the fields hold. A failure is shown here, with what it means and the engine's text (which
    // never contains the password): an exception must not cross the button's signal.
    try {
        sprawdz_polaczenie();
    } catch (const std::exception &e) {
        const QString silnik = core::tresc_wyjatku(e);
        core::zapisz_w_dzienniku(QStringLiteral("test_polaczenia"), silnik);
        const QString znaczenie = core::komunikat_bledu(e);
        // When the explanation is the engine's text itself, it is shown once; otherwise the
        // explanation comes first, then a blank line and the engine's text.
        core::pokaz_blad(znaczenie == silnik ? silnik : znaczenie + QStringLiteral("\n\n") + silnik);
    }
}

void TF_narzedzia::sprawdz_polaczenie()
{
    db::Connection proba;
    // A local database is named by its path alone. The other branch puts the server before it:
    // "srv1" and "/dane/baza.fdb" give "srv1:/dane/baza.fdb".
    if (CheckBox1->isChecked()) {
        proba.setDatabaseName(Edit2->text());
        proba.setParams(
            {QStringLiteral("USER_NAME=sysdba"), QStringLiteral("PASSWORD=") + core::defaultAdminPassword()});
    } else {
        proba.setDatabaseName(Edit1->text() + QLatin1Char(':') + Edit2->text());
        proba.setParams(
            {QStringLiteral("USER_NAME=") + Edit3->text(), QStringLiteral("PASSWORD=") + Edit4->text()});
    }
    proba.setCharacterSet({});
    proba.setSqlDialect(3);
    proba.open();
    // Reached only when open did not throw; a failure leaves for the catch in test_polaczenia.
    info(QStringLiteral("Połączono z serwerem."));
    proba.close();
}

void TF_narzedzia::zapisz()
{
    const QString ini = core::sciezka_setup_ini();
    // Each write runs only while ok is still true, so the first failure skips the rest, and keys
    // written before it stay in the file.
    bool ok = true;
    // The local case stores the same account that sprawdz_polaczenie uses for it, not what the
    // disabled fields hold.
    if (CheckBox1->isChecked()) {
        ok = ok && text::writeIniString(ini, "POLACZENIE", "Serwer", QStringLiteral("localhost"));
        ok = ok && text::writeIniString(ini, "POLACZENIE", "Login", QStringLiteral("sysdba"));
        ok = ok && text::writeIniString(ini, "POLACZENIE", "Haslo",
                                        core::szyfruj_haslo(core::defaultAdminPassword()));
    } else {
        ok = ok && text::writeIniString(ini, "POLACZENIE", "Serwer", Edit1->text());
        ok = ok && text::writeIniString(ini, "POLACZENIE", "Login", Edit3->text());
        ok = ok && text::writeIniString(ini, "POLACZENIE", "Haslo", core::szyfruj_haslo(Edit4->text()));
    }
    ok = ok && text::writeIniString(ini, "POLACZENIE", "Baza_DB", Edit2->text());
    ok = ok && text::writeIniBool(ini, "POLACZENIE", "Lokalne", CheckBox1->isChecked());
    if (!ok)
        pokaz_blad_narzedzi(std::runtime_error("Nie można zapisać pliku setup.ini"));
    close();
}

} // namespace kalvora::database
