// The SQL database roots (unit DbSql): a tree of server objects described
// entirely by the object-definition file.  The root (TDbSQL) with its
// catalog model (catalog tables and their columns, join fields), the object
// types read from catalog tables or fixed queries, the references between
// them, the objects' definition texts and the DDL that a save runs.
#pragma once

#include "classicdbbrowser/DbSqlQuery.h"
#include "classicdbbrowser/ExplDb.h"
#include "classicdbbrowser/ExplDbNodes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace DbSql {

using DbExplIF::TExploreObject;
using query::TJunction;

namespace Res {
inline const QString STransactionActive = QStringLiteral("A transaction is in progress.  First commit or rollback");
inline const QString SUnknownVersion = QStringLiteral(": Unknown Version: ");
inline const QString SNoDefined = QStringLiteral("No %s defined for %s");
inline const QString SPropNotExist = QStringLiteral("Property %s does not exist");
inline const QString SSyntaxError = QStringLiteral("Syntax error");
} // namespace Res

class TDbSQL;
class TDbSQLTableDef;
class TDbSQLObjectDef;
class TDbSQLOps;
class TDbSQLOpDef;

// The root's catalog tables, found by exact name, made on first use.
class CLASSICDBBROWSER_EXPORT TDictionary {
public:
    explicit TDictionary(TDbSQL* root) : root_(root) {}
    ~TDictionary();
    TDictionary(const TDictionary&) = delete;
    TDictionary& operator=(const TDictionary&) = delete;

    TDbSQLTableDef* Find(const QString& name) const { return tables_.value(name); }
    TDbSQLTableDef* Get(const QString& name);
    int Count() const { return int(tables_.size()); }
    // Also clears the root's object types.
    void Clear();

private:
    friend class TDbSQLTableDef;
    TDbSQL* root_;
    QHash<QString, TDbSQLTableDef*> tables_;
};

// A property definition that knows the catalog column it shows.
class CLASSICDBBROWSER_EXPORT TESQLPropDef : public ExplDx::TEPropDef {
public:
    using TEPropDef::TEPropDef;
    virtual QString BaseName() const { return baseName_; }
    void SetBaseName(const QString& name) { baseName_ = name; }

private:
    QString baseName_;
};

// A column of a catalog table (its name is its base name).
class CLASSICDBBROWSER_EXPORT TETablePropDef : public TESQLPropDef {
public:
    using TESQLPropDef::TESQLPropDef;
};

// A copy of another definition's settings, answering its base name.
class CLASSICDBBROWSER_EXPORT TEBasedPropDef : public TESQLPropDef {
public:
    using TESQLPropDef::TESQLPropDef;
    TESQLPropDef* Base() const { return base_; }
    QString BaseName() const override { return base_ ? base_->BaseName() : TESQLPropDef::BaseName(); }
    // Takes the settings of the column of that name of the definitions
    // ("Property %s does not exist" when there is none).
    void CreateBase(DbExplIF::TEPropertyDefs* source, const QString& column);

private:
    TESQLPropDef* base_ = nullptr;
};

// A property taken from a column of another catalog table, joined to the
// root table by column pairs (root table's column, joined table's column).
class CLASSICDBBROWSER_EXPORT TDbJoinField : public TEBasedPropDef {
public:
    using TEBasedPropDef::TEBasedPropDef;
    TDbSQLTableDef* TargetTable() const { return targetTable_; }
    const QList<QPair<QString, QString>>& Pairs() const { return pairs_; }
    void SetJoin(TDbSQLTableDef* target, QList<QPair<QString, QString>> pairs)
    {
        targetTable_ = target;
        pairs_ = std::move(pairs);
    }

private:
    TDbSQLTableDef* targetTable_ = nullptr;
    QList<QPair<QString, QString>> pairs_;
};

// One catalog table or view: its columns from the table query.
class CLASSICDBBROWSER_EXPORT TDbSQLTableDef : public ExplDx::TEBaseObjectDef {
public:
    // Enters the dictionary, then reads the columns through the root.
    TDbSQLTableDef(TDbSQL* root, const QString& table);
    ~TDbSQLTableDef() override;
    const QString& FilterSystemObjects() const { return filter_; }

private:
    TDictionary* dictionary_ = nullptr;
    QString filter_;
};

// The root all SQL servers share.
class CLASSICDBBROWSER_EXPORT TDbSQL : public ExplDb::TDb {
public:
    explicit TDbSQL(TExploreObject* parent);
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }

    TDictionary* Dictionary() const { return dictionary_.get(); }
    // Runs every generated statement.
    TQueryScript* Query() const { return query_.get(); }

    // "<class>:Definition": "Root=<catalog table>" or "Dataset=<query>".
    ExplDx::TEObjectDef* CreateDef(const QString& objectClass) override;
    TDataSet* CreateDataset(ExplDx::TEObjectSet* set) override;
    // "SELECT <table's Dataset item, else *> FROM <table> WHERE 0=1".
    virtual void GetTableQuery(const QString& table, TQuery* query);
    // The object's templates expanded in the SQL text, then the query run.
    void ExecuteInContext(TExploreObject* object, TQuery* query);
    // The first row's value of a one-column query.
    QString QueryForString(const QString& sql);
    QString ConstraintText(TJunction junction, const QString& alias, const Variant& value, const QString& op,
                           DbExplIF::TEPropertyDef* property);
    // The listing query of the reference's target type for the source.
    void CreateQueryFromObjectRef(TExploreObject* object, ExplDx::TEObjectRef* ref, TQuery* query);
    // The object itself when it is a type, else its "Type" target.
    TExploreObject* GetType(TExploreObject* object);
    QString GetUserName();
    // The identity text and value from the definitions' queries.
    virtual void GetDefaultServerInfo(QString& text, QString& value);
    QString IdentityMap(const QString& value);
    QString DelimitText(bool between, TExploreObject* object) override;
    bool GetIsSystemObject(TExploreObject* object) override;

    virtual void SplitName(bool textFlag, TDbSQLObjectDef* definition, const QString& text, QStringList& parts);
    virtual void QualifyName(bool textFlag, TDbSQLObjectDef* definition, QStringList& parts);
    virtual bool IsFixedChar(TDataSetField* field);
    // Refuses while a transaction is open.
    virtual void DoBeforeSaveOp();
    // Commits an open transaction (rolled back when the commit fails).
    // After a failed statement a transaction this root started is rolled
    // back instead, so that nothing of a half-run save stays.
    virtual void DoAfterSaveOp(bool failed);
    virtual bool CanRename(TExploreObject* object);
    virtual bool CanChangeOwner(TExploreObject* object);
    // Whether DoBeforeSaveOp started the transaction that is open.
    bool StartedTransaction() const { return startedTransaction_; }
    // Starts the save's own transaction unless one is open: a save of
    // several statements (a drop and the create after it) runs all of
    // them or none.
    void StartSaveTransactionIfNone();

    void DoLoadProperties() override;
    void DoRefresh() override;

protected:
    ~TDbSQL() override;
    void GetPublishedMethods(ExplDx::TERootMethods& methods) const override;
    // Starts a transaction for the statements of a save (a dialect's
    // before-save).
    void StartSaveTransaction();

private:
    void GetServerComments();
    void LoadServerIdentity();

    std::unique_ptr<TDictionary> dictionary_;
    std::unique_ptr<TQueryScript> query_;
    QString userName_;
    bool userNameRead_ = false;
    bool startedTransaction_ = false;
};

// The definition items of the root's class ("<class>:<facet>").
CLASSICDBBROWSER_EXPORT QString SqlItem(TDbSQL* root, const QString& key);
CLASSICDBBROWSER_EXPORT QStringList SqlItems(TDbSQL* root, const QString& key);

// ---- References ---------------------------------------------------------------------

// A reference whose set has a text: a template of the set's text and the
// expression that parses a text back into the set's children.
class CLASSICDBBROWSER_EXPORT TDbSQLObjectRef : public ExplDb::TDbObjectRef {
public:
    TDbSQLObjectRef(ExplDx::TEObjectRefs* list, const QString& item);
    QString GetText(int index, ExplDx::TEObjectSet* set) override;
    void SetText(ExplDx::TEObjectSet* set, const QString& text) override;
    void DescribeRef() override;

private:
    QString textTemplate_;
    std::unique_ptr<RegExp::TRegularExpression> re_;
};

// A reference that filters its listing by a condition.
class CLASSICDBBROWSER_EXPORT TDbConstraintRef : public TDbSQLObjectRef {
public:
    using TDbSQLObjectRef::TDbSQLObjectRef;
    // The condition for the source's objects (none here).
    virtual QString ConstraintText(TExploreObject* source);
};

// "T": the rows of the target's catalog table whose columns equal the
// source's key values.
class CLASSICDBBROWSER_EXPORT TDbTableRef : public TDbConstraintRef {
public:
    using TDbConstraintRef::TDbConstraintRef;
    void DescribeRef() override;
    QString ConstraintText(TExploreObject* source) override;
    bool IsTarget(TExploreObject* source, TExploreObject* target) override;
    const QStringList& Pairs() const { return pairs_; }

private:
    QStringList pairs_;
    QStringList targetColumns_;
};

// "P": targets found by a path from the source (a set and, optionally, one
// target), or by the key pairs of the reference.
class CLASSICDBBROWSER_EXPORT TDbPathRef : public TDbSQLObjectRef {
public:
    TDbPathRef(ExplDx::TEObjectRefs* list, const QString& item);
    ExplDx::TEObjectSet* GetTargets(TExploreObject* source) override;
    TExploreObject* GetTarget(TExploreObject* source) override;
    bool IsNil(TExploreObject* source) override;
    bool IsTarget(TExploreObject* source, TExploreObject* target) override;
    void DescribeRef() override;

private:
    QString setPath_;
    QString targetPath_;
    QStringList pairs_;
};

// "M": a root event makes the targets of a set.
class CLASSICDBBROWSER_EXPORT TDbMethodRef : public TDbSQLObjectRef {
public:
    TDbMethodRef(ExplDx::TEObjectRefs* list, const QString& item);
    void DoLoadChildren(ExplDx::TEObjectSet* set) override;

private:
    QString method_;
};

// The unit's registrations: the reference codes "Q", "T", "P" and "M".
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace DbSql
