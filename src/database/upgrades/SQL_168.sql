/* The access and change log of the patients' records. */
