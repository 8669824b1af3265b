// The eWUŚ client against a local HTTPS service: what each request carries, the session
// kept between them, the four results, and the failures the caller sees.
#include "ewus_answers.h"
#include "insurance/lq_ewus.h"
#include "insurance/lq_ewus_templates.h"
#include "platform/text/ini.h"
#include "platform/xml/lq_xml.h"
#include "support/fixtures.h"
#include "support/https_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using namespace kalvora::test::ewus_answers;

// Googletest builds a new fixture object for each test, so recorded requests and prepared answers
// never pass from one test to another. A test lists its answers in the order in which its calls
// will send requests. The service hands them out one by one and keeps what it received for the
// checks at the end.
class EwusClient : public testing::Test
{
protected:
    // Starts the service with these answers and gives the settings of a client that trusts its
    // authority.
    EwusSettings settings(const QList<QPair<int, QByteArray>> &answers, bool trusted = true)
    {
        QList<HttpsTestService::Answer> files;
        // The index in the name (answer-0.xml, answer-1.xml) gives equal answers a file each, so a
        // list may repeat the same body.
        for (int i = 0; i < answers.size(); ++i)
            files.append({answers[i].first,
                          service.answerFile(QStringLiteral("answer-%1.xml").arg(i), answers[i].second)});
        const QString url = service.start(files);
        // An ASSERT needs a function returning void, so a service that did not start is only
        // reported here. The function still returns, with an empty host, and tests that go on to
        // change the settings check for that themselves.
        EXPECT_FALSE(url.isEmpty()) << service.error().toStdString();
        EwusSettings s;
        s.host = url;
        // An empty caFile leaves the client without the authority that signed the local service's
        // certificate, which is how a test gets a server that must be refused.
        s.caFile = trusted ? service.caFile() : QString();
        s.connectTimeoutSeconds = 5;
        s.totalTimeoutSeconds = 10;
        return s;
    }

    Tlq_eWUS client(const QList<QPair<int, QByteArray>> &answers, bool trusted = true)
    {
        // The client talks to the fixture's service, which outlives it because the client is a
        // local of the test body.
        return Tlq_eWUS(settings(answers, trusted));
    }

    // The posted request, read back with the library.
    static std::unique_ptr<TlqXML> parsed(const RecordedRequest &r)
    {
        auto doc = std::make_unique<TlqXML>();
        EXPECT_TRUE(doc->LoadFromString(QString::fromUtf8(r.body))) << r.body.toStdString();
        return doc;
    }

    // Flattens the credentials into "name=value" strings in document order, so one list comparison
    // checks which items were sent, their values and their order.
    static QStringList credentialItems(TlqXML &doc)
    {
        QStringList items;
        TlqXMLNode *credentials =
            doc.NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Body\\login\\credentials"));
        // Without a credentials element the list stays empty, so the caller's comparison fails
        // instead of a null pointer being followed.
        if (!credentials)
            return items;
        for (int i = 0; i < credentials->Count(); ++i) {
            TlqXMLNode *item = credentials->NodeByIndex(i);
            items << item->NodeValueDf(QStringLiteral("name"), "") + u'=' +
                         item->NodeByPath(QStringLiteral("value\\stringValue"))->Value();
        }
        return items;
    }

    HttpsTestService service;
};

// One client makes the whole round: login, check, logout. The session and token from the login
// answer must reappear in the SOAP header of both later requests, and the logout must drop them on
// the client's side.
TEST_F(EwusClient, SessionOfTheLoginIsCarriedIntoTheCheckAndTheLogout)
{
    // The third answer is no real logout reply. Zalogowany() must still turn false after it, so
    // ending the session does not depend on what the service says.
    Tlq_eWUS ewus = client({{200, LoginAnswer}, {200, checkAnswer("1", patient("1"))}, {200, "<x/>"}});
    // The password holds four characters that XML reserves: an ampersand, a less-than sign and
    // both kinds of quote. Unescaped, it would break the request or change its value.
    ASSERT_TRUE(ewus.Login(QStringLiteral("jan"), QStringLiteral("p&<s\"'"), QStringLiteral("123"), true,
                           QStringLiteral("01")))
        << ewus.LoginErrMsg().toStdString();
    EXPECT_TRUE(ewus.Zalogowany());
    EXPECT_TRUE(ewus.aktywny());
    EXPECT_EQ(ewus.Informacja(), QStringLiteral("Użytkownik został zalogowany."));

    QString raw;
    const TDanePacjenta p = ewus.Sprawdz(QStringLiteral("79060804378"), raw);
    EXPECT_EQ(p.res, dcrOK);
    ewus.Logout();
    EXPECT_FALSE(ewus.Zalogowany());

    const QList<RecordedRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 3);
    // The session travels in the SOAP header alone, so no request may carry a cookie or an
    // authorization header.
    for (const RecordedRequest &r : sent) {
        EXPECT_EQ(r.headers.value(QStringLiteral("content-type")),
                  QStringLiteral("text/xml; charset=\"utf-8\""));
        EXPECT_EQ(r.headers.value(QStringLiteral("soapaction")), QStringLiteral("\"\""));
        EXPECT_FALSE(r.headers.contains(QStringLiteral("cookie")));
        EXPECT_FALSE(r.headers.contains(QStringLiteral("authorization")));
    }
    // Login and logout go to the Auth endpoint, and only the check goes to the ServiceBroker.
    EXPECT_EQ(sent[0].path, QStringLiteral("/ws-broker-server-ewus/services/Auth"));
    EXPECT_EQ(sent[1].path, QStringLiteral("/ws-broker-server-ewus/services/ServiceBroker?wsdl"));
    EXPECT_EQ(sent[2].path, QStringLiteral("/ws-broker-server-ewus/services/Auth"));

    // The password goes out escaped, and the request stays well-formed.
    EXPECT_TRUE(sent[0].body.contains("<password>p&amp;&lt;s&quot;&apos;</password>"));
    // Reading the request back shows the other half of the escaping: the receiver gets exactly the
    // password that was typed.
    auto login = parsed(sent[0]);
    EXPECT_EQ(login->NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Body\\login\\password"))->Value(),
              QStringLiteral("p&<s\"'"));

    // Index 0 is the login, which has no session yet. Indexes 1 and 2 are the check and the
    // logout.
    for (int i : {1, 2}) {
        auto doc = parsed(sent[i]);
        TlqXMLNode *header = doc->NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Header"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->NodeByName(QStringLiteral("session"))->Attr().AttrValueDf(QStringLiteral("id"), ""),
                  QStringLiteral("SESS-1"));
        // The token contains an ampersand, so this also exercises the escaping of a value placed
        // in an attribute.
        EXPECT_EQ(
            header->NodeByName(QStringLiteral("authToken"))->Attr().AttrValueDf(QStringLiteral("id"), ""),
            QStringLiteral("TOK&2"));
    }
    auto check = parsed(sent[1]);
    EXPECT_EQ(
        check
            ->NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Body\\ns1:executeService\\ns1:payload"
                                        "\\ns1:textload\\ewus:status_cwu_pyt\\ewus:numer_pesel"))
            ->Value(),
        QStringLiteral("79060804378"));
    EXPECT_NE(parsed(sent[2])->NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Body\\logout")),
              nullptr);
}

TEST_F(EwusClient, BranchAndAccountChooseTheLoginItems)
{
    // The branch picks the set of items, and in branch 01 the doctor flag does too. A doctor there
    // sends type LEK with idntLek, the other account type SWD with idntSwd. Branches 07 and 16
    // send only domain and login, so ID7 is dropped. The order counts as well: the SWD set begins
    // with login, the others with domain.
    const struct {
        const char *branch;
        bool doctor;
        QStringList items;
    } cases[] = {
        {"01", true, {"domain=01", "login=jan", "type=LEK", "idntLek=ID7"}},
        {"01", false, {"login=jan", "domain=01", "type=SWD", "idntSwd=ID7"}},
        {"07", true, {"domain=07", "login=jan"}},
        {"12", false, {"login=jan", "domain=12", "type=SWD", "idntSwd=ID7"}},
        {"16", false, {"domain=16", "login=jan"}},
    };
    QList<QPair<int, QByteArray>> answers;
    // Every answer is a fault, so no login succeeds and each call sends exactly one request. That
    // keeps sent[i] in step with cases[i].
    for (size_t i = 0; i < std::size(cases); ++i)
        answers.append({500, FaultAnswer});
    Tlq_eWUS ewus = client(answers);
    for (const auto &c : cases) {
        EXPECT_FALSE(ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QStringLiteral("ID7"), c.doctor,
                                QString::fromLatin1(c.branch)));
        EXPECT_EQ(ewus.LoginErrMsg(), QStringLiteral("Złe hasło")) << "a SOAP fault is read from status 500";
    }
    const QList<RecordedRequest> sent = service.requests();
    // The count is asserted first because the loop below indexes the list by case number.
    ASSERT_EQ(sent.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(credentialItems(*parsed(sent[qsizetype(i)])), cases[i].items) << cases[i].branch;
}

TEST_F(EwusClient, TheFourResultsOfACheck)
{
    // The first argument of checkAnswer is status_cwu, the argument of patient is status_ubezp.
    // Insurance is looked at only when status_cwu is 1: "1" with "1" gives dcrOK and "1" with "0"
    // gives dcrNieUbezpieczony, but "0" gives dcrBrakWCWU although its patient says "1". The text
    // "nie" counts like 0, while -1 and a fault give dcrBlad.
    const struct {
        QByteArray answer;
        TDataCheckRes res;
        const char *imie;
    } cases[] = {
        {checkAnswer("1", patient("1")), dcrOK, "Jan"},
        {checkAnswer("1", patient("0")), dcrNieUbezpieczony, "Jan"},
        {checkAnswer("0", patient("1")), dcrBrakWCWU, ""},
        {checkAnswer("nie", ""), dcrBrakWCWU, ""},
        {checkAnswer("-1", ""), dcrBlad, ""},
        {FaultAnswer, dcrBlad, ""},
    };
    QList<QPair<int, QByteArray>> answers;
    for (const auto &c : cases)
        answers.append({200, c.answer});
    // There is no login answer in the list: a check is sent without a session too, and the result
    // depends on the answer alone.
    Tlq_eWUS ewus = client(answers);
    for (const auto &c : cases) {
        // The old text lets the fault case prove that raw is replaced, not appended to.
        QString raw = QStringLiteral("old");
        const TDanePacjenta p = ewus.Sprawdz(QStringLiteral("79060804378"), raw);
        EXPECT_EQ(p.res, c.res) << c.answer.toStdString();
        EXPECT_EQ(p.imie, QString::fromLatin1(c.imie));
        if (c.res == dcrOK || c.res == dcrNieUbezpieczony) {
            // The answer escapes the reference itself, as &amp;#322;. Parsing removes that one
            // layer and leaves &#322; as plain text, which Sprawdz passes on unchanged.
            EXPECT_EQ(p.nazwisko, QStringLiteral("Ko&#322;odziej"))
                << "names are decoded once, as the library does";
            EXPECT_EQ(p.pesel, QStringLiteral("79060804378"));
            EXPECT_EQ(p.stepel, QStringLiteral("OP-17"));
            EXPECT_EQ(p.data, QStringLiteral("2024-05-06T07:08:09"));
        } else {
            // The patient's fields are filled only for the two results that found the patient. In
            // the "0" case they stay empty even though the answer contains a patient element.
            EXPECT_TRUE(p.nazwisko.isEmpty() && p.pesel.isEmpty() && p.stepel.isEmpty());
        }
        if (c.answer == FaultAnswer) {
            EXPECT_EQ(raw, QString::fromUtf8(FaultAnswer))
                << "without the status element the whole answer is kept";
        }
    }
}

// The raw text is the parsed element written out again by the XML library, not the bytes received,
// so its layout follows the writer's rules.
TEST_F(EwusClient, RawAnswerIsTheStatusElementRewritten)
{
    Tlq_eWUS ewus = client({{200, checkAnswer("1", patient("1"))}});
    QString raw;
    ewus.Sprawdz(QStringLiteral("79060804378"), raw);
    // Each level is indented by one more tab and each line ends in CRLF, the last one included.
    // The ampersand in the name is escaped again on writing, which gives Ko&amp;#322;odziej.
    EXPECT_EQ(raw, QStringLiteral(
                       "<ns2:status_cwu_odp data_czas_operacji=\"2024-05-06T07:08:09\" id_operacji=\"OP-17\" "
                       "xmlns:ns2=\"x\">\r\n\t<ns2:status_cwu>1</ns2:status_cwu>\r\n"
                       "\t<ns2:numer_pesel>79060804378</ns2:numer_pesel>\r\n\t<ns2:pacjent>\r\n"
                       "\t\t<ns2:status_ubezp>1</ns2:status_ubezp>\r\n\t\t<ns2:imie>Jan</ns2:imie>\r\n"
                       "\t\t<ns2:nazwisko>Ko&amp;#322;odziej</ns2:nazwisko>\r\n\t</ns2:pacjent>\r\n"
                       "</ns2:status_cwu_odp>\r\n"));
}

TEST_F(EwusClient, FailuresTheCallerSees)
{
    // Two answers for the two requests that should go out. If one of the refused calls below sent
    // something, it would use up LoginAnswer and the later login would fail.
    Tlq_eWUS ewus = client({{200, LoginAnswer}, {404, "gone"}});
    // Nothing is sent for a logout without a session, nor for a branch that is no number.
    ewus.Logout();
    // The branch is the letter O followed by 1, not 01. It is rejected before any request is
    // built, with a message that quotes it.
    EXPECT_FALSE(
        ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false, QStringLiteral("O1")));
    EXPECT_EQ(ewus.LoginErrMsg(), QStringLiteral("Kod oddziału NFZ \"O1\" nie jest liczbą."));
    // The copy keeps the same host, so a request sent by the second client would be recorded by
    // the same service and upset the final count.
    EwusSettings badSecret = ewus.settings();
    badSecret.totpSecret = QStringLiteral("not base32!");
    Tlq_eWUS withBadSecret(badSecret);
    // A secret that is not base32 stops the login before sending. The login does not go out
    // without its code.
    EXPECT_FALSE(withBadSecret.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false,
                                     QStringLiteral("07")));
    EXPECT_EQ(withBadSecret.LoginErrMsg(),
              QStringLiteral("Klucz kodów jednorazowych eWUŚ jest nieprawidłowy."));
    ASSERT_TRUE(
        ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false, QStringLiteral("07")));
    QString raw = QStringLiteral("kept");
    // Sprawdz reports a failed request by throwing, where Login returns false and leaves the
    // reason in LoginErrMsg(). When it throws, raw keeps the caller's text.
    EXPECT_THROW(ewus.Sprawdz(QStringLiteral("1"), raw), TEwusError);
    EXPECT_EQ(raw, QStringLiteral("kept"));
    // The two are the successful login and the check answered with 404.
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[0].path, QStringLiteral("/ws-broker-server-ewus/services/Auth"));
}

TEST_F(EwusClient, AServerItDoesNotTrustIsRefused)
{
    Tlq_eWUS ewus = client({{200, LoginAnswer}}, false);
    EXPECT_FALSE(
        ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false, QStringLiteral("07")));
    // Only one word of the TLS error is checked, in either case, because the full wording belongs
    // to the library.
    EXPECT_TRUE(ewus.LoginErrMsg().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << ewus.LoginErrMsg().toStdString();
    EXPECT_FALSE(ewus.Zalogowany());
    // The certificate is judged during the TLS handshake, before any HTTP is sent, so the user
    // name and password never leave the client.
    EXPECT_TRUE(service.requests().isEmpty()) << "no request may reach an unverified server";
    QString raw;
    EXPECT_THROW(ewus.Sprawdz(QStringLiteral("1"), raw), TEwusError);
}

TEST_F(EwusClient, OneTimeCodeAndNewerCheckWhenSet)
{
    // The settings are changed before the client is built, so this test calls settings() directly
    // instead of client().
    EwusSettings s = settings({{200, LoginAnswer}, {200, checkAnswer("1", patient("1"))}});
    ASSERT_FALSE(s.host.isEmpty());
    // The RFC 6238 test key; at 59 s its eight-digit code is 94287082.
    s.totpSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    // A fixed clock makes the code predictable. With steps of 30 seconds, 59 / 30 gives step 1,
    // and the last six digits of 94287082 are the 287082 expected in mfaTotp.
    s.clock = [] { return qint64(59); };
    s.checkVersion = QStringLiteral("5.0");
    Tlq_eWUS ewus(s);
    // The branch "1" is read as a number and chooses the same items as "01", but it is sent as it
    // was typed: domain=1.
    ASSERT_TRUE(ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QStringLiteral("9"), true,
                           QStringLiteral("1")));
    QString raw;
    EXPECT_EQ(ewus.Sprawdz(QStringLiteral("79060804378"), raw).res, dcrOK);

    const QList<RecordedRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(credentialItems(*parsed(sent[0])),
              QStringList({"domain=1", "login=jan", "type=LEK", "idntLek=9", "mfaTotp=287082"}));
    auto check = parsed(sent[1]);
    // The underscore keeps this local from hiding the fixture's service member.
    TlqXMLNode *service_ =
        check->NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Body\\ns1:executeService"));
    ASSERT_NE(service_, nullptr);
    // The version setting acts in two places: "5.0" is sent whole as the location's version, and
    // its major number ends the namespace below as v5.
    EXPECT_EQ(service_->NodeByPath(QStringLiteral("location\\version"))->Value(), QStringLiteral("5.0"));
    EXPECT_EQ(service_->NodeByPath(QStringLiteral("ns1:payload\\ns1:textload\\ewus:status_cwu_pyt"))
                  ->Attr()
                  .AttrValueDf(QStringLiteral("xmlns:ewus"), ""),
              QStringLiteral("https://ewus.nfz.gov.pl/ws/broker/ewus/status_cwu/v5"))
        << "the check's namespace is the service's name, not the address asked";
}

// A server at another address (here the local one) is asked exactly what the service would be.
TEST_F(EwusClient, AnotherAddressAndPathAskTheSameQuestion)
{
    EwusSettings s = settings({{200, LoginAnswer}, {200, checkAnswer("1", patient("1"))}});
    ASSERT_FALSE(s.host.isEmpty());
    // The trailing slash must not double the one before "services", as the paths checked below
    // show.
    s.servicePath = QStringLiteral("/ws-broker-server-ewus-auth-test/");
    Tlq_eWUS ewus(s);
    ASSERT_TRUE(
        ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false, QStringLiteral("07")));
    QString raw;
    ewus.Sprawdz(QStringLiteral("79060804378"), raw);

    const QList<RecordedRequest> sent = service.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].path, QStringLiteral("/ws-broker-server-ewus-auth-test/services/Auth"));
    EXPECT_EQ(sent[1].path, QStringLiteral("/ws-broker-server-ewus-auth-test/services/ServiceBroker?wsdl"));
    // The version was left at its default 2.0, hence v2. The host in this namespace is fixed text
    // and does not follow the host setting.
    EXPECT_EQ(
        parsed(sent[1])
            ->NodeByPath(QStringLiteral("SOAP-ENV:Envelope\\SOAP-ENV:Body\\ns1:executeService\\ns1:payload"
                                        "\\ns1:textload\\ewus:status_cwu_pyt"))
            ->Attr()
            .AttrValueDf(QStringLiteral("xmlns:ewus"), ""),
        QStringLiteral("https://ewus.nfz.gov.pl/ws/broker/ewus/status_cwu/v2"));
    EXPECT_FALSE(sent[1].body.contains(s.host.toUtf8())) << "nothing of the address goes into the request";
}

// A login that fails after one that succeeded keeps nothing of the first: no session, no message.
TEST_F(EwusClient, AFailedLoginForgetsThePreviousAnswer)
{
    // Three answers for three logins: a good one, a well-formed body without a login return, and
    // an HTTP error.
    Tlq_eWUS ewus = client({{200, LoginAnswer}, {200, "<nothing/>"}, {404, "gone"}});
    ASSERT_TRUE(
        ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false, QStringLiteral("07")));
    ASSERT_TRUE(ewus.aktywny());
    // The loop runs the same checks for both kinds of failure, and the text only names the round
    // when one fails.
    for (const char *round : {"an empty answer", "an HTTP error"}) {
        EXPECT_FALSE(
            ewus.Login(QStringLiteral("jan"), QStringLiteral("x"), QString(), false, QStringLiteral("07")));
        EXPECT_FALSE(ewus.Zalogowany()) << round;
        EXPECT_FALSE(ewus.aktywny()) << round;
        EXPECT_TRUE(ewus.Informacja().isEmpty()) << round;
    }
}

// With the optional settings unset every request is the same text, byte for byte.
TEST(EwusRequests, MatchTheGoldenTexts)
{
    // The texts are built from default settings, so a changed default namespace shows up here as a
    // difference from the golden files.
    const QString root = EwusSettings().namespaceRoot;
    const struct {
        const char *file;
        QString text;
    } cases[] = {
        {"login_doctor.xml", ewus::loginTemplate(ewus::LoginVariant::Doctor, root, false)},
        {"login_care_provider.xml", ewus::loginTemplate(ewus::LoginVariant::CareProvider, root, false)},
        {"login_plain.xml", ewus::loginTemplate(ewus::LoginVariant::Plain, root, false)},
        {"logout.xml", ewus::logoutTemplate(root)},
        {"check.xml", ewus::checkTemplate(root, EwusSettings().brokerNamespace, "2.0")},
    };
    for (const auto &c : cases) {
        QFile f(kalvora::test::sourceFile(QStringLiteral("insurance/golden/") + QString::fromLatin1(c.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        // Only the file's text is trimmed, so a golden file may end in a newline, but a template
        // may not gain white space at either end.
        EXPECT_EQ(c.text, QString::fromUtf8(f.readAll()).trimmed()) << c.file;
    }
}

TEST(EwusRequests, PlaceholdersAreFilledOnceAndEscaped)
{
    // The template is filled in one pass. The user name here is itself the text ${PASSWORD}, and
    // it must stay as it is, otherwise a user name could pull the password into its place. Each
    // repeat of a placeholder is filled, an unknown one stays, and only the values are escaped,
    // not the template's own tags.
    const QString filled = ewus::fill(QStringLiteral("<a>${USERNAME}|${PASSWORD}|${USERNAME}|${OTHER}</a>"),
                                      {{QStringLiteral("${USERNAME}"), QStringLiteral("${PASSWORD}")},
                                       {QStringLiteral("${PASSWORD}"), QStringLiteral("<&>")}});
    EXPECT_EQ(filled, QStringLiteral("<a>${PASSWORD}|&lt;&amp;&gt;|${PASSWORD}|${OTHER}</a>"));
}

TEST(EwusText, ReferencesOfTheServiceAreDecodedWithoutErrors)
{
    // Code 380 is ż, in decimal or as hexadecimal 17C. In &amp;#380; both layers are decoded,
    // while &amp;#38; loses only the outer one. Code 128512 lies beyond 16 bits and becomes a
    // surrogate pair. Whatever gives no valid character stays as written: an unfinished reference,
    // code 0, the lone surrogate D800, a number too large for Unicode. So do the names apos and
    // nbsp.
    const struct {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"U&amp;#380;ytkownik", u"Użytkownik"},
        {u"U&#380;ytkownik", u"Użytkownik"},
        {u"&lt;&gt;&quot;&amp;", u"<>\"&"},
        {u"&#x17C;&#X17c;", u"żż"},
        {u"&#128512;", u"\U0001F600"},
        {u"a & b", u"a & b"},
        {u"&", u"&"},
        {u"&#", u"&#"},
        {u"&amp;#3", u"&#3"},
        {u"&amp;#38;", u"&#38;"},
        {u"&amp;#0000;", u"&#0000;"},
        {u"&#99999999999;", u"&#99999999999;"},
        {u"&#0;&#xD800;", u"&#0;&#xD800;"},
        {u"&apos;&nbsp;", u"&apos;&nbsp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tlq_eWUS::zamien_ciag(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

TEST(EwusText, LoginReturnWithoutCodeGivesNoInformation)
{
    // A client that has never logged in must answer all three questions without a session or a
    // message to read.
    Tlq_eWUS ewus;
    EXPECT_FALSE(ewus.aktywny());
    EXPECT_TRUE(ewus.Informacja().isEmpty());
    EXPECT_FALSE(ewus.Zalogowany());
}

} // namespace

namespace
{

TEST(EwusSettingsFile, ReadsItsOwnSectionAndKeepsDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("setup.ini"));
    // The file does not exist yet, so this reads a missing file and must give the defaults without
    // failing.
    EwusSettings defaults = readEwusSettings(ini);
    EXPECT_EQ(defaults.host, QStringLiteral("https://ewus.nfz.gov.pl"));
    EXPECT_EQ(defaults.namespaceRoot, QStringLiteral("http://xml.kamsoft.pl"));
    EXPECT_EQ(defaults.brokerNamespace, QStringLiteral("nfz.gov.pl/ws/broker/cwu"));
    EXPECT_EQ(defaults.connectTimeoutSeconds, 10);
    EXPECT_EQ(defaults.totalTimeoutSeconds, 30);
    EXPECT_EQ(defaults.checkVersion, QStringLiteral("2.0"));
    EXPECT_TRUE(defaults.totpSecret.isEmpty() && defaults.caFile.isEmpty());

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Another section with its own Serwer key comes first, so a reader that ignored sections would
    // return db.local. The time limit of 0 is there to be refused.
    f.write("[POLACZENIE]\r\nSerwer=db.local\r\n[EWUS]\r\nSerwer=https://ewus-test.example\r\n"
            "Certyfikaty_CA=/etc/ca.pem\r\nCzas_polaczenia=0\r\nCzas_odpowiedzi=45\r\n"
            "Wersja_weryfikacji=5.0\r\nKlucz_TOTP=SZYFR\r\n");
    // Closing flushes the text to disk before the file is read by name.
    f.close();
    // The second argument is applied to the stored one-time key. Lowercasing makes that visible:
    // SZYFR must come back as szyfr.
    const EwusSettings s = readEwusSettings(ini, [](const QString &c) { return c.toLower(); });
    EXPECT_EQ(s.host, QStringLiteral("https://ewus-test.example"));
    EXPECT_EQ(s.namespaceRoot, defaults.namespaceRoot);
    EXPECT_EQ(s.caFile, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(s.connectTimeoutSeconds, 10) << "no limit is no setting";
    EXPECT_EQ(s.totalTimeoutSeconds, 45);
    EXPECT_EQ(s.checkVersion, QStringLiteral("5.0"));
    EXPECT_EQ(s.totpSecret, QStringLiteral("szyfr"));
    EXPECT_EQ(s.servicePath, QStringLiteral("/ws-broker-server-ewus")) << "the production path by default";
    ASSERT_TRUE(kalvora::text::writeIniString(ini, "EWUS", "Sciezka",
                                              QStringLiteral("/ws-broker-server-ewus-auth-test")));
    // The same file is read again after the change, so the settings may not be cached between
    // calls.
    EXPECT_EQ(readEwusSettings(ini).servicePath, QStringLiteral("/ws-broker-server-ewus-auth-test"));
}

} // namespace

namespace
{

TEST(EwusOneTimeCode, MatchesTheRfc6238Vectors)
{
    const QString secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    // The second and third times are two seconds apart but lie in different 30-second steps,
    // 37037036 and 37037037, so their codes differ. Two codes begin with zeros and are therefore
    // compared as text. The last time does not fit in 32 bits.
    const struct {
        qint64 time;
        const char *code;
    } cases[] = {{59, "287082"},         {1111111109, "081804"}, {1111111111, "050471"},
                 {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"}};
    for (const auto &c : cases)
        EXPECT_EQ(ewusTotpCode(secret, c.time), QString::fromLatin1(c.code)) << c.time;
    // The same key as people copy it, in lower case with spaces, a hyphen and padding, must give
    // the same code.
    EXPECT_EQ(ewusTotpCode(QStringLiteral("gezd gnbv-gy3t qojq gezd gnbv gy3t qojq===="), 59),
              QStringLiteral("287082"));
    // Base32 uses the letters and the digits 2 to 7, so the 1 makes this key invalid. An invalid
    // or empty key gives an empty code instead of a wrong one.
    EXPECT_TRUE(ewusTotpCode(QStringLiteral("GEZD1"), 59).isEmpty());
    EXPECT_TRUE(ewusTotpCode(QString(), 59).isEmpty());
}

} // namespace
