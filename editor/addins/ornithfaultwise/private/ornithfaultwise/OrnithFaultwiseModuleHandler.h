// Live error marks of Pascal modules: an error provider (IOTAModuleErrors)
// attached to every Pascal unit, program or project module the host makes.
// When the host refreshes its error marks it asks the provider for a
// file's errors; the provider asks the module's file symbols
// (IOrnithFileSymbols) for their error source and hands back its errors
// with 0-based columns.  The host's own error source of the module is asked
// first.
//
//     kx::openModule("/src/Main.pas");                    // gets a provider
//     kx::refreshModuleErrorMarks(module.get());         // asks it
#pragma once

#include "ornithfaultwise/Export.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/FaultwiseIntf.h"
#include "hostdesign/ModuleHandlers.h"
#include "hostdesign/ProjectModulesIntf.h"
#include "ornithhostcore/FileSymbols.h"

#include <mutex>

// The gauntlet member (priority 900): a provider for each module that
// qualifies, tested in this order: a document module of a ".pas" file; a
// module one of whose file editors edits a ".pas" file; a Pascal project.
class ORNITHFAULTWISE_EXPORT TOrnithFaultwiseFileGauntletHandlerMember : public TModuleHandlerGauntletMember {
public:
    void AttachHandler(const IPtr<IInterface>& Module) override;
    // Whether a module gets a provider.
    static bool Qualifies(const IPtr<IInterface>& Module);
};

// The error provider of one module.  The module keeps it as a module
// handler (a project as a module notifier) until the module goes; after
// Destroyed it answers every request with no errors.  Every request and
// Destroyed hold the provider's lock, so the provider is never torn down
// while it converts errors.
class ORNITHFAULTWISE_EXPORT TOrnithModuleErrors : public TModuleNotifierObject, public IOTAModuleErrors {
public:
    KX_INTERFACES(IOTAModuleNotifier, IOTAModuleErrors)
    explicit TOrnithModuleErrors(const IPtr<IInterface>& SourceModule);
    // A provider attached to the module as its module handler (a document
    // module, a project's IOTADocumentModule) or its notifier (another
    // IOTAModule).
    static IPtr<TOrnithModuleErrors> Create(const IPtr<IInterface>& SourceModule);
    ~TOrnithModuleErrors() override;

    void Destroyed() override;
    // Never raises: every failure answers no errors.
    TOTAErrors GetErrors(const QString& FileName) override;

private:
    TOTAErrors CollectErrors(const QString& FileName);
    QString RequestFileName(const QString& FileName);

    std::recursive_mutex FLock;
    IPtr<IInterface> FModule;              // the module's ToolsAPI face
    IPtr<IOrnithFileSymbols> FFileSymbols; // fetched on first use
    IPtr<IInterface> FSourceModule;        // the host module
    int FNotifierIndex = -1;               // its notifier index in an IOTAModule
};

namespace OrnithFaultwiseModuleHandler {
// Adds the gauntlet member; finalization takes it out again and takes
// every provider off its module.
ORNITHFAULTWISE_EXPORT void IDERegister();
ORNITHFAULTWISE_EXPORT void finalization();
} // namespace OrnithFaultwiseModuleHandler
