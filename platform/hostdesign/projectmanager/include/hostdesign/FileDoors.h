// What the File menu does with the modules and projects the host has open:
// the document modules of what the module services make from a creator,
// saving every module and project, closing with a question before
// unsaved work goes, and the list of files opened (Reopen).
//
//     auto sink = kx::installCreatedDocumentModules(); // creators give document modules
//     kx::saveAll();                                    // every module and project written
//     kx::closeAllAsking();                             // asks before a modified one goes
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectAPI.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {
// Makes the module services give document modules: every file a creator
// declares (the implementation, the interface, the form) becomes a new
// document module with the creator's text, owned by the creator's project,
// not on disk until saved; the implementation comes to the front.  The
// handle takes the sink away.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installCreatedDocumentModules();
// The form file of a made module: beside the implementation, its base name
// with the active designer type as extension ("Unit1.ofm").
HOSTDESIGN_EXPORT QString createdFormFileName(const CreatedModule& Module);

// The projects of the main project group, in its order.
HOSTDESIGN_EXPORT QList<IPtr<IOTAProject>> openProjects();
// A project whose file is missing or that changed since it was written.
HOSTDESIGN_EXPORT bool projectUnsaved(const IPtr<IOTAProject>& Project);
// Writes the project (its own way when it answers IOTAProjectFileWriter,
// else kx::saveProjectFile); raises what the writing raises.
HOSTDESIGN_EXPORT void saveProject(const IPtr<IOTAProject>& Project);
// Writes every unsaved project; false when one cannot be written (the
// others are still written).
HOSTDESIGN_EXPORT bool saveAllProjects();
// Every modified module, then every unsaved project; false when something
// could not be written.
HOSTDESIGN_EXPORT bool saveAll();
// Whether Save All has anything to write.
HOSTDESIGN_EXPORT bool anythingUnsaved();

// Closes the module; a modified one first asks "Save changes to ...?"
// (Yes saves, No drops the changes, Cancel keeps the module open and
// answers false).
HOSTDESIGN_EXPORT bool closeModuleAsking(const IPtr<TDocumentModule>& Module);
// Closes every module and project, asking as above for each unsaved one;
// false (nothing closed) at the first Cancel; a save that fails raises
// before anything is closed.
HOSTDESIGN_EXPORT bool closeAllAsking();

// The projects a project group file names: the "Include" of each of its
// "Projects" elements ("\\" read as "/"), made absolute against Folder, in
// the order written; raises EFOpenError when Text is no XML document.
HOSTDESIGN_EXPORT QStringList projectGroupMembers(const QByteArray& Text, const QString& Folder);

// The files opened through the File menu, the last first (at most 10, a
// file once).
HOSTDESIGN_EXPORT void noteOpenedFile(const QString& FileName);
HOSTDESIGN_EXPORT QStringList reopenFiles();
HOSTDESIGN_EXPORT void clearReopenFiles();
} // namespace kx
