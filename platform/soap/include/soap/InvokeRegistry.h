// The remotable type registry: the language types the SOAP runtime knows for
// the XML Schema types of the three XML Schema namespaces (1999, 2000/10,
// 2001), the TRemotableXS alternates that carry a nil value, and the
// attachment class.
//
// The built-in type-name table (fixed once; the writers' output rests on it):
//
//   XML Schema type                       language type       kind
//   string, normalizedString, token,      string              string
//     language, Name, NCName, ID, IDREF,
//     ENTITY, NMTOKEN, anyURI, QName,
//     NOTATION
//   boolean                               Boolean             ordinal
//   byte                                  ShortInt            ordinal
//   unsignedByte                          Byte                ordinal
//   short                                 SmallInt            ordinal
//   unsignedShort                         Word                ordinal
//   int                                   Integer             ordinal
//   unsignedInt                           Cardinal            ordinal
//   long, integer, negativeInteger,       Int64               ordinal
//     nonNegativeInteger, positiveInteger,
//     nonPositiveInteger
//   unsignedLong                          UInt64              ordinal
//   float                                 Single              float
//   double                                Double              float
//   base64Binary                          TByteDynArray       array
//   IDREFS, ENTITIES, NMTOKENS            TStringDynArray     array
//   decimal                               TXSDecimal          class (TRemotableXS)
//   dateTime                              TXSDateTime         class (TRemotableXS)
//   date                                  TXSDate             class (TRemotableXS)
//   time                                  TXSTime             class (TRemotableXS)
//   duration                              TXSDuration         class (TRemotableXS)
//   hexBinary                             TXSHexBinary        class (TRemotableXS)
//   gYear, gYearMonth, gMonth, gMonthDay, TXSString           class (TRemotableXS)
//     gDay
//   anyType                               Variant             variant
//
// Alternates (a second entry for the same name, a TRemotableXS class flagged
// as the nillable form of a simple type): string TXSString, boolean
// TXSBoolean, int TXSInteger, long TXSLong, short TXSSmallInt, byte
// TXSShortInt, float TXSSingle, double TXSDouble, unsignedInt TXSCardinal.
// TSOAPAttachment is registered under SSOAPTypesNamespace.
#pragma once

#include "soap/Export.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace soap {

enum class TTypeKind { tkString, tkOrdinal, tkFloat, tkArray, tkClass, tkVariant };

// The run-time type information of a registered type.
struct TTypeInfo {
    QString Name;
    TTypeKind Kind;
};

inline const QString SXMLSchemaURI_1999 = QStringLiteral("http://www.w3.org/1999/XMLSchema");
inline const QString SXMLSchemaURI_2000_10 = QStringLiteral("http://www.w3.org/2000/10/XMLSchema");
inline const QString SXMLSchemaURI_2001 = QStringLiteral("http://www.w3.org/2001/XMLSchema");
// The runtime's own types namespace (the attachment class).
inline const QString SSOAPTypesNamespace = QStringLiteral("urn:kx-soap-runtime-types");

struct TRemRegEntry {
    QString URI;
    QString Name;
    const TTypeInfo* Info = nullptr;
    bool DerivesFromRemotableXS = false;
    // The entry is the nillable alternate of a simple type.
    bool IsAlternate = false;
};

class SOAP_EXPORT TRemotableClassRegistry {
public:
    TRemotableClassRegistry();
    // The first entry of that namespace and name (not an alternate); null when none.
    const TTypeInfo* URIToInfo(const QString& uri, const QString& name) const;
    bool IsClass(const TTypeInfo* info) const { return info && info->Kind == TTypeKind::tkClass; }
    const QList<TRemRegEntry>& URIMap() const { return entries_; }

private:
    QList<TRemRegEntry> entries_;
    QHash<QString, const TTypeInfo*> index_; // "uri name" of the entries that are no alternates
};

SOAP_EXPORT const TRemotableClassRegistry& RemClassRegistry();

// The names of the serialization options by ordinal, as the writers print
// them (the runtime's own names): 0 the wrapper holds the parameters of a
// literal operation, 1 (unused by the importer), 2 inline array, 3 literal
// parameter, 4 wrapper of a simple type.
SOAP_EXPORT const QStringList& SerializationOptionNames();

} // namespace soap
