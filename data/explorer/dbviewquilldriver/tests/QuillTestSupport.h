// Helpers of the plug-in's tests: the names of an enumeration's nodes, and
// a home with an SQLite connection.
#pragma once

#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "kxtest/SqliteShell.h"
#include "vevizeriv/Registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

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
        if (conn_)
            conn_->Close();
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

} // namespace quilltest
