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

#include "vqe/Backend.h"

#include <QMap>

namespace DbVqe {

inline const QString SErrorNoExplorer = QStringLiteral("No database explorer defined for %s");

// An object type of an engine-native database.  The definitions' item of
// the class name alone says where its objects' properties come from:
// "Dataset" (or no item) the metadata list's fields by name, any other
// value the list's descriptor records (record mode), each property at the
// running sum of the sizes of those before it; a column then takes
// "FIELDNUM" from the record number.
class CLASSICDBBROWSER_EXPORT TDbVQEObjectDef : public ExplDx::TEObjectDef {
public:
    using TEObjectDef::TEObjectDef;
    bool RecordDefined() const { return recordDefined_; }
    // Reads the item of the class name (after the properties are described).
    void DescribeMode();
    bool LoadRecordValues(TDataSet* dataSet, const QList<ExplDx::TEFieldProp*>& properties) override;

private:
    bool recordDefined_ = false;
};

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
    // Read-only inside an existing table.
    void AdjustAttrs() override;
    // Changing "TYPE" of a column that is not unchanged: a type the table
    // type cannot create fails with "Cannot create a new %s", a type
    // limited to one column per table that another column has with
    // "There may only be %d %s %s" (1, the type, the table's name); a
    // refused type gives way to the type the column had.  A unit out of
    // its type's range fails with "%s cannot have a value of %s" and the
    // unit keeps the value it had.
    void SetPropertyValue(DbExplIF::TEProperty* property) override;
    void LoadFromCursor(TDataSet* dataSet) override;
    // A new column takes the first type of its table type's list.
    void DoAfterNew() override;
    // A column of a new table: its key field leaves the table's indexes
    // (from a primary index with every later one) and its validity check
    // goes.
    void DoDelete() override;
    // The units of a new table's column by its type: "UNITS1" editable when
    // the type's first units have a range, null when they are 1 (else
    // their one value); "UNITS2" likewise, null when they are 0; a value
    // out of the range is brought into it.
    void AdjustUnits();

private:
    // The type's range of the unit (1 or 2); false for an unknown type.
    bool UnitRange(int unit, int& minimum, int& maximum);
    // The field leaves the table's new indexes: from a primary index with
    // every later key field.
    void LeaveIndexes(int fieldNumber);

    QString acceptedType_;
    Variant acceptedUnits_[2] = {Variant::null(), Variant::null()};
};

// The kinds of index of standard tables, and the attributes an engine
// index type offers.
enum TVQEIndexType { itUnknown, itPDoxPrimary, itPDox1ColCaseSense, itPDoxNColSec, itDBase };
enum TVQEIndexAttr {
    iaComposite,
    iaPrimary,
    iaUnique,
    iaKeyDesc,
    iaFldDesc,
    iaMaintained,
    iaSubset,
    iaKeyExpr,
    iaCaseInsensitive
};
using TVQEIndexAttrs = DbExplIF::TESet<TVQEIndexAttr>;

inline const QString SPrimaryIndexName = QStringLiteral("<Primary>");

// A table of an engine-native database.
class CLASSICDBBROWSER_EXPORT TDbVQETable : public ExplDx::TEObject {
public:
    using TEObject::TEObject;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    // A new table on a standard database starts as a Paradox table.
    void DoAfterNew() override;
    // Inside an existing table only indexes can be made: its other sets
    // (columns, validity checks, references) take no new objects.
    void AdjustAttrs() override;
    // Changing "TYPE": "EXTENSION" becomes "DB", or "DBF" for dBASE,
    // "TABLETYPE" the last of the new driver's table types (applied as
    // below), and on dBASE the indexes are named after the table.
    // Changing "TABLETYPE" applies it.
    void SetPropertyValue(DbExplIF::TEProperty* property) override;
    // Applies the table type: a new table of a type that cannot be created
    // fails with "Cannot create a new %s", another of a type that cannot be
    // restructured with "Cannot edit %s" (the table's name), and the type
    // gives way to the one it had.  The validity-check, security and
    // reference sets take objects only as the type supports them (a
    // disabled set loses its new objects); the index set when it has
    // primary keys or indexing; new indexes the type cannot have go, and
    // a new table of a type with primary keys and no primary index gets
    // one.
    void ApplyTableType();
    // "TABLETYPE", else "TYPE".
    QString TableTypeName();
    // The attributes of each of the engine's index types of the table's
    // driver, read once (again after a TYPE change).
    const QList<TVQEIndexAttrs>& IndexTypes();
    // Whether the table's type has primary keys.
    bool HasPrimaryKeys();
    // A new table checks its Index set itself: when its table type has
    // primary keys, the set is invalid unless its first index is primary;
    // it is also invalid when one of its indexes is.
    void DoValidate(TStringList* errors) override;
    // New: created with one engine call from its columns and indexes;
    // deleted: its file deleted; given a new name: renamed.  An existing
    // table is not restructured.
    void DoBeforeSave() override;
    // The engine's descriptor of the table: its name, type ("TYPE", else
    // Paradox), its columns (NAME, TYPE, UNITS1, UNITS2, REQUIRED), its
    // indexes, its validity checks and its references.
    TVqeTableDesc TableDesc();
    // The columns' names by their field numbers.
    QMap<int, QString> ColumnMap();
    // "TABLETYPE" lists the standard driver's table types.
    void GetPropertyEditor(DbExplIF::TEPropertyDef* definition) override;
    // Adds the property "TABLETYPE" (title "Table Type", title level 2) to
    // the table type of a standard database.  Its value is computed on
    // first read: for a new table the last entry of its value list;
    // otherwise the table is opened and the cursor's table type read (a
    // password the table asks for is asked of the session and the open
    // tried again; any other error clears the table's children and
    // raises).  Editable when every edit is enabled.
    static void AddTableTypeProperty(ExplDx::TEObjectDef* definition, bool editable);

private:
    QString acceptedTableType_;
    QList<TVQEIndexAttrs> indexTypes_;
    bool indexTypesRead_ = false;
};

// An index of an engine-native table.
class CLASSICDBBROWSER_EXPORT TDbVQEIndex : public ExplDx::TEObject {
public:
    using TEObject::TEObject;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    // dBASE tables: itDBase; a primary index itPDoxPrimary; a
    // case-insensitive one, or one of several key fields, itPDoxNColSec;
    // else itPDox1ColCaseSense.
    TVQEIndexType IndexType();
    // The attributes the user may change: those of the engine's index
    // types of the table's driver that offer the type's required ones
    // (primary for a primary index), less the required ones.
    TVQEIndexAttrs IndexAttrs();
    // Not renamable inside an existing table.  By the index type: a
    // primary index can be neither deleted nor renamed, a one-column or
    // dBASE index not renamed; TAGNAME is editable on dBASE only, PRIMARY
    // and UNIQUE when the index is not primary and the attribute is
    // editable, DESCENDING, CASEINSENSITIVE, EXPRESSION, CONDITION and
    // FLDDESC by their attributes.
    void AdjustAttrs() override;
    // An empty name shows "<Primary>".
    QString GetNameFromProperties() override;
    // A new index: itDBase on dBASE tables, else primary when the table
    // type has primary keys and no primary index exists yet, else an
    // n-column secondary one; named by its type.
    void DoAfterNew() override;
    // A new index's PRIMARY, CASEINSENSITIVE or FIELDS changes its type,
    // which names it: primary: NAME empty, PRIMARY and UNIQUE set, shown
    // "<Primary>"; one-column: after its column; n-column secondary
    // (coming from another type): a unique name of the class and a
    // number; dBASE: NAME the table's, the tag its own name (a NAME or
    // TAGNAME given to a dBASE index is its tag).  The key of a primary
    // index of a new table is the table's first fields in order (else
    // "%s cannot have a value of %s", and the key stays).
    void SetPropertyValue(DbExplIF::TEProperty* property) override;
    // An n-column secondary index's name is no column's.
    DbExplIF::ERuDError* CheckValidName(const QString& name) override;
    // Deleted whatever its attributes (its table's type no longer allows
    // it).
    void Discard();
    // In an existing table: a new index is added (DbiAddIndex), a deleted
    // one dropped (DbiDeleteIndex by FILENAME, NAME and TAGNAME).  The
    // indexes of a new table are created with it.
    void DoBeforeSave() override;
    // The engine's descriptor: NAME, the key columns by the field numbers
    // of FIELDS (";"-separated) with the descending flags of FLDDESC,
    // UNIQUE and PRIMARY.
    TVqeIndexDesc IndexDesc(const QMap<int, QString>& columns);

private:
    // Names a new index by its type, when the type changed.
    void ApplyIndexType();
    TVQEIndexType appliedType_ = itUnknown;
    QString acceptedFields_;
};

// A validity check of a new table's field (FIELDNUM): whether the field
// is required, its minimum, maximum and default.
class CLASSICDBBROWSER_EXPORT TDbVQEValCheck : public ExplDx::TEObject {
public:
    using TEObject::TEObject;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    // A new check takes the first column (by field number) that has none,
    // and is required.
    void DoAfterNew() override;
    // One check per field: a second on a field fails with "There may only
    // be %d %s %s" (1, the field and the table's name) and the check keeps
    // the field it had.
    void SetPropertyValue(DbExplIF::TEProperty* property) override;
    // The engine's descriptor, the field numbered by its place among the
    // table's columns (`fieldNumbers`, in field-number order); minimum,
    // maximum and default are given when not empty.
    TVqeValCheckDesc ValCheckDesc(const QList<int>& fieldNumbers);
    // REQUIRED, MINVALUE, MAXVALUE and DEFAULT editable as the field's
    // type allows them (its REQUIRED, MINMAX and DEFAULT); one it does not
    // allow becomes null.
    void AdjustToField();

private:
    int acceptedField_ = 0;
};

// A reference of a new table to another table of its database: its
// fields (FIELDS, ";"-separated field numbers) hold the values of the
// other table's fields (OTHERFIELDS, ";"-separated names).
class CLASSICDBBROWSER_EXPORT TDbVQEReference : public ExplDx::TEObject {
public:
    using TEObject::TEObject;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    // The engine's descriptor, the fields numbered by their places among
    // the table's columns (`fieldNumbers`, in field-number order; a field
    // the table lacks as 0, which the engine refuses).
    TVqeRefDesc RefDesc(const QList<int>& fieldNumbers);
};

// A key field of an index ("IndexColumn") or a reference ("PrimaryColumn"
// for this table's fields, "ForeignColumn" for the other table's): the
// column by field number ("FIELDNUM") and name ("COLUMN", its own name); an
// index's also whether it is descending ("DESCENDING", read-only).
class CLASSICDBBROWSER_EXPORT TDbVQEXColumn : public ExplDx::TEObject {
public:
    using TEObject::TEObject;
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }
    QString GetNameFromProperties() override;
};

// The set of an index's or a reference's key fields, of a definition of its
// own that the definition file does not hold.  Its objects are made from
// the owner's descriptor once the owner is read: an index's FIELDS (field
// numbers in key order) with FLDDESC's per-field descending flags, a
// reference's FIELDS, and its OTHERFIELDS found among the columns of
// OTHERTABLE in the root's "Table" set.
class CLASSICDBBROWSER_EXPORT TDbVQEXColumnRef : public ExplDx::TEObjectRef {
public:
    // Titled "Fields", "Primary Fields" or "Foreign Fields" by the class.
    TDbVQEXColumnRef(ExplDx::TEObjectRefs* list, const QString& targetClass);
    static bool IsXColumnClass(const QString& objectClass);
    static ExplDx::TEObjectDef* CreateDef(ExplDx::TERoot* root, const QString& objectClass);
    void DoLoadChildren(ExplDx::TEObjectSet* set) override;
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
