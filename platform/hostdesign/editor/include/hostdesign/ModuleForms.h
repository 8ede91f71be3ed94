// The desktop's document modules of packages: the host's list of open
// modules, the module form handlers that reopen them from a desktop, and
// the closed-file list (the Reopen menu).
//
// A package's document module answers IOTAModuleEditors (its file name).
// The host takes it into its open modules when it loads the module's
// editor views (LoadEditorViews) and lets it go when the module closes
// (ModuleClosed); the closed-file type that handles the module then makes
// the record the closed-file list keeps.  A module form handler names the
// module class it handles: the desktop saves each open module with that
// name and, when loaded, asks the handler of that name to open the file.
//
//     gHandler = kx::addModuleFormHandler(IPtr<TModuleFormHandler>(new TMyFormHandler));
//     gClosed = kx::addClosedFileType({"TMyModule", handles, create});
//     LoadEditorViews(module, true, {});        // the module is open
//     ModuleClosed(module);                     // listed under Reopen
//     kx::reopenClosedFile(file);               // opened again
//
// Everything runs on the main thread.
#pragma once

#include "hostdesign/DocumentModules.h"

#include "hostcore/Registrations.h"
#include "rtl/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Reopens modules of one class from a desktop.
class HOSTDESIGN_EXPORT TModuleFormHandler : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    // Whether the module is of the class this handler handles.
    virtual bool HandlesModule(const IPtr<IOTAModuleEditors>& Module) = 0;
    // The name of that class (what the desktop saves with the module).
    virtual QString HandledClassName() = 0;
    // Makes the module of a file (FileSystem: the name of the file system
    // it is read through, empty for the host's default one).
    virtual IPtr<IOTAModuleEditors> CreateModule(const QString& FileName, const QString& FileSystem) = 0;
    // Opens a file the desktop lists; IsProject tells a project file.  Null
    // when the handler opens nothing for it.
    virtual IPtr<IOTAModuleEditors> OpenFile(const QString& FileName, bool IsProject) = 0;
};

// A record of the closed-file list.  What a record keeps beyond the file
// name is its class's own; the base keeps nothing else.
class HOSTDESIGN_EXPORT TClosedFile {
public:
    explicit TClosedFile(const QString& FileName) : FFileName(FileName) {}
    virtual ~TClosedFile();
    QString FileName() const { return FFileName; }
    // The module is closing: the record takes what it keeps of it.
    virtual void Save(const IPtr<IOTAModuleEditors>& Module);
    // The file was opened again: the record gives back what it kept.
    virtual void Restore(const IPtr<IOTAModuleEditors>& Module);

private:
    QString FFileName;
};

// A class of closed-file record, by name: the first registered type whose
// Handles answers yes for a closing module makes its record.
struct TClosedFileType {
    QString Name;
    std::function<bool(const IPtr<IOTAModuleEditors>& Module)> Handles;
    std::function<std::unique_ptr<TClosedFile>(const QString& FileName)> Create;
};

// One entry of the closed-file list: the file and the name of its record's type.
struct TClosedFileEntry {
    QString FileName;
    QString TypeName;
};

// The host loads a module's editor views: the module joins the host's open
// modules (once), and its file leaves the closed-file list.  Existing tells
// a module of a file on disk from a new one; Creator is the creator of a
// new module (null for a file opened).
HOSTDESIGN_EXPORT void LoadEditorViews(const IPtr<IOTAModuleEditors>& Module, bool Existing,
                                       const IPtr<IInterface>& Creator);
// The module closed: it leaves the open modules and, when a closed-file type
// handles it, its record goes to the front of the closed-file list.
// Nothing for a module that is not open.
HOSTDESIGN_EXPORT void ModuleClosed(const IPtr<IOTAModuleEditors>& Module);

namespace kx {
// Registered until the handle goes.  Null handlers are refused (empty handle).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addModuleFormHandler(const IPtr<TModuleFormHandler>& Handler);
// A type's records leave the closed-file list when the type is unregistered.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addClosedFileType(const TClosedFileType& Type);
// The handler that handles the module, or the one that names the class
// (names compared ignoring case); null when none.
HOSTDESIGN_EXPORT IPtr<TModuleFormHandler> moduleFormHandlerFor(const IPtr<IOTAModuleEditors>& Module);
HOSTDESIGN_EXPORT IPtr<TModuleFormHandler> findModuleFormHandler(const QString& ClassName);
// The names of the closed-file types, in the order registered.
HOSTDESIGN_EXPORT QStringList closedFileTypes();

// The open modules of packages, in the order opened.
HOSTDESIGN_EXPORT QList<IPtr<IOTAModuleEditors>> hostOpenModules();
// The closed-file list, most recently closed first; at most
// ClosedFileListLimit entries, one per file (file names compared as the
// system compares them).
inline constexpr int ClosedFileListLimit = 10;
HOSTDESIGN_EXPORT QList<TClosedFileEntry> closedFiles();
HOSTDESIGN_EXPORT void clearClosedFiles();
// Reopens a listed file through the host's file open handlers (shown in
// front); its record then restores what it kept and leaves the list.
// Null, and the entry stays, when the file is not listed or no handler
// opens it; raises what the handler raises.
HOSTDESIGN_EXPORT IPtr<IOTAModuleEditors> reopenClosedFile(const QString& FileName);

// The desktop's modules: saving writes, in the section "Modules", each
// open module that a form handler handles ("File<n>", "Class<n>", n from 0)
// and "Count"; loading asks the handler of each saved class to open its
// file, not as a project.  A file that cannot be opened any more (or whose
// class has no handler now) is passed over; the others are still opened.
// Answer how many modules were saved, or opened.
HOSTDESIGN_EXPORT int saveDesktopModules(const QString& DesktopFile);
HOSTDESIGN_EXPORT int loadDesktopModules(const QString& DesktopFile);
} // namespace kx
