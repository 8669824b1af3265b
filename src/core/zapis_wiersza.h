// Saving a row an editing window loaded earlier without writing over another desk's newer change: the
// values the row had when it was loaded are kept, and a save first reads the row as it stands now.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kalvora::db
{
class DataSet;
}

namespace kalvora::core
{

// One per editing window and data set. The window loads its row, calls zapamietaj(), and saves through
// zapisz(). When another desk has saved the row in the meantime, zapisz() writes nothing: the window
// then shows the other desk's values in every field the user left alone, the user's own edits on top,
// and a notice names the fields the other desk changed with their values now. The next save writes.
class ZapisWiersza
{
public:
    struct Ustawienia {
        // Column of the row's key.
        QString klucz;
        // Reads the row with key `id` again in a fresh transaction, the data set in edit state on it (with
        // 0 a new row appended); false when it could not (the reason is already shown) or the row is gone.
        std::function<bool(int id)> otworz;
        // Captions of the fields as the window shows them; a field without one is named by its column.
        QHash<QString, QString> podpisy;
        // Fields written by the window itself on every save (modification dates, who saved): never
        // reported as another desk's change.
        QStringList pomijane;
        // How a value is shown in the notice (an RTF description as its text); a null text leaves the
        // value to the default (dates as dd.MM.yyyy, the rest as text).
        std::function<QString(const QString &pole, const QVariant &wartosc)> tekst;
        // After the data set's values were replaced: controls not bound to the data set show them again.
        std::function<void()> po_odczycie;
        // A new row's key after a failed save; by default the key is left to the data set.
        std::function<QVariant()> nowy_klucz;
    };

    ZapisWiersza(db::DataSet &wiersz, Ustawienia ustawienia);

    // The `otworz` of a data set whose select takes the key as its first parameter: commits its
    // transaction, reads the row with key `id` and puts it in edit state; with 0 appends a new row.
    static std::function<bool(int id)> otworz_lub_dopisz(db::DataSet &wiersz);

    // The row's values as loaded (a new row: with its defaults set): what a later save compares the
    // stored row with, and what zmieniony() compares the typed values with.
    void zapamietaj();

    // True when something typed differs from what was loaded: a close would lose it.
    bool zmieniony() const;

    // Saves the pending row in the data set's own transaction and commits. False when nothing was
    // written: a failure already shown (what was typed is put back for another try), or another desk's
    // change, which the notice has shown. Inserts are only saved, there is nothing to compare them with.
    bool zapisz();

    // Two values of a column the same as stored: empty text and NULL count as one.
    static bool rowne(const QVariant &a, const QVariant &b);

private:
    std::vector<QVariant> wartosci() const;
    // Puts back the user's own edits (values differing from the loaded ones) on the freshly read row.
    void nanies(const std::vector<QVariant> &wpisane, bool nowy);
    QString podpis(int kolumna) const;
    QString pokaz(int kolumna, const QVariant &wartosc) const;

    db::DataSet &m_wiersz;
    Ustawienia m_ustawienia;
    std::vector<QVariant> m_wczytane;
    int m_id = 0;
};

} // namespace kalvora::core
