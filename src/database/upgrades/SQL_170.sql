/* The logs are only ever added to and read a patient at a time, so each keeps the one index its reader
   uses and no primary key: every page a change writes besides its own is written again at the commit.
   The change log's numbers come from its generator in blocks of 64 per connection, kept in the
   connection's context, so that a change writes the generator's page once in 64 changes rather than
   every time; a number is never handed out twice, and a connection's entries keep the order it wrote
   them in. */
ALTER TABLE DZIENNIK_ZMIAN DROP CONSTRAINT PK_DZIENNIK_ZMIAN;
ALTER TABLE DZIENNIK_ODCZYTOW DROP CONSTRAINT PK_DZIENNIK_ODCZYTOW;
SET TERM ^ ;
ALTER TRIGGER T_DZIENNIK_ZMIAN_NOWY
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE NASTEPNY BIGINT;
DECLARE VARIABLE OSTATNI BIGINT;
BEGIN
  NASTEPNY = NULL;
  OSTATNI = NULL;
  BEGIN
    NASTEPNY = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KALVORA_DZIENNIK_NASTEPNY') AS BIGINT);
    OSTATNI = CAST(RDB$GET_CONTEXT('USER_SESSION', 'KALVORA_DZIENNIK_OSTATNI') AS BIGINT);
    WHEN ANY DO
      NASTEPNY = NULL;
  END
  /* A block that is used up, or that the generator never gave out, gives way to a new one. */
  IF (NASTEPNY IS NULL OR OSTATNI IS NULL OR NASTEPNY > OSTATNI OR OSTATNI - NASTEPNY >= 64
      OR OSTATNI > GEN_ID(GEN_DZIENNIK_ZMIAN, 0)) THEN
  BEGIN
    OSTATNI = GEN_ID(GEN_DZIENNIK_ZMIAN, 64);
    NASTEPNY = OSTATNI - 63;
    RDB$SET_CONTEXT('USER_SESSION', 'KALVORA_DZIENNIK_OSTATNI', OSTATNI);
  END
  RDB$SET_CONTEXT('USER_SESSION', 'KALVORA_DZIENNIK_NASTEPNY', NASTEPNY + 1);
  NEW.ID_DZIENNIK_ZMIAN = NASTEPNY;
  NEW.CZAS = CURRENT_TIMESTAMP;
  EXECUTE PROCEDURE SP_DZIENNIK_KTO RETURNING_VALUES NEW.PERSONEL_ID, NEW.STANOWISKO, NEW.ADRES;
END^
SET TERM ; ^
commit;
