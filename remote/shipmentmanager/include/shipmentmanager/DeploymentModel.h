// A project's deployment list in memory: the per-platform records, the
// items (files and classes, each with a record per platform and an "All"
// fallback), and the per-project container TDeploymentModuleHandler that
// answers the host's IProjectDeployment family (hostdesign/DeploymentAPI.h).
//
// Tables keep their entries in the order they were first added (replacing
// an entry keeps its place), so a list read from a project file is written
// back in the same order.
#pragma once

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModulesIntf.h"
#include "hostdesign/ToolsIntf.h"
#include "shipmentmanager/Export.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// ---- per-platform records ---------------------------------------------------

class SHIPMENTMANAGER_EXPORT TDeployData {
public:
    virtual ~TDeployData();
    QStringList LocalCommands;
    TDeployOperation Operation = doNotSpecified;
    QStringList RemoteCommands;
    QString RemoteDir;
};

class SHIPMENTMANAGER_EXPORT TFileData : public TDeployData {
public:
    QString RemoteName;
    bool Enabled = true;
    bool Overwrite = true;
};

class SHIPMENTMANAGER_EXPORT TClassData : public TDeployData {
public:
    // ";"-separated extensions with their dot.
    QString Extensions;
};

// ---- a table that keeps its insertion order ------------------------------------

template <class V>
class TOrderedTable {
public:
    bool Contains(const QString& key) const { return find(key) >= 0; }
    V Value(const QString& key) const
    {
        const qsizetype i = find(key);
        return i >= 0 ? values_[i] : V();
    }
    // Replacing keeps the entry's place.
    void Insert(const QString& key, V value)
    {
        if (const qsizetype i = find(key); i >= 0) {
            values_[i] = std::move(value);
            return;
        }
        keys_.append(key);
        values_.append(std::move(value));
        if (indexValid_) index_.insert(key, keys_.size() - 1);
    }
    bool Remove(const QString& key)
    {
        const qsizetype i = find(key);
        if (i < 0) return false;
        keys_.removeAt(i);
        values_.removeAt(i);
        indexValid_ = false;
        return true;
    }
    // The entry under a new key, in its place; false when the old key is
    // missing or the new one taken.
    bool Rename(const QString& oldKey, const QString& newKey)
    {
        const qsizetype i = find(oldKey);
        if (i < 0 || find(newKey) >= 0) return false;
        keys_[i] = newKey;
        if (indexValid_) index_.remove(oldKey), index_.insert(newKey, i);
        return true;
    }
    void Clear() { keys_.clear(), values_.clear(), index_.clear(), indexValid_ = false; }
    const QStringList& Keys() const { return keys_; }
    const QList<V>& Values() const { return values_; }
    int Count() const { return int(keys_.size()); }

private:
    // Small tables (a record per platform) are searched in order; large
    // ones (a project's files) through an index made when needed.
    static constexpr qsizetype kLinear = 16;
    qsizetype find(const QString& key) const
    {
        if (keys_.size() <= kLinear) return keys_.indexOf(key);
        if (!indexValid_) {
            index_.clear();
            index_.reserve(keys_.size());
            for (qsizetype i = 0; i < keys_.size(); ++i) index_.insert(keys_[i], i);
            indexValid_ = true;
        }
        return index_.value(key, -1);
    }
    QStringList keys_;
    QList<V> values_;
    mutable QHash<QString, qsizetype> index_;
    mutable bool indexValid_ = false;
};

class TDeploymentModuleHandler;

// ---- items ------------------------------------------------------------------

// What files and classes share: the records per platform, the condition,
// the required flag and the owner.
class SHIPMENTMANAGER_EXPORT TDeploymentItem {
public:
    // The literal fallback key of GetData.
    static inline const QString sAllKey = QStringLiteral("All");

    TDeploymentItem();
    virtual ~TDeploymentItem();
    TDeploymentItem(const TDeploymentItem&) = delete;
    TDeploymentItem& operator=(const TDeploymentItem&) = delete;

    // The record of platform P; with Create, one is made when P has none.
    // Without a record of its own, the "All" record; else null.
    TDeployData* GetData(const QString& P, bool Create);
    // (key, record) pairs sorted by key, locale-aware and ignoring case.
    QList<QPair<QString, TDeployData*>> GetSortedPlatforms() const;
    // Tells the owner's listeners that this item changed (code 1).
    void Modified();
    // The item's element in the project file (see the .cpp for the form).
    // Read raises the host XML error for a "Platform" without "Name" and
    // EVariantTypeCastError for a missing "LocalName" of a file or "Name"
    // of a class; what was read before stays.
    virtual void Read(const QDomElement& Element);
    virtual void Write(QDomElement Element);

    // The owner (set by the container; a removed item keeps it, and it
    // reads as null once the container is gone).
    TDeploymentModuleHandler* Owner() const;
    void SetOwner(TDeploymentModuleHandler* Owner);
    // The item as the host's interface.
    virtual IProjectDeploymentItem* AsItem() = 0;

protected:
    // A new record of this item's kind.
    virtual std::unique_ptr<TDeployData> DataClass() const;
    virtual void ReadPlatformData(const QDomElement& E, const QString& P);
    virtual void WritePlatformData(QDomElement Target, TDeployData* Data, const QString& Key);

    // The item operations (slots 3 to 14).
    QString itemGetCondition() const { return FCondition; }
    QStringList* itemGetLocalCommands(const QString& P);
    TDeployOperation itemGetOperation(const QString& P);
    QStringList itemGetPlatforms() const { return FPlatforms.Keys(); }
    QStringList* itemGetRemoteCommands(const QString& P);
    QString itemGetRemoteDir(const QString& P);
    bool itemGetRequired() const { return FRequired; }
    void itemRemovePlatform(const QString& P);
    void itemSetCondition(const QString& Value);
    void itemSetOperation(const QString& P, TDeployOperation Op);
    void itemSetRemoteDir(const QString& P, const QString& Dir);
    void itemSetRequired(bool Value);

    TOrderedTable<std::shared_ptr<TDeployData>> FPlatforms;
    QString FCondition;
    bool FRequired = false;
    // Shared with the owner, which clears it when it goes.
    std::shared_ptr<TDeploymentModuleHandler*> FOwner;
};

// The host interface's item slots, forwarded to TDeploymentItem.
template <class I>
class TDeploymentItemOf : public TInterfacedObject, public I, public TDeploymentItem {
public:
    QString GetCondition() override { return itemGetCondition(); }
    QStringList* GetLocalCommands(const QString& P) override { return itemGetLocalCommands(P); }
    TDeployOperation GetOperation(const QString& P) override { return itemGetOperation(P); }
    QStringList GetPlatforms() override { return itemGetPlatforms(); }
    QStringList* GetRemoteCommands(const QString& P) override { return itemGetRemoteCommands(P); }
    QString GetRemoteDir(const QString& P) override { return itemGetRemoteDir(P); }
    bool GetRequired() override { return itemGetRequired(); }
    void RemovePlatform(const QString& P) override { itemRemovePlatform(P); }
    void SetCondition(const QString& Value) override { itemSetCondition(Value); }
    void SetOperation(const QString& P, TDeployOperation Op) override { itemSetOperation(P, Op); }
    void SetRemoteDir(const QString& P, const QString& Dir) override { itemSetRemoteDir(P, Dir); }
    void SetRequired(bool Value) override { itemSetRequired(Value); }
    IProjectDeploymentItem* AsItem() override { return this; }
};

class SHIPMENTMANAGER_EXPORT TDeploymentFile : public TDeploymentItemOf<IProjectDeploymentFile> {
public:
    KX_INTERFACES(IProjectDeploymentFile)
    explicit TDeploymentFile(const QString& LocalName = QString());

    QString GetConfiguration() override { return FConfiguration; }
    QString GetDeploymentClass() override { return FClass; }
    bool GetEnabled(const QString& P) override;
    QString GetLocalName() override { return FLocalName; }
    QString GetRemoteName(const QString& P) override;
    void SetConfiguration(const QString& Value) override;
    void SetDeploymentClass(const QString& Value) override;
    void SetEnabled(const QString& P, bool Value) override;
    void SetLocalName(const QString& Value) override;
    void SetRemoteName(const QString& P, const QString& Value) override;
    QString GetFilePlatform() override { return FPlatform; }
    void SetFilePlatform(const QString& Value) override;
    bool GetOverwrite(const QString& P) override;
    void SetOverwrite(const QString& P, bool Value) override;

    TFileData* GetFileData(const QString& P, bool Create) { return static_cast<TFileData*>(GetData(P, Create)); }
    // The place of the file's key in its owner's table (the owner's index
    // sorts by it).
    quint64 ListOrder() const { return FListOrder; }
    void SetListOrder(quint64 Order) { FListOrder = Order; }
    void Read(const QDomElement& Element) override;
    void Write(QDomElement Element) override;

protected:
    std::unique_ptr<TDeployData> DataClass() const override;
    void ReadPlatformData(const QDomElement& E, const QString& P) override;
    void WritePlatformData(QDomElement Target, TDeployData* Data, const QString& Key) override;

private:
    QString FClass, FLocalName, FConfiguration, FPlatform;
    quint64 FListOrder = 0;
};

class SHIPMENTMANAGER_EXPORT TDeploymentClass : public TDeploymentItemOf<IProjectDeploymentClass> {
public:
    KX_INTERFACES(IProjectDeploymentClass)
    explicit TDeploymentClass(const QString& ClassId = QString());

    QString GetClassId() override { return FClassId; }
    QString GetDescription() override { return FDescription; }
    void SetClassId(const QString& Value) override;
    void SetDescription(const QString& Value) override;
    bool MatchesExtension(const QString& FileName, const QString& P) override;

    void Read(const QDomElement& Element) override;
    void Write(QDomElement Element) override;

protected:
    std::unique_ptr<TDeployData> DataClass() const override;
    void ReadPlatformData(const QDomElement& E, const QString& P) override;
    void WritePlatformData(QDomElement Target, TDeployData* Data, const QString& Key) override;

private:
    QString FClassId, FDescription;
};

// ---- the container ------------------------------------------------------------

// The deployment list of one project module.  It answers every version of
// IProjectDeployment with one table, the module notifiers (IOTANotifier,
// whose Destroyed the module calls when it goes, IOTAModuleNotifier90 and
// IOTAProjectNotifier, which keep the list in step with the project) and
// the host's IUpdater.
class SHIPMENTMANAGER_EXPORT TDeploymentModuleHandler : public TInterfacedObject,
                                                        public IProjectDeployment,
                                                        public IOTAModuleNotifier90,
                                                        public IOTAProjectNotifier,
                                                        public IUpdater {
public:
    KX_INTERFACES(IProjectDeployment, IOTAModuleNotifier90, IOTAProjectNotifier, IUpdater)

    // `Module` is not held (the module holds the container).
    explicit TDeploymentModuleHandler(IOTAProject* Module = nullptr);
    ~TDeploymentModuleHandler() override;

    // Makes a container for the project and hands it to the project's
    // document module, so that the project answers IProjectDeployment, and
    // registers it as the module's notifier.  Null when the project is no
    // document module, or is a project group (CanHandleModule).
    static IPtr<TDeploymentModuleHandler> AttachTo(const IPtr<IOTAProject>& Project);
    static bool CanHandleModule(const IPtr<IInterface>& Module);
    // The module's project; null without one.
    IPtr<ICustomProject> Project() const;

    // The ensure step of the attachment (the unit's initialization makes it
    // the ensure step): reads the defaults and adds the node and the
    // import when the list or its node is missing or incomplete (see the
    // .cpp), leaving the project's state as it was.
    void EnsureDefaults();
    // The output file name of the project for a platform, after a rename
    // to FileName: prefix, sanitized module name, output extension.
    QString GetOutputFileName(const QString& Platform, const QString& FileName);
    // Renames the project-output entries after the project was renamed.
    bool UpdateProjectOutputNames(const QString& NewFileName);
    // The pending renames (new local name to first old one) and removals.
    const QHash<QString, QString>& RenamedModules() const { return FRenamedModules; }
    const QStringList& RemovedModules() const { return FRemovedModules; }

    // The routine that the operations marked "ensure" run first; it acts
    // only with a module attached, through the package's ensure step
    // (SetEnsureStep; none by default).
    void EnsureDefaultDeployment();
    using TEnsureStep = std::function<void(TDeploymentModuleHandler&)>;
    static void SetEnsureStep(TEnsureStep Step);

    IOTAProject* Module() const { return FModule; }
    // The project-root table (platform to remote folder), in table order.
    const TOrderedTable<QString>& ProjectDirs() const { return FProjectDirs; }
    // Tells every listener (code, item or null), unless notifications are
    // blocked.
    void Notify(IProjectDeploymentItem* Item, int Code);
    // A file of the list got a new local name: when it is held under the key
    // of its (non-empty) configuration and platform and old name, it moves to the key of
    // the new name (unless that is taken), so that it is found and removed
    // under the name it has.
    void FileRenamed(IProjectDeploymentFile* File, const QString& OldKey, const QString& NewKey);
    // A file of the list got a new class or local name: the index learns it.
    void FileIndexChanged(TDeploymentFile* File);

    // IProjectDeployment170
    int AddDeploymentNotifier(const IPtr<IProjectDeploymentNotifier>& N) override;
    void AddClass(const IPtr<IProjectDeploymentClass>& C) override;
    void AddFile(const IPtr<IProjectDeploymentFile>& F) override;
    void Clear() override;
    IPtr<IProjectDeploymentClass> CreateClass(const QString& Id) override;
    IPtr<IProjectDeploymentFile> CreateFile(const QString& LocalName) override;
    TDeploymentFiles FindFiles(const QString& LocalName, const QString& Configuration, const QString& ClassId,
                               const QString& Platform) override;
    TDeploymentClasses GetClasses() override;
    IPtr<IProjectDeploymentClass> GetClass(const QString& Id) override;
    TDeploymentClasses FindClassesForFile(const QString& FileName, const QString& Platform) override;
    IPtr<IProjectDeploymentFile> GetFile(const QString& LocalName) override;
    TDeploymentFiles GetFiles() override;
    TDeploymentFiles GetFilesOfClass(const QString& ClassId) override;
    QString GetProjectOutputRemotePath(const QString& Platform, const QString& Configuration) override;
    QString GetProjectRoot(const QString& Platform) override;
    bool IsEmpty() override;
    TReconcileResult Reconcile(const QString& Configuration, const QString& Platform) override;
    void RemoveClass(const QString& Id) override;
    void RemoveFile(const QString& LocalName) override;
    void RemoveFilesOfClass(const QString& ClassId) override;
    void RemoveDeploymentNotifier(int Index) override;
    void ResetToDefaults() override;
    void SaveToMSBuild() override;
    void SetProjectRoot(const QString& Platform, const QString& Name) override;
    // IProjectDeployment180
    void AddFile(const QString& Prefix, const IPtr<IProjectDeploymentFile>& F) override;
    IPtr<IProjectDeploymentFile> CreateFile(const QString& Prefix, const QString& LocalName) override;
    IPtr<IProjectDeploymentFile> GetFile(const QString& Prefix, const QString& LocalName) override;
    void RemoveFile(const QString& Prefix, const QString& LocalName) override;
    // IProjectDeployment190 and 200
    void RemovePlatform(const QString& Platform) override;
    int CountClassesForPlatform(const QString& Platform) override;
    bool IsDeploymentPlatform(const QString& Platform) override;
    void RevertAllPlatforms(bool KeepUserFiles) override;
    void RevertPlatform(const QString& Platform, bool KeepUserFiles) override;
    // IProjectDeployment230
    void AddFile(const QString& Configuration, const QString& Platform, const IPtr<IProjectDeploymentFile>& F) override;
    IPtr<IProjectDeploymentFile> CreateFile(const QString& Configuration, const QString& Platform,
                                            const QString& LocalName) override;
    IPtr<IProjectDeploymentFile> GetFile(const QString& Configuration, const QString& Platform,
                                         const QString& LocalName) override;
    void RemoveFile(const QString& Configuration, const QString& Platform, const QString& LocalName) override;
    TReconcileResult Reconcile(const QString& Configuration, const QString& Platform,
                               bool ReconcileInternally) override;
    // IProjectDeployment
    void SetBlockNotification(bool Value) override { FBlockNotification = Value; }
    bool GetBlockNotification() override { return FBlockNotification; }
    TDeploymentClasses GetSortedClasses() override;

    // IOTANotifier
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override;
    void Modified() override {}
    // IOTAModuleNotifier90 (the middle six as the host's defaults)
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const QString&) override {}
    bool AllowSave() override { return true; }
    int GetOverwriteFileNameCount() override { return 0; }
    QString GetOverwriteFileName(int) override { return {}; }
    void SetSaveFileName(const QString&) override {}
    void BeforeRename(const QString&, const QString&) override {}
    void AfterRename(const QString& OldFileName, const QString& NewFileName) override;
    // IOTAProjectNotifier
    void ModuleAdded(const QString& FileName) override;
    void ModuleRemoved(const QString& FileName) override;
    void ModuleRenamed(const QString& OldFileName, const QString& NewFileName) override;
    // IUpdater
    bool GetUpdating() override { return false; }
    void BeginUpdate() override {}
    bool CanUpdate() override { return true; }
    void EndUpdate() override {}

private:
    void addFileUnderKey(const QString& Key, const IPtr<IProjectDeploymentFile>& F);
    void removeFileUnderKey(const QString& Key);
    // The index of the file table by class and by local name (lower case):
    // buckets may hold files that left the list or changed since (lookups
    // check each candidate); rebuilt when the stale entries outgrow it.
    void indexFile(TDeploymentFile* File);
    void rebuildIndex();
    TDeploymentFiles lookUp(const QString& LocalName, const QString& Configuration, const QString& ClassId,
                            const QString& Platform);
    void revertFilePlatform(const IPtr<IProjectDeploymentFile>& F, const QString& Platform, bool KeepUserFiles);
    // The personality gate of the project notifications.
    bool tracksProject() const;
    void reconcileCurrent();

    IOTAProject* FModule = nullptr;
    int FModuleNotifierIndex = -1;
    QList<IPtr<IProjectDeploymentNotifier>> FNotifiers;
    TOrderedTable<IPtr<IProjectDeploymentFile>> FFiles;
    QHash<QString, quint64> FKeyOrder; // file key to its place
    quint64 FNextOrder = 0;
    QHash<TDeploymentFile*, int> FMembers; // file to the number of its keys
    QHash<QString, QList<TDeploymentFile*>> FByClass, FByName;
    qsizetype FIndexEntries = 0;
    TOrderedTable<IPtr<IProjectDeploymentClass>> FClasses;
    TOrderedTable<QString> FProjectDirs;
    QHash<QString, QString> FRenamedModules;
    QStringList FRemovedModules;
    bool FBlockNotification = false;
    bool FEnsureDefaultDeployment = true;
    bool FEnsuring = false;
    QStringList FSkippingClasses{QStringLiteral("File"), QStringLiteral("AndroidServiceOutput")};
    std::shared_ptr<TDeploymentModuleHandler*> FSelf;

    friend class TDeploymentItem;
};

// The platforms that take part in deployment, compared exactly.
SHIPMENTMANAGER_EXPORT bool IsDeploymentPlatformName(const QString& Platform);
