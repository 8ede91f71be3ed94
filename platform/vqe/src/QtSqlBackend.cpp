// The backends over a Qt SQL driver (see QtSqlBackend.h).
#include "QtSqlBackend.h"

#include "data/QtValues.h"
#include "data/SqlNames.h"

#include "vqe/Errors.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// One number series for the connection names of this source file; the atomic step keeps two
// threads from getting the same name.
QAtomicInt counter;
} // namespace

// Maps the column types the Qt driver reports to the engine's field types. Types without a case of
// their own, text among them, become ftString, in step with QtSqlValue, which hands such values
// over as text.
TFieldType QtSqlFieldType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

// Integers are widened to long long and bytes travel as one Latin-1 character each, which
// ExecuteBound turns back with toLatin1(). Dates and times have no case here, so they leave as the
// text QVariant makes of them.
Variant QtSqlValue(const QVariant& v)
{
    if (v.isNull()) return Variant::null();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Variant(static_cast<long long>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QByteArray: return Variant(QString::fromLatin1(v.toByteArray()));
    default: return Variant(v.toString());
    }
}

QtSqlBackend::~QtSqlBackend()
{
    // The name is empty until AddConnection has run, and then there is nothing to remove.
    if (!connection_.isEmpty()) {
        {
            // The inner block ends the life of this QSqlDatabase copy before removeDatabase runs;
            // Qt warns that a connection is still in use while copies of it exist.
            QSqlDatabase::database(connection_, false).close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
}

// A kind "x" gives names such as "vqe-x-0" and "vqe-x-1". Since db() looks the connection up by
// this name, it has to be called before any statement.
QSqlDatabase QtSqlBackend::AddConnection(const QString& qtDriver, const QString& kind)
{
    connection_ = QStringLiteral("vqe-%1-%2").arg(kind).arg(counter.fetchAndAddRelaxed(1));
    return QSqlDatabase::addDatabase(qtDriver, connection_);
}

// Throws two entries with the same native code: what was being done, then the driver's own text. A
// code that is not a plain number becomes 0.
void QtSqlBackend::fail(const QSqlError& e, const QString& what) const
{
    throw EDBEngineError(QList<TDBError>{TDBError{VqeErr::SqlError, e.nativeErrorCode().toInt(), what},
                                         TDBError{VqeErr::SqlError, e.nativeErrorCode().toInt(), e.text()}});
}

TVqeResult QtSqlBackend::Execute(const QString& sql)
{
    QSqlQuery q(db());
    // Has to be set before exec(); rows are then read once in order, and the driver need not
    // buffer them.
    q.setForwardOnly(true);
    if (!q.exec(sql)) fail(q.lastError(), QStringLiteral("The statement failed: %1").arg(sql.left(200)));
    return readResult(q);
}

QString QtSqlBackend::QuoteName(const QString& name) const
{
    return SqlQuotedName(name, SqlDriverQuotes(db().driver()));
}

QString QtSqlBackend::TableRef(const QString& table) { return QuoteName(table); }

TVqeResult QtSqlBackend::ExecuteBound(const QString& sql, const QList<TVqeParam>& params)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(q.lastError(), QStringLiteral("Invalid statement: %1").arg(sql.left(200)));
    for (const TVqeParam& p : params) {
        // Values are bound by position. An empty QVariant is what Qt binds as NULL.
        if (p.Value.isNull() || p.Value.isEmpty()) q.addBindValue(QVariant());
        else if (p.Type == ftBlob || p.Type == ftGraphic || p.Type == ftBytes || p.Type == ftVarBytes)
            q.addBindValue(p.Value.toString().toLatin1());
        else q.addBindValue(QVariantOfValue(p.Value));
    }
    if (!q.exec()) fail(q.lastError(), QStringLiteral("The statement failed: %1").arg(sql.left(200)));
    return readResult(q);
}

TVqeResult QtSqlBackend::readResult(QSqlQuery& q)
{
    TVqeResult r;
    r.HasRows = q.isSelect();
    if (!r.HasRows) {
        r.RowsAffected = q.numRowsAffected();
        return r;
    }
    const QSqlRecord rec = q.record();
    const QStringList names = SqlResultColumnNames(q);
    // Qt reports an unknown length as -1, which becomes size 0.
    for (int c = 0; c < rec.count(); ++c)
        r.Fields.emplace_back(names.at(c), QtSqlFieldType(rec.field(c).metaType()), std::max(0, rec.field(c).length()));
    while (q.next()) {
        std::vector<Variant> row;
        for (int c = 0; c < rec.count(); ++c) row.push_back(QtSqlValue(q.value(c)));
        r.Rows.push_back(std::move(row));
    }
    return r;
}

// Only has the driver check the statement; the prepared query is dropped on return.
void QtSqlBackend::Prepare(const QString& sql)
{
    QSqlQuery q(db());
    if (!q.prepare(sql)) fail(q.lastError(), QStringLiteral("Invalid statement: %1").arg(sql.left(200)));
}

// The isolation level is not used: the transaction runs at whatever level the connection has.
void QtSqlBackend::StartTransaction(TTransIsolation)
{
    if (inTransaction_) throw EDBEngineError(VqeErr::Transaction, QStringLiteral("A transaction is already active"));
    if (!db().transaction()) fail(db().lastError(), QStringLiteral("Cannot start a transaction"));
    inTransaction_ = true;
}

void QtSqlBackend::Commit()
{
    if (!inTransaction_) throw EDBEngineError(VqeErr::Transaction, QStringLiteral("No transaction is active"));
    // Cleared before the driver is asked, so even after a failed commit InTransaction() is false
    // and a new transaction can be started.
    inTransaction_ = false;
    if (!db().commit()) fail(db().lastError(), QStringLiteral("Cannot commit"));
}

void QtSqlBackend::Rollback()
{
    if (!inTransaction_) throw EDBEngineError(VqeErr::Transaction, QStringLiteral("No transaction is active"));
    inTransaction_ = false;
    if (!db().rollback()) fail(db().lastError(), QStringLiteral("Cannot roll back"));
}

TVqeResult QtSqlBackend::OpenTable(const QString& table)
{
    return Execute(QStringLiteral("SELECT * FROM ") + TableRef(table));
}
