/*
 * Picks the engine behind a connection from its driver name and supplies defaults for what an
 * engine does not implement itself. createBackend asks the available backends in turn and raises
 * an error when none takes the name. A backend that implements just execute still offers a cursor:
 * openCursor reads the whole result first and hands it to a HeldRowCursor, which deals it out in
 * packets.
 */
#include "Backend.h"

#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/Errors.h"

namespace vevizeriv {

// Driver names of engines this system has no backend for.
const QStringList& unavailableDrivers()
{
    static const QStringList names = {QStringLiteral("DB2"),    QStringLiteral("Informix"), QStringLiteral("MSSQL"),
                                      QStringLiteral("Oracle"), QStringLiteral("ASA"),      QStringLiteral("ASE")};
    return names;
}

Backend::~Backend() = default;
RowCursor::~RowCursor() = default;

// The fields belong to the base class, so they cannot be set in the initializer list and are moved
// in the body.
HeldRowCursor::HeldRowCursor(QueryRows rows) : rows_(std::move(rows.rows)) { fields = std::move(rows.fields); }

// Rows are moved out, so each is given once. With 5 rows, fetch(2) gives 2, 2, 1 and then none; a
// negative count gives all that are left.
std::vector<std::vector<Variant>> HeldRowCursor::fetch(int count)
{
    std::vector<std::vector<Variant>> out;
    while ((count < 0 || int(out.size()) < count) && next_ < rows_.size()) out.push_back(std::move(rows_[next_++]));
    return out;
}

std::unique_ptr<RowCursor> Backend::openCursor(const QString& sql, TParams* params)
{
    QueryRows rows;
    execute(sql, params, &rows);
    return std::make_unique<HeldRowCursor>(std::move(rows));
}

QStringList Backend::primaryKeyFields(const QString&, const QString&) { return {}; }

std::vector<ProcedureParam> Backend::procedureParams(const QString&, const QString&) { return {}; }

int Backend::call(const QString& name, const QString&, TParams*, QueryRows*)
{
    throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                          QStringLiteral("Cannot call \"%1\" on this connection").arg(name));
}

std::unique_ptr<Backend> createBackend(const QString& driverName)
{
    if (driverName == QLatin1String("RezaVeza")) return createRezaVezaBackend();
    if (auto b = createQtSqlBackend(driverName)) return b;
    // Comes after the backends have been tried, so that a known name gets a clearer message than
    // an unknown one.
    if (unavailableDrivers().contains(driverName))
        throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed,
                              QStringLiteral("The %1 driver is not available on this system").arg(driverName));
    if (driverName.isEmpty())
        throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed, QStringLiteral("The connection names no driver"));
    throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed,
                          QStringLiteral("Unknown driver \"%1\"").arg(driverName));
}

// The first matching line wins, and a missing name gives the same empty string as an empty value.
QString paramValue(const TStringList& params, const QString& name)
{
    for (int i = 0; i < params.Count(); ++i) {
        if (params.Names(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return params.ValueFromIndex(i).trimmed();
    }
    return {};
}

} // namespace vevizeriv

QStringList KnownDriverNames()
{
    QStringList names = {QStringLiteral("Sqlite"),   QStringLiteral("MySQL"),    QStringLiteral("Firebird"),
                         QStringLiteral("Quillite"), QStringLiteral("Mosspack"), QStringLiteral("Odbc"),
                         QStringLiteral("RezaVeza")};
    // These names are listed too, though createBackend raises an error for them.
    names += vevizeriv::unavailableDrivers();
    return names;
}
