/*
 * Asks for a login and password and lets core::Baza check them. A right pair runs the post-login
 * tasks while the dialog is still open, then closes it as accepted; a wrong pair empties the
 * fields, and a database error leaves them as typed for another try. Cancelling clears the stored
 * login, which the main window reads to decide whether somebody is logged in.
 */
#include "app/logowanie.h"

#include "app/aplikacja.h"
#include "app/po_logowaniu.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/seams.h"
#include "platform/db/db_error.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/rounded_panel.h"
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QVBoxLayout>

namespace kalvora::app
{
namespace
{

// Every typed character of the password shows as '#'.
class HashEchoStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        // No delay means a typed character is masked at once, even on platforms that show it
        // briefly first.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The engine's reason alone does not say that the server was silent for the whole time limit.
void pokaz_brak_polaczenia(const db::Connection &baza, const db::DbError &e, qint64 czas_ms)
{
    QString tekst = QStringLiteral("Brak połączenia z bazą danych %1\r").arg(baza.databaseName());
    // The extra line appears only for a remote database with a time limit, and only when the
    // attempt lasted nearly that long. The limit is in seconds and the elapsed time in
    // milliseconds, with half a second of tolerance: a limit of 10 s gives a threshold of 9500 ms,
    // so a refusal after 200 ms is not called a timeout.
    if (!db::Connection::isLocalName(baza.databaseName()) && baza.connectTimeout() > 0 &&
        czas_ms >= baza.connectTimeout() * 1000 - 500)
        tekst += QStringLiteral("Serwer nie odpowiedział w ciągu %1 s.\r").arg(baza.connectTimeout());
    tekst += e.message();
    core::showMessage({QStringLiteral("Kalvora"), tekst, QMessageBox::Critical, QMessageBox::Ok});
}

} // namespace

TF_logowanie::TF_logowanie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_logowanie"));
    setWindowTitle(QStringLiteral("Logowanie"));
    // A fixed dialog without title-bar buttons: it ends through its own two actions only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto *panel = new widgets::RoundedPanel(QStringLiteral("Autoryzacja"), this);
    auto *group = new QGroupBox(panel);
    E_login = new QLineEdit(group);
    E_login->setObjectName(QStringLiteral("E_login"));
    E_haslo = new QLineEdit(group);
    E_haslo->setObjectName(QStringLiteral("E_haslo"));
    E_haslo->setEchoMode(QLineEdit::Password);
    auto *echoStyle = new HashEchoStyle;
    // QWidget::setStyle() does not take ownership, so the field is made the style's parent and
    // deletes it.
    echoStyle->setParent(E_haslo);
    E_haslo->setStyle(echoStyle);
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Login"), E_login);
    fields->addRow(QStringLiteral("Hasło"), E_haslo);

    akcje = new widgets::ActionList(this);
    A_zapisz = akcje->add(QStringLiteral("A_zapisz"), QStringLiteral("Zaloguj"), 9, [this] { zaloguj(); });
    A_Anuluj = akcje->add(QStringLiteral("A_Anuluj"), QStringLiteral("Anuluj"), 10, [this] { anuluj(); });
    B_zaloguj = new widgets::SmoothButton(panel);
    B_zaloguj->setObjectName(QStringLiteral("B_zaloguj"));
    B_anuluj = new widgets::SmoothButton(panel);
    B_anuluj->setObjectName(QStringLiteral("B_anuluj"));
    // Buttons and the Enter key in the password field share the same actions, so they all end in
    // zaloguj() or anuluj().
    akcje->bind(B_zaloguj, A_zapisz);
    akcje->bind(B_anuluj, A_Anuluj);
    core::podlacz_podswietlenie(B_zaloguj);
    core::podlacz_podswietlenie(B_anuluj);
    connect(E_haslo, &QLineEdit::returnPressed, A_zapisz, &QAction::trigger);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_zaloguj);
    buttons->addWidget(B_anuluj);
    auto *inside = new QVBoxLayout(panel);
    inside->addWidget(group);
    inside->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(panel);

    E_login->clear();
    E_haslo->clear();
    setFixedSize(sizeHint().expandedTo(QSize(320, 200)));
    // Subtracting the dialog's own centre turns the screen's centre into a top-left corner: on a
    // free area of 1920 by 1040, a 320 by 200 dialog goes to (800, 420).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    E_login->setFocus();
}

// Neither error path closes the dialog or touches the fields. The timer starts just before the
// attempt so that the message can tell a silent server from a quick refusal.
void TF_logowanie::zaloguj()
{
    const QString haslo = E_haslo->text();
    const QString login = E_login->text();
    bool accepted = false;
    QElapsedTimer czas;
    czas.start();
    try {
        accepted = core::Baza->autoryzacja(login, haslo);
    } catch (const db::DbError &e) {
        // A database that cannot be reached: which one, the engine's reason, and the dialog stays for
        // another try (or for the tools window to mend setup.ini).
        if (!core::Baza->IB_Baza.isOpen())
            pokaz_brak_polaczenia(core::Baza->IB_Baza, e, czas.elapsed());
        else
            pokaz_wyjatek(e);
        return;
    } catch (const std::exception &e) {
        pokaz_wyjatek(e);
        return;
    }
    if (!accepted) {
        E_login->clear();
        E_haslo->clear();
        E_login->setFocus();
        return;
    }
    // setResult() only stores the value, so the dialog stays on screen during the tasks; done()
    // then hides it and ends exec().
    setResult(QDialog::Accepted);
    uruchom_zadania_po_logowaniu();
    done(QDialog::Accepted);
}

// An empty Login is what TF_MG::zalogowany() takes as nobody logged in, so cancelling also ends an
// earlier login. Baza may be null when the data module does not exist.
void TF_logowanie::anuluj()
{
    if (core::Baza)
        core::Baza->Login.clear();
    // The base version is named on purpose: a plain reject() would call the override below, which
    // calls anuluj() again without end.
    QDialog::reject();
}

void TF_logowanie::reject()
{
    anuluj();
}

} // namespace kalvora::app
