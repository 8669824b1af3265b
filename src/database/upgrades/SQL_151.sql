/* Referral keys start above those already given out by hand. */
SET GENERATOR GEN_WIZYTA_SKIEROWANIE TO 500;
commit;
