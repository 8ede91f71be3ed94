// The translation tools' plain routines over the IDE's projects and open
// files: find a project by file name, make it active, compile it, read a
// source file's text whether or not it is open in an editor, take a
// project out of the project group.  None raises for a missing project.
#pragma once

#include "translationstudio/Export.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QByteArray>
#include <QString>

// Set while CompileProject runs: the compile writes the resource-string file.
TRANSLATIONSTUDIO_EXPORT extern bool ForceORCGeneration;

// File names compared as the platform does: the extension without regard to
// case, the rest as it is.
TRANSLATIONSTUDIO_EXPORT bool PolyxSameFileName(const QString& A, const QString& B);

// The open project of that file name, or null.
TRANSLATIONSTUDIO_EXPORT IPtr<IOTAProject> ProjectFromName(const QString& Name);
// False (and null) when the IDE services are missing or the name is no open project.
TRANSLATIONSTUDIO_EXPORT bool GetOTAProject(const QString& Name, IPtr<IOTAProject>& Project);
// The main project group; false (and null) when none is open.
TRANSLATIONSTUDIO_EXPORT bool GetOTAProjectGroup(IPtr<IOTAProjectGroup>& Group);
TRANSLATIONSTUDIO_EXPORT bool ActivateProject(const QString& Name);
// Empty when no project is open.
TRANSLATIONSTUDIO_EXPORT QString ActiveProjectName();
// Remembers the active project's name and answers it.
TRANSLATIONSTUDIO_EXPORT QString SaveActiveProject();
// Activates the remembered project, then forgets it.
TRANSLATIONSTUDIO_EXPORT void RestoreActiveProject();
// Activates the project and compiles it (make or build) with background
// compiling off; background compiling is on again afterwards in any case.
// False when the project is not open.
TRANSLATIONSTUDIO_EXPORT bool CompileProject(const QString& Name, bool Make);
// The file's bytes, read in blocks of 20480: the editor's text (UTF-8) when
// the file is open in an editor, else the file on disk, else empty.  Raises
// when the file exists but cannot be read.
TRANSLATIONSTUDIO_EXPORT QByteArray GetSourceBuffer(const QString& FileName);
// Takes the project out of the main project group and closes it.
TRANSLATIONSTUDIO_EXPORT void RemoveProjFromPM(const QString& Name);
TRANSLATIONSTUDIO_EXPORT bool ProjectExistsInProjectGroup(const QString& Name);

// The open document module of that file name, or null.
TRANSLATIONSTUDIO_EXPORT IPtr<TDocumentModule> PolyxFindModule(const QString& Name);
// The open module of that name reloads itself from disk.
TRANSLATIONSTUDIO_EXPORT void ReloadFile(const QString& Name);
// Every open module whose file changed on disk reloads itself; one that
// fails is reported in the message view and the next follows.
TRANSLATIONSTUDIO_EXPORT void ReloadIDEFiles();
// Saves the modified modules; false when one could not be written.
TRANSLATIONSTUDIO_EXPORT bool PolyxSaveModifiedModules();
TRANSLATIONSTUDIO_EXPORT bool CloseAll();
// Whether the host's File | Save All command is enabled: its action, updated
// first, or the menu item itself without one; false without the item.  The
// item, once found, is kept while it lives.
TRANSLATIONSTUDIO_EXPORT bool IsSaveAllEnabled();

namespace PolyxProject {
void finalization();
} // namespace PolyxProject
