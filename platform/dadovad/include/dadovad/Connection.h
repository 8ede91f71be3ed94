// The DadoVAD connection component, its metadata and its data sets.
//
//     TDVConnection c;
//     c.SetConnectionDefName("Sample SQLite");   // a definition of DVManager()
//     c.Open();
//     c.GetTableNames({}, {}, {}, tkTable, osMy | osOther);   // full names
//
// Every failure is an EDVException; a password is never part of a message.
#pragma once

#include "dadovad/Definitions.h"
#include "dadovad/Export.h"
#include "dadovad/ObjectNames.h"
#include "data/ClientDataSet.h"
#include "data/DataSet.h"
#include "data/Params.h"
#include "loom/Component.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

enum TDVTableKind : unsigned { tkTable = 1u << 0, tkView = 1u << 1, tkSynonym = 1u << 2, tkTempTable = 1u << 3 };
using TDVTableKinds = unsigned;
// Objects of the connection's own catalog and schema, of others, of the system.
enum TDVObjectScope : unsigned { osMy = 1u << 0, osOther = 1u << 1, osSystem = 1u << 2 };
using TDVObjectScopes = unsigned;

// What the connection's metadata tells: the name parts, generator support.
struct DADOVAD_EXPORT TDVConnectionMetadata {
    TDVDialect Kind = TDVDialect::Other;
    TDVNameParts NameParts = npObject;
    bool GeneratorSupported = false;
};

class TDVConnection;
// The login event: may set the user name and password of one connect.
using TDVLoginEvent = std::function<void(TDVConnection* sender, QString& userName, QString& password)>;

class DADOVAD_EXPORT TDVConnection : public TComponent {
public:
    explicit TDVConnection(TComponent* owner = nullptr);
    ~TDVConnection() override;

    QString ConnectionDefName() const { return defName_; }
    // Disconnects when the name changes.
    void SetConnectionDefName(const QString& name);
    // The base driver id of the definition's driver.
    QString DriverID();
    // Takes the source's definition name, login prompt, login event, driver
    // name and own parameters (closing first when the definition changes);
    // the open state stays.
    void Assign(const TDVConnection& source);
    // Asks for the user name and password before connecting when the
    // definition holds no password and the engine takes a login (MariaDB,
    // PostgreSQL, Firebird's remote form): OnLogin when set, else the login
    // dialog (vevizeriv/LoginDialog.h), whose Cancel raises EAbort.  What is
    // given serves this connect only: it is never written into the
    // definition, logged or shown.
    bool LoginPrompt = true;
    TDVLoginEvent OnLogin;
    // The driver the connection was set up with (its definition's driver
    // id, as a designer records it); the definition's driver connects.
    QString DriverName;
    // The connection's own parameters, over its definition's for its
    // connects ("User_Name", "Password"); never written to the definition.
    TDVParams Params;
    // Whether connecting now would ask for the login (LoginPrompt, an
    // engine that takes one, no password in the definition); false for an
    // unknown definition.
    bool AsksForLogin();
    TNotifyEvent AfterConnect;
    TNotifyEvent AfterDisconnect;

    bool Connected() const;
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Known without connecting (from the definition's driver).
    TDVConnectionMetadata GetConnectionMetadataIntf();
    QString EncodeObjectName(const QString& catalog, const QString& schema, const QString& baseObject,
                             const QString& object);
    TDVParsedName DecodeObjectName(const QString& name);

    // The lists connect when needed.  Names are full names: qualified by
    // catalog and schema where they are not the connection's own.
    QStringList GetCatalogNames(const QString& pattern = {});
    QStringList GetSchemaNames(const QString& catalog, const QString& pattern = {});
    QStringList GetTableNames(const QString& catalog, const QString& schema, const QString& pattern,
                              TDVTableKinds kinds, TDVObjectScopes scopes);
    QStringList GetFieldNames(const QString& catalog, const QString& schema, const QString& table,
                              const QString& pattern = {});
    QStringList GetKeyFieldNames(const QString& catalog, const QString& schema, const QString& table,
                                 const QString& pattern = {});
    QStringList GetGeneratorNames(const QString& catalog, const QString& schema, const QString& pattern,
                                  TDVObjectScopes scopes);
    QStringList GetStoredProcNames(const QString& catalog, const QString& schema, const QString& package,
                                   const QString& pattern, TDVObjectScopes scopes);

    // Runs a statement without rows; the rows it touched (-1: unknown).
    int ExecSQL(const QString& sql);
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // The open Qt database (connects when needed).
    QSqlDatabase Database();
    TDVDialect Dialect();

    qint32 DesignInfo = 0;
    void DefineProperties(TFiler& filer) override;

private:
    void doConnect();
    void doDisconnect();
    void login(QList<QPair<QString, QString>>& params);
    QString defName_;
    QString connName_;
    bool connected_ = false;
    bool inTransaction_ = false;
    TDVDialect dialect_ = TDVDialect::Other;
};

// Kinds of metadata a TDVMetaInfoQuery lists, and the columns of its rows
// besides RECNO, CATALOG_NAME, SCHEMA_NAME and TABLE_NAME:
//   mkIndexes            INDEX_NAME, PKEY_NAME, INDEX_TYPE (0 plain, 1 unique, 2 primary)
//   mkIndexFields        INDEX_NAME, COLUMN_NAME, COLUMN_POSITION
//   mkPrimaryKey         CONSTRAINT_NAME
//   mkPrimaryKeyFields   CONSTRAINT_NAME, COLUMN_NAME, COLUMN_POSITION
//   mkForeignKeys        FKEY_NAME, PKEY_CATALOG_NAME, PKEY_SCHEMA_NAME, PKEY_TABLE_NAME
//   mkForeignKeyFields   FKEY_NAME, COLUMN_NAME, PKEY_COLUMN_NAME, COLUMN_POSITION
//   mkProcArgs           PROC_NAME, PARAM_NAME, PARAM_POSITION, PARAM_TYPE (1 in, 2 in/out, 3 out, 4 result)
// The table (or procedure) is ObjectName, or BaseObjectName for the kinds
// of fields, whose ObjectName is then the index or key.
enum class TDVMetaInfoKind {
    mkNone,
    mkIndexes,
    mkIndexFields,
    mkPrimaryKey,
    mkPrimaryKeyFields,
    mkForeignKeys,
    mkForeignKeyFields,
    mkProcArgs,
};

// A data set over a connection.
class DADOVAD_EXPORT TDVDataSet : public TComponent, public TDataSet {
public:
    explicit TDVDataSet(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TDVDataSet() override;
    TDVConnection* Connection = nullptr;
    qint32 DesignInfo = 0;
    void DefineProperties(TFiler& filer) override;

protected:
    TDVConnection& connection() const;
    // Runs the statement and takes its rows.
    void openStatement(const QString& sql, TParams* params);
};

class TDVQueryProvider;

// A query: opening it fetches the first RowsetSize rows on a forward-only
// cursor and the rest on demand (Next, Last, a grid scrolling), so a
// query over a very large table holds only the rows asked for.
class DADOVAD_EXPORT TDVQuery : public TDVDataSet {
public:
    explicit TDVQuery(TComponent* owner = nullptr);
    ~TDVQuery() override;
    QString SQL;
    TParams Params;
    // Rows fetched at a time; -1 fetches all on open.
    int RowsetSize = 50;
    // Runs the statement without rows; the rows it touched.
    int ExecSQL();
    // SQL's lines as the published sub-object "SQL" (its "Strings").
    TPersistent* SQLObject();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool FetchRows() override;

private:
    std::unique_ptr<TPersistent> sqlObject_;
    std::unique_ptr<TDVQueryProvider> cursor_;
};

class DADOVAD_EXPORT TDVStoredProc : public TDVDataSet {
public:
    explicit TDVStoredProc(TComponent* owner = nullptr) : TDVDataSet(owner) {}
    ~TDVStoredProc() override;
    QString CatalogName, SchemaName, StoredProcName;
    TParams Params;
    // Calls the procedure; the rows it touched.
    int ExecProc();

protected:
    void InternalOpen() override;
    QString callStatement();
};

class DADOVAD_EXPORT TDVMetaInfoQuery : public TDVDataSet {
public:
    explicit TDVMetaInfoQuery(TComponent* owner = nullptr) : TDVDataSet(owner) {}
    ~TDVMetaInfoQuery() override;
    TDVMetaInfoKind MetaInfoKind = TDVMetaInfoKind::mkNone;
    QString CatalogName, SchemaName, BaseObjectName, ObjectName;

protected:
    void InternalOpen() override;
};

// The rows of a statement for a client data set: a forward-only cursor on
// the connection, read a packet at a time.
class DADOVAD_EXPORT TDVQueryProvider : public TDataSetProvider {
public:
    // `params` (when given) are bound in order and must outlive Open.
    TDVQueryProvider(TDVConnection* connection, QString sql, TParams* params = nullptr);
    ~TDVQueryProvider() override;
    std::vector<TFieldDef> Open() override;
    std::vector<std::vector<Variant>> Fetch(int count) override;
    void Close() override;

private:
    TDVConnection* connection_;
    QString sql_;
    TParams* params_;
    std::unique_ptr<class QSqlQuery> query_;
};

// A transaction on a connection; one still open when the object goes is
// rolled back.
class DADOVAD_EXPORT TDVTransaction {
public:
    explicit TDVTransaction(TDVConnection* connection) : connection_(connection) {}
    ~TDVTransaction();
    TDVTransaction(const TDVTransaction&) = delete;
    TDVTransaction& operator=(const TDVTransaction&) = delete;
    bool Active() const { return active_; }
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    TDVConnection* connection_;
    bool active_ = false;
};
