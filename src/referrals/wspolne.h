// Pieces the three referral editors share: the suggestion box that turns typed letters to capitals,
// the ICD-10 choice list, and a save that keeps what was typed when the database refuses it.
#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>
#include <functional>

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
    // in Polish alphabetical order. A result without rows leaves the list as it was; the typed text stays.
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

// The key a choice list gives at saving: the entry chosen, or for a new referral where nothing was
// chosen the list's first entry. A correction keeps its stored value when nothing else was chosen.
QVariant klucz_wyboru(const widgets::LookupCombo *combo, db::DataSet &lista, db::DataSet &wiersz,
                      const QString &pole, const QString &pole_listy);

// Posts and commits the row being added or edited in its own transaction (zapisz_rekord_wlasny). When
// that fails, the error has been shown and the transaction rolled back; the row is then opened again
// (with its key `pole_klucza`, 0 for a new one) still being added or edited, holding what was typed, so
// "Zapisz" can be pressed again. A new row gets a fresh key from `nowy_klucz` (empty: the data set
// draws it itself).
bool zapisz_zachowujac(db::DataSet &wiersz, const QString &pole_klucza,
                       const std::function<int()> &nowy_klucz = {});

} // namespace kalvora::referrals
