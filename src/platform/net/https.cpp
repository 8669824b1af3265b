// libcurl behind the blocking exchange: one easy handle per call, so that calls on
// different threads share nothing but the library's global state.
#include "platform/net/https.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace kalvora::net
{
namespace
{

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray *body;
    qsizetype limit;
    bool overflow = false;
};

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
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslCtx));
    if (X509_STORE_load_locations(store, file->constData(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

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
    char errorText[CURL_ERROR_SIZE] = {};
    Response response;
    Sink sink{&response.body, options.maxResponseBytes};

    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.allowPlainHttp ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, addExtraAuthorities);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &caFile);
    }

    // curl would otherwise add "Expect: 100-continue" to a larger body and wait for the server.
    QList<QByteArray> lines = headers;
    if (postBody)
        lines.append(QByteArrayLiteral("Expect:"));
    std::unique_ptr<curl_slist, ListDeleter> list;
    for (const QByteArray &h : lines) {
        curl_slist *grown = curl_slist_append(list.get(), h.constData());
        if (!grown)
            throw ExchangeError("Brak pamięci na nagłówki żądania");
        (void)list.release();
        list.reset(grown);
    }
    if (list)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    if (postBody) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    if (sink.overflow)
        throw ExchangeError("Odpowiedź serwera jest zbyt duża");
    if (rc != CURLE_OK) {
        std::string text = curl_easy_strerror(rc);
        if (errorText[0] != '\0')
            text += std::string(": ") + errorText;
        throw ExchangeError(text);
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

} // namespace

Response post(const QString &url, const QByteArray &body, const QList<QByteArray> &headers,
              const ExchangeOptions &options)
{
    return exchange(url, &body, headers, options);
}

Response get(const QString &url, const ExchangeOptions &options)
{
    return exchange(url, nullptr, {}, options);
}

} // namespace kalvora::net
