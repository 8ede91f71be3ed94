// What the File menu does with the modules and projects the host has open:
// the document modules of what the module services make from a creator,
// saving every module and project, closing with a question before
// unsaved work goes, and the list of files opened (Reopen).
//
//     auto sink = kx::installCreatedDocumentModules(); // creators give document modules
//     kx::saveAll();                                    // every module and project written
//     kx::closeAllAsking();                             // asks before a modified one goes
//
// A form opens in the designer registered for its kind (the extension of
// its form file); Save, Save All and Close write what the designer holds.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectAPI.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct IComponentDesigner;
struct IRoot;

namespace kx {
// Makes the module services give document modules: every file a creator
// declares (the implementation, the interface, the form) becomes a new
// document module with the creator's text (a form creator that gives no
// form file: the empty form of its class), owned by the creator's project,
// not on disk until saved; the implementation comes to the front.  A form
// also opens in the designer of its kind (formDesignerFor), when a package
// registers one.  The handle takes the sink away.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle installCreatedDocumentModules();
// The form file of a made module: beside the implementation, its base name
// with the extension of the form resource its unit names ("{$R *.zuv}",
// "#pragma resource \"*.zuv\""), else the active designer type
// ("Unit1.ofm").
HOSTDESIGN_EXPORT QString createdFormFileName(const CreatedModule& Module);

// ---- forms in their designers ----
// The designer of the form file's kind (its extension); null when no
// package registers one.
HOSTDESIGN_EXPORT IPtr<IComponentDesigner> formDesignerFor(const QString& FormFileName);
// Opens the form file's text in Designer and keeps the root with the
// document module of the file (Module, else the open module of the file,
// else one read from the file that shows no editor): from then on Save,
// Save All and Close write what the designer holds.  SourceModule is what
// the root belongs to (the module made with the unit; null for a form
// opened by itself).  A form opened by itself whose unit (the same name
// with ".pas" or ".cpp") is beside it gets the unit's source module with
// its form editor over the designer (kx::openSourceModule: the module
// handlers hear of it), which closes with the root.  The root of a file
// open in its designer already is shown again.  Raises what reading the file or the form raises (then no
// root is kept).
HOSTDESIGN_EXPORT IPtr<IRoot> openFormInDesigner(const IPtr<IComponentDesigner>& Designer, const QString& FormFileName,
                                                 const IPtr<TDocumentModule>& Module = {},
                                                 const IPtr<IInterface>& SourceModule = {}, bool Show = true);
// The roots open in their designers, in the order opened.
HOSTDESIGN_EXPORT QList<IPtr<IRoot>> designedForms();
// The document module a designed root is kept with; null for another root.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> designedFormModule(IRoot* Root);
// Puts what each designer holds (its root as form text) into the buffer of
// its module once the root differs from what it opened with; a root whose
// module was closed meanwhile closes.  Save, Save All and Close do this
// first.
HOSTDESIGN_EXPORT void takeDesignedForms();
// Closes every designed root (their modules stay).
HOSTDESIGN_EXPORT void closeDesignedForms();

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
