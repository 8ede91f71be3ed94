// The word lists of the runtime.
#include "soap/WordLists.h"

#include <QHash>

namespace soap {

const QStringList& ReservedWords()
{
    static const QStringList words{"and",
                                   "array",
                                   "as",
                                   "asm",
                                   "begin",
                                   "case",
                                   "class",
                                   "const",
                                   "constructor",
                                   "destructor",
                                   "dispinterface",
                                   "div",
                                   "do",
                                   "downto",
                                   "else",
                                   "end",
                                   "except",
                                   "exports",
                                   "file",
                                   "finalization",
                                   "finally",
                                   "for",
                                   "function",
                                   "goto",
                                   "if",
                                   "implementation",
                                   "in",
                                   "inherited",
                                   "initialization",
                                   "inline",
                                   "interface",
                                   "is",
                                   "label",
                                   "library",
                                   "mod",
                                   "nil",
                                   "not",
                                   "object",
                                   "of",
                                   "or",
                                   "out",
                                   "packed",
                                   "procedure",
                                   "program",
                                   "property",
                                   "raise",
                                   "record",
                                   "repeat",
                                   "resourcestring",
                                   "set",
                                   "shl",
                                   "shr",
                                   "string",
                                   "then",
                                   "threadvar",
                                   "to",
                                   "try",
                                   "type",
                                   "unit",
                                   "until",
                                   "uses",
                                   "var",
                                   "while",
                                   "with",
                                   "xor",
                                   "operator",
                                   "strict"};
    return words;
}

const QStringList& Directives()
{
    static const QStringList words{
        "absolute",   "abstract", "assembler", "automated",   "cdecl",    "contains",  "default",   "deprecated",
        "dispid",     "dynamic",  "export",    "external",    "far",      "final",     "forward",   "helper",
        "implements", "index",    "local",     "message",     "name",     "near",      "nodefault", "overload",
        "override",   "package",  "pascal",    "platform",    "private",  "protected", "public",    "published",
        "read",       "readonly", "register",  "reintroduce", "requires", "resident",  "safecall",  "sealed",
        "stdcall",    "stored",   "virtual",   "write"};
    return words;
}

const QStringList& OtherReservedWords()
{
    static const QStringList words{"Result"};
    return words;
}

const QStringList& ScalarArrayTypes()
{
    static const QStringList words{"TBooleanDynArray",   "TByteDynArray",    "TShortIntDynArray", "TSmallIntDynArray",
                                   "TWordDynArray",      "TIntegerDynArray", "TCardinalDynArray", "TInt64DynArray",
                                   "TUInt64DynArray",    "TSingleDynArray",  "TDoubleDynArray",   "TStringDynArray",
                                   "TWideStringDynArray"};
    return words;
}

const QStringList& DynArrayTypes() { return ScalarArrayTypes(); }

QString OtherTypeName(const QString& pascalName)
{
    static const QHash<QString, QString> names{{"string", "UnicodeString"},
                                               {"WideString", "WideString"},
                                               {"Boolean", "bool"},
                                               {"ShortInt", "Int8"},
                                               {"Byte", "Byte"},
                                               {"SmallInt", "short"},
                                               {"Word", "Word"},
                                               {"Integer", "int"},
                                               {"Cardinal", "unsigned int"},
                                               {"Int64", "__int64"},
                                               {"UInt64", "unsigned __int64"},
                                               {"Single", "float"},
                                               {"Double", "double"},
                                               {"Variant", "Variant"}};
    return names.value(pascalName);
}

} // namespace soap
