// The drivers this package adds to the SQL-driver plug-in, registered
// while it is loaded; the explorer tree is rebuilt to show them.
#include "dbviewquilldriver/RUDExplorerNodes.h"
#include "hostcore/DemandLoad.h"
#include "hostcore/Registrations.h"

namespace VEVizerivImpl {

namespace {

const QStringList kDrivers{"MySQL", "Sqlite"};

kx::RegistrationHandle gDrivers;

} // namespace

void initialization()
{
    RUDExplorerNodes::RegisterPackageDrivers(kDrivers);
    gDrivers = kx::RegistrationHandle([] { RUDExplorerNodes::UnregisterPackageDrivers(kDrivers); });
}

void finalization() { gDrivers.reset(); }

void Register()
{
    ForceDemandLoadState(dlDisable);
    RUDExplorerNodes::ReloadRUDDrivers();
}

} // namespace VEVizerivImpl
