// Where the eWUŚ client connects and how long it waits: the service host, the protocol's
// namespaces, extra trusted certificates and the optional one-time code of the login.
#pragma once

#include <QString>
#include <functional>

struct EwusSettings {
    QString host = QStringLiteral("https://ewus.nfz.gov.pl");
    // The folder of the service on the host; the test environment has "/ws-broker-server-ewus-auth-test".
    QString servicePath = QStringLiteral("/ws-broker-server-ewus");
    QString namespaceRoot = QStringLiteral("http://xml.kamsoft.pl");
    QString brokerNamespace = QStringLiteral("nfz.gov.pl/ws/broker/cwu");
    // A PEM file of certificate authorities trusted beside the system's own; empty for none.
    QString caFile;
    int connectTimeoutSeconds = 10;
    int totalTimeoutSeconds = 30;
    // The base32 TOTP secret, already deciphered; empty leaves the one-time code out of the login.
    QString totpSecret;
    // "2.0" or "5.0": the version of the check the service is asked for.
    QString checkVersion = QStringLiteral("2.0");
    // Seconds since 1970 for the one-time code; the system clock when empty.
    std::function<qint64()> clock;
};

// The section EWUS of setup.ini; missing keys keep the defaults above. The TOTP secret is stored
// enciphered like the other passwords: `decipher` turns it back (the caller owns the cipher).
EwusSettings readEwusSettings(const QString &setupIni,
                              const std::function<QString(const QString &)> &decipher = {});

// The six-digit RFC 6238 code (HMAC-SHA1, 30-second steps) for a base32 secret at `unixTime`;
// empty when the secret is not base32.
QString ewusTotpCode(const QString &base32Secret, qint64 unixTime);
