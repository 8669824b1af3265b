// Cancelling a prescription; see anulowanie.h.
#include "eprescriptions/anulowanie.h"

#include "eprescriptions/dokument_anulowania.h"
#include "eprescriptions/numer_recepty.h"
#include "eprescriptions/podpis.h"
#include "eprescriptions/schemat_cda.h"
#include "eprescriptions/wystawianie.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kalvora::eprescriptions
{

namespace
{

// Cancels one stored prescription in three stages, so that no transaction opened here spans the
// exchange with the service. A first short transaction reads the row and draws the document
// number; then the document is built, optionally checked, signed and sent; a second transaction
// records the outcome. Every refusal travels as text in blad, and anulowana turns true only after
// the last commit.
const char *const odczyt =
    "SELECT e.STAN, e.KLUCZ_RECEPTY, e.DOKUMENT, e.ID_WIZYTA FROM E_RECEPTA e WHERE e.ID_E_RECEPTA = :ID";

// The STAN condition guards against a change made between the read and this write: if another
// workstation has moved the row out of WYSLANA meanwhile, no row matches, and the count of
// affected rows shows it.
const char *const anulowana =
    "UPDATE E_RECEPTA SET STAN = :STAN, POWOD_ANULOWANIA = :POWOD, NUMER_ANULOWANIA = :NUMER, "
    "DOKUMENT_ANULOWANIA = :DOKUMENT, DATA_ANULOWANIA = :CZAS, DATA_MODYFIKACJI = CURRENT_TIMESTAMP "
    "WHERE ID_E_RECEPTA = :ID AND STAN = :WYSLANA";

// Carries what the later stages need out of the first transaction, so building, signing and
// sending read nothing more from the database.
struct Recepta {
    QString klucz;
    QByteArray dokument;
    qint64 numerAnulowania = 0;
    KontekstWywolania kontekst;
};

// The prescription as stored and the number of its cancellation document, or the refusal.
std::optional<Recepta> wczytaj(db::Connection &baza, int idRecepty, QString *blad)
{
    Recepta r;
    db::Transaction t(baza);
    t.start();
    db::Statement s(t, QString::fromLatin1(odczyt));
    s.param(QStringLiteral("ID")).setInt(idRecepty);
    s.open();
    if (!s.fetch()) {
        *blad = QStringLiteral("Nie ma takiej e-recepty.");
        return std::nullopt;
    }
    // Trimmed so that trailing blanks cannot defeat the comparisons with the state names below.
    const QString stan = s.field(0).toString().trimmed();
    r.klucz = s.field(1).toString().trimmed();
    r.dokument = s.field(2).toBytes();
    const int wizyta = s.field(3).toInt();
    s.close();
    // Tested before the general state check, which would otherwise tell the user that P1 has not
    // accepted the prescription yet.
    if (stan == QLatin1String(stanAnulowana)) {
        *blad = QStringLiteral("Recepta jest już anulowana.");
        return std::nullopt;
    }
    // The key is how the service is told which prescription to cancel, so a row in the right state
    // but with a blank key is refused too.
    if (stan != QLatin1String(stanWyslana) || r.klucz.isEmpty()) {
        *blad =
            QStringLiteral("Recepta nie została jeszcze przyjęta przez system P1: nie można jej anulować.");
        return std::nullopt;
    }
    r.kontekst = kontekst_wizyty(t, wizyta);
    // Drawn outside any rollback: a number is never given twice, even when the cancellation fails.
    r.numerAnulowania = nastepny_numer_dokumentu(t);
    // Committed before anything is sent, which keeps the drawn number used up. A later attempt
    // after a failed sending draws another one.
    t.commit();
    return r;
}

} // namespace

// Measures the trimmed reason, the same form that is put in the document and stored: 260
// characters of which 10 are trailing blanks count as 250 and pass, while 256 without blanks are
// refused.
QString sprawdz_powod(const QString &powod)
{
    if (powod.trimmed().isEmpty())
        return QStringLiteral("Podaj powód anulowania recepty.");
    if (powod.trimmed().size() > najdluzszyPowod)
        return QStringLiteral("Powód anulowania może mieć najwyżej %1 znaków.").arg(najdluzszyPowod);
    return {};
}

WynikAnulowania anuluj_recepte(db::Connection &baza, int idRecepty, const QString &powod,
                               const Certyfikat &lekarza, const Certyfikat &podmiotu,
                               const UstawieniaRecepty &ustawienia, const QDateTime &teraz)
{
    WynikAnulowania w;
    w.blad = sprawdz_powod(powod);
    if (!w.blad.isEmpty())
        return w;
    std::shared_ptr<const SchematCda> schemat;
    // The reason and the schema come before the database, so a failure in either uses up no
    // document number.
    if (!SchematCda::wczytaj_jesli_podany(ustawienia.folderSchematu, schemat, &w.blad))
        return w;
    std::optional<Recepta> r;
    try {
        r = wczytaj(baza, idRecepty, &w.blad);
    } catch (const db::DbError &e) {
        w.blad = QStringLiteral("Odczyt e-recepty nie powiódł się: %1").arg(e.message());
        return w;
    }
    if (!r)
        return w;

    XmlDoc doc =
        zbuduj_dokument_anulowania(r->dokument, {r->numerAnulowania, powod.trimmed(), teraz}, &w.blad);
    if (!doc)
        return w;
    // Checked before signing, because a document that fails is never signed or sent; only the
    // first error is shown.
    if (schemat) {
        const QStringList bledy = schemat->sprawdz(doc.get());
        if (!bledy.isEmpty()) {
            w.blad = QStringLiteral("Dokument anulowania jest niezgodny ze schematem: %1").arg(bledy.first());
            return w;
        }
    }
    if (!podpisz_dokument(doc.get(), lekarza, teraz, &w.blad))
        return w;
    // Serialised once, after signing: the same bytes are sent and later stored. A change to the
    // tree between signing and this line would no longer agree with the signature.
    const QByteArray podpisany = zapisz_xml(doc.get());

    const WynikWysylki wysylka = wyslij_anulowanie(r->klucz, podpisany, r->kontekst, podmiotu, ustawienia);
    if (!wysylka.zapisany) {
        w.blad = wysylka.blad;
        return w;
    }
    try {
        db::Transaction t(baza);
        t.start();
        db::Statement u(t, QString::fromLatin1(anulowana));
        u.param(QStringLiteral("STAN")).setString(QLatin1String(stanAnulowana));
        u.param(QStringLiteral("POWOD")).setString(powod.trimmed());
        u.param(QStringLiteral("NUMER")).setInt64(r->numerAnulowania);
        u.param(QStringLiteral("DOKUMENT")).setBlob(podpisany);
        u.param(QStringLiteral("CZAS")).setDateTime(teraz);
        u.param(QStringLiteral("ID")).setInt(idRecepty);
        u.param(QStringLiteral("WYSLANA")).setString(QLatin1String(stanWyslana));
        u.execute();
        // Thrown into the handler below on purpose: the service has already cancelled, so a row
        // that did not change needs the same message as a failed write.
        if (u.rowsAffected() != 1)
            throw db::DbError(QStringLiteral("recepta zmieniona na innym stanowisku"));
        t.commit();
    } catch (const db::DbError &e) {
        // The service has cancelled it: the user must know the database does not say so yet.
        w.blad = QStringLiteral("Usługa e-recept anulowała receptę (dokument %1), ale zapis w bazie nie "
                                "powiódł się: %2")
                     .arg(r->numerAnulowania)
                     .arg(e.message());
        return w;
    }
    w.anulowana = true;
    return w;
}

} // namespace kalvora::eprescriptions
