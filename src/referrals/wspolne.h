// Pieces the three referral editors share: the suggestion box that turns typed letters to capitals,
// the ICD-10 choice list and the key a choice list gives at saving.
#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::widgets
{
class LookupCombo;
}

namespace kalvora::referrals
{

// An editable drop-down of texts used before: typed letters become capitals, at most 100 characters,
// and the matching suggestions drop down as soon as typing starts. Any text may be typed.
class PodpowiedziCombo : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int najdluzszyTekst = 100;

    explicit PodpowiedziCombo(QWidget *parent = nullptr);

    // Fills the list from "SELECT p.LISTA FROM SP_LISTA_SK_SZPITAL(n) p": the values that are not null,
    // in the order returned. A result without rows leaves the list as it was; the typed text stays.
    // False when the list could not be read (already logged and shown).
    bool wypelnij(int lista);

    // Shows a stored value as it is, whether or not it is among the suggestions.
    void pokaz(const QString &wartosc);
    QString tekst() const { return currentText(); }
};

// "select * from V_ROZPOZNANIE order by KOD" on the given data set.
void przygotuj_slownik_icd(db::DataSet &p_sl_rozpoznanie);

// A choice of the dictionary's KOD showing KOD and OPIS; every choice the user makes writes OPIS of
// that entry into `rozpoznanie` of the row (what was typed there is replaced).
// The combo is bound to KOD_ICD10 of the row.
void podlacz_wybor_icd(widgets::LookupCombo *combo, db::DataSet &p_sl_rozpoznanie, db::DataSet &wiersz);

// The key a choice list gives at saving: the entry chosen, else the row's stored value (null when a new
// referral has none: the editor then asks for a choice, it never takes one the doctor did not make).
QVariant klucz_wyboru(const widgets::LookupCombo *combo, db::DataSet &wiersz, const QString &pole);

} // namespace kalvora::referrals
