/*
 * Turns names relative to two test data roots into full paths: one root fixed at build time, the
 * other replaceable by an environment variable and allowed to lack the file.
 */
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>

namespace kalvora::test
{

QString sourceFile(const QString &relative)
{
    return QDir(QStringLiteral(KALVORA_SOURCE_DIR "/tests")).filePath(relative);
}

std::optional<QString> sharedFixture(const QString &relative)
{
    QString root = qEnvironmentVariable("KALVORA_SHARED_DIR");
    if (root.isEmpty())
        root = QStringLiteral(KALVORA_SHARED_DIR);
    const QString path = QDir(root).filePath(QStringLiteral("fixtures/") + relative);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

} // namespace kalvora::test
