// The class library's database components over the engine: TDatabase,
// the data sets TDBDataSet, TQuery and TTable, and cursor properties.
#pragma once

#include "vqe/Backend.h"
#include "vqe/Export.h"

#include "data/DataSet.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSession;

// The cursor properties of an open data set: its field count, its table
// type (tables only) and its translate mode.
struct VQE_EXPORT CURProps {
    int iFields = 0;
    QString szTableType;
    int iXltMode = 1;
};

// One field descriptor of an open data set.  With the cursor's translate
// mode on (1) a field's type is its logical type's name; with it off (0)
// the type the driver stores it as (its declared type where the driver
// gives one).
struct VQE_EXPORT FLDDesc {
    int iFldNum = 0; // from 1
    QString szName;
    TFieldType iFldType = ftUnknown; // the logical type
    QString szType;
    int iUnits1 = 0; // the size, where the type has one
};

class VQE_EXPORT TDatabase {
public:
    explicit TDatabase(TSession* session = nullptr);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const QString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    const QString& AliasName() const { return aliasName_; }
    void SetAliasName(const QString& name);
    // Extra or overriding parameters ("Name=Value").
    QStringList& Params() { return params_; }
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool keep) { keepConnection_ = keep; }
    bool Temporary() const { return temporary_; }
    void SetTemporary(bool temporary) { temporary_ = temporary; }
    TTransIsolation TransIsolation() const { return isolation_; }
    void SetTransIsolation(TTransIsolation isolation) { isolation_ = isolation; }

    bool Connected() const { return backend_ != nullptr; }
    void Open();
    void Close();
    // The engine driver name of the alias.
    QString DriverName() const { return driverName_; }
    TVqeBackend* Handle() const { return backend_.get(); }
    TSession* Session() const { return session_; }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Runs a statement; answers the rows affected.
    qint64 Execute(const QString& sql);
    QStringList GetTableNames(bool systemTables = false);
    // Forgets what the engine cached of a table's structure.
    void FlushSchemaCache(const QString& /*tableName*/) {}

    // Data sets using this database (counted while they are open).
    int DataSetCount() const { return dataSets_; }
    void AttachDataSet() { ++dataSets_; }
    void DetachDataSet() { --dataSets_; }
    int RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    void Release() { --refCount_; }

private:
    TSession* session_;
    QString databaseName_;
    QString aliasName_;
    QString driverName_;
    QStringList params_;
    bool keepConnection_ = true;
    bool temporary_ = false;
    TTransIsolation isolation_ = TTransIsolation::tiReadCommitted;
    std::unique_ptr<TVqeBackend> backend_;
    int dataSets_ = 0;
    int refCount_ = 0;
};

// A data set on a database named by DatabaseName (an alias or the name of a
// TDatabase): opening it opens the database through the session.
class VQE_EXPORT TDBDataSet : public TDataSet {
public:
    TDBDataSet();
    ~TDBDataSet() override;
    const QString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    TDatabase* Database() const { return database_; }
    TSession* DBSession() const;

    // Cursor properties (curXltMode, curTableType); unknown ids raise.
    int GetIntProp(unsigned id) const;
    void SetIntProp(unsigned id, int value);
    QString GetStringProp(unsigned id) const;
    // The cursor's properties and its field descriptors (the data set must
    // be open: an engine error otherwise).
    CURProps GetCursorProps() const;
    QList<FLDDesc> GetFieldDescs() const;

protected:
    // Opens the database for the data set (kept until the data set closes).
    TDatabase* OpenDatabase();
    void InternalClose() override;
    void Fill(TVqeResult&& result);
    QString tableType_;

private:
    QString databaseName_;
    TDatabase* database_ = nullptr;
    int xltMode_ = 1;
    std::vector<QString> nativeTypes_;
};

// A query: SQL text run on open (rows) or with ExecSQL.
class VQE_EXPORT TQuery : public TDBDataSet {
public:
    TQuery();
    ~TQuery() override;

    QString SQLText() const { return sql_.join(QLatin1Char('\n')); }
    const QStringList& SQL() const { return sql_; }
    // Sets the text (lines); the change handler runs first.
    void SetSQL(const QString& text);
    void SetSQL(const QStringList& lines);
    // The SQL text's change handler.
    const std::function<void()>& OnSQLChange() const { return onSQLChange_; }
    void SetOnSQLChange(std::function<void()> handler) { onSQLChange_ = std::move(handler); }

    // Runs a statement without rows.
    void ExecSQL();
    qint64 RowsAffected() const { return rowsAffected_; }
    // A live result is asked for (kept as asked); a query's rows are not
    // written back here, so it cannot be modified.
    bool RequestLive() const { return requestLive_; }
    void SetRequestLive(bool live) { requestLive_ = live; }
    bool CanModify() const override { return false; }

    // The execute flag: statements without rows do not fail.
    bool ExecMode() const { return execMode_; }
    void SetExecMode(bool on) { execMode_ = on; }

    // The filter: one condition on the rows of the result, written over
    // its column names in the engine's own expression language (SQLite's),
    // applied while Filtered is on and the text is not empty.  The engine
    // evaluates it on the rows the statement gave, so a statement is never
    // run again for it: setting the filter or switching it on or off on an
    // open query keeps the rows read and shows those that hold.  A
    // condition that is not one expression, or that the engine refuses,
    // raises and changes nothing.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    // Prepares and runs the SQL text; a result with rows, else nullptr.
    virtual std::unique_ptr<TVqeResult> CreateHandle();

private:
    // Shows the rows read that hold under the filter and the flag given;
    // raises without a change when the condition is refused.
    void refilter(const QString& filter, bool filtered);
    QString filter_;
    bool filtered_ = false;
    // The rows the open query read, before the filter.
    std::unique_ptr<TVqeResult> read_;
    bool reusing_ = false;
    QStringList sql_;
    std::function<void()> onSQLChange_;
    qint64 rowsAffected_ = 0;
    bool requestLive_ = false;
    bool execMode_ = false;
};

// A key range over a table's index fields (its IndexFieldNames): values
// for the leading key fields at each end; an empty end is open.
struct VQE_EXPORT TKeyRange {
    QList<Variant> Start;
    QList<Variant> End;
    bool StartExclusive = false;
    bool EndExclusive = false;
    bool IsEmpty() const { return Start.isEmpty() && End.isEmpty(); }
};

// An index of a table: its name (a Paradox table's primary index has
// none), its key fields (";"-separated), primary and unique.
struct VQE_EXPORT TIndexDef {
    QString Name;
    QString Fields;
    bool Primary = false;
    bool Unique = false;
};

class VQE_EXPORT TTable : public TDBDataSet {
public:
    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& name) { tableName_ = name; }
    const QString& TableType() const { return tableType_; }
    void SetTableType(const QString& type) { tableType_ = type; }

    // The indexes as last read (UpdateIndexDefs).
    const QList<TIndexDef>& IndexDefs() const { return indexDefs_; }
    // Reads the table's indexes from its database (opened for the read
    // when the table is closed).
    void UpdateIndexDefs();
    // The index the rows are ordered by: a name of IndexDefs, or empty for
    // the primary index (the source's order without one); the definitions
    // are read first when none were.  A name the
    // table has no index of raises EDatabaseError and changes nothing.
    const QString& IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    // Ordering by fields instead clears the index name.
    void SetIndexFieldNames(const QString& names);
    // The index whose key starts with the fields (";"-separated, any case),
    // or none.
    const TIndexDef* FindIndexForFields(const QString& fields) const;
    // The filter: one condition on the rows (an SQL expression of the
    // table's database), applied while Filtered is on and the text is not
    // empty.  Opening with a condition that is not one expression, or
    // that the database refuses, raises and leaves the table closed.
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& filter) { filter_ = filter; }
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on) { filtered_ = on; }
    // The key range the rows are held to when the table opens (rows whose
    // key lies outside it are left out); an empty range holds all rows.
    const TKeyRange& Range() const { return range_; }
    void SetRange(const TKeyRange& range) { range_ = range; }
    void CancelRange() { range_ = {}; }
    // The index files a dBASE table keeps open (names without folders).
    const QStringList& IndexFiles() const { return indexFiles_; }
    void SetIndexFiles(const QStringList& files) { indexFiles_ = files; }

    // An open table's rows are written back: an edited record by its
    // primary or first unique index (by its columns other than BLOBs
    // without one), a new one as inserted.  Values are bound, never SQL
    // text.  A record that no longer matches exactly one row raises and
    // writes nothing.  A deleted record is found the same way, and nothing
    // is deleted unless exactly one row matches.
    bool CanModify() const override { return Active(); }

protected:
    void InternalOpen() override;
    void InternalPost(const std::vector<Variant>& old, const std::vector<Variant>& values) override;
    void InternalDelete(const std::vector<Variant>& values) override;

private:
    TVqeBackend* openBackend() const;
    // The condition (with its bound values, appended to `params`) that
    // finds the record read as `record`; raises unless exactly one row
    // matches it.
    QString findOne(const std::vector<Variant>& record, QList<TVqeParam>& params) const;
    void keepRange(TVqeResult& result) const;
    QString tableName_;
    QList<TIndexDef> indexDefs_;
    QString indexName_;
    QStringList indexFiles_;
    QString filter_;
    bool filtered_ = false;
    TKeyRange range_;
};
