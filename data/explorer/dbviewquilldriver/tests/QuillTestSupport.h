// Helpers of the plug-in's tests: the names of an enumeration's nodes.
#pragma once

#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivObjects.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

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

} // namespace quilltest
