// The file-set and framework syntax of transfer paths, in the "\" form in
// which paths travel to the agent and are stored in profile files:
//   C:\p\*.dll     the DLLs of C:\p
//   C:\p\**\*.dll  those of C:\p and all its subfolders
//   C:\p\**        every file below C:\p
//   C:\p\          every file of C:\p
// and for frameworks "<folder>\<name>" with an optional ",*" or ",*.*"
// (all files of the framework).
#pragma once

#include "remoteagentclient/Export.h"

#include <QJsonArray>
#include <QString>

#include <optional>

namespace RAClientBase {

// True when Path names a set of files: Dir is its folder, IncludeSubDir
// whether subfolders count, FilterList the mask (none for every file).
// A path with no "*" (or only a leading one) that does not end in "\" is
// a plain file: false.
REMOTEAGENTCLIENT_EXPORT bool HasFileFilter(const QString& Path, QString& Dir, bool& IncludeSubDir,
                                            std::optional<QJsonArray>& FilterList);

// Splits a framework path; always true.
REMOTEAGENTCLIENT_EXPORT bool HasFrameworkFilter(const QString& Path, QString& Dir, QString& Name, bool& AllFiles);

} // namespace RAClientBase
