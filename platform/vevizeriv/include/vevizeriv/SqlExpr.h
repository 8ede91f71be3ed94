// The veVizeriv connection component and its data sets.
//
// TSQLConnection opens a database through the backend of its driver name:
//
//   "Sqlite"                       Qt's SQLite driver; "Database" a file path
//   "MySQL"                        MariaDB; "HostName", "Port", "Database"
//   "Firebird", "Quillite",        Firebird 3 through Qt's driver; "Database"
//   "Mosspack"                     a plain file path (the embedded engine) or
//                                  "host/port:file" (a server)
//   "Odbc"                         unixODBC; "Database" a data-source name
//   "RezaVeza"                     a RezaVeza server (rezaveza/Client.h)
//
// "DB2", "Informix", "MSSQL", "Oracle", "ASA" and "ASE" are known names
// whose open fails.  Every failure to connect is a TVEVizerivError with
// code 21 (TVEVizerivErrorCodes::ConnectionFailed).  "User_Name" and
// "Password" are the login parameters of every driver; passwords are
// never part of a message.
//
// The connection and the data sets are components of the class registry
// (RegisterVEVizerivClasses, vevizeriv/Classes.h): they stream their
// published properties, and their design position (DesignInfo: left in the
// low 16 bits, top in the high ones) as "Left" and "Top".
#pragma once

#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/Params.h"
#include "loom/Component.h"
#include "loom/DataSource.h"
#include "rtl/StringList.h"
#include "vevizeriv/ConnectionData.h"
#include "vevizeriv/Export.h"
#include "vevizeriv/MetaData.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace vevizeriv {
class Backend;
class RowCursor;
} // namespace vevizeriv

enum TTableScope : unsigned { tsSynonym = 1u << 0, tsSysTable = 1u << 1, tsTable = 1u << 2, tsView = 1u << 3 };
using TTableScopes = unsigned;

// The login event: may fill "User_Name" and "Password" of the parameters.
using TSQLConnectionLoginEvent = std::function<void(class TSQLConnection* sender, TStringList& params)>;

class VEVIZERIV_EXPORT TSQLConnection : public TComponent {
public:
    explicit TSQLConnection(TComponent* owner = nullptr);
    ~TSQLConnection() override;

    QString DriverName() const { return driverName_; }
    // Closes the connection when the name changes.
    void SetDriverName(const QString& name);
    QString ConnectionName() const { return connectionName_; }
    // Closes the connection and marks the parameters not loaded.
    void SetConnectionName(const QString& name);

    // "Name=Value" lines.
    TStringList Params;
    // Whether Params hold the connection's entry of the registry file; an
    // open with a connection name and parameters not loaded loads them.
    bool ParamsLoaded = false;
    // Asks for the user name and password before connecting: OnLogin when
    // set, else the login dialog through the dialog service.
    bool LoginPrompt = true;
    TSQLConnectionLoginEvent OnLogin;
    TNotifyEvent AfterConnect;
    TNotifyEvent AfterDisconnect;
    TTableScopes TableScope = tsTable | tsView;
    // The connection's permanent identity in a project (a braced GUID text,
    // empty until design time gives it one); stored with the form.
    QString UniqueId;

    // Replaces Params with the connection's lines from the connections file
    // (`fileName` empty: GetConnectionRegistryFile()); "DriverName" there
    // sets the driver name.  Raises TVEVizerivError naming the file when the
    // file or the connection is missing.
    void LoadParamsFromIniFile(const QString& fileName = {});

    // A new, closed connection without owner with this one's driver,
    // connection name, parameters, login prompt, login event and table
    // scope (the caller owns it).
    TSQLConnection* CloneConnection() const;

    bool Connected() const;
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The dialect's metadata (connects when needed).
    TDatabaseMetaData MetaData();

    QStringList GetSchemaNames();
    // Names of TableScope's kinds in the schema (empty: the default one),
    // ordered by name; system tables too when `systemTables`.
    QStringList GetTableNames(const QString& schemaName = {}, bool systemTables = false);
    QStringList GetFieldNames(const QString& tableName, const QString& schemaName = {});
    QStringList GetIndexNames(const QString& tableName, const QString& schemaName = {});
    // The fields of the table's primary key in key order; none when the
    // table has none or the engine does not tell.
    QStringList GetKeyFieldNames(const QString& tableName, const QString& schemaName = {});
    // The procedures outside packages, or those of the package named.
    QStringList GetProcedureNames(const QString& packageName = {}, const QString& schemaName = {});
    // The packages of stored procedures (Firebird's); none elsewhere.
    QStringList GetPackageNames(const QString& schemaName = {});
    // The command types a data set's RudCommandType takes on this driver.
    QStringList GetCommandTypes();
    // The server methods of a RezaVeza connection; empty for the others.
    QStringList GetServerMethodNames();

    // Runs a statement without a result; the number of rows it touched.
    int ExecuteDirect(const QString& sql);
    // Runs a statement with parameters ("?" or ":name" in the text, bound in
    // order); when the statement gives rows and `result` is given, a new
    // open data set of them (owned by the caller) goes there.
    int Execute(const QString& sql, TParams* params, std::unique_ptr<TDataSet>* result = nullptr);

    // Runs a "Rud.MetaData" command and gives an open data set of its rows
    // (owned by the caller).  The commands and their fields:
    //   "GetDataTypes"                    TypeName, RudDataType, IsFixedLength,
    //                                     IsLong, IsUnicode, IsUnsigned
    //   "GetColumns <table>"              CatalogName, SchemaName, TableName,
    //                                     ColumnName, Ordinal, TypeName,
    //                                     RudDataType, Precision, Scale, IsNullable
    //   "GetIndexes <table>"              CatalogName, SchemaName, TableName,
    //                                     IndexName, ConstraintName, IsPrimary,
    //                                     IsUnique
    //   "GetIndexColumns <table> <index>" CatalogName, SchemaName, TableName,
    //                                     IndexName, ColumnName, Ordinal
    // <table> is the name as the lists give it ("schema.table", parts
    // quoted where the dialect needs it), <index> likewise.  A table whose
    // primary key has no index of its own (SQLite's row id) lists it as the
    // primary index "PK_" and the table's name.  An unknown command raises.
    std::unique_ptr<TDataSet> ExecuteMetaData(const QString& command);

    // The backend of the open connection (connects when needed).
    vevizeriv::Backend& backend();

    qint32 DesignInfo = 0;
    void DefineProperties(TFiler& filer) override;
    // Params as the published sub-object "Params" (its "Strings").
    TPersistent* ParamsObject();

    // The driver's settings, read from the factory's defaults, the named
    // connection's entry (while Params are not loaded) and Params when
    // first asked after the driver or connection name changed; null while
    // the driver name is empty or unknown.  A setting changed there is
    // written into Params.
    TConnectionData* ConnectionData();
    // Forgets the settings (and their delegates): the next ConnectionData
    // reads them afresh, unmodified.
    void ResetConnectionData();

    // Handlers told each statement text the connection sends to the engine
    // (catalog queries included; bound values are not part of the text).
    // The id removes the handler again.
    int AddTraceHandler(std::function<void(const QString& sql)> handler);
    void RemoveTraceHandler(int id);

private:
    void doConnect();
    void doDisconnect();
    void login();

    QString driverName_;
    QString connectionName_;
    std::unique_ptr<vevizeriv::Backend> backend_;
    std::unique_ptr<TPersistent> paramsObject_;
    std::unique_ptr<TConnectionData> connectionData_;
    std::map<int, std::function<void(const QString&)>> traceHandlers_;
    int nextTraceHandler_ = 0;
};

// The table a query reads: the name after the FROM of a SELECT, as written
// there (quotes and a schema part kept); empty when the text is no SELECT,
// has no FROM, or reads more than one table (a comma or a JOIN after the
// name).  Comments and string literals are skipped.
VEVIZERIV_EXPORT QString GetTableNameFromQuery(const QString& sql);

enum class TSQLCommandType { ctQuery, ctTable, ctStoredProc, ctServerMethod };

// A data set over a connection: a query, a whole table or a stored procedure.
class VEVIZERIV_EXPORT TSQLDataSet : public TComponent, public TDataSet {
public:
    explicit TSQLDataSet(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TSQLDataSet() override;

    TSQLConnection* SQLConnection = nullptr;
    TSQLCommandType CommandType = TSQLCommandType::ctQuery;
    // The statement, the table's name or the procedure's name.
    QString CommandText;
    QString SchemaName;
    // The fields the rows are sorted by, as the design-time editors write
    // them ("\"Last Name\", ID").
    QString SortFieldNames;
    // The driver's command type ("Rud.SQL", ...) as chosen at design time.
    QString RudCommandType;
    // A stored procedure's package.
    QString PackageName;
    TParams Params;
    // The largest blob, in kilobytes, a form asks to fetch (-1: all of it);
    // kept for the form, every backend fetches whole values.
    int MaxBlobSize = 0;
    qint32 DesignInfo = 0;

    // Runs the command without rows; the rows it touched.  Output, in/out
    // and result parameters receive their values.
    int ExecSQL();
    // Replaces Params with the stored procedure's or server method's
    // parameters as the database describes them (name, direction, field
    // type, precision, scale; no values).  Nothing for the other commands.
    void FetchParams();

    void DefineProperties(TFiler& filer) override;
    // Params as the published sub-object "Params" (its "Items").
    TPersistent* ParamsObject();
    // The key fields of the table the command reads (a table command's
    // table, a query's single table); none for the others.
    virtual QStringList GetKeyFieldNames();
    // The connection's quote character for names ("\"" while it is closed).
    QString QuoteChar() const;
    // The provider-support answer: whether the data set speaks SQL (its
    // links are by fields, not by index); every veVizeriv data set does.
    virtual bool PSIsSQLBased() const { return true; }
    // Runs the command and reads its rows on demand (a query's on a
    // forward-only cursor); the cursor must go before the connection closes.
    std::unique_ptr<vevizeriv::RowCursor> OpenCursor();

protected:
    void InternalOpen() override;
    QString statement() const;
    std::unique_ptr<TPersistent> paramsObject_;
    // The ORDER BY list of a table command (quoted names); empty: none.
    virtual QString orderBy() const { return {}; }
};

class VEVIZERIV_EXPORT TSQLQuery : public TSQLDataSet {
public:
    explicit TSQLQuery(TComponent* owner = nullptr);
    ~TSQLQuery() override;
    QString SQL() const { return CommandText; }
    void SetSQL(const QString& sql) { CommandText = sql; }
    // SQL's lines as the published sub-object "SQL" (its "Strings").
    TPersistent* SQLObject();

private:
    std::unique_ptr<TPersistent> sqlObject_;
};

// A whole table, its rows in the order of one of its indexes or of named
// fields (setting either clears the other).
class VEVIZERIV_EXPORT TSQLTable : public TSQLDataSet {
public:
    explicit TSQLTable(TComponent* owner = nullptr) : TSQLDataSet(owner) { CommandType = TSQLCommandType::ctTable; }
    QString TableName() const { return CommandText; }
    void SetTableName(const QString& name) { CommandText = name; }
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    // Field names separated by ";".
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& names);

    // The master of a master-detail link: the data source whose data set
    // gives the values of MasterFields (";"-separated), matched with the
    // table's IndexFieldNames or the fields of IndexName.  Kept for the
    // form; rows are not filtered by it here.
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* source) { masterSource_ = source; }
    QString MasterFields;
    // The table's indexes and their fields (";"-separated) as the database
    // describes them (connects when needed).
    std::vector<std::pair<QString, QString>> IndexDefs();

protected:
    QString orderBy() const override;

private:
    QString indexName_;
    QString indexFieldNames_;
    QPointer<TDataSource> masterSource_;
};

class VEVIZERIV_EXPORT TSQLStoredProc : public TSQLDataSet {
public:
    explicit TSQLStoredProc(TComponent* owner = nullptr) : TSQLDataSet(owner)
    {
        CommandType = TSQLCommandType::ctStoredProc;
    }
    QString StoredProcName() const { return CommandText; }
    void SetStoredProcName(const QString& name) { CommandText = name; }
};

// A server method of a RezaVeza connection: the parameters go in, output
// and result parameters come back; a data-set result opens as rows.
class VEVIZERIV_EXPORT TSqlServerMethod : public TSQLDataSet {
public:
    explicit TSqlServerMethod(TComponent* owner = nullptr) : TSQLDataSet(owner)
    {
        CommandType = TSQLCommandType::ctServerMethod;
    }
    QString ServerMethodName() const { return CommandText; }
    void SetServerMethodName(const QString& name) { CommandText = name; }
    // Calls the method; output and result parameters are set.
    void ExecuteMethod();

protected:
    void InternalOpen() override;
};

// The rows of a data set's command for a client data set, read a packet
// at a time from a forward-only cursor.
class VEVIZERIV_EXPORT TSQLDataSetProvider : public TDataSetProvider {
public:
    explicit TSQLDataSetProvider(TSQLDataSet* dataSet = nullptr);
    ~TSQLDataSetProvider() override;
    TSQLDataSet* DataSet;
    std::vector<TFieldDef> Open() override;
    std::vector<std::vector<Variant>> Fetch(int count) override;
    void Close() override;

private:
    std::unique_ptr<vevizeriv::RowCursor> cursor_;
};

// The SQL data set inside a simple data set (TSimpleDataSet::DataSet): the
// command whose rows the simple data set holds.
class VEVIZERIV_EXPORT TInternalSQLDataSet : public TSQLDataSet {
public:
    using TSQLDataSet::TSQLDataSet;
    ~TInternalSQLDataSet() override;
};

// A client data set over a command of its own: its internal SQL data set
// (published as the sub-object "DataSet") on Connection; opening it reads
// the command's rows, PacketRecords at a time.
class VEVIZERIV_EXPORT TSimpleDataSet : public TComponent, public TClientDataSet {
public:
    explicit TSimpleDataSet(TComponent* owner = nullptr);
    ~TSimpleDataSet() override;
    TSQLConnection* Connection() const { return dataSet_->SQLConnection; }
    void SetConnection(TSQLConnection* connection) { dataSet_->SQLConnection = connection; }
    TInternalSQLDataSet* DataSet() const { return dataSet_.get(); }
    qint32 DesignInfo = 0;
    void DefineProperties(TFiler& filer) override;

private:
    std::unique_ptr<TInternalSQLDataSet> dataSet_;
};

// A transaction on a connection: Commit or Rollback end it; one still open
// when the object goes is rolled back.
class VEVIZERIV_EXPORT TVEVizerivTransaction {
public:
    explicit TVEVizerivTransaction(TSQLConnection* connection);
    ~TVEVizerivTransaction();
    TVEVizerivTransaction(const TVEVizerivTransaction&) = delete;
    TVEVizerivTransaction& operator=(const TVEVizerivTransaction&) = delete;
    bool Active() const { return active_; }
    void Commit();
    void Rollback();

private:
    TSQLConnection* connection_;
    bool active_ = false;
};
