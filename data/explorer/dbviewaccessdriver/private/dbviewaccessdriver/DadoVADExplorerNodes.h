// The DadoVAD part of the data-explorer tree: a root "DadoVAD" with one
// node per driver and connection definition, and below each connection
// Tables (with indexes, primary key, foreign keys and fields), Views,
// Procedures and Generators, registered with the host's data-explorer
// service; the commands of its popup menus, editing definitions with
// DadoVAD's connection editor and saving them; and the component streams
// of connection, table, view and procedure nodes.
#pragma once

#include "dbviewaccessdriver/Export.h"
#include "dbviewservices/DriverCommands.h"
#include "dbviewservices/DriverNodes.h"
#include "dbviewservices/StructureViewServices.h"

#include <QObject>

namespace DadoVADObjects {
class TDadoVADNodeFactory;
}

namespace DadoVADExplorerNodes {

// The targets of the tree's command expressions; without the data-explorer
// service the steps that need it are skipped.
class DBVIEWACCESSDRIVER_EXPORT TDVCommands : public DriverCommands::TCommands {
    Q_OBJECT
public:
    Q_INVOKABLE void AddConnection(QObject* DriverObj);
    Q_INVOKABLE void ModifyConnection(QObject* ConnObj);
    Q_INVOKABLE void DeleteConnection(QObject* ConnObj);
    Q_INVOKABLE void RenameConnection(QObject* ConnObj);
    Q_INVOKABLE void RefreshConnection(QObject* ConnObj, QObject* AItem);
    Q_INVOKABLE void RetrieveData(QObject* AConnObj, QObject* ATableObj);
};

// Connection, table, view and procedure nodes write their own streams;
// anything else (a generator) none.
using TDVComponentStream = DriverNodes::TNodeComponentStream;

DBVIEWACCESSDRIVER_EXPORT IPtr<IOTADataExplorerItem> RootItem();
DBVIEWACCESSDRIVER_EXPORT DadoVADObjects::TDadoVADNodeFactory* NodeFactory();
DBVIEWACCESSDRIVER_EXPORT TDVCommands* Commands();

// Builds the tree and registers its root.
DBVIEWACCESSDRIVER_EXPORT void Register();
DBVIEWACCESSDRIVER_EXPORT void finalization();

} // namespace DadoVADExplorerNodes
