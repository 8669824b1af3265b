// 100 e-prescriptions built, checked, validated against the published schema and signed (XAdES-BES) by
// the program, beside libxml2's schema validation and xmlsec's enveloped signing of the same documents
// called directly. Rounds alternate the sides; the median of seven is compared. Aim: at most 1.3 times
// the raw path and under 50 ms a document. Needs ../shared/fixtures/p1 (the schema) and openssl.
#include "eprescriptions/certyfikat.h"
#include "eprescriptions/dokument_cda.h"
#include "eprescriptions/kontrola_recepty.h"
#include "eprescriptions/podpis.h"
#include "eprescriptions/schemat_cda.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <vector>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>

using namespace kalvora::eprescriptions;

namespace
{

// The parts printout turns total seconds into milliseconds a document with a fixed factor of 10,
// which is 1000 / 100, so this count and that factor must change together.
constexpr int dokumenty = 100;
// An odd count gives the sorted times one true middle: 7 / 2 is index 3, with three rounds on
// either side.
constexpr int rundy = 7;

// The index feeds the patient id, the drug's id and name, and the document number, so dane(1)
// gives "Lek 1" and number 1001. The other fields are fixed apart from the issue time, which keeps
// the documents nearly equal in size and work.
DaneRecepty dane(int i)
{
    DaneRecepty d;
    d.podmiot = {QStringLiteral("2.16.840.1.113883.3.4424.2.7.201"),
                 QStringLiteral("000000926578"),
                 QStringLiteral("001"),
                 QStringLiteral("84094783500004"),
                 QStringLiteral("Gabinet"),
                 QStringLiteral("17-8521234"),
                 {{},
                  QStringLiteral("Krakowska"),
                  QStringLiteral("12"),
                  {},
                  QStringLiteral("35-111"),
                  QStringLiteral("Rzeszów")}};
    d.lekarz = {QStringLiteral("Anna"), QStringLiteral("Nowak"), QStringLiteral("3123456"),
                QStringLiteral("LEK")};
    d.pacjent.id = i;
    d.pacjent.imiona = {QStringLiteral("Jan")};
    d.pacjent.nazwisko = QStringLiteral("Kowalski");
    d.pacjent.pesel = QStringLiteral("64010595888");
    d.pacjent.plec = 1;
    d.pacjent.dataUrodzenia = QDate(1964, 1, 5);
    d.pacjent.adres = {{}, QStringLiteral("Odkryta"), QStringLiteral("41"),
                       {}, QStringLiteral("03-134"),  QStringLiteral("Warszawa")};
    d.pacjent.oddzialNfz = QStringLiteral("09");
    d.lek = {i,
             QStringLiteral("Lek %1").arg(i),
             QStringLiteral("tabl."),
             QStringLiteral("10 mg"),
             QStringLiteral("5909990734016"),
             30,
             QStringLiteral("1 x 1"),
             QStringLiteral("50%"),
             1,
             {}};
    d.numerDokumentu = 1000 + i;
    // This moment is also handed to podpisz_dokument later, so every round signs a given document
    // with the same time.
    d.dataWystawienia = QDateTime::currentDateTime();
    return d;
}

// Runs the work once and returns wall time in seconds. The steady clock cannot jump when the
// system time is adjusted in the middle of a round.
double sekundy(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs one command inside the given folder, so the file names in the arguments can stay relative.
// A program that cannot start, a run longer than 60 seconds and a non-zero exit code all give
// false.
bool openssl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString xsd = QDir(QStringLiteral(KALVORA_BENCH_SHARED_DIR "/fixtures/p1/xsd")).absolutePath();
    // A missing schema ends the run with code 0, so it counts as skipped, while a failed
    // certificate or key below returns 1.
    if (!QFileInfo::exists(xsd + QStringLiteral("/extPL_r2.xsd"))) {
        std::printf("bench_erecepta: no published schema in %s; nothing measured\n", qPrintable(xsd));
        return 0;
    }
    QTemporaryDir dir;
    // The first command writes an unencrypted key and its certificate, and the second packs that
    // pair into c.p12, so their order matters. The program's side opens c.p12 and the raw side
    // loads k.pem, so both sign with the same RSA key.
    if (!openssl(dir.path(), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                              QStringLiteral("k.pem"), QStringLiteral("-out"), QStringLiteral("c.pem"),
                              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                              QStringLiteral("/CN=bench")}) ||
        !openssl(dir.path(), {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                              QStringLiteral("k.pem"), QStringLiteral("-in"), QStringLiteral("c.pem"),
                              QStringLiteral("-passout"), QStringLiteral("pass:x"), QStringLiteral("-out"),
                              QStringLiteral("c.p12")})) {
        std::printf("bench_erecepta: openssl could not make a certificate\n");
        return 1;
    }
    QString blad;
    const auto schemat = SchematCda::wczytaj(xsd, &blad);
    const auto cert = Certyfikat::otworz(dir.filePath(QStringLiteral("c.p12")), QStringLiteral("x"),
                                         QDateTime::currentDateTime(), &blad);
    if (!schemat || !cert) {
        std::printf("bench_erecepta: %s\n", qPrintable(blad));
        return 1;
    }
    // The raw path calls xmlsec directly and does no set-up of its own, so this has to stay ahead
    // of the key load below.
    przygotuj_xmlsec();

    std::vector<DaneRecepty> wejscie;
    std::vector<QByteArray> bajty;
    for (int i = 0; i < dokumenty; ++i) {
        wejscie.push_back(dane(i + 1));
        // The raw side gets finished bytes and pays for parsing them, while the program's side
        // starts from the data and pays for building the document.
        bajty.push_back(dokument_cda(wejscie.back()));
    }

    // The raw path: the schema parsed once, the key loaded once, each document parsed, validated and
    // signed with a plain enveloped signature.
    xmlSchemaParserCtxtPtr pc =
        xmlSchemaNewParserCtxt(QFile::encodeName(xsd + QStringLiteral("/extPL_r2.xsd")).constData());
    // The empty handler keeps schema messages off the console. A schema that fails to parse still
    // shows up as a null pointer, tested below.
    xmlSchemaSetParserStructuredErrors(
        pc, [](void *, xmlErrorPtr) {}, nullptr);
    xmlSchemaPtr raw = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    xmlSecKeyPtr klucz =
        xmlSecCryptoAppKeyLoad(QFile::encodeName(dir.filePath(QStringLiteral("k.pem"))).constData(),
                               xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    if (!raw || !klucz) {
        std::printf("bench_erecepta: the raw path could not start\n");
        return 1;
    }
    // Both sides add to this one counter in every round, so a check that fails for each document
    // on one side adds 100 a round, or 700 in all.
    int bledy = 0;
    const auto surowa = [&] {
        for (const QByteArray &b : bajty) {
            xmlDoc *doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, nullptr, XML_PARSE_NONET);
            // A validation context serves one document here, while the parsed schema behind it is
            // shared by all of them.
            xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(raw);
            xmlSchemaSetValidStructuredErrors(
                vc, [](void *, xmlErrorPtr) {}, nullptr);
            // Zero means valid. A positive result is an invalid document and a negative one an
            // internal error, and either counts as one failure.
            bledy += xmlSchemaValidateDoc(vc, doc) != 0;
            xmlSchemaFreeValidCtxt(vc);
            // The signature is added only after validation, so the schema check sees the document
            // without it.
            xmlNode *sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId,
                                                     xmlSecTransformRsaSha256Id, nullptr);
            xmlAddChild(xmlDocGetRootElement(doc), sig);
            xmlNode *ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha256Id, nullptr,
                                                           reinterpret_cast<const xmlChar *>(""), nullptr);
            // This transform leaves the signature element out of the digest. Without it, writing
            // the digest and signature values would change the very content they cover.
            xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
            xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
            // Destroying the context also destroys its signKey, so each document needs its own
            // copy. Handing over klucz itself would leave the next document with a freed key.
            ctx->signKey = xmlSecKeyDuplicate(klucz);
            bledy += xmlSecDSigCtxSign(ctx, sig) < 0;
            xmlSecDSigCtxDestroy(ctx);
            xmlChar *out = nullptr;
            int n = 0;
            // Writing the result out is part of the timed work, matching zapisz_xml on the
            // program's side. The buffer belongs to the caller and is released with xmlFree.
            xmlDocDumpMemory(doc, &out, &n);
            xmlFree(out);
            xmlFreeDoc(doc);
        }
    };
    // The program's path: its checks, its builder, its schema check and its XAdES signature.
    const auto programu = [&] {
        for (const DaneRecepty &d : wejscie) {
            // An empty result means no complaints here and in the schema check, but in zapisz_xml
            // an empty result is the failure, hence the missing negation there.
            bledy += !sprawdz_dane(d).isEmpty();
            XmlDoc doc = zbuduj_dokument(d);
            bledy += !schemat->sprawdz(doc.get()).isEmpty();
            QString b;
            bledy += !podpisz_dokument(doc.get(), *cert, d.dataWystawienia, &b);
            bledy += zapisz_xml(doc.get()).isEmpty();
        }
    };
    if (qEnvironmentVariableIsSet("KALVORA_BENCH_PARTS")) {
        double tb = 0, tv = 0, ts = 0, tw = 0;
        for (const DaneRecepty &d : wejscie) {
            XmlDoc doc;
            // The document lives outside the lambdas because each timed step works on what the
            // step before left in it.
            tb += sekundy([&] { doc = zbuduj_dokument(d); });
            tv += sekundy([&] { schemat->sprawdz(doc.get()); });
            QString b;
            ts += sekundy([&] { podpisz_dokument(doc.get(), *cert, d.dataWystawienia, &b); });
            tw += sekundy([&] { zapisz_xml(doc.get()); });
        }
        std::printf("parts ms/doc: build %.3f validate %.3f sign %.3f write %.3f\n", tb * 10, tv * 10,
                    ts * 10, tw * 10);
    }
    std::vector<double> nasze, surowe;
    for (int r = 0; r < rundy; ++r) {
        // The program goes first in rounds 0, 2, 4 and 6 and the raw path in 1, 3 and 5, so
        // neither side always meets caches warmed by the other.
        if (r % 2 == 0) {
            nasze.push_back(sekundy(programu));
            surowe.push_back(sekundy(surowa));
        } else {
            surowe.push_back(sekundy(surowa));
            nasze.push_back(sekundy(programu));
        }
    }
    std::sort(nasze.begin(), nasze.end());
    std::sort(surowe.begin(), surowe.end());
    const double n = nasze[rundy / 2], s = surowe[rundy / 2];
    // A round's time covers all 100 documents: a median of 0.8 s gives 0.8 * 1000 / 100 = 8 ms
    // each.
    const double ms = n * 1000.0 / dokumenty;
    const double ratio = n / s;
    std::printf("e-prescriptions: %d documents, median of %d rounds\n", dokumenty, rundy);
    std::printf("  program (checks, build, schema, XAdES signature): %.2f ms a document\n", ms);
    std::printf("  raw libxml2 validation + xmlsec signing:            %.2f ms a document\n",
                s * 1000.0 / dokumenty);
    // Missing an aim changes only the printed word. The exit code depends on the failure count
    // alone.
    std::printf("  ratio %.2f (aim <= 1.30): %s; %.2f ms a document (aim < 50): %s\n", ratio,
                ratio <= 1.3 ? "met" : "not met", ms, ms < 50 ? "met" : "not met");
    if (bledy)
        std::printf("  %d failures while measuring\n", bledy);
    // The key and schema are shared by all raw rounds, so they can go only after the last one.
    xmlSecKeyDestroy(klucz);
    xmlSchemaFree(raw);
    return bledy ? 1 : 0;
}
