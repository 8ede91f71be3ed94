/*
 * Keeps one demand-load state per package: ForceDemandLoadState files it under the package current
 * at the call, demandLoadState answers dlDefault where none was filed, and one mutex guards the
 * table.
 */
#include "hostcore/DemandLoad.h"

#include "hostcore/Registrations.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex& statesMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, TDemandLoadState>& states()
{
    static QHash<QString, TDemandLoadState> s;
    return s;
}

} // namespace

void ForceDemandLoadState(TDemandLoadState state)
{
    QMutexLocker lock(&statesMutex());
    states().insert(kx::currentPackage(), state);
}

TDemandLoadState kx::demandLoadState(const QString& package)
{
    QMutexLocker lock(&statesMutex());
    return states().value(package, dlDefault);
}
