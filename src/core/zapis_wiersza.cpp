/*
 * Guards the save of an edited row against changes another desk stored after it was loaded, by
 * comparing three sets of values: as loaded, as typed and as stored now. zapamietaj() takes the
 * loaded set and must run before editing starts, since zmieniony() and zapisz() measure against
 * it. zapisz() reopens the row, lays the typed edits over it and then either posts or, when the
 * stored row has moved on, stops with a notice and makes the stored values the new baseline. After
 * a failed post the row is reopened too, and the edits go back on it.
 */
#include "core/zapis_wiersza.h"

#include "core/komunikaty.h"
#include "core/zapytania.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"

#include <QDate>
#include <QDateTime>

namespace kalvora::core
{

namespace
{

bool pusta(const QVariant &v)
{
    if (v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    return false;
}

} // namespace

// The returned function keeps a reference to the data set, which must outlive it. A missing row
// gives false without a message; zapisz() supplies one when it finds the data set open but empty.
std::function<bool(int id)> ZapisWiersza::otworz_lub_dopisz(db::DataSet &wiersz)
{
    return [&wiersz](int id) {
        if (!otworz_z_parametrem(id, wiersz))
            return false;
        if (id == 0) {
            wiersz.append();
            return true;
        }
        if (wiersz.isEmpty())
            return false;
        wiersz.edit();
        return true;
    };
}

ZapisWiersza::ZapisWiersza(db::DataSet &wiersz, Ustawienia ustawienia)
    : m_wiersz(wiersz), m_ustawienia(std::move(ustawienia))
{
}

// Emptiness is settled first, so NULL equals empty text but differs from 0, where only one side is
// empty. Other values of unlike types are compared as text: a stored number 5 equals "5" typed in
// a control.
bool ZapisWiersza::rowne(const QVariant &a, const QVariant &b)
{
    const bool pustaA = pusta(a);
    const bool pustaB = pusta(b);
    if (pustaA || pustaB)
        return pustaA == pustaB;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    if (a.typeId() == b.typeId())
        return a == b;
    // A value set from a control (an int for a SMALLINT, text for a number) against the stored one.
    return a.toString() == b.toString();
}

std::vector<QVariant> ZapisWiersza::wartosci() const
{
    std::vector<QVariant> w;
    w.reserve(std::size_t(m_wiersz.fieldCount()));
    for (int i = 0; i < m_wiersz.fieldCount(); ++i)
        w.push_back(m_wiersz.value(m_wiersz.fieldDef(i).name));
    return w;
}

// A new row takes its defaults as the baseline and leaves m_id at 0, as there is no stored row to
// reread. With no row at all the baseline is empty.
void ZapisWiersza::zapamietaj()
{
    const bool nowy = m_wiersz.state() == db::DataSet::State::Insert;
    const bool jest = nowy || (m_wiersz.isOpen() && !m_wiersz.isEmpty());
    m_wczytane = jest ? wartosci() : std::vector<QVariant>();
    m_id = jest && !nowy ? m_wiersz.field(m_ustawienia.klucz).toInt() : 0;
}

bool ZapisWiersza::zmieniony() const
{
    if (m_wiersz.state() != db::DataSet::State::Edit && m_wiersz.state() != db::DataSet::State::Insert)
        return false;
    const std::vector<QVariant> teraz = wartosci();
    // There is no matching baseline, for instance when zapamietaj() found no row, so the data
    // set's own modified flag decides.
    if (teraz.size() != m_wczytane.size())
        return m_wiersz.isModified();
    const int klucz = m_wiersz.fieldIndex(m_ustawienia.klucz);
    for (int i = 0; i < int(teraz.size()); ++i) {
        if (i == klucz || m_ustawienia.pomijane.contains(m_wiersz.fieldDef(i).name, Qt::CaseInsensitive))
            continue;
        if (!rowne(teraz[std::size_t(i)], m_wczytane[std::size_t(i)]))
            return true;
    }
    return false;
}

QString ZapisWiersza::podpis(int kolumna) const
{
    const QString pole = m_wiersz.fieldDef(kolumna).name;
    return m_ustawienia.podpisy.value(pole, pole);
}

QString ZapisWiersza::pokaz(int kolumna, const QVariant &wartosc) const
{
    if (m_ustawienia.tekst) {
        const QString wlasny = m_ustawienia.tekst(m_wiersz.fieldDef(kolumna).name, wartosc);
        // Only a null text falls through to the default below; an empty one is shown as it is.
        if (!wlasny.isNull())
            return wlasny;
    }
    if (pusta(wartosc))
        return QStringLiteral("(puste)");
    switch (wartosc.typeId()) {
    case QMetaType::QDate:
        return wartosc.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return wartosc.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case QMetaType::QByteArray:
        return QStringLiteral("(zmieniony)");
    default:
        return wartosc.toString();
    }
}

// On an edited row only the fields the user changed are written. Loaded 1 and 2, second field
// typed as 3, first field now stored as 5: the row ends as 5 and 3. Writing both typed values
// would put the first back to 1 and undo the other desk's save.
void ZapisWiersza::nanies(const std::vector<QVariant> &wpisane, bool nowy)
{
    const int klucz = m_wiersz.fieldIndex(m_ustawienia.klucz);
    for (int i = 0; i < m_wiersz.fieldCount() && i < int(wpisane.size()); ++i) {
        const QVariant &wpisana = wpisane[std::size_t(i)];
        if (nowy) {
            // A new row draws its key again: the one it had may be what made the save fail.
            if (i != klucz)
                m_wiersz.setValue(i, wpisana);
        } else if (m_wczytane.empty() ||
                   (i < int(m_wczytane.size()) && !rowne(wpisana, m_wczytane[std::size_t(i)]))) {
            // Without the loaded values to tell the user's edits, everything typed goes back.
            m_wiersz.setValue(i, wpisana);
        }
    }
    if (nowy && m_ustawienia.nowy_klucz)
        m_wiersz.setValue(m_ustawienia.klucz, m_ustawienia.nowy_klucz());
}

bool ZapisWiersza::zapisz()
{
    const bool nowy = m_wiersz.state() == db::DataSet::State::Insert;
    // Taken before anything else, because reopening the row below discards what was typed.
    const std::vector<QVariant> wpisane = wartosci();

    if (!nowy && m_id != 0 && !m_wczytane.empty()) {
        // The row as it stands now, in a fresh snapshot: a later change by another desk makes the save
        // below fail on the engine's update conflict, so nothing saved meanwhile is written over.
        if (!m_ustawienia.otworz(m_id)) {
            // Open but empty means the row is gone. Any other refusal has already been shown by
            // `otworz`.
            if (m_wiersz.isOpen() && m_wiersz.isEmpty())
                zapisz_blad(m_wiersz.objectName(),
                            QStringLiteral("Zapisu nie ma już w bazie: usunięto go na innym stanowisku. "
                                           "Zmian nie zapisano."),
                            m_wiersz.transaction());
            return false;
        }
        // Read before nanies() puts the edits on the row, or they would be taken for the other
        // desk's changes.
        const std::vector<QVariant> obecne = wartosci();
        std::vector<int> zmienione;
        for (int i = 0; i < int(obecne.size()) && i < int(m_wczytane.size()); ++i) {
            if (m_ustawienia.pomijane.contains(m_wiersz.fieldDef(i).name, Qt::CaseInsensitive))
                continue;
            if (!rowne(obecne[std::size_t(i)], m_wczytane[std::size_t(i)]))
                zmienione.push_back(i);
        }
        try {
            nanies(wpisane, false);
        } catch (const db::DbError &e) {
            zapisz_blad(m_wiersz.objectName(), e.message(), m_wiersz.transaction());
            return false;
        }
        if (!zmienione.empty()) {
            QString tekst = QStringLiteral("Inne stanowisko zapisało w tym czasie zmiany:");
            for (int i : zmienione) {
                tekst +=
                    QLatin1Char('\n') + podpis(i) + QStringLiteral(": ") + pokaz(i, obecne[std::size_t(i)]);
                // A field both sides changed gets both values: loaded 2, stored now 5, typed 3
                // lists 5 and adds 3 as the value left in the window.
                if (!rowne(wpisane[std::size_t(i)], m_wczytane[std::size_t(i)]))
                    tekst += QStringLiteral(" (w oknie zostaje Twoja zmiana: ") +
                             pokaz(i, wpisane[std::size_t(i)]) + QLatin1Char(')');
            }
            tekst += QStringLiteral("\nOkno pokazuje teraz te wartości razem z Twoimi zmianami. "
                                    "Sprawdź je i zapisz ponownie.");
            // The values just reported become the baseline, so the next save does not stop for
            // them again, only for a still newer change.
            m_wczytane = obecne;
            if (m_ustawienia.po_odczycie)
                m_ustawienia.po_odczycie();
            komunikat(tekst, QStringLiteral("O"));
            return false;
        }
    }

    if (zapisz_rekord_wlasny(m_wiersz))
        return true;
    // The failed save rolled the transaction back and closed the row; what was typed goes back on it.
    try {
        // Key 0 appends a fresh row after a failed insert. m_wczytane stays as loaded, so the next
        // zapisz() of an edited row still notices what another desk stored meanwhile.
        if (!m_ustawienia.otworz(nowy ? 0 : m_id))
            return false;
        nanies(wpisane, nowy);
        if (m_ustawienia.po_odczycie)
            m_ustawienia.po_odczycie();
    } catch (const db::DbError &e) {
        zapisz_blad(m_wiersz.objectName(), e.message(), m_wiersz.transaction());
    }
    return false;
}

} // namespace kalvora::core
