// The client of the NFZ eWUŚ service: log in, check a PESEL in the open session, log out.
// Requests are fixed SOAP texts; answers are read with the program's own XML library.
#pragma once

#include "insurance/lq_ewus_settings.h"

#include <QString>
#include <stdexcept>

enum TDataCheckRes { dcrBrakWCWU, dcrOK, dcrNieUbezpieczony, dcrBlad };

struct TDanePacjenta {
    TDataCheckRes res = dcrBlad;
    QString imie;
    QString nazwisko;
    QString pesel;
    QString data;
    QString stepel;

    void Clear() { *this = TDanePacjenta(); }
};

// A failed exchange with the service during a check: connection, TLS, time limit or an HTTP error.
class TEwusError : public std::runtime_error
{
public:
    // What went wrong, for the words the user is given (opis_bledu_ewus); the text keeps the details.
    enum class Rodzaj {
        Inny,        // the text says it
        BrakSieci,   // the server could not be reached or the connection broke
        BrakSerwera, // the server's name does not resolve
        CzasMinal,   // no answer within the time limit
        Certyfikat,  // the server's certificate was refused
        BladUslugi,  // the service answered with a fault or an HTTP error
    };
    explicit TEwusError(const std::string &what, Rodzaj rodzaj = Rodzaj::Inny)
        : std::runtime_error(what), m_rodzaj(rodzaj)
    {
    }
    Rodzaj rodzaj() const { return m_rodzaj; }

private:
    Rodzaj m_rodzaj;
};

// The user's words for a failed exchange with eWUŚ: what went wrong, in Polish, with the service's
// own text for one of its faults and the program's own text where it says more than the kind.
QString opis_bledu_ewus(TEwusError::Rodzaj rodzaj, const QString &szczegoly);

class Tlq_eWUS
{
public:
    explicit Tlq_eWUS(EwusSettings settings = {});

    bool Login(const QString &AUserName, const QString &APassword, const QString &AIdentyfikator,
               bool ALekarz, const QString &AOddzialNFZ);
    void Logout();
    // Throws TEwusError when the exchange fails; rawStr and the result are then left alone.
    TDanePacjenta Sprawdz(const QString &Pesel, QString &rawStr);

    static QString zamien_ciag(const QString &str);

    bool Zalogowany() const { return !FSessionID.isEmpty() && !FTokenID.isEmpty(); }
    QString LoginErrMsg() const { return zamien_ciag(FLoginErrMsg); }
    // What kind of failure the last login's was.
    TEwusError::Rodzaj LoginErrRodzaj() const { return FLoginErrRodzaj; }
    QString Informacja() const { return zamien_ciag(FZwrot).mid(6); }
    bool aktywny() const { return FZwrot.startsWith(QLatin1StringView("[000]")); }

    const EwusSettings &settings() const { return FSettings; }

private:
    QString post(const QString &path, const QString &request) const;
    QString loginRequest(int branch, bool doctor, const QString &user, const QString &password,
                         const QString &identifier, const QString &domain) const;

    EwusSettings FSettings;
    QString FTokenID;
    QString FSessionID;
    QString FLoginErrMsg;
    TEwusError::Rodzaj FLoginErrRodzaj = TEwusError::Rodzaj::Inny;
    QString FZwrot;
};
