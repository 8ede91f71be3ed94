// Table administration's model and the metadata provider's DDL per dialect.
#include "vevizeriv/MetaData.h"
#include "vevizeriv/MetaDataTable.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include <QAtomicInteger>
#include <QHash>
#include <QRegularExpression>

namespace {

// Ids come from one counter shared by every table of the process. The constructor adds 1 to the
// value it fetched, so the first column gets id 1. Relaxed ordering is enough, because only the
// uniqueness of the number matters and no other data is published through it.
QAtomicInteger<quint64> columnCounter;

[[noreturn]] void cannot(const QString& message) { throw TVEVizerivError(TVEVizerivErrorCodes::Failed, message); }

QString dialectName(TVEVizerivDialect d)
{
    switch (d) {
    case TVEVizerivDialect::Sqlite: return QStringLiteral("SQLite");
    case TVEVizerivDialect::MySQL: return QStringLiteral("MySQL");
    case TVEVizerivDialect::Firebird: return QStringLiteral("Firebird");
    case TVEVizerivDialect::Odbc: return QStringLiteral("ODBC");
    case TVEVizerivDialect::RezaVeza: break;
    }
    return QStringLiteral("RezaVeza");
}

// A size after the type: character and decimal types take one.
bool takesSize(const TVEVizerivMetaDataColumn& c)
{
    // Long is tested first, so a long text or decimal column gets no size whatever its Precision
    // says.
    if (c.Long) return false;
    return c.DataType == vdtAnsiString || c.DataType == vdtWideString || c.DataType == vdtBcd;
}

// An index of a Firebird table on at least one of the columns a change
// drops, with the constraint it serves ("PRIMARY KEY", "UNIQUE",
// "FOREIGN KEY"; empty for a plain index) and its columns in order.
struct FirebirdDependentIndex {
    QString name;
    QString constraint;
    QString constraintType;
    bool unique = false;
    bool descending = false;
    QStringList columns;
};

// Firebird refuses to drop a column an index or a key constraint uses; the
// indexes of `table` that use any of `dropped`, from the catalog.
std::vector<FirebirdDependentIndex> firebirdIndexesUsing(TSQLConnection& c, const QString& table,
                                                         const QStringList& dropped)
{
    // The table name is bound as it stands and compared exactly with the catalog's, so it has to
    // be spelled as Firebird stores it.
    TParams params;
    params.CreateParam(ftWideString, QStringLiteral("T"), ptInput)->SetAsString(table);
    std::unique_ptr<TDataSet> rows;
    c.Execute(
        QStringLiteral("SELECT TRIM(TRAILING FROM i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                       "COALESCE(i.RDB$INDEX_TYPE, 0), TRIM(TRAILING FROM COALESCE(rc.RDB$CONSTRAINT_NAME, '')), "
                       "TRIM(TRAILING FROM COALESCE(rc.RDB$CONSTRAINT_TYPE, '')), TRIM(TRAILING FROM s.RDB$FIELD_NAME) "
                       "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "WHERE i.RDB$RELATION_NAME = ? ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"),
        &params, &rows);
    // The query gives one row for each index column, sorted by index name and then position. Rows
    // of one index are therefore adjacent, and comparing with the last entry is enough to group
    // them: IX1/A, IX1/B, IX2/C become IX1 (A, B) and IX2 (C). Without the ORDER BY an index could
    // be split over several entries.
    std::vector<FirebirdDependentIndex> all;
    if (!rows) return all;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->Fields(0)->AsString();
        if (all.empty() || all.back().name != name) {
            FirebirdDependentIndex index;
            index.name = name;
            index.unique = rows->Fields(1)->AsInteger() == 1;
            index.descending = rows->Fields(2)->AsInteger() == 1;
            index.constraint = rows->Fields(3)->AsString();
            index.constraintType = rows->Fields(4)->AsString();
            all.push_back(std::move(index));
        }
        all.back().columns << rows->Fields(5)->AsString();
    }
    // An index is kept whole as soon as one of its columns is dropped, including the columns that
    // stay, since GetAlterTableStatements needs these to build it again. The entries are moved out
    // of `all`, which is not used afterwards.
    std::vector<FirebirdDependentIndex> dependents;
    for (FirebirdDependentIndex& index : all) {
        bool uses = false;
        for (const QString& column : index.columns) uses = uses || dropped.contains(column);
        if (uses) dependents.push_back(std::move(index));
    }
    return dependents;
}

} // namespace

// The id stands for the identity of a column through renames and retyping. A fresh column takes a
// new one, while the copies that AcceptChanges makes have to keep theirs, because old and new
// definitions are paired by id.
TVEVizerivMetaDataColumn::TVEVizerivMetaDataColumn() : id_(columnCounter.fetchAndAddRelaxed(1) + 1) {}

// Compares the definition only and leaves the id to the callers. Names and types are compared as
// exact text, so "varchar" against "VARCHAR" already counts as a change of type.
bool TVEVizerivMetaDataColumn::SameDefinition(const TVEVizerivMetaDataColumn& o) const
{
    return ColumnName == o.ColumnName && TypeName == o.TypeName && DataType == o.DataType && Precision == o.Precision
           && Scale == o.Scale && Nullable == o.Nullable;
}

TVEVizerivMetaDataTable::TVEVizerivMetaDataTable() = default;
TVEVizerivMetaDataTable::~TVEVizerivMetaDataTable() = default;

TVEVizerivMetaDataColumn* TVEVizerivMetaDataTable::AddColumn()
{
    columns_.push_back(std::make_unique<TVEVizerivMetaDataColumn>());
    return columns_.back().get();
}

// Erasing destroys the column, so `column` and other pointers to it dangle after a true result. A
// pointer that belongs to another table matches nothing and gives false. The accepted copy stays,
// which is how GetAlterTableStatements later sees that the column was dropped.
bool TVEVizerivMetaDataTable::RemoveColumn(TVEVizerivMetaDataColumn* column)
{
    for (auto it = columns_.begin(); it != columns_.end(); ++it) {
        if (it->get() == column) {
            columns_.erase(it);
            return true;
        }
    }
    return false;
}

// The match is exact and case-sensitive. With duplicate names the first column in order is
// returned, and the table keeps ownership of it.
TVEVizerivMetaDataColumn* TVEVizerivMetaDataTable::FindColumn(const QString& name) const
{
    for (const auto& c : columns_) {
        if (c->ColumnName == name) return c.get();
    }
    return nullptr;
}

// Takes copies by value, so later edits of the live columns leave the accepted state alone.
// AlterTable gets the table as const and does not call this; until the caller does so after a
// successful change, the same differences are found again.
void TVEVizerivMetaDataTable::AcceptChanges()
{
    accepted_.clear();
    for (const auto& c : columns_) accepted_.push_back(*c);
}

// The columns are compared position by position, so moving one counts as a modification as well.
// GetAlterTableStatements pairs them by id instead and produces no statement for a column that
// merely moved.
bool TVEVizerivMetaDataTable::Modified() const
{
    if (accepted_.size() != columns_.size()) return true;
    for (std::size_t i = 0; i < accepted_.size(); ++i) {
        if (accepted_[i].Id() != columns_[i]->Id() || !accepted_[i].SameDefinition(*columns_[i])) return true;
    }
    return false;
}

// Blanks around `name` and its case are ignored, and the first match wins. On false `type` keeps
// what it held before.
bool TVEVizerivMetaDataProvider::FindDataType(const QString& name, TVEVizerivDataType& type) const
{
    for (const TVEVizerivDataType& t : GetDataTypes()) {
        if (t.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            type = t;
            return true;
        }
    }
    return false;
}

// Names of tables, columns, indexes, keys and schemas pass through here on their way into the SQL.
// The connection check comes before meta_ is read for the quote characters. A name of blanks alone
// is refused, with `what` telling the user which one, but a usable name is quoted untrimmed.
QString TVEVizerivMetaDataProvider::quoted(const QString& name, const char* what) const
{
    checkActive();
    if (name.trimmed().isEmpty()) cannot(QStringLiteral("The %1 has no name").arg(QLatin1String(what)));
    return ::QuoteIdentifier(meta_, name);
}

QString TVEVizerivMetaDataProvider::columnDefinition(const TVEVizerivMetaDataColumn& c, bool withNullability) const
{
    // A type name cannot be quoted like an identifier, so its text is limited to words with single
    // blanks between them before it is put into the SQL. "DOUBLE PRECISION" passes. "VARCHAR(20)"
    // is refused, because the size has to come from Precision.
    static const QRegularExpression typeWords(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*( [A-Za-z_][A-Za-z0-9_]*)*$"));
    const QString type = c.TypeName.trimmed();
    if (type.isEmpty()) cannot(QStringLiteral("The column %1 has no type").arg(c.ColumnName));
    if (!typeWords.match(type).hasMatch())
        cannot(QStringLiteral("The type \"%1\" of the column %2 is no type name").arg(type, c.ColumnName));
    QString text = quoted(c.ColumnName, "column") + u' ' + type;
    // A decimal with Precision 10 and Scale 2 becomes (10,2), and with Scale 0 it becomes (10). A
    // character column uses Precision as its length and ignores Scale. With Precision 0 no size is
    // written and the server's own default applies.
    if (takesSize(c) && c.Precision > 0)
        text += c.DataType == vdtBcd && c.Scale > 0 ? QStringLiteral("(%1,%2)").arg(c.Precision).arg(c.Scale)
                                                    : QStringLiteral("(%1)").arg(c.Precision);
    if (withNullability && !c.Nullable) text += QStringLiteral(" NOT NULL");
    return text;
}

// An index without columns stands for "no primary key", so both overloads share one way of
// building the statement.
QString TVEVizerivMetaDataProvider::GetCreateTableSQL(const TVEVizerivMetaDataTable& table) const
{
    TVEVizerivMetaDataIndex none;
    return GetCreateTableSQL(table, none);
}

QString TVEVizerivMetaDataProvider::GetCreateTableSQL(const TVEVizerivMetaDataTable& table,
                                                      const TVEVizerivMetaDataIndex& primary) const
{
    const QString name = quoted(table.TableName, "table");
    if (table.ColumnCount() == 0) cannot(QStringLiteral("The table %1 has no columns").arg(table.TableName));
    QStringList parts;
    for (int i = 0; i < table.ColumnCount(); ++i)
        parts << QStringLiteral("  ") + columnDefinition(*table.Column(i), true);
    if (!primary.Columns.isEmpty()) {
        QStringList keys;
        for (const QString& c : primary.Columns) keys << quoted(c, "key column");
        parts << QStringLiteral("  PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    // The two-argument form of arg replaces both places in one pass. A column name that contains
    // "%1" is thus left as it is, which chained calls would not guarantee.
    return QStringLiteral("CREATE TABLE %1 (\r\n%2\r\n)").arg(name, parts.join(QStringLiteral(",\r\n")));
}

QString TVEVizerivMetaDataProvider::GetCreateIndexSQL(const TVEVizerivMetaDataIndex& index) const
{
    // Primary only picks the prefix of a generated name here: for the table ORDERS a nameless
    // index becomes PK_ORDERS or IX_ORDERS. The statement stays a CREATE INDEX either way; a real
    // key constraint comes from GetCreatePrimaryKeySQL or from the CREATE TABLE.
    if (index.Columns.isEmpty()) cannot(QStringLiteral("The index %1 has no columns").arg(index.IndexName));
    // An index without a name is named after its table.
    const QString name = index.IndexName.trimmed().isEmpty()
                             ? (index.Primary ? QStringLiteral("PK_") : QStringLiteral("IX_")) + index.TableName
                             : index.IndexName;
    QStringList columns;
    for (const QString& c : index.Columns)
        columns << quoted(c, "index column") + (index.Ascending ? QString() : QStringLiteral(" DESC"));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name, "index"),
             quoted(index.TableName, "table"), columns.join(QStringLiteral(", ")));
}

QString TVEVizerivMetaDataProvider::GetCreatePrimaryKeySQL(const TVEVizerivMetaDataIndex& index) const
{
    checkActive();
    if (dialect_ == TVEVizerivDialect::Sqlite)
        cannot(QStringLiteral("SQLite cannot add the primary key of %1 to an existing table").arg(index.TableName));
    if (index.Columns.isEmpty()) cannot(QStringLiteral("The primary key of %1 has no columns").arg(index.TableName));
    QStringList columns;
    for (const QString& c : index.Columns) columns << quoted(c, "key column");
    // Without a name the CONSTRAINT part is left out and the server names the key itself.
    const QString constraint = index.IndexName.trimmed().isEmpty()
                                   ? QString()
                                   : QStringLiteral("CONSTRAINT %1 ").arg(quoted(index.IndexName, "key"));
    return QStringLiteral("ALTER TABLE %1 ADD %2PRIMARY KEY (%3)")
        .arg(quoted(index.TableName, "table"), constraint, columns.join(QStringLiteral(", ")));
}

QStringList TVEVizerivMetaDataProvider::GetAlterTableStatements(const TVEVizerivMetaDataTable& table) const
{
    const QString name = quoted(table.TableName, "table");
    const QString alter = QStringLiteral("ALTER TABLE ") + name + u' ';
    const bool sqlite = dialect_ == TVEVizerivDialect::Sqlite;
    const bool firebird = dialect_ == TVEVizerivDialect::Firebird;
    if (dialect_ == TVEVizerivDialect::Odbc || dialect_ == TVEVizerivDialect::RezaVeza)
        cannot(QStringLiteral("%1 connections cannot alter the table %2").arg(dialectName(dialect_), table.TableName));
    QStringList statements;
    // Dropped columns.  The accepted names of the columns that stay, by
    // what they are named now.
    QStringList dropped;
    QHash<QString, QString> presentName;
    // Pairs old and present columns by id and not by name. A renamed column is therefore kept as
    // renamed, while a column removed and added again under the same name counts as one drop and
    // one add, because the new one has a new id.
    for (const TVEVizerivMetaDataColumn& old : table.AcceptedColumns()) {
        const TVEVizerivMetaDataColumn* now = nullptr;
        for (int i = 0; i < table.ColumnCount() && !now; ++i) {
            if (table.Column(i)->Id() == old.Id()) now = table.Column(i);
        }
        if (now) presentName.insert(old.ColumnName, now->ColumnName);
        else dropped << old.ColumnName;
    }
    // Firebird drops no column an index or key uses: those indexes and
    // constraints go first and come back afterwards on the columns that
    // stay (a foreign key on a dropped column goes with it).  Run in one
    // transaction (AlterTable), a refusal leaves the table as it was.
    std::vector<FirebirdDependentIndex> dependents;
    if (firebird && connection_ && !dropped.isEmpty())
        dependents = firebirdIndexesUsing(*connection_, table.TableName, dropped);
    // An index that serves a constraint cannot be dropped by itself in Firebird; dropping the
    // constraint removes it. A plain index has no constraint name and is dropped directly. These
    // statements have to stand before the column drops below.
    for (const FirebirdDependentIndex& index : dependents) {
        if (index.constraint.isEmpty()) statements << QStringLiteral("DROP INDEX ") + quoted(index.name, "index");
        else statements << alter + QStringLiteral("DROP CONSTRAINT ") + quoted(index.constraint, "constraint");
    }
    for (const QString& column : dropped)
        statements << alter + (firebird ? QStringLiteral("DROP ") : QStringLiteral("DROP COLUMN "))
                          + quoted(column, "column");
    // Changed and added ones, in column order.
    QStringList adds;
    for (int i = 0; i < table.ColumnCount(); ++i) {
        const TVEVizerivMetaDataColumn& c = *table.Column(i);
        const TVEVizerivMetaDataColumn* old = nullptr;
        for (const TVEVizerivMetaDataColumn& a : table.AcceptedColumns()) {
            if (a.Id() == c.Id()) old = &a;
        }
        if (!old) {
            // SQLite accepts a new NOT NULL column only with a default value, and the definitions
            // made here carry none. Raising now stops the change before a statement has run.
            if (sqlite && !c.Nullable)
                cannot(QStringLiteral("SQLite cannot add the column %1 as NOT NULL to an existing table")
                           .arg(c.ColumnName));
            adds << alter + (firebird ? QStringLiteral("ADD ") : QStringLiteral("ADD COLUMN "))
                        + columnDefinition(c, true);
            continue;
        }
        if (old->SameDefinition(c)) continue;
        const bool renamed = old->ColumnName != c.ColumnName;
        const bool retyped = old->TypeName != c.TypeName || old->DataType != c.DataType || old->Precision != c.Precision
                             || old->Scale != c.Scale;
        const bool nullability = old->Nullable != c.Nullable;
        // CHANGE COLUMN takes the old name followed by the complete new definition, so one
        // statement covers rename, type and nullability together. NOT NULL has to be repeated even
        // if only the name changed, or MySQL would make the column nullable.
        if (dialect_ == TVEVizerivDialect::MySQL) {
            statements << alter + QStringLiteral("CHANGE COLUMN ") + quoted(old->ColumnName, "column") + u' '
                              + columnDefinition(c, true);
            continue;
        }
        if (sqlite && retyped)
            cannot(QStringLiteral("SQLite cannot change the type of the column %1").arg(c.ColumnName));
        if (sqlite && nullability)
            cannot(QStringLiteral("SQLite cannot change whether the column %1 takes nulls").arg(c.ColumnName));
        // The rename goes first because the statements after it address the column by its new
        // name. On SQLite this is the only change of an existing column that gets this far; the
        // other two have raised above.
        if (renamed)
            statements << alter
                              + (firebird ? QStringLiteral("ALTER COLUMN %1 TO %2")
                                          : QStringLiteral("RENAME COLUMN %1 TO %2"))
                                    .arg(quoted(old->ColumnName, "column"), quoted(c.ColumnName, "column"));
        if (retyped) {
            QString type = columnDefinition(c, false);
            // Cuts the quoted name and the blank after it off the definition. From "NAME"
            // VARCHAR(20) the name with its quotes takes 6 characters, so the text from position 7
            // on, VARCHAR(20), is left. This relies on columnDefinition starting with exactly that
            // name and one blank.
            type = type.mid(quoted(c.ColumnName, "column").size() + 1);
            statements << alter + QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(quoted(c.ColumnName, "column"), type);
        }
        if (nullability)
            statements << alter
                              + QStringLiteral("ALTER COLUMN %1 %2 NOT NULL")
                                    .arg(quoted(c.ColumnName, "column"),
                                         c.Nullable ? QStringLiteral("DROP") : QStringLiteral("SET"));
    }
    // The indexes come back under the present names of their columns. An index on A, B, C with B
    // dropped and C renamed to D is restored on A, D. If none of its columns stays, it is gone for
    // good.
    QStringList restored;
    for (const FirebirdDependentIndex& index : dependents) {
        QStringList columns;
        for (const QString& column : index.columns) {
            if (presentName.contains(column)) columns << quoted(presentName.value(column), "index column");
        }
        // A foreign key is not rebuilt even if some of its columns stay, since
        // FirebirdDependentIndex holds neither the table nor the columns it refers to.
        if (columns.isEmpty() || index.constraintType == QLatin1String("FOREIGN KEY")) continue;
        const QString list = columns.join(QStringLiteral(", "));
        if (index.constraintType == QLatin1String("PRIMARY KEY") || index.constraintType == QLatin1String("UNIQUE"))
            restored << alter
                            + QStringLiteral("ADD CONSTRAINT %1 %2 (%3)")
                                  .arg(quoted(index.constraint, "constraint"), index.constraintType, list);
        else
            restored << QStringLiteral("CREATE %1%2INDEX %3 ON %4 (%5)")
                            .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                 index.descending ? QStringLiteral("DESCENDING ") : QString(),
                                 quoted(index.name, "index"), name, list);
    }
    // Drops and renames free names that an added column may take, so the adds follow them. The
    // restored indexes use the renamed columns and have to come last.
    return statements + adds + restored;
}

// Text with one statement to a line and no terminators. AlterTable executes the list itself and
// does not split this text.
QString TVEVizerivMetaDataProvider::GetAlterTableSQL(const TVEVizerivMetaDataTable& table) const
{
    return GetAlterTableStatements(table).join(QStringLiteral("\r\n"));
}

QString TVEVizerivMetaDataProvider::GetDropTableSQL(const QString& schema, const QString& table) const
{
    const QString name = quoted(table, "table");
    return QStringLiteral("DROP TABLE ") + (schema.isEmpty() ? name : quoted(schema, "schema") + u'.' + name);
}

// The statements run strictly in the order given, as later ones may depend on earlier ones. The
// missing connection is reported even for an empty list.
void TVEVizerivMetaDataProvider::run(const QStringList& statements)
{
    if (!connection_) cannot(QStringLiteral("The metadata provider has no connection"));
    for (const QString& sql : statements) connection_->ExecuteDirect(sql);
}

void TVEVizerivMetaDataProvider::CreateTable(const TVEVizerivMetaDataTable& table) { run({GetCreateTableSQL(table)}); }

void TVEVizerivMetaDataProvider::CreateTable(const TVEVizerivMetaDataTable& table,
                                             const TVEVizerivMetaDataIndex& primary)
{
    run({GetCreateTableSQL(table, primary)});
}

void TVEVizerivMetaDataProvider::CreateIndex(const TVEVizerivMetaDataIndex& index) { run({GetCreateIndexSQL(index)}); }

void TVEVizerivMetaDataProvider::CreatePrimaryKey(const TVEVizerivMetaDataIndex& index)
{
    run({GetCreatePrimaryKeySQL(index)});
}

void TVEVizerivMetaDataProvider::AlterTable(const TVEVizerivMetaDataTable& table)
{
    const QStringList statements = GetAlterTableStatements(table);
    // A single statement needs no transaction of its own around it, and without a connection run
    // raises its error before a transaction is tried. The statements were built before this point,
    // so a change that the dialect cannot make is refused without anything having been started.
    if (dialect_ != TVEVizerivDialect::Firebird || statements.size() < 2 || !connection_) {
        run(statements);
        return;
    }
    // Firebird's DDL is transactional: the change happens whole or not at
    // all (a column a view still reads keeps its indexes).
    TVEVizerivTransaction transaction(connection_);
    run(statements);
    transaction.Commit();
}

void TVEVizerivMetaDataProvider::DropTable(const QString& schema, const QString& table)
{
    run({GetDropTableSQL(schema, table)});
}
