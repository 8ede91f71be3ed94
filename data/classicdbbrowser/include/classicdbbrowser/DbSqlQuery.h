// The texts the SQL root builds from its catalog model: the query that
// lists the objects of a reference (tables lettered A, B, C in order of
// first use), its constraint and join conditions, and the identity value
// taken from the server's identity text.
#pragma once

#include "classicdbbrowser/Export.h"

#include "data/FieldTypes.h"
#include "rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace DbSql::query {

enum TJunction { jopNone, jopAnd, jopOr };
// "", "AND", "OR".
CLASSICDBBROWSER_EXPORT QString JunctionWord(TJunction junction);

// An SQL literal of a value of a field type (the root's ValueText).
using TValueText = std::function<QString(TFieldType type, const Variant& value)>;

// " %s (%s.%s %s %s)": the junction word, the alias letter, the property's
// name, the operator and the value, which becomes the literal of the
// property's type when an operator is given and stays as given otherwise.
CLASSICDBBROWSER_EXPORT QString ConstraintText(TJunction junction, const QString& alias, const Variant& value,
                                               const QString& op, const QString& property, TFieldType type,
                                               const TValueText& valueText);
// " %s (%s = %s)": the junction word, the source column and the target
// column, each behind its alias letter and "." unless it holds a "."
// already.
CLASSICDBBROWSER_EXPORT QString JoinText(TJunction junction, const QString& sourceAlias, const QString& targetColumn,
                                         const QString& sourceColumn, const QString& targetAlias);

// A property with a base column: of the root table, or of a joined table
// with the column pairs that join it (root table's column, joined table's
// column).
struct TListColumn {
    QString column;
    QString joinTable; // empty: the root table
    QList<QPair<QString, QString>> joinPairs;
};

// The query listing the objects of a catalog table: "SELECT" with one line
// per column behind its table's letter (A for the root table, the next
// letter for each further table in order of first use), "FROM" with one
// "%s %s" line per table, then the conditions given and each join
// column's join condition, the first "WHERE (%s)", the others "AND (%s)";
// a line each.
CLASSICDBBROWSER_EXPORT QString ListingQuery(const QString& rootTable, const QList<TListColumn>& columns,
                                             const QStringList& conditions);

// The identity value of a server's identity text: the groups 1 up to the
// last but one of the expression (case-insensitive), which must have more
// than one group and match ("Mapping error" with "Bad template: " and the
// expression otherwise).
CLASSICDBBROWSER_EXPORT QString IdentityValue(const QString& text, const QString& expression);

// A trimmed text that starts with "(" loses its first and last characters
// and is trimmed again.
CLASSICDBBROWSER_EXPORT QString StripParens(const QString& text);

} // namespace DbSql::query
