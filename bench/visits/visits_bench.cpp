// The visit window over a patient with 500 visits (a two-page description, 10 diagnoses and 10 drugs
// each) beside the bare path in the same run: each step's card data sets and preparation against the
// same statements through the Firebird OO API and the same RTF laid out by a bare QTextDocument.
#include "core/baza.h"
#include "core/program_folder.h"
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/drawable.h"
#include "platform/report/prepared.h"
#include "platform/report/units.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/text/win1250.h"
#include "reports/karta_wizyty.h"
#include "support/guarded.h"
#include "support/open_baza.h"
#include "visits/badanie.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <firebird/Interface.h>
#include <map>
#include <vector>

using namespace kalvora;
using namespace Firebird;

namespace
{

// Visit ids run from 1 to this number, so the newest visit has id 500 and the measuring loop can
// simply count down through them.
constexpr int visitCount = 500;
constexpr int listRows = 10;

// About two A5 pages of description: paragraphs of history and examination with some emphasis.
QByteArray description(int visit)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    for (int p = 0; p < 24; ++p) {
        // A new QTextDocument already holds one empty block, so only the later paragraphs insert
        // one; otherwise the text would begin with an empty line.
        if (p > 0)
            cursor.insertBlock();
        // The visit and paragraph numbers make the stored bytes differ from one visit to the next.
        cursor.insertText(QStringLiteral("Wizyta %1, akapit %2: ").arg(visit).arg(p), bold);
        cursor.insertText(QStringLiteral("pacjent zgłasza bóle głowy od kilku dni, bez gorączki; osłuchowo "
                                         "szmer pęcherzykowy prawidłowy, tony serca czyste, brzuch miękki."),
                          plain);
    }
    return richtext::writeDocument(document);
}

// Fills the database in a single transaction: one patient, ten shared diagnoses, then for each
// visit its row followed by the rows that refer to it. Other transactions see none of it before
// the commit at the end. Returns the patient's id, the 1 written by the first insert.
int fill(db::Connection &c)
{
    db::Transaction t(c);
    t.start();
    db::Statement(t, QStringLiteral("INSERT INTO PACJENT (ID_PACJENT, NAZWISKO, IMIE, PESEL, GRUPA_KRWI_ID, "
                                    "UBEZPIECZENIE_ID, UPRAWNIENIA_ID, KASA_CHORYCH, STAN) VALUES (1, "
                                    "'KOWALSKI', 'JAN', '85031512344', 1, 1, 1, 9, 'OK')"))
        .execute();
    // The loop runs in the server, so one statement makes the diagnoses with ids 1 to 10 and codes
    // J1 to J10. Every visit's list later points at these same ten ids.
    db::Statement(t, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                    "insert into ROZPOZNANIE (ID_ROZPOZNANIE, KOD, OPIS, STAN) values (:i, "
                                    "'J' || :i, 'Rozpoznanie numer ' || :i || ' z opisem choroby', 'OK'); "
                                    "i = i + 1; end end")
                         .arg(listRows))
        .execute();
    db::Statement visit(t,
                        QStringLiteral("INSERT INTO WIZYTA (ID_WIZYTA, PACJENT_ID, PERSONEL_ID, STAN, OPIS) "
                                       "VALUES (:ID, 1, 1, 'OK', :OPIS)"));
    // Only the w in the block's header is bound from here; inside the body :w and :i are the
    // block's own variables. Each run adds ten diagnosis rows and ten drug rows for one visit.
    db::Statement lists(t,
                        QStringLiteral("execute block (w integer = :w) as declare i integer = 1; begin "
                                       "while (i <= %1) do begin "
                                       "insert into WIZYTA_ROZPOZNANIE (WIZYTA_ID, ROZPOZNANIE_ID) values "
                                       "(:w, :i); insert into WIZYTA_LEKI (ID_WIZYTA, ID_LEK, NAZWA, POSTAC, "
                                       "DAWKA, ILOSC_OP, DAWKOWANIE, REFUNDACJA, STAN) values (:w, :i, "
                                       "'LEK ' || :i, 'tabl.', '500 mg', '20 szt.', '3 x 1', '100%', 'OK'); "
                                       "i = i + 1; end end")
                            .arg(listRows));
    for (int v = 1; v <= visitCount; ++v) {
        visit.param(QStringLiteral("ID")).setInt(v);
        visit.param(QStringLiteral("OPIS")).setBlob(description(v));
        visit.execute();
        lists.param(QStringLiteral("w")).setInt(v);
        lists.execute();
    }
    // The visits were inserted with ids of their own, which does not move the generator. Set to
    // 500, it gives 501 at the next step of one, past the ids in use.
    db::Statement(t, QStringLiteral("SET GENERATOR GEN_WIZYTA TO %1").arg(visitCount)).execute();
    t.commit();
    return 1;
}

// One of the card's statements straight through the OO API: prepared once, run with integer
// parameters by name, every row fetched and every blob read whole.
class RawSelect
{
public:
    // Names are collected in order of appearance and in upper case, then each marker becomes a
    // bare question mark, so names_[i] belongs to input field i. For "A = :pacjent and B =
    // :wizyta" the names are PACJENT and WIZYTA, and a name used twice is entered twice. The
    // pattern looks at the text alone, so a statement must hold no such marker inside a quoted
    // string or a comment.
    RawSelect(IAttachment *att, ITransaction *tra, ThrowStatusWrapper &status, const QString &sql)
        : att_(att), status_(status)
    {
        static const QRegularExpression marker(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
        QString text = sql;
        for (auto it = marker.globalMatch(sql); it.hasNext();)
            names_.push_back(it.next().captured(1).toUpper());
        text.replace(marker, QStringLiteral("?"));
        const QByteArray bytes = text::toWin1250(text);
        // A length of 0 tells Firebird that the text ends at its null byte, and 3 is the SQL
        // dialect. Asking for the metadata at once spares further calls to the server for the
        // descriptions read below.
        st_ = att_->prepare(&status_, tra, 0, bytes.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        in_ = st_->getInputMetadata(&status_);
        out_ = st_->getOutputMetadata(&status_);
        // Both message buffers get the size the metadata gives and are reused by every run, so the
        // output buffer holds just the row fetched last.
        input_.resize(in_->getMessageLength(&status_));
        output_.resize(out_->getMessageLength(&status_));
    }
    ~RawSelect()
    {
        out_->release();
        in_->release();
        // A successful free also releases the statement interface, so no release() follows as it
        // does for the metadata.
        st_->free(&status_);
    }

    // Rows fetched, and the bytes of the blobs read (the description for the layout).
    int run(ITransaction *tra, const std::map<QString, int> &values, QByteArray *firstBlob = nullptr)
    {
        for (unsigned i = 0; i < names_.size(); ++i) {
            // The keys of values must be in upper case like names_; at() throws when the statement
            // names a parameter the caller did not give.
            const int v = values.at(names_[i]);
            const short notNull = 0;
            // Each field of a message has a two-byte null indicator beside its value, and zero
            // there means that a value is present. The value is written as a four-byte int, so
            // every parameter must be described as an INTEGER.
            std::memcpy(input_.data() + in_->getNullOffset(&status_, i), &notNull, sizeof notNull);
            std::memcpy(input_.data() + in_->getOffset(&status_, i), &v, sizeof v);
        }
        IResultSet *rs = st_->openCursor(&status_, tra, in_, input_.data(), out_, 0);
        int rows = 0;
        const unsigned columns = out_->getCount(&status_);
        // The end of the rows is a result other than RESULT_OK; a database error leaves the loop
        // as an exception, because the status is a ThrowStatusWrapper.
        while (rs->fetchNext(&status_, output_.data()) == IStatus::RESULT_OK) {
            ++rows;
            for (unsigned c = 0; c < columns; ++c) {
                // The lowest bit of an SQL type only says that the column may be null. A blob is
                // therefore 520 or 521, and clearing the bit makes both compare equal to SQL_BLOB.
                if ((out_->getType(&status_, c) & ~1u) != SQL_BLOB)
                    continue;
                short isNull = 0;
                std::memcpy(&isNull, output_.data() + out_->getNullOffset(&status_, c), sizeof isNull);
                if (isNull)
                    continue;
                ISC_QUAD id;
                // The row carries only the blob's eight-byte id; the contents take the separate
                // calls in readBlob. Copying with memcpy asks nothing of the field's alignment in
                // the byte buffer.
                std::memcpy(&id, output_.data() + out_->getOffset(&status_, c), sizeof id);
                const QByteArray bytes = readBlob(tra, id);
                // Keeps the first blob that has any bytes; an empty one leaves the place for a
                // later one. All the other blobs are still read in full, so their cost is counted.
                if (firstBlob && firstBlob->isEmpty())
                    *firstBlob = bytes;
            }
        }
        rs->close(&status_);
        return rows;
    }

private:
    QByteArray readBlob(ITransaction *tra, ISC_QUAD &id)
    {
        IBlob *blob = att_->openBlob(&status_, tra, &id, 0, nullptr);
        QByteArray bytes;
        char segment[32768];
        for (;;) {
            unsigned got = 0;
            // RESULT_SEGMENT means that the buffer was filled before the segment ended and the
            // rest comes with the next call, so its bytes count as much as those of RESULT_OK. A
            // segment of 50000 bytes arrives as 32768 and then 17232. Any other result, such as
            // the end of the blob, stops the loop.
            const int result = blob->getSegment(&status_, sizeof segment, segment, &got);
            if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
                break;
            bytes.append(segment, int(got));
        }
        blob->close(&status_);
        return bytes;
    }

    IAttachment *att_;
    ThrowStatusWrapper &status_;
    std::vector<QString> names_;
    IStatement *st_ = nullptr;
    IMessageMetadata *in_ = nullptr;
    IMessageMetadata *out_ = nullptr;
    std::vector<unsigned char> input_, output_;
};

// The card's seven statements and its description laid out at the card's width, nothing else.
class RawCard
{
public:
    RawCard(db::Connection &c, const reports::KartaWizyty &karta)
        : status_(fb_get_master_interface()->getStatus()), att_(c.requireAttachment())
    {
        // Preparing needs a transaction, but the statements belong to the attachment and stay
        // prepared after the commit below. Each step starts a transaction of its own, so its time
        // does not include preparing.
        ITransaction *tra = att_->startTransaction(&status_, 0, nullptr);
        // The SQL text comes from the card's own data sets, so both sides run the same statements.
        // The order matters: step() takes the description from position 3, which is p_opis.
        for (const db::DataSet *set :
             {&karta.p_wizyta, &karta.p_rozpoznanie, &karta.p_leki_wizyta, &karta.p_opis, &karta.p_ewus_dane,
              &karta.p_skierowanie_wizyta_karta, &karta.p_kalvora})
            selects_.push_back(std::make_unique<RawSelect>(att_, tra, status_, set->selectSql()));
        tra->commit(&status_);
    }
    ~RawCard() { status_.dispose(); }

    // atLayoutResolution: the document laid out as the report engine lays text out (1200 dpi), else
    // at the plain QTextDocument's own screen resolution.
    int step(int pacjent, int wizyta, bool atLayoutResolution)
    {
        QElapsedTimer timer;
        timer.start();
        ITransaction *tra = att_->startTransaction(&status_, 0, nullptr);
        const std::map<QString, int> values{{QStringLiteral("PACJENT"), pacjent},
                                            {QStringLiteral("WIZYTA"), wizyta}};
        int rows = 0;
        QByteArray opis;
        // Position 3 is p_opis in the constructor's list, so a change of order there must be
        // followed here.
        for (std::size_t i = 0; i < selects_.size(); ++i)
            rows += selects_[i]->run(tra, values, i == 3 ? &opis : nullptr);
        tra->commit(&status_);
        // Covers the start and the commit of the transaction as well as the statements, and is
        // replaced by each step.
        lastFetchMs = double(timer.nsecsElapsed()) / 1e6;
        QTextDocument document;
        if (atLayoutResolution) {
            // The layout is given its device before the text arrives, so it lays the text out once.
            document.setDocumentMargin(0);
            document.documentLayout()->setPaintDevice(report::layoutDevice());
            // The width of 190 mm is 7.48 inches, which makes about 8976 units at 1200 dpi.
            document.setTextWidth(190.0 / 25.4 * report::kLayoutDpi);
            richtext::readDocument(opis, document);
        } else {
            richtext::readDocument(opis, document);
            // The same 190 mm at 96 dots per inch, about 718 pixels.
            document.setTextWidth(190.0 / 25.4 * 96.0);
        }
        // QTextDocument lays text out lazily; asking for the size makes it finish, so the caller's
        // timer covers the whole layout.
        document.documentLayout()->documentSize();
        return rows;
    }

    double lastFetchMs = 0; // the statements of the last step, without the layout

private:
    ThrowStatusWrapper status_;
    IAttachment *att_;
    std::vector<std::unique_ptr<RawSelect>> selects_;
};

} // namespace

int run(int argc, char **argv);

int main(int argc, char **argv)
{
    return bench::guarded(run, argc, argv);
}

int run(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this must be set before
    // it. The window can then be shown and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // The program's folder is a temporary directory, which QTemporaryDir deletes when run()
    // returns.
    core::setProgramFolder(home.path());
    testdb::FreshDatabase database;
    int pacjent = 0;
    {
        // The connection used for filling lives only in this block and is let go before the
        // benchmark opens its own.
        auto c = database.connect();
        std::printf("filling %d visits (two-page description, %d diagnoses, %d drugs each)...\n", visitCount,
                    listRows, listRows);
        std::fflush(stdout);
        pacjent = fill(*c);
    }
    bench::OpenBaza connected(database.path());
    core::TBaza &baza = connected.baza;
    baza.ID_login = 1;
    // Replaces the window's pause with a function that returns at once, so the F5 steps below time
    // work and not waiting.
    visits::TF_badanie::ustaw_pauze([](int) {});

    QElapsedTimer timer;
    visits::TF_badanie okno;
    okno.resize(1100, 760);
    okno.show();
    // Started after show(), so the opening time leaves out the window's construction but includes
    // the events handled by processEvents().
    timer.start();
    okno.zaladuj_dane(pacjent);
    QApplication::processEvents();
    const double opening = double(timer.nsecsElapsed()) / 1e6;
    // Prepared after the opening time was taken, so counting the pages adds nothing to it.
    const int pages = okno.karta_wizyty().przygotuj().pageCount();

    // The window's own steps back through the history: card, preview and painting.
    QApplication::setActiveWindow(&okno);
    timer.restart();
    int windowSteps = 0;
    // Ends only once F5 has brought the current visit down to 1. Opened on visit 500 and going
    // back one at a time, the window takes 499 steps.
    while (okno.biezaca_wizyta() > 1) {
        QTest::keyClick(&okno, Qt::Key_F5);
        ++windowSteps;
    }
    // With no steps taken the divisor is 1 and not 0.
    const double window = double(timer.nsecsElapsed()) / 1e6 / std::max(1, windowSteps);

    // The card alone against the bare path, visit by visit, interleaved so both see the same caches.
    RawCard raw(baza.IB_Baza, okno.karta_wizyty());
    std::vector<double> ours, bare, bareAtLayout, loading, fetching;
    int rowsOurs = 0, rowsRaw = 0;
    for (int v = visitCount; v >= 1; --v) {
        timer.restart();
        okno.karta_wizyty().zaladuj(pacjent, v);
        // The timer runs on after this reading, so the value pushed to ours holds the loading as
        // well as the preparation.
        loading.push_back(double(timer.nsecsElapsed()) / 1e6);
        const report::PreparedReport card = okno.karta_wizyty().przygotuj();
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Overwritten at each visit, so the report shows the counts of visit 1: 10 diagnoses and
        // 10 drugs make 20. The raw count covers all seven statements, so the two need not agree.
        rowsOurs =
            okno.karta_wizyty().p_rozpoznanie.rowCount() + okno.karta_wizyty().p_leki_wizyta.rowCount();
        timer.restart();
        rowsRaw = raw.step(pacjent, v, false);
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Must be read before the second step() below, which overwrites lastFetchMs.
        fetching.push_back(raw.lastFetchMs);
        timer.restart();
        raw.step(pacjent, v, true);
        bareAtLayout.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const auto mean = [](const std::vector<double> &v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return sum / double(v.size());
    };
    // Takes the vector by value because it sorts it, leaving the caller's order alone. With 500
    // values it returns index 250, the upper of the two middle ones.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%d visits of one patient; the card has %d pages (%d diagnoses and drugs, raw rows %d)\n",
                visitCount, pages, rowsOurs, rowsRaw);
    std::printf("  opening the window (newest visit on the card):   %8.2f ms\n", opening);
    std::printf("  a step back in the window (F5, pause off, painted): %6.2f ms a step over %d steps\n",
                window, windowSteps);
    std::printf("  card data sets + preparation: mean %6.2f ms, median %6.2f ms a step (aim < 50)\n",
                mean(ours), median(ours));
    std::printf("    of which the data sets:     mean %6.2f ms, median %6.2f ms\n", mean(loading),
                median(loading));
    std::printf("  raw OO API + bare QTextDocument (screen resolution): mean %6.2f ms, median %6.2f ms\n",
                mean(bare), median(bare));
    std::printf("    of which the statements:    mean %6.2f ms, median %6.2f ms\n", mean(fetching),
                median(fetching));
    // Ratios of times, so above 1 the card is slower than the bare path: 30 ms against 20 ms gives
    // 1.50.
    std::printf("    ratio (mean) %.2f, (median) %.2f (aim <= 1.5)\n", mean(ours) / mean(bare),
                median(ours) / median(bare));
    std::printf(
        "  raw OO API + bare QTextDocument at the report's 1200 dpi: mean %6.2f ms, median %6.2f ms\n",
        mean(bareAtLayout), median(bareAtLayout));
    std::printf("    ratio (mean) %.2f, (median) %.2f\n", mean(ours) / mean(bareAtLayout),
                median(ours) / median(bareAtLayout));
    std::fflush(stdout);
    okno.close();
    return 0;
}
