// The parser's symbols of one Pascal unit as the Code Explorer's nodes read
// them: the unit with its classes, interfaces, routines, other types,
// variables and constants and used units; classes with their ancestor,
// interfaces, fields, methods, properties and nested types, each with its
// visibility code (the `TPasVisibility` value: 0 none given, 1 strict
// private ... 6 published, 7 automated).  Methods of one name form one
// overload list.  A unit symbol owns every symbol of its tree; the display
// reference handed out with it keeps the tree alive.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalUnit.h"

#include "hostdesign/Parsernodes.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Symbols {

using Parsernodes::TBaseSymbol;

class TClassSymbol;

// A routine or method; an overloaded name's first declaration lists them all.
class ORNITHHOSTCORE_EXPORT TProcSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return FHandle; }
    QList<TBaseSymbol*> Overloads() const override;

    TPasRoutineKind Kind = TPasRoutineKind::Procedure;
    bool IsClassMember = false;
    int Visibility = 0;
    QString ClassName;  // the owning class's full name ("TOuter.TInner"); empty for a routine
    QString Params;     // "const A: Integer; B: string", blanks folded
    QString ParamTypes; // the parameter types, lower case, joined by ","
    QString ResultType;
    QStringList Directives;
    QList<TProcSymbol*> OverloadList; // all declarations of the name (this first); one entry when not overloaded
    // The declaration (in the class, or the interface section) and the implementation.
    qsizetype DeclStart = -1, DeclEnd = -1;
    qsizetype ImplStart = -1, ImplEnd = -1; // the header to the body's end; -1 without one
    qsizetype BodyStart = -1;               // "begin"
    qsizetype CodePos = -1;                 // just past "begin"
    QString FHandle;
};

class ORNITHHOSTCORE_EXPORT TVarSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("var:") + Name; }
    QString TypeName;
    int Visibility = 0;
    bool IsConst = false;
};

class ORNITHHOSTCORE_EXPORT TPropertySymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("property:") + Name; }
    QString TypeName;
    int Visibility = 0;
    // The two accessor parts ("read ...", "write ...").
    bool HasRead = false, HasWrite = false;
    qsizetype NameOffset = -1;
};

// A type that is no class or interface (records, enumerations, aliases, ...).
class ORNITHHOSTCORE_EXPORT TTypeSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("type:") + Name; }
    TPasTypeKind Kind = TPasTypeKind::Other;
    int Visibility = 0;
};

class ORNITHHOSTCORE_EXPORT TUsesSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("uses:") + Name; }
};

class ORNITHHOSTCORE_EXPORT TInterfaceSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("interface:") + FullName; }
    QString FullName;
    QString Ancestor; // the declared ancestor text; empty when none
    int Visibility = 0;
    QList<TBaseSymbol*> Properties, Methods;
};

class ORNITHHOSTCORE_EXPORT TClassSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("class:") + FullName; }
    QString FullName;   // "TOuter.TInner"
    QString Ancestor;   // the declared ancestor text; empty when none
    int Visibility = 0; // inside an enclosing class
    TClassSymbol* Outer = nullptr;
    QList<TBaseSymbol*> Interfaces; // implemented interfaces (plain symbols)
    QList<TBaseSymbol*> Fields, Methods, Properties, NestedClasses, NestedInterfaces, NestedTypes;
    qsizetype EndOffset = -1;
};

class ORNITHHOSTCORE_EXPORT TUnitSymbol : public TBaseSymbol {
public:
    using TBaseSymbol::TBaseSymbol;
    QString Handle() const override { return QStringLiteral("unit"); }
    QList<TBaseSymbol*> Classes, Interfaces, Procedures, Types, Variables;
    QList<TBaseSymbol*> InterfaceUses, ImplementationUses;
    TPasUnit Parsed; // what the symbols were read from
    // Every class and interface, nested ones included, and every routine and method.
    QList<TClassSymbol*> AllClasses;
    QList<TProcSymbol*> AllRoutines;

    // Tells this unit from every other of the process.
    const quint64 Serial = NextSerial();
    // A unit made from an older one by moving its symbols' places (the
    // text changed where no symbol is read from): that unit's serial, and
    // its symbols (itself included) to these.  0 for a unit read anew.
    quint64 MovedFrom = 0;
    // A unit made from an older one by building the types an edit reached
    // anew and taking every other symbol over with its place moved: that
    // unit's serial (MovedMap then holds the symbols taken over, the unit
    // itself not among them).  0 otherwise.
    quint64 PartlyFrom = 0;
    // With PartlyFrom: the unit's own symbols of the types built anew
    // (classes, interfaces, other types), each with the older unit's
    // symbol it stands for (same kind, name and handle, in the same
    // place), when they answer one for one (Replaced true).
    std::vector<std::pair<const TBaseSymbol*, TBaseSymbol*>> ReplacedTypes;
    bool Replaced = false;
    // How many symbols were taken over from the older unit (their places
    // moved); 0 for a unit read anew.
    qsizetype TakenOver = 0;
    std::shared_ptr<const Parsernodes::TSymbolMap> MovedMap;
    // Where the variables' and constants' type texts were read, in order;
    // true when reading one ran into a type or routine.
    std::vector<std::pair<qsizetype, qsizetype>> VarTypeRanges;
    bool VarsCrossSpans = false;

    template <class T>
    T* Make(const QString& Name)
    {
        auto s = std::make_unique<T>(Name);
        T* raw = s.get();
        FOwned.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* Adopt(std::unique_ptr<T> Symbol)
    {
        T* raw = Symbol.get();
        FOwned.push_back(std::move(Symbol));
        return raw;
    }
    static quint64 NextSerial();
    // Every symbol of the unit but itself, in the order they were made.
    const std::vector<std::unique_ptr<TBaseSymbol>>& Owned() const { return FOwned; }

private:
    std::vector<std::unique_ptr<TBaseSymbol>> FOwned;
};

// The reference that keeps a unit symbol's tree alive.
class ORNITHHOSTCORE_EXPORT TUnitSymbolRef : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    explicit TUnitSymbolRef(std::unique_ptr<TUnitSymbol> Unit) : FUnit(std::move(Unit)) {}
    TUnitSymbol* Unit() const { return FUnit.get(); }

private:
    std::unique_ptr<TUnitSymbol> FUnit;
};

// The symbols of Text (parsed first).
ORNITHHOSTCORE_EXPORT std::unique_ptr<TUnitSymbol> BuildUnitSymbols(const QString& Text);
// The symbols of a parse of Text.
ORNITHHOSTCORE_EXPORT std::unique_ptr<TUnitSymbol> BuildUnitSymbols(const QString& Text, TPasUnit Parsed);

// A routine's parameter list and result as the method-header routine writes
// them: "(A: Integer; B: string): Boolean;" with "|" marking where the list
// opens and closes ("(|A: Integer; B: string|): Boolean;"); without
// parameters "" or ": Boolean;".
ORNITHHOSTCORE_EXPORT QString MethodHeader(const TProcSymbol& Proc);

} // namespace Symbols
