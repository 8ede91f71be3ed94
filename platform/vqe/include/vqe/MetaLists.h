// The engine's metadata lists: databases, tables, procedures, driver table
// types, index types and field types, and per table its fields, indexes,
// validity checks, referential-integrity links, security entries and file
// family, and a procedure's parameters.  Each list is a result with a fixed
// layout (VqeListLayout), the same whatever the backend; the layouts are
// the engine's records here and are documented in docs/architecture.md.
#pragma once

#include "vqe/Backend.h"
#include "vqe/Export.h"

#include <QList>
#include <QString>

class TDatabase;
class TSession;

enum class TVqeList {
    Databases, Tables, StoredProcs, TableTypes, IndexTypes, FieldTypes, Fields, Indexes,
    ValChecks, RefIntegrity, Security, Families, StoredProcParams
};

struct VQE_EXPORT TVqeListField {
    QString Name;
    TFieldType Type;
    int Size;
};

VQE_EXPORT const QList<TVqeListField>& VqeListLayout(TVqeList list);

// Every call raises EDBEngineError when it cannot list (no open database,
// an unknown table); no list is returned partly.
VQE_EXPORT TVqeResult DbiOpenDatabaseList(TSession& session);
VQE_EXPORT TVqeResult DbiOpenTableList(TDatabase* db, bool extended, bool systemTables, const QString& wildcard);
VQE_EXPORT TVqeResult DbiOpenSPList(TDatabase* db, bool extended, bool systemProcs, const QString& wildcard);
VQE_EXPORT TVqeResult DbiOpenTableTypesList(const QString& driver);
VQE_EXPORT TVqeResult DbiOpenIndexTypesList(const QString& driver);
VQE_EXPORT TVqeResult DbiOpenFieldTypesList(const QString& driver, const QString& tableType);
VQE_EXPORT TVqeResult DbiOpenFieldList(TDatabase* db, const QString& table, const QString& driver, bool physical);
VQE_EXPORT TVqeResult DbiOpenIndexList(TDatabase* db, const QString& table, const QString& driver);
VQE_EXPORT TVqeResult DbiOpenVchkList(TDatabase* db, const QString& table, const QString& driver);
VQE_EXPORT TVqeResult DbiOpenRintList(TDatabase* db, const QString& table, const QString& driver);
VQE_EXPORT TVqeResult DbiOpenSecurityList(TDatabase* db, const QString& table, const QString& driver);
VQE_EXPORT TVqeResult DbiOpenFamilyList(TDatabase* db, const QString& table, const QString& driver);
VQE_EXPORT TVqeResult DbiOpenSPParamList(TDatabase* db, const QString& procedure, bool physical, int overload);

// Adds an index to a table (the driver type as the table's lists take it)
// and drops one by its name, or by its tag name when the name is empty
// (dBASE).  The primary index cannot be dropped; an index that does not
// exist, a driver that cannot, or a name the backend refuses raise.
VQE_EXPORT void DbiAddIndex(TDatabase* db, const QString& table, const QString& driver, const TVqeIndexDesc& index);
VQE_EXPORT void DbiDeleteIndex(TDatabase* db, const QString& table, const QString& name, const QString& tagName);
