// A table model built from any bytes through the metadata provider's DDL.
// The first byte chooses the dialect (SQLite, MySQL, Firebird); the rest is
// lines: the table's name, then one column a line, tab-separated: name,
// type (a number picks one of the dialect's types, anything else is the
// type's name), precision, flags ("N" not null, "P" in the primary key,
// "I" in an index) and the index name.  Both previews are made: CREATE
// (the table, the primary key's index, the other indexes) and ALTER after
// a rename, a drop and an added column.  A refusal is a TVEVizerivError.
// An independent tokenizer then checks each statement: the quoted
// identifiers are exactly model names, and outside quotes there are only
// words, numbers, "(", ")", "," and "." (no second statement, no
// comment, no string).  For SQLite each statement must also prepare
// against an in-memory database or fail with SQLite's own error.
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/MetaDataTable.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The quoted identifiers of `sql` (quotes undoubled); aborts on anything
// outside quotes that is not a word, number, space or "(),.".
QSet<QString> identifiers(const QString& sql, QChar open, QChar close)
{
    QSet<QString> out;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == open) {
            QString name;
            ++i;
            for (;;) {
                if (i >= sql.size()) std::abort(); // an unclosed quote
                if (sql[i] == close) {
                    if (i + 1 < sql.size() && sql[i + 1] == close) {
                        name += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql[i++];
            }
            out.insert(name);
        } else if ((c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_')) || c == u' ' || c == u'\r' || c == u'\n'
                   || c == u'(' || c == u')' || c == u',' || c == u'.') {
            ++i;
        } else {
            std::abort(); // text outside quotes that no DDL of ours writes
        }
    }
    return out;
}

void checkSqlite(const QString& sql)
{
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK) std::abort();
        return d;
    }();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc == SQLITE_OK) {
        // One statement, nothing after it.
        if (tail && QByteArray(tail).trimmed().size() != 0) std::abort();
    } else if (!sqlite3_errmsg(db)) {
        std::abort();
    }
    sqlite3_finalize(stmt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const TVEVizerivDialect dialects[] = {TVEVizerivDialect::Sqlite, TVEVizerivDialect::MySQL,
                                                 TVEVizerivDialect::Firebird};
    const TVEVizerivDialect dialect = dialects[data[0] % 3];
    TVEVizerivMetaDataProvider p(dialect);
    const TDatabaseMetaData meta = DialectMetaData(dialect);
    const QList<TVEVizerivDataType> types = DialectDataTypes(dialect);
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(u'\n');
    if (lines.size() > 64) return 0;

    TVEVizerivMetaDataTable table;
    table.TableName = lines.value(0);
    QSet<QString> names{table.TableName};
    TVEVizerivMetaDataIndex primary;
    primary.TableName = table.TableName;
    primary.Primary = primary.Unique = true;
    std::map<QString, TVEVizerivMetaDataIndex> others;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u'\t');
        TVEVizerivMetaDataColumn* c = table.AddColumn();
        c->ColumnName = f.value(0);
        bool isNumber = false;
        const int pick = f.value(1).toInt(&isNumber);
        if (isNumber && !types.isEmpty()) {
            const TVEVizerivDataType& t = types[qsizetype(unsigned(pick) % unsigned(types.size()))];
            c->TypeName = t.Name;
            c->DataType = t.Code;
            c->Long = t.Long;
        } else {
            c->TypeName = f.value(1);
        }
        c->Precision = f.value(2).toInt() % 100000;
        const QString flags = f.value(3);
        c->Nullable = !flags.contains(u'N');
        names.insert(c->ColumnName);
        if (flags.contains(u'P')) {
            primary.AddColumn(c->ColumnName);
        } else if (flags.contains(u'I')) {
            TVEVizerivMetaDataIndex& index = others[f.value(4)];
            index.TableName = table.TableName;
            index.IndexName = f.value(4);
            index.AddColumn(c->ColumnName);
        }
    }
    names.insert(QStringLiteral("PK_") + table.TableName);
    names.insert(QStringLiteral("IX_") + table.TableName);
    for (const auto& [name, index] : others) names.insert(name);

    QStringList statements;
    const auto attempt = [&statements](const std::function<QString()>& make) {
        try {
            statements << make();
        } catch (const TVEVizerivError&) {
        }
    };
    attempt([&] { return p.GetCreateTableSQL(table); });
    attempt([&] { return p.GetCreateTableSQL(table, primary); });
    if (!primary.Columns.isEmpty()) attempt([&] { return p.GetCreateIndexSQL(primary); });
    for (const auto& [name, index] : others) attempt([&, i = &index] { return p.GetCreateIndexSQL(*i); });
    table.AcceptChanges();
    if (table.ColumnCount() > 0) {
        table.Column(0)->ColumnName += QStringLiteral("2");
        names.insert(table.Column(0)->ColumnName);
        table.RemoveColumn(table.Column(table.ColumnCount() - 1));
    }
    TVEVizerivMetaDataColumn* added = table.AddColumn();
    added->ColumnName = QStringLiteral("Added");
    added->TypeName = types.isEmpty() ? QStringLiteral("INTEGER") : types.front().Name;
    names.insert(added->ColumnName);
    try {
        statements += p.GetAlterTableStatements(table);
    } catch (const TVEVizerivError&) {
    }

    for (const QString& sql : statements) {
        for (const QString& id : identifiers(sql, meta.QuoteStart, meta.QuoteEnd)) {
            if (!names.contains(id)) std::abort(); // a name the model does not hold
        }
        if (dialect == TVEVizerivDialect::Sqlite) checkSqlite(sql);
    }
    return 0;
}
