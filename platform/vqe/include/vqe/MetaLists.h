// The engine's metadata lists: databases, tables, procedures, driver table
// types, index types and field types, and per table its fields, indexes,
// validity checks, referential-integrity links, security entries and file
// family, and a procedure's parameters.  Each list is a result with a fixed
// layout (VqeListLayout), the same whatever the backend; the layouts are
// the engine's records here and are documented in the library's README.md.
#pragma once

#include "vqe/Backend.h"
#include "vqe/Export.h"

#include <QList>
#include <QString>

class TDatabase;
class TSession;

enum class TVqeList {
    Databases,
    Tables,
    StoredProcs,
    TableTypes,
    IndexTypes,
    FieldTypes,
    Fields,
    Indexes,
    ValChecks,
    RefIntegrity,
    Security,
    Families,
    StoredProcParams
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

// Creates a table of a standard database from its descriptor: every
// column of one of the table type's physical field types, its units in
// the type's range (a size of 0: the largest), at most one column of a type limited
// to one per table.  A table of that name (of either extension), a name a
// file cannot have, another field type, units out of range or a driver that
// cannot raise, and nothing of the table stays.
VQE_EXPORT void DbiCreateTable(TDatabase* db, const TVqeTableDesc& table);
// Renames a table (the new name without extension; the file keeps its
// extension) and deletes one.  Not inside a transaction; a table that does
// not exist, a new name another table has or a driver that cannot raise.
VQE_EXPORT void DbiRenameTable(TDatabase* db, const QString& table, const QString& driver, const QString& newName);
VQE_EXPORT void DbiDeleteTable(TDatabase* db, const QString& table, const QString& driver);
