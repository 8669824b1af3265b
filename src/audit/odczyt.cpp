#include "audit/odczyt.h"

#include "core/baza.h"
#include "core/komunikaty.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kalvora::audit
{
namespace
{

const QString zrodlo = QStringLiteral("Dziennik odczytów");

// `klucz` is the statement's :KLUCZ (a patient or a visit), none when 0. The text columns are cut to
// their width rather than refusing the entry.
bool dopisz(db::Connection &connection, const QString &sql, int klucz, const QString &co,
            const QString &szczegoly)
{
    try {
        db::Transaction writing(connection);
        writing.start();
        {
            db::Statement st(writing, sql);
            if (klucz > 0)
                st.param(QStringLiteral("KLUCZ")).setInt(klucz);
            st.param(QStringLiteral("CO")).setString(co.left(50));
            if (szczegoly.isEmpty())
                st.param(QStringLiteral("SZCZEGOLY")).setNull();
            else
                st.param(QStringLiteral("SZCZEGOLY")).setString(szczegoly.left(255));
            st.execute();
        }
        writing.commit();
        return true;
    } catch (const std::exception &e) {
        core::dopisz_do_dziennika(zrodlo, core::tresc_wyjatku(e));
        return false;
    }
}

} // namespace

bool zapisz_odczyt(db::Connection &connection, int idPacjenta, const QString &co, const QString &szczegoly)
{
    if (idPacjenta <= 0)
        return true;
    return dopisz(connection,
                  QStringLiteral("INSERT INTO DZIENNIK_ODCZYTOW (PACJENT_ID, CO, SZCZEGOLY) "
                                 "VALUES (:KLUCZ, :CO, :SZCZEGOLY)"),
                  idPacjenta, co, szczegoly);
}

void zapisz_odczyt(int idPacjenta, const QString &co, const QString &szczegoly)
{
    if (core::Baza)
        zapisz_odczyt(core::Baza->IB_Baza, idPacjenta, co, szczegoly);
}

void zapisz_odczyt_wizyty(int idWizyty, const QString &co, const QString &szczegoly)
{
    if (!core::Baza || idWizyty <= 0)
        return;
    dopisz(core::Baza->IB_Baza,
           QStringLiteral("INSERT INTO DZIENNIK_ODCZYTOW (PACJENT_ID, CO, SZCZEGOLY) "
                          "SELECT w.PACJENT_ID, CAST(:CO AS VARCHAR(50)), CAST(:SZCZEGOLY AS VARCHAR(255)) "
                          "FROM WIZYTA w WHERE w.ID_WIZYTA = :KLUCZ AND w.PACJENT_ID IS NOT NULL"),
           idWizyty, co, szczegoly);
}

bool zapisz_odczyt_wszystkich(db::Connection &connection, const QString &co, const QString &szczegoly)
{
    return dopisz(
        connection,
        QStringLiteral("INSERT INTO DZIENNIK_ODCZYTOW (PACJENT_ID, CO, SZCZEGOLY) "
                       "SELECT p.ID_PACJENT, CAST(:CO AS VARCHAR(50)), CAST(:SZCZEGOLY AS VARCHAR(255)) "
                       "FROM PACJENT p WHERE COALESCE(p.STAN, '') <> 'USUN'"),
        0, co, szczegoly);
}

} // namespace kalvora::audit
