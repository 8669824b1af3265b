// A program folder with setup.ini and a fresh embedded database holding the few tables the data module
// and the shared routines touch, and the data module Baza configured on it.
#pragma once

#include "../program_folder_fixture.h"
#include "core/baza.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kalvora::test
{

// The tables, views, procedure and generators, in the shapes the program reads them.
QStringList coreSchemaStatements();

class CoreDatabaseTest : public ProgramFolderTest
{
protected:
    std::unique_ptr<core::TBaza> baza;

    void SetUp() override;
    void TearDown() override;

    // Runs statements on a connection of its own and commits them.
    void sql(const QStringList &statements);
    void sql(const QString &statement) { sql(QStringList{statement}); }
    // The first column of the first row of a select on a connection of its own (null when empty).
    QVariant scalar(const QString &select);
    QString databasePath() const;
};

} // namespace kalvora::test
