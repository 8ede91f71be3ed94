// The SQLite backends: "SQLITE" (one database file, "DATABASE NAME") and
// "STANDARD" (a folder, "PATH", of tables each in its own SQLite file with
// the Paradox ".DB" or dBASE ".DBF" extension).
#pragma once

#include "vqe/Backend.h"

#include <QMap>
#include <QString>

struct sqlite3;

class SqliteBackend : public TVqeBackend {
public:
    ~SqliteBackend() override;
    void Open(const QMap<QString, QString>& params) override;
    TVqeResult Execute(const QString& sql) override;
    void Prepare(const QString& sql) override;
    void StartTransaction(TTransIsolation isolation) override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    QList<TVqeTableInfo> Tables(bool systemTables) override;
    QList<TVqeColumn> Columns(const QString& table) override;
    QList<TVqeIndex> Indexes(const QString& table) override;
    QList<TVqeForeignKey> ForeignKeys(const QString& table) override;
    TVqeResult OpenTable(const QString& table) override;
    TVqeResult OpenTableWhere(const QString& table, const QString& condition) override;
    void AddIndex(const QString& table, const TVqeIndexDesc& index) override;
    void DeleteIndex(const QString& table, const QString& name) override;
    QString TableRef(const QString& table) override;
    TVqeResult ExecuteBound(const QString& sql, const QList<TVqeParam>& params) override;

protected:
    // Opens the file (it must exist unless `create`).
    void openFile(const QString& file, bool readOnly);
    // Raises the engine error of the last SQLite failure.
    [[noreturn]] void fail(int code, const QString& what) const;
    // The schema a table lives in ("main" here).
    virtual QString schemaOf(const QString& table);
    // The table's name inside its schema.
    virtual QString innerName(const QString& table) { return table; }
    // Fills in the bounds of the table's validity checks.
    void readBounds(const QString& schema, const QString& table, QList<TVqeColumn>& columns);
    // Called before each statement (the standard backend attaches tables).
    virtual void beforeStatement(const QString& /*sql*/) {}
    TVqeResult run(const QString& sql, bool prepareOnly, const QList<TVqeParam>* params = nullptr);

    sqlite3* db_ = nullptr;
    QString file_;
};

class StandardBackend : public SqliteBackend {
public:
    void Open(const QMap<QString, QString>& params) override;
    QList<TVqeTableInfo> Tables(bool systemTables) override;
    TVqeResult OpenTable(const QString& table) override;
    TVqeResult OpenTableWhere(const QString& table, const QString& condition) override;
    void CreateTable(const TVqeTableDesc& table) override;
    void RenameTable(const QString& table, const QString& newName) override;
    void DeleteTable(const QString& table) override;

protected:
    QString schemaOf(const QString& table) override;
    QString innerName(const QString& table) override;
    void beforeStatement(const QString& sql) override;

private:
    // The table's file, or empty.
    QString tableFile(const QString& table) const;
    QString attach(const QString& file);
    // Attaches every table file and keeps the references between them
    // with temporary triggers (once per connection).
    void keepReferences();
    // A fresh connection with nothing attached (not in a transaction).
    void reset();
    // Raises for a name a table file cannot have.
    void checkNewName(const QString& name) const;
    bool rulesKept_ = false;

    QString folder_;
    QMap<QString, QString> attached_; // file -> schema
    int nextSchema_ = 0;
};

// Keeps the rows of the result for which the condition holds: one SQLite
// expression over the result's column names, evaluated in a private
// in-memory database with each row's values bound.  A condition SQLite
// refuses raises EDBEngineError and leaves the result as it was.
void KeepRowsWhere(TVqeResult& result, const QString& condition);
