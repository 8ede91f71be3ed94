// The databases the engine itself describes through its metadata lists
// (unit DbVqe): standard databases (folders of Paradox and dBASE tables),
// Access databases and every other driver (ODBC data sources).  Their
// tables, columns, indexes, validity checks, references, security entries
// and families are read from the lists as data sets; editing them is not
// built yet, so every object is read-only.  A column's type lists the field
// types its table's type offers.
#pragma once

#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDxValues.h"

namespace DbVqe {

inline const QString SErrorNoExplorer = QStringLiteral("No database explorer defined for %s");

// The root of an engine-native database: its object types list their
// objects through the engine's metadata lists.
class CLASSICDBBROWSER_EXPORT TDbVQE : public ExplDb::TDb {
public:
    using TDb::TDb;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }

    // Table, Procedure, Column, Index, ValCheck, Reference, Security,
    // Family and FormalParameter; any other class "No database explorer
    // defined for <class>".
    ExplDx::TEObjectDef* CreateDef(const QString& objectClass) override;
    // The metadata list of the set's class on this alias (not opened).
    TDataSet* CreateDataset(ExplDx::TEObjectSet* set) override;

    // The name the engine knows a table's file by: its FILENAME and
    // EXTENSION joined by "." (a FILENAME that already ends with the
    // extension stands alone; empty parts are left out).
    static QString TableFileName(DbExplIF::TExploreObject* table);
    // A table's driver: on a standard database its "TYPE", else the
    // alias's driver.
    QString TableDriver(DbExplIF::TExploreObject* table);
    // A table's table type: its driver type (a standard table's "TYPE").
    QString TableType(DbExplIF::TExploreObject* table);

    // The value lists the engine gives: a driver's table types (NAME shown
    // as DESCRIPTION) and a table type's field types (PHYSICALTYPE shown as
    // NAME).  Each is read from its metadata list once and kept in the
    // value-list cache under the root's class, the list's name and the
    // type; none without the cache.
    ExplDx::TESimpleValues* TableTypeValues(const QString& driver);
    ExplDx::TESimpleValues* FieldTypeValues(const QString& tableType);
};

// A column of an engine-native table: its "TYPE" lists the field types of
// its table's type.
class CLASSICDBBROWSER_EXPORT TDbVQEColumn : public ExplDx::TEObject {
public:
    using TEObject::TEObject;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    void GetPropertyEditor(DbExplIF::TEPropertyDef* definition) override;
};

class CLASSICDBBROWSER_EXPORT TDbStandard : public TDbVQE {
public:
    using TDbVQE::TDbVQE;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
};

class CLASSICDBBROWSER_EXPORT TDbMSAccess : public TDbVQE {
public:
    using TDbVQE::TDbVQE;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
};

// Every driver no other class is registered for; its object class is
// "ODBC".
class CLASSICDBBROWSER_EXPORT TDbODBC : public TDbVQE {
public:
    using TDbVQE::TDbVQE;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    QString GetObjectClass() const override { return QStringLiteral("ODBC"); }
};

// Registers the three root classes ("STANDARD", "MSACCESS" and the
// default); the finalization takes them back.
CLASSICDBBROWSER_EXPORT void initialization();
CLASSICDBBROWSER_EXPORT void finalization();

} // namespace DbVqe
