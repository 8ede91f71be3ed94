// The host's model of a Pascal unit, program or library, read by our
// declaration parser: uses clauses, types (classes, interfaces, records with
// visibility sections, methods, properties, fields and nested types),
// routines with their parameter and result spans, and implementation bodies,
// each with line, column and character-offset positions.  Directives are
// stepped over: both branches of a conditional are read as one text.
#pragma once

#include "ornithhostcore/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TPasPos {
    int Line = 0;          // 1-based; 0 when there is no such place
    int Column = 0;        // 0-based
    qsizetype Offset = -1; // character offset; -1 when there is no such place
    bool IsValid() const { return Offset >= 0; }
    bool operator==(const TPasPos&) const = default;
};

// From the first character of the first token to just past the last one.
struct TPasSpan {
    TPasPos Start;
    TPasPos End;
    bool IsValid() const { return Start.IsValid() && End.IsValid(); }
    bool operator==(const TPasSpan&) const = default;
};

enum class TPasVisibility { Default, StrictPrivate, Private, StrictProtected, Protected, Public, Published, Automated };
enum class TPasRoutineKind { Procedure, Function, Constructor, Destructor, Operator };
enum class TPasTypeKind {
    Class,
    Interface,
    DispInterface,
    Record,
    Object,
    ClassHelper,
    RecordHelper,
    ClassForward,
    InterfaceForward,
    ClassOf,
    Other
};

struct TPasUsedUnit {
    QString Name;   // dotted names kept whole ("System.SysUtils")
    QString InFile; // the "in '...'" text without quotes
    TPasSpan Span;
};
Q_DECLARE_TYPEINFO(TPasUsedUnit, Q_RELOCATABLE_TYPE); // moved, not copied, when a list grows

struct TPasUsesClause {
    TPasSpan Span; // "uses" to the closing ";"
    QList<TPasUsedUnit> Units;
};

struct TPasParam {
    QString Modifier; // "const", "var", "out", "constref" or empty
    QString Name;
    QString Type; // as written, blanks folded
    QString Default;
};
Q_DECLARE_TYPEINFO(TPasParam, Q_RELOCATABLE_TYPE); // moved, not copied, when a list grows

struct TPasRoutine {
    TPasRoutineKind Kind = TPasRoutineKind::Procedure;
    bool IsClassMember = false; // "class procedure" and the like
    QString Name;               // the last part ("Create")
    QString QualifiedName;      // as written ("TShape.Create", "Create" in a class body)
    QString ClassName;          // the qualifier of an implemented method ("TShape", "TOuter.TInner")
    TPasVisibility Visibility = TPasVisibility::Default;
    TPasSpan Span;       // the keyword to the ";" after the last directive
    TPasSpan ParamsSpan; // "(" to ")", invalid without a parameter list
    TPasSpan ResultSpan; // the result type, invalid without one
    QString ResultType;
    QList<TPasParam> Params;
    QStringList Directives; // lower case: "virtual", "overload", "forward", ...
    bool HasBody = false;
    bool InlineCode = false; // an old-style "inline(...)" machine-code body instead
    TPasSpan Body;           // "begin"/"asm" to its "end"
    bool BodyUnterminated = false;
    QList<TPasRoutine> Nested; // routines declared inside this one
};
Q_DECLARE_TYPEINFO(TPasRoutine, Q_RELOCATABLE_TYPE); // moved, not copied, when a list grows

struct TPasProperty {
    QString Name;
    QString Type;
    bool IsClassMember = false;
    TPasVisibility Visibility = TPasVisibility::Default;
    TPasSpan Span;
};
Q_DECLARE_TYPEINFO(TPasProperty, Q_RELOCATABLE_TYPE); // moved, not copied, when a list grows

struct TPasField {
    QString Name;
    QString Type;
    bool IsClassMember = false;
    TPasVisibility Visibility = TPasVisibility::Default;
    TPasSpan Span; // the name
};
Q_DECLARE_TYPEINFO(TPasField, Q_RELOCATABLE_TYPE); // moved, not copied, when a list grows

struct TPasType {
    TPasTypeKind Kind = TPasTypeKind::Other;
    QString Name;
    QStringList Ancestors;                               // the parenthesised list (a helper's "for" type first)
    TPasVisibility Visibility = TPasVisibility::Default; // inside an enclosing type
    TPasSpan Span;                                       // the name to the closing ";"
    bool InImplementation = false;
    bool Unterminated = false; // the body ran to the end of the text
    QList<TPasRoutine> Methods;
    QList<TPasProperty> Properties;
    QList<TPasField> Fields;
    QList<TPasType> NestedTypes;
};
Q_DECLARE_TYPEINFO(TPasType, Q_RELOCATABLE_TYPE); // moved, not copied, when a list grows

enum class TPasModuleKind { Unknown, Unit, Program, Library, Package };

struct ORNITHHOSTCORE_EXPORT TPasUnit {
    TPasModuleKind Kind = TPasModuleKind::Unknown;
    QString Name;
    TPasSpan NameSpan;
    TPasUsesClause InterfaceUses; // a program's or library's clause too
    TPasUsesClause ImplementationUses;
    TPasPos InterfaceStart, ImplementationStart, InitializationStart, FinalizationStart;
    TPasSpan MainBlock;          // a program's or library's "begin" to "end"
    TPasPos EndPos;              // the final "end" (before ".")
    QList<TPasType> Types;       // both sections, in text order
    QList<TPasRoutine> Routines; // both sections: declarations and implementations, in text order
    int UnclosedBlocks = 0;      // blocks that ran to the end of the text

    // The routines of the implementation section whose ClassName is
    // ClassName (without regard to case), and those named Name among them.
    QList<const TPasRoutine*> Implementations(const QString& ClassName, const QString& Name = QString()) const;
    // The first type (nested types included) named Name, or nullptr.
    const TPasType* FindType(const QString& Name) const;
};

// Reads Text as a Pascal module.  Never fails: what cannot be read is
// stepped over; nesting deeper than the parser's bound is skipped whole.
ORNITHHOSTCORE_EXPORT TPasUnit ParsePascalUnit(const QString& Text);
