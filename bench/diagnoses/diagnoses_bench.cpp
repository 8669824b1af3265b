// The diagnoses window over a dictionary of 14,000 ICD-10 entries beside the bare Firebird OO API on the
// same data in the same run: each keystroke of a search on the code and on the description (requery
// and first screen of rows), and importing 14,000 entries beside inserting the same rows in one
// transaction.
#include "core/baza.h"
#include "core/program_folder.h"
#include "database/support/fresh_database.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/data_grid.h"
#include "support/guarded.h"
#include "support/open_baza.h"
#include "support/raw_list.h"
#include "support/rounds.h"
#include "visits/import_icd10.h"
#include "visits/rozpoznanie_wizyta.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <firebird/Interface.h>
#include <vector>

using namespace kalvora;
using namespace Firebird;

namespace
{

// Generates an edition of codes, times three ways of loading it, then times typing in the
// diagnoses window over a dictionary filled from it. One generated edition feeds the raw inserts,
// the program's import and the text file, so all store the same rows. Each import run gets a new
// database, while both searches share one. In the search, the raw side runs the statement the
// window itself builds and reads as many rows as the window last held, so neither side does less
// work.
constexpr int entryCount = 14000;
constexpr int repeats = 5;
constexpr int importRepeats = 3;

// There are 18 words and edition steps through them by 13, which shares no factor with 18, so even
// a twelve-word description repeats none.
const char *const words[] = {"Ostre",        "zapalenie", "zakażenie", "przewlekłe", "gardła",     "oskrzeli",
                             "nieokreślone", "grypa",     "płuc",      "wirusowe",   "bakteryjne", "stawu",
                             "kolanowego",   "złamanie",  "kości",     "udowej",     "inne",       "ucha"};

// An edition of 14,000 codes A00.0 .. Z99.9-like, with descriptions of five to twelve words.
visits::OdczytIcd10 edition()
{
    visits::OdczytIcd10 odczyt;
    for (int i = 0; i < entryCount; ++i) {
        // One letter per thousand entries, so 14,000 of them reach N: entry 9123 becomes J12.3 and
        // the last, 13999, becomes N99.9. No code occurs twice.
        const QChar letter(u'A' + (i / 1000) % 26);
        const QString kod =
            QStringLiteral("%1%2.%3").arg(letter).arg((i / 10) % 100, 2, 10, QLatin1Char('0')).arg(i % 10);
        QStringList opis;
        for (int w = 0; w < 5 + i % 8; ++w)
            opis << QString::fromUtf8(words[(i * 7 + w * 13) % std::size(words)]);
        odczyt.pozycje.append({kod, opis.join(QLatin1Char(' '))});
    }
    return odczyt;
}

// The import reports failure in its result, so it is turned into an exception here; otherwise the
// timings would go on over a half-filled dictionary.
void fill(db::Connection &c, const visits::OdczytIcd10 &odczyt)
{
    const visits::WynikImportu w = visits::zapisz_icd10(c, odczyt);
    if (!w.udany)
        throw std::runtime_error(w.blad.toStdString());
}

// The list's statement from the shared raw path, and the import's inserts the same way.
class Raw : public bench::RawList
{
public:
    using RawList::RawList;

    // The same rows the import adds, through one prepared insert in one transaction.
    void insert(const visits::OdczytIcd10 &odczyt)
    {
        ITransaction *tra = att_->startTransaction(&status_, 0, nullptr);
        IStatement *st = att_->prepare(
            &status_, tra, 0, "INSERT INTO ROZPOZNANIE (KOD, OPIS, STAN, IMPORT) VALUES (?, ?, 'OK', ?)", 3,
            IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *in = st->getInputMetadata(&status_);
        // One buffer serves all rows, so every parameter is written again before each execute.
        std::vector<unsigned char> input(in->getMessageLength(&status_));
        for (const auto &p : odczyt.pozycje) {
            putText(in, input, 0, p.kod);
            putText(in, input, 1, p.opis);
            // The third parameter is copied in as a plain int, and its null indicator is set to 0,
            // meaning that a value is present.
            const int import = visits::znacznik_importu;
            std::memcpy(input.data() + in->getOffset(&status_, 2), &import, sizeof import);
            const short notNull = 0;
            std::memcpy(input.data() + in->getNullOffset(&status_, 2), &notNull, sizeof notNull);
            st->execute(&status_, tra, in, input.data(), nullptr, nullptr);
        }
        in->release();
        st->free(&status_);
        // The commit belongs to the timed work, since the rows are not stored for good before it.
        tra->commit(&status_);
    }
};

struct Step {
    QString name;
    std::vector<double> ours, raw;
    // Rows the grid held after this keystroke when last measured; the raw side reads that many.
    int rows = 0;
};

// Each keystroke up to the moment the grid holds its first screen of rows, against the same
// statement and as many rows through the OO API; the side that goes first changes every round, and
// each keystroke reports its median.
void measureSearch(visits::TF_rozpoznanie_wizyta &okno, Raw &raw, int column, const QString &typed)
{
    okno.zaladuj_dane(0);
    okno.ComboBox1->setCurrentIndex(column);
    std::vector<Step> steps(std::size_t(typed.size()));
    for (int k = 0; k < typed.size(); ++k)
        steps[std::size_t(k)].name = QStringLiteral("'%1'").arg(typed.left(k + 1));
    QElapsedTimer timer;
    raw.read(okno.zapytanie_slownika(), {}, 100); // warm the page cache for both paths
    for (int r = 0; r < repeats; ++r) {
        // Every round types the text again from its first letter, and this key is all that ends
        // the previous round's search.
        QTest::keyClick(okno.S_05, Qt::Key_Backspace);
        QApplication::processEvents();
        for (std::size_t s = 0; s < steps.size(); ++s) {
            // The text as it stands after this keystroke: for 'zapal' the third step is 'zap', and
            // the raw side looks for '%zap%'.
            const QString text = typed.left(int(s) + 1);
            const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
            const auto ours = [&] {
                timer.restart();
                // Sends only the new letter, since the window already holds the earlier ones.
                // toLatin1 gives 0 for letters outside Latin-1, so the typed text must not contain
                // any such as 'ł'.
                QTest::keyClick(okno.S_05, typed.at(int(s)).toLatin1());
                steps[s].ours.push_back(double(timer.nsecsElapsed()));
                steps[s].rows = okno.p_sl_rozpoznanie.rowCount();
            };
            const auto rawSide = [&](const QString &sql) {
                timer.restart();
                // Even rounds, the first among them, run the window first, so a count is known
                // before the raw side needs it. The 40 stands in when the window found no rows.
                raw.read(sql, pattern, steps[s].rows ? steps[s].rows : 40);
                steps[s].raw.push_back(double(timer.nsecsElapsed()));
            };
            if (r % 2 == 0) {
                ours();
                rawSide(okno.zapytanie_slownika());
            } else {
                // The statement the window runs after this keystroke.
                const QString before = okno.Label1->text();
                // The window builds its statement from this label. It is set ahead to the coming
                // text just to obtain the statement, then put back so that the real keystroke adds
                // to the right text.
                okno.Label1->setText(text);
                const QString sql = okno.zapytanie_slownika();
                okno.Label1->setText(before);
                rawSide(sql);
                ours();
            }
            // Painting and other waiting events run here, outside both timings.
            QApplication::processEvents();
        }
    }
    std::printf("search on %s, %d entries; median of %d rounds, sides alternating\n",
                qPrintable(okno.ComboBox1->currentText()), entryCount, repeats);
    for (Step &s : steps) {
        const bench::Medians m{bench::median(s.ours), bench::median(s.raw)};
        bench::printAtMost(qPrintable(QStringLiteral("keystroke %1 (%2 rows)").arg(s.name).arg(s.rows)), m,
                           1.2);
    }
    std::fflush(stdout);
}

// Each of the three ways starts from an empty dictionary in its own database, and making and
// connecting to it stays outside the timer. The block around each removes its database before the
// next begins.
void measureImport(const visits::OdczytIcd10 &odczyt, const QString &file)
{
    double raw = 0, write = 0, whole = 0;
    QElapsedTimer timer;
    for (int r = 0; r < importRepeats; ++r) {
        {
            testdb::FreshDatabase database;
            auto c = database.connect();
            Raw bare(*c);
            timer.restart();
            bare.insert(odczyt);
            // Each run adds a third of its time, so the sum ends as the mean.
            raw += double(timer.nsecsElapsed()) / importRepeats;
        }
        {
            testdb::FreshDatabase database;
            auto c = database.connect();
            timer.restart();
            fill(*c, odczyt);
            write += double(timer.nsecsElapsed()) / importRepeats;
        }
        {
            testdb::FreshDatabase database;
            auto c = database.connect();
            timer.restart();
            const visits::WynikImportu w = visits::importuj_icd10(*c, file);
            whole += double(timer.nsecsElapsed()) / importRepeats;
            // The count shows that every line written to the file came back as an entry; a shorter
            // import would look fast for the wrong reason.
            if (!w.udany || w.dodane != entryCount)
                throw std::runtime_error("the import did not add every entry");
        }
    }
    std::printf("importing %d entries into an empty dictionary; mean of %d runs\n", entryCount,
                importRepeats);
    std::printf("  raw inserts, one transaction        %8.1f ms\n", raw / 1e6);
    std::printf("  import of the read entries          %8.1f ms  ratio %.2f (aim <= 1.5)\n", write / 1e6,
                write / raw);
    std::printf("  import from the text file           %8.1f ms  ratio %.2f\n", whole / 1e6, whole / raw);
    std::fflush(stdout);
}

} // namespace

int run(int argc, char **argv);

int main(int argc, char **argv)
{
    return bench::guarded(run, argc, argv);
}

int run(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    core::setProgramFolder(home.path());
    const visits::OdczytIcd10 odczyt = edition();

    const QString file = home.filePath(QStringLiteral("icd10.txt"));
    {
        // The file is closed at the end of this block, so all its text is written out before the
        // import reads it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the edition file");
        for (const auto &p : odczyt.pozycje)
            f.write((p.kod + QLatin1Char('\t') + p.opis + QLatin1Char('\n')).toUtf8());
    }
    measureImport(odczyt, file);

    testdb::FreshDatabase database;
    {
        auto c = database.connect();
        fill(*c, odczyt);
    }
    bench::OpenBaza connected(database.path());
    // Uses the same connection as the window, so both sides work with the same attachment and its
    // caches.
    Raw raw(connected.baza.IB_Baza);
    {
        // The window lives in its own block, so it is destroyed before the raw reader and the
        // connection it depends on.
        visits::TF_rozpoznanie_wizyta okno;
        okno.resize(1000, 700);
        okno.show();
        measureSearch(okno, raw, 0, QStringLiteral("j1"));
        measureSearch(okno, raw, 1, QStringLiteral("zapal"));
        okno.close();
    }
    return 0;
}
