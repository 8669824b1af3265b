// What each schema upgrade step runs; see upgrade_steps.h.
#include "database/upgrade_steps.h"

#include "database/scripts.h"

namespace kalvora::database
{

namespace
{

// The DROP has to come first, because CREATE VIEW fails while the name is taken. The view's
// columns match the SELECT by position, so BADANIE is the visit's OPIS. The joins are inner ones:
// a visit without its WIZYTA_PACJENT row does not show.
const char *const step132[] = {
    "DROP VIEW V_WYDRUK_WIZYTA_NAG",
    "CREATE VIEW V_WYDRUK_WIZYTA_NAG (ID_WIZYTA, OPIS_PERSONEL, DATA_START, OPIS_MIEJSCE_BADANIA,\r\n"
    "    OPIS_PACJENT, PESEL, BADANIE, PACJENT_ID, NR_WIZYTY, PERSONEL_ID, STAN) AS\r\n"
    "SELECT w.ID_WIZYTA, o.NAZWISKO || ' ' || o.IMIE, w.DATA_START, m.OPIS, p.NAZWISKO || ' ' || p.IMIE,\r\n"
    "       p.PESEL, w.OPIS, w.PACJENT_ID, w.NR_WIZYTY, w.PERSONEL_ID, w.STAN\r\n"
    "FROM WIZYTA w\r\n"
    "JOIN PERSONEL o ON o.ID_PERSONEL = w.PERSONEL_ID\r\n"
    "JOIN SL_MIEJSCE_BADANIA m ON m.ID_MIEJSCE_BADANIA = w.MIEJSCE_BADANIA_ID\r\n"
    "JOIN WIZYTA_PACJENT p ON p.WIZYTA_ID = w.ID_WIZYTA",
};

// SET STATISTICS is not allowed directly in a block's body, so it goes through EXECUTE STATEMENT.
// TRIM takes off the blanks that pad names in the system tables.
const char *const step133[] = {
    "EXECUTE BLOCK AS\r\n"
    "DECLARE VARIABLE NAZWA VARCHAR(63);\r\n"
    "BEGIN\r\n"
    "  FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES INTO :NAZWA DO\r\n"
    "    EXECUTE STATEMENT 'SET statistics INDEX ' || TRIM(NAZWA);\r\n"
    "END",
};

// TYP chooses what is copied to the new visit: 0 replaces its description, 1 adds the diagnoses in
// LP order, 2 adds the medicines; other values copy nothing. Copied rows start as 'OK' whatever
// state the old ones had.
const char *const step134[] = {
    "CREATE OR ALTER PROCEDURE PRZENIES_DO_WIZYTY (ID_NOWA_WIZYTA INTEGER, ID_POPRZEDNIA_WIZYTA INTEGER,\r\n"
    "    TYP SMALLINT)\r\n"
    "AS\r\n"
    "DECLARE VARIABLE ROZPOZNANIE_ID INTEGER;\r\n"
    "BEGIN\r\n"
    "  IF (TYP = 0) THEN\r\n"
    "    UPDATE WIZYTA SET OPIS = (SELECT w.OPIS FROM WIZYTA w WHERE w.ID_WIZYTA = :ID_POPRZEDNIA_WIZYTA)\r\n"
    "    WHERE ID_WIZYTA = :ID_NOWA_WIZYTA;\r\n"
    "  ELSE IF (TYP = 1) THEN\r\n"
    "    FOR SELECT r.ROZPOZNANIE_ID FROM WIZYTA_ROZPOZNANIE r\r\n"
    "        WHERE r.WIZYTA_ID = :ID_POPRZEDNIA_WIZYTA ORDER BY r.LP\r\n"
    "        INTO :ROZPOZNANIE_ID\r\n"
    "    DO\r\n"
    "      INSERT INTO WIZYTA_ROZPOZNANIE (WIZYTA_ID, ROZPOZNANIE_ID, STAN)\r\n"
    "      VALUES (:ID_NOWA_WIZYTA, :ROZPOZNANIE_ID, 'OK');\r\n"
    "  ELSE IF (TYP = 2) THEN\r\n"
    "    INSERT INTO WIZYTA_LEKI (ID_WIZYTA, ID_LEK, LP, NAZWA, POSTAC, DAWKA, ILOSC_OP, ILOSC, "
    "DAWKOWANIE,\r\n"
    "                             REFUNDACJA, OSOBA_ID, DATA_MODYFIKACJI, STAN)\r\n"
    "    SELECT :ID_NOWA_WIZYTA, l.ID_LEK, l.LP, l.NAZWA, l.POSTAC, l.DAWKA, l.ILOSC_OP, l.ILOSC,\r\n"
    "           l.DAWKOWANIE, l.REFUNDACJA, l.OSOBA_ID, CURRENT_TIMESTAMP, 'OK'\r\n"
    "    FROM WIZYTA_LEKI l WHERE l.ID_WIZYTA = :ID_POPRZEDNIA_WIZYTA ORDER BY l.LP;\r\n"
    "END",
};

const char *const step135[] = {
    "CREATE INDEX IDX_WIZYTA_R_W ON WIZYTA_ROZPOZNANIE (WIZYTA_ID)",
    "CREATE INDEX IDX_WIZYTA_R_R ON WIZYTA_ROZPOZNANIE (ROZPOZNANIE_ID)",
    "CREATE INDEX IDX_WIZYTA_R_LP ON WIZYTA_ROZPOZNANIE (LP)",
};

// Only open visits follow the patient's record; a closed visit keeps the patient as he was then.
const char *const step136[] = {
    "CREATE TRIGGER T_PACJENT_ZMIANA FOR PACJENT ACTIVE AFTER UPDATE POSITION 0 AS\r\n"
    "BEGIN\r\n"
    "  UPDATE WIZYTA_PACJENT wp SET wp.NAZWISKO = NEW.NAZWISKO, wp.IMIE = NEW.IMIE, wp.PESEL = NEW.PESEL,\r\n"
    "    wp.DATA_URODZENIA = NEW.DATA_URODZENIA, wp.MIEJSCE_URODZENIA = NEW.MIEJSCE_URODZENIA,\r\n"
    "    wp.PLEC = NEW.PLEC, wp.ULICA = NEW.ULICA, wp.KOD_POCZTOWY = NEW.KOD_POCZTOWY,\r\n"
    "    wp.MIASTO = NEW.MIASTO, wp.GRUPA_KRWI_ID = NEW.GRUPA_KRWI_ID,\r\n"
    "    wp.UBEZPIECZENIE_ID = NEW.UBEZPIECZENIE_ID, wp.UPRAWNIENIA_ID = NEW.UPRAWNIENIA_ID,\r\n"
    "    wp.ZAKLAD_OPIEKI = NEW.ZAKLAD_OPIEKI, wp.KASA_CHORYCH = NEW.KASA_CHORYCH\r\n"
    "  WHERE wp.ID_PACJENT = NEW.ID_PACJENT\r\n"
    "    AND EXISTS (SELECT 1 FROM WIZYTA w WHERE w.ID_WIZYTA = wp.WIZYTA_ID AND w.STAN = 'NOWY');\r\n"
    "END",
};

// With the trigger of step 136 in place, this update also fires it for each patient, so open
// visits receive the upper-case names too, while closed visits keep the old spelling.
const char *const step137[] = {
    "update PACJENT p set p.NAZWISKO=upper(p.NAZWISKO),p.IMIE=upper(p.IMIE)",
};

const char *const step139[] = {
    "ALTER TABLE WIZYTA_EWUS ADD DATA_EWUS Varchar(100), add ID_OPERACJI VARCHAR(100)",
};

// Taking the array by reference lets the compiler deduce N, so a statement added to a step needs
// no count to be kept beside it.
template <std::size_t N> std::vector<QByteArray> toList(const char *const (&statements)[N])
{
    std::vector<QByteArray> list;
    for (const char *statement : statements)
        list.emplace_back(statement);
    return list;
}

} // namespace

// Steps 138 and 140 have no statements here and fall to the default, as does a number outside the
// range; an empty list alone therefore does not mean that the step does nothing.
std::vector<QByteArray> builtinStatements(int step)
{
    switch (step) {
    case 132:
        return toList(step132);
    case 133:
        return toList(step133);
    case 134:
        return toList(step134);
    case 135:
        return toList(step135);
    case 136:
        return toList(step136);
    case 137:
        return toList(step137);
    case 139:
        return toList(step139);
    default:
        return {};
    }
}

QByteArray stepAsScript(int step)
{
    QByteArray script;
    if (isBuiltinStep(step)) {
        // Procedure and trigger bodies contain semicolons, so the statements are ended with ^
        // instead.
        script += "SET TERM ^ ;\r\n";
        for (const QByteArray &statement : builtinStatements(step))
            script += statement + "^\r\n";
        // The terminator goes back to a semicolon before the step's script and its commit line are
        // added. Step 138, for example, gives the two SET TERM lines, then its script, then the
        // commit.
        script += "SET TERM ; ^\r\n";
        if (builtinStepRunsScript(step)) {
            script += upgradeScript(step);
            script += "\r\ncommit;\r\n";
        }
    } else if (isScriptStep(step)) {
        script += upgradeScript(step);
        script += "\r\n";
    }
    return script;
}

} // namespace kalvora::database
