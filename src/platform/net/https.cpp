// libcurl behind the blocking exchange: one easy handle per call, so that calls on
// different threads share nothing but the library's global state.
#include "platform/net/https.h"

#include <QDir>
#include <QFileInfo>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace kalvora::net
{
namespace
{

// The flag makes the global set-up run once per process, even when the first exchanges start on
// several threads together; the others wait until it is done.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where writeBody puts the response and how much it may take. The body is borrowed from the
// Response in exchange(), which outlives the transfer.
struct Sink {
    QByteArray *body;
    qsizetype limit;
    bool overflow = false;
};

// Called by curl for each piece of the body. The limit is tested before appending: with a limit of
// 100 and 90 bytes held, 10 more are accepted, while 11 are refused and the body stays at 90.
// Returning fewer bytes than were offered makes curl abort the transfer, and the flag lets
// exchange() tell this from other write errors.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + qsizetype(bytes) > sink->limit) {
        sink->overflow = true;
        return 0;
    }
    sink->body->append(data, qsizetype(bytes));
    return bytes;
}

// Adds the extra authorities to the store that already holds the system's, so that
// trusting a private authority never means distrusting the public ones.
CURLcode addExtraAuthorities(CURL *, void *sslCtx, void *user)
{
    const auto *file = static_cast<const QByteArray *>(user);
    // The store still belongs to the SSL context, so it is not freed here.
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslCtx));
    // Loading adds to the store and keeps what is in it. The error returned on failure ends the
    // transfer, and kindOf() reports it as a certificate problem.
    if (X509_STORE_load_locations(store, file->constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// Asks a fresh handle for the locations curl was built with, so it has to run before exchange()
// sets its own. Either pointer may stay null, which becomes an empty string.
TrustStore builtInStore(CURL *c)
{
    char *file = nullptr;
    char *directory = nullptr;
    curl_easy_getinfo(c, CURLINFO_CAINFO, &file);
    curl_easy_getinfo(c, CURLINFO_CAPATH, &directory);
    return {QString::fromLocal8Bit(file), QString::fromLocal8Bit(directory)};
}

bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable();
}

// One file of whatever kind is enough, as the contents are not examined. A folder that does not
// exist lists nothing and gives false.
bool folderWithCertificates(const QString &path)
{
    return !path.isEmpty() && !QDir(path).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

// What the exchange checks the server against: the system's bundle and folder where they exist, the
// extra authorities beside them, or the extra ones alone. Without any, the exchange cannot verify
// the server, and says which store is missing instead of what the TLS library makes of it.
struct Trust {
    QByteArray file;
    QByteArray directory;
    // Set only when a system store was found as well; an extra file used alone goes into `file`
    // instead.
    bool addExtra = false;
};

Trust chooseTrust(const TrustStore &system, const QString &extraCaFile)
{
    // Checked first, so a wrong path in the settings is reported even when the system store would
    // have sufficed.
    if (!extraCaFile.isEmpty() && !readableFile(extraCaFile))
        throw ExchangeError(QStringLiteral("Nie można odczytać pliku zaufanych urzędów certyfikacji: %1")
                                .arg(extraCaFile)
                                .toStdString());
    const bool hasFile = readableFile(system.file);
    const bool hasFolder = folderWithCertificates(system.directory);
    Trust trust;
    if (hasFile)
        trust.file = system.file.toLocal8Bit();
    if (hasFolder)
        trust.directory = system.directory.toLocal8Bit();
    if (hasFile || hasFolder) {
        trust.addExtra = !extraCaFile.isEmpty();
        return trust;
    }
    if (extraCaFile.isEmpty()) {
        // Names the bundle if its path is known, otherwise the folder; with neither, the message
        // carries no path.
        const QString missing = system.file.isEmpty() ? system.directory : system.file;
        const QString where = missing.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(missing);
        throw ExchangeError(
            QStringLiteral("Brak systemowego magazynu zaufanych certyfikatów%1: nie można "
                           "sprawdzić certyfikatu serwera. Zainstaluj pakiet ca-certificates.")
                .arg(where)
                .toStdString());
    }
    // No system store, but a readable extra file: curl loads it as its main bundle, so addExtra
    // stays false.
    trust.file = extraCaFile.toLocal8Bit();
    return trust;
}

// Groups curl's codes into the kinds a caller can tell apart. Codes not listed, among them a
// general TLS handshake failure, become Other.
ExchangeError::Kind kindOf(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ExchangeError::Kind::HostNotFound;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return ExchangeError::Kind::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return ExchangeError::Kind::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return ExchangeError::Kind::Certificate;
    default:
        return ExchangeError::Kind::Other;
    }
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Does one blocking request; a null postBody means GET, and a non-null one means POST even when it
// is empty. Curl keeps plain pointers to errorText, sink, caFile and the body, so they must all
// live until curl_easy_perform returns. The handle and header list are freed by their deleters on
// every way out, exceptions included.
Response exchange(const QString &url, const QByteArray *postBody, const QList<QByteArray> &headers,
                  const ExchangeOptions &options)
{
    initialiseOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw ExchangeError("Nie można przygotować połączenia HTTPS");
    CURL *c = curl.get();

    const QByteArray address = url.toUtf8();
    const QByteArray caFile = options.extraCaFile.toLocal8Bit();
    const Trust trust =
        chooseTrust(options.systemStore ? *options.systemStore : builtInStore(c), options.extraCaFile);
    char errorText[CURL_ERROR_SIZE] = {};
    Response response;
    Sink sink{&response.body, options.maxResponseBytes};

    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.allowPlainHttp ? "http,https" : "https");
    // Redirects are not followed; a 3xx answer is returned to the caller with its own status.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would be unsuitable in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes curl require that the certificate matches the host name, beyond the chain check
    // above.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // An empty value switches the built-in location off, so that a missing bundle is not an error.
    curl_easy_setopt(c, CURLOPT_CAINFO, trust.file.isEmpty() ? nullptr : trust.file.constData());
    curl_easy_setopt(c, CURLOPT_CAPATH, trust.directory.isEmpty() ? nullptr : trust.directory.constData());
    if (trust.addExtra) {
        // Curl calls this after loading its own locations into the context, which is why the extra
        // file adds to them.
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, addExtraAuthorities);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &caFile);
    }

    // The blobs are copied by curl; nothing of the key reaches a file.
    if (!options.clientCertificatePem.isEmpty() && !options.clientKeyPem.isEmpty()) {
        curl_blob cert{const_cast<char *>(options.clientCertificatePem.constData()),
                       size_t(options.clientCertificatePem.size()), CURL_BLOB_COPY};
        curl_blob key{const_cast<char *>(options.clientKeyPem.constData()),
                      size_t(options.clientKeyPem.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &cert);
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &key);
        curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
    }

    // curl would otherwise add "Expect: 100-continue" to a larger body and wait for the server.
    QList<QByteArray> lines = headers;
    // A header name with nothing after the colon tells curl to leave that header out.
    if (postBody)
        lines.append(QByteArrayLiteral("Expect:"));
    std::unique_ptr<curl_slist, ListDeleter> list;
    for (const QByteArray &h : lines) {
        // On failure this returns null and leaves the old list intact, so `list` still owns and
        // frees it.
        curl_slist *grown = curl_slist_append(list.get(), h.constData());
        if (!grown)
            throw ExchangeError("Brak pamięci na nagłówki żądania");
        (void)list.release();
        // Appending to a non-empty list returns the same head. Without the release above, reset()
        // would free the very list it is about to hold.
        list.reset(grown);
    }
    if (list)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    if (postBody) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody->constData());
        // The explicit size lets the body contain zero bytes, where curl would otherwise stop
        // measuring.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    // Tested before rc, because a transfer stopped by writeBody also ends in an error code and
    // would be reported as a plain write failure.
    if (sink.overflow)
        throw ExchangeError("Odpowiedź serwera jest zbyt duża");
    if (rc != CURLE_OK) {
        std::string text = curl_easy_strerror(rc);
        // The buffer starts out empty and is added only when curl has filled in details of the
        // failure.
        if (errorText[0] != '\0')
            text += std::string(": ") + errorText;
        throw ExchangeError(text, kindOf(rc));
    }
    // HTTP errors such as 404 or 500 do not throw: the caller gets them in status, together with
    // the body.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

} // namespace

Response post(const QString &url, const QByteArray &body, const QList<QByteArray> &headers,
              const ExchangeOptions &options)
{
    // The address of `body` is never null, so an empty body is still sent as a POST.
    return exchange(url, &body, headers, options);
}

Response get(const QString &url, const ExchangeOptions &options)
{
    return exchange(url, nullptr, {}, options);
}

} // namespace kalvora::net
