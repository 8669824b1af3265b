// The drugs' e-prescription values; see leki_e_recepty.h.
#include "eprescriptions/leki_e_recepty.h"

#include "core/baza.h"
#include "core/komunikaty.h"
#include "eprescriptions/slowniki_recepty.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kalvora::eprescriptions
{

namespace
{
// Shows the ticked drugs in a table where the doctor sets the payment level, the number of
// packages and the earliest dispensing date, then writes these to WIZYTA_LEKI. The constructor
// builds only the empty table; zaladuj has to run before the window is shown, or there are no
// rows. A_wystaw reads the cell widgets back, updates the rows in one transaction and accepts the
// dialog after the commit. The order of these columns must match the header labels.
enum Kolumna { kNazwa, kOdplatnosc, kIlosc, kRealizacja };
}

TF_leki_e_recepty::TF_leki_e_recepty(int idWizyty, const QList<int> &leki, QWidget *parent)
    : QDialog(parent), m_wizyta(idWizyty), m_leki(leki)
{
    setWindowTitle(QStringLiteral("e-Recepta"));
    resize(760, 300);
    auto *layout = new QVBoxLayout(this);
    m_lista = new QTableWidget(this);
    m_lista->setObjectName(QStringLiteral("S_leki_e_recepty"));
    m_lista->setColumnCount(4);
    m_lista->setHorizontalHeaderLabels({QStringLiteral("Lek"), QStringLiteral("Odpłatność"),
                                        QStringLiteral("Ilość op."), QStringLiteral("Data realizacji od")});
    m_lista->horizontalHeader()->setStretchLastSection(true);
    m_lista->setColumnWidth(kNazwa, 300);
    layout->addWidget(m_lista);
    auto *przyciski = new QHBoxLayout;
    auto *wystaw = new QPushButton(QStringLiteral("Wystaw"), this);
    wystaw->setObjectName(QStringLiteral("B_wystaw"));
    auto *anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    przyciski->addStretch();
    przyciski->addWidget(wystaw);
    przyciski->addWidget(anuluj);
    layout->addLayout(przyciski);
    connect(wystaw, &QPushButton::clicked, this, [this] { A_wystaw(); });
    connect(anuluj, &QPushButton::clicked, this, &QDialog::reject);
}

bool TF_leki_e_recepty::zaladuj()
{
    m_lista->setRowCount(0);
    try {
        db::Transaction t(core::Baza->IB_Baza);
        t.start();
        db::Statement s(t, QStringLiteral("SELECT NAZWA, POSTAC, DAWKA, POZIOM_ODPLATNOSCI, REFUNDACJA, "
                                          "ILOSC_OPAKOWAN, DATA_REALIZACJI FROM WIZYTA_LEKI "
                                          "WHERE ID_WIZYTA_LEKI = :ID AND ID_WIZYTA = :WIZYTA"));
        // One statement serves the whole list, so it is closed at the end of each pass before
        // being opened with the next id.
        for (int id : m_leki) {
            s.param(QStringLiteral("ID")).setInt(id);
            s.param(QStringLiteral("WIZYTA")).setInt(m_wizyta);
            s.open();
            // A drug that is gone or belongs to another visit yields no row and is skipped without
            // a message.
            if (!s.fetch()) {
                s.close();
                continue;
            }
            // The row number comes from the table and not from the position in m_leki, so skipped
            // drugs leave no empty rows.
            const int r = m_lista->rowCount();
            m_lista->insertRow(r);
            auto *nazwa = new QTableWidgetItem(
                QStringList{s.field(0).toString(), s.field(1).toString(), s.field(2).toString()}
                    .join(QLatin1Char(' '))
                    .simplified());
            // The drug's id travels with the name cell; A_wystaw takes it from there to know which
            // record to update.
            nazwa->setData(Qt::UserRole, id);
            nazwa->setFlags(nazwa->flags() & ~Qt::ItemIsEditable);
            m_lista->setItem(r, kNazwa, nazwa);
            auto *poziom = new QComboBox(m_lista);
            poziom->setObjectName(QStringLiteral("CB_odplatnosc_%1").arg(r));
            // This entry carries an empty string as its data, which A_wystaw stores as NULL. It
            // must stay first, because index 0 is the fallback below.
            poziom->addItem(QStringLiteral("100% (pełnopłatny)"), QString());
            for (const QString &p : poziomy_odplatnosci())
                poziom->addItem(opis_odplatnosci(p), p);
            // The paper prescription's reimbursement is the first guess.
            QString biezacy = s.field(3).toString().trimmed();
            // REFUNDACJA counts only while POZIOM_ODPLATNOSCI is NULL: "30%" there preselects 30%,
            // whereas "100%" or an unknown text leaves the first entry. A level stored earlier
            // wins over it.
            if (s.field(3).isNull() && poziomy_odplatnosci().contains(s.field(4).toString().trimmed()) &&
                s.field(4).toString().trimmed() != QLatin1String("100%"))
                biezacy = s.field(4).toString().trimmed();
            // findData gives -1 for a level not in the list, and qMax turns that into the full
            // payment entry.
            poziom->setCurrentIndex(qMax(0, poziom->findData(biezacy)));
            m_lista->setCellWidget(r, kOdplatnosc, poziom);
            auto *ilosc = new QSpinBox(m_lista);
            ilosc->setObjectName(QStringLiteral("SE_ilosc_%1").arg(r));
            // The same limits as in sprawdz_dane. The spin box pulls a stored number into them: 0
            // shows as 1, 120 as 99.
            ilosc->setRange(1, 99);
            ilosc->setValue(s.field(5).isNull() ? 1 : s.field(5).toInt());
            m_lista->setCellWidget(r, kIlosc, ilosc);
            auto *data = new QLineEdit(m_lista);
            data->setObjectName(QStringLiteral("E_realizacja_%1").arg(r));
            data->setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
            if (!s.field(6).isNull())
                data->setText(s.field(6).toDate().toString(QStringLiteral("dd.MM.yyyy")));
            m_lista->setCellWidget(r, kRealizacja, data);
            s.close();
        }
        t.commit();
    } catch (const db::DbError &e) {
        core::pokaz_blad(e.message());
        return false;
    }
    // With no drug found the result is false as well, and in that case no error has been shown.
    return m_lista->rowCount() > 0;
}

void TF_leki_e_recepty::A_wystaw()
{
    try {
        db::Transaction t(core::Baza->IB_Baza);
        t.start();
        // The id alone is enough here, since zaladuj has already matched each listed drug to the
        // visit.
        db::Statement u(
            t, QStringLiteral("UPDATE WIZYTA_LEKI SET POZIOM_ODPLATNOSCI = :POZIOM, ILOSC_OPAKOWAN = "
                              ":ILOSC, DATA_REALIZACJI = :DATA WHERE ID_WIZYTA_LEKI = :ID"));
        for (int r = 0; r < m_lista->rowCount(); ++r) {
            // The casts in this loop rely on the widget types zaladuj put into these columns;
            // changing a cell's widget there means changing its cast here.
            const QString tekst =
                static_cast<QLineEdit *>(m_lista->cellWidget(r, kRealizacja))->text().trimmed();
            const QDate data = QDate::fromString(tekst, QStringLiteral("dd.MM.yyyy"));
            // An empty field is allowed and passes on a null QDate. Text that is no real date,
            // such as 31.02.2025, stops the loop.
            if (!tekst.isEmpty() && !data.isValid()) {
                core::komunikat(QStringLiteral("Data realizacji leku „%1” musi mieć postać dd.mm.rrrr.")
                                    .arg(m_lista->item(r, kNazwa)->text()),
                                QStringLiteral("O"));
                // The commit is not reached, so rows already updated in this loop are not
                // committed either. The dialog stays open for the correction.
                return;
            }
            const QString poziom =
                static_cast<QComboBox *>(m_lista->cellWidget(r, kOdplatnosc))->currentData().toString();
            if (poziom.isEmpty())
                u.param(QStringLiteral("POZIOM")).setNull();
            else
                u.param(QStringLiteral("POZIOM")).setString(poziom);
            u.param(QStringLiteral("ILOSC"))
                .setInt(static_cast<QSpinBox *>(m_lista->cellWidget(r, kIlosc))->value());
            u.param(QStringLiteral("DATA")).setDate(data);
            u.param(QStringLiteral("ID")).setInt(m_lista->item(r, kNazwa)->data(Qt::UserRole).toInt());
            u.execute();
        }
        t.commit();
    } catch (const db::DbError &e) {
        core::pokaz_blad(e.message());
        return;
    }
    // Reached only after the commit, so an accepted dialog means the values are stored.
    accept();
}

} // namespace kalvora::eprescriptions
