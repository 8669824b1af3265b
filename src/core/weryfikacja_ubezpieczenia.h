// What the visit window gives the insurance check and what it gets back: the account, the patient and
// the visit, the transaction the stored row goes into, and a callback with the outcome. The check
// itself lives in insurance/; the visit window knows only these values.
#pragma once

#include <QString>
#include <functional>

namespace kalvora::db
{
class Transaction;
}

namespace kalvora::core
{

// The practice's eWUŚ account as the insurance check logs in with it, the password deciphered.
struct OsobaEwus {
    QString AUserName;
    QString APassword;
    QString AIdentyfikator;
    bool ALekarz = false;
    QString AOddzialNFZ;
};

// How a check ended, for the visit window to apply on its own thread.
struct WynikWeryfikacjiWizyty {
    // The new caption of the window's l_ewus; empty: the caption stays as it was.
    QString stan;
    // Whether the card is refreshed (pokaz_karte_wizyty), which also commits the stored row.
    bool odswiez_karte = false;
};

struct ZlecenieWeryfikacji {
    OsobaEwus osoba;
    QString pesel;
    int pacjentId = 0;
    // The window's open visit (NOWA_WIZYTA), 0 when it has none.
    int wizytaId = 0;
    // The window's IBT_ewus: the row of the check is inserted there and the transaction left open.
    db::Transaction *transakcja = nullptr;
    // Called on the window's thread once the check has ended and its row is stored.
    std::function<void(const WynikWeryfikacjiWizyty &)> zakonczona;
};

} // namespace kalvora::core
