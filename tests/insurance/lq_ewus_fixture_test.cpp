// Answers captured from the eWUŚ test service, served locally and read by the client:
// the login, each kind of check answer and each fault.
#include "insurance/lq_ewus.h"
#include "support/fixtures.h"
#include "support/https_service.h"

#include <gtest/gtest.h>

namespace
{

// Replays recorded answers through a local HTTPS service and checks what the client makes of them.
// Each test lists its answers, client() starts the service with them and returns a client directed
// at it, and the calls then use the answers up in order. The order of calls in a test therefore
// has to match the order of its list.
class EwusRecorded : public testing::Test
{
protected:
    Tlq_eWUS client(const QList<HttpsTestService::Answer> &answers)
    {
        EwusSettings s;
        // The service must be started first, because its host is known only then. An empty host
        // means that the start failed, and the service's own error text is then shown.
        s.host = service.start(answers);
        EXPECT_FALSE(s.host.isEmpty()) << service.error().toStdString();
        s.caFile = service.caFile();
        return Tlq_eWUS(s);
    }
    // A member rather than a local of client(), so it keeps running while the test uses the
    // returned client and can be asked for its requests afterwards.
    HttpsTestService service;
};

TEST_F(EwusRecorded, LoginGivesSessionTokenAndInformation)
{
    KALVORA_SHARED_FIXTURE_OR_SKIP(login, "ewus/Response_Factory__login.xml");
    Tlq_eWUS ewus = client({{200, login}});
    ASSERT_TRUE(ewus.Login(QStringLiteral("TEST1"), QStringLiteral("qwerty!@#"), QStringLiteral("123456789"),
                           true, QStringLiteral("01")));
    EXPECT_TRUE(ewus.Zalogowany());
    EXPECT_TRUE(ewus.aktywny());
    EXPECT_EQ(ewus.Informacja(), QStringLiteral("Użytkownik został prawidłowo zalogowany."));
    EXPECT_TRUE(ewus.LoginErrMsg().isEmpty());
}

TEST_F(EwusRecorded, ChecksGiveResultNamesAndOperation)
{
    // Each row pairs a recorded answer with the expected reading. The last two rows expect empty
    // names and an empty PESEL, because no patient is returned.
    const struct {
        const char *file;
        TDataCheckRes res;
        const char16_t *imie, *nazwisko, *pesel;
    } cases[] = {
        {"check_cwu_insured_patient", dcrOK, u"ImięTAK", u"NazwiskoTAK", u"79060804378"},
        {"check_cwu_insured_patient_with_dn", dcrOK, u"ImięTAK", u"NazwiskoTAK", u"19323197971"},
        {"check_cwu_insured_patient_from_ukraine", dcrOK, u"ImięUKR", u"NazwiskoUKR", u"03070665355"},
        {"check_cwu_uninsured_patient", dcrNieUbezpieczony, u"ImięNIE", u"NazwiskoNIE", u"55021562501"},
        {"check_cwu_patient_not_exist", dcrBrakWCWU, u"", u"", u""},
        {"check_cwu_patient_with_annulled_pesel", dcrBlad, u"", u"", u""},
    };
    // Queued in table order, and the second loop asks in the same order, so each answer meets the
    // expectations of its own row.
    QList<HttpsTestService::Answer> answers;
    for (const auto &c : cases) {
        const QByteArray name = QByteArray("ewus/Response_Factory__") + c.file + ".xml";
        KALVORA_SHARED_FIXTURE_OR_SKIP(file, name.constData());
        answers.append({200, file});
    }
    Tlq_eWUS ewus = client(answers);
    for (const auto &c : cases) {
        QString raw;
        // The same number is sent every time, while the expected one varies: the second row
        // expects 19323197971. This shows that p.pesel is taken from the answer and not from the
        // question.
        const TDanePacjenta p = ewus.Sprawdz(QStringLiteral("79060804378"), raw);
        EXPECT_EQ(p.res, c.res) << c.file;
        EXPECT_EQ(p.imie, QString::fromUtf16(c.imie)) << c.file;
        EXPECT_EQ(p.nazwisko, QString::fromUtf16(c.nazwisko)) << c.file;
        EXPECT_EQ(p.pesel, QString::fromUtf16(c.pesel)) << c.file;
        // True for the insured and the uninsured patient alike. Only these results carry an
        // operation stamp and a date beginning with "20"; for the other two the stamp must be
        // empty.
        const bool patient = c.res == dcrOK || c.res == dcrNieUbezpieczony;
        EXPECT_EQ(p.stepel, patient ? QStringLiteral("L1712M01200000001") : QString()) << c.file;
        EXPECT_EQ(p.data.startsWith(QStringLiteral("20")), patient) << c.file;
        // The raw text begins at the status element, without the SOAP envelope, and its lines are
        // separated by a carriage return, a line feed and a tab.
        EXPECT_TRUE(raw.startsWith(QStringLiteral("<ns2:status_cwu_odp "))) << c.file;
        EXPECT_TRUE(raw.contains(QStringLiteral("\r\n\t<ns2:status_cwu>"))) << c.file;
    }
}

TEST_F(EwusRecorded, FaultsGiveTheirErrorTexts)
{
    const struct {
        const char *file;
        const char16_t *message;
    } cases[] = {
        {"Service__authentication_exception",
         u"Brak identyfikacji operatora. Podane parametry logowania są nieprawidłowe."},
        {"Service__soap_exception",
         u"org.apache.axis2.databinding.ADBException: Unexpected subelement\n"
         u"                {http://xml.kamsoft.pl/ws/kaas/login_types}newPassword"},
        {"Service__session_exception", u"SessionExceptionMsg"},
        {"Service__auth_token_exception", u"AuthTokenExceptionMsg"},
        {"Factory__auth_token_exception", u"AuthTokenExceptionMsg"},
    };
    QList<HttpsTestService::Answer> answers;
    for (const auto &c : cases) {
        const QByteArray name = QByteArray("ewus/Response_") + c.file + ".xml";
        KALVORA_SHARED_FIXTURE_OR_SKIP(file, name.constData());
        // Each fault is queued twice, once for Login and once for Sprawdz, so the five cases make
        // ten answers. SOAP over HTTP sends faults with status 500.
        answers.append({500, file});
        answers.append({500, file});
    }
    Tlq_eWUS ewus = client(answers);
    for (const auto &c : cases) {
        EXPECT_FALSE(
            ewus.Login(QStringLiteral("u"), QStringLiteral("p"), QString(), false, QStringLiteral("15")));
        EXPECT_EQ(ewus.LoginErrMsg(), QString::fromUtf16(c.message)) << c.file;
        EXPECT_FALSE(ewus.Zalogowany());
        // The same fault as a check answer: no usable result, the whole answer kept.
        QString raw;
        EXPECT_EQ(ewus.Sprawdz(QStringLiteral("1"), raw).res, dcrBlad) << c.file;
        EXPECT_TRUE(raw.contains(QStringLiteral("soapenv:Fault"))) << c.file;
    }
}

TEST_F(EwusRecorded, LogoutIsSentOnlyWithASession)
{
    KALVORA_SHARED_FIXTURE_OR_SKIP(login, "ewus/Response_Factory__login.xml");
    KALVORA_SHARED_FIXTURE_OR_SKIP(logout, "ewus/Response_Factory__logout.xml");
    Tlq_eWUS ewus = client({{200, login}, {200, logout}});
    // There is no session yet, so nothing may be sent. A request here would use up the answer
    // meant for the login.
    ewus.Logout();
    ASSERT_TRUE(ewus.Login(QStringLiteral("u"), QStringLiteral("p"), QString(), false, QStringLiteral("02")));
    ewus.Logout();
    // The first logout has ended the session, so this one must stay silent too.
    ewus.Logout();
    EXPECT_FALSE(ewus.Zalogowany());
    const QList<RecordedRequest> sent = service.requests();
    // Four calls, but two requests: the login and one logout. The size is asserted because the
    // next lines index the list.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].body.contains("<login "));
    // The logout has to carry the session and token identifiers that the recorded login answer
    // gave.
    EXPECT_TRUE(sent[1].body.contains("id=\"D372BC7DA73178BB3D9CB50E54F0187D\""));
    EXPECT_TRUE(sent[1].body.contains("id=\"BSWhq2W9mzXO_OZHX7qfuB\""));
}

} // namespace
