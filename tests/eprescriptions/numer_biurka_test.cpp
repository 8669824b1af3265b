// The e-prescription document numbers of two desks as two processes on one private server, drawing at
// the same time, some of their transactions rolled back: no number is ever given twice.
#include "database/support/desk_process.h"
#include "database/support/firebird_server.h"
#include "eprescriptions/numer_recepty.h"
#include "platform/db/transaction.h"

#include <QSet>
#include <gtest/gtest.h>

namespace kalvora::eprescriptions
{
namespace
{

using testdb::DeskProcess;

constexpr const char *drugieBiurko = "druga";
constexpr int naBiurko = 300;

// The numbers one desk draws, every third transaction rolled back, as text "n,n,...".
QByteArray losuj(const testdb::FirebirdServer &server, const QString &path)
{
    auto c = server.connect(path);
    c->open();
    QByteArrayList numery;
    for (int i = 0; i < naBiurko; ++i) {
        db::Transaction t(*c);
        t.start();
        numery << QByteArray::number(nastepny_numer_dokumentu(t));
        if (i % 3 == 0)
            t.rollback();
        else
            t.commit();
    }
    return numery.join(',');
}

TEST(NumeryDokumentowBiurek, DwaProcesyNigdyNieDostajaTegoSamegoNumeru)
{
    KALVORA_SERVER_OR_SKIP(server);
    if (DeskProcess::role() == QLatin1String(drugieBiurko)) {
        DeskProcess::signalFromDesk(QStringLiteral("gotowa"));
        ASSERT_TRUE(DeskProcess::waitFromDesk(QStringLiteral("start")));
        DeskProcess::signalFromDesk(QStringLiteral("numery"), losuj(server, DeskProcess::database()));
        return;
    }
    const QString path = server.createDatabase();
    DeskProcess druga(QString::fromLatin1(drugieBiurko), path);
    ASSERT_TRUE(druga.waitFor(QStringLiteral("gotowa"))) << druga.output().toStdString();
    druga.signal(QStringLiteral("start"));
    const QByteArray moje = losuj(server, path);
    ASSERT_TRUE(druga.waitFor(QStringLiteral("numery"))) << druga.output().toStdString();
    ASSERT_TRUE(druga.finish()) << druga.output().toStdString();
    QSet<QByteArray> wszystkie;
    for (const QByteArray &lista : {moje, druga.content(QStringLiteral("numery"))})
        for (const QByteArray &n : lista.split(','))
            wszystkie.insert(n);
    EXPECT_EQ(wszystkie.size(), 2 * naBiurko);
}

} // namespace
} // namespace kalvora::eprescriptions
