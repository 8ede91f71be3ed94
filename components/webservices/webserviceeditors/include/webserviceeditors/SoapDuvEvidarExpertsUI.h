// The SOAP server application wizard's UI module: the host's internet
// wizard with the caption "New SOAP Server Application" and help context
// 12202; its image is the bitmap resource "NEWPROJECTWIZARD".
#pragma once

#include "webserviceeditors/Export.h"

#include "hostnetdesign/InetExperts.h"

class WEBSERVICEEDITORS_EXPORT TSoapDuvEvidarExpertsUIModule : public TInetExpertsUIModule {
public:
    using TInetExpertsUIModule::TInetExpertsUIModule;
    void DataModuleCreate() override;
    // Loads the wizard's image; false (nothing kept) when it cannot.
    bool WebServerProjectWizardLoadImage(QPixmap& image);
};
