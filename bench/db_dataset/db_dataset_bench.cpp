// A data set over a million rows beside the bare Firebird OO API on the same
// data in the same run: the first 50 rows, a full scan, and the memory held.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/win1250.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <firebird/Interface.h>
#include <memory>
#include <unistd.h>

using namespace kalvora::db;
using namespace Firebird;

namespace
{

constexpr int totalRows = 1000000;
constexpr int firstRows = 50;
constexpr int firstRepeats = 200;
const char *const selectSql = "select id, nazwisko, kwota, data_wizyty from bench order by id";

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
    qint64 ids = 0;
    qint64 chars = 0;
    double amount = 0;
    qint64 days = 0;
};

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
        ITransaction *tra = m_att->startTransaction(&m_status, 0, nullptr);
        m_st = m_att->prepare(&m_status, tra, 0, selectSql, 3, IStatement::PREPARE_PREFETCH_METADATA);
        tra->commit(&m_status);
        m_meta = m_st->getOutputMetadata(&m_status);
        m_buffer.resize(m_meta->getMessageLength(&m_status));
        for (unsigned i = 0; i < 4; ++i) {
            m_off[i] = m_meta->getOffset(&m_status, i);
            m_nul[i] = m_meta->getNullOffset(&m_status, i);
        }
    }
    ~RawReader()
    {
        m_meta->release();
        m_st->free(&m_status);
        m_status.dispose();
    }

    Sink read(int limit)
    {
        ITransaction *tra = m_att->startTransaction(&m_status, 0, nullptr);
        IResultSet *rs = m_st->openCursor(&m_status, tra, nullptr, nullptr, m_meta, 0);
        Sink sink;
        int n = 0;
        while ((limit < 0 || n < limit) && rs->fetchNext(&m_status, m_buffer.data()) == IStatus::RESULT_OK) {
            const unsigned char *b = m_buffer.data();
            sink.ids += load<qint32>(b + m_off[0]);
            if (!load<short>(b + m_nul[1])) {
                const unsigned short len = load<unsigned short>(b + m_off[1]);
                sink.chars += kalvora::text::fromWin1250(QByteArrayView(b + m_off[1] + 2, len)).size();
            }
            if (!load<short>(b + m_nul[2]))
                sink.amount += double(load<qint32>(b + m_off[2])) / 100.0;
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
    t.commit();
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
    QTemporaryDir dir;
    Connection c;
    c.setDatabaseName(QDir(dir.path()).filePath(QStringLiteral("bench.fdb")));
    c.setParams({QStringLiteral("USER_NAME=SYSDBA"), QStringLiteral("lc_ctype=WIN1250")});
    c.createDatabase();
    std::printf("filling %d rows...\n", totalRows);
    fill(c);
    auto rawReader = std::make_unique<RawReader>(c);
    RawReader &raw = *rawReader;
    raw.read(-1); // warm the page cache for both paths

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < firstRepeats; ++i)
        raw.read(firstRows);
    const double rawFirst = double(timer.nsecsElapsed());
    Transaction t(c);
    double setFirst = 0;
    {
        DataSet ds(t);
        ds.setSelectSql(QString::fromLatin1(selectSql));
        timer.restart();
        for (int i = 0; i < firstRepeats; ++i) {
            dataSetRead(ds, firstRows);
            t.commit();
        }
        setFirst = double(timer.nsecsElapsed());
    }

    timer.restart();
    const Sink rawSink = raw.read(-1);
    const double rawScan = double(timer.nsecsElapsed());

    const long rssBefore = rssKb();
    DataSet ds(t);
    ds.setSelectSql(QString::fromLatin1(selectSql));
    ds.open();
    const std::size_t openBytes = ds.memoryUsage();
    timer.restart();
    const Sink setSink = dataSetRead(ds, -1);
    const double setScan = double(timer.nsecsElapsed());
    const long rssAfter = rssKb();

    if (rawSink.ids != setSink.ids || rawSink.chars != setSink.chars || rawSink.days != setSink.days) {
        std::printf("MISMATCH between the two paths\n");
        return 1;
    }
    std::printf("rows: %d (data set fetched %d)\n", totalRows, ds.rowCount());
    std::printf("first %d rows, %d times: raw %.2f ms, data set %.2f ms, ratio %.2f (aim <= 1.2)\n",
                firstRows, firstRepeats, rawFirst / 1e6, setFirst / 1e6, setFirst / rawFirst);
    std::printf("full scan: raw %.0f ms, data set %.0f ms, ratio %.2f (aim <= 1.3)\n", rawScan / 1e6,
                setScan / 1e6, setScan / rawScan);
    std::printf("memory: %.1f KB held just after open; %.1f MB held with all rows fetched; RSS delta %.1f MB "
                "(aim < 50 MB)\n",
                double(openBytes) / 1024, double(ds.memoryUsage()) / (1024.0 * 1024.0),
                double(rssAfter - rssBefore) / 1024.0);
    ds.close();
    t.commit();
    rawReader.reset();
    c.close();
    return 0;
}
