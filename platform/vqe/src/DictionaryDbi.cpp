// The engine's dictionary calls on a session: registrations, opening,
// making and deleting dictionaries, and loading a database's objects.
#include "vqe/Dictionary.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/MetaLists.h"
#include "vqe/Session.h"

#include "DictionaryStore.h"

#include <QHash>

using DrDetail::Raise;

namespace {

// Name and database need 1 to 31 characters, and a description may be empty or up to 127. The
// table name is not looked at here; TDrStore checks it when it creates or opens.
void CheckInfo(const TDrInfo& info)
{
    if (info.Name.isEmpty() || info.Name.size() > 31)
        Raise(VqeErr::InvalidParam, QStringLiteral("\"%1\" cannot name a data dictionary").arg(info.Name));
    if (info.Database.isEmpty() || info.Database.size() > 31)
        Raise(VqeErr::InvalidParam,
              QStringLiteral("\"%1\" cannot be the database of a data dictionary").arg(info.Database));
    if (info.Description.size() > 127)
        Raise(VqeErr::InvalidParam,
              QStringLiteral("The description of data dictionary %1 is longer than 127 characters").arg(info.Name));
}

// Turns a name into its registration or raises. Callers go on with the Name in the result, not
// with the one they were given.
TDrInfo Registered(TSession& session, const QString& name)
{
    TDrInfo info;
    if (!session.FindDictionary(name, &info))
        Raise(VqeErr::Dictionary, QStringLiteral("Unknown data dictionary: %1").arg(name));
    return info;
}

// The value of a list row's field by name.
Variant Cell(const TVqeResult& list, const std::vector<Variant>& row, const char* field)
{
    // Rows hold their values in the order of list.Fields, so the position found here indexes the
    // row. Field names must match exactly; a field the list lacks reads as null.
    for (size_t i = 0; i < list.Fields.size(); ++i) {
        if (list.Fields[i].Name() == QLatin1String(field)) return row[i];
    }
    return Variant::null();
}

// The related objects of `from` along the relationship, by their NAME.
QHash<QString, TDrObjId> ByName(const TDrStore& store, TDrObjId from, const QString& rel)
{
    // If two related objects have the same name, the one with the higher id replaces the other,
    // because Related returns them in id order.
    QHash<QString, TDrObjId> found;
    for (const TDrObjId& id : store.Related(from, rel))
        found.insert(store.Values(id).value(QStringLiteral("NAME")), id);
    return found;
}

// One column as read from the server, kept until the dictionary is written. Units is 0 when the
// server gives none.
struct TServerField {
    QString Name;
    int LogType = 0;
    int Units = 0;
};

} // namespace

// Finds the SQLite file behind an alias; aliases of other drivers raise.
QString DrDatabaseFile(TSession& session, const QString& alias)
{
    QString driver;
    QStringList params;
    if (!session.FindAlias(alias, &driver, &params))
        Raise(VqeErr::Unknown, QStringLiteral("Unknown database: %1").arg(alias));
    if (driver.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) != 0)
        Raise(VqeErr::NotSupported,
              QStringLiteral("A data dictionary is kept in a SQLITE database; %1 is a %2 alias").arg(alias, driver));
    for (const QString& p : std::as_const(params)) {
        if (p.startsWith(QLatin1String("DATABASE NAME="), Qt::CaseInsensitive)) {
            // The prefix has 14 characters, so "DATABASE NAME=/data/app.db" gives "/data/app.db".
            // An empty value is passed over and the search goes on.
            const QString file = p.mid(14);
            if (!file.isEmpty()) return file;
        }
    }
    Raise(VqeErr::InvalidParam, QStringLiteral("Alias %1 names no database file").arg(alias));
}

// Makes the tables first and registers second, so a failure to create them leaves no registration
// behind. The returned store is open and ready for use.
std::unique_ptr<TDrStore> DbiDRCreate(TSession& session, const TDrInfo& info)
{
    CheckInfo(info);
    if (session.FindDictionary(info.Name))
        Raise(VqeErr::Dictionary, QStringLiteral("A data dictionary named %1 exists already").arg(info.Name));
    const QString file = DrDatabaseFile(session, info.Database);
    auto store = TDrStore::Create(file, info.Table);
    try {
        session.AddDictionary(info);
    } catch (...) {
        // A registration the configuration does not take leaves no tables
        // behind: they were made empty just now.
        store.reset();
        // Delete opens a connection of its own, so the store has given up its connection just
        // before.
        TDrStore::Delete(file, info.Table);
        throw;
    }
    return store;
}

void DbiDRAdd(TSession& session, const TDrInfo& info)
{
    CheckInfo(info);
    if (session.FindDictionary(info.Name))
        Raise(VqeErr::Dictionary, QStringLiteral("A data dictionary named %1 exists already").arg(info.Name));
    // The store is closed again at once; opening it only proves that the file and all six tables
    // exist before the name is registered.
    TDrStore::Open(DrDatabaseFile(session, info.Database), info.Table);
    session.AddDictionary(info);
}

std::unique_ptr<TDrStore> DbiDROpen(TSession& session, const QString& name)
{
    const TDrInfo info = Registered(session, name);
    return TDrStore::Open(DrDatabaseFile(session, info.Database), info.Table);
}

// The tables go first. If dropping them raises, the registration is still there and the call can
// be repeated.
void DbiDRDelete(TSession& session, const QString& name)
{
    const TDrInfo info = Registered(session, name);
    TDrStore::Delete(DrDatabaseFile(session, info.Database), info.Table);
    session.RemoveDictionary(info.Name);
}

// Removes the registration only. The tables stay in the database, and DbiDRAdd can register them
// again.
void DbiDRDrop(TSession& session, const QString& name) { session.RemoveDictionary(Registered(session, name).Name); }

TDrInfo DbiDRGetDesc(TSession& session, const QString& name) { return Registered(session, name); }

QString DbiDRGetDefault(TSession& session) { return session.DefaultDictionary().left(31); }

void DbiDRMakeDefault(TSession& session, const QString& name)
{
    // An empty name clears the default; any other must be registered.
    session.SetDefaultDictionary(name.isEmpty() ? QString() : Registered(session, name).Name);
}

// Copies a database's tables and fields into the dictionary, or refreshes those already there,
// matched by name. Stored tables that are not in the list are left alone, so loading a single
// table does not disturb the rest. Because reading comes first, an error from the server leaves
// the dictionary unchanged.
void DbiDRLoadDBObject(TDrStore& store, TSession& session, const QString& database, bool systemObjects,
                       const QString& table)
{
    // Everything is read from the server first.
    QString driver;
    QList<QPair<QString, QList<TServerField>>> tables;
    TDatabase* db = session.OpenDatabase(database);
    try {
        driver = db->DriverName();
        const TVqeResult list = DbiOpenTableList(db, false, systemObjects, QString());
        QStringList names;
        for (const auto& row : list.Rows) names << Cell(list, row, "NAME").toString();
        // The table is looked up without regard to case and the first match is taken. From then on
        // the server's spelling is used, which matters because the dictionary compares names
        // exactly.
        if (!table.isEmpty()) {
            QStringList one;
            for (const QString& name : std::as_const(names)) {
                if (one.isEmpty() && name.compare(table, Qt::CaseInsensitive) == 0) one << name;
            }
            if (one.isEmpty())
                Raise(VqeErr::NoTable, QStringLiteral("Table %1 does not exist in %2").arg(table, database));
            names = one;
        }
        for (const QString& name : std::as_const(names)) {
            const TVqeResult fields = DbiOpenFieldList(db, name, driver, false);
            QList<TServerField> columns;
            for (const auto& row : fields.Rows) {
                const Variant units = Cell(fields, row, "UNITS1");
                columns << TServerField{Cell(fields, row, "NAME").toString(),
                                        Cell(fields, row, "LOGICALTYPE").toInteger(),
                                        units.isNull() ? 0 : units.toInteger()};
            }
            tables << qMakePair(name, columns);
        }
    } catch (...) {
        // Closes the database on the error path as well; the normal path closes it after the
        // block.
        session.CloseDatabase(db);
        throw;
    }
    session.CloseDatabase(db);

    const TDrObjId root = store.RootId();
    // A missing name gives a default id, for which IsNull holds. The new object must be linked to
    // the root, since the next load finds it only through that link.
    TDrObjId dbObj = ByName(store, root, QStringLiteral("DATABASE")).value(database);
    if (dbObj.IsNull()) {
        dbObj = store.AddObject(QStringLiteral("DATABASE"), {{QStringLiteral("NAME"), database}});
        store.Relate(QStringLiteral("DATABASE"), root, dbObj);
    }
    store.SetValues(dbObj, {{QStringLiteral("DRIVER"), driver}});
    const QHash<QString, TDrObjId> known = ByName(store, dbObj, QStringLiteral("TABLE"));
    for (const auto& [name, columns] : std::as_const(tables)) {
        TDrObjId tableObj = known.value(name);
        if (tableObj.IsNull()) {
            tableObj = store.AddObject(QStringLiteral("TABLE"), {{QStringLiteral("NAME"), name}});
            store.Relate(QStringLiteral("TABLE"), dbObj, tableObj);
        }
        // A working copy that shrinks: each server column takes its entry out, and what remains is
        // gone from the server. With ID and OLD stored and ID and CITY on the server, ID is
        // updated, CITY is added and OLD is deleted.
        QHash<QString, TDrObjId> fields = ByName(store, tableObj, QStringLiteral("FIELD"));
        for (const TServerField& f : columns) {
            // Units of 0 become an empty string, which makes SetValues remove a size stored by an
            // earlier load.
            const QMap<QString, QString> values{
                {QStringLiteral("NAME"), f.Name},
                {QStringLiteral("LOGTYPE"), QString::number(f.LogType)},
                {QStringLiteral("UNITS"), f.Units ? QString::number(f.Units) : QString()}};
            const TDrObjId field = fields.take(f.Name);
            // A known field keeps its object and only gets new values, so its other links, such as
            // one to an EXTFIELD object, survive the refresh.
            if (field.IsNull())
                store.Relate(QStringLiteral("FIELD"), tableObj, store.AddObject(QStringLiteral("FIELD"), values));
            else store.SetValues(field, values);
        }
        for (const TDrObjId& gone : std::as_const(fields)) store.DeleteObject(gone);
    }
}
