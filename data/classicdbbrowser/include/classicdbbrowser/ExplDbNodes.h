// The explorer tree's "Databases" branch (unit ExplDb): one node per alias
// the engine knows, in any of its three configuration modes, and under each
// the definition-driven tree of that database's objects; the registries
// through which the database kinds plug in (a node class per engine driver,
// a reference class per one-letter code) and the alias operations through
// the engine's session.
#pragma once

#include "classicdbbrowser/ExplDx.h"

#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ExplDb {

using DbExplIF::TExploreObject;
using DbExplIF::TExploreObjectClass;

namespace Res {
inline const QString SDatabases = QStringLiteral("Databases");
inline const QString SDatabasesHint = QStringLiteral("All Database Aliases");
inline const QString SIdentity = QStringLiteral("Type");
} // namespace Res

class TDb;
class TDatabases;
class TDbObjectRef;

// The class of a database node: makes one below a parent.
using TDbClass = TDb* (*)(TExploreObject* parent);
// The class of a reference read from a definition item (the item without
// its code).
using TDbObjectRefClass = ExplDx::TEObjectRef* (*)(ExplDx::TEObjectRefs* list, const QString& item);

// Enters a node class for an engine driver name (again: replaces it).
CLASSICDBBROWSER_EXPORT void RegisterDbExplorer(TDbClass cls, const QString& driverName);
CLASSICDBBROWSER_EXPORT void UnregisterDbExplorer(const QString& driverName);
// The class of the drivers no registration names (none: a plain TDb).
CLASSICDBBROWSER_EXPORT void SetDefaultDbExplorer(TDbClass cls);
// The class for a driver: its registration, else the default, else TDb.
CLASSICDBBROWSER_EXPORT TDbClass DbExplorerClass(const QString& driverName);
// Enters a reference class under a one-character code.
CLASSICDBBROWSER_EXPORT void RegisterObjectRef(TDbObjectRefClass cls, QChar code);
CLASSICDBBROWSER_EXPORT TDbObjectRefClass ObjectRefClass(QChar code);
// The connected database of the root of a definition-driven node, or none.
CLASSICDBBROWSER_EXPORT TDatabase* DbOf(TExploreObject* object);
// Sets an integer session property only when it differs; the old value.
CLASSICDBBROWSER_EXPORT int VQESetIntProp(TSession& session, unsigned property, int value);

// The alias nodes' branch: every alias of the session, the persistent file
// and the data sources, once, in that order of modes.
class CLASSICDBBROWSER_EXPORT TDatabases : public TExploreObject {
public:
    // Chains the session's notification handler (restored when it goes).
    explicit TDatabases(TExploreObject* parent);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    TConfigModes Modes() const { return modes_; }
    // A node of the driver's class for the alias, bound to the session's
    // open database of that name when there is one.
    TDb* LoadDb(const QString& name, const QString& driver, TConfigModes mode);
    // The session notification: open and close bind and unbind a node;
    // an added alias gets (or moves) its node; a deleted one moves its node
    // to a lower mode holding the alias with the same driver, else
    // releases it.
    void DbEvent(TDBEvent event, void* param);
    // While a node runs its own alias operations the notifications only go
    // on to the previous handler.
    void SuspendEvents(bool suspend) { suspended_ += suspend ? 1 : -1; }

    void DoLoadChildren() override;
    // Without an open database below, the children go and are listed
    // again; otherwise only aliases not listed yet are added.
    void DoRefresh() override;
    // An unnamed persistent node of the driver the parameter names.
    void DoNew(TExploreObject*& result, const QString& parameter) override;
    // A copy of a database node that is not deleted, while new nodes may
    // be made here.
    DbExplIF::TEAcceptTypes CanAccept(TExploreObject* object) override;
    // A new node of the dropped node's driver with its parameters.
    void DoAccept(TExploreObject*& result, DbExplIF::TEAcceptType type) override;
    QString GetHint() override { return Res::SDatabasesHint; }

protected:
    ~TDatabases() override;

private:
    TDb* ChildNamed(const QString& name) const;
    // A node for every alias no child names yet, in the order of modes;
    // the nodes made.
    QList<TDb*> ListAliases();

    TConfigModes modes_ = cmAll;
    TDatabaseEvent previous_;
    int suspended_ = 0;
};

// The node of one alias: the root of its database's definition-driven tree.
class CLASSICDBBROWSER_EXPORT TDb : public ExplDx::TERoot {
public:
    explicit TDb(TExploreObject* parent);
    static TExploreObjectClass StaticClass();
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    TDatabase* Database() const { return database_; }
    TConfigModes Mode() const { return mode_; }
    // The alias's driver (asked of the session on first use).
    QString GetDriverName();
    void SetDriverName(const QString& driver) { driverName_ = driver; }
    // Closes the node, takes the mode, clears the properties; a virtual
    // alias can be neither deleted nor renamed.
    void SetMode(TConfigModes mode);
    // Binds an open database (none: unbinds); one not temporary is opened
    // once more through the session, which must answer the same one.
    void SetDatabase(TDatabase* database);

    // Runs the operation in the node's mode alone (persistent for a
    // virtual alias) with the node locked; the mode comes back in every
    // case.
    void ConfigOp(const std::function<void()>& operation);
    // The alias parameters as "name=value" lines (empty values kept as
    // "name=" lines when `keepEmpty`).
    void PropertiesToStrings(QStringList& lines, bool keepEmpty);
    // The alias's parameters (the driver's defaults for a new node), one
    // property each.
    void LoadAlias();
    void CreateAlias();
    void ModifyAlias();
    void DeleteAlias();
    // Deletes the old alias and adds the new one with the same driver and
    // parameters; when the add fails the old alias is added back and the
    // error passes on.
    void RenameAlias(const QString& oldName, const QString& newName);
    // Saves the engine's configuration file unless the alias lives in the
    // session.
    void SaveState();
    // Opens the query on this alias (a statement without rows is no error).
    void ExecuteQuery(TQuery* query);

    // The identity: the handler's with a bound database, else the driver
    // name as text and an empty value.
    void LoadIdentity();
    QString GetIdentityValue();
    void SetIdentity(const QString& displayText, const QString& value);
    const QString& IdentityText() const { return identityText_; }
    std::function<void(TDb* db)> OnGetIdentity;

    // The parameter help's driver: the ODBC driver's name, else the class.
    QString HelpDriverName();

    // 1 to 31 characters without ":" or "\", unique among the siblings.
    DbExplIF::ERuDError* CheckValidName(const QString& name) override;
    // A changed name refreshes the node (when it may be refreshed).
    void SetName(const QString& name) override;
    bool GetActive() const override { return database_ != nullptr; }
    void SetActive(bool value) override;
    // The identity, the alias parameters and the help context.
    void DoLoadProperties() override;
    // A new alias of this node's driver, through the owner.
    void DoNew(TExploreObject*& result, const QString& parameter) override;
    // A new node changes its name in memory; a saved alias at once.
    void DoRename(const QString& name) override;
    // A new node goes in memory; a saved alias is deleted at once.
    void DoDelete() override;
    // Creates, deletes, renames or modifies the alias, as its state says.
    void DoSave() override;
    void DoCancel() override;
    DbExplIF::TECategory GetObjectCategory() const override { return DbExplIF::ecDatabase; }
    QString GetObjectClass() const override;
    // The identity value (when not empty and not the base), else the
    // object class.
    QString RootId(bool base) const override;
    // The references of "<class>:Objects": a registered code each.
    void CreateRefs(ExplDx::TEObjectRefs* refs) override;
    // The column pairs of a reference: the items of
    // "<source class>:Reference:"<title>"" normalized against the source
    // and target types; none, or any failure, raises "Mapping error:
    // <title> <what> (<source class>): <message>".
    void GetReferenceDesc(ExplDx::TEObjectRef* ref, const QString& what, QStringList& pairs);
    // The descriptor of a field of an open engine data set as the driver
    // stores it: read with the cursor's translation off, the cursor's
    // translate mode put back afterwards (also when reading fails).
    static FLDDesc GetPhysicalFLDDesc(TDataSetField* field);

protected:
    ~TDb() override;

private:
    TDatabases* Databases() const;

    TDatabase* database_ = nullptr;
    QString driverName_;
    QString identityText_;
    QString identityValue_;
    bool identityLoaded_ = false;
    TConfigModes mode_ = cfmPersistent;
};

// The node's identity: "Type", its text the identity.
class CLASSICDBBROWSER_EXPORT TDbAliasIdentity : public DbExplIF::TEProperty {
public:
    explicit TDbAliasIdentity(DbExplIF::TEProperties* properties);
    Variant GetValue() override;
    QString GetText(int index) override;
};

// One alias parameter, made from a "name=value" line.
class CLASSICDBBROWSER_EXPORT TDbAliasProperty : public DbExplIF::TEProperty {
public:
    TDbAliasProperty(DbExplIF::TEProperties* properties, const QString& line);
    // The engine's help for the parameter (empty when none).
    QString GetHint() override;
};

// A reference read from a definition item: "type:cardinality:disallowed
// attributes:title:target class[:...]".
class CLASSICDBBROWSER_EXPORT TDbObjectRef : public ExplDx::TEObjectRef {
public:
    TDbObjectRef(ExplDx::TEObjectRefs* list, const QString& item);
    // What follows the five arguments (for subclasses).
    const QString& Rest() const { return rest_; }

    // "" unknown, "C", "O", "P", "R", "I"; anything else contains.
    static ExplDx::TRefType RefOf(const QString& code);
    // "", "0M", "1M", "01", "11"; "M0" and "M1" on an inverse reference;
    // anything else the type's default (and its inverse flag).
    static ExplDx::TCardinality GetCar(const QString& code, ExplDx::TRefType type, bool& inverse);
    // Every "a=b" pair has source property a equal to target property b.
    static bool KeysEqual(const QStringList& pairs, TExploreObject* source, TExploreObject* target);
    // Some source property of the pairs is a nil reference.
    static bool IsAnyKeyNil(const QStringList& pairs, TExploreObject* object);
    // Null, or a number that is zero.
    static bool IsNilReference(DbExplIF::TEProperty* property);

private:
    struct TItem {
        explicit TItem(const QString& item);
        ExplDx::TRefType type = ExplDx::rfUnknown;
        ExplDx::TCardinality cardinality = ExplDx::cyUnknown;
        bool inverse = false;
        DbExplIF::TExploreAttributes disallowed;
        QString title;
        QString target;
        QString rest;
    };
    TDbObjectRef(ExplDx::TEObjectRefs* list, const TItem& item);

    QString rest_;
};

// The column pairs of a reference: "a=b" lines kept, a line i without "="
// completed with the target's i-th key; none: the keys position by
// position.
CLASSICDBBROWSER_EXPORT void NormalizeReferences(ExplDx::TEObjectDef* sourceDef, ExplDx::TEObjectDef* targetDef,
                                                 QStringList& pairs);

// The unit's initialization registers the Databases branch, the "O"
// reference class and the alias parameters' editors of the database nodes;
// its finalization takes the first two back (the editors go with their
// registry).
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace ExplDb
