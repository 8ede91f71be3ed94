// The engine's backends over a Qt SQL driver (ODBC data sources, Firebird):
// one named connection each, statements run through it, its transactions,
// and the conversions between Qt's values and the engine's fields.
#pragma once

#include "vqe/Backend.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

TFieldType QtSqlFieldType(QMetaType type);
Variant QtSqlValue(const QVariant& value);

class QtSqlBackend : public TVqeBackend {
public:
    ~QtSqlBackend() override;

    TVqeResult Execute(const QString& sql) override;
    void Prepare(const QString& sql) override;
    void StartTransaction(TTransIsolation isolation) override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return inTransaction_; }
    TVqeResult OpenTable(const QString& table) override;
    // A name quoted with the driver's quotes, always (a name that looks
    // quoted already is a name like any other).
    QString QuoteName(const QString& name) const override;
    QString TableRef(const QString& table) override;
    TVqeResult ExecuteBound(const QString& sql, const QList<TVqeParam>& params) override;

protected:
    // A new connection of the Qt driver, named uniquely after the kind.
    QSqlDatabase AddConnection(const QString& qtDriver, const QString& kind);
    QSqlDatabase db() const { return QSqlDatabase::database(connection_, false); }
    [[noreturn]] void fail(const QSqlError& e, const QString& what) const;
    // The columns and rows of a statement run, or its rows affected.
    static TVqeResult readResult(QSqlQuery& q);
    // Statements outside a transaction of the engine's commit at once.
    bool inTransaction_ = false;

private:
    QString connection_;
};
