// The blocking HTTPS exchange: what it sends, what it trusts, and how it gives up.
#include "platform/net/https.h"
#include "support/https_service.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace kalvora::net
{
namespace
{

// The tests queue their answers with start() and the service hands them out in the order of the
// requests. What arrived can be read back from requests(), so a test can also prove that nothing
// was sent.
class Https : public testing::Test
{
protected:
    QString start(const QList<HttpsTestService::Answer> &answers)
    {
        const QString url = service.start(answers);
        // EXPECT is used because ASSERT would need a function that returns nothing. An empty
        // address means the service did not start, and its own error says why.
        EXPECT_FALSE(url.isEmpty()) << service.error().toStdString();
        return url;
    }
    ExchangeOptions trusting() const
    {
        ExchangeOptions o;
        o.extraCaFile = service.caFile();
        // The limits are wide enough for a local service, but a stuck exchange still fails after
        // ten seconds instead of hanging the run.
        o.connectTimeout = std::chrono::seconds(5);
        o.totalTimeout = std::chrono::seconds(10);
        return o;
    }
    HttpsTestService service;
};

TEST_F(Https, PostsTheBodyAsItStandsAndReturnsAnyStatus)
{
    const QString url = start({{200, service.answerFile(QStringLiteral("a"), "zażółć")},
                               {503, service.answerFile(QStringLiteral("b"), "busy")},
                               {200, service.answerFile(QStringLiteral("c"), "file")}});
    // With the two letters in front the body is 5004 bytes. HTTP clients may announce a large body
    // with an Expect header and wait for a go-ahead; the check below makes sure that this one does
    // not.
    QByteArray body(5000, 'x');
    body.prepend("ąę");
    const Response ok =
        post(url + QStringLiteral("/p?q=1"), body, {QByteArrayLiteral("X-Test: 1")}, trusting());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(QString::fromUtf8(ok.body), QStringLiteral("zażółć"));
    // An error status is still an answer: the caller gets the 503 and no exception.
    EXPECT_EQ(post(url, "b", {}, trusting()).status, 503);
    EXPECT_EQ(get(url + QStringLiteral("/version.xml"), trusting()).body, QByteArray("file"));

    const QList<RecordedRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].path, QStringLiteral("/p?q=1"));
    EXPECT_EQ(sent[0].body, body);
    EXPECT_EQ(sent[0].headers.value(QStringLiteral("x-test")), QStringLiteral("1"));
    EXPECT_FALSE(sent[0].headers.contains(QStringLiteral("expect")));
    EXPECT_EQ(sent[2].path, QStringLiteral("/version.xml"));
}

TEST_F(Https, ExchangesRunOnWorkerThreadsAtOnce)
{
    const QString answer = service.answerFile(QStringLiteral("a"), "ok");
    const QString url = start({{200, answer}, {200, answer}});
    const ExchangeOptions options = trusting();
    // Each thread writes its own element, so no lock is needed, and the values are read after both
    // joins.
    long status[2] = {0, 0};
    const auto exchange = [&](int i) {
        // An exception that left the thread function would end the process, so a failed exchange
        // becomes -1 and shows up in the checks.
        try {
            status[i] = post(url, QByteArray::number(i), {}, options).status;
        } catch (const ExchangeError &) {
            status[i] = -1;
        }
    };
    std::thread first(exchange, 0);
    std::thread second(exchange, 1);
    first.join();
    second.join();
    EXPECT_EQ(status[0], 200);
    EXPECT_EQ(status[1], 200);
    EXPECT_EQ(service.requests().size(), 2);
}

TEST_F(Https, RefusesWhatItCannotTrust)
{
    const QString url = start({{200, service.answerFile(QStringLiteral("a"), "x")}});
    ExchangeOptions untrusted = trusting();
    untrusted.extraCaFile.clear();
    EXPECT_THROW(post(url, "x", {}, untrusted), ExchangeError);
    ExchangeOptions missing = trusting();
    // An extra file that cannot be read must fail the exchange and not be quietly ignored.
    missing.extraCaFile = service.caFile() + QStringLiteral(".missing");
    EXPECT_THROW(post(url, "x", {}, missing), ExchangeError);
    // Plain HTTP carries no certificate at all: refused before any connection.
    EXPECT_THROW(get(QStringLiteral("http://127.0.0.1:9/"), trusting()), ExchangeError);
    // The queued answer stays unused: the service must not have seen a request from any of the
    // three attempts.
    EXPECT_TRUE(service.requests().isEmpty());
}

// A machine without the system's trust store (no ca-certificates): the practice's own authority is
// enough on its own, and without any authority the error names the missing store, not the TLS
// library's complaint about a file.
TEST_F(Https, TrustsWhatIsThereWhenTheSystemStoreIsMissing)
{
    // Paths inside a fresh folder are sure not to exist. The third case passes the folder itself,
    // which exists but holds no certificates and must count as no authority.
    QTemporaryDir empty;
    const QString nowhere = empty.filePath(QStringLiteral("ca-certificates.crt"));
    // Two answers are enough, because just the first two cases get as far as a request; the count
    // at the end confirms it.
    const QString url = start({{200, service.answerFile(QStringLiteral("a"), "ok")},
                               {200, service.answerFile(QStringLiteral("b"), "ok")}});
    struct Case {
        const char *name;
        TrustStore system;
        QString extra;
        const char *error; // empty: the exchange succeeds
    };
    const Case cases[] = {
        {"only the extra authority",
         {nowhere, empty.filePath(QStringLiteral("certs"))},
         service.caFile(),
         ""},
        {"the authority as the system's bundle", {service.caFile(), QString()}, QString(), ""},
        {"no authority at all",
         {nowhere, empty.path()},
         QString(),
         "Brak systemowego magazynu zaufanych certyfikatów"},
        {"a missing extra file",
         {nowhere, QString()},
         service.caFile() + QStringLiteral(".missing"),
         "Nie można odczytać pliku zaufanych urzędów certyfikacji"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // trusting() supplies the time limits here; both trust settings are replaced by those of
        // the case.
        ExchangeOptions options = trusting();
        options.systemStore = c.system;
        options.extraCaFile = c.extra;
        try {
            const Response r = post(url, "x", {}, options);
            EXPECT_EQ(std::string(c.error), "") << "answered " << r.status;
        } catch (const ExchangeError &e) {
            const QString text = QString::fromUtf8(e.what());
            // This has to stop the test: any text starts with an empty string, so the next check
            // would pass for a case that should have succeeded.
            ASSERT_NE(std::string(c.error), "") << e.what();
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.error))) << e.what();
            EXPECT_FALSE(text.contains(QStringLiteral("SSL CA cert"))) << e.what();
        }
    }
    ExchangeOptions none = trusting();
    none.systemStore = TrustStore{nowhere, QString()};
    none.extraCaFile.clear();
    try {
        post(url, "x", {}, none);
        ADD_FAILURE() << "no authority to check against";
    } catch (const ExchangeError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(nowhere)) << "names the missing store: " << e.what();
    }
    EXPECT_EQ(service.requests().size(), 2) << "refused before connecting when nothing can be checked";
}

TEST_F(Https, GivesUpOnOversizedAnswersAndAtTheTotalTimeLimit)
{
    const QString url =
        start({{200, service.answerFile(QStringLiteral("big"), QByteArray(4096, 'b'))}, {0, QString()}});
    // The body has 4096 bytes against a limit of 1000. This exchange must come first, since it
    // uses up the first answer and leaves the silent one for the next.
    ExchangeOptions small = trusting();
    small.maxResponseBytes = 1000;
    EXPECT_THROW(get(url, small), ExchangeError);

    ExchangeOptions quick = trusting();
    // The limit for the whole exchange is far below the five seconds allowed for connecting, so it
    // is the one that ends the wait.
    quick.totalTimeout = std::chrono::milliseconds(700);
    try {
        post(url, "x", {}, quick);
        ADD_FAILURE() << "an answer that never comes must end the exchange";
    } catch (const ExchangeError &e) {
        // Leaving out the first letter lets both "Timeout" and "timeout" match.
        EXPECT_NE(std::string(e.what()).find("imeout"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace kalvora::net
