// The rules of the SQL server dialects that need no server: how names are
// split, case-converted and quoted, how a column's type text is made from
// catalog codes, how key and index columns are read from catalog values,
// and how DEFAULT, CHECK and WHEN clauses are stripped.  The dialect roots
// apply them to their objects.
#pragma once

#include "classicdbbrowser/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace DbSql::rules {

// A part of a name as written: its text (unquoted) and whether it was in
// double quotes.
struct TNamePart {
    QString text;
    bool quoted = false;
};

// The parts of a name split at dots outside double quotes; a quoted part
// loses its quotes and a doubled quote inside it stands for one.  A quote
// that is never closed fails with "Unterminated quoted name: %s".
CLASSICDBBROWSER_EXPORT QList<TNamePart> SplitParts(const QString& name);

// Which plain identifiers a dialect writes without quotes.
enum class TIdentCase { Upper, Lower };
// Upper: "A" to "Z" then "A" to "Z", "0" to "9" or "_"; Lower likewise in
// lower case.
CLASSICDBBROWSER_EXPORT bool IsPlainIdentifier(const QString& part, TIdentCase identCase);
// The part in double quotes, an inner double quote doubled.
CLASSICDBBROWSER_EXPORT QString QuotePart(const QString& part);
// The part as is when it is a plain identifier, else quoted.
CLASSICDBBROWSER_EXPORT QString QualifyPart(const QString& part, TIdentCase identCase);
// Every part qualified, joined by dots.
CLASSICDBBROWSER_EXPORT QString QualifyParts(const QStringList& parts, TIdentCase identCase);

// Splitting by dialect.  Quillite: unquoted parts upper-cased always;
// Oracle and DB2: unquoted parts upper-cased when the name was typed;
// Informix: when typed, a two-part name's owner lower-cased (upper-cased in
// an ANSI database) unless quoted, and the last part lower-cased always.
CLASSICDBBROWSER_EXPORT QStringList SplitQuillite(const QString& name);
CLASSICDBBROWSER_EXPORT QStringList SplitUpperTyped(const QString& name, bool typed);
CLASSICDBBROWSER_EXPORT QStringList SplitInformix(const QString& name, bool typed, bool ansi);
// Informix names written into text: a two-part name's owner quoted by the
// lower-case rule (upper-case in an ANSI database); the name as it is.
CLASSICDBBROWSER_EXPORT QString QualifyInformix(const QStringList& parts, bool ansi);

// The Quillite physical type of a column or domain.  `typeName` gives the
// text of a type code (the FieldType value list).
struct TQuillitePhysical {
    int code = 0;
    int precision = 0;
    int scale = 0;
    QString text;
};
CLASSICDBBROWSER_EXPORT TQuillitePhysical QuillitePhysicalType(int code, std::optional<int> length,
                                                               std::optional<int> scale,
                                                               std::optional<QString> segmentSize,
                                                               const std::function<QString(int)>& typeName);
// A catalog scale is stored negated.
inline int QuilliteScale(int catalogScale) { return -catalogScale; }

// Oracle: a NUMBER type with its precision ("*" when empty) and scale.
CLASSICDBBROWSER_EXPORT QString OracleTypeText(const QString& type, const QString& precision, const QString& scale);
// SQL Server and Sybase: lengths for codes 37, 39, 45, 47 (1 when null),
// precision and scale for 55, 63, 106, 108 (18 and 0 when null).
CLASSICDBBROWSER_EXPORT QString SqlServerTypeText(const QString& type, int code, std::optional<int> length,
                                                  std::optional<int> precision, std::optional<int> scale);
// Informix, from the column type code and length (0 when null).
CLASSICDBBROWSER_EXPORT QString InformixQualifier(int code);
CLASSICDBBROWSER_EXPORT QString InformixTypeText(const QString& type, int code, int length, bool colminIsMinusOne);
// DB2, from the type's qualified name and catalog values; the schema is
// dropped from the result.
struct TDb2Type {
    QString qualifiedName;
    int typeId = 0;
    QString length;
    QString scale;
    int codePage = 0;
    bool isTypeObject = false;
};
CLASSICDBBROWSER_EXPORT QString Db2TypeText(const TDb2Type& type);

// A key or index column read from catalog values.
struct TKeyColumn {
    int itemNo = 0;
    int colNo = 0;
    QString name;
    QString descending; // "+"/"-" (DB2) or "-1", "0", "1" (Informix)
};
// SQL Server and Sybase: columns 1 to keycnt, each numbered by the key's
// property <prefix><i> (`keyProperty`).
CLASSICDBBROWSER_EXPORT QList<TKeyColumn> SqlServerKeyColumns(int keyCount, const std::function<int(int)>& keyProperty);
// Informix: the values of part1, part2, ... while they exist and are not
// nil: the column's number and its sign as the descending mark.
CLASSICDBBROWSER_EXPORT QList<TKeyColumn> InformixIndexColumns(const QList<int>& parts);
// DB2: COLNAMES holds `count` entries, each "+" or "-" and a name;
// numbered from 0.  An entry without its sign fails with "Syntax error".
CLASSICDBBROWSER_EXPORT QList<TKeyColumn> Db2IndexColumns(const QString& colNames, int count);

// The clauses stripped on loading: group 1 of the pattern matched
// case-insensitively, or the text unchanged when it does not match.
inline const char* const StripCheckPattern = "CHECK\\_*\\((.*)\\)";
inline const char* const StripWhenPattern = "WHEN\\_+\\((.*)\\)";
inline const char* const StripDefaultPattern = "DEFAULT\\_*(.*)";
CLASSICDBBROWSER_EXPORT QString StripClause(const QString& text, const char* pattern);

} // namespace DbSql::rules
