// The demonstration database: "kalvora --demo-data" fills an empty database with invented patients,
// their visits, diagnoses, drugs, referrals and a prescription pool, so every window can be tried.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;

namespace kalvora::db
{
class Connection;
}

namespace kalvora::demo
{

// How many rows of each kind the fill wrote.
struct ZawartoscDemo {
    int pacjentow = 0;
    int wizyt = 0;
    int rozpoznan = 0;
    int lekow = 0;
    int skierowan = 0;
    int numerowRecept = 0;
};

// The live patients of the database the connection names (opening it when it is closed).
int liczba_pacjentow(db::Connection &baza);

// Fills the open, up-to-date database with `pacjentow` invented patients and the rest, all in one
// transaction: on failure (DbError) nothing is left written. Visits lie in the two years before `dzis`;
// a few of that day stay open. The same seed gives the same data. `postep` hears one line per stage.
ZawartoscDemo wypelnij_baze_demo(db::Connection &baza, const QDate &dzis, int pacjentow = 300,
                                 quint32 ziarno = 20240307,
                                 const std::function<void(const QString &)> &postep = {});

// "kalvora --demo-data": on a program folder without a database, creates it as the first start does
// with the demonstration account "demo" and a random password, both printed; brings the database up
// to date and fills it. A database that already holds patients is refused. 0 filled, 2 refused, 1 failed.
int demoDataHeadless(const QStringList &argumenty, QTextStream &out, QTextStream &err);

// The login of the demonstration account.
inline constexpr const char *loginDemo = "demo";

} // namespace kalvora::demo
