// One blocking HTTP(S) exchange with a deadline, safe to run on a worker thread:
// a POST of a text body and a GET of a file, with certificate checks always on.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace kalvora::net
{

// Where the system keeps the certificate authorities it trusts: a bundle file and a folder of hashed
// certificates. Either may be empty or missing on a machine without a trust store.
struct TrustStore {
    QString file;
    QString directory;
};

struct ExchangeOptions {
    // A PEM file of certificate authorities trusted beside the system's own, or alone where the
    // system has none.
    QString extraCaFile;
    // The system's store; unset, the one libcurl was built to use.
    std::optional<TrustStore> systemStore;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    // Plain http:// is refused unless a caller asks for it (a public file that carries no secret).
    bool allowPlainHttp = false;
    // A client certificate and its private key (PEM, held in memory only), for a service that
    // authenticates the caller by TLS. Both empty: none.
    QByteArray clientCertificatePem;
    QByteArray clientKeyPem;
    // An answer larger than this ends the exchange with an error instead of filling memory.
    qsizetype maxResponseBytes = qsizetype(32) * 1024 * 1024;
};

struct Response {
    long status = 0;
    QByteArray body;
};

// Raised for every failure of the exchange itself: address, connection, TLS, time limit, and no
// authority to check the server's certificate against.
class ExchangeError : public std::runtime_error
{
public:
    // What went wrong, for a caller that words it for its user; the text keeps the details.
    enum class Kind {
        Other,        // the text says it (the trust store missing, an answer too large, ...)
        NoConnection, // the server could not be reached or the connection broke
        HostNotFound, // the server's name does not resolve
        Timeout,      // no answer within the time limit
        Certificate,  // the server's certificate was refused
    };
    explicit ExchangeError(const std::string &what, Kind kind = Kind::Other)
        : std::runtime_error(what), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Posts `body` as it stands with the given extra header lines ("Name: value") and returns the
// answer, whatever its HTTP status. Redirects are not followed; no cookies are kept.
Response post(const QString &url, const QByteArray &body, const QList<QByteArray> &headers,
              const ExchangeOptions &options);

// Fetches `url` and returns the answer, whatever its HTTP status.
Response get(const QString &url, const ExchangeOptions &options);

} // namespace kalvora::net
