/* The e-prescriptions: the practice's identifiers, the drug packages and the issued documents. */
