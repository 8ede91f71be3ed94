// The host's Pascal compiler as a stand-in over our declaration parser: it
// loads units from the folders of a compiler command line and answers the
// symbol slots of `IPascalCompiler`, and the compiler trait through which
// the host hands out one compiler per platform.
//
// What it answers:
// - `LoadUnit` (CommandLine, ProjectText, UnitName): the unit's scope symbol.
//   The unit is looked for as Name".pas", then Name".pp" (as written, then
//   in lower case) in the " -U" folders of the command line, in order.  A
//   source extension on the name is dropped.  Null for a name that is empty
//   or holds a path separator, ".." or a character outside identifiers and
//   dots, and for a unit that is not found or holds no unit.  The project
//   text is not read.  A unit is read again when its file changed; symbols
//   handed out before stay valid while the compiler lives.
// - Unit members: its types (both sections) and routines (declarations and
//   routines without one); type members: fields, methods, properties and
//   nested types with their visibility; routine members: the parameters,
//   instance methods of classes, objects and records first with a hidden
//   "Self" parameter (`sfHidden`).
// - `GetSymbols` (Root, Scope, SymList): Root's members whose visibility
//   bit is in Scope (0: all) into SymList; the count (at most 16,380).
// - `FindSymbol` (Name, Scope, Flags): without regard to case, dotted names
//   part by part; in a type the ancestors are searched after it (unless
//   `fsNoAncestors`); a null scope searches the loaded units and their
//   names.
// - `GetTypeSymbol`: the type of a field, property, parameter, variable or
//   constant with a declared type, and the target of a type alias; types
//   are found in the declaring type and unit, then the units it uses (read
//   from the same folders), then the built-in types of "System".
// - `GetResultType`: a function's result type; `GetTypeCode`: the code of a
//   type, of a typed symbol's type and of a function's result
//   (`tcProcedure` for a procedure); `GetObjectType`: the class, interface
//   or object type of a symbol (with `otAncestor`: that type's ancestor;
//   TObject and IInterface head the trees).
// - `GetSymbolText`: the declaration, the name or the qualified name.
// What it does not: generics, overload resolution (the first match
// answers), conditional compilation (both branches are read), include
// files, constants' values and references.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalCodeInsight.h"

#include <QDateTime>
#include <QHash>

#include <deque>
#include <memory>
#include <mutex>

class ORNITHHOSTCORE_EXPORT TPasSymbolCompiler : public TInterfacedObject, public IPascalCompiler {
public:
    KX_INTERFACES(IPascalCompiler)
    TPasSymbolCompiler();
    ~TPasSymbolCompiler() override;

    PSymbol GetObjectType(PSymbol Symbol, quint16 Flags) override;
    quint32 GetSymbolFlags(PSymbol Symbol) override;
    quint16 GetSymbols(PSymbol Root, quint32 Scope, PSymList SymList) override;
    void GetSymbolText(PSymbol Symbol, QString& Text, quint16 Flags) override;
    PSymbol GetTypeSymbol(PSymbol Symbol) override;
    PSymbol FindSymbol(const char* Name, PSymbol Scope, quint16 Flags) override;
    PSymbol LoadUnit(const QString& CommandLine, const QString& ProjectText, const QString& UnitName) override;
    TTypeCode GetTypeCode(PSymbol Symbol) override;
    PSymbol GetResultType(PSymbol Symbol) override;

    // Code insight is not answered here (the code-insight compiler does).
    void Lock() override { FLock.lock(); }
    void Unlock() override { FLock.unlock(); }
    TKibitzResult DoKibitzCompile(const QString&, int, int) override { return {}; }
    QList<PPasSymbol> ListSymbols(const TKibitzResult&) override { return {}; }

    // The units read so far (scope symbols, in the order read).
    QList<PSymbol> LoadedUnits() const;

protected:
    std::recursive_mutex FLock;

private:
    struct LoadedUnit;
    PSymbol Load(const QStringList& Folders, const QString& UnitName, int Depth);
    PSymbol ResolveType(PSymbol From, const QString& TypeName, int Depth);
    PSymbol ClassTypeOf(PSymbol Symbol);
    TTypeCode CodeOf(PSymbol Type, int Depth);
    PSymbol Builtin(const QString& Name);
    PSymbol NewSymbol();

    std::deque<TSymbol> FSymbols;              // every symbol made, never moved
    QList<std::shared_ptr<LoadedUnit>> FUnits; // newest read of each file last
    QHash<TSymbol*, std::shared_ptr<LoadedUnit>> FUnitOf;
    PSymbol FSystem = nullptr; // the built-in types
};

// The host's compiler trait: the compiler of a platform.
struct ICompilerTrait : IInterface {
    KX_INTERFACE(ICompilerTrait, IInterface, "{2926930F-C072-4827-963D-0AE063881645}");
    virtual IPtr<IInterface> GetCompiler(const QString& Platform) = 0;
};

// One symbol compiler per platform name (compared without regard to case),
// made on first request and kept while the trait lives.
class ORNITHHOSTCORE_EXPORT TPasCompilerTrait : public TInterfacedObject, public ICompilerTrait {
public:
    KX_INTERFACES(ICompilerTrait)
    IPtr<IInterface> GetCompiler(const QString& Platform) override;

private:
    std::mutex FLock;
    QHash<QString, IPtr<IPascalCompiler>> FCompilers;
};

// The host's `Compiler`: the personality's compiler trait asked for the
// platform's compiler, taken as IPascalCompiler; null when the personality
// services, the trait or the compiler are missing.
ORNITHHOSTCORE_EXPORT IPtr<IPascalCompiler> Compiler(const QString& Personality, const QString& Platform);
// Registers a TPasCompilerTrait for the personality with the personality
// services (made when missing); answers it.
ORNITHHOSTCORE_EXPORT IPtr<ICompilerTrait> RegisterPascalCompilerTrait(const QString& Personality);
