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
    using std::runtime_error::runtime_error;
};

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
    QString FZwrot;
};
