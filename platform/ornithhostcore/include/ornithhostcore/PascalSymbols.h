// The compiler symbols that the host's Pascal compiler stand-in hands out to
// the symbol browser and the coclass experts, and the compiler command
// line's unit-folder entries (" -U" plus a folder, quoted when it needs it).
//
// A symbol (`PSymbol`) is an opaque pointer to a `TSymbol`; the compiler
// that made it owns it and keeps it as long as the compiler lives.
//
// Flags (`GetSymbolFlags`): the low four bits are the symbol's class
// (`TPasSymbolClass` of PascalCodeInsight.h, plus `pscVariable` and
// `pscParameter`); bits 4 to 7 the visibility inside a type (the
// `TPasVisibility` value); then the `sfXxx` bits below.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The classes the code-insight header does not name.
inline constexpr quint32 pscVariable = 7;
inline constexpr quint32 pscParameter = 9;

inline constexpr quint32 sfClassMask = 0x0F;
inline constexpr quint32 sfVisibilityShift = 4;
inline constexpr quint32 sfVisibilityMask = 0xF0;
inline constexpr quint32 sfClassMember = 0x100; // "class procedure", "class var", ...
inline constexpr quint32 sfFunction = 0x200;    // a routine or method with a result
inline constexpr quint32 sfAbstract = 0x400;
inline constexpr quint32 sfVirtual = 0x800;        // virtual, dynamic or override
inline constexpr quint32 sfHidden = 0x2000;        // the implicit Self parameter of a method
inline constexpr quint32 sfInterfacePart = 0x4000; // declared in the unit's interface section
inline constexpr quint32 sfEvent = 0x10000;        // a property whose type is a method pointer ("of object")

// The compiler's type codes.
using TTypeCode = quint8;
enum : TTypeCode {
    tcNone = 0,
    tcInteger = 1,
    tcBoolean = 2,
    tcChar = 3,
    tcEnumeration = 4,
    tcFloat = 5,
    tcString = 6,
    tcSet = 7,
    tcClass = 8,
    tcInterface = 9,
    tcRecord = 10,
    tcArray = 11,
    tcPointer = 12,
    tcProcedure = 13,
    tcVariant = 14,
    tcClassRef = 15,
    tcObject = 16,
    tcCurrency = 17,
    tcInt64 = 18,
    tcWideString = 19
};

// Parameter modes of parameter symbols.
inline constexpr qint16 pmValue = 0;
inline constexpr qint16 pmVar = 16384;
inline constexpr qint16 pmOut = -1;
inline constexpr qint16 pmConst = -16385;

// Scope bits of `GetSymbols`: one bit per visibility (1 << TPasVisibility);
// 0 takes every member.
inline constexpr quint32 ScopeBit(TPasVisibility V) { return 1u << quint32(V); }

// `GetSymbolText` flags.
inline constexpr quint16 stDeclaration = 0; // the declaration as written, blanks folded
inline constexpr quint16 stName = 1;        // the name
inline constexpr quint16 stQualified = 2;   // "Unit.TClass.Member"

// `FindSymbol` flags: 1 looks only in the scope itself, not in a type's ancestors.
inline constexpr quint16 fsNoAncestors = 1;
// `GetObjectType` flags: 1 answers the ancestor of the class type.
inline constexpr quint16 otAncestor = 1;

struct TSymbol {
    quint32 Flags = 0;
    QString Name;
    QString TypeName;      // the declared type (field, property, parameter, alias) or a routine's result
    QString Text;          // the declaration, blanks folded
    qint16 Mode = pmValue; // parameters
    TPasTypeKind Kind = TPasTypeKind::Other; // types
    TTypeCode Code = tcNone;                 // types whose code is known without lookups (built-ins, structured types)
    QStringList Ancestors;                   // types
    TSymbol* Owner = nullptr;
    TSymbol* Unit = nullptr; // the unit symbol that declares it (a unit: itself)
    QList<TSymbol*>
        Members; // a unit's types and routines; a type's fields, methods, properties, nested types; a routine's parameters
    bool FlagsKnown = false; // the flags that need a type lookup (sfEvent) are in
};
using PSymbol = TSymbol*;

inline constexpr int SymListSize = 16380;
using TSymList = std::array<PSymbol, SymListSize>;
using PSymList = TSymList*;

// The folders of the command line's unit-folder entries, in order: " -U"
// followed by the folder, or by a quoted folder ("-U\"/a b/\""; a doubled
// quote inside stands for one).  Other entries are passed over.
ORNITHHOSTCORE_EXPORT QStringList UnitFoldersOfCommandLine(const QString& CommandLine);
// The command line with " -U" and the folder appended; the folder is quoted
// when it holds white space, a quote or a ";", so that
// UnitFoldersOfCommandLine reads it back unchanged.
ORNITHHOSTCORE_EXPORT QString AppendUnitFolder(const QString& CommandLine, const QString& Folder);
