// What the driver plug-ins' node objects share: the bases of their nodes
// (any node, a driver, a connection), the list object their enumerations
// hand out, component names made from node names, the form
// open in the host's designer, and the component stream of a drop.
#pragma once

#include "dbviewservices/DriverPlugin.h"
#include "dbviewservices/Export.h"
#include "dbviewservices/StructureViewServices.h"
#include "rtl/Exceptions.h"
#include "rtl/Filer.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TComponent;

namespace DriverNodes {

// A list of nodes handed to an enumeration ("Count", "Item(i)"); the
// nodes are not its own, the caller frees the list.
class DBVIEWSERVICES_EXPORT TNodeList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    explicit TNodeList(QList<QObject*> items) : items_(std::move(items)) {}
    ~TNodeList() override;
    int Count() const { return int(items_.size()); }
    Q_INVOKABLE QObject* Item(int i) const { return items_.value(i); }

private:
    QList<QObject*> items_;
};

// Persistent, so the Object Inspector can show a node's published
// properties.
class DBVIEWSERVICES_EXPORT TSimpleObject : public QObject, public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString DisplayName READ DisplayName)
public:
    ~TSimpleObject() override;
    QString Name() { return GetName(); }
    QString DisplayName() { return GetDisplayName(); }
    virtual QString GetName() = 0;
    virtual QString GetDisplayName() { return GetName(); }
    // Writes the component stream of a drop of the node on a form; true
    // when it wrote one.  None here.
    virtual bool GetComponentStream(QIODevice* AStream) { return false; }
};

// The component streams of a plug-in's nodes: each node writes its own
// (TSimpleObject::GetComponentStream); any other object none.
class DBVIEWSERVICES_EXPORT TNodeComponentStream : public TExprComponentStreamForObject {
public:
    bool GetStreamForObject(QObject* AObject, QIODevice* AStream) override;
};

// A driver's node: its name and display name.  The plug-in's driver node
// adds its connection nodes.
class DBVIEWSERVICES_EXPORT TDriverNode : public TSimpleObject {
    Q_OBJECT
    Q_PROPERTY(QString DriverName READ GetName)
public:
    TDriverNode(const QString& ADriverName, const QString& ADisplayName)
        : FDriverName(ADriverName), FDisplayName(ADisplayName)
    {}
    ~TDriverNode() override;
    QString GetName() override { return FDriverName; }
    QString GetDisplayName() override { return FDisplayName; }
    // Asks the data-explorer service to refresh the sender's node (its
    // connected-state image).
    void OnConnectedChanged(QObject* Sender);

protected:
    QString FDriverName;
    QString FDisplayName;
};

// A connection's node below its driver's: its name, and the relay of the
// connected-state changes of the plug-in connection of that driver and
// name, which the plug-in's connection manager tells every node (the
// plug-in's node listens from its construction on).
class DBVIEWSERVICES_EXPORT TConnectionNode : public TSimpleObject {
    Q_OBJECT
public:
    TConnectionNode(TDriverNode* ADriver, const QString& AConnectionName)
        : FConnectionName(AConnectionName), FDriverNode(ADriver)
    {}
    ~TConnectionNode() override;
    QString GetName() override { return FConnectionName; }
    QString GetConnectionName() const { return FConnectionName; }
    // The state of the plug-in connection behind the node, which the
    // plug-in's connection manager opens and closes.
    virtual bool GetConnected() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;

    DriverPlugin::TNotifyEvent OnConnectedChanged;
    // Calls OnConnectedChanged with this node when the driver and
    // connection names are this node's (ignoring case).
    void DoOnConnectedChanged(QObject* Sender, const QString& ADriverName, const QString& AConnectionName);

protected:
    QString FConnectionName;
    TDriverNode* FDriverNode;
};

// A node's child list: built on first request, kept until discarded.
template <class T>
using TOwnedList = std::unique_ptr<std::vector<std::unique_ptr<T>>>;

// A node list of an owned list (none: an empty list).
template <class T>
QObject* ListOf(const TOwnedList<T>& list)
{
    QList<QObject*> items;
    if (list) {
        for (const auto& p : *list) items.append(p.get());
    }
    return new TNodeList(items);
}

// A driver node's connection nodes: built once, one per name `names`
// gives, in its order, each telling the driver node of its
// connected-state changes (TDriverNode::OnConnectedChanged).
template <class TConnectionNode, class TDriverNode>
QObject* ConnectionNodes(TOwnedList<TConnectionNode>& list, TDriverNode* driver,
                         const std::function<QStringList()>& names)
{
    if (!list) {
        list = std::make_unique<std::vector<std::unique_ptr<TConnectionNode>>>();
        for (const QString& name : names()) {
            auto c = std::make_unique<TConnectionNode>(driver, name);
            c->OnConnectedChanged = [driver](QObject* sender) { driver->OnConnectedChanged(sender); };
            list->push_back(std::move(c));
        }
    }
    return ListOf(list);
}

// The first built node whose name (`name` of the node) is `AName`,
// ignoring case; null when none.
template <class T, class TName>
T* FindNode(const TOwnedList<T>& list, const QString& AName, TName name)
{
    if (list) {
        for (const auto& n : *list) {
            if ((n.get()->*name)().compare(AName, Qt::CaseInsensitive) == 0) return n.get();
        }
    }
    return nullptr;
}

// The first built connection node of that name (ignoring case); null when
// none.
template <class TConnection>
TConnection* FindConnectionNode(const TOwnedList<TConnection>& list, const QString& AConnectionName)
{
    return FindNode(list, AConnectionName, &TConnection::GetConnectionName);
}

using TOnConnectedChangedEvent =
    std::function<void(QObject* Sender, const QString& ADriverName, const QString& AConnectionName)>;

// The connection manager of a driver plug-in: one plug-in connection per
// connection name (compared exactly, owned until the manager goes), made
// through `create` when missing, and the listeners of their connected
// state.  TConnection has OnConnectedChanged, DriverName() and
// GetConnectionName().
template <class TConnection>
class TConnectionManager {
public:
    using TCreate = std::function<TConnection*(const QString& ADriverName, const QString& AConnectionName)>;
    explicit TConnectionManager(TCreate create) : FCreate(std::move(create)) {}

    TConnection* FindConnection(const QString& AConnectionName)
    {
        const auto it = FDictionary.find(AConnectionName);
        return it == FDictionary.end() ? nullptr : it->second.get();
    }
    // Null when none can be made for the driver.
    TConnection* GetConnection(const QString& ADriverName, const QString& AConnectionName)
    {
        if (TConnection* c = FindConnection(AConnectionName)) return c;
        TConnection* c = FCreate(ADriverName, AConnectionName);
        if (c) AddConnection(AConnectionName, c);
        return c;
    }
    // A connection node's plug-in connection, made when missing; raises
    // naming the driver when none can be made for it.
    TConnection& Managed(const QString& ADriverName, const QString& AConnectionName)
    {
        TConnection* c = GetConnection(ADriverName, AConnectionName);
        if (!c) throw Exception(QStringLiteral("No connection factory for the driver \"%1\"").arg(ADriverName));
        return *c;
    }
    // Opens or closes the connection of that name when the manager holds one.
    void OpenConnection(const QString& AConnectionName)
    {
        if (TConnection* c = FindConnection(AConnectionName)) c->Open();
    }
    void CloseConnection(const QString& AConnectionName)
    {
        if (TConnection* c = FindConnection(AConnectionName)) c->Close();
    }
    // Takes the connection; its state changes reach the listeners.
    void AddConnection(const QString& AConnectionName, TConnection* AConnection)
    {
        AConnection->OnConnectedChanged = [this](QObject* sender) { OnConnectedChanged(sender); };
        FDictionary[AConnectionName].reset(AConnection);
    }
    // Ignored for a key already present.
    void AddOnConnectedChanged(QObject* AObject, const TOnConnectedChangedEvent& AEvent)
    {
        for (const auto& [key, event] : FOnConnectedChanged) {
            if (key == AObject) return;
        }
        FOnConnectedChanged.emplace_back(AObject, AEvent);
    }
    void RemoveOnConnectedChanged(QObject* AObject)
    {
        std::erase_if(FOnConnectedChanged, [AObject](const auto& p) { return p.first == AObject; });
    }
    // Tells every listener the connection's driver and connection name.
    void OnConnectedChanged(QObject* Sender)
    {
        auto* plugin = dynamic_cast<TConnection*>(Sender);
        if (!plugin) return;
        // A listener may remove itself (or others) while it runs: walk a copy.
        const auto listeners = FOnConnectedChanged;
        for (const auto& [key, event] : listeners) event(nullptr, plugin->DriverName(), plugin->GetConnectionName());
    }

private:
    TCreate FCreate;
    std::map<QString, std::unique_ptr<TConnection>> FDictionary;
    std::vector<std::pair<QObject*, TOnConnectedChangedEvent>> FOnConnectedChanged;
};

// A node's name made into a component name: letters, digits and "_" kept,
// lower-cased with a capital first letter, "_" in front when empty or not
// starting with a letter or "_".
DBVIEWSERVICES_EXPORT QString CleanComponentName(const QString& AName);

// The root component of the form open in the host's designer: what
// `chosen` gives when set, else the root component of the host designer's
// active root (ActiveRoot of hostdesign/ComponentRoot.h); null when none.
DBVIEWSERVICES_EXPORT TComponent* DesignedForm(const std::function<TComponent*()>& chosen);

// Writes the component stream of a drop on a form: the integers 0, 0,
// 2147483647 and 2147483647, then for each component `root` owns (in
// creation order, `leftOut` skipped) a filer signature and the component,
// then a null value marker.  Raises EStreamError when the device refuses.
DBVIEWSERVICES_EXPORT void WriteDropStream(QIODevice* out, TComponent& root, TComponent* leftOut);

} // namespace DriverNodes
