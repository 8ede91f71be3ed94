// Object names of the DadoVAD dialects: which parts a name has (catalog,
// schema, base object, object), how each part is quoted, and the encoding
// and decoding of a full name.
//
//   SQLite    schema.object             "…" quotes
//   MySQL     catalog.object            `…` quotes
//   FB        object                    "…" quotes; plain names are upper case
//   PG        catalog.schema.object     "…" quotes; plain names are lower case
//   ODBC      catalog.schema.object     "…" quotes
//
// A part is quoted when it is not a plain identifier of the dialect or is a
// reserved word; a quote inside is doubled.  Encoding takes the parts as
// they are named (unquoted) and leaves out empty ones, so that decoding an
// encoded name gives its parts back.
#pragma once

#include "dadovad/Export.h"
#include "rtl/Exceptions.h"

#include <QString>

// The class library's DadoVAD error.
class DADOVAD_EXPORT EDVException : public Exception {
public:
    using Exception::Exception;
    ~EDVException() override;
    QString ClassName() const override { return QStringLiteral("EDVException"); }
};

enum class TDVDialect { SQLite, MySQL, FB, PG, ODBC, Other };

// The parts of an object name.
enum TDVNamePart : unsigned { npCatalog = 1u << 0, npSchema = 1u << 1, npBaseObject = 1u << 2, npObject = 1u << 3 };
using TDVNameParts = unsigned;

struct DADOVAD_EXPORT TDVParsedName {
    QString Catalog, Schema, BaseObject, Object;
    bool operator==(const TDVParsedName&) const = default;
};

// The parts a full name of the dialect may hold, besides the object.
DADOVAD_EXPORT TDVNameParts DialectNameParts(TDVDialect dialect);
DADOVAD_EXPORT bool DVNameNeedsQuotes(TDVDialect dialect, const QString& part);
DADOVAD_EXPORT QString DVQuoteName(TDVDialect dialect, const QString& part);
// The full name of the parts: each part quoted where the dialect needs it,
// joined by ".".
DADOVAD_EXPORT QString DVEncodeObjectName(TDVDialect dialect, const TDVParsedName& name);
// A full name split at the dots outside quotes, each part unquoted, and
// given to the parts from the right: the object, then the dialect's schema
// and catalog.  Raises EDVException for an empty name or part, an unclosed
// quote, text after a closing quote, or more parts than the dialect has.
DADOVAD_EXPORT TDVParsedName DVDecodeObjectName(TDVDialect dialect, const QString& name);
