// A fresh program folder for each test: setup.ini, siatka.ini and error.txt land in a temporary folder
// and the secrets come from their shipped defaults unless a test sets them.
#pragma once

#include "core/program_folder.h"
#include "core/seams.h"
#include "core/secrets.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kalvora::test
{

class ProgramFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    // No real box ever waits for a person; tests read what was shown here.
    core::ScriptedMessages boxes;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qunsetenv(core::cipherKeyVariable);
        qunsetenv(core::adminPasswordVariable);
        core::setProgramFolder(home.path());
    }
    void TearDown() override { core::setProgramFolder({}); }

    QString file(const QString &name) const { return home.filePath(name); }
    QByteArray bytesOf(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace kalvora::test
