// The host's open document modules: files open in the IDE, each with its
// editor buffer, a modified flag and the file date it was read or written
// with.  The module services find them by file name, save all, close all,
// and a module reloads itself from disk or tells whether its file changed.
// Every module the services make is handed to the module-handler gauntlet
// (ModuleHandlers.h), whose members may add module handlers to it: objects
// the module asks for the interfaces it does not answer itself, and that
// hear Destroyed (IOTANotifier) when the module closes.
//
//     auto m = kx::openModule("/src/Main.pas");  // reads the file into an editor buffer
//     m->Buffer()->SetText("...");               // modified
//     kx::saveAllModules();                      // written, not modified
#pragma once

#include "hostcore/HostEvents.h"
#include "hostcore/Registrations.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Interfaces.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>

class TDocumentModule;

// Interfaces a module answers beyond its own, added by the language
// services of the host: a provider gives the object that answers Iid for
// the module, or null.
using TModuleInterfaceProvider = std::function<IPtr<IInterface>(TDocumentModule* Module, const TGUID& Iid)>;

// A document module's ToolsAPI face: its file and the editors of its
// files.  What it does not answer itself, its module answers.
struct IOTAModuleEditors : IInterface {
    KX_INTERFACE(IOTAModuleEditors, IInterface, "{6B0E2D94-3F1A-4C57-8E26-D94A1B7C3E58}");
    virtual QString GetFileName() = 0;
    virtual int GetModuleFileCount() = 0;
    // Null outside 0 .. count - 1.
    virtual IPtr<IOTASourceEditor> GetModuleFileEditor(int Index) = 0;
    // The editor the module shows now; null when it shows none.
    virtual IPtr<IOTASourceEditor> GetCurrentEditor() = 0;
};

class HOSTDESIGN_EXPORT TDocumentModule : public TInterfacedObject, public IInterface {
public:
    // IInterface, then what the module handlers answer, then what the
    // providers give, each asked in the order added.
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    // Shown false: a module the host keeps without an editor (its buffer is
    // in no editor list and never comes to the front).
    TDocumentModule(const QString& FileName, const QString& Text, const QDateTime& FileDate, bool Shown = true);
    QString FileName() const { return fileName_; }
    bool Shown() const { return shown_; }
    IPtr<TEditBuffer> Buffer() const { return buffer_; }
    // The buffer differs from what was read or last written, or the
    // module was never written (a new module is unsaved work).
    bool Modified() const { return !fileDate_.isValid() || buffer_->Text() != savedText_; }
    // Whether the file on disk changed (or went) since it was read or written.
    bool CheckFileDate() const;
    // Reads the file again into a new buffer; raises EFOpenError when it
    // cannot be read (the module stays as it was).
    void ReloadFile();
    // Writes the buffer (UTF-8, temporary file and rename); raises
    // EFCreateError when it cannot be written.
    void Save();
    // ChangeName: the user would be asked for a new name (this host asks
    // none, the module keeps its name); Force: written also when not
    // modified, else only a modified module is written.
    virtual void Save(bool ChangeName, bool Force);
    // Whether the file may join the host's list of closed files.
    virtual bool CanAddClosedFile() { return true; }
    // Whether a first save asks for the file's name (a module never written).
    virtual bool MustPromptForSaveName() { return !fileDate_.isValid(); }
    // A program (a code updater) changed the module's text.
    virtual void ModuleModified() {}
    // The modules this one belongs to (a project's document module), in the
    // order added; adding one twice keeps one.
    void AddOwnerModule(const IPtr<IInterface>& Owner);
    QList<IPtr<IInterface>> OwnerModules();
    // The file filter the module's file is stored through (empty: the
    // default, UTF-8).
    QString FileFilter() const { return fileFilter_; }
    void SetFileFilter(const QString& Filter) { fileFilter_ = Filter; }
    // The creator the module was made by (kx::createModule); null for a
    // module read from its file.
    IPtr<IInterface> Creator() const { return creator_; }
    void SetCreator(const IPtr<IInterface>& Creator) { creator_ = Creator; }

    // The module's ToolsAPI face (a new object on every call).
    IPtr<IOTAModuleEditors> ModuleInterface();
    // Module handlers: kept until removed or until the module closes (they
    // then hear Destroyed when they answer IOTANotifier).  Adding one
    // twice keeps one.
    void AddModuleHandler(const IPtr<IInterface>& Handler);
    void RemoveModuleHandler(const IPtr<IInterface>& Handler);
    QList<IPtr<IInterface>> ModuleHandlers();
    // The module's own lock (recursive), held by whoever reads or changes
    // what the module's handlers keep.
    std::recursive_mutex& Lock() { return lock_; }
    // The module closes: its handlers hear Destroyed and are let go.
    // Called by the module services when they close it.
    void ModuleClosing();

private:
    friend void closeModuleBuffer(TDocumentModule*);
    std::recursive_mutex lock_;
    QList<IPtr<IInterface>> handlers_;
    QString fileName_;
    IPtr<TEditBuffer> buffer_;
    QString savedText_;
    QDateTime fileDate_;
    QString fileFilter_;
    IPtr<IInterface> creator_;
    bool shown_ = true;
    QList<IPtr<IInterface>> owners_;
};

// What makes the module of a file: its name, text, file date (invalid for
// a file not on disk) and whether the host shows it.
using TDocumentModuleFactory = std::function<IPtr<TDocumentModule>(const QString& FileName, const QString& Text,
                                                                   const QDateTime& FileDate, bool Shown)>;

namespace kx {
// Opens the file (the module that has it open, when there is one); raises
// EFOpenError when it cannot be read.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> openModule(const QString& FileName);
// The same, the module made by Make (a module of another class).
HOSTDESIGN_EXPORT IPtr<TDocumentModule> openModule(const QString& FileName, const TDocumentModuleFactory& Make);
// Adds a module made by the caller to the open modules and hands it to the
// gauntlet; the module of that file open already is answered instead.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> addModule(const IPtr<TDocumentModule>& Module);
// The open module of that file name (exact), or null.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> findModule(const QString& FileName);
HOSTDESIGN_EXPORT QList<IPtr<TDocumentModule>> openModules();
// Saves every modified module (a new one, never written, included); false
// when one cannot be written (the others are still saved).
HOSTDESIGN_EXPORT bool saveAllModules();
// Closes every module with its editor; true.
HOSTDESIGN_EXPORT bool closeAllModules();
// Closes the open module of that file name (exact) with its editor; false
// when none is open.
HOSTDESIGN_EXPORT bool closeModule(const QString& FileName);

// ---- what the module services add -----------------------------------------
// The current module: the open module whose buffer is the editor's top
// buffer; null when the top buffer belongs to no module or none is open.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> currentModule();
// The current source editor: the top buffer's (its module's file name, or
// the buffer's own); null when no editor is open.
HOSTDESIGN_EXPORT IPtr<IOTASourceEditor> currentSourceEditor();
// A new module as a creator makes it (IOTAModuleCreator, Gallery.h: its
// implementation file name and the text of NewImplSource), not on disk
// until saved.  It becomes the current module (the module-activated event
// is sent).  A file of that name open already answers its module.  The
// module keeps its Creator (what made it), which the gauntlet's members
// may ask.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> createModule(const QString& FileName, const QString& Text,
                                                     const IPtr<IInterface>& Creator = {});
// Opens a file (openModule) and shows it: its buffer goes to the top and the
// module-activated event is sent.  Raises what openModule raises.
HOSTDESIGN_EXPORT IPtr<TDocumentModule> showModule(const QString& FileName);
// The module-activated event (the host's EvModuleActivated): another module
// came to the front.
HOSTDESIGN_EXPORT TGuardedEvent<>& moduleActivatedEvent();
// The module-modified event (the host's EvModuleModified): the text of an
// open module changed, by typing or by a program; the argument is the
// module's file name.
HOSTDESIGN_EXPORT TGuardedEvent<const QString&>& moduleModifiedEvent();
// File filters by name: what a buffer's file is read and written through.
// The host knows "Kestrix.FileFilter.UTF8ToUTF8"; FindFileFilter answers
// the name of a known filter, else an empty string.
HOSTDESIGN_EXPORT QString FindFileFilter(const QString& Name);
// Adds a provider of module interfaces; the handle removes it.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addModuleInterfaceProvider(TModuleInterfaceProvider Provider);
} // namespace kx
