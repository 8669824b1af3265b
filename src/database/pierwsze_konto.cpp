// The first-account dialog; see pierwsze_konto.h.
#include "database/pierwsze_konto.h"

#include "core/komunikaty.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalvora::database
{

namespace
{

// Makes one field of the form: 30 characters at most for names and login, 100 with masked display
// when secret is set. QLineEdit refuses input beyond the limit. The constructor calls this in its
// initialiser list, which works because the QDialog base is complete by then and can be the
// parent.
QLineEdit *newEdit(QWidget *parent, const QString &name, bool secret)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(secret ? 100 : 30);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TF_pierwsze_konto::TF_pierwsze_konto(QWidget *parent)
    : QDialog(parent), E_nazwisko(newEdit(this, QStringLiteral("E_nazwisko"), false)),
      E_imie(newEdit(this, QStringLiteral("E_imie"), false)),
      E_login(newEdit(this, QStringLiteral("E_login"), false)),
      E_haslo(newEdit(this, QStringLiteral("E_haslo"), true)),
      E_haslo2(newEdit(this, QStringLiteral("E_haslo2"), true)),
      A_zapisz(new QAction(QStringLiteral("Zapisz"), this)),
      A_Anuluj(new QAction(QStringLiteral("Anuluj"), this))
{
    setObjectName(QStringLiteral("F_pierwsze_konto"));
    setWindowTitle(QStringLiteral("Pierwsze uruchomienie"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Proszę podać dane pierwszego użytkownika programu."), this));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nazwisko"), E_nazwisko);
    form->addRow(QStringLiteral("Imię"), E_imie);
    form->addRow(QStringLiteral("Login"), E_login);
    form->addRow(QStringLiteral("Hasło"), E_haslo);
    form->addRow(QStringLiteral("Powtórz hasło"), E_haslo2);
    layout->addLayout(form);

    A_zapisz->setObjectName(QStringLiteral("A_zapisz"));
    A_zapisz->setShortcut(Qt::Key_F9);
    A_Anuluj->setObjectName(QStringLiteral("A_Anuluj"));
    A_Anuluj->setShortcut(Qt::Key_F10);
    // A shortcut works once its action belongs to a widget, so F9 and F10 depend on these two
    // calls.
    addAction(A_zapisz);
    addAction(A_Anuluj);
    connect(A_zapisz, &QAction::triggered, this, &TF_pierwsze_konto::zapisz);
    connect(A_Anuluj, &QAction::triggered, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Zapisz [F9]"), this);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj [F10]"), this);
    // Push buttons in a QDialog are auto-default, so Enter in a field would press one of them.
    // Switching that off on both leaves saving to F9 or a deliberate press of the button.
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // The buttons trigger the actions instead of calling the slots, so a click and its shortcut
    // take the same path.
    connect(save, &QPushButton::clicked, A_zapisz, &QAction::trigger);
    connect(cancel, &QPushButton::clicked, A_Anuluj, &QAction::trigger);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    E_nazwisko->setFocus();
}

// Returns the texts exactly as typed, without trimming. The repeated password is left out, which
// is why zapisz compares the two itself.
FirstAccount TF_pierwsze_konto::konto() const
{
    return FirstAccount{E_nazwisko->text(), E_imie->text(), E_login->text(), E_haslo->text()};
}

// Accepts the dialog when firstAccountProblem returns an empty text and both passwords match.
// Otherwise it shows the first problem found and stays open with the names and login intact.
void TF_pierwsze_konto::zapisz()
{
    const QString problem = firstAccountProblem(konto());
    if (!problem.isEmpty()) {
        core::komunikat(problem, QStringLiteral("O"));
        return;
    }
    if (E_haslo->text() != E_haslo2->text()) {
        core::komunikat(QStringLiteral("Hasła nie są zgodne."), QStringLiteral("O"));
        // Typing "abc1" and then "abc2" lands here: the repetition is emptied and focused, while
        // the first password stays for another try.
        E_haslo2->clear();
        E_haslo2->setFocus();
        return;
    }
    accept();
}

} // namespace kalvora::database
