#include "reports/historia_wizyt.h"

#include "core/komunikaty.h"
#include "platform/db/dataset.h"
#include "platform/db/db_error.h"
#include "platform/db/transaction.h"
#include "platform/report/pdfexport.h"
#include "platform/report/report.h"
#include "reports/dataset_rows.h"
#include "reports/dopasowanie.h"
#include "reports/wydruk_wizyt.h"

#include <QDir>

namespace kalvora::reports
{

// The patient's visits are sorted, not read along PK_WIZYTA: walking that index in order would pass
// over every visit of every patient to find the few of this one.
const QString select_wizyt_pacjenta = QStringLiteral(
    "SELECT a.ID_WIZYTA, a.OPIS_PERSONEL, a.DATA_START, a.OPIS_MIEJSCE_BADANIA, a.OPIS_PACJENT, a.PESEL, "
    "a.BADANIE,a.PACJENT_ID,a.NR_WIZYTY,a.PERSONEL_ID,A.STAN\n"
    "FROM V_WYDRUK_WIZYTA_NAG a\n"
    "where a.PACJENT_ID = :PACJENT\n"
    "order by a.ID_WIZYTA + 0");

namespace
{

const QString selectPacjent = QStringLiteral("SELECT * FROM V_PACJENT WHERE ID_PACJENT = :ID_PACJENT");
// The latest check of a visit is the one with the greatest key, and it is the one the printout shows.
const QString selectEwus =
    QStringLiteral("SELECT * FROM WIZYTA_EWUS WHERE WIZYTA_ID = :ID_WIZYTA ORDER BY ID_WIZYTA_EWUS DESC");
const QString selectRozpoznanie =
    QStringLiteral("SELECT * FROM WIZYTA_ROZPOZNANIE WHERE WIZYTA_ID = :ID_WIZYTA ORDER BY WIZYTA_ID");
const QString selectLeki = QStringLiteral("SELECT * FROM V_LISTA_LEKI_WIZYTY WHERE ID_WIZYTA = :ID_WIZYTA");
const QString selectSkierowanie = QStringLiteral(
    "SELECT ID_WIZYTA, LISTA, WYDRUK FROM V_LISTA_SKIEROWANIA_WIZYTY WHERE ID_WIZYTA = :ID_WIZYTA");
const QString selectKalvora = QStringLiteral("SELECT a.NAZWA\nFROM KALVORA_NAZWA a");

// The name the log gives a failure of the printout itself.
const QString nazwaWydruku = QStringLiteral("frxReport1");

// Control characters count as forbidden along with the path separators and the other characters
// Windows bars from file names, so "A/B" becomes "A_B".
bool niedozwolonyWNazwie(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c);
}

QString bezpiecznaCzesc(const QString &tekst)
{
    QString wynik;
    wynik.reserve(tekst.size());
    for (QChar c : tekst)
        wynik.append(niedozwolonyWNazwie(c) ? QLatin1Char('_') : c);
    // Single dots stay, but a pair could stand for the parent folder: "a..b" becomes "a_b" and
    // "..." becomes "_.".
    while (wynik.contains(QLatin1String("..")))
        wynik.replace(QLatin1String(".."), QLatin1String("_"));
    return wynik;
}

} // namespace

QString plik_pdf_wizyt(const QString &folder, const QString &nazwisko, const QString &imie)
{
    const QString nazwa =
        bezpiecznaCzesc(nazwisko) + QLatin1Char('_') + bezpiecznaCzesc(imie) + QStringLiteral("_wizyty.pdf");
    return QDir(folder).filePath(nazwa);
}

BladHistorii bladPliku(const QString &plik, const QString &powod)
{
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for the place of
    // the reason.
    return {false, nazwaWydruku, QStringLiteral("Nie można zapisać pliku %1: %2").arg(plik, powod)};
}

report::PdfProperties wlasciwosci_historii()
{
    report::PdfProperties wlasciwosci;
    wlasciwosci.title = QStringLiteral("PDF export - wizyty");
    wlasciwosci.subject = QStringLiteral("PDF export - wizyty");
    wlasciwosci.author = QStringLiteral("Tavrel");
    wlasciwosci.producer = QStringLiteral("Tavrel");
    wlasciwosci.creator = QStringLiteral("Kalvora");
    return wlasciwosci;
}

// The data sets of the printout, all in one read-only snapshot, so that the patient, the visits and
// their details agree with each other; and the rows the printout walks over them.
struct HistoriaWizyt::Zbiory {
    explicit Zbiory(db::Connection &baza)
        : transakcja(baza), pacjent(transakcja), wizyty(transakcja), ewus(transakcja),
          rozpoznanie(transakcja), leki(transakcja), skierowanie(transakcja), kalvora(transakcja),
          wierszeWizyt(wizyty), wierszeEwus(ewus), wierszeRozpoznania(rozpoznanie), wierszeLekow(leki),
          wierszeSkierowan(skierowanie), wierszeKalvora(kalvora)
    {
        transakcja.setParams({QStringLiteral("read"), QStringLiteral("concurrency")});
        const std::pair<db::DataSet *, std::pair<const char *, QString>> wszystkie[] = {
            {&wizyty, {"p_wizyty", select_wizyt_pacjenta}},
            {&pacjent, {"frx_pacjent", selectPacjent}},
            {&ewus, {"t_ewus", selectEwus}},
            {&rozpoznanie, {"t_rozpoznanie", selectRozpoznanie}},
            {&leki, {"t_leki", selectLeki}},
            {&skierowanie, {"t_skierowanie", selectSkierowanie}},
            {&kalvora, {"p_kalvora", selectKalvora}}};
        for (const auto &[zbior, opis] : wszystkie) {
            zbior->setObjectName(QString::fromLatin1(opis.first));
            zbior->setSelectSql(opis.second);
        }
        for (db::DataSet *szczegol : {&ewus, &rozpoznanie, &leki, &skierowanie})
            szczegol->setMaster(&wizyty);
    }

    void dodajDo(report::Report &wydruk)
    {
        // The report keeps the address of wierszPacjenta, which is still empty here; otworz()
        // later assigns into the same object, so nothing has to be registered again for the next
        // patient.
        wydruk.addDataSet(zbiory_wizyt::pacjent, &wierszPacjenta);
        wydruk.addDataSet(zbiory_wizyt::wizyty, &wierszeWizyt);
        wydruk.addDataSet(zbiory_wizyt::ewus, &wierszeEwus);
        wydruk.addDataSet(zbiory_wizyt::rozpoznanie, &wierszeRozpoznania);
        wydruk.addDataSet(zbiory_wizyt::leki, &wierszeLekow);
        wydruk.addDataSet(zbiory_wizyt::skierowanie, &wierszeSkierowan);
        wydruk.addDataSet(zbiory_wizyt::kalvora, &wierszeKalvora);
    }

    // Opens every set in a new snapshot, one by one, so that a failure names the set that failed in
    // *nazwa. The statements stay prepared from the patient before.
    void otworz(int idPacjenta, QString *nazwa)
    {
        pacjent.setParam(QStringLiteral("ID_PACJENT"), idPacjenta);
        wizyty.setParam(QStringLiteral("PACJENT"), idPacjenta);
        // The visits are opened before their details, which need a current visit to take their key
        // from.
        for (db::DataSet *zbior : {&wizyty, &pacjent, &ewus, &rozpoznanie, &leki, &skierowanie, &kalvora}) {
            *nazwa = zbior->objectName();
            zbior->open();
        }
        *nazwa = nazwaWydruku;
        // Taken anew for each patient, and only after the set has been opened; a patient who is
        // not found leaves it without rows.
        wierszPacjenta = currentRowOf(pacjent);
    }

    // Ends the snapshot of a patient whose printout failed; the failure told is the one that ended it.
    void porzuc() noexcept
    {
        // An exception leaving a noexcept function would end the program, and a failed rollback
        // must not hide the first error.
        try {
            if (transakcja.isActive())
                transakcja.rollback();
        } catch (const std::exception &) {
        }
    }

    db::Transaction transakcja;
    db::DataSet pacjent;
    db::DataSet wizyty;
    db::DataSet ewus;
    db::DataSet rozpoznanie;
    db::DataSet leki;
    db::DataSet skierowanie;
    db::DataSet kalvora;
    report::MemoryRows wierszPacjenta;
    DataSetRows wierszeWizyt, wierszeEwus, wierszeRozpoznania, wierszeLekow, wierszeSkierowan, wierszeKalvora;
};

HistoriaWizyt::HistoriaWizyt(db::Connection &baza, std::function<QDateTime()> zegar)
    : zbiory_(std::make_unique<Zbiory>(baza)), wydruk_(wydruk_historii_wizyt())
{
    zbiory_->dodajDo(*wydruk_);
    wydruk_->setClock(zegar ? std::move(zegar) : [] { return QDateTime::currentDateTime(); });
}

// Defined here because Zbiory and Report are incomplete types in the header, where unique_ptr
// could not delete them.
HistoriaWizyt::~HistoriaWizyt() = default;

std::optional<BladHistorii> HistoriaWizyt::przygotuj(int idPacjenta, const QString &plik,
                                                     report::PreparedReport &strony)
{
    QString etap = nazwaWydruku;
    try {
        zbiory_->otworz(idPacjenta, &etap);
        strony = wydruk_->prepare();
        zbiory_->transakcja.commit();
        // A file is written without anyone to ask: a text cut by its box is at least in the log.
        const QString obciete = przepelnienie(strony, QLatin1Char(' '));
        if (!obciete.isEmpty())
            core::zapisz_w_dzienniku(nazwaWydruku, plik + QStringLiteral(": ") + obciete);
        return std::nullopt;
    } catch (const db::DbError &e) {
        zbiory_->porzuc();
        return BladHistorii{true, etap, e.message()};
    } catch (const std::exception &e) {
        zbiory_->porzuc();
        return bladPliku(plik, QString::fromLocal8Bit(e.what()));
    }
}

std::optional<BladHistorii> zapisz_historie_wizyt(db::Connection &baza, int idPacjenta, const QString &plik,
                                                  const OpcjeHistorii &opcje)
{
    report::PreparedReport strony;
    // The temporary HistoriaWizyt is destroyed as soon as the condition is evaluated, so no data
    // set or transaction stays open while the file is written.
    if (auto blad = HistoriaWizyt(baza, opcje.zegar).przygotuj(idPacjenta, plik, strony))
        return blad;
    // Reading counts as one step: a history of 3 pages has 4, with 1 of 4 told here and 2, 3 and 4
    // of 4 as the pages are written.
    const int kroki = strony.pageCount() + 1;
    if (opcje.postep)
        opcje.postep(1, kroki);
    const auto poStronie = [&opcje, kroki](int zapisane, int) {
        if (opcje.postep)
            opcje.postep(zapisane + 1, kroki);
    };
    QString powod;
    try {
        if (report::exportPdf(strony, plik, wlasciwosci_historii(), &powod, poStronie))
            return std::nullopt;
    } catch (const std::exception &e) {
        powod = QString::fromLocal8Bit(e.what());
    }
    // Reached both when exportPdf returns false, having put its reason in powod, and when it
    // throws.
    return bladPliku(plik, powod);
}

} // namespace kalvora::reports
