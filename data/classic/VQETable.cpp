// The engine's metadata lists as data sets (see VQETable.h).
#include "classicdbbrowser/VQETable.h"

#include "vqe/Session.h"

// Opens the engine's metadata lists as data sets: InternalOpen gets the database if the list needs
// one, the subclass's OpenList asks the engine, and Fill takes the result. Locale stands apart
// from that path. It returns an explicitly set value, even an empty one, before looking for the
// database's first LANGDRIVER parameter, so "LANGDRIVER=ascii" gives "ascii".
QString TMetaDataList::Locale() const
{
    if (localeSet_)
        return locale_;
    if (!Database())
        return QString();
    QStringList params = Database()->Params();
    for (const QString& p : std::as_const(params))
        if (p.startsWith(u"LANGDRIVER="))
            return p.mid(11);
    return QString();
}

void TMetaDataList::InternalOpen()
{
    // This stands before the try block, so a failure to open the database passes on without the
    // cleanup below.
    TDatabase* db = NeedsDatabase() ? OpenDatabase() : nullptr;
    try {
        Fill(OpenList(db));
    } catch (...) {
        // Closes what was begun before passing the error on, so that a failed open does not leave
        // the set half open.
        TDBDataSet::InternalClose();
        throw;
    }
}

TVqeResult TDatabaseList::OpenList(TDatabase*)
{
    // This list belongs to the session, so the database argument is ignored.
    return DbiOpenDatabaseList(::Session());
}

TVqeResult TTableList::OpenList(TDatabase* db)
{
    return DbiOpenTableList(db, ExtendedInfo, SystemTables, Wildcard);
}

TVqeResult TStoredProcList::OpenList(TDatabase* db)
{
    return DbiOpenSPList(db, ExtendedInfo, SystemTables, Wildcard);
}

TVqeResult TTableTypesList::OpenList(TDatabase*)
{
    return DbiOpenTableTypesList(DriverName);
}

TVqeResult TIndexTypesList::OpenList(TDatabase*)
{
    return DbiOpenIndexTypesList(DriverName);
}

TVqeResult TFieldTypesList::OpenList(TDatabase*)
{
    return DbiOpenFieldTypesList(DriverName, ObjectName);
}

TVqeResult TFieldList::OpenList(TDatabase* db)
{
    return DbiOpenFieldList(db, ObjectName, DriverName, PhysicalTypes);
}

TVqeResult TIndexList::OpenList(TDatabase* db)
{
    return DbiOpenIndexList(db, ObjectName, DriverName);
}

TVqeResult TValCheckList::OpenList(TDatabase* db)
{
    return DbiOpenVchkList(db, ObjectName, DriverName);
}

TVqeResult TRIList::OpenList(TDatabase* db)
{
    return DbiOpenRintList(db, ObjectName, DriverName);
}

TVqeResult TSecurityList::OpenList(TDatabase* db)
{
    return DbiOpenSecurityList(db, ObjectName, DriverName);
}

TVqeResult TFamilyList::OpenList(TDatabase* db)
{
    return DbiOpenFamilyList(db, ObjectName, DriverName);
}

TVqeResult TStoredProcParamsList::OpenList(TDatabase* db)
{
    // Overload is passed along with the name, because a name alone may not identify one procedure.
    return DbiOpenSPParamList(db, ObjectName, PhysicalTypes, Overload);
}
