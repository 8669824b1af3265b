/*
 * Fills the database with a single execute block, so both nested loops run inside the engine and
 * the client sends one statement however many rows are asked for. The rows become visible to
 * others together, at the commit.
 */
#include "support/bench_data.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kalvora::bench
{

void fillPatientsAndVisits(db::Connection &c, int patients, int visitsEach)
{
    db::Transaction t(c);
    // The values follow from the counter i: for i = 1000 the surname is NAZWISKO23, the first name
    // IMIE30 and the PESEL 00000001000. The patient's generated id stays in p for its visits.
    db::Statement block(
        t,
        QStringLiteral(
            "execute block (n integer = :n, v integer = :v) as declare i integer = 0; declare j integer; "
            "declare p integer; begin while (i < n) do begin p = gen_id(GEN_PACJENT, 1); "
            "insert into PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, DATA_URODZENIA, PLEC, ULICA, "
            "KOD_POCZTOWY, MIASTO, GRUPA_KRWI_ID, UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, NR_KARTY, "
            "STAN) values (:p, 'NAZWISKO' || mod(:i, 977), 'IMIE' || mod(:i, 97), lpad(:i, 11, '0'), "
            "dateadd(mod(:i, 30000) day to date '1930-01-01'), mod(:i, 2), 'DŁUGA ' || mod(:i, 200), "
            "'35-001', 'RZESZÓW', 1, 1, 1, 9, 'BRAK', 'OK'); j = 0; while (j < v) do begin "
            "insert into WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN) values (gen_id(GEN_WIZYTA, 1), "
            ":p, 1, 'OK'); j = j + 1; end i = i + 1; end end"));
    block.param(QStringLiteral("n")).setInt(patients);
    block.param(QStringLiteral("v")).setInt(visitsEach);
    block.execute();
    t.commit();
}

} // namespace kalvora::bench
