// The engine's data dictionary: a repository of object types (with their
// attributes), relationships between types, objects with their attribute
// values, and the links that relate objects.  A dictionary is kept in five
// tables of a SQLite database, named after the dictionary's table:
// <table>_TYPES, <table>_ATTRS, <table>_RELS, <table>_OBJECTS, <table>_VALUES
// and <table>_LINKS.  An object is identified by (OBJID, VERSION).
//
// Exchange files (".kdx") are UTF-8 text; the layout is described in
// docs/architecture.md ("The data dictionary's exchange file").
#pragma once

#include "vqe/Export.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

struct sqlite3;

// Engine field types of dictionary attributes.
namespace DrFld {
inline constexpr int ZString = 1;
inline constexpr int Date = 2;
inline constexpr int Blob = 3;
inline constexpr int Bool = 4;
inline constexpr int Int16 = 5;
inline constexpr int Int32 = 6;
inline constexpr int Float = 7;
inline constexpr int BCD = 8;
inline constexpr int Bytes = 9;
inline constexpr int VarBytes = 15;
} // namespace DrFld

// Type flags.
inline constexpr int drTypeReadOnly = 0x08;
inline constexpr int drTypeHidden = 0x10;

struct VQE_EXPORT TDrAttrDesc {
    QString Name;
    int FldType = DrFld::ZString;
    int Units = 0;
    bool Required = false;
    bool ReadOnly = false;
    QString DisplayName;
    int DisplayProp = 0;  // title level
};

struct VQE_EXPORT TDrTypeDesc {
    QString Name;
    int Flags = 0;
    QList<TDrAttrDesc> Attrs;
};

// Category: 0 unknown, 1 contains, 2 refers, 3 is-a.  Cardinality: 0, 1
// and 2 zero-or-many, 3 zero-or-one.
struct VQE_EXPORT TDrRelDesc {
    QString Name;
    QString BackName;
    QString SrcType;
    QString DstType;
    int Category = 0;
    int Cardinality = 0;
};

struct VQE_EXPORT TDrObjId {
    qint64 ObjId = 0;
    int Version = 0;
    bool IsNull() const { return ObjId == 0; }
    friend bool operator==(const TDrObjId&, const TDrObjId&) = default;
};

// One object to export: found by its identity, else by type and name.
struct VQE_EXPORT TDrExportEntry {
    QString Type;
    QString Name;
    TDrObjId Id;
    bool IncludeRelated = false;
};

// The version a new dictionary carries in its root's "VERSIONNUM".
inline constexpr int drCurrentVersion = 20;

class VQE_EXPORT TDrStore {
public:
    ~TDrStore();
    TDrStore(const TDrStore&) = delete;
    TDrStore& operator=(const TDrStore&) = delete;

    // Makes a dictionary in the SQLite file (created when missing; ":memory:"
    // for a private one) with the standard object types and its root object.
    // Raises when the tables exist already or the table name is not a plain
    // identifier of at most 31 characters.
    static std::unique_ptr<TDrStore> Create(const QString& file, const QString& table, int version = drCurrentVersion);
    // Opens an existing dictionary; raises when it is not there.
    static std::unique_ptr<TDrStore> Open(const QString& file, const QString& table);
    // Drops the dictionary's tables.
    static void Delete(const QString& file, const QString& table);

    QList<TDrTypeDesc> Types() const;
    TDrTypeDesc Type(const QString& name) const;  // raises for an unknown type
    // The relationships with the type at either end.
    QList<TDrRelDesc> Relationships(const QString& type) const;
    TDrRelDesc Relationship(const QString& name) const;

    TDrObjId RootId() const;
    QString TypeOf(TDrObjId id) const;  // raises for an unknown object
    QList<TDrObjId> Objects(const QString& type) const;
    TDrObjId FindObject(const QString& type, const QString& name) const;  // null when none
    TDrObjId AddObject(const QString& type, const QMap<QString, QString>& values);
    // Values by attribute name; an empty value clears it.
    void SetValues(TDrObjId id, const QMap<QString, QString>& values);
    QMap<QString, QString> Values(TDrObjId id) const;
    void DeleteObject(TDrObjId id);  // also its links

    // Links of a relationship seen from its source, or from its destination
    // with the back name.
    QList<TDrObjId> Related(TDrObjId from, const QString& relOrBackName) const;
    void Relate(const QString& rel, TDrObjId source, TDrObjId destination);
    void Unrelate(const QString& rel, TDrObjId source, TDrObjId destination);

    // Exchange files.  Without entries everything is exported; with entries
    // the listed objects, and what they relate to (transitively, as
    // sources) when an entry asks for its related objects.
    QByteArray ExportBytes(const QList<TDrExportEntry>& objects = {}) const;
    void ExportToFile(const QString& file, const QList<TDrExportEntry>& objects = {}) const;
    // Imports all of an exchange file or nothing: types, attributes and
    // relationships merge by name; objects get new identities; the file's
    // root object is the dictionary's root.  A damaged file raises an
    // EDBEngineError (VqeErr::ExchangeFile) naming the origin and line.
    void ImportBytes(const QByteArray& bytes, const QString& origin);
    void ImportFromFile(const QString& file);

private:
    TDrStore() = default;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The engine's SQL-to-expression check: kinds of expression.
inline constexpr int drExprField = 0;    // a field constraint
inline constexpr int drExprRecord = 1;   // a record (table) constraint
inline constexpr int drExprDefault = 2;  // a default value

struct VQE_EXPORT TDrFieldDesc {
    QString Name;
    int LogType = 0;
};

// Checks that an SQL expression compiles over the given fields: it is
// prepared, never run, as "SELECT (<expression>) FROM" a private in-memory
// table of the fields' columns (a default is prepared without the table).
// A field constraint also sees its field as "value", the name a server
// rule's variable takes once its at-sign is blanked; getdate() is the
// engine's current date and time.  Refusals raise
// EDBEngineError (VqeErr::SqlError).
VQE_EXPORT void DrCheckExpression(const QList<TDrFieldDesc>& fields, int kind, const QString& fieldName, const QString& expression);
