// The remotable type registry with its built-in type-name table.
#include "soap/InvokeRegistry.h"

#include <QHash>

#include <deque>

namespace soap {

namespace {

// One pairing of a schema type name with a language type. The constructor repeats each row for the
// three schema namespaces.
struct Row {
    const char* xsName;
    const char* langName;
    TTypeKind kind;
    bool remotableXS;
};

// Each xsName stands here once, because the index keeps one record per name and a later row would
// replace an earlier one. A langName may repeat ("long" and "integer" both give Int64), but then
// with the same kind, since typeInfo keeps the kind of its first call.
const Row kBuiltIns[] = {
    {"string", "string", TTypeKind::tkString, false},
    {"normalizedString", "string", TTypeKind::tkString, false},
    {"token", "string", TTypeKind::tkString, false},
    {"language", "string", TTypeKind::tkString, false},
    {"Name", "string", TTypeKind::tkString, false},
    {"NCName", "string", TTypeKind::tkString, false},
    {"ID", "string", TTypeKind::tkString, false},
    {"IDREF", "string", TTypeKind::tkString, false},
    {"ENTITY", "string", TTypeKind::tkString, false},
    {"NMTOKEN", "string", TTypeKind::tkString, false},
    {"anyURI", "string", TTypeKind::tkString, false},
    {"QName", "string", TTypeKind::tkString, false},
    {"NOTATION", "string", TTypeKind::tkString, false},
    {"boolean", "Boolean", TTypeKind::tkOrdinal, false},
    {"byte", "ShortInt", TTypeKind::tkOrdinal, false},
    {"unsignedByte", "Byte", TTypeKind::tkOrdinal, false},
    {"short", "SmallInt", TTypeKind::tkOrdinal, false},
    {"unsignedShort", "Word", TTypeKind::tkOrdinal, false},
    {"int", "Integer", TTypeKind::tkOrdinal, false},
    {"unsignedInt", "Cardinal", TTypeKind::tkOrdinal, false},
    {"long", "Int64", TTypeKind::tkOrdinal, false},
    {"integer", "Int64", TTypeKind::tkOrdinal, false},
    {"negativeInteger", "Int64", TTypeKind::tkOrdinal, false},
    {"nonNegativeInteger", "Int64", TTypeKind::tkOrdinal, false},
    {"positiveInteger", "Int64", TTypeKind::tkOrdinal, false},
    {"nonPositiveInteger", "Int64", TTypeKind::tkOrdinal, false},
    {"unsignedLong", "UInt64", TTypeKind::tkOrdinal, false},
    {"float", "Single", TTypeKind::tkFloat, false},
    {"double", "Double", TTypeKind::tkFloat, false},
    {"base64Binary", "TByteDynArray", TTypeKind::tkArray, false},
    {"IDREFS", "TStringDynArray", TTypeKind::tkArray, false},
    {"ENTITIES", "TStringDynArray", TTypeKind::tkArray, false},
    {"NMTOKENS", "TStringDynArray", TTypeKind::tkArray, false},
    {"decimal", "TXSDecimal", TTypeKind::tkClass, true},
    {"dateTime", "TXSDateTime", TTypeKind::tkClass, true},
    {"date", "TXSDate", TTypeKind::tkClass, true},
    {"time", "TXSTime", TTypeKind::tkClass, true},
    {"duration", "TXSDuration", TTypeKind::tkClass, true},
    {"hexBinary", "TXSHexBinary", TTypeKind::tkClass, true},
    {"gYear", "TXSString", TTypeKind::tkClass, true},
    {"gYearMonth", "TXSString", TTypeKind::tkClass, true},
    {"gMonth", "TXSString", TTypeKind::tkClass, true},
    {"gMonthDay", "TXSString", TTypeKind::tkClass, true},
    {"gDay", "TXSString", TTypeKind::tkClass, true},
    {"anyType", "Variant", TTypeKind::tkVariant, false},
};

// Second choices for names that kBuiltIns already maps. They are entered as alternates and stay
// out of the index, so looking up "int" gives Integer and not TXSInteger.
const Row kAlternates[] = {
    {"string", "TXSString", TTypeKind::tkClass, true},        {"boolean", "TXSBoolean", TTypeKind::tkClass, true},
    {"int", "TXSInteger", TTypeKind::tkClass, true},          {"long", "TXSLong", TTypeKind::tkClass, true},
    {"short", "TXSSmallInt", TTypeKind::tkClass, true},       {"byte", "TXSShortInt", TTypeKind::tkClass, true},
    {"float", "TXSSingle", TTypeKind::tkClass, true},         {"double", "TXSDouble", TTypeKind::tkClass, true},
    {"unsignedInt", "TXSCardinal", TTypeKind::tkClass, true},
};

// The type records live as long as the process (handed out as pointers).
const TTypeInfo* typeInfo(const QString& name, TTypeKind kind)
{
    // A deque keeps the addresses of its elements when it grows at the end; a vector would move
    // them and break the pointers already handed out. As records are shared by name, equal names
    // give equal pointers.
    static std::deque<TTypeInfo> records;
    static QHash<QString, const TTypeInfo*> byName;
    if (const TTypeInfo* t = byName.value(name)) return t;
    records.push_back(TTypeInfo{name, kind});
    byName.insert(name, &records.back());
    return &records.back();
}

} // namespace

// Enters 45 built-in and 9 alternate rows for each of three namespaces, 162 in all, and then the
// attachment class as number 163. The index is filled last, in one pass over the finished list; an
// entry added after that loop would not be found by URIToInfo.
TRemotableClassRegistry::TRemotableClassRegistry()
{
    for (const QString& uri : {SXMLSchemaURI_2001, SXMLSchemaURI_2000_10, SXMLSchemaURI_1999}) {
        for (const Row& r : kBuiltIns)
            entries_ << TRemRegEntry{uri, QString::fromLatin1(r.xsName),
                                     typeInfo(QString::fromLatin1(r.langName), r.kind), r.remotableXS, false};
        for (const Row& r : kAlternates)
            entries_ << TRemRegEntry{uri, QString::fromLatin1(r.xsName),
                                     typeInfo(QString::fromLatin1(r.langName), r.kind), true, true};
    }
    entries_ << TRemRegEntry{SSOAPTypesNamespace, QStringLiteral("TSOAPAttachment"),
                             typeInfo(QStringLiteral("TSOAPAttachment"), TTypeKind::tkClass), false, false};
    // A space occurs neither in a valid URI nor in an XML name, so two different pairs cannot give
    // the same key.
    for (const TRemRegEntry& e : entries_)
        if (!e.IsAlternate) index_.insert(e.URI + QLatin1Char(' ') + e.Name, e.Info);
}

// Needs the exact namespace and name, case included. A pair that is not in the index gives a null
// pointer, which the caller has to test for.
const TTypeInfo* TRemotableClassRegistry::URIToInfo(const QString& uri, const QString& name) const
{
    return index_.value(uri + QLatin1Char(' ') + name);
}

const TRemotableClassRegistry& RemClassRegistry()
{
    // Built on the first call, which C++ guards against several threads entering at once, and
    // constant from then on, so that reading it needs no lock.
    static const TRemotableClassRegistry registry;
    return registry;
}

const QStringList& SerializationOptionNames()
{
    // Built on the first call; later calls return a reference to the same list.
    static const QStringList names{QStringLiteral("soParamHolder"), QStringLiteral("soReserved1"),
                                   QStringLiteral("soInlineArray"), QStringLiteral("soLiteralParam"),
                                   QStringLiteral("soSimpleWrapper")};
    return names;
}

} // namespace soap
