// The featured files' entry point.
#include "shipmentmanager/DeployFeatures.h"

void ModifyFeaturedFiles(const IPtr<IInterface>& Project, bool& ShowAutomatically, const QString& Extension)
{
    Q_UNUSED(Project);
    Q_UNUSED(ShowAutomatically);
    Q_UNUSED(Extension);
}
