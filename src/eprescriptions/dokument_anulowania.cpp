// The cancellation document; see dokument_anulowania.h. The order of the elements is the schema's.
#include "eprescriptions/dokument_anulowania.h"

#include "eprescriptions/dokument_cda.h"

namespace kalvora::eprescriptions
{

namespace
{

// Builds the unsigned cancellation document from the stored XML of the prescription. The old
// document is parsed and its needed parts are found and checked together; the patient, author,
// custodian and authenticator are then copied into a new tree, with the template ids and times
// adjusted where the cancellation differs. The new document refers back to the old one by number,
// set and version, and ends with a readable section giving the reason. On failure the result is
// null.
const char *const nsHl7 = "urn:hl7-org:v3";
const char *const nsExtPl = "http://www.csioz.gov.pl/xsd/extPL/r2";
const char *const nsXsi = "http://www.w3.org/2001/XMLSchema-instance";
const char *const oidLoinc = "2.16.840.1.113883.6.1";

const xmlChar *x(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

// A null node and a missing attribute both give an empty string, so callers need just one test.
// The value from xmlGetProp is a copy that must be freed.
QString atrybut(xmlNode *n, const char *nazwa)
{
    if (!n)
        return {};
    xmlChar *v = xmlGetProp(n, x(nazwa));
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return s;
}

// The first child element of the CDA namespace with that name.
xmlNode *dziecko(xmlNode *rodzic, const char *nazwa)
{
    // A null parent gives null, which lets lookups be chained without checks. The namespace is
    // compared as well, so an element of the same name from an extension namespace is passed over.
    for (xmlNode *n = rodzic ? rodzic->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, x(nazwa)) && n->ns &&
            xmlStrEqual(n->ns->href, x(nsHl7)))
            return n;
    return nullptr;
}

// A copy of an element of the cancelled document under `cel`, its names in the new document's own
// namespace declarations (so the copy declares nothing again).
void kopiuj(xmlNode *zrodlo, xmlNode *cel)
{
    // Namespaces are looked up by address among those in scope at the target, so the new root must
    // declare its own before the first copy.
    xmlNs *ns = zrodlo->ns ? xmlSearchNsByHref(cel->doc, cel, zrodlo->ns->href) : nullptr;
    xmlNode *kopia = xmlNewChild(cel, ns, zrodlo->name, nullptr);
    for (xmlAttr *a = zrodlo->properties; a; a = a->next) {
        // Returns the value with entities resolved, in a buffer this loop must free.
        xmlChar *v = xmlNodeListGetString(zrodlo->doc, a->children, 1);
        xmlNs *ans = a->ns ? xmlSearchNsByHref(cel->doc, cel, a->ns->href) : nullptr;
        // An attribute from a namespace the new document does not know gets a declaration on the
        // copied element, so it keeps its qualified name.
        if (a->ns && !ans)
            ans = xmlNewNs(kopia, a->ns->href, a->ns->prefix);
        xmlSetNsProp(kopia, ans, a->name, v);
        xmlFree(v);
    }
    // Elements and text are taken in their original order; CDATA becomes ordinary text, while
    // comments and processing instructions are dropped.
    for (xmlNode *n = zrodlo->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            kopiuj(n, kopia);
        else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            xmlNodeAddContent(kopia, n->content);
    }
}

// Changes the root of the first templateId only, leaving its other attributes and later
// templateIds alone; an element without one stays as it was.
void ustaw_szablon(xmlNode *element, const char *root)
{
    if (xmlNode *t = dziecko(element, "templateId"))
        xmlSetProp(t, x("root"), x(root));
}

void ustaw_czas(xmlNode *element, const QString &wartosc)
{
    if (xmlNode *t = dziecko(element, "time"))
        xmlSetProp(t, x("value"), x(wartosc.toUtf8().constData()));
}

// The caption must be added before the text, as both are appended in order; the space parts them,
// as in "Tytuł: Recepta".
void akapit(const Element &text, const QString &podpis, const QString &wartosc)
{
    Element p = text.dziecko("paragraph");
    p.dziecko("caption", podpis);
    p.tekst(QLatin1Char(' ') + wartosc);
}

} // namespace

XmlDoc zbuduj_dokument_anulowania(const QByteArray &recepta, const DaneAnulowania &dane, QString *blad)
{
    XmlDoc zrodlo = wczytaj_xml(recepta, blad);
    if (!zrodlo)
        return nullptr;
    // These nodes belong to zrodlo, which has to stay alive until the last copy is made.
    xmlNode *stary = xmlDocGetRootElement(zrodlo.get());
    xmlNode *id = dziecko(stary, "id");
    xmlNode *setId = dziecko(stary, "setId");
    xmlNode *wersja = dziecko(stary, "versionNumber");
    xmlNode *czasRecepty = dziecko(stary, "effectiveTime");
    const QString root = atrybut(id, "root");
    const QString numer = atrybut(id, "extension");
    bool liczba = false;
    // A missing or non-numeric version leaves liczba false and leads to the refusal below, since
    // the next version number could not be worked out.
    const int wersjaRecepty = atrybut(wersja, "value").toInt(&liczba);
    xmlNode *pacjent = dziecko(stary, "recordTarget");
    xmlNode *autor = dziecko(stary, "author");
    xmlNode *opiekun = dziecko(stary, "custodian");
    xmlNode *wystawca = dziecko(stary, "legalAuthenticator");
    // The lookups above accept a null root, so one test covers everything. The issue time is not
    // required: without it only the date paragraph is left out.
    if (!stary || !xmlStrEqual(stary->name, x("ClinicalDocument")) || root.isEmpty() || numer.isEmpty() ||
        !setId || !liczba || !pacjent || !autor || !opiekun || !wystawca) {
        if (blad)
            *blad = QStringLiteral("Zapisany dokument recepty jest niepełny: nie można go anulować.");
        return nullptr;
    }

    XmlDoc doc(xmlNewDoc(x("1.0")));
    xmlNode *pi = xmlNewDocPI(doc.get(), x("xml-stylesheet"), x(instrukcjaStylu));
    xmlNode *korzen = xmlNewDocNode(doc.get(), nullptr, x("ClinicalDocument"), nullptr);
    xmlDocSetRootElement(doc.get(), korzen);
    // The stylesheet instruction has to stand before the root element, which must already be in
    // the document to serve as its neighbour.
    xmlAddPrevSibling(korzen, pi);
    xmlSetNs(korzen, xmlNewNs(korzen, x(nsHl7), nullptr));
    // The xsi:type value names this prefix inside plain text, which no namespace lookup rewrites,
    // so it must be declared under exactly this name.
    xmlNewNs(korzen, x(nsExtPl), x("extPL"));
    xmlNs *xsi = xmlNewNs(korzen, x(nsXsi), x("xsi"));
    const QString nowyNumer = QString::number(dane.numerDokumentu);
    const QString czas = dane.czas.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString dzien = dane.czas.date().toString(QStringLiteral("yyyyMMdd"));

    Element r(korzen);
    r.atrNs(xsi, "type", "extPL:ClinicalDocument");
    r.dziecko("typeId").atr("extension", "POCD_HD000040").atr("root", "2.16.840.1.113883.1.3");
    r.dziecko("templateId").atr("root", "2.16.840.1.113883.3.4424.13.10.1.1");
    r.dziecko("templateId").atr("root", "2.16.840.1.113883.3.4424.13.10.1.14").atr("extension", "1.3.1");
    // The root is the prescription's own, so the number alone tells the two documents apart and
    // must be unused under that root.
    r.dziecko("id").atr("extension", nowyNumer).atr("root", root).atr("displayable", "true");
    r.dziecko("code")
        .atr("code", "55107-7")
        .atr("codeSystem", oidLoinc)
        .atr("codeSystemName", "LOINC")
        .atr("displayName", "Addendum Document");
    r.dziecko("title", QStringLiteral("Anulowanie recepty"));
    r.dziecko("effectiveTime").atr("value", czas);
    r.dziecko("confidentialityCode").atr("code", "N").atr("codeSystem", "2.16.840.1.113883.5.25");
    r.dziecko("languageCode").atr("code", "pl-PL");
    // The cancellation is the next version of the cancelled document's set.
    r.dziecko("setId").atr("extension", atrybut(setId, "extension")).atr("root", atrybut(setId, "root"));
    // Version 1 of the prescription gives version 2 here, while the reference to the parent
    // document below keeps 1.
    r.dziecko("versionNumber").atr("value", QString::number(wersjaRecepty + 1));

    kopiuj(pacjent, korzen);
    // The last child is the element just copied, so each adjustment must follow its copy directly,
    // before anything else is appended.
    ustaw_szablon(korzen->last, "2.16.840.1.113883.3.4424.13.10.2.3");
    kopiuj(autor, korzen);
    ustaw_szablon(korzen->last, "2.16.840.1.113883.3.4424.13.10.2.4");
    ustaw_czas(korzen->last, dzien);
    kopiuj(opiekun, korzen);
    kopiuj(wystawca, korzen);
    // Without this the authenticator would keep the time copied from the prescription instead of
    // the day of the cancellation.
    ustaw_czas(korzen->last, dzien);

    Element powiazany = r.dziecko("relatedDocument");
    // RPLC is HL7's code for a document that replaces its parent, here the prescription being
    // cancelled.
    powiazany.atr("typeCode", "RPLC");
    powiazany.dziecko("templateId").atr("root", "2.16.840.1.113883.3.4424.13.10.2.46");
    Element rodzic = powiazany.dziecko("parentDocument");
    rodzic.dziecko("id").atr("extension", numer).atr("root", root);
    rodzic.dziecko("setId").atr("extension", atrybut(setId, "extension")).atr("root", atrybut(setId, "root"));
    rodzic.dziecko("versionNumber").atr("value", QString::number(wersjaRecepty));

    Element component = r.dziecko("component");
    component.dziecko("templateId").atr("root", "2.16.840.1.113883.3.4424.13.10.2.47");
    Element section = component.dziecko("structuredBody").dziecko("component").dziecko("section");
    section.dziecko("templateId").atr("root", "2.16.840.1.113883.3.4424.13.10.3.27");
    section.dziecko("title", QStringLiteral("Dane dokumentu anulowanego"));
    Element text = section.dziecko("text");
    text.dziecko("paragraph", QStringLiteral("Proszę o anulowanie dokumentu:"));
    akapit(text, QStringLiteral("Tytuł:"), QStringLiteral("Recepta"));
    // Only the first eight digits are used, so 20310305140509 is read as 20310305 and shown as
    // 05.03.2031; a missing or malformed value is invalid and its paragraph is skipped.
    const QDateTime wystawiona =
        QDateTime::fromString(atrybut(czasRecepty, "value").left(8), QStringLiteral("yyyyMMdd"));
    if (wystawiona.isValid())
        akapit(text, QStringLiteral("Data wystawienia:"), wystawiona.toString(QStringLiteral("dd.MM.yyyy")));
    akapit(text, QStringLiteral("Identyfikator:"), numer);
    akapit(text, QStringLiteral("Przyczyna anulowania:"), dane.powod);
    // The parsed prescription is freed on return; the new tree holds copies and does not depend on
    // it.
    return doc;
}

} // namespace kalvora::eprescriptions
