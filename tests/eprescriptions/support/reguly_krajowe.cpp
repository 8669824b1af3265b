// The national rules in tests; see reguly_krajowe.h.
#include "eprescriptions/support/reguly_krajowe.h"

#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kalvora::test
{

namespace
{

// Compiles the published schematron into one XSLT stylesheet and applies it to a set of documents,
// starting Saxon in a Java process for each step. A caller asks brak_regul() first, since the
// compilation relies on the shared definitions, Java and the jar at this path. sprawdz_reguly()
// then gets the stylesheet from kompilacja(), writes the documents to one folder, transforms the
// folder and reads the failed asserts from the reports. The compilation is kept for the whole
// process, so later calls pay only for their own run.
const QString saxon = QStringLiteral("/usr/share/java/Saxon-HE.jar");

// An empty blad means that arkusz can be used. The folder is owned here because the stylesheet has
// to outlive each check made with it, and QTemporaryDir deletes its files when it is destroyed.
struct Kompilacja {
    std::unique_ptr<QTemporaryDir> folder;
    QString arkusz; // the compiled stylesheet
    QString blad;
};

// Runs one transformation and waits up to ten minutes. blad must not be null; it is written only
// on failure, with at most 2000 characters of Saxon's error output.
bool xslt(const QStringList &argumenty, QString *blad)
{
    QProcess p;
    p.start(QStringLiteral("java"),
            QStringList{QStringLiteral("-cp"), saxon, QStringLiteral("net.sf.saxon.Transform")} + argumenty);
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *blad = QStringLiteral("Saxon: ") + QString::fromUtf8(p.readAllStandardError()).left(2000);
        return false;
    }
    return true;
}

// Copies a tree recursively and stops at the first failure, leaving what was copied so far.
// QFile::copy does not overwrite, so a file already present in the target counts as a failure.
bool kopiuj_folder(const QString &z, const QString &do_)
{
    QDir().mkpath(do_);
    for (const QFileInfo &f : QDir(z).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString cel = QDir(do_).filePath(f.fileName());
        if (f.isDir() ? !kopiuj_folder(f.filePath(), cel) : !QFile::copy(f.filePath(), cel))
            return false;
    }
    return true;
}

// The lambda runs at the first call only. A failed compilation is kept as well, so later calls
// return the same blad without trying again.
const Kompilacja &kompilacja()
{
    static Kompilacja k = [] {
        Kompilacja w;
        const auto p1 = sharedFixture(QStringLiteral("p1"));
        w.folder = std::make_unique<QTemporaryDir>();
        const QDir dir(w.folder->path());
        const QDir z(*p1);
        const QString s1 = dir.filePath(QStringLiteral("s1.sch"));
        const QString s2 = dir.filePath(QStringLiteral("s2.sch"));
        w.arkusz = dir.filePath(QStringLiteral("recepta.xsl"));
        // Each pass reads the output of the one before, so the order is fixed: s1.sch has the
        // inclusions resolved, s2.sch has the abstract patterns expanded, and recepta.xsl is the
        // stylesheet that writes an SVRL report. After a failure the remaining passes are left
        // out.
        const bool ok =
            xslt({QStringLiteral("-s:") +
                      z.filePath(QStringLiteral("schematron/plcda-plCdaDrugPrescription.sch")),
                  QStringLiteral("-xsl:") + z.filePath(QStringLiteral("iso-schematron/iso_dsdl_include.xsl")),
                  QStringLiteral("-o:") + s1},
                 &w.blad) &&
            xslt({QStringLiteral("-s:") + s1,
                  QStringLiteral("-xsl:") +
                      z.filePath(QStringLiteral("iso-schematron/iso_abstract_expand.xsl")),
                  QStringLiteral("-o:") + s2},
                 &w.blad) &&
            xslt({QStringLiteral("-s:") + s2,
                  QStringLiteral("-xsl:") +
                      z.filePath(QStringLiteral("iso-schematron/iso_svrl_for_xslt2.xsl")),
                  QStringLiteral("-o:") + w.arkusz},
                 &w.blad);
        // The include folder is copied beside recepta.xsl, because a relative reference in a
        // stylesheet resolves against the stylesheet's own place.
        if (ok && !kopiuj_folder(z.filePath(QStringLiteral("schematron/include")),
                                 dir.filePath(QStringLiteral("include"))))
            w.blad = QStringLiteral("nie można skopiować schematron/include");
        else if (!ok && w.blad.isEmpty())
            w.blad = QStringLiteral("kompilacja reguł nie powiodła się");
        return w;
    }();
    return k;
}

} // namespace

// Tests the requirements in turn and names the first one missing; KALVORA_REGULY_OR_SKIP shows
// that text as the reason for skipping.
std::optional<QString> brak_regul()
{
    if (!sharedFixture(QStringLiteral("p1/schematron/plcda-plCdaDrugPrescription.sch")))
        return QStringLiteral(
            "shared fixture p1/ (the published e-prescription definitions) not found beside "
            "the project");
    if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
        return QStringLiteral("no Java runtime (default-jre-headless) for the national rules");
    if (!QFileInfo::exists(saxon))
        return QStringLiteral("no Saxon-HE (libsaxonhe-java) for the national rules");
    return std::nullopt;
}

QString folder_schematu()
{
    const auto xsd = sharedFixture(QStringLiteral("p1/xsd"));
    return xsd ? *xsd : QString();
}

QMap<QString, QStringList> sprawdz_reguly(const QMap<QString, QByteArray> &dokumenty)
{
    const Kompilacja &k = kompilacja();
    if (!k.blad.isEmpty()) {
        ADD_FAILURE() << k.blad.toStdString();
        return {};
    }
    QTemporaryDir praca;
    const QDir wej(praca.filePath(QStringLiteral("wej")));
    const QDir wyj(praca.filePath(QStringLiteral("wyj")));
    QDir().mkpath(wej.path());
    QDir().mkpath(wyj.path());
    for (auto it = dokumenty.begin(); it != dokumenty.end(); ++it) {
        QFile f(wej.filePath(it.key() + QStringLiteral(".xml")));
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) {
            ADD_FAILURE() << "cannot write " << f.fileName().toStdString();
            return {};
        }
    }
    QString blad;
    // Given folders for -s and -o, Saxon transforms the files in one process, so the start of Java
    // and the loading of the stylesheet are paid once for the set.
    if (!xslt({QStringLiteral("-s:") + wej.path(), QStringLiteral("-xsl:") + k.arkusz,
               QStringLiteral("-o:") + wyj.path()},
              &blad)) {
        ADD_FAILURE() << blad.toStdString();
        return {};
    }
    QMap<QString, QStringList> wynik;
    // The lazy .*? ends at the first svrl:text after a failed assert, and the option lets the
    // match cross line breaks. The report is searched as plain text, so an entity such as &lt;
    // stays undecoded in the result.
    static const QRegularExpression nieudane(
        QStringLiteral("<svrl:failed-assert\\b.*?<svrl:text>(.*?)</svrl:text>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = dokumenty.begin(); it != dokumenty.end(); ++it) {
        QFile f(wyj.filePath(it.key() + QStringLiteral(".xml")));
        // A document without a report fails the test and stays out of the map. An empty list in
        // its place would read as conforming.
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no result of the rules for " << it.key().toStdString();
            continue;
        }
        const QString svrl = QString::fromUtf8(f.readAll());
        QStringList bledy;
        for (auto m = nieudane.globalMatch(svrl); m.hasNext();)
            bledy << m.next().captured(1).simplified();
        wynik.insert(it.key(), bledy);
    }
    return wynik;
}

} // namespace kalvora::test
