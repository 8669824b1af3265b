// Canned answers of the eWUŚ service for the tests of its client and of the check of a visit: a
// login with a session, a refused login, and check answers made of a status and a patient.
#pragma once

#include <QByteArray>

namespace kalvora::test::ewus_answers
{

// Supplies SOAP answers as ready bytes: two fixed ones for a login and a refusal, and two
// functions that compose a check answer. The result of patient() is meant as the second argument
// of checkAnswer(), which puts it inside the status element. Polish letters are escaped twice:
// &amp;#380; becomes &#380; when the XML is parsed, and only a second decoding gives ż.
inline const QByteArray LoginAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header>"
    "<ns1:session id=\"SESS-1\" xmlns:ns1=\"http://xml.kamsoft.pl/ws/common\"/>"
    "<ns1:authToken id=\"TOK&amp;2\" xmlns:ns1=\"http://xml.kamsoft.pl/ws/common\"/></soapenv:Header>"
    "<soapenv:Body><ns1:loginReturn xmlns:ns1=\"http://xml.kamsoft.pl/ws/kaas/login_types\">[000] "
    "U&amp;#380;ytkownik zosta&amp;#322; zalogowany.</ns1:loginReturn></soapenv:Body></soapenv:Envelope>";

// Carries two error texts, a general one in faultstring and a more specific one inside detail, so
// a test can tell which of them the client reports.
inline const QByteArray FaultAnswer =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
    "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Og&amp;#243;lny</faultstring>"
    "<detail><ns2:authenticationError xmlns:ns2=\"http://xml.kamsoft.pl/ws/common\">"
    "<ns2:faultstring>Z&amp;#322;e has&amp;#322;o</ns2:faultstring></ns2:authenticationError></detail>"
    "</soapenv:Fault></soapenv:Body></soapenv:Envelope>";

// Both arguments are inserted as they are, without escaping, so they must already be valid XML. An
// empty patient gives an answer without patient data.
inline QByteArray checkAnswer(const char *status, const char *patient)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
                      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                      "<ns3:executeServiceReturn xmlns:ns3=\"http://xml.kamsoft.pl/ws/broker\"><ns3:payload>"
                      "<ns3:textload><ns2:status_cwu_odp data_czas_operacji=\"2024-05-06T07:08:09\" "
                      "id_operacji=\"OP-17\" xmlns:ns2=\"x\">\n  <ns2:status_cwu>") +
           status + "</ns2:status_cwu>\n  <ns2:numer_pesel>79060804378</ns2:numer_pesel><ns2:puste/>" +
           patient +
           "</ns2:status_cwu_odp></ns3:textload></ns3:payload></ns3:executeServiceReturn></soapenv:Body>"
           "</soapenv:Envelope>";
}

// This is a fragment, not a document: its ns2 prefix is declared only by the status element that
// checkAnswer() puts around it.
inline QByteArray patient(const char *insured)
{
    return QByteArray("<ns2:pacjent><ns2:status_ubezp>") + insured +
           "</ns2:status_ubezp><ns2:imie>Jan</ns2:imie><ns2:nazwisko>Ko&amp;#322;odziej</ns2:nazwisko>"
           "</ns2:pacjent>";
}

} // namespace kalvora::test::ewus_answers
