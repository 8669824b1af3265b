// The national rules of a prescription document run on the documents the program makes: the published
// schematron compiled once per test process (Saxon-HE, Java), then one run checks a whole set of files.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalvora::test
{

// Why the rules cannot run here (no shared definitions, no Java or no Saxon-HE), or nothing when they can.
std::optional<QString> brak_regul();

// The broken rules of each document (its name → the texts of its failed asserts); an empty list for a
// conforming one. A failure of the run itself fails the current test and gives an empty map.
QMap<QString, QStringList> sprawdz_reguly(const QMap<QString, QByteArray> &dokumenty);

// The published schema folder, or empty when the shared definitions are absent.
QString folder_schematu();

} // namespace kalvora::test

// Skips the current test when the national rules cannot run.
#define KALVORA_REGULY_OR_SKIP()                                                                             \
    if (const auto powod = ::kalvora::test::brak_regul())                                                    \
    GTEST_SKIP() << powod->toStdString()
