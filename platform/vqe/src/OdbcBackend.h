// Virtual aliases: unixODBC's data sources, opened through Qt's ODBC driver
// and listed through the driver manager's data-source enumeration.
#pragma once

#include "vqe/Backend.h"

#include <QList>
#include <QString>

struct OdbcDataSource {
    QString Name;
    QString Driver; // the ODBC driver's name (the description unixODBC gives)
};

// The data sources of the driver manager (user and system), in its order.
QList<OdbcDataSource> OdbcDataSources();
// The ODBC drivers the driver manager knows.
QStringList OdbcDrivers();

std::unique_ptr<TVqeBackend> CreateOdbcBackend();
