// A debugged process's modules (executable and libraries) as the Modules
// view reads them: base address, path, symbol file, compile units with their
// sources, entry points; and the debugger's scope tree of namespaces,
// classes and members.
#pragma once

#include "hostdebugkernel/Export.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TProcess;

struct TModuleEntryPoint {
    QString Name;
    std::uint64_t Address = 0;
};

struct TModuleCompUnit {
    QString Name;      // the unit's name (a source file name for C)
    QStringList Files; // its source files, as the symbols name them
};

// Entry-point sort columns and directions (the module sorts its own list).
enum TOTAEntryPointSortType : std::uint8_t { epsName = 0, epsAddress = 1, epsNone = 255 };
enum TOTAEntryPointSortDirection : std::uint8_t { epsdAscending = 0, epsdDescending = 1 };

class HOSTDEBUGKERNEL_EXPORT TProcessModule {
public:
    TProcessModule() = default;
    virtual ~TProcessModule();
    TProcessModule(const TProcessModule&) = delete;
    TProcessModule& operator=(const TProcessModule&) = delete;

    TProcess* Process = nullptr; // set when the process takes the module
    std::int32_t Id = -1;        // the debugger's number of the module
    QString ModuleName;          // as the debugger names it (may hold a path)
    QString ModulePath;          // the debugger's path of the loaded file
    QString SymbolFileName;      // where its symbols came from; empty without
    std::uint64_t BaseAddress = 0;
    bool Status = false; // symbols loaded (chooses the row's image)
    QList<TModuleCompUnit> CompUnits;
    QList<TModuleEntryPoint> EntryPoints;

    // The source file of a unit's file (the path as found on disk when the
    // unit names it relative to the compile folder; empty for a bad index).
    virtual QString SourceFile(std::int32_t Unit, std::int32_t File) const;
    // Debuggers that read the compile units and entry points on demand
    // fill them here; the views call it before they show the module's
    // details.
    virtual void RefreshSymbolLists() {}
    // Reloading the symbol table from a file the user names.
    virtual bool CanReloadSymbols() const { return false; }
    virtual bool ReloadSymbols(const QString& Path);
    // Sorts EntryPoints by the column and direction.
    void SortEntryPoints(TOTAEntryPointSortType Column, TOTAEntryPointSortDirection Direction);
    // Shows the entry point's address (the host's disassembly view).
    virtual void GotoEntryPoint(std::int32_t Index);
    // Where the last reload and go-to went (for the host's views and tests).
    QString LastReloadPath;
};

// One node of the debugger's scope tree: a namespace or a class with its
// sub-scopes and member lists.  Member kinds are the host's: 2 methods,
// 3 fields, 4 properties, 5 types; classes are kind 1, namespaces kind 0.
class HOSTDEBUGKERNEL_EXPORT TDebugScope {
public:
    explicit TDebugScope(const QString& Name, TDebugScope* Owner = nullptr) : Name(Name), Owner(Owner) {}
    QString Name;
    TDebugScope* Owner;
    bool IsClass = false;
    std::vector<std::unique_ptr<TDebugScope>> Classes;
    std::vector<std::unique_ptr<TDebugScope>> Namespaces;
    QStringList Members[6]; // by kind; 2 to 5 used
    // Where each method (Members[2], same index) is declared, when the
    // debugger knows it: source file and line (1-based).
    QList<QPair<QString, int>> MethodSources;
    TDebugScope* AddClass(const QString& Name);
    TDebugScope* AddNamespace(const QString& Name);
    bool IsBrowsableClass() const { return IsClass; }
    // Asks the host to browse the class / show a member's source (the
    // editor opens the method's source when it is known); recorded.
    void Browse();
    void ShowSourceOfMember(std::int32_t Index);
    QString LastShown;
};
