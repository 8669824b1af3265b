// Telling a full disk from other failures of the engine, so that the user reads "the disk is full"
// instead of the engine's I/O error alone.
#pragma once

#include <QString>

namespace kalvora::database
{

// Whether the engine's message reports a write that found no room (a full disk or a file-size limit).
bool isDiskFull(const QString &engineMessage);

// The message led by a plain sentence saying the disk in `folder` is full, when it is; otherwise as it is.
QString withDiskFullNotice(const QString &engineMessage, const QString &folder, const QString &whatFailed);

} // namespace kalvora::database
