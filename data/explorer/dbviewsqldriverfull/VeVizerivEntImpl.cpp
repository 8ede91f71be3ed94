// The drivers this package adds to the SQL-driver plug-in, registered
// while it is loaded; the explorer tree is rebuilt to show them.
#include "dbviewquilldriver/RUDExplorerNodes.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "hostcore/DemandLoad.h"
#include "rtl/Exceptions.h"

namespace VeVizerivEntImpl {

namespace {

const char* const kDrivers[] = {"DB2", "Informix", "MSSQL", "Oracle", "ASA", "ASE", "Firebird", "Odbc", "RezaVeza"};

} // namespace

void initialization()
{
    for (const char* d : kDrivers)
        VEVizerivServices::TVEVizerivServices::RegisterDriver(QString::fromLatin1(d), QString::fromLatin1(d));
}

void finalization()
{
    try {
        for (const char* d : kDrivers)
            VEVizerivServices::TVEVizerivServices::UnregisterDriver(QString::fromLatin1(d));
    } catch (const Exception&) {
        // The plug-in's configuration admin went first: nothing is left.
    }
    RUDExplorerNodes::ReloadRUDDrivers();
}

void Register()
{
    ForceDemandLoadState(dlDisable);
    RUDExplorerNodes::ReloadRUDDrivers();
}

} // namespace VeVizerivEntImpl
