// What the importer and its writers ask of the program they run in: the
// program's folder (where the renaming file is looked up first) and whether
// the active project already has a module of a file name (the writers number
// a unit name until it is free).  A program without a project, such as the
// command-line importer, leaves the defaults; the package installs the IDE
// host's answers at its start and takes them away at its end.
#pragma once

#include "webserviceeditors/Export.h"

#include <QString>

struct TImporterHost {
    // The host program's folder.
    QString (*BinDir)() = nullptr;
    // Whether a module of the active project has that file name.
    bool (*FileInProject)(const QString& fileName) = nullptr;
};

// Installs the answers (copied; a null member keeps that default), or with
// null the defaults again; answers the answers installed before.
WEBSERVICEEDITORS_EXPORT TImporterHost SetImporterHost(const TImporterHost* host);
// The installed answer, else the folder of the running program.
WEBSERVICEEDITORS_EXPORT QString ImporterBinDir();
// The installed answer, else false (no project).
WEBSERVICEEDITORS_EXPORT bool ImporterFileInProject(const QString& fileName);
