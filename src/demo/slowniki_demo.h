// What the demonstration database's visits are made of: the ICD-10 codes and drugs it puts in the
// dictionaries, and the kinds of visit (complaint, examination, advice, drugs, referral) it draws from.
#pragma once

#include <QString>
#include <vector>

namespace kalvora::demo
{

struct RozpoznanieDemo {
    const char *kod;
    const char *opis;
};

struct LekDemo {
    const char *nazwa;
    const char *postac;
    const char *dawka;
    const char *ilosc_op;
    const char *dawkowanie;
    const char *refundacja; // one of the five levels the drug editor offers
};

// A referral a kind of visit leads to: its kind (1 a specialist clinic, 2 a hospital, 3 a laboratory)
// and the start of the name of the clinic or ward it goes to (looked up in SL_PORADNIA or SL_ODDZIAL).
struct SkierowanieDemo {
    int rodzaj = 0;
    const char *jednostka = "";
    const char *cel = "";
    const char *badania = "";
    const char *uwagi = ""; // the tests a laboratory is asked for
};

struct RodzajWizytyDemo {
    const char *kod; // the main diagnosis, one of rozpoznania_demo()
    const char *wywiad;
    const char *badanie;
    const char *zalecenia;
    std::vector<const char *> leki; // names from leki_demo()
    SkierowanieDemo skierowanie;
    bool przewlekla = false; // a chronic complaint: the older patients' kind of visit
};

const std::vector<RozpoznanieDemo> &rozpoznania_demo();
const std::vector<LekDemo> &leki_demo();
const std::vector<RodzajWizytyDemo> &rodzaje_wizyt_demo();

} // namespace kalvora::demo
