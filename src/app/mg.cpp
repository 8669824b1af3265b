/*
 * Builds the main window and leads its buttons to windows that other folders install in
 * core::okna(). A click goes to a private method, which asks for a login where one is needed and
 * then calls the installed function, if there is one. Who is logged in is kept in core::Baza; the
 * label under the panel only copies it, so pokaz_zalogowanego() has to run after each login
 * dialog. Closing the window is also the moment of the automatic backup.
 */
#include "app/mg.h"

#include "app/aplikacja.h"
#include "app/hooks.h"
#include "app/logowanie.h"
#include "core/baza.h"
#include "core/funkcje.h"
#include "core/okna.h"
#include "platform/widgets/rounded_panel.h"
#include "platform/widgets/smooth_button.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace kalvora::app
{

// The constructor does not set this, so it stays null until the creator of the window does. The
// upgrade hook in subsystems.cpp uses it as a parent.
TF_MG *F_MG = nullptr;

namespace
{

widgets::SmoothButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    widgets::SmoothButton *button = core::przycisk_z_napisem(name, caption, parent);
    // The common minimum keeps a short caption such as "Koniec" from giving a small button.
    button->setMinimumSize(240, 48);
    return button;
}

} // namespace

TF_MG::TF_MG(QWidget *parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("F_MG"));
    setWindowTitle(QStringLiteral("Kalvora"));

    auto *panel = new widgets::RoundedPanel(QStringLiteral("Rodzaj operacji"), this);
    AdvSmoothButton6 =
        makeButton(QStringLiteral("AdvSmoothButton6"), QStringLiteral("Przejdź do wizyty"), panel);
    AdvSmoothButton1 = makeButton(QStringLiteral("AdvSmoothButton1"), QStringLiteral("Konfiguracja"), panel);
    AdvSmoothButton2 = makeButton(QStringLiteral("AdvSmoothButton2"), QStringLiteral("Narzędzia"), panel);
    AdvSmoothButton3 = makeButton(QStringLiteral("AdvSmoothButton3"), QStringLiteral("Koniec"), panel);
    connect(AdvSmoothButton6, &QAbstractButton::clicked, this, [this] { przejdz_do_wizyty(); });
    connect(AdvSmoothButton1, &QAbstractButton::clicked, this, [this] { konfiguracja(); });
    connect(AdvSmoothButton2, &QAbstractButton::clicked, this, [this] { narzedzia(); });
    // Goes through close(), so leaving by this button runs closeEvent() and its backup just like
    // the window's own close box.
    connect(AdvSmoothButton3, &QAbstractButton::clicked, this, &QWidget::close);
    // The appointment book, also by its key from anywhere in the main window.
    B_terminarz = makeButton(QStringLiteral("B_terminarz"), QStringLiteral("Terminarz"), panel);
    auto *A_terminarz = new QAction(QStringLiteral("Terminarz"), this);
    A_terminarz->setObjectName(QStringLiteral("A_terminarz"));
    A_terminarz->setShortcut(QKeySequence(Qt::Key_F4));
    // A shortcut works only for an action that belongs to a widget; without this line F4 would do
    // nothing.
    addAction(A_terminarz);
    // Button and key share one action, so terminarz() is connected once, below, and not to the
    // button's click as with the others.
    B_terminarz->setAction(A_terminarz);
    connect(A_terminarz, &QAction::triggered, this, [this] { terminarz(); });

    auto *buttons = new QVBoxLayout(panel);
    for (auto *b : {AdvSmoothButton6, B_terminarz, AdvSmoothButton1, AdvSmoothButton2, AdvSmoothButton3})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addWidget(panel);
    L_zalogowany = new QLabel(this);
    L_zalogowany->setObjectName(QStringLiteral("L_zalogowany"));
    L_zalogowany->setAlignment(Qt::AlignCenter);
    L_zalogowany->setWordWrap(true);
    outer->addWidget(L_zalogowany);
    pokaz_zalogowanego();
    // Two lines of text are reserved before the size is frozen, because the window cannot grow
    // later when a long name wraps.
    L_zalogowany->setMinimumHeight(2 * L_zalogowany->fontMetrics().lineSpacing());

    // Has to come after the last widget is in the layout, since sizeHint() counts only what is
    // there by now.
    setFixedSize(sizeHint());
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TF_MG::zalogowany() const
{
    // Baza may still be null, so it is tested before its Login is read; an empty Login means that
    // nobody is logged in.
    return core::Baza && !core::Baza->Login.isEmpty();
}

bool TF_MG::pokaz_logowanie()
{
    TF_logowanie dialog(this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Refreshed whatever the dialog's result, so the label follows the state in Baza and not the
    // button pressed.
    pokaz_zalogowanego();
    return accepted;
}

void TF_MG::pokaz_zalogowanego()
{
    if (!zalogowany()) {
        L_zalogowany->setText(QStringLiteral("Nikt nie jest zalogowany"));
        return;
    }
    // With Osoba "Anna" and Login "a1" the label reads "Zalogowany: Anna (a1)"; with an empty
    // Osoba it reads "Zalogowany: a1".
    const QString &osoba = core::Baza->Osoba;
    L_zalogowany->setText(QStringLiteral("Zalogowany: ") +
                          (osoba.isEmpty()
                               ? core::Baza->Login
                               : osoba + QStringLiteral(" (") + core::Baza->Login + QLatin1Char(')')));
}

void TF_MG::przejdz_do_wizyty()
{
    // The click is spent on the login: even after a successful one the method returns, and the
    // list opens at the next click.
    if (!zalogowany()) {
        pokaz_logowanie();
        return;
    }
    if (core::okna().listaPacjentow)
        core::okna().listaPacjentow(this);
}

void TF_MG::konfiguracja()
{
    if (!zalogowany()) {
        pokaz_logowanie();
        return;
    }
    if (core::okna().konfiguracja)
        core::okna().konfiguracja(this);
}

void TF_MG::narzedzia()
{
    // No login is asked for here, unlike in the other three methods that open a window.
    if (core::okna().narzedzia)
        core::okna().narzedzia(this);
}

void TF_MG::terminarz()
{
    if (!zalogowany()) {
        pokaz_logowanie();
        return;
    }
    if (core::okna().terminarz)
        core::okna().terminarz(this);
}

void TF_MG::closeEvent(QCloseEvent *event)
{
    // Both the question about the setting and the backup itself are inside the try, so an error in
    // either still reaches accept() below.
    try {
        if (core::czy_kopia_automatyczna() && core::Baza)
            core::Baza->wykonaj_kopie_fb(2);
    } catch (const std::exception &e) {
        // A failed backup is reported but never keeps the program from closing.
        pokaz_wyjatek(e);
    }
    event->accept();
}

void TF_MG::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient background(rect().topLeft(), rect().bottomRight());
    background.setColorAt(0, QColor(0xDD, 0xE8, 0xF6));
    background.setColorAt(1, QColor(0x7F, 0xA6, 0xD6));
    p.fillRect(rect(), background);
}

} // namespace kalvora::app
