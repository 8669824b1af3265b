#include "prescriptions/recepty_zakres_edycja.h"

#include "core/funkcje.h"
#include "core/naglowek_okna.h"
#include "core/przyciski_dialogu.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kalvora::prescriptions
{

namespace
{

void ustaw_tlo(QWidget *pole, const QColor &kolor)
{
    QPalette paleta = pole->palette();
    paleta.setColor(QPalette::Base, kolor);
    pole->setPalette(paleta);
}

// Only digits and backspace may be typed into a number; keys without a character (arrows, Delete) and
// those the dialog acts on (Tab, Enter, Escape) keep their meaning.
bool odrzucony_w_numerze(const QKeyEvent *event)
{
    const QString tekst = event->text();
    if (tekst.isEmpty() || event->key() == Qt::Key_Delete)
        return false;
    // Shortcuts (Ctrl+A, copy, paste, undo) work as in every other edit field; a pasted number is
    // checked when it is saved.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QChar c = tekst.front();
    if (c == QLatin1Char('\b') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
        c == QLatin1Char('\n') || c == QChar(27))
        return false;
    return !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Why a number is not a prescription number, in the words the message shows.
QString powod_bledu(const QString &numer)
{
    for (qsizetype i = 0; i < numer.size(); ++i)
        if (!(numer.at(i) >= QLatin1Char('0') && numer.at(i) <= QLatin1Char('9')))
            return QStringLiteral("znak \"%1\" na miejscu %2 nie jest cyfrą").arg(numer.at(i)).arg(i + 1);
    if (numer.size() != TRecepta::numberLength)
        return QStringLiteral("numer ma %1 cyfr, a powinien mieć %2")
            .arg(numer.size())
            .arg(TRecepta::numberLength);
    return QStringLiteral("ostatnia cyfra (kontrolna) powinna być %1, a jest %2")
        .arg(TRecepta::cyfra_kontrolna(numer), numer.right(1));
}

} // namespace

TF_recepty_Zares_edycja::TF_recepty_Zares_edycja(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_recepty_Zares_edycja"));
    setWindowTitle(QStringLiteral("Definicja Recept"));
    setModal(true);
    zbuduj_okno();
}

TF_recepty_Zares_edycja::~TF_recepty_Zares_edycja() = default;

void TF_recepty_Zares_edycja::zbuduj_okno()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(core::utworz_naglowek(this, QStringLiteral("Definicja Recept")));

    auto *grupa = new QGroupBox(QStringLiteral(" Podaj dane "), this);
    auto *form = new QFormLayout(grupa);
    E_nazwa = new QLineEdit(grupa);
    E_nazwa->setObjectName(QStringLiteral("E_nazwa"));
    E_nazwa->setMaxLength(30);
    E_OD = new QLineEdit(grupa);
    E_OD->setObjectName(QStringLiteral("E_OD"));
    E_DO = new QLineEdit(grupa);
    E_DO->setObjectName(QStringLiteral("E_DO"));
    for (QLineEdit *numer : {E_OD, E_DO}) {
        // Cuts pasted text as well, so neither field can exceed the 22 characters that are
        // checked.
        numer->setMaxLength(TRecepta::numberLength);
        numer->setMinimumWidth(260);
        numer->installEventFilter(this);
    }
    form->addRow(QStringLiteral("Nazwa"), E_nazwa);
    form->addRow(QStringLiteral("OD"), E_OD);
    form->addRow(QStringLiteral("DO"), E_DO);
    layout->addWidget(grupa);

    const core::PrzyciskiDialogu przyciski = core::utworz_przyciski_dialogu(
        this, layout, [this] { A_zapisz(); }, [this] { A_Anuluj(); });
    akcje = przyciski.akcje;
    B_zapisz = przyciski.B_zapisz;
    B_anuluj = przyciski.B_anuluj;

    for (QLineEdit *pole : {E_nazwa, E_OD, E_DO})
        pole->clear();
    E_nazwa->setFocus();
}

void TF_recepty_Zares_edycja::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    E_nazwa->setFocus();
}

// Returning true swallows the key before the field sees it. Other events, and the name field, are
// left to QDialog.
bool TF_recepty_Zares_edycja::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == E_OD || watched == E_DO) && event->type() == QEvent::KeyPress &&
        odrzucony_w_numerze(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TF_recepty_Zares_edycja::oznacz_numer(QLineEdit *pole)
{
    bool poprawny = false;
    try {
        poprawny = TRecepta::sprawdz_poprawnosc(pole->text());
    } catch (const PrescriptionNumberError &) {
        // A pasted character that is not a digit: the number is simply wrong.
        poprawny = false;
    }
    if (!poprawny) {
        ustaw_tlo(pole, QColor(kolorBledu));
        pole->setToolTip(QStringLiteral("Błędny numer recepty: %1.").arg(powod_bledu(pole->text())));
        pole->setFocus();
    } else {
        pole->setToolTip(QString());
        if (pole->palette().color(QPalette::Base) == QColor(kolorBledu))
            ustaw_tlo(pole, Qt::white);
    }
    return poprawny;
}

void TF_recepty_Zares_edycja::A_zapisz()
{
    if (E_OD->text().isEmpty() || E_DO->text().isEmpty())
        return;
    klasa_recepty = std::make_unique<TRecepta>(E_OD->text(), E_DO->text());
    const bool od = oznacz_numer(E_OD);
    const bool do_ = oznacz_numer(E_DO);
    if (!od || !do_) {
        // The red fields are told in words too.
        QStringList bledy;
        if (!od)
            bledy << QStringLiteral("OD: ") + powod_bledu(E_OD->text());
        if (!do_)
            bledy << QStringLiteral("DO: ") + powod_bledu(E_DO->text());
        core::komunikat(QStringLiteral("Błędny numer recepty.\n") + bledy.join(QLatin1Char('\n')),
                        QStringLiteral("O"));
    }
    if (od && do_) {
        try {
            lista_recept = klasa_recepty->podaj_numery_recepty();
        } catch (const PrescriptionNumberError &e) {
            // A last number below the first, or a range too long to hold: say so and let it be mended.
            klasa_recepty.reset();
            core::komunikat(e.message(), QStringLiteral("O"));
            E_DO->setFocus();
            return;
        }
        klasa_recepty.reset();
        // The pool's name is required: an emptied field would be stored as an empty name.
        if (E_nazwa->text().trimmed().isEmpty()) {
            lista_recept.clear();
            core::komunikat(QStringLiteral("Podaj nazwę puli recept !"), QStringLiteral("I"));
            E_nazwa->setFocus();
            return;
        }
        accept();
        return;
    }
    klasa_recepty.reset();
}

void TF_recepty_Zares_edycja::A_Anuluj()
{
    reject();
}

} // namespace kalvora::prescriptions
