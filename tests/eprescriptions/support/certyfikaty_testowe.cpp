// The throwaway certificates; see certyfikaty_testowe.h.
#include "eprescriptions/support/certyfikaty_testowe.h"

#include <QFile>
#include <QProcess>

namespace kalvora::test
{

// Runs the openssl program step by step to make an authority, three certificates signed by it and
// a PKCS#12 file with a key alone. utworz() is the entry: it makes ca.key and ca.pem first, since
// certyfikat() signs each request with them, and the && chain stops at the first step that fails.
// The commands share the temporary folder as working directory, so their arguments are bare file
// names, and the reason of a failed command stays in m_blad.
bool CertyfikatyTestowe::openssl(const QStringList &argumenty)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(QStringLiteral("openssl"), argumenty);
    // waitForFinished() is also false when the program could not be started, so a missing openssl
    // ends here like a command that takes over 60 seconds.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        m_blad = QStringLiteral("openssl %1: %2")
                     .arg(argumenty.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

// Makes a key with a request, has the authority sign the request for 30 days, then packs key and
// certificate under the common password. The name lekarz thus leaves lekarz.key, lekarz.csr,
// lekarz.pem and lekarz.p12. rozszerzenia is the text of an openssl extension file; when it is
// empty, no -extfile is passed.
bool CertyfikatyTestowe::certyfikat(const QString &nazwa, const QString &cn, const QString &rozszerzenia)
{
    QStringList ext;
    if (!rozszerzenia.isEmpty()) {
        // f is closed and flushed at the end of this block, before openssl reads the file.
        QFile f(m_dir.filePath(nazwa + QStringLiteral(".ext")));
        if (!f.open(QIODevice::WriteOnly) || f.write(rozszerzenia.toUtf8()) < 0)
            return false;
        ext << QStringLiteral("-extfile") << f.fileName();
    }
    const QString key = nazwa + QStringLiteral(".key");
    const QString csr = nazwa + QStringLiteral(".csr");
    const QString pem = nazwa + QStringLiteral(".pem");
    // -nodes leaves the key unencrypted, so the commands after this one can read it without asking
    // for a password.
    return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), csr,
                    QStringLiteral("-subj"), QStringLiteral("/C=PL/O=Test/CN=") + cn}) &&
           openssl(QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                               QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                               QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                               QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-out"), pem} +
                   ext) &&
           openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
                    QStringLiteral("-in"), pem, QStringLiteral("-passout"),
                    QStringLiteral("pass:") + QLatin1String(haslo), QStringLiteral("-out"),
                    nazwa + QStringLiteral(".p12")});
}

bool CertyfikatyTestowe::utworz()
{
    if (!m_dir.isValid()) {
        m_blad = QStringLiteral("no temporary folder");
        return false;
    }
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"),
                    QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                    QStringLiteral("/C=PL/O=Test/CN=Testowe CA")}) &&
           certyfikat(QStringLiteral("lekarz"), QStringLiteral("Anna Żółkiewska")) &&
           certyfikat(QStringLiteral("podmiot"), QStringLiteral("Gabinet")) &&
           certyfikat(QStringLiteral("serwer"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")) &&
           openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                    QStringLiteral("-out"), QStringLiteral("inny.key")}) &&
           // A key alone, whose file names a certificate of another key: no certificate of its own.
           openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
                    QStringLiteral("inny.key"), QStringLiteral("-nocerts"), QStringLiteral("-passout"),
                    QStringLiteral("pass:") + QLatin1String(haslo), QStringLiteral("-out"),
                    QStringLiteral("zly_klucz.p12")});
}

} // namespace kalvora::test
