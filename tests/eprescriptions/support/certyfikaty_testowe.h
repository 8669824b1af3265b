// Throwaway certificates made by openssl in a temporary folder: an authority, a doctor's signing
// certificate and a practice's client certificate (PKCS#12 with a password), and a file whose key is
// not its certificate's.
#pragma once

#include "eprescriptions/certyfikat.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kalvora::test
{

class CertyfikatyTestowe
{
public:
    static constexpr const char *haslo = "tajne-haslo-1";

    // False with the reason in blad() when openssl could not make them.
    bool utworz();
    QString ca() const { return plik(QStringLiteral("ca.pem")); }
    QString lekarz() const { return plik(QStringLiteral("lekarz.p12")); }
    QString lekarzPem() const { return plik(QStringLiteral("lekarz.pem")); }
    QString podmiot() const { return plik(QStringLiteral("podmiot.p12")); }
    QString zlyKlucz() const { return plik(QStringLiteral("zly_klucz.p12")); }
    // The test service's own certificate for 127.0.0.1, by the same authority.
    QString serwer() const { return plik(QStringLiteral("serwer.pem")); }
    QString serwerKlucz() const { return plik(QStringLiteral("serwer.key")); }
    const QString &blad() const { return m_blad; }
    QString plik(const QString &nazwa) const { return m_dir.filePath(nazwa); }

private:
    bool openssl(const QStringList &argumenty);
    bool certyfikat(const QString &nazwa, const QString &cn, const QString &rozszerzenia = {});

    QTemporaryDir m_dir;
    QString m_blad;
};

// A test suite whose tests share one set of throwaway certificates, made once for the suite; a test
// fails at its start when openssl could not make them.
template <typename Base> class ZCertyfikatami : public Base
{
protected:
    static void SetUpTestSuite()
    {
        certyfikaty = new CertyfikatyTestowe;
        gotowe = certyfikaty->utworz();
    }
    static void TearDownTestSuite()
    {
        delete certyfikaty;
        certyfikaty = nullptr;
    }
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(gotowe) << certyfikaty->blad().toStdString();
    }

    // One of the suite's certificate files opened with their password, valid now.
    static std::unique_ptr<eprescriptions::Certyfikat> otworz(const QString &plik)
    {
        QString blad;
        auto c = eprescriptions::Certyfikat::otworz(plik, QLatin1String(CertyfikatyTestowe::haslo),
                                                    QDateTime::currentDateTime(), &blad);
        EXPECT_TRUE(c) << blad.toStdString();
        return c;
    }

    // xmlsec1's verdict on signed bytes against the suite's authority, with the signed properties' Id
    // declared as the platform does; its messages in `wyjscie` when asked.
    bool weryfikuj(const QByteArray &xml, QString *wyjscie = nullptr)
    {
        QFile f(m_pliki.filePath(QStringLiteral("podpisany.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        QProcess p;
        p.start(QStringLiteral("xmlsec1"),
                {QStringLiteral("--verify"), QStringLiteral("--id-attr:Id"),
                 QStringLiteral("http://uri.etsi.org/01903/v1.3.2#:SignedProperties"),
                 QStringLiteral("--trusted-pem"), certyfikaty->ca(), f.fileName()});
        EXPECT_TRUE(p.waitForFinished(60000));
        if (wyjscie)
            *wyjscie = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static inline CertyfikatyTestowe *certyfikaty = nullptr;
    static inline bool gotowe = false;

private:
    QTemporaryDir m_pliki;
};

} // namespace kalvora::test
