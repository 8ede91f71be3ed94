// The engine's built-in drivers: their "INIT" and "DB OPEN" parameters with
// help, and the backend each opens with.
#pragma once

#include "vqe/Backend.h"

#include <QList>
#include <QString>

// The name of a "Name=Value" line.
inline QString ParamName(const QString& line) { return line.left(line.indexOf(QLatin1Char('='))); }

struct VqeParam {
    const char* Name;
    const char* Default;
    const char* Help;
};

struct VqeDriver {
    const char* Name;
    QList<VqeParam> Init;
    QList<VqeParam> Open;
    // The client library a driver without an engine here misses (empty for
    // drivers that open).
    const char* MissingClient;
};

const QList<VqeDriver>& BuiltInDrivers();
const VqeDriver* FindBuiltInDriver(const QString& name);
// The virtual ODBC drivers' parameters (INIT: "ODBC DRIVER").
const QList<VqeParam>& OdbcOpenParams();
const QList<VqeParam>& OdbcInitParams();
// The backend for a driver: a registered one, the built-in kinds, ODBC for
// drivers the driver manager knows; raises the engine error naming the
// missing client otherwise.
std::unique_ptr<TVqeBackend> CreateBackend(const QString& driver, bool odbc);
