// Helpers of the plug-in's tests: the names of an enumeration's nodes, and
// a home with an SQLite connection.
#pragma once

#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "hostdesign/DataExplorerAPI.h"
#include "kxtest/SqliteShell.h"
#include "vevizeriv/Registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <map>
#include <memory>

namespace quilltest {

// The "Name" of each node of an enumeration's list, which is freed.
inline QStringList namesOf(QObject* list)
{
    std::unique_ptr<QObject> owned(list);
    QStringList names;
    for (int i = 0; i < list->property("Count").toInt(); ++i) {
        QObject* item = nullptr;
        QMetaObject::invokeMethod(list, "Item", Q_RETURN_ARG(QObject*, item), Q_ARG(int, i));
        names << item->property("Name").toString();
    }
    return names;
}

// The number of nodes of an enumeration's list, which is freed.
inline int countOf(QObject* list)
{
    std::unique_ptr<QObject> owned(list);
    return list->property("Count").toInt();
}

// A driver registered with the configuration for the test's time, and its
// node with the connection list built.
struct RegisteredDriver {
    RegisteredDriver(const QString& name, const QString& display) : node(name, display)
    {
        VEVizerivServices::TVEVizerivServices::RegisterDriver(name, display);
        countOf(node.GetConnectionNodes());
    }
    ~RegisteredDriver() { VEVizerivServices::TVEVizerivServices::UnregisterDriver(node.GetName()); }
    RegisteredDriver(const RegisteredDriver&) = delete;
    RegisteredDriver& operator=(const RegisteredDriver&) = delete;

    VeVizerivObjects::TDriverObject node;
};

// A private home with registry files naming one SQLite connection
// "Frames" on a fixture file (Orders with a primary key and a boolean,
// Log, the view BigOrders), the "Sqlite" driver registered, and its
// connection node.
class SqliteHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath("frame.sqlite");
        kxtest::RunSqliteShell(file_, "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Total NUMERIC, Paid BOOLEAN);\n"
                                      "INSERT INTO Orders VALUES (1, 150, 1), (2, 20, 0), (3, 70, 0);\n"
                                      "CREATE TABLE Log (Line TEXT);\n"
                                      "CREATE VIEW BigOrders AS SELECT Id, Total FROM Orders WHERE Total > 100;\n");
        TRegistryFile connections(dir_.filePath("connections.vvreg"));
        TRegistrySection& s = connections.Ensure("Frames");
        s.SetValue("DriverName", "Sqlite");
        s.SetValue("Database", file_);
        connections.Save();
        TRegistryFile drivers(dir_.filePath("drivers.vvreg"));
        drivers.Ensure("Installed Drivers").SetValue("Sqlite", "1");
        drivers.Save();
        qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(connections.FileName()));
        qputenv("KPX_VEVIZERIV_DRIVERS", QFile::encodeName(drivers.FileName()));
        VeVizerivIntImpl::ReleaseConnectionAdmin();
        VEVizerivServices::TVEVizerivServices::RegisterDriver("Sqlite", "SQLite");
        driver_ = std::make_unique<VeVizerivObjects::TDriverObject>("Sqlite", "SQLite");
        delete driver_->GetConnectionNodes();
        conn_ = driver_->GetConnectionObject("Frames");
        ASSERT_NE(conn_, nullptr);
    }
    void TearDown() override
    {
        if (conn_) conn_->Close();
        driver_.reset();
        VEVizerivServices::TVEVizerivServices::UnregisterDriver("Sqlite");
        VeVizerivIntImpl::ReleaseConnectionAdmin();
    }
    // What another process sees.
    QString sql(const QString& statement) { return kxtest::RunSqliteShell(file_, statement.toUtf8()).trimmed(); }

    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<VeVizerivObjects::TDriverObject> driver_;
    VeVizerivObjects::TConnectionObject* conn_ = nullptr;
};

// The host's data-explorer service as the plug-in's commands use it: every
// request written down as one line; tabs made as frames under one parent,
// kept by caption.
class RecordingExplorerService : public TInterfacedObject, public IOTADataExplorerService {
public:
    KX_INTERFACES(IOTADataExplorerService)
    QStringList calls;
    // Runs after each call is written down.
    std::function<void(const QString&)> onCall;
    std::map<QString, QWidget*> tabs;
    QWidget parent;
    IPtr<IOTADataExplorerItem> root;

    void record(const QString& call)
    {
        calls << call;
        if (onCall) onCall(call);
    }
    static QString nameOf(QObject* o) { return o ? o->property("Name").toString() : QStringLiteral("nil"); }
    void DeleteGroup(int) override {}
    void RegisterRootNode(const IPtr<IOTADataExplorerItem>& RootItem) override
    {
        root = RootItem;
        record(QStringLiteral("RegisterRootNode"));
    }
    void UnregisterRootNode(const IPtr<IOTADataExplorerItem>&) override
    {
        root = nullptr;
        record(QStringLiteral("UnregisterRootNode"));
    }
    QList<IPtr<IOTADataExplorerItem>> GetRootNodes() override { return {root}; }
    void RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>& Item, bool Children) override
    {
        record(QStringLiteral("RefreshNode %1 %2 %3").arg(nameOf(Identity), Item ? "item" : "nil").arg(Children));
    }
    void DeleteNode(QObject* Identity) override { record(QStringLiteral("DeleteNode %1").arg(nameOf(Identity))); }
    void SelectNewChildNode(QObject* Parent, const IPtr<IOTADataExplorerItem>&, const QString& Name) override
    {
        record(QStringLiteral("SelectNewChildNode %1 %2").arg(nameOf(Parent), Name));
    }
    void RefreshChildNode(QObject* Parent, const IPtr<IOTADataExplorerItem>&, const QString& Name,
                          bool Children) override
    {
        record(QStringLiteral("RefreshChildNode %1 %2 %3").arg(nameOf(Parent), Name).arg(Children));
    }
    int AddImages(QObject*) override { return 0; }
    void AddTab(const QString& Caption, const TFrameClass& FrameClass,
                const std::function<void(QWidget*)>& Created) override
    {
        record(QStringLiteral("AddTab %1").arg(Caption));
        QWidget* frame = FrameClass(&parent);
        tabs[Caption] = frame;
        Created(frame);
    }
    void RenameTab(const QString& OldCaption, const QString& NewCaption) override
    {
        record(QStringLiteral("RenameTab %1 -> %2").arg(OldCaption, NewCaption));
        if (auto t = tabs.extract(OldCaption)) tabs[NewCaption] = t.mapped();
    }
    void RemoveTab(const QString& Caption) override
    {
        if (auto t = tabs.extract(Caption)) delete t.mapped();
    }
    bool HasTab(const QString& Caption) override { return tabs.count(Caption) > 0; }
    void ActivateTab(const QString& Caption) override { record(QStringLiteral("ActivateTab %1").arg(Caption)); }
    void ObjInspectorSelect(QObject*) override {}
};

} // namespace quilltest
