// DadoVAD's design-time pieces (DesignTime.h).
#include "dadovad/DesignTime.h"

#include "dadovad/Manager.h"

// The one shared set of options, made on first use. Callers get a reference, so a change affects
// every later listing of table names.
TDVDesignTimeOptions& DVDesignTimeOptions()
{
    static TDVDesignTimeOptions options;
    return options;
}

QStringList DVDesignTimeTableNames(TDVConnection& connection)
{
    const TDVDesignTimeOptions& o = DVDesignTimeOptions();
    QStringList names = connection.GetTableNames(o.Catalog, o.Schema, o.Mask, o.TableKinds, o.Scope);
    if (!o.FullName) {
        for (QString& name : names) {
            try {
                name = DVQuoteName(connection.Dialect(), connection.DecodeObjectName(name).Object);
            } catch (const Exception&) {
            }
        }
    }
    return names;
}

TDVTable::~TDVTable() = default;

// Decodes the table name and encodes it again in the connection's dialect. If that throws, the
// whole text is quoted as one identifier.
QString TDVTable::SelectStatement()
{
    TDVConnection& c = connection();
    QString name;
    try {
        const TDVParsedName parsed = c.DecodeObjectName(TableName);
        name = DVEncodeObjectName(c.Dialect(), parsed);
    } catch (const Exception&) {
        if (TableName.isEmpty()) throw EDVException(QStringLiteral("The table has no table name"));
        name = DVQuoteName(c.Dialect(), TableName);
    }
    return QStringLiteral("SELECT * FROM %1").arg(name);
}

// A table has no parameters, so the null pointer makes run() execute the text directly.
void TDVTable::InternalOpen() { openStatement(SelectStatement(), nullptr); }

TDVGUIxWaitCursor::~TDVGUIxWaitCursor() = default;
TDVPhysDriverLink::~TDVPhysDriverLink() = default;

// Matches the ID in any case and builds the class name in capitals: "mysql" gives
// TDVPhysMYSQLDriverLink. An unknown ID gives a null string.
QString DVPhysDriverLinkClassName(const QString& driverID)
{
    static const char* const ids[] = {"TVEVizeriv", "ODBC", "MSSQL", "DB2", "MySQL",  "Ora", "ASA",
                                      "ADS",        "QL",   "FB",    "PG",  "SQLite", "DS",  "Infx"};
    for (const char* id : ids)
        if (driverID.compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
            return QStringLiteral("TDVPhys%1DriverLink").arg(QString::fromLatin1(id).toUpper());
    // Kept out of the table because its class name is not the ID in capitals, which would give
    // MSACC.
    if (driverID.compare(u"MSAcc", Qt::CaseInsensitive) == 0) return QStringLiteral("TDVPhysMSACCESSDriverLink");
    return {};
}
