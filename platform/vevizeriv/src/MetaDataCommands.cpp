// The "Rud.MetaData" commands of a connection, read from each engine's own
// catalog.
#include "Backend.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/SqlExpr.h"

#include <QRegularExpression>

namespace {

using vevizeriv::QueryRows;

// The noreturn mark tells the compiler that control does not continue past a call.
[[noreturn]] void refuse(const QString& message) { throw TVEVizerivError(TVEVizerivErrorCodes::Failed, message); }

// The words of a command: split at blanks outside the dialect's quotes.
QStringList words(const QString& text, QChar open, QChar close)
{
    QStringList out;
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The quotes stay in the word, since nameParts needs them later to tell a dot inside a
        // name from a separator. GetIndexColumns "my table" "ix" gives three words, the last two
        // still quoted. A quote that is never closed takes in the rest of the text.
        if (quoted) {
            word += c;
            if (c == close) {
                // A doubled closing quote stands for one quote character within the name. Both are
                // copied and the second is skipped by the index, so the word stays quoted.
                if (i + 1 < text.size() && text[i + 1] == close) word += text[++i];
                else quoted = false;
            }
        } else if (c == open) {
            quoted = true;
            word += c;
        } else if (c.isSpace()) {
            // Runs of blanks and blanks at the start make no empty words, so the word count can be
            // relied on to check a command's arguments.
            if (!word.isEmpty()) out << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) out << word;
    return out;
}

// The parts of a name split at the dots outside quotes, each unquoted.
QStringList nameParts(const QString& name, QChar open, QChar close)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (quoted) {
            if (c == close) {
                // Here a doubled quote is reduced to one, as the result is the plain name: "a""b"
                // becomes a"b. A dot inside quotes is kept, so "a.b".c gives the two parts a.b and
                // c.
                if (i + 1 < name.size() && name[i + 1] == close) part += name[++i];
                else quoted = false;
            } else {
                part += c;
            }
        } else if (c == open) {
            quoted = true;
        } else if (c == u'.') {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part is added even when it is empty, so the list has at least one element and
    // last() can be used on it.
    parts << part;
    return parts;
}

TFieldDef field(const char* name, TFieldType type)
{
    // Text fields get a size of 128; the other types take no size and get 0.
    return TFieldDef(QString::fromLatin1(name), type, type == ftWideString ? 128 : 0);
}

// "NUMERIC(10,2)": the type's name and its size.
void splitType(const QString& declared, QString& name, int& precision, int& scale)
{
    static const QRegularExpression sized(
        QStringLiteral("^\\s*([^(]*?)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)\\s*$"));
    const QRegularExpressionMatch m = sized.match(declared);
    // NUMERIC(10,2) gives NUMERIC, 10 and 2. For VARCHAR(40) the second number is not captured,
    // and its empty text converts to 0, so the scale is 0. A declaration without a size, such as
    // DOUBLE PRECISION, goes to the else branch and keeps its whole trimmed text.
    if (m.hasMatch()) {
        name = m.captured(1);
        precision = m.captured(2).toInt();
        scale = m.captured(3).toInt();
    } else {
        name = declared.trimmed();
        precision = scale = 0;
    }
}

// Firebird's field type and subtype as the type's name.
QString firebirdType(int type, int subType)
{
    switch (type) {
    case 7:
    case 8:
    case 16:
        // The exact numeric types are stored as scaled integers, and only the subtype tells them
        // apart. Type 8 with subtype 1 is NUMERIC, while the same type with subtype 0 is INTEGER.
        if (subType == 1) return QStringLiteral("NUMERIC");
        if (subType == 2) return QStringLiteral("DECIMAL");
        return type == 7   ? QStringLiteral("SMALLINT")
               : type == 8 ? QStringLiteral("INTEGER")
                           : QStringLiteral("BIGINT");
    case 10:
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 14: return QStringLiteral("CHAR");
    case 37: return QStringLiteral("VARCHAR");
    case 261: return QStringLiteral("BLOB");
    case 23: return QStringLiteral("BOOLEAN");
    default: return QStringLiteral("UNKNOWN");
    }
}

std::unique_ptr<TDataSet> opened(QueryRows rows)
{
    auto data = std::make_unique<vevizeriv::RowsDataSet>(std::move(rows));
    // The data set is opened here, so callers can start with First() straight away.
    data->Open();
    return data;
}

} // namespace

std::unique_ptr<TDataSet> TSQLConnection::ExecuteMetaData(const QString& command)
{
    const TDatabaseMetaData meta = MetaData();
    const TVEVizerivDialect d = meta.Dialect;
    // Words are split with the connection's own quote characters, so a caller has to quote names
    // by the same metadata.
    const QStringList w = words(command, meta.QuoteStart, meta.QuoteEnd);
    // For an empty command value(0) gives an empty string, where indexing would fail; the command
    // is then refused as unknown.
    const QString verb = w.value(0);
    QueryRows out;
    // The rows of a catalog query with its values bound in order.
    const auto query = [this](const QString& sql, const QVariantList& binds) {
        TParams params;
        // Values are bound as text, in the order of the question marks in the SQL. The list must
        // therefore follow the statement exactly, also where a value appears in only one of the
        // dialects.
        for (const QVariant& v : binds)
            params.CreateParam(ftWideString, QString(), ptInput)->SetValue(Variant(v.toString()));
        QueryRows rows;
        // Without values a null pointer is passed and not an empty parameter list.
        backend().execute(sql, binds.isEmpty() ? nullptr : &params, &rows);
        return rows.rows;
    };
    const auto typeCode = [d](const QString& typeName) {
        // The name must match in full, apart from case. A SQLite column declared as VARCHAR(40)
        // arrives here as VARCHAR, which is not in SQLite's list, and gets code 0.
        for (const TVEVizerivDataType& t : DialectDataTypes(d)) {
            if (t.Name.compare(typeName, Qt::CaseInsensitive) == 0) return t.Code;
        }
        return 0;
    };

    // This command is answered from the fixed type lists without asking the database. It stands
    // before the dialect check below, so it works on every connection.
    if (verb.compare(QLatin1String("GetDataTypes"), Qt::CaseInsensitive) == 0 && w.size() == 1) {
        out.fields = {field("TypeName", ftWideString),   field("RudDataType", ftInteger),
                      field("IsFixedLength", ftBoolean), field("IsLong", ftBoolean),
                      field("IsUnicode", ftBoolean),     field("IsUnsigned", ftBoolean)};
        for (const TVEVizerivDataType& t : DialectDataTypes(d))
            out.rows.push_back({Variant(t.Name), Variant(t.Code), Variant(t.FixedLength), Variant(t.Long),
                                Variant(t.Unicode), Variant(t.Unsigned)});
        return opened(std::move(out));
    }

    // The number of words is part of the test: a command with a missing or extra argument matches
    // none of the three and is refused as unknown.
    const bool columns = verb.compare(QLatin1String("GetColumns"), Qt::CaseInsensitive) == 0 && w.size() == 2;
    const bool indexes = verb.compare(QLatin1String("GetIndexes"), Qt::CaseInsensitive) == 0 && w.size() == 2;
    const bool indexColumns = verb.compare(QLatin1String("GetIndexColumns"), Qt::CaseInsensitive) == 0 && w.size() == 3;
    if (!columns && !indexes && !indexColumns) refuse(QStringLiteral("Unknown metadata command \"%1\"").arg(command));
    // The branches below treat whatever is neither SQLite nor MySQL as Firebird, so other dialects
    // have to be turned away here.
    if (d != TVEVizerivDialect::Sqlite && d != TVEVizerivDialect::MySQL && d != TVEVizerivDialect::Firebird)
        refuse(QStringLiteral("The metadata command \"%1\" is not available on this connection").arg(verb));
    const QStringList parts = nameParts(w[1], meta.QuoteStart, meta.QuoteEnd);
    const QString table = parts.last();
    // The name is read from its end: a.b.c gives table c and schema b, and anything further to the
    // left is ignored.
    const QString schema = parts.size() > 1 ? parts[parts.size() - 2] : QString();
    const QString index = indexColumns ? nameParts(w[2], meta.QuoteStart, meta.QuoteEnd).last() : QString();
    // SQLite's own database is called main, so it is used when no schema was typed.
    const QString sqliteSchema = schema.isEmpty() ? QStringLiteral("main") : schema;
    // Every column and index row starts with these three values, and the field lists below must
    // begin with the same three. The catalog is left empty and the schema is reported as typed, so
    // it stays empty even where main or the current database was used.
    const QList<Variant> base = {Variant(QString()), Variant(schema), Variant(table)};
    const auto row = [&base](std::initializer_list<Variant> values) {
        std::vector<Variant> r(base.begin(), base.end());
        r.insert(r.end(), values);
        return r;
    };

    if (columns) {
        out.fields = {field("CatalogName", ftWideString), field("SchemaName", ftWideString),
                      field("TableName", ftWideString),   field("ColumnName", ftWideString),
                      field("Ordinal", ftInteger),        field("TypeName", ftWideString),
                      field("RudDataType", ftInteger),    field("Precision", ftInteger),
                      field("Scale", ftInteger),          field("IsNullable", ftBoolean)};
        std::vector<std::vector<Variant>> rows;
        if (d == TVEVizerivDialect::Sqlite) {
            // The notnull flag is turned round to give IsNullable. SQLite counts cid from 0, so 1
            // is added to make the first column's ordinal 1, as with the other engines.
            for (const auto& r :
                 query(QStringLiteral("SELECT name, type, \"notnull\", cid FROM pragma_table_info(?, ?) "
                                      "ORDER BY cid"),
                       {table, sqliteSchema})) {
                QString name;
                int precision = 0, scale = 0;
                splitType(r[1].toString(), name, precision, scale);
                out.rows.push_back(row({r[0], Variant(r[3].toInteger() + 1), Variant(name), Variant(typeCode(name)),
                                        Variant(precision), Variant(scale), Variant(r[2].toInteger() == 0)}));
            }
        } else if (d == TVEVizerivDialect::MySQL) {
            // An empty schema becomes NULL through NULLIF, and COALESCE then picks the current
            // database. The precision is the character length for text and the numeric precision
            // for numbers: varchar(40) gives 40, decimal(10,2) gives 10 with scale 2, and a date
            // gives 0.
            for (const auto& r :
                 query(QStringLiteral("SELECT column_name, ordinal_position, data_type, "
                                      "COALESCE(character_maximum_length, numeric_precision, 0), "
                                      "COALESCE(numeric_scale, 0), is_nullable = 'YES' FROM information_schema.columns "
                                      "WHERE table_schema = COALESCE(NULLIF(?, ''), DATABASE()) AND table_name = ? "
                                      "ORDER BY ordinal_position"),
                       {schema, table}))
                out.rows.push_back(
                    row({r[0], Variant(r[1].toInteger()), r[2], Variant(typeCode(r[2].toString())),
                         Variant(r[3].toInteger()), Variant(r[4].toInteger()), Variant(r[5].toInteger() != 0)}));
        } else {
            // Firebird pads catalog names with blanks, hence the TRIM, and stores the scale as a
            // negative number, so a stored -2 is reported as 2. The not-null flag is taken from
            // the column first and from its domain if the column has none. The table name is
            // compared as given, without folding its case, and the schema plays no part.
            for (const auto& r :
                 query(QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), rf.RDB$FIELD_POSITION + 1, f.RDB$FIELD_TYPE, "
                                      "COALESCE(f.RDB$FIELD_SUB_TYPE, 0), "
                                      "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_PRECISION, 0), "
                                      "-COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
                                      "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
                                      "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                      "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"),
                       {table})) {
                // The numeric codes are turned into a name first, because typeCode searches by
                // name.
                const QString type = firebirdType(r[2].toInteger(), r[3].toInteger());
                out.rows.push_back(
                    row({r[0], Variant(r[1].toInteger()), Variant(type), Variant(typeCode(type)),
                         Variant(r[4].toInteger()), Variant(r[5].toInteger()), Variant(r[6].toInteger() == 0)}));
            }
        }
        return opened(std::move(out));
    }

    // (index, unique, primary) of each index, or (column, ordinal) of one.
    std::vector<std::vector<Variant>> found;
    bool sqliteRowId = false;
    if (d == TVEVizerivDialect::Sqlite) {
        // A SQLite table whose primary key is its row id has no entry for that key in the index
        // list. The key columns are therefore read separately, to notice a key that no listed
        // index covers.
        const auto pkColumns =
            query(QStringLiteral("SELECT name, pk FROM pragma_table_info(?, ?) WHERE pk > 0 ORDER BY pk"),
                  {table, sqliteSchema});
        const auto listed = query(QStringLiteral("SELECT name, \"unique\", origin = 'pk' FROM pragma_index_list(?, ?) "
                                                 "ORDER BY name"),
                                  {table, sqliteSchema});
        bool pkIndexed = false;
        for (const auto& r : listed) pkIndexed = pkIndexed || r[2].toInteger() != 0;
        // True when the table has a primary key but no index made for it. A table with id INTEGER
        // PRIMARY KEY is such a case: one key column, no index with origin pk.
        sqliteRowId = !pkColumns.empty() && !pkIndexed;
        const QString rowIdIndex = QStringLiteral("PK_") + table;
        if (indexes) {
            // The key is presented as an index of its own, unique and primary. For a table Orders
            // it is named PK_Orders, and the same name is accepted again when its columns are
            // asked for.
            if (sqliteRowId) found.push_back({Variant(rowIdIndex), Variant(1), Variant(1)});
            found.insert(found.end(), listed.begin(), listed.end());
        } else if (sqliteRowId && index == rowIdIndex) {
            // These rows already have the needed form of column and ordinal, since pk counts the
            // key's columns from 1.
            found = pkColumns;
        } else {
            // The index is found by its name and schema alone, and seqno starts at 0, so 1 is
            // added to match the other ordinals.
            found = query(QStringLiteral("SELECT name, seqno + 1 FROM pragma_index_info(?, ?) ORDER BY seqno"),
                          {index, sqliteSchema});
        }
    } else if (d == TVEVizerivDialect::MySQL) {
        // The statistics table has one row for each column of an index, so the rows are grouped to
        // give one per index, and non_unique = 0 means unique. MySQL names the primary key's index
        // PRIMARY. Index names are unique only within a table there, so the column query has to
        // filter by table as well.
        found = indexes ? query(QStringLiteral("SELECT index_name, MIN(non_unique) = 0, index_name = 'PRIMARY' "
                                               "FROM information_schema.statistics "
                                               "WHERE table_schema = COALESCE(NULLIF(?, ''), DATABASE()) "
                                               "AND table_name = ? GROUP BY index_name ORDER BY index_name"),
                                {schema, table})
                        : query(QStringLiteral("SELECT column_name, seq_in_index FROM information_schema.statistics "
                                               "WHERE table_schema = COALESCE(NULLIF(?, ''), DATABASE()) "
                                               "AND table_name = ? AND index_name = ? ORDER BY seq_in_index"),
                                {schema, table, index});
    } else {
        // The left join keeps indexes that belong to no constraint; for those the CASE gives 0 and
        // they count as not primary. The segments are found by index name alone, as Firebird's
        // index names are unique in the whole database. Their positions start at 0 and are raised
        // by 1.
        found = indexes ? query(QStringLiteral("SELECT TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                                               "CASE WHEN rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 1 ELSE 0 END "
                                               "FROM RDB$INDICES i LEFT JOIN RDB$RELATION_CONSTRAINTS rc "
                                               "ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                               "WHERE i.RDB$RELATION_NAME = ? ORDER BY 1"),
                                {table})
                        : query(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_POSITION + 1 "
                                               "FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = ? "
                                               "ORDER BY RDB$FIELD_POSITION"),
                                {index});
    }
    if (indexes) {
        out.fields = {field("CatalogName", ftWideString),    field("SchemaName", ftWideString),
                      field("TableName", ftWideString),      field("IndexName", ftWideString),
                      field("ConstraintName", ftWideString), field("IsPrimary", ftBoolean),
                      field("IsUnique", ftBoolean)};
        for (const auto& r : found) {
            // The constraint name is filled in for primary keys only, with the name of the index;
            // other indexes get an empty one, even if they are unique.
            const bool primary = r[2].toInteger() != 0;
            out.rows.push_back(row({r[0], Variant(primary ? r[0].toString() : QString()), Variant(primary),
                                    Variant(r[1].toInteger() != 0)}));
        }
    } else {
        out.fields = {field("CatalogName", ftWideString), field("SchemaName", ftWideString),
                      field("TableName", ftWideString),   field("IndexName", ftWideString),
                      field("ColumnName", ftWideString),  field("Ordinal", ftInteger)};
        // An index that doesn't exist gives an open data set with these fields and no rows, not an
        // error. TSQLTable::orderBy relies on that to report a missing index itself.
        for (const auto& r : found) out.rows.push_back(row({Variant(index), r[0], Variant(r[1].toInteger())}));
    }
    return opened(std::move(out));
}
