// The veVizeriv part of the data-explorer tree: a root "veVizeriv" with one
// node per driver and connection, and below each connection the
// categories Tables, Views, Procedures and ServerMethods with their
// objects, indexes, fields and parameters, described by expression-driven
// items and registered with the host's data-explorer service; the commands
// of its popup menus; and the component streams that let connection,
// table, view, procedure and server-method nodes be dragged onto a form.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewservices/DriverCommands.h"
#include "dbviewservices/DriverNodes.h"
#include "dbviewservices/StructureViewServices.h"
#include "rtl/Exceptions.h"

#include <QObject>
#include <QStringList>

namespace VeVizerivObjects {
class TConnectionObject;
class TDriverObject;
class TEntityObject;
class TMethodObject;
class TTableObject;
class TVEVizerivNodeFactory;
} // namespace VeVizerivObjects

namespace RUDExplorerNodes {

class DBVIEWQUILLDRIVER_EXPORT EDataExplorerError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDataExplorerError"); }
};

// The targets of the tree's command expressions.  Each argument is the
// object of the named scope; "_Item" arrives as the evaluating item.
// Without the data-explorer service a command does nothing, except
// RefreshConnection, which raises EDataExplorerError.
class DBVIEWQUILLDRIVER_EXPORT TVEVizerivCommands : public DriverCommands::TCommands {
    Q_OBJECT
public:
    Q_INVOKABLE void ReloadRUDDrivers(QObject* AVEVizerivNodeFactory);
    Q_INVOKABLE void AddConnection(QObject* DriverObj);
    Q_INVOKABLE void ModifyConnection(QObject* ConnObj);
    Q_INVOKABLE void DeleteConnection(QObject* ConnObj);
    Q_INVOKABLE void RenameConnection(QObject* ConnObj);
    Q_INVOKABLE void OpenSQLWindow(QObject* ConnObj);
    Q_INVOKABLE void RefreshConnection(QObject* ConnObj, QObject* AItem);
    Q_INVOKABLE void RetrieveData(QObject* AConnObj, QObject* ATableObj);
    Q_INVOKABLE void CreateNewTable(QObject* AConnObj, QObject* ATableObj);
    Q_INVOKABLE void AlterTable(QObject* AConnObj, QObject* ATableObj);
    Q_INVOKABLE void DropTable(QObject* AConnObj, QObject* ATableObj);
    Q_INVOKABLE void OpenMethod(QObject* AConnObj, QObject* AMethodObj);
    Q_INVOKABLE void DropMethod(QObject* AConnObj, QObject* AMethodObj);
};

// Connection, table and view nodes write their own streams; method nodes
// theirs; any other object none.
using TVEVizerivComponentStream = DriverNodes::TNodeComponentStream;

// The root item while the tree is registered (null otherwise).
DBVIEWQUILLDRIVER_EXPORT IPtr<IOTADataExplorerItem> RootItem();
// The node factory and the commands object of the tree.
DBVIEWQUILLDRIVER_EXPORT VeVizerivObjects::TVEVizerivNodeFactory* NodeFactory();
DBVIEWQUILLDRIVER_EXPORT TVEVizerivCommands* Commands();

// Registers the value-list editor of a node's "Properties", then builds
// and registers the tree.
DBVIEWQUILLDRIVER_EXPORT void Register();
// Rebuilds the tree (after packages registered further drivers).
DBVIEWQUILLDRIVER_EXPORT void ReloadRUDDrivers();
// A driver package's drivers, each registered with the plug-in under its
// own name while the package is loaded; the tree is rebuilt after they go.
DBVIEWQUILLDRIVER_EXPORT void RegisterPackageDrivers(const QStringList& drivers);
DBVIEWQUILLDRIVER_EXPORT void UnregisterPackageDrivers(const QStringList& drivers);
// The SQL window of a connection object; nothing for other objects.
DBVIEWQUILLDRIVER_EXPORT void OpenSQLWindow(QObject* AObject);

DBVIEWQUILLDRIVER_EXPORT void finalization();

} // namespace RUDExplorerNodes
