// The data grid over a million-row data set beside the data set read directly, on the same data in the
// same run: opening and showing the first screen, and walking every row through the grid's model.
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/data_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace kalvora;

namespace
{

// The insert block takes this as its loop bound, so the table holds exactly the IDs 1 to 1000000.
constexpr int totalRows = 1000000;
constexpr int screenRows = 50;
constexpr int repeats = 20;
const auto selectSql = QStringLiteral("SELECT ID, NAZWA, DRUK, DATA FROM POZYCJA ORDER BY ID");

// Takes the second field of statm, the resident size in pages, and turns it into kilobytes: with
// 4096-byte pages the factor is 4, so 2500 pages give 10000. Returns 0 when the file cannot be
// opened.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Runs one statement in a transaction of its own and commits it before returning, so the table
// made by the first call is there for the insert of the second.
void exec(db::Connection &c, const QString &sql)
{
    db::Transaction t(c);
    t.start();
    db::Statement st(t, sql);
    st.execute();
    t.commit();
}

QList<widgets::GridColumn> columns()
{
    using widgets::GridColumn;
    // The order matches selectSql, so an index means the same field in the data set and in the
    // model; the hidden ID still takes index 0, and the screen readers count on DRUK being 2.
    return {GridColumn::text(QStringLiteral("ID"), QStringLiteral("Id")).hidden(),
            GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa")),
            GridColumn::checkBox(QStringLiteral("DRUK"), QStringLiteral("Druk")),
            GridColumn::text(QStringLiteral("DATA"), QStringLiteral("Data"))};
}

// Reads what a screen shows straight from the data set: text of every field of the first rows.
qint64 rawScreen(db::Transaction &t)
{
    db::DataSet ds(t);
    ds.setSelectSql(selectSql);
    ds.open();
    // Rows count from 0, so asking for row 49 brings in the 50 rows read below.
    ds.ensureFetched(screenRows - 1);
    qint64 chars = 0;
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < 4; ++c)
            chars += ds.value(r, c).toString().size();
    return chars;
}

qint64 gridScreen(db::Transaction &t)
{
    // The data set is declared before the grid that gets its address, so it is destroyed after the
    // grid.
    db::DataSet ds(t);
    ds.setSelectSql(selectSql);
    ds.open();
    widgets::DataGrid grid;
    grid.setColumns(columns());
    grid.resize(800, 1200);
    grid.setDataSet(&ds);
    grid.show();
    // Showing only queues much of the work; handling the events here puts layout and painting
    // inside the measured time.
    QApplication::processEvents();
    qint64 chars = 0;
    QAbstractItemModel *m = grid.model();
    for (int r = 0; r < screenRows && r < m->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            chars += m->index(r, c).data(c == 2 ? Qt::CheckStateRole : Qt::DisplayRole).toString().size();
    return chars;
}

// The same reading as gridScreen without a window, so that its ratio to rawScreen shows the cost
// of the model alone.
qint64 modelScreen(db::Transaction &t)
{
    db::DataSet ds(t);
    ds.setSelectSql(selectSql);
    ds.open();
    widgets::GridModel model;
    model.setColumns(columns());
    model.setDataSet(&ds);
    // The model grows by batches; this asks for more until the screen is full or nothing is left
    // to fetch.
    while (model.rowCount() < screenRows && model.canFetchMore({}))
        model.fetchMore({});
    qint64 chars = 0;
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < 4; ++c)
            chars += model.index(r, c).data(c == 2 ? Qt::CheckStateRole : Qt::DisplayRole).toString().size();
    return chars;
}

qint64 rawScan(db::Transaction &t, std::size_t *bytes)
{
    db::DataSet ds(t);
    ds.setSelectSql(selectSql);
    ds.open();
    qint64 chars = 0;
    // ensureFetched turns false one past the last row and so ends the walk; memory is read after
    // that, while the data set still holds what it fetched.
    for (int r = 0; ds.ensureFetched(r); ++r)
        chars += ds.value(r, 1).toString().size();
    *bytes = ds.memoryUsage();
    return chars;
}

qint64 gridScan(db::Transaction &t, long *rssDeltaKb)
{
    // Taken before the data set exists, so the growth covers the rows it keeps as well as the
    // model over them.
    const long before = rssKb();
    db::DataSet ds(t);
    ds.setSelectSql(selectSql);
    ds.open();
    widgets::GridModel model;
    model.setColumns(columns());
    model.setDataSet(&ds);
    qint64 chars = 0;
    for (int r = 0;; ++r) {
        // Row r is read only once the model reports it; reaching the end of the loaded rows
        // triggers the next batch, and a model with no more to fetch ends the loop.
        if (r >= model.rowCount()) {
            if (!model.canFetchMore({}))
                break;
            model.fetchMore({});
        }
        chars += model.index(r, 1).data(Qt::DisplayRole).toString().size();
    }
    *rssDeltaKb = rssKb() - before;
    return chars;
}

template <typename F> double seconds(F &&f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the connection, so the connection is destroyed before the directory holding
    // its database file is removed.
    QTemporaryDir dir;
    db::Connection connection;
    connection.setDatabaseName(dir.filePath(QStringLiteral("bench.fdb")));
    connection.setUserName(QStringLiteral("SYSDBA"));
    connection.createDatabase();
    exec(connection,
         QStringLiteral("CREATE TABLE POZYCJA (ID INTEGER NOT NULL PRIMARY KEY, NAZWA VARCHAR(30), "
                        "DRUK SMALLINT, DATA DATE)"));
    // The loop runs inside the server, which spares a round trip per row. For I = 3 the row is
    // 'NAZWISKO 3', DRUK 1 and DATA 1950-01-04; dates start over every 20000 rows.
    exec(connection, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                    "INSERT INTO POZYCJA VALUES (:I, 'NAZWISKO ' || :I, MOD(:I, 2), "
                                    "DATEADD(MOD(:I, 20000) DAY TO DATE '1950-01-01')); I = I + 1; END END")
                         .arg(totalRows));

    // The readings share this one transaction, so starting and committing it stays out of the
    // times.
    db::Transaction t(connection);
    t.start();
    qint64 rawChars = 0;
    qint64 gridChars = 0;
    // Warm the engine's cache so that neither path pays for the first read from disk.
    rawScreen(t);
    gridScreen(t);
    const double rawOpen = seconds([&] {
        for (int i = 0; i < repeats; ++i)
            rawChars += rawScreen(t);
    });
    qint64 modelChars = 0;
    const double modelOpen = seconds([&] {
        for (int i = 0; i < repeats; ++i)
            modelChars += modelScreen(t);
    });
    const double gridOpen = seconds([&] {
        for (int i = 0; i < repeats; ++i)
            gridChars += gridScreen(t);
    });
    std::size_t dataSetBytes = 0;
    long rssDelta = 0;
    const double rawAll = seconds([&] { rawChars += rawScan(t, &dataSetBytes); });
    const double gridAll = seconds([&] { gridChars += gridScan(t, &rssDelta); });
    t.commit();

    std::printf("rows: %d\n", totalRows);
    // The times are totals over the repeats: 0.5 s over 20 runs prints as 25 ms. A ratio above 1
    // means the model is slower than the data set.
    std::printf("open and read the first %d rows: data set %.2f ms, grid model %.2f ms, ratio %.2f\n",
                screenRows, rawOpen * 1000 / repeats, modelOpen * 1000 / repeats, modelOpen / rawOpen);
    std::printf("open, lay out and paint a grid window of %d rows: %.2f ms\n", screenRows,
                gridOpen * 1000 / repeats);
    std::printf("walk every row: data set %.2f s, grid model %.2f s, ratio %.2f\n", rawAll, gridAll,
                gridAll / rawAll);
    std::printf("data set bytes for all rows: %.1f MB; process growth while the grid walked them: %.1f MB\n",
                double(dataSetBytes) / (1024.0 * 1024.0), double(rssDelta) / 1024.0);
    // Printing the sums keeps the reads in use. They are not meant to be equal: the first and last
    // include a full scan, the middle one only the screens.
    std::printf("(checksums %lld %lld %lld)\n", static_cast<long long>(rawChars),
                static_cast<long long>(modelChars), static_cast<long long>(gridChars));
    return 0;
}
