// The veVizeriv components in the class registry (loom/Classes.h):
// TSQLConnection, TSQLDataSet, TSQLQuery, TSQLStoredProc and
// TSqlServerMethod, with their published properties, so that they are read
// from and written to the binary object stream like any other component.
//
//   TSQLConnection      ConnectionName, DriverName, LoginPrompt, Params,
//                       TableScope
//   every data set      SQLConnection (by the component's name),
//                       SchemaName, MaxBlobSize
//   TSQLDataSet         CommandType, CommandText
//   TSQLQuery           SQL
//   TSQLStoredProc      StoredProcName
//   TSqlServerMethod    ServerMethodName
//
// Params read from a stream count as loaded: the connection opens with
// them rather than with the registry file's entry.  A connection streamed
// without Params loads its entry when it opens.
//
// Registration is counted: each RegisterVEVizerivClasses is matched by one
// UnregisterVEVizerivClasses, and the classes go with the last.
#pragma once

#include "loom/Classes.h"
#include "vevizeriv/Export.h"

VEVIZERIV_EXPORT void RegisterVEVizerivClasses();
VEVIZERIV_EXPORT void UnregisterVEVizerivClasses();
// The registered class of that name (ignoring case) among these; null when
// there is none.
VEVIZERIV_EXPORT TPersistentClass FindVEVizerivClass(const QString& className);
