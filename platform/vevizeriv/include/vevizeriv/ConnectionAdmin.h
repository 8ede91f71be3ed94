// The connection admin: connections and drivers as the registry files
// hold them.  Every change is saved at once.  Names of connections and
// drivers are compared exactly (case-sensitive).
#pragma once

#include "rtl/Interfaces.h"
#include "vevizeriv/Export.h"

#include <QString>
#include <QStringList>

struct IConnectionAdmin : IInterface {
    KX_INTERFACE(IConnectionAdmin, IInterface, "{3F0B7C52-6A1E-4C0B-9A43-2E5D7B1C9F60}");
    // The connections of a driver (all connections when the name is
    // empty), in file order.
    virtual QStringList GetConnectionNames(const QString& driverName) = 0;
    // "Name=Value" lines of the connection, "DriverName" first.  Raises
    // TVEVizerivError for an unknown connection.
    virtual QStringList GetConnectionParams(const QString& connectionName) = 0;
    // The drivers the drivers file installs, in file order.
    virtual QStringList GetDriverNames() = 0;
    // The driver's "DisplayName", or the driver name when it has none.
    virtual QString GetDriverDisplayName(const QString& driverName) = 0;
    // The driver's default parameters ("Name=Value" lines).
    virtual QStringList GetDriverParams(const QString& driverName) = 0;
    // A new connection with the driver's default parameters.  Raises for a
    // name that exists.
    virtual void AddConnection(const QString& connectionName, const QString& driverName) = 0;
    virtual void RenameConnection(const QString& oldName, const QString& newName) = 0;
    // Replaces the parameters; a "DriverName" line among them replaces the
    // driver, otherwise the connection keeps its driver.
    virtual void ModifyConnection(const QString& connectionName, const QStringList& params) = 0;
    virtual void DeleteConnection(const QString& connectionName) = 0;
};

// An admin over the registry files named by GetConnectionRegistryFile and
// GetDriverRegistryFile.  Raises TVEVizerivError naming the file when the
// connections file is missing or either file is damaged; a missing drivers
// file installs no driver.
VEVIZERIV_EXPORT IPtr<IConnectionAdmin> GetConnectionAdmin();
// An admin over the given files.
VEVIZERIV_EXPORT IPtr<IConnectionAdmin> GetConnectionAdmin(const QString& connectionsFile, const QString& driversFile);
