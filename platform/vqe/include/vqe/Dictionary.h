// The engine's data dictionary: a repository of object types (with their
// attributes), relationships between types, objects with their attribute
// values, and the links that relate objects.  A dictionary is kept in five
// tables of a SQLite database, named after the dictionary's table:
// <table>_TYPES, <table>_ATTRS, <table>_RELS, <table>_OBJECTS, <table>_VALUES
// and <table>_LINKS.  An object is identified by (OBJID, VERSION).
//
// Exchange files (".kdx") are UTF-8 text; the layout is described in
// the library's README.md ("The data dictionary's exchange file").
#pragma once

#include "vqe/Export.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
class TSession;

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
    int DisplayProp = 0; // title level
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
    TDrTypeDesc Type(const QString& name) const; // raises for an unknown type
    // The relationships with the type at either end.
    QList<TDrRelDesc> Relationships(const QString& type) const;
    TDrRelDesc Relationship(const QString& name) const;

    TDrObjId RootId() const;
    QString TypeOf(TDrObjId id) const; // raises for an unknown object
    QList<TDrObjId> Objects(const QString& type) const;
    TDrObjId FindObject(const QString& type, const QString& name) const; // null when none
    TDrObjId AddObject(const QString& type, const QMap<QString, QString>& values);
    // Values by attribute name; an empty value clears it.
    void SetValues(TDrObjId id, const QMap<QString, QString>& values);
    QMap<QString, QString> Values(TDrObjId id) const;
    void DeleteObject(TDrObjId id); // also its links

    // Links of a relationship seen from its source, or from its destination
    // with the back name.
    QList<TDrObjId> Related(TDrObjId from, const QString& relOrBackName) const;
    // The same along the relationship of that name, from its destination
    // side when `backward` (for a back name that is also another
    // relationship's name).
    QList<TDrObjId> Related(TDrObjId from, const QString& rel, bool backward) const;
    void Relate(const QString& rel, TDrObjId source, TDrObjId destination);
    void Unrelate(const QString& rel, TDrObjId source, TDrObjId destination);

    // Runs the changes of `changes` all or none: what it changed is undone
    // when it raises (the exception goes on).
    void Atomically(const std::function<void()>& changes);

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

// A registered dictionary: its name, the database alias that holds it (a
// SQLITE alias: the dictionary's tables are kept in its file), its table,
// description and language driver.
struct VQE_EXPORT TDrInfo {
    QString Name;        // 1 to 31 characters
    QString Database;    // an alias, at most 31 characters
    QString Table;       // a plain identifier, at most 31 characters
    QString Description; // at most 127 characters
    QString Language = QStringLiteral("ANSIINTL");
};

// The engine's dictionary calls on a session.  They keep the session's
// registrations (TSession::Dictionaries); a refused call changes nothing.
// Makes the dictionary in its database's file and registers it; answers it
// open.
VQE_EXPORT std::unique_ptr<TDrStore> DbiDRCreate(TSession& session, const TDrInfo& info);
// Registers an existing dictionary (it must open).
VQE_EXPORT void DbiDRAdd(TSession& session, const TDrInfo& info);
VQE_EXPORT std::unique_ptr<TDrStore> DbiDROpen(TSession& session, const QString& name);
// Drops the dictionary's tables and its registration.
VQE_EXPORT void DbiDRDelete(TSession& session, const QString& name);
// Only removes the registration.
VQE_EXPORT void DbiDRDrop(TSession& session, const QString& name);
VQE_EXPORT TDrInfo DbiDRGetDesc(TSession& session, const QString& name);
VQE_EXPORT QString DbiDRGetDefault(TSession& session);
VQE_EXPORT void DbiDRMakeDefault(TSession& session, const QString& name);
// The file of the SQLITE alias that holds a dictionary.
VQE_EXPORT QString DrDatabaseFile(TSession& session, const QString& alias);

// Loads a database's objects into the dictionary: its "DATABASE" object
// (below the root, by name), the tables of the engine's table list (system
// tables when asked; only `table` when given) as its "TABLE" set, and each
// table's fields from the engine's field list as the table's "FIELD" set
// (NAME, LOGTYPE: the logical field type, UNITS).  Objects already there are
// kept and updated; fields the table no longer has go.  Everything is read
// from the server before the dictionary changes.  A database that asks for
// a password raises VqeErr::PasswordRequired.
VQE_EXPORT void DbiDRLoadDBObject(TDrStore& store, TSession& session, const QString& database, bool systemObjects,
                                  const QString& table = QString());

// The engine's SQL-to-expression check: kinds of expression.
inline constexpr int drExprField = 0;   // a field constraint
inline constexpr int drExprRecord = 1;  // a record (table) constraint
inline constexpr int drExprDefault = 2; // a default value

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
VQE_EXPORT void DrCheckExpression(const QList<TDrFieldDesc>& fields, int kind, const QString& fieldName,
                                  const QString& expression);
