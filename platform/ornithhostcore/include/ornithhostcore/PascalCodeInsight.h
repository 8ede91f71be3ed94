// The host's code-insight compiler for Pascal, as a stand-in over our
// declaration parser's symbols: it resolves the word at a position of a
// file into a result record (a kind, the symbol when one is known, the
// name) and lists the symbols that match a name.  Symbols carry the host's
// class flags, an owner chain and names in the host's formats.
//
// Symbols of a unit: the unit (class 6), its types (1; nested types are
// owned by their type), fields (2), methods (5) and properties (8) owned
// by their type, and routines (4).  Name formats: 16 "Unit.Routine",
// 32 the unit's name, 36 the dotted full name ("Unit.TShape",
// "Unit.TShape.TInner"; a property's own name), 44 "Unit.Name" of a
// top-level symbol, 128 a member's owner ("Unit.TShape").
//
// The same interface carries the compiler's symbol slots that the symbol
// browser and the coclass experts walk (see PascalSymbols.h and
// PascalSymbolCompiler.h); the code-insight compiler answers them too.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalSymbols.h"

#include "hostdesign/ProjectAPI.h"
#include "rtl/Interfaces.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// Symbol classes (the low four bits of the flags).
enum TPasSymbolClass : quint32 {
    pscType = 1,
    pscField = 2,
    pscConstant = 3,
    pscRoutine = 4,
    pscMethod = 5,
    pscUnit = 6,
    pscProperty = 8
};
// Name formats.
enum TPasNameKind : int { pnkQualified = 16, pnkUnit = 32, pnkFull = 36, pnkDeclared = 44, pnkOwner = 128 };
// Result kinds: nothing there, a symbol, a name several symbols carry, a
// reserved word (the word itself is the keyword), a declaration whose
// symbol is not known yet.
enum TKibitzResultKind : int { krNothing = 1, krSymbol = 2, krAmbiguous = 3, krWord = 10, krDeclaration = 15 };

struct TPasSymbol {
    quint32 Flags = 0;
    QString Name;
    QHash<int, QString> Names;
    std::shared_ptr<TPasSymbol> Owner;
    QString GetName(int Kind) const { return Names.value(Kind); }
};
using PPasSymbol = std::shared_ptr<TPasSymbol>;

struct TKibitzResult {
    int Kind = krNothing;
    PPasSymbol Symbol;
    QString Name; // at most 64 characters
};

struct IPascalCompiler : IInterface {
    KX_INTERFACE(IPascalCompiler, IInterface, "{3A972EC0-9F0E-11D1-A9BF-00A024E3867F}");
    // Symbol slots (PascalSymbolCompiler.h says what each answers).
    virtual PSymbol GetObjectType(PSymbol Symbol, quint16 Flags) = 0;
    virtual quint32 GetSymbolFlags(PSymbol Symbol) = 0;
    virtual quint16 GetSymbols(PSymbol Root, quint32 Scope, PSymList SymList) = 0;
    virtual void GetSymbolText(PSymbol Symbol, QString& Text, quint16 Flags) = 0;
    virtual PSymbol GetTypeSymbol(PSymbol Symbol) = 0;
    // Name: zero-terminated UTF-8.
    virtual PSymbol FindSymbol(const char* Name, PSymbol Scope, quint16 Flags) = 0;
    virtual PSymbol LoadUnit(const QString& CommandLine, const QString& ProjectText, const QString& UnitName) = 0;
    virtual TTypeCode GetTypeCode(PSymbol Symbol) = 0;
    virtual PSymbol GetResultType(PSymbol Symbol) = 0;
    // Code-insight slots.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Line 1-based, Column 1-based as the edit view counts them.
    virtual TKibitzResult DoKibitzCompile(const QString& FileName, int Line, int Column) = 0;
    // The symbols whose name is the result's name.
    virtual QList<PPasSymbol> ListSymbols(const TKibitzResult& Result) = 0;
};

// The project of the main project group that holds the file (it lies in the
// project file's folder or below); null when none does.
ORNITHHOSTCORE_EXPORT IPtr<IOTAProject> FindProject(const QString& FileName);
// The code-insight compiler for a file of a project: it reads the file's
// text from its open editor, else from disk.  Null without a project.
ORNITHHOSTCORE_EXPORT IPtr<IPascalCompiler> GetPascalCompiler(const QString& FileName,
                                                              const IPtr<IOTAProject>& Project);
