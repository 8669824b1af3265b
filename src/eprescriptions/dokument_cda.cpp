// The CDA document of one drug; see dokument_cda.h. The order of the elements is the schema's.
#include "eprescriptions/dokument_cda.h"

#include "eprescriptions/kontrola_recepty.h"
#include "eprescriptions/slowniki_recepty.h"

namespace kalvora::eprescriptions
{

namespace
{

// These URIs are declared on the root by zbuduj_dokument, the first as the default namespace and
// the others under the prefixes extPL, pharm and xsi. A namespace is matched as an exact string,
// so one changed character puts the elements in another vocabulary.
const char *const nsHl7 = "urn:hl7-org:v3";
const char *const nsExtPl = "http://www.csioz.gov.pl/xsd/extPL/r2";
const char *const nsPharm = "urn:ihe:pharm";
const char *const nsXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Each of these gives meaning to a value written beside it, as the root of an id or as the
// codeSystem of a code. The same digits under another root are a different identifier.
const char *const oidPesel = "2.16.840.1.113883.3.4424.1.1.616";
const char *const oidNfz = "2.16.840.1.113883.3.4424.3.1";
const char *const oidPolskie = "2.16.840.1.113883.3.4424.13.5.1";
const char *const oidGs1 = "1.3.160";
const char *const oidLoinc = "2.16.840.1.113883.6.1";

// libxml2 takes its strings as UTF-8 in xmlChar. The cast changes only the pointer's type and
// converts nothing, so the text passed in must already be UTF-8.
const xmlChar *x(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

// Writes the clock reading of `t` as it stands, with no zone offset and no conversion; a time of
// 14:07:09 ends the text in 140709.
QString czas(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss"));
}
// Eight digits without a time. An invalid date gives an empty string, so the dates have to be
// checked before the document is built.
QString dzien(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Writes the parts of one document under the elements it is given. It keeps only a reference to
// the data, so the data must outlive it. The methods are const and hold no position of their own:
// the order in which they are called is the order of the elements in the document.
struct Pisarz {
    const DaneRecepty &d;
    xmlNs *extPl = nullptr;
    // Belongs to the document tree, not to this struct, and is null until zbuduj_dokument has
    // created the root. It must be set before sekcja_leku, which puts the package description in
    // this namespace.
    xmlNs *pharm = nullptr;
    // Needed for the xsi:type attribute on the treatment time in sekcja_leku, so it too must be
    // set before that call.
    xmlNs *xsi = nullptr;

    // The same number is the extension of the document's id, of its set and of the drug section's
    // id; the root beside it tells them apart.
    QString numer() const { return QString::number(d.numerDokumentu); }
    // Appends the ending as it is, so the ending must bring its own leading dot: the OID 1.2.3
    // with ".2.1" gives 1.2.3.2.1.
    QString korzen(const char *ogon) const { return d.podmiot.oid + QLatin1String(ogon); }

    // Covers templates named by a root alone. The one that also needs an extension is written out
    // in naglowek.
    void szablon(const Element &e, const char *root) const { e.dziecko("templateId").atr("root", root); }

    // The drug's GS1 code on `e`, the caller adding a display name where the element has one.
    const Element &kod_gs1(const Element &e) const
    {
        // Returns the element so that the caller can chain the display name. Callers pass a
        // temporary element, so the result has to be used within the same statement and not kept.
        return e.atr("code", gtin14(d.lek.ean)).atr("codeSystem", oidGs1).atr("codeSystemName", "GS1");
    }

    // The "Payment source" code of an act, its reference to the narrative and its completed status.
    void zrodlo_platnosci(const Element &act, const char *odnosnik) const
    {
        act.dziecko("code")
            .atr("code", "48768-6")
            .atr("codeSystem", oidLoinc)
            .atr("displayName", "Payment source");
        // The reference is "#" followed by the ID of a paragraph in the section's text, here
        // "#SBADM_1" or "#ACT_2". The two must stay equal, or the coded entry no longer points at
        // what the person reads.
        act.dziecko("text").dziecko("reference").atr("value", odnosnik);
        act.dziecko("statusCode").atr("code", "completed");
    }

    // The public policy act under a payment act, its details left to the caller.
    Element polisa(const Element &act) const
    {
        Element pol = act.dziecko("entryRelationship");
        pol.atr("typeCode", "COMP");
        // The variable moves from the link to the act beneath it, so typeCode lands on the link,
        // while the attributes set from here on, and whatever the caller adds, land on the act.
        pol = pol.dziecko("act");
        pol.atr("classCode", "ACT").atr("moodCode", "EVN");
        return pol;
    }

    // The patient's NFZ branch as the performer of a policy act.
    void oddzial_nfz(const Element &pol) const
    {
        // Both callers add this after the policy's statusCode, which is the place the schema gives
        // to performer.
        Element perf = pol.dziecko("performer");
        perf.atr("typeCode", "PRF");
        perf.dziecko("assignedEntity")
            .dziecko("id")
            .atr("extension", d.pacjent.oddzialNfz)
            .atr("root", oidNfz)
            .atr("displayable", "true");
    }

    // A code of the Polish classifiers under a qualifier of the document's code.
    void kwalifikator(const Element &tr, const char *nazwa, const char *opisNazwy, const char *kod,
                      const char *system, const char *opis) const
    {
        // A qualifier is a pair: the name says which property is meant and the value holds its
        // code. For the kind of drug the name is RLEK and the value is G, "Lek gotowy".
        Element q = tr.dziecko("qualifier");
        q.dziecko("name")
            .atr("code", nazwa)
            .atr("codeSystem", oidPolskie)
            .atr("codeSystemName", "PolskieKlasyfikatoryHL7v3")
            .atr("displayName", opisNazwy);
        Element v = q.dziecko("value");
        // The property's name always comes from the Polish classifiers, but its value may come
        // from another code system, so the caller passes that one.
        v.atr("code", kod).atr("codeSystem", system);
        // A null description leaves the attribute out instead of writing an empty one; the
        // availability category in naglowek relies on this.
        if (opis)
            v.atr("displayName", opis);
    }

    // Street and flat number are left out when empty, as for a house in a village without street
    // names. Postal code, city and house number are written in any case, so they must be filled in
    // beforehand.
    void adres(const Element &rodzic, const Adres &a, bool pacjenta) const
    {
        Element addr = rodzic.dziecko("addr");
        // Only the patient's address names a country, and it comes first; the practice's address
        // starts with the postal code.
        if (pacjenta)
            addr.dziecko("country", nazwa_kraju(a.kraj));
        addr.dziecko("postalCode", a.kodPocztowy);
        addr.dziecko("city", a.miasto);
        if (!a.ulica.isEmpty())
            addr.dziecko("streetName", a.ulica);
        addr.dziecko("houseNumber", a.nrDomu);
        if (!a.nrLokalu.isEmpty())
            addr.dziecko("unitID", a.nrLokalu);
    }

    // Writes what identifies the document: its type, number, time, set and version. It has to run
    // first, because these elements precede the patient, the author and the body in the schema.
    void naglowek(const Element &root) const
    {
        root.dziecko("typeId").atr("extension", "POCD_HD000040").atr("root", "2.16.840.1.113883.1.3");
        szablon(root, "1.3.6.1.4.1.19376.1.9.1.1.1");
        szablon(root, "1.3.6.1.4.1.19376.1.5.3.1.1.1");
        root.dziecko("templateId")
            .atr("root", "2.16.840.1.113883.3.4424.13.10.1.3")
            .atr("extension", "1.3.1");
        // The number under the root ending in .2.1 identifies the document. korzen_dokumentow
        // builds the same root for other code, so the two must change together.
        root.dziecko("id").atr("extension", numer()).atr("root", korzen(".2.1")).atr("displayable", "true");
        Element code = root.dziecko("code");
        code.atr("code", "57833-6")
            .atr("codeSystem", oidLoinc)
            .atr("codeSystemName", "LOINC")
            .atr("displayName", "Prescription for medication Document");
        // The LOINC code gives the international type of the document and the translation its
        // national type. The qualifiers hang on the translation, not on the LOINC code.
        Element tr = code.dziecko("translation");
        tr.atr("code", "04.01")
            .atr("codeSystem", "2.16.840.1.113883.3.4424.11.1.32")
            .atr("codeSystemName", "KLAS_DOK_P1")
            .atr("displayName", "Recepta");
        // These four properties are constants and do not depend on the data: each document built
        // here states category Rp, a ready-made drug, ordinary issue and ordinary dispensing.
        kwalifikator(tr, "KDLEK", "Kategoria dostępności leku", "Rp", "2.16.840.1.113883.3.4424.11.1.25",
                     nullptr);
        kwalifikator(tr, "RLEK", "Rodzaj leku", "G", oidPolskie, "Lek gotowy");
        kwalifikator(tr, "TWREC", "Tryb wystawienia recepty", "Z", oidPolskie, "Zwykła");
        kwalifikator(tr, "TRREC", "Tryb realizacji recepty", "Z", oidPolskie, "Zwykły");
        root.dziecko("title", QStringLiteral("Recepta"));
        // Carries the full time with seconds, while the author and the legal authenticator below
        // carry only the day. The dispensing date in sekcja_leku is measured against this value.
        root.dziecko("effectiveTime").atr("value", czas(d.dataWystawienia));
        root.dziecko("confidentialityCode").atr("code", "N").atr("codeSystem", "2.16.840.1.113883.5.25");
        root.dziecko("languageCode").atr("code", "pl-PL");
        // The set has the same number and root as the document's own id, because this document
        // opens the set as version 1. A later document about the same prescription, such as a
        // cancellation, keeps this set and raises the version.
        root.dziecko("setId").atr("extension", numer()).atr("root", korzen(".2.1"));
        root.dziecko("versionNumber").atr("value", "1");
    }

    // Gives the patient two ids, the practice's own number first and then an official one,
    // followed by the address and the personal data.
    void pacjent(const Element &root) const
    {
        const Pacjent &p = d.pacjent;
        Element rt = root.dziecko("recordTarget");
        szablon(rt, "2.16.840.1.113883.3.4424.13.10.2.23");
        Element role = rt.dziecko("patientRole");
        // The practice's internal number, meaningful only under its own root, hence marked as not
        // for display.
        role.dziecko("id")
            .atr("extension", QString::number(p.id))
            .atr("root", korzen(".17.1"))
            .atr("displayable", "false");
        // PESEL takes precedence. Without it the number of the identity document is used, and its
        // root is chosen from the kind of document and the country in the patient's address, so
        // both must be filled in for such a patient.
        if (!p.pesel.isEmpty())
            role.dziecko("id").atr("extension", p.pesel).atr("root", oidPesel).atr("displayable", "true");
        else
            role.dziecko("id")
                .atr("extension", p.nrDokumentu)
                .atr("root", korzen_dokumentu_tozsamosci(p.rodzajDokumentu, p.adres.kraj))
                .atr("displayable", "true");
        adres(role, p.adres, true);
        Element osoba = role.dziecko("patient");
        Element name = osoba.dziecko("name");
        // Each given name gets its own element, in the stored order; the names are not joined into
        // one text.
        for (const QString &imie : p.imiona)
            name.dziecko("given", imie);
        name.dziecko("family", p.nazwisko);
        // 1 gives M and 0 gives F. Any other value gives UN, so an unset sex is not reported as
        // one of the two.
        osoba.dziecko("administrativeGenderCode")
            .atr("code", p.plec == 1   ? "M"
                         : p.plec == 0 ? "F"
                                       : "UN")
            .atr("codeSystem", "2.16.840.1.113883.5.1");
        osoba.dziecko("birthTime").atr("value", dzien(p.dataUrodzenia));
    }

    // The root depends on the profession, because the number alone does not say which register it
    // comes from. autor and opiekun_i_podpisujacy both use this, so author and signer carry the
    // same id.
    void idLekarza(const Element &rodzic) const
    {
        rodzic.dziecko("id")
            .atr("extension", d.lekarz.npwz)
            .atr("root", korzen_prawa_wykonywania_zawodu(d.lekarz.zawod))
            .atr("displayable", "true");
    }

    // Names the doctor and then the practice in three nested levels, from the unit where the
    // prescription was written out to the registered entity.
    void autor(const Element &root) const
    {
        const Podmiot &m = d.podmiot;
        Element author = root.dziecko("author");
        szablon(author, "2.16.840.1.113883.3.4424.13.10.2.82");
        author.dziecko("functionCode")
            .atr("code", d.lekarz.zawod)
            .atr("codeSystem", "2.16.840.1.113883.3.4424.11.3.18")
            .atr("displayName", nazwa_zawodu(d.lekarz.zawod));
        author.dziecko("time").atr("value", dzien(d.dataWystawienia.date()));
        Element aa = author.dziecko("assignedAuthor");
        idLekarza(aa);
        Element osoba = aa.dziecko("assignedPerson");
        szablon(osoba, "2.16.840.1.113883.3.4424.13.10.2.1");
        Element name = osoba.dziecko("name");
        name.dziecko("given", d.lekarz.imie);
        name.dziecko("family", d.lekarz.nazwisko);
        Element org = aa.dziecko("representedOrganization");
        szablon(org, "2.16.840.1.113883.3.4424.13.10.2.17");
        // The unit's id joins the register book number and the part VII code with a hyphen: 12345
        // and 001 give "12345-001".
        org.dziecko("id")
            .atr("extension", m.ksiegaRejestrowa + QLatin1Char('-') + m.kodCzescVII)
            .atr("root", "2.16.840.1.113883.3.4424.2.3.2")
            .atr("displayable", "true");
        org.dziecko("name", m.nazwa);
        org.dziecko("telecom").atr("use", "PUB").atr("value", QStringLiteral("tel:") + m.telefon);
        adres(org, m.adres, false);
        // The second level is the enterprise, known by its 14-digit REGON.
        Element przedsiebiorstwo = org.dziecko("asOrganizationPartOf").dziecko("wholeOrganization");
        przedsiebiorstwo.dziecko("id")
            .atr("extension", m.regon14)
            .atr("root", "2.16.840.1.113883.3.4424.2.2.2")
            .atr("displayable", "true");
        // The outermost level repeats the register book number, this time without the unit's code
        // and under a root of its own.
        przedsiebiorstwo.dziecko("asOrganizationPartOf")
            .dziecko("wholeOrganization")
            .dziecko("id")
            .atr("extension", m.ksiegaRejestrowa)
            .atr("root", "2.16.840.1.113883.3.4424.2.3.1")
            .atr("displayable", "true");
    }

    // The custodian is the same constant in each document. The legal authenticator is the doctor
    // who is also the author, dated with the day of issue.
    void opiekun_i_podpisujacy(const Element &root) const
    {
        Element custodian = root.dziecko("custodian");
        szablon(custodian, "2.16.840.1.113883.3.4424.13.10.2.20");
        custodian.dziecko("assignedCustodian")
            .dziecko("representedCustodianOrganization")
            .dziecko("id")
            .atr("root", "2.16.840.1.113883.3.4424")
            .atr("assigningAuthorityName", "CSIOZ")
            .atr("displayable", "false");
        Element la = root.dziecko("legalAuthenticator");
        szablon(la, "2.16.840.1.113883.3.4424.13.10.2.6");
        la.dziecko("time").atr("value", dzien(d.dataWystawienia.date()));
        // The code is already in the tree before the signature is made, since the tree built here
        // is what gets signed.
        la.dziecko("signatureCode").atr("code", "S");
        idLekarza(la.dziecko("assignedEntity"));
    }

    // The text a person reads: the drug, the packages, the payment, the dosage, the realisation date.
    void narracja_leku(const Element &text) const
    {
        const Lek &l = d.lek;
        Element p = text.dziecko("paragraph");
        // The coded entries in odplatnosc and sekcja_leku refer to this ID as "#SBADM_1"; renaming
        // it here alone breaks those references.
        p.atr("ID", "SBADM_1");
        QStringList linie;
        // Form and strength are added with a leading space only when present, so a missing one
        // leaves no double space: "Lek", "tabl." and "500 mg" give "Lek tabl. 500 mg".
        QString nazwa = l.nazwa;
        if (!l.postac.isEmpty())
            nazwa += QLatin1Char(' ') + l.postac;
        if (!l.dawka.isEmpty())
            nazwa += QLatin1Char(' ') + l.dawka;
        linie << nazwa;
        // Two packages of 30 units read "2 op. po 30".
        linie << QStringLiteral("%1 op. po %2").arg(l.iloscOpakowan).arg(l.wielkoscOpakowania);
        // An empty payment level means full payment and is shown as 100%. odplatnosc reads the
        // same empty value as a reason to write no payment act, so text and coded data agree.
        linie << QStringLiteral("Odpłatność: %1")
                     .arg(l.poziomOdplatnosci.isEmpty() ? QStringLiteral("100%") : l.poziomOdplatnosci);
        linie << QStringLiteral("D.S. %1").arg(l.dawkowanie);
        // Only a day later than the day of issue is shown. sekcja_leku tests the same condition
        // for the coded date; if the two differed, the person and the pharmacy's program would
        // read different dates.
        if (l.dataRealizacji.isValid() && l.dataRealizacji > d.dataWystawienia.date())
            linie << QStringLiteral("Data realizacji od: %1").arg(l.dataRealizacji.toString(u"dd.MM.yyyy"));
        // The break goes before each line but the first, so five lines get four breaks and the
        // paragraph neither starts nor ends with one.
        for (int i = 0; i < linie.size(); ++i) {
            if (i > 0)
                p.dziecko("br");
            p.tekst(linie[i]);
        }
    }

    // Adds the payment level to the drug's supply, or nothing at all.
    void odplatnosc(const Element &supply) const
    {
        const Lek &l = d.lek;
        if (l.poziomOdplatnosci.isEmpty())
            return; // a drug paid in full carries no payment level
        Element act = supply.dziecko("entryRelationship");
        act.atr("typeCode", "COMP");
        act = act.dziecko("act");
        act.atr("classCode", "ACT").atr("moodCode", "DEF");
        szablon(act, "2.16.840.1.113883.3.4424.13.10.4.57");
        zrodlo_platnosci(act, "#SBADM_1");
        Element pol = polisa(act);
        // PUBLICPOL says only that a public payer takes part. The level itself is carried by the
        // qualifier, whose code and description both come from the same field.
        Element code = pol.dziecko("code");
        code.atr("code", "PUBLICPOL").atr("codeSystem", "2.16.840.1.113883.5.4");
        Element q = code.dziecko("qualifier");
        q.dziecko("name")
            .atr("code", "RLPO")
            .atr("codeSystem", oidPolskie)
            .atr("codeSystemName", "PolskieKlasyfikatoryHL7v3")
            .atr("displayName", "Poziomy odpłatności leków refundowanych");
        q.dziecko("value")
            .atr("code", l.poziomOdplatnosci)
            .atr("codeSystem", "2.16.840.1.113883.3.4424.11.1.1")
            .atr("displayName", opis_odplatnosci(l.poziomOdplatnosci));
        pol.dziecko("statusCode").atr("code", "completed");
        oddzial_nfz(pol);
    }

    // Writes the drug twice, first as text for a person and then as a coded entry pointing back to
    // that text. Both are filled from the same Lek, so a change to one usually needs the matching
    // change in the other.
    void sekcja_leku(const Element &body) const
    {
        const Lek &l = d.lek;
        Element section = body.dziecko("component").dziecko("section");
        szablon(section, "1.3.6.1.4.1.19376.1.9.1.2.1");
        szablon(section, "2.16.840.1.113883.3.4424.13.10.3.4");
        section.dziecko("id").atr("extension", numer()).atr("root", korzen(".2.4"));
        section.dziecko("code")
            .atr("code", "57828-6")
            .atr("codeSystem", oidLoinc)
            .atr("codeSystemName", "LOINC")
            .atr("displayName", "Prescriptions");
        section.dziecko("title", QStringLiteral("Rp."));
        narracja_leku(section.dziecko("text"));
        Element sa = section.dziecko("entry").dziecko("substanceAdministration");
        sa.atr("classCode", "SBADM").atr("moodCode", "INT");
        for (const char *t : {"1.3.6.1.4.1.19376.1.9.1.3.2", "2.16.840.1.113883.10.20.1.24",
                              "1.3.6.1.4.1.19376.1.5.3.1.4.7", "1.3.6.1.4.1.19376.1.9.1.3.6",
                              "1.3.6.1.4.1.19376.1.5.3.1.4.7.1", "2.16.840.1.113883.3.4424.13.10.4.3"})
            szablon(sa, t);
        // The section holds a single drug, so its entry is always number 1: document 57 gives
        // "57-1". sekcja_uprawnien repeats this id to say which drug the insurance covers.
        sa.dziecko("id").atr("extension", numer() + QStringLiteral("-1")).atr("root", korzen(".2.3"));
        sa.dziecko("text").dziecko("reference").atr("value", "#SBADM_1");
        sa.dziecko("statusCode").atr("code", "completed");
        Element et = sa.dziecko("effectiveTime");
        // CDA declares this element with a more general type that has no low and high; the
        // xsi:type makes it an interval.
        et.atrNs(xsi, "type", "IVL_TS");
        et.dziecko("low").atr("value", dzien(d.dataWystawienia.date()));
        // The interval starts on the day of issue and has no end, which is stated explicitly
        // instead of leaving the element out.
        et.dziecko("high").atr("nullFlavor", "NA");
        sa.dziecko("repeatNumber").atr("value", "1");
        Element mp = sa.dziecko("consumable").dziecko("manufacturedProduct");
        szablon(mp, "2.16.840.1.113883.10.20.1.53");
        szablon(mp, "1.3.6.1.4.1.19376.1.5.3.1.4.7.2");
        Element mm = mp.dziecko("manufacturedMaterial");
        szablon(mm, "1.3.6.1.4.1.19376.1.9.1.3.1");
        szablon(mm, "2.16.840.1.113883.3.4424.13.10.4.54");
        kod_gs1(mm.dziecko("code")).atr("displayName", l.nazwa);
        mm.dziecko("name", l.nazwa);
        // The package description is not part of base CDA but of the pharmacy extension, so this
        // element and those below it are created in the pharm namespace.
        Element as = mm.dzieckoNs(pharm, "asContent");
        as.atr("classCode", "CONT");
        Element cpm = as.dzieckoNs(pharm, "containerPackagedMedicine");
        cpm.atr("classCode", "CONT").atr("determinerCode", "INSTANCE");
        kod_gs1(cpm.dzieckoNs(pharm, "code"));
        cpm.dzieckoNs(pharm, "name").tekst(l.nazwa);
        // The size of one package; how many packages is stated in the supply below. Two packages
        // of 30 give 30 here and 2 there.
        cpm.dzieckoNs(pharm, "capacityQuantity").atr("value", QString::number(l.wielkoscOpakowania));

        Element supply = sa.dziecko("entryRelationship");
        supply.atr("typeCode", "COMP");
        supply = supply.dziecko("supply");
        supply.atr("classCode", "SPLY").atr("moodCode", "RQO");
        szablon(supply, "1.3.6.1.4.1.19376.1.9.1.3.8");
        szablon(supply, "2.16.840.1.113883.3.4424.13.10.4.55");
        // The date the pharmacy may dispense from: never before the document's own time.
        const bool pozniej = l.dataRealizacji.isValid() && l.dataRealizacji > d.dataWystawienia.date();
        // A later date is written as a day alone. The day of issue gets the document's full time,
        // because a bare day could be read as midnight, which is before the document existed.
        supply.dziecko("effectiveTime")
            .atr("value", pozniej ? dzien(l.dataRealizacji) : czas(d.dataWystawienia));
        supply.dziecko("independentInd").atr("value", "false");
        supply.dziecko("quantity").atr("value", QString::number(l.iloscOpakowan));
        // The package size goes into the display name, so a 30-unit package reads "Lek (30)".
        kod_gs1(supply.dziecko("product")
                    .dziecko("manufacturedProduct")
                    .dziecko("manufacturedLabeledDrug")
                    .dziecko("code"))
            .atr("displayName", QStringLiteral("%1 (%2)").arg(l.nazwa).arg(l.wielkoscOpakowania));
        odplatnosc(supply);
    }

    // States the patient's insurance and ties it to the drug. It writes the NFZ branch twice, in
    // the readable paragraph and as the performer of the policy.
    void sekcja_uprawnien(const Element &body) const
    {
        Element section = body.dziecko("component").dziecko("section");
        szablon(section, "2.16.840.1.113883.10.20.1.9");
        szablon(section, "1.3.6.1.4.1.19376.1.5.3.1.1.5.3.7");
        szablon(section, "2.16.840.1.113883.3.4424.13.10.3.69");
        section.dziecko("code").atr("code", "48768-6").atr("codeSystem", oidLoinc);
        section.dziecko("title", QStringLiteral("Dane o ubezpieczeniu i uprawnieniach"));
        Element p = section.dziecko("text").dziecko("paragraph");
        // The target of both "#ACT_2" references in this section.
        p.atr("ID", "ACT_2");
        p.tekst(QStringLiteral("Oddział NFZ: %1").arg(d.pacjent.oddzialNfz));
        Element act = section.dziecko("entry").dziecko("act");
        act.atr("classCode", "ACT").atr("moodCode", "DEF");
        szablon(act, "2.16.840.1.113883.10.20.1.20");
        szablon(act, "2.16.840.1.113883.3.4424.13.10.4.51");
        act.dziecko("id").atr("nullFlavor", "NA");
        zrodlo_platnosci(act, "#ACT_2");
        Element pol = polisa(act);
        szablon(pol, "2.16.840.1.113883.10.20.1.26");
        szablon(pol, "2.16.840.1.113883.3.4424.13.10.4.60");
        pol.dziecko("id").atr("nullFlavor", "NAV");
        pol.dziecko("code").atr("code", "PUBLICPOL").atr("codeSystem", "2.16.840.1.113883.5.4");
        pol.dziecko("text").dziecko("reference").atr("value", "#ACT_2");
        pol.dziecko("statusCode").atr("code", "completed");
        oddzial_nfz(pol);
        // The insurance covers the drug of this document.
        Element ref = pol.dziecko("entryRelationship");
        ref.atr("typeCode", "REFR");
        Element auth = ref.dziecko("act");
        auth.atr("classCode", "ACT").atr("moodCode", "EVN");
        szablon(auth, "2.16.840.1.113883.10.20.1.19");
        szablon(auth, "2.16.840.1.113883.3.4424.13.10.4.53");
        auth.dziecko("id").atr("nullFlavor", "NA");
        auth.dziecko("code").atr("nullFlavor", "NA");
        Element subj = auth.dziecko("entryRelationship");
        subj.atr("typeCode", "SUBJ");
        Element prms = subj.dziecko("substanceAdministration");
        prms.atr("classCode", "SBADM").atr("moodCode", "PRMS");
        // The same number, "-1" ending and root as the drug entry in sekcja_leku; the link holds
        // only while the two are equal.
        prms.dziecko("id").atr("extension", numer() + QStringLiteral("-1")).atr("root", korzen(".2.3"));
        // The drug is not described again, since the id above already identifies it, but the
        // elements stay in place with a null flavour.
        prms.dziecko("consumable")
            .dziecko("manufacturedProduct")
            .dziecko("manufacturedMaterial")
            .atr("nullFlavor", "NA");
    }
};

} // namespace

// Lets code outside this file find a document by the root that naglowek writes, without building a
// Pisarz.
QString korzen_dokumentow(const Podmiot &podmiot)
{
    return podmiot.oid + QStringLiteral(".2.1");
}

// Creates the root and its namespaces, then lets Pisarz fill in the header, the patient, the
// author, the signer and the two sections in schema order. The caller owns the returned tree and
// each node in it.
XmlDoc zbuduj_dokument(const DaneRecepty &dane)
{
    XmlDoc doc(xmlNewDoc(x("1.0")));
    xmlNode *pi = xmlNewDocPI(doc.get(), x("xml-stylesheet"), x(instrukcjaStylu));
    xmlNode *root = xmlNewDocNode(doc.get(), nullptr, x("ClinicalDocument"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    // The instruction can be placed only once the root is in the document, because it is inserted
    // as the root's preceding sibling.
    xmlAddPrevSibling(root, pi);
    xmlNs *hl7 = xmlNewNs(root, x(nsHl7), nullptr);
    // Declaring the default namespace on the root does not put the root itself in it, as the node
    // was created without one; this call does.
    xmlSetNs(root, hl7);
    Pisarz p{dane};
    p.extPl = xmlNewNs(root, x(nsExtPl), x("extPL"));
    p.pharm = xmlNewNs(root, x(nsPharm), x("pharm"));
    p.xsi = xmlNewNs(root, x(nsXsi), x("xsi"));
    Element r(root);
    // The value is plain text that contains a prefix, so it must match the extPL prefix declared
    // above; libxml2 does not link the two.
    r.atrNs(p.xsi, "type", "extPL:ClinicalDocument");
    p.naglowek(r);
    p.pacjent(r);
    p.autor(r);
    p.opiekun_i_podpisujacy(r);
    Element component = r.dziecko("component");
    p.szablon(component, "2.16.840.1.113883.3.4424.13.10.2.25");
    Element body = component.dziecko("structuredBody");
    p.sekcja_leku(body);
    p.sekcja_uprawnien(body);
    return doc;
}

// Builds the tree, serialises it and frees it on return; the bytes are of the unsigned document.
QByteArray dokument_cda(const DaneRecepty &dane)
{
    XmlDoc doc = zbuduj_dokument(dane);
    return zapisz_xml(doc.get());
}

} // namespace kalvora::eprescriptions
