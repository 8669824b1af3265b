/*
 * Builds a modal window over the merged log of one patient and keeps the entries it last read in
 * m_wpisy, which both the table and the CSV export use. The caller constructs the dialog and then
 * calls zaladuj_dane, which sets the patient, fills the staff list and does the first read. After
 * that a change of a filter widget runs A_odswiez, which turns the widgets into a FiltrDziennika,
 * reads again and redraws. Each database read passes through czytaj, which first waits for the
 * pending read entries and then uses a short transaction of its own.
 */
#include "audit/dziennik_pacjenta.h"

#include "audit/eksport_dziennika.h"
#include "audit/odczyt.h"
#include "core/baza.h"
#include "core/komunikaty.h"
#include "core/naglowek_okna.h"
#include "core/seams.h"
#include "core/zapytania.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/function_key_actions.h"
#include "platform/widgets/smooth_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalvora::audit
{
namespace
{

// Serves both as the dialog's object name and as the source given with its error reports.
const QString nazwaOkna = QStringLiteral("F_dziennik");

// A transaction of its own that sees what every desk has committed.
template <typename F> void czytaj(F &&f)
{
    // The reads of a moment ago are in the list too.
    poczekaj_na_zapis_odczytow();
    db::Transaction reading(core::Baza->IB_Baza);
    // With read_committed the transaction sees what others have committed by now, and rec_version
    // returns the last committed version of a row that somebody is just changing instead of
    // reporting a conflict.
    reading.setParams(
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    reading.start();
    // An exception from f skips the commit and goes on to the caller, so callers wrap czytaj in
    // their own try.
    f(reading);
    reading.commit();
}

// Makes the text of the "Co" column. A change of row 12 in PACJENT that touched NAZWISKO gives
// "Zmiana PACJENT (12): NAZWISKO".
QString opis(const WpisDziennika &w)
{
    // For a read, stare holds the details of what was read, not old values, so they are joined to
    // the name here.
    if (!w.zmiana)
        return w.stare.isEmpty() ? w.co : w.co + QStringLiteral(": ") + w.stare;
    QString tekst = w.co + QLatin1Char(' ') + w.tabela + QStringLiteral(" (") + QString::number(w.klucz) +
                    QLatin1Char(')');
    if (!w.kolumny.isEmpty())
        tekst += QStringLiteral(": ") + w.kolumny;
    return tekst;
}

} // namespace

TF_dziennik::TF_dziennik(QWidget *parent) : QDialog(parent)
{
    setObjectName(nazwaOkna);
    setWindowTitle(QStringLiteral("Dziennik"));
    setModal(true);
    resize(1000, 600);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(core::utworz_naglowek(this, QStringLiteral("Dziennik zmian i odczytów")));
    L_pacjent = new QLabel(this);
    L_pacjent->setObjectName(QStringLiteral("L_pacjent"));
    layout->addWidget(L_pacjent);

    auto *filtry = new QHBoxLayout;
    filtry->addWidget(new QLabel(QStringLiteral("Osoba:"), this));
    CB_osoba = new QComboBox(this);
    CB_osoba->setObjectName(QStringLiteral("CB_osoba"));
    CB_osoba->setMinimumWidth(220);
    filtry->addWidget(CB_osoba);
    // Both boxes start unchecked, so the first load spans the whole log; the dates set below count
    // only once their box is ticked.
    CH_od = new QCheckBox(QStringLiteral("Od:"), this);
    CH_od->setObjectName(QStringLiteral("CH_od"));
    E_od = new QDateEdit(core::currentDate().addMonths(-1), this);
    E_od->setObjectName(QStringLiteral("E_od"));
    E_od->setCalendarPopup(true);
    CH_do = new QCheckBox(QStringLiteral("Do:"), this);
    CH_do->setObjectName(QStringLiteral("CH_do"));
    E_do = new QDateEdit(core::currentDate(), this);
    E_do->setObjectName(QStringLiteral("E_do"));
    E_do->setCalendarPopup(true);
    // The casts give the braced list one element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(CH_od), static_cast<QWidget *>(E_od),
                       static_cast<QWidget *>(CH_do), static_cast<QWidget *>(E_do)})
        filtry->addWidget(w);
    filtry->addStretch();
    layout->addLayout(filtry);

    S_01 = new QTableWidget(this);
    S_01->setObjectName(QStringLiteral("S_01"));
    S_01->setColumnCount(6);
    S_01->setHorizontalHeaderLabels({QStringLiteral("Czas"), QStringLiteral("Rodzaj"),
                                     QStringLiteral("Osoba"), QStringLiteral("Stanowisko"),
                                     QStringLiteral("Co"), QStringLiteral("Poprzednie wartości")});
    S_01->setEditTriggers(QAbstractItemView::NoEditTriggers);
    S_01->setSelectionBehavior(QAbstractItemView::SelectRows);
    S_01->verticalHeader()->hide();
    S_01->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(S_01, 1);

    akcje = new widgets::ActionList(this);
    auto *przyciski = new QHBoxLayout;
    przyciski->addStretch();
    // Ties a new button to an action and appends it to the row, so the order of the calls below is
    // the order on screen.
    const auto przycisk = [&](QAction *akcja, const QString &nazwa) {
        auto *b = new widgets::SmoothButton(this);
        b->setObjectName(nazwa);
        b->setMinimumSize(130, 40);
        akcje->bind(b, akcja);
        przyciski->addWidget(b);
    };
    przycisk(akcje->add(QStringLiteral("A_odswiez"), QStringLiteral("Odśwież"), 1, [this] { A_odswiez(); }),
             QStringLiteral("B_odswiez"));
    przycisk(
        akcje->add(QStringLiteral("A_eksport"), QStringLiteral("Zapisz CSV"), 5, [this] { A_eksport(); }),
        QStringLiteral("B_eksport"));
    przycisk(akcje->add(QStringLiteral("A_zamknij"), QStringLiteral("Zamknij"), 9, [this] { accept(); }),
             QStringLiteral("B_zamknij"));
    layout->addLayout(przyciski);

    // Connected last, after the widgets have their starting values, so that building the window
    // does not start a read before a patient is set.
    connect(CB_osoba, &QComboBox::currentIndexChanged, this, [this] { A_odswiez(); });
    for (QCheckBox *c : {CH_od, CH_do})
        connect(c, &QCheckBox::toggled, this, [this] { A_odswiez(); });
    for (QDateEdit *e : {E_od, E_do})
        connect(e, &QDateEdit::dateChanged, this, [this] { A_odswiez(); });
}

// Translates the widgets into the filter; a date whose box is unchecked stays invalid, which means
// no limit on that side.
FiltrDziennika TF_dziennik::filtr() const
{
    FiltrDziennika f;
    f.idPacjenta = m_idPacjenta;
    // The item data already uses the filter's own codes: 0 for everybody, -1 for unknown,
    // otherwise the ID_PERSONEL. An empty list gives 0 as well.
    f.idPersonelu = CB_osoba->currentData().toInt();
    if (CH_od->isChecked())
        f.od = E_od->date();
    if (CH_do->isChecked())
        f.do_ = E_do->date();
    return f;
}

void TF_dziennik::wczytaj_osoby()
{
    // Clearing the list and adding the first item both change the current index; unblocked, each
    // change would run A_odswiez in the middle of the filling.
    const QSignalBlocker blocker(CB_osoba);
    CB_osoba->clear();
    // The first item added becomes the current one, so each refill puts the choice back to
    // everybody.
    CB_osoba->addItem(QStringLiteral("(wszyscy)"), 0);
    CB_osoba->addItem(QStringLiteral("(nieznana)"), -1);
    czytaj([this](db::Transaction &t) {
        db::Statement st(t, QStringLiteral("SELECT ID_PERSONEL, NAZWISKO, IMIE, NAZWA FROM PERSONEL "
                                           "ORDER BY NAZWISKO, IMIE, ID_PERSONEL"));
        st.open();
        while (st.fetch()) {
            const QString login = st.field(3).toString();
            // Trimming removes the stray space left when the surname or the first name is empty.
            QString kto = (st.field(1).toString() + QLatin1Char(' ') + st.field(2).toString()).trimmed();
            if (!login.isEmpty())
                kto += QStringLiteral(" (") + login + QLatin1Char(')');
            CB_osoba->addItem(kto, st.field(0).toInt());
        }
    });
}

bool TF_dziennik::zaladuj_dane(int idPacjenta)
{
    // Must be set before filtr() is called below, because the filter takes the patient from this
    // field and not from the argument.
    m_idPacjenta = idPacjenta;
    try {
        czytaj([this, idPacjenta](db::Transaction &t) {
            db::Statement st(
                t, QStringLiteral("SELECT NAZWISKO, IMIE, PESEL FROM PACJENT WHERE ID_PACJENT = :ID"));
            st.param(QStringLiteral("ID")).setInt(idPacjenta);
            st.open();
            if (st.fetch())
                L_pacjent->setText(
                    QStringLiteral("Pacjent: %1 %2, PESEL %3")
                        .arg(st.field(0).toString(), st.field(1).toString(), st.field(2).toString()));
        });
        // Comes before the log is read, since it resets the chosen person and filtr() reads that
        // choice.
        wczytaj_osoby();
        const QSignalBlocker a(CH_od), b(CH_do), c(E_od), d(E_do);
        m_wpisy.clear();
        czytaj([this](db::Transaction &t) { m_wpisy = czytaj_dziennik(t, filtr()); });
    } catch (const std::exception &e) {
        core::zapisz_blad(nazwaOkna, core::tresc_wyjatku(e), nullptr);
        return false;
    }
    // Reached only when all the reads succeeded; after a failure the table is not redrawn.
    pokaz();
    return true;
}

// Repeats only the log query with the current filters; the patient's label and the staff list stay
// as zaladuj_dane left them. If czytaj_dziennik throws, the assignment does not happen and the
// previous entries remain.
void TF_dziennik::A_odswiez()
{
    try {
        czytaj([this](db::Transaction &t) { m_wpisy = czytaj_dziennik(t, filtr()); });
    } catch (const std::exception &e) {
        core::zapisz_blad(nazwaOkna, core::tresc_wyjatku(e), nullptr);
        return;
    }
    pokaz();
}

// Redraws the whole table from m_wpisy, with row r showing entry r.
void TF_dziennik::pokaz()
{
    S_01->setRowCount(int(m_wpisy.size()));
    for (int r = 0; r < int(m_wpisy.size()); ++r) {
        const WpisDziennika &w = m_wpisy[std::size_t(r)];
        // The address is appended in brackets only when there is one, so a local connection shows
        // the bare post.
        const QString stanowisko = w.adres.isEmpty()
                                       ? w.stanowisko
                                       : w.stanowisko + QStringLiteral(" (") + w.adres + QLatin1Char(')');
        // The order must match the header labels set in the constructor. The last column stays
        // empty for a read, because opis has already put its details under "Co".
        const QStringList kolumny{w.czas.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  w.zmiana ? QStringLiteral("zmiana") : QStringLiteral("odczyt"),
                                  w.osoba,
                                  stanowisko,
                                  opis(w),
                                  w.zmiana ? w.stare.trimmed() : QString()};
        for (int c = 0; c < kolumny.size(); ++c)
            S_01->setItem(r, c, new QTableWidgetItem(kolumny[c]));
    }
    S_01->resizeColumnsToContents();
}

// Saves the entries already loaded, without a new query, so the file holds the same selection as
// the last successful refresh.
void TF_dziennik::A_eksport()
{
    core::FileDialogRequest request;
    request.kind = core::FileDialogKind::Save;
    request.parent = this;
    request.caption = QStringLiteral("Zapisz dziennik");
    request.filter = QStringLiteral("CSV (*.csv)");
    const QString path = core::chooseFile(request);
    // An empty path means that the choice was cancelled, which is not an error.
    if (path.isEmpty())
        return;
    QSaveFile plik(path);
    const QByteArray csv = csv_dziennika(m_wpisy);
    // The order matters: QSaveFile writes to a temporary file and only commit() puts it in place
    // of the target, so a failed or short write leaves an existing file as it was.
    if (!plik.open(QIODevice::WriteOnly) || plik.write(csv) != csv.size() || !plik.commit()) {
        // Passing both values to one arg() call keeps a "%2" inside the path from being taken for
        // a placeholder.
        core::zapisz_blad(nazwaOkna, QStringLiteral("Nie można zapisać %1: %2").arg(path, plik.errorString()),
                          nullptr);
        return;
    }
    core::komunikat(QStringLiteral("Zapisano dziennik w pliku %1").arg(path), QStringLiteral("I"));
}

} // namespace kalvora::audit
