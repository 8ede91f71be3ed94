// The remote-data-module wizard base: the COM dialog of kind 6 with its
// title, object label, help context and description, and "IAppServer" as
// the parent of the coclass's interface.
#pragma once

#include "comserverbase/Export.h"

#include "hostcomsupport/ComWizards.h"

namespace MtsProReg {

COMSERVERBASE_EXPORT extern const QString sRemoteDataModuleWizardTitle;
COMSERVERBASE_EXPORT extern const QString sRemoteDataModuleLabel;
COMSERVERBASE_EXPORT extern const QString sRemoteDataModuleDescription;

class COMSERVERBASE_EXPORT TNewRemoteDataModule : public TNewAutoObjectBase {
public:
    TNewRemoteDataModule();
    void ShowExpert() override;
    QString GetParentInterface() override { return QStringLiteral("IAppServer"); }
};

} // namespace MtsProReg
