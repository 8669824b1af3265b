// The procedures that read through the program's own indexes; see indeksy_procedury.h.
#include "database/indeksy_procedury.h"

#include "database/indeksy.h"
#include "platform/db/connection.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

namespace kalvora::database
{

namespace
{

// A number is claimed by the update that marks it issued, inside the caller's transaction. A desk that
// meets a number another desk is claiming at the same moment leaves it to that desk and takes the next
// one, so the same number never reaches two prescriptions. The default, unblocked pools are tried in
// key order and each one's free numbers in key order, as before; the index takes the draw straight to
// the first free one.
QString numberDrawSource()
{
    return QStringLiteral(
               "\n"
               "DECLARE VARIABLE PULA INTEGER;\n"
               "DECLARE VARIABLE KANDYDAT INTEGER;\n"
               "DECLARE VARIABLE KANDYDAT_NUMER VARCHAR(30);\n"
               "DECLARE VARIABLE ZAJETE INTEGER;\n"
               "BEGIN\n"
               "  IF (RODZAJ IS DISTINCT FROM 'T') THEN\n"
               "  BEGIN\n"
               "    ID_RECEPTA = 0;\n"
               "    NUMER = '';\n"
               "    SUSPEND;\n"
               "    EXIT;\n"
               "  END\n"
               "  FOR SELECT p.ID_RECEPTY_PULA FROM RECEPTA_PULA p\n"
               "      WHERE p.DOMYSLNY = 'T' AND COALESCE(p.ZABLOKOWANA, 'N') <> 'T'\n"
               "      ORDER BY p.ID_RECEPTY_PULA\n"
               "      INTO :PULA\n"
               "  DO\n"
               "    FOR %1\n"
               "        INTO :KANDYDAT, :KANDYDAT_NUMER\n"
               "    DO\n"
               "    BEGIN\n"
               "      ZAJETE = 0;\n"
               "      BEGIN\n"
               "        UPDATE RECEPTA SET WYSTAWIONA = 'T', DATA_MODYFIKACJI = CURRENT_TIMESTAMP\n"
               "        WHERE ID_RECEPTA = :KANDYDAT\n"
               "          AND COALESCE(WYSTAWIONA, 'N') <> 'T' AND COALESCE(ZABLOKOWANA, 'N') <> 'T';\n"
               "        ZAJETE = ROW_COUNT;\n"
               "        WHEN GDSCODE LOCK_CONFLICT, GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK DO\n"
               "          ZAJETE = 0;\n"
               "      END\n"
               "      IF (ZAJETE = 1) THEN\n"
               "      BEGIN\n"
               "        ID_RECEPTA = KANDYDAT;\n"
               "        NUMER = KANDYDAT_NUMER;\n"
               "        SUSPEND;\n"
               "        EXIT;\n"
               "      END\n"
               "    END\n"
               "  EXCEPTION BRAK_NUMERU_RECEPTY;\n"
               "END")
        .arg(QString(freeNumbersOfPool()).replace(QLatin1Char('\n'), QStringLiteral("\n        ")));
}

QString storedSource(db::Transaction &transaction, const QString &name)
{
    db::Statement query(transaction, QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                                    "WHERE RDB$PROCEDURE_NAME = :NAZWA"));
    query.param(QStringLiteral("NAZWA")).setString(name);
    query.open();
    QString source;
    bool found = query.fetch();
    if (found)
        source = query.field(0).toString();
    query.close();
    return found ? source : QString();
}

} // namespace

QString freeNumbersOfPool()
{
    const QString key = freeNumberKey(QStringLiteral("r"));
    return QStringLiteral("SELECT r.ID_RECEPTA, r.NUMER FROM RECEPTA r\n"
                          "WHERE %1 >= :PULA * 4294967296 - 2147483648\n"
                          "  AND %1 < :PULA * 4294967296 + 2147483648\n"
                          "  AND NOT EXISTS (SELECT 1 FROM RECEPTA u\n"
                          "                  WHERE u.NUMER = r.NUMER AND u.ID_RECEPTA <> r.ID_RECEPTA\n"
                          "                    AND (u.WYSTAWIONA = 'T' OR u.ZABLOKOWANA = 'T'))\n"
                          "ORDER BY %1")
        .arg(key);
}

std::vector<NeededProcedure> neededProcedures()
{
    const QString source = numberDrawSource();
    return {{QStringLiteral("SP_RECEPTA"), source,
             text::toWin1250(QStringLiteral("ALTER PROCEDURE SP_RECEPTA (RODZAJ VARCHAR(1))\n"
                                            "RETURNS (ID_RECEPTA INTEGER, NUMER VARCHAR(30))\n"
                                            "AS") +
                             source)}};
}

void updateNeededProcedures(db::Connection &connection)
{
    db::Transaction transaction(connection);
    transaction.start();
    for (const NeededProcedure &procedure : neededProcedures()) {
        const QString stored = storedSource(transaction, procedure.name);
        // A database without the procedure is older than the scripts that make it.
        if (stored.isNull() || stored.trimmed() == procedure.source.trimmed())
            continue;
        db::ScriptRunner::executeStatement(transaction, procedure.statement);
    }
    transaction.commit();
}

} // namespace kalvora::database
