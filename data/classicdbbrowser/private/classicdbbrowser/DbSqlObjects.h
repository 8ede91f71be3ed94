// The object types of an SQL root and their objects: how a class is
// described from the definition file (its definition text and how that text
// is parsed back, its computed properties, its actions and edit
// operations), and how the edits of an object become the statements a save
// runs through the root's script query.
#pragma once

#include "classicdbbrowser/DbSql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace DbSql {

// A definition's expression: case-insensitive, its character class 1
// every character but line ends, blanks and parentheses.
CLASSICDBBROWSER_EXPORT std::unique_ptr<RegExp::TRegularExpression> MakeDefinitionRE(const QString& pattern);

// A user action that runs SQL: its template expanded on the object, run
// through the root's script query with the action's statement delimiter.
class CLASSICDBBROWSER_EXPORT TDbSQLAction : public DbExplIF::TEAction {
public:
    TDbSQLAction(DbExplIF::TEActions* actions, TDbSQLObjectDef* definition, const QString& text, QChar delimiter);
    TDbSQLObjectDef* Definition() const { return definition_; }
    QChar StmtDelimit() const { return delimit_; }
    const QString& Template() const { return template_; }
    void SetTemplate(const QString& text) { template_ = text; }
    // Runs the text for the object through the root.
    void RunText(TExploreObject* object, const QString& text);
    void DoExecute(TExploreObject* object) override;

private:
    TDbSQLObjectDef* definition_;
    QChar delimit_;
    QString template_;
};

// An edit operation bound to an attribute (New, Delete, Modify, Rename,
// ChangeOwner ...).
class CLASSICDBBROWSER_EXPORT TDbSQLOpDef : public TDbSQLAction {
public:
    TDbSQLOpDef(DbExplIF::TEActions* actions, TDbSQLObjectDef* definition, const QString& text, QChar delimiter);
    RegExp::TRegularExpression* RE() const { return re_.get(); }
    const QStringList& Set() const { return set_; }
    const ExplDx::TEBoundEvent& OnExecute() const { return onExecute_; }
    // Reads "<class>:<text>:Text", ":RE", ":Set" and the event.
    void Describe(const QString& eventName);
    bool IsQuery() const { return !Template().isEmpty() || re_; }
    bool IsNewOrDelete() const;
    bool IsDropCreate() const { return !IsQuery() && !IsNewOrDelete(); }
    // The statement text for the object ("Operation not supported" when
    // there is neither a template nor a definition text to take).
    QString GetOpText(TExploreObject* object);

private:
    std::unique_ptr<RegExp::TRegularExpression> re_;
    QStringList set_;
    ExplDx::TEBoundEvent onExecute_;
};

// The operations of one class: counts and lists only its own.
class CLASSICDBBROWSER_EXPORT TDbSQLOps : public DbExplIF::TEActions {
public:
    int GetCount() override { return OwnCount(); }
    DbExplIF::TEAction* GetItem(int index) override;
    TDbSQLOpDef* FindOp(const QString& text);
    // The operation for the state: "Modify" for modified objects, "New"
    // (else "Text") for new ones, "Delete" for deleted ones.
    TDbSQLOpDef* GetStateAction(DbExplIF::TEDirtyState state);
};

// The common description of both kinds of SQL object types.
class CLASSICDBBROWSER_EXPORT TDbSQLObjectDef : public ExplDx::TEObjectDef {
public:
    TDbSQLObjectDef(TDbSQL* root, const QString& objectClass);
    ~TDbSQLObjectDef() override;
    TDbSQL* SqlRoot() const { return sqlRoot_; }

    const QString& TextTemplate() const { return textTemplate_; }
    const QString& TextInit() const { return textInit_; }
    RegExp::TRegularExpression* TextRE() const { return textRE_.get(); }
    const QStringList& TextSet() const { return textSet_; }
    const QString& NameText() const { return nameText_; }
    RegExp::TRegularExpression* NameREx() const { return nameREx_.get(); }
    const QStringList& NameSet() const { return nameSet_; }
    TDbSQLOps* Ops() const { return ops_.get(); }
    DbExplIF::TEActions* Actions() const { return actions_.get(); }

    DbExplIF::ERuDError* SplitName(bool textFlag, const QString& name, QStringList& parts) override;
    QString QualifyName(bool textFlag, const QStringList& parts) override;
    // The items P, Q and R of Attrs, EAttrs and Actions.
    void DescribeSql();

private:
    TDbSQL* sqlRoot_;
    QString textTemplate_;
    QString textInit_;
    std::unique_ptr<RegExp::TRegularExpression> textRE_;
    QStringList textSet_;
    QString nameText_;
    std::unique_ptr<RegExp::TRegularExpression> nameREx_;
    QStringList nameSet_;
    std::unique_ptr<TDbSQLOps> ops_;
    std::unique_ptr<DbExplIF::TEActions> actions_;
};

// Objects that are rows of a catalog table.
class CLASSICDBBROWSER_EXPORT TDbSQLTableObjectDef : public TDbSQLObjectDef {
public:
    TDbSQLTableObjectDef(TDbSQL* root, const QString& objectClass, const QString& table);
    TDbSQLTableDef* RootDef() const { return rootDef_; }
    const QString& Values() const { return values_; }
    const QString& FilterSystemObjects() const { return filter_; }

private:
    TDbSQLTableDef* rootDef_ = nullptr;
    QString values_;
    QString filter_;
};

// Objects that are rows of a fixed query.
class CLASSICDBBROWSER_EXPORT TDbSQLDatasetObjectDef : public TDbSQLObjectDef {
public:
    TDbSQLDatasetObjectDef(TDbSQL* root, const QString& objectClass, const QString& sql);
    const QString& SQL() const { return sql_; }

private:
    QString sql_;
};

// A computed property: a template expanded on its object.
class CLASSICDBBROWSER_EXPORT TDbSQLTemplatePropDef : public TESQLPropDef {
public:
    using TESQLPropDef::TESQLPropDef;
    const QString& Template() const { return template_; }
    void SetTemplate(const QString& text) { template_ = text; }
    virtual Variant Compute(TExploreObject* object, DbExplIF::TEProperty* property);

private:
    QString template_;
};

// A computed property: the first column of an SQL query's rows, joined
// (fixed-width pieces padded to their width).
class CLASSICDBBROWSER_EXPORT TDbSQLQueryPropDef : public TDbSQLTemplatePropDef {
public:
    using TDbSQLTemplatePropDef::TDbSQLTemplatePropDef;
    Variant Compute(TExploreObject* object, DbExplIF::TEProperty* property) override;
};

// One pending statement of a save.
struct CLASSICDBBROWSER_EXPORT TDbSQLOp {
    TDbSQLOpDef* definition = nullptr;
    TExploreObject* target = nullptr;
    QString text;
    void Execute();
};

// An object of an SQL type.
class CLASSICDBBROWSER_EXPORT TDbSQLObject : public ExplDx::TEObject {
public:
    explicit TDbSQLObject(ExplDx::TEObjectSet* set);
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    TDbSQLObjectDef* SqlDef() const;

    // 0 the definition text, 1 the full text, 2 the edit text.
    QString GetText(int index) override;
    void SetText(const QString& text) override;
    DbExplIF::ERuDError* CheckValidText(const QString& text) override;
    void DoAfterNew() override;
    void DoRename(const QString& name) override;
    bool SaveRequired() override;
    bool CanCopy() override;
    // The statements of the save, in order, and the warning they carry.
    QList<TDbSQLOp> BuildOps(DbExplIF::TEWarning& warning);
    // Runs the statements between the root's before- and after-save.
    void DoBeforeSave() override;
    // The statement running for this object during a save (none outside).
    const TDbSQLOp* CurrentOp() const { return currentOp_; }

private:
    void AddOp(QList<TDbSQLOp>& ops, TDbSQLOpDef* op, bool dropCreateAllowed, DbExplIF::TEWarning& warning);
    bool StateOpNeeded();
    // Whether a change of the object itself (not of its parts) needs its
    // state's statement.
    bool OwnChangeNeedsOp();
    bool PartSetChanged();
    // Whether a changed part set makes the object again: some changed part
    // cannot save itself.
    bool PartSetNeedsOwner();
    // A changed part that runs a statement of its own (a column added by
    // ALTER TABLE): it can (CanSaveItselfAsPart), and no other part makes
    // its owner again.
    bool SavesItselfAsPart();
    // Its state has a query, and its owner is neither new nor made again
    // for a change of its own.
    bool CanSaveItselfAsPart();

    const TDbSQLOp* currentOp_ = nullptr;
};

} // namespace DbSql
