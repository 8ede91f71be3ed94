// The veVizeriv components in the class registry (loom/Classes.h):
// TSQLConnection, TSQLDataSet, TSQLQuery, TSQLTable, TSQLStoredProc,
// TSqlServerMethod and TSQLMonitor, with their published properties, so that they are read
// from and written to the binary object stream like any other component.
//
//   TSQLConnection      ConnectionName, DriverName, LoginPrompt, Params,
//                       TableScope
//   every data set      SQLConnection (by the component's name),
//                       Params (names, types, directions), SchemaName,
//                       SortFieldNames, RudCommandType, MaxBlobSize
//   TSQLDataSet         CommandType, CommandText
//   TSQLQuery           SQL
//   TSQLTable           TableName, IndexName, IndexFieldNames,
//                       MasterFields, MasterSource
//   TSQLStoredProc      StoredProcName, PackageName
//   TSqlServerMethod    ServerMethodName
//   TSimpleDataSet      Connection, DataSet (its TInternalSQLDataSet:
//                       CommandType, CommandText, ...), PacketRecords
//   TSQLMonitor         Active, AutoSave, FileName, MaxTraceCount,
//                       SQLConnection, OnLogTrace, OnTrace (handler names)
//
// Params read from a stream count as loaded: the connection opens with
// them rather than with the registry file's entry.  A connection streamed
// without Params loads its entry when it opens.
//
// Registration is counted: each RegisterVEVizerivClasses is matched by one
// UnregisterVEVizerivClasses, and the classes go with the last; one that
// leaves others holding them registers again any class taken away in the
// meantime (a palette taking its classes away).
#pragma once

#include "loom/Classes.h"
#include "vevizeriv/Export.h"

#include <QStringList>

#include <functional>

// A list of lines published as a sub-object: streams them as "Strings"
// (the Params of a connection, the SQL of a query).
class VEVIZERIV_EXPORT TLinesObject : public TPersistent {
public:
    TLinesObject(std::function<QStringList()> get, std::function<void(const QStringList&)> set);
    ~TLinesObject() override;
    void DefineProperties(TFiler& filer) override;

private:
    std::function<QStringList()> get_;
    std::function<void(const QStringList&)> set_;
};

class TParams;

// A data set's parameters published as a sub-object: streams them as
// "Items", a list of name, field type and direction per parameter (values
// are not kept).  A damaged list raises EReadError and leaves the
// parameters as they were.
class VEVIZERIV_EXPORT TParamsObject : public TPersistent {
public:
    explicit TParamsObject(TParams& params) : params_(params) {}
    ~TParamsObject() override;
    TParams& Params() const { return params_; }
    void DefineProperties(TFiler& filer) override;

private:
    TParams& params_;
};

// A data component's design position (left in the low 16 bits, top in the
// high ones) as "Left" and "Top", each written when it is not 0.
VEVIZERIV_EXPORT void DefineDesignInfo(TFiler& filer, qint32& info);

VEVIZERIV_EXPORT void RegisterVEVizerivClasses();
VEVIZERIV_EXPORT void UnregisterVEVizerivClasses();
// The registered class of that name (ignoring case) among these; null when
// there is none.
VEVIZERIV_EXPORT TPersistentClass FindVEVizerivClass(const QString& className);
