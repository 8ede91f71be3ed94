// Writing a table's edited or new record back to its database, and
// deleting one.
#include "vqe/DBTables.h"

#include "vqe/Errors.h"

#include <algorithm>

namespace {

// Columns of these types are kept out of the key when findOne has to fall back on comparing whole
// records.
bool isLarge(TFieldType type)
{
    return type == ftBlob || type == ftMemo || type == ftGraphic || type == ftFmtMemo || type == ftWideMemo;
}

// Null and empty count as the same value; other values are compared by their text, so a change of
// type alone is not seen as an edit.
bool sameValue(const Variant& a, const Variant& b)
{
    const bool an = a.isNull() || a.isEmpty(), bn = b.isNull() || b.isEmpty();
    if (an || bn) return an == bn;
    return a.toString() == b.toString();
}

} // namespace

// Returns the condition that picks out the record and appends to params one value for each mark in
// it, in the same order. It throws unless exactly one row matches, so callers can run their
// statement on the condition directly.
QString TTable::findOne(const std::vector<Variant>& record, QList<TVqeParam>& params) const
{
    TVqeBackend* backend = openBackend();
    // The record is found by its key: the primary index, else the first
    // unique one, else every column that can be compared.
    QList<int> key;
    QList<TVqeIndex> indexes = backend->Indexes(tableName_);
    // Brings the primary index to the front and leaves the others in their order, so the loop can
    // take the first one that fits.
    std::stable_partition(indexes.begin(), indexes.end(), [](const TVqeIndex& i) { return i.Primary; });
    for (const TVqeIndex& index : indexes) {
        if (!index.Primary && !index.Unique) continue;
        QList<int> fields;
        for (const QString& column : index.Columns)
            if (TDataSetField* f = FindField(column)) fields << f->Index();
        // An index counts only if each of its columns is a field of this data set; part of a key
        // could match several rows.
        if (!fields.isEmpty() && fields.size() == index.Columns.size()) {
            key = fields;
            break;
        }
    }
    if (key.isEmpty())
        for (int f = 0; f < FieldCount(); ++f)
            if (!isLarge(Fields(f)->DataType())) key << f;
    if (key.isEmpty())
        throw EDBEngineError(
            VqeErr::NotSupported,
            QStringLiteral("The record of %1 cannot be found again: the table has no key").arg(tableName_));
    QStringList where;
    for (int f : key) {
        const QString name = backend->QuoteName(Fields(f)->FieldName());
        const Variant& v = record[std::size_t(f)];
        // In SQL a comparison with null is never true, so such a column needs its own test and
        // adds no parameter. A key of 7 and null gives "= ?" and "IS NULL" with one value.
        if (v.isNull() || v.isEmpty()) {
            where << name + QStringLiteral(" IS NULL");
        } else {
            where << name + QStringLiteral(" = ?");
            params << TVqeParam{v, Fields(f)->DataType()};
        }
    }
    const QString condition = where.join(QStringLiteral(" AND "));
    // Exactly one row must hold the record as it was read.
    const TVqeResult found = backend->ExecuteBound(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(backend->TableRef(tableName_), condition), params);
    const qint64 count = found.Rows.empty() ? 0 : found.Rows[0][0].toInt64();
    if (count != 1)
        throw EDBEngineError(VqeErr::SqlError,
                             count == 0 ? QStringLiteral("The record was changed or deleted by another user")
                                        : QStringLiteral("The record cannot be told apart from %1 others of %2")
                                              .arg(count - 1)
                                              .arg(tableName_));
    return condition;
}

// Unlike OpenDatabase, this does not connect; it throws when the table has no open database.
TVqeBackend* TTable::openBackend() const
{
    TDatabase* db = Database();
    if (!db || !db->Handle())
        throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("Database %1 is not open").arg(DatabaseName()));
    return db->Handle();
}

void TTable::InternalDelete(const std::vector<Variant>& values)
{
    TVqeBackend* backend = openBackend();
    QList<TVqeParam> keyParams;
    // Must be the values as they were read, since the row is looked for by them.
    const QString condition = findOne(values, keyParams);
    backend->ExecuteBound(QStringLiteral("DELETE FROM %1 WHERE %2").arg(backend->TableRef(tableName_), condition),
                          keyParams);
}

void TTable::InternalPost(const std::vector<Variant>& old, const std::vector<Variant>& values)
{
    TVqeBackend* backend = openBackend();
    const QString table = backend->TableRef(tableName_);
    auto param = [this](int field, const Variant& value) { return TVqeParam{value, Fields(field)->DataType()}; };

    // An empty old record marks a new one; otherwise the changed columns are updated.
    if (old.empty()) {
        QStringList names, marks;
        QList<TVqeParam> params;
        for (int f = 0; f < FieldCount(); ++f) {
            // Columns left empty take their defaults.
            if (values[std::size_t(f)].isNull() || values[std::size_t(f)].isEmpty()) continue;
            names << backend->QuoteName(Fields(f)->FieldName());
            marks << QStringLiteral("?");
            params << param(f, values[std::size_t(f)]);
        }
        // With no column filled in there is no list to write, so the row is made from defaults
        // alone.
        backend->ExecuteBound(names.isEmpty()
                                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                              params);
        return;
    }

    QStringList sets;
    QList<TVqeParam> params;
    for (int f = 0; f < FieldCount(); ++f) {
        // Only changed columns are written, so the others keep whatever the database holds now.
        if (sameValue(old[std::size_t(f)], values[std::size_t(f)])) continue;
        sets << backend->QuoteName(Fields(f)->FieldName()) + QStringLiteral(" = ?");
        params << param(f, values[std::size_t(f)]);
    }
    // Without a change no statement runs, not even the check that the record still exists.
    if (sets.isEmpty()) return;
    QList<TVqeParam> keyParams;
    // The old values find the row, so an edit to a key column still reaches the right record.
    const QString condition = findOne(old, keyParams);
    // Parameters are bound by position: the SET marks come before the WHERE marks, so the new
    // values must precede the key values.
    backend->ExecuteBound(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), condition),
        params + keyParams);
}
