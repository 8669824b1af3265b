/*
 * Supplies the suggestion box and the ICD-10 choice used by the referral editors. PodpowiedziCombo
 * completes from its own item list, which wypelnij reads from the database, while pokaz puts a
 * stored text into it. The ICD-10 functions prepare the dictionary query and tie a combo to both
 * the dictionary and the referral row, so that a chosen code also brings its description.
 */
#include "referrals/wspolne.h"

#include "core/baza.h"
#include "core/zapytania.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/widgets/lookup_combo.h"

#include <QCompleter>
#include <QLineEdit>

namespace kalvora::referrals
{

PodpowiedziCombo::PodpowiedziCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
    lineEdit()->setMaxLength(najdluzszyTekst);
    // Only what the user types turns to capitals: a stored value or a suggestion set in code stays as
    // it is.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &tekst) {
        // setText does not emit textEdited, so this handler does not call itself. It does move the
        // cursor to the end, hence the restore: typing "o" after "SZ" in "SZPITAL" gives
        // "SZOPITAL" with the cursor still at 3, not 8.
        const QString wielkie = tekst.toUpper();
        if (wielkie == tekst)
            return;
        const int kursor = lineEdit()->cursorPosition();
        lineEdit()->setText(wielkie);
        lineEdit()->setCursorPosition(kursor);
    });
    // The completer shares the combo's model, so a refilled list is suggested at once. Matching
    // anywhere in the text lets "miej" find "SZPITAL MIEJSKI".
    auto *podpowiedzi = new QCompleter(model(), this);
    podpowiedzi->setCaseSensitivity(Qt::CaseInsensitive);
    podpowiedzi->setFilterMode(Qt::MatchContains);
    podpowiedzi->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(podpowiedzi);
}

bool PodpowiedziCombo::wypelnij(int lista)
{
    try {
        const auto q =
            core::Baza->select_baza(QStringLiteral("SELECT p.LISTA FROM SP_LISTA_SK_SZPITAL(:LISTA) p"),
                                    {{QStringLiteral("LISTA"), lista}});
        QStringList wartosci;
        for (bool jest = !q->isEmpty(); jest; jest = q->next()) {
            if (!q->field(0).isNull())
                wartosci.append(q->field(0).toString());
        }
        // The test counts rows, not values: a result holding only nulls still empties the list.
        if (q->rowCount() == 0)
            return true;
        // clear() and addItems() both alter the edit text, since the first item added to an empty
        // combo becomes current.
        const QString wpisany = currentText();
        clear();
        addItems(wartosci);
        setEditText(wpisany);
        return true;
    } catch (const db::DbError &e) {
        core::zapisz_blad(QStringLiteral("SP_LISTA_SK_SZPITAL"), e.message(), &core::Baza->IBTransaction2);
        return false;
    }
}

void PodpowiedziCombo::pokaz(const QString &wartosc)
{
    // An unknown text gives index -1, which blanks the edit line, so the text has to be set after
    // the index.
    const int i = findText(wartosc, Qt::MatchExactly);
    setCurrentIndex(i);
    setEditText(wartosc);
}

void przygotuj_slownik_icd(db::DataSet &p_sl_rozpoznanie)
{
    p_sl_rozpoznanie.setObjectName(QStringLiteral("p_sl_rozpoznanie"));
    p_sl_rozpoznanie.setSelectSql(QStringLiteral("select * \nfrom V_ROZPOZNANIE\norder by KOD"));
}

void podlacz_wybor_icd(widgets::LookupCombo *combo, db::DataSet &p_sl_rozpoznanie, db::DataSet &wiersz)
{
    combo->setListSource(&p_sl_rozpoznanie, QStringLiteral("KOD"),
                         {QStringLiteral("KOD"), QStringLiteral("OPIS")});
    combo->bind(&wiersz, QStringLiteral("KOD_ICD10"));
    combo->setDropDownRows(16);
    combo->setDropDownWidth(600);
    // Both data sets are captured by reference and must outlive any signal from the combo.
    QObject::connect(combo, &widgets::LookupCombo::keyChosen, combo,
                     [&p_sl_rozpoznanie, &wiersz](const QVariant &kod) {
                         // The description is written only while the row is being edited or added;
                         // a code not found in the dictionary leaves the diagnosis as it was.
                         if (!p_sl_rozpoznanie.isOpen() || wiersz.state() == db::DataSet::State::Browse ||
                             wiersz.state() == db::DataSet::State::Inactive)
                             return;
                         if (p_sl_rozpoznanie.locate(QStringLiteral("KOD"), kod))
                             wiersz.setValue(QStringLiteral("ROZPOZNANIE"),
                                             p_sl_rozpoznanie.value(QStringLiteral("OPIS")));
                     });
}

QVariant klucz_wyboru(const widgets::LookupCombo *combo, db::DataSet &wiersz, const QString &pole)
{
    if (!combo->keyValue().isNull())
        return combo->keyValue();
    return wiersz.value(pole);
}

} // namespace kalvora::referrals
