// The names and descriptions of the multi-tier and transactional wizards.
#pragma once

#include "comserverbase/Export.h"

#include <QString>

namespace ComEntConst {
// The extern keeps these as declarations. The QString objects are set up at run time, so code in
// another unit should not read them from its own static initialisers, where they may not be
// constructed yet.
COMSERVERBASE_EXPORT extern const QString SMultitierWizardPage;
COMSERVERBASE_EXPORT extern const QString SRemoteDataModuleWizardName;
COMSERVERBASE_EXPORT extern const QString SRemoteDataModuleWizardDescription;
COMSERVERBASE_EXPORT extern const QString SMTSAutoObjectWizardName;
COMSERVERBASE_EXPORT extern const QString SMTSAutoObjectWizardDescription;
COMSERVERBASE_EXPORT extern const QString SMTSDataModuleWizardName;
COMSERVERBASE_EXPORT extern const QString SMTSDataModuleWizardDescription;
} // namespace ComEntConst
