// The SQL root's query texts (see DbSqlQuery.h).
#include "classicdbbrowser/DbSqlQuery.h"

#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/RegExp.h"

#include "rtl/CodePages.h"

namespace DbSql::query {

// jopNone falls to the default and gives an empty word, so the first clause of a chain starts
// without AND or OR.
QString JunctionWord(TJunction junction)
{
    switch (junction) {
    case jopAnd: return QStringLiteral("AND");
    case jopOr: return QStringLiteral("OR");
    default: return QString();
    }
}

QString ConstraintText(TJunction junction, const QString& alias, const Variant& value, const QString& op,
                       const QString& property, TFieldType type, const TValueText& valueText)
{
    // An empty op means the value already carries its own operator text and is written as it
    // stands, with null giving nothing. With an op, the dialect's valueText writes the value, null
    // included.
    const QString written = op.isEmpty() ? (value.isNull() ? QString() : value.toString()) : valueText(type, value);
    // The one call to arg() with five texts fills the places in a single pass, so a "%1" inside a
    // value is not taken for a place.
    return QStringLiteral(" %1 (%2.%3 %4 %5)").arg(JunctionWord(junction), alias, property, op, written);
}

namespace {

QString Aliased(const QString& alias, const QString& column)
{
    // A column that already contains a dot counts as qualified and keeps its own prefix.
    return column.contains(QLatin1Char('.')) ? column : alias + QLatin1Char('.') + column;
}

} // namespace

QString JoinText(TJunction junction, const QString& sourceAlias, const QString& targetColumn,
                 const QString& sourceColumn, const QString& targetAlias)
{
    return QStringLiteral(" %1 (%2 = %3)")
        .arg(JunctionWord(junction), Aliased(sourceAlias, sourceColumn), Aliased(targetAlias, targetColumn));
}

QString ListingQuery(const QString& rootTable, const QList<TListColumn>& columns, const QStringList& conditions)
{
    QStringList tables{rootTable};
    // Gives a table its alias letter by its place in tables, adding it on first use. The empty
    // name stands for the root table, which is always A, and columns joined to the same table
    // share one letter.
    const auto letter = [&](const QString& table) {
        int at = table.isEmpty() ? 0 : int(tables.indexOf(table));
        if (at < 0) {
            at = int(tables.size());
            tables << table;
        }
        return QString(QChar(u'A' + at));
    };
    QStringList lines{QStringLiteral("SELECT")};
    // This loop has to run before FROM is written, because letter() collects the joined tables
    // here.
    for (const TListColumn& column : columns) {
        const QString line = QStringLiteral("%1.%2").arg(letter(column.joinTable), column.column);
        lines << (lines.size() == 1 ? line : QStringLiteral(", ") + line);
    }
    lines << QStringLiteral("FROM");
    for (int i = 0; i < tables.size(); ++i) {
        const QString line = QStringLiteral("%1 %2").arg(tables[i], QString(QChar(u'A' + i)));
        lines << (i == 0 ? line : QStringLiteral(", ") + line);
    }
    // The caller's conditions come first, then one join for each column with a join table. For
    // root T and a column NAME from C with the pair (CID, ID), the lines are SELECT, B.NAME, FROM,
    // T A, ", C B" and a WHERE on (A.CID = B.ID).
    QStringList all = conditions;
    for (const TListColumn& column : columns) {
        if (column.joinTable.isEmpty()) continue;
        QString join;
        for (int i = 0; i < column.joinPairs.size(); ++i)
            join += JoinText(i == 0 ? jopNone : jopAnd, QStringLiteral("A"), column.joinPairs[i].second,
                             column.joinPairs[i].first, letter(column.joinTable));
        all << join;
    }
    for (int i = 0; i < all.size(); ++i)
        lines << (i == 0 ? QStringLiteral("WHERE (%1)") : QStringLiteral("AND (%1)")).arg(all[i]);
    return lines.join(QLatin1Char('\n'));
}

QString IdentityValue(const QString& text, const QString& expression)
{
    RegExp::TRegularExpression re(kx::toAnsi(expression), RegExp::reCaseInsensitive);
    if (!re.Match(kx::toAnsi(text)) || re.MatchCount() <= 1)
        DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("Bad template: ") + expression);
    QString value;
    // The last group is left out: with a MatchCount() of 4, groups 1 and 2 are joined and group 3
    // is dropped.
    for (int i = 1; i <= re.MatchCount() - 2; ++i) value += kx::fromAnsi(re.GetMatch(i));
    return value;
}

QString StripParens(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text without an opening parenthesis comes back untouched, outer blanks included.
    if (!trimmed.startsWith(QLatin1Char('('))) return text;
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

} // namespace DbSql::query
