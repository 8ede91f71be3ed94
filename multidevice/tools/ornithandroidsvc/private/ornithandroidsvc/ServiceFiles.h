// What a built Android service consists of: its library (".so"), its
// archive (".jar"), its project (".oproj") and the unit of its service data
// module, found below a base folder for the add-service wizard's automatic
// search.
#pragma once

#include "ornithandroidsvc/Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace AndroidServiceFiles {

// Appends the full names of the files with Extension (compared without
// regard to case) in Folder and all its subfolders; links to folders are
// not followed, so a link loop ends.  True when Names is not empty.
ORNITHANDROIDSVC_EXPORT bool GetFileNamesFromDir(const QString& Folder, const QString& Extension, QStringList& Names);

// The service a library or archive belongs to: the file's module name with
// one leading "lib" removed ("libcalibrate.so" -> "calibrate").
ORNITHANDROIDSVC_EXPORT QString ServiceNameOf(const QString& Path);

// The unit of the service data module a service project names: the
// "Include" of the last "PQCReference" item whose "DesignClass" is
// TAndroidService or TAndroidIntentService, below ProjectFolder.  Empty
// when the text is not well-formed XML, carries a document type, names no
// such item, or the unit lies outside ProjectFolder and does not exist.
ORNITHANDROIDSVC_EXPORT QString ServicePasFileFromXml(const QByteArray& Data, const QString& ProjectFolder);
// The same for a project file; empty when it cannot be read.
ORNITHANDROIDSVC_EXPORT QString ServicePasFile(const QString& ProjectFile);

struct TServiceFiles {
    QString SOFile, JarFile, ServiceFileName, PasFile;
    bool Found = false;
};

// The automatic search: the first library below BasePath whose service is
// not registered yet (IsRegistered, given the service name; may be empty),
// the archive of the same service (the last one listed wins), the service
// project in BasePath and its data-module unit.  Found when the library,
// the archive and the unit are all known.
ORNITHANDROIDSVC_EXPORT TServiceFiles
FindServiceFiles(const QString& BasePath, const std::function<bool(const QString& ServiceName)>& IsRegistered);

} // namespace AndroidServiceFiles
