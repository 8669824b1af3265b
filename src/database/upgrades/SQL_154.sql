/* The senior entitlement printed on prescriptions. */
INSERT INTO SL_PACJENT_UPRAWNIENIA (KOD, OPIS, DOMYSLNY, STAN) VALUES ('S', 'Senior', 'N', 'OK');
commit;
