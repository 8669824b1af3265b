// The exports as an administrator's script runs them: the real program in a child process with no
// display and no platform named, writing the visit histories and the XML files of the configured database.
#include "app/program_process.h"
#include "support/schema_database.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kalvora::test
{
namespace
{

using ExportsProcessTest = SchemaDatabaseTest;

TEST_F(ExportsProcessTest, TheExportsRunWithoutADisplay)
{
    addVisit(addPatient(QStringLiteral("NOWAK"), QStringLiteral("ANNA"), QStringLiteral("75052012346"),
                        QDate(1975, 5, 20)));
    baza->IB_Baza.close();
    const QStringList noDisplay{QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY="),
                                QStringLiteral("WAYLAND_DISPLAY=")};
    const ProgramResult pdf =
        runProgram({QStringLiteral("--home"), home.path(), QStringLiteral("--export-pdf")}, noDisplay);
    ASSERT_TRUE(pdf.finished);
    EXPECT_EQ(pdf.status, QProcess::NormalExit) << pdf.err.toStdString();
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("PDF/NOWAK_ANNA_wizyty.pdf"))));

    const ProgramResult xml = runProgram({QStringLiteral("--home"), home.path(),
                                          QStringLiteral("--export-xml"), file(QStringLiteral("eksport"))},
                                         noDisplay);
    EXPECT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("eksport/ListaPACJENT.xml"))));
}

} // namespace
} // namespace kalvora::test
