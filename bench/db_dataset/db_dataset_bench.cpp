// A data set over a million rows beside the bare Firebird OO API on the same
// data in the same run: the first 50 rows, a full scan, and the memory held.
// Aims: first rows <= 1.1x, full scan <= 1.15x, < 30 MB held for 1M rows.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include "support/rounds.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <firebird/Interface.h>
#include <memory>
#include <unistd.h>

using namespace kalvora::db;
using namespace Firebird;

namespace
{

// A smaller count can be given as the first argument (for a profiler's run).
int totalRows = 1000000;
constexpr int firstRows = 50;
// Reading fifty rows is too short to time well, so one round repeats it 200 times, 10,000 rows in
// all.
constexpr int firstRepeats = 200;
// Both paths read the columns by position, so a change here must be followed in RawReader::read
// and dataSetRead. The order by makes the first fifty rows the same fifty on both sides.
const char *const selectSql = "select id, nazwisko, kwota, data_wizyty from bench order by id";

// The second field of statm is the resident size in pages. With 4096-byte pages, 2,500 pages give
// 10,000 KB. It returns 0 when the file cannot be opened.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// What both paths compute from every row they read, so neither skips work.
struct Sink {
    // Needs 64 bits: the ids 0 to 999,999 add up to 499,999,500,000.
    qint64 ids = 0;
    qint64 chars = 0;
    double amount = 0;
    qint64 days = 0;
};

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble in
// the message buffer. T must be trivially copyable.
template <typename T> T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bare OO API: a statement prepared once, a cursor per read, rows fetched
// into the engine's message and the same fields converted to the same Qt types.
class RawReader
{
public:
    explicit RawReader(Connection &c)
        : m_status(fb_get_master_interface()->getStatus()), m_att(c.requireAttachment())
    {
        // This transaction serves only the prepare. A prepared Firebird statement outlives it, so
        // each read can open a cursor on it in a transaction of its own.
        ITransaction *tra = m_att->startTransaction(&m_status, 0, nullptr);
        // The length 0 tells the engine that the text ends at its null character, and 3 is the SQL
        // dialect.
        m_st = m_att->prepare(&m_status, tra, 0, selectSql, 3, IStatement::PREPARE_PREFETCH_METADATA);
        tra->commit(&m_status);
        m_meta = m_st->getOutputMetadata(&m_status);
        // Room for one row; every fetch overwrites the one before.
        m_buffer.resize(m_meta->getMessageLength(&m_status));
        for (unsigned i = 0; i < 4; ++i) {
            m_off[i] = m_meta->getOffset(&m_status, i);
            m_nul[i] = m_meta->getNullOffset(&m_status, i);
        }
    }
    // The status object goes last because the calls before it still report through it. The
    // attachment is not released here, so the connection has to stay open until the reader is
    // gone.
    ~RawReader()
    {
        m_meta->release();
        m_st->free(&m_status);
        m_status.dispose();
    }

    // A negative limit reads to the end. The limit is tested before the fetch, so 50 asks the
    // engine for exactly 50 rows when there are that many.
    Sink read(int limit)
    {
        ITransaction *tra = m_att->startTransaction(&m_status, 0, nullptr);
        IResultSet *rs = m_st->openCursor(&m_status, tra, nullptr, nullptr, m_meta, 0);
        Sink sink;
        int n = 0;
        while ((limit < 0 || n < limit) && rs->fetchNext(&m_status, m_buffer.data()) == IStatus::RESULT_OK) {
            const unsigned char *b = m_buffer.data();
            sink.ids += load<qint32>(b + m_off[0]);
            // A nonzero indicator means null. The id has no such test because it is the primary
            // key.
            if (!load<short>(b + m_nul[1])) {
                // A varchar in the message is a two-byte length followed by that many bytes of
                // text.
                const unsigned short len = load<unsigned short>(b + m_off[1]);
                sink.chars += kalvora::text::fromWin1250(QByteArrayView(b + m_off[1] + 2, len)).size();
            }
            // numeric(9,2) arrives as an integer count of hundredths: 234525 is 2345.25.
            if (!load<short>(b + m_nul[2]))
                sink.amount += double(load<qint32>(b + m_off[2])) / 100.0;
            // Firebird counts dates from 17 November 1858, which is Julian day 2400001 in Qt. 1
            // January 2015 is stored as 57023 and becomes 2457024.
            if (!load<short>(b + m_nul[3]))
                sink.days += QDate::fromJulianDay(load<qint32>(b + m_off[3]) + 2400001).day();
            ++n;
        }
        rs->close(&m_status);
        tra->commit(&m_status);
        return sink;
    }

private:
    ThrowStatusWrapper m_status;
    IAttachment *m_att;
    IStatement *m_st = nullptr;
    IMessageMetadata *m_meta = nullptr;
    std::vector<unsigned char> m_buffer;
    unsigned m_off[4] = {}, m_nul[4] = {};
};

// An empty set skips the loop and gives zero sums. The set is left open, so the caller decides
// when to close it, and the memory held can still be asked for after a full read.
Sink dataSetRead(DataSet &ds, int limit)
{
    ds.open();
    Sink sink;
    int n = 0;
    for (bool ok = !ds.isEmpty(); ok && (limit < 0 || n < limit); ok = ds.next(), ++n) {
        sink.ids += ds.field(0).toInt();
        sink.chars += ds.field(1).toString().size();
        sink.amount += ds.field(2).toDouble();
        sink.days += ds.field(3).toDate().day();
    }
    return sink;
}

void fill(Connection &c)
{
    Transaction t(c);
    Statement(t, "create table bench (id integer not null primary key, nazwisko varchar(30), "
                 "kwota numeric(9,2), data_wizyty date)")
        .execute();
    // The new table has to be committed before the insert that names it can be prepared.
    t.commit();
    // The loop runs inside the engine, which saves a round trip per row. Row 12345 gets the amount
    // 2345.25 and the date 1,395 days after 1 January 2015.
    Statement block(
        t, "execute block (n integer = :n) as declare i integer = 0; begin "
           "while (i < n) do begin insert into bench values (:i, 'PACJENT ' || mod(:i * 7919, 100000), "
           "mod(:i, 10000) + 0.25, dateadd(mod(:i, 3650) day to date '2015-01-01')); i = i + 1; end end");
    block.param("n").setInt(totalRows);
    block.execute();
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0)
        totalRows = std::atoi(argv[1]);
    // Declared before the connection, so the connection is destroyed before the folder with its
    // database file is removed.
    QTemporaryDir dir;
    Connection c;
    c.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("bench.fdb")));
    // The character set must be WIN1250, since the raw reader decodes the text bytes as such.
    c.setParams({QStringLiteral("USER_NAME=SYSDBA"), QStringLiteral("lc_ctype=WIN1250")});
    c.createDatabase();
    std::printf("filling %d rows...\n", totalRows);
    fill(c);
    // Held by pointer so that it can be destroyed by hand before the connection closes.
    auto rawReader = std::make_unique<RawReader>(c);
    RawReader &raw = *rawReader;
    raw.read(-1); // warm the page cache for both paths
    Transaction t(c);
    std::printf("rows: %d; medians of %d rounds, sides alternating\n", totalRows,
                kalvora::bench::leastRounds);

    {
        DataSet first(t);
        first.setSelectSql(QString::fromLatin1(selectSql));
        const auto m = kalvora::bench::alternate(
            [&] {
                // The commit after every repeat matches the raw side, where each read starts and
                // commits its own transaction.
                for (int i = 0; i < firstRepeats; ++i) {
                    dataSetRead(first, firstRows);
                    t.commit();
                }
            },
            [&] {
                for (int i = 0; i < firstRepeats; ++i)
                    raw.read(firstRows);
            });
        kalvora::bench::printAtMost(
            qPrintable(QStringLiteral("first %1 rows, %2 times").arg(firstRows).arg(firstRepeats)), m, 1.1);
    }

    DataSet ds(t);
    ds.setSelectSql(QString::fromLatin1(selectSql));
    Sink rawSink, setSink;
    const auto scan = kalvora::bench::alternate(
        [&] {
            // Closing and committing are timed here because the raw read does both inside its
            // call.
            setSink = dataSetRead(ds, -1);
            ds.close();
            t.commit();
        },
        [&] { rawSink = raw.read(-1); });
    // The sums come from the last round of each side. If they differ, the paths did not read the
    // same data and the timings mean nothing, so the run fails.
    if (rawSink.ids != setSink.ids || rawSink.chars != setSink.chars || rawSink.days != setSink.days) {
        std::printf("MISMATCH between the two paths\n");
        return 1;
    }
    kalvora::bench::printAtMost("full scan", scan, 1.15);

    // Taken before the set is reopened. The difference covers the whole process, so the aim is
    // judged on the set's own figure instead.
    const long rssBefore = rssKb();
    ds.open();
    const std::size_t openBytes = ds.memoryUsage();
    dataSetRead(ds, -1);
    const long rssAfter = rssKb();
    const double heldMb = double(ds.memoryUsage()) / (1024.0 * 1024.0);
    std::printf(
        "  memory: %.1f KB held just after open; %.1f MB held with all %d rows fetched (aim < 30 MB) %s; "
        "RSS delta %.1f MB\n",
        double(openBytes) / 1024, heldMb, ds.rowCount(), heldMb < 30 ? "met" : "not met",
        double(rssAfter - rssBefore) / 1024.0);
    ds.close();
    t.commit();
    // The raw statement must be freed while the attachment it belongs to is still open.
    rawReader.reset();
    c.close();
    return 0;
}
