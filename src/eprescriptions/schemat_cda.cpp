// The schema check; see schemat_cda.h.
#include "eprescriptions/schemat_cda.h"

#include "eprescriptions/xml_drzewo.h"

#include <QDir>
#include <QFileInfo>
#include <libxml/xmlschemas.h>

namespace kalvora::eprescriptions
{

// Loads an XML schema once with libxml2 and validates documents against it, given as a tree or as
// bytes. wczytaj hands the parsed schema to a shared SchematCda, whose hidden Dane holds it until
// the destructor frees it; both sprawdz methods only read it. Parsing and validation report
// through one callback, zbierz, which fills a list local to the call.
struct SchematCda::Dane {
    xmlSchemaPtr schema = nullptr;
};

namespace
{

void zbierz(void *dane, xmlErrorPtr error)
{
    if (!error || error->level < XML_ERR_ERROR)
        return; // the schema's own import warnings are not faults of a document
    auto *lista = static_cast<QStringList *>(dane);
    lista->append(
        QStringLiteral("wiersz %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
}

} // namespace

bool SchematCda::wczytaj_jesli_podany(const QString &folder, std::shared_ptr<const SchematCda> &schemat,
                                      QString *blad)
{
    // Cleared first, so a failure or an empty folder cannot leave the caller with an earlier
    // schema.
    schemat.reset();
    if (folder.isEmpty())
        return true;
    schemat = wczytaj(folder, blad);
    return schemat != nullptr;
}

std::shared_ptr<const SchematCda> SchematCda::wczytaj(const QString &folder, QString *blad)
{
    const QString plik = QDir(folder).filePath(QLatin1String(plikSchematu));
    if (!QFileInfo(plik).isFile()) {
        if (blad)
            *blad =
                QStringLiteral("W folderze %1 nie ma schematu %2.").arg(folder, QLatin1String(plikSchematu));
        return nullptr;
    }
    QStringList bledy;
    xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(QFile::encodeName(plik).constData());
    xmlSchemaSetParserStructuredErrors(ctxt, zbierz, &bledy);
    xmlSchemaPtr schema = xmlSchemaParse(ctxt);
    // The parsed schema does not depend on its parser context, which can go before the result is
    // looked at.
    xmlSchemaFreeParserCtxt(ctxt);
    if (!schema) {
        if (blad)
            *blad = QStringLiteral("Nie można wczytać schematu %1: %2")
                        .arg(plik, bledy.isEmpty() ? QStringLiteral("nieznany błąd") : bledy.first());
        return nullptr;
    }
    // std::make_shared cannot reach the private constructor, hence the plain new.
    std::shared_ptr<SchematCda> s(new SchematCda);
    s->m_dane = new Dane{schema};
    return s;
}

SchematCda::~SchematCda()
{
    if (m_dane)
        xmlSchemaFree(m_dane->schema);
    delete m_dane;
}

QStringList SchematCda::sprawdz(xmlDoc *doc) const
{
    QStringList bledy;
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(m_dane->schema);
    xmlSchemaSetValidStructuredErrors(ctxt, zbierz, &bledy);
    const int wynik = xmlSchemaValidateDoc(ctxt, doc);
    xmlSchemaFreeValidCtxt(ctxt);
    // A failure inside the validator may report nothing through zbierz; without this line the
    // empty list would read as conforming.
    if (wynik != 0 && bledy.isEmpty())
        bledy << QStringLiteral("dokument nie jest zgodny ze schematem");
    return bledy;
}

QStringList SchematCda::sprawdz(const QByteArray &bytes) const
{
    QString blad;
    XmlDoc doc = wczytaj_xml(bytes, &blad);
    if (!doc)
        return {blad};
    return sprawdz(doc.get());
}

} // namespace kalvora::eprescriptions
