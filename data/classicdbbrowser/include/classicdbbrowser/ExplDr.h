// The data dictionary as the explorer's second root, "Dictionary": the
// engine's dictionary (vqe/Dictionary.h) with its object types, their
// attributes and relationships read from the dictionary itself; the
// definition file adds only titles ("<relationship>:Reference" items of the
// "DATAREP Properties" section).  The root selects, opens, creates,
// registers, deletes, imports and exports dictionaries.
#pragma once

#include "classicdbbrowser/ExplDx.h"

#include "vqe/Dictionary.h"

#include <QList>
#include <QString>

#include <memory>

namespace ExplDr {

using DbExplIF::TExploreObject;

namespace Res {
inline const QString SDictionary = QStringLiteral("Dictionary");
inline const QString SDictionaryHint = QStringLiteral("Dictionary: %s");
inline const QString SNoDictionary = QStringLiteral("No data dictionary is selected");
inline const QString SCycles = QStringLiteral("Cycles are not allowed: %s cannot depend on %s");
inline const QString SNoContainer = QStringLiteral("No container found for ");
inline const QString SDatabase = QStringLiteral("Database");
inline const QString STable = QStringLiteral("Table");
inline const QString SDescription = QStringLiteral("Description");
inline const QString SLanguage = QStringLiteral("Language");
inline const QString SReferencingFields = QStringLiteral("Referencing Fields");
} // namespace Res

// A dictionary to make or register: its name, the database alias that holds
// it, its table and description.
struct CLASSICDBBROWSER_EXPORT DRInfo {
    QString DRName;
    QString DRDB;
    QString DRTable;
    QString DRDesc;
};

class CLASSICDBBROWSER_EXPORT TRepository : public ExplDx::TERoot {
public:
    // Selects the session's current dictionary (session property
    // 0x00020009) without opening it.
    explicit TRepository(TExploreObject* parent);
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }

    // The selected dictionary (empty: none).  Selecting closes the root,
    // makes the name the session's current and the engine's default
    // dictionary (a name the session does not know raises, nothing
    // changed) and refreshes the root.
    const QString& DRName() const { return drName_; }
    void SetDRName(const QString& name);
    // Whether the explorer logs into the dictionary's database itself.
    bool OwnDRDb() const { return ownDRDb_; }
    void SetOwnDRDb(bool own) { ownDRDb_ = own; }
    // The open dictionary, or none.
    TDrStore* DRHandle() const { return handle_.get(); }
    QString DefaultDRName() const;
    // The root object's identity (null while closed).
    TDrObjId ObjectId() const;

    // Makes a dictionary (the root's "new" with a descriptor) and selects it.
    void NewDictionary(const DRInfo& info);
    // Registers an existing dictionary and selects it.
    void DRRegister(const DRInfo& info);
    // Deselects the dictionary and removes its registration only.
    void DRUnregister();
    void MakeDefault();
    // Exchange files (".kdx"): imported into, or exported from, the open
    // dictionary (opened first).  Without objects everything is exported.
    void ImportFile(const QString& fileName);
    void ExportFile(const QString& fileName, const QList<TExploreObject*>& objects = {}, bool includeRelated = false);

    QString GetObjectClass() const override { return QStringLiteral("DATAREP"); }
    bool GetActive() const override { return handle_ != nullptr; }
    void SetActive(bool value) override;
    QString GetHint() override;
    // "DATAREP"; not the base: also a blank and the root's VERSIONNUM.
    QString RootId(bool base) const override;
    void CreateRefs(ExplDx::TEObjectRefs* refs) override;
    ExplDx::TEObjectDef* CreateDef(const QString& objectClass) override;
    TDataSet* CreateDataset(ExplDx::TEObjectSet* set) override;

    void DoLoadProperties() override;
    void DoLoadChildren() override;
    // The parameter holds the descriptor as "Name=Value" lines (DRName,
    // DRDB, DRTable, DRDesc); the result is the root.
    void DoNew(TExploreObject*& result, const QString& parameter) override;
    // Deletes the selected dictionary (its tables) after deselecting it.
    void DoDelete() override;
    void DoRefresh() override;

protected:
    ~TRepository() override;

private:
    void Deselect();
    // Runs an engine call with the session's dictionary-login flag set
    // unless the explorer logs in itself; the flag is reset in every case.
    template <typename F>
    auto WithDbLogin(F&& call);
    void ApplyStaticAttrs();

    QString drName_;
    bool ownDRDb_ = false;
    std::unique_ptr<TDrStore> handle_;
};

// One object type of the dictionary.
class CLASSICDBBROWSER_EXPORT TDRObjectDef : public ExplDx::TEObjectDef {
public:
    TDRObjectDef(TRepository* root, const TDrTypeDesc& type);
    const TDrTypeDesc& TypeDesc() const { return type_; }
    // Also makes the type's reference properties editable.
    void Describe() override;
    // "/:" and the root's class, then for each container from the top
    // ":", its type, "/" and its name, then ":", this type, "/" and the
    // object's name; the containers are found along the inverse contains
    // relationships ("Internal error: No container found for <type>").
    QString GetPathNameFromCursor(ExplDx::TEObjectSet* set, TDataSet* dataSet) override;

private:
    TDrTypeDesc type_;
};

// A field property from an attribute descriptor.
class CLASSICDBBROWSER_EXPORT TDRPropDef : public ExplDx::TEPropDef {
public:
    TDRPropDef(DbExplIF::TEPropertyDefs* definitions, const TDrAttrDesc& attr);
    const TDrAttrDesc& AttrDesc() const { return attr_; }

private:
    TDrAttrDesc attr_;
};

// The data type and size of an engine field type with its units.
CLASSICDBBROWSER_EXPORT TFieldType DrFieldType(int fldType);
CLASSICDBBROWSER_EXPORT int DrFieldSize(int fldType, int units);

// One relationship, seen from one side.
class CLASSICDBBROWSER_EXPORT TDRObjectRef : public ExplDx::TEObjectRef {
public:
    TDRObjectRef(ExplDx::TEObjectRefs* list, const TDrRelDesc& rel, bool fromDestination, const QString& title);

    // The relationship's name with the engine, and the side it is seen from.
    const QString& RefName() const { return refName_; }
    bool FromDestination() const { return fromDestination_; }
    const TDrRelDesc& RelDesc() const { return rel_; }

    // The identities related to the source along this reference.
    QList<TDrObjId> RelatedIds(TDrObjId source) const;

    bool IsNil(TExploreObject* source) override;
    bool IsTarget(TExploreObject* source, TExploreObject* target) override;
    ExplDx::TEObjectSet* GetTargets(TExploreObject* source) override;
    // An is-a target must not lead back to the source.
    void CheckReference(ExplDx::TERefProp* property) override;
    // The source's link of this relationship replaced by one to the target.
    void NewReference(ExplDx::TERefProp* property) override;

private:
    TRepository* Repository() const;
    TDrRelDesc rel_;
    QString refName_;
    bool fromDestination_;
    TExploreObject* lastSource_ = nullptr;
    TDrObjId relatedId_;
};

// One dictionary object.
class CLASSICDBBROWSER_EXPORT TDRObject : public ExplDx::TEObject {
public:
    explicit TDRObject(ExplDx::TEObjectSet* set);
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }

    // From "OBJID" and "VERSION"; null when either is missing.
    TDrObjId ObjectId();
    // A new name is also NAME.
    void DoRename(const QString& name) override;
    // Writes the record: a modified object's changed fields, a new object
    // appended, a deleted one deleted; then its references.
    void DoBeforeSave() override;

private:
    QMap<QString, QString> ChangedValues(bool all);
};

// The identity of a node: the root's or a dictionary object's (null
// otherwise).
CLASSICDBBROWSER_EXPORT TDrObjId DrObjectId(TExploreObject* node);

// The unit's registrations: the root with the explorer when the definition
// file's "Version" section has a non-empty "RuDDR".
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace ExplDr
