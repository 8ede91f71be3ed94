// The SOAP server application wizard's creators module: the host's
// internet creators module whose web module carries a SOAP dispatcher, an
// invoker and a WSDL publisher.
#pragma once

#include "webserviceeditors/Export.h"

#include "hostnetdesign/InetExperts.h"

// The web module's form text; the template filter fills [!FormIdent] and
// [!HTTPSoapInvoker].
WEBSERVICEEDITORS_EXPORT extern const QString sSoapWebModuleFormText;

class WEBSERVICEEDITORS_EXPORT TSoapDuvEvidarExpertsCreatorsModule : public TInetExpertsCreatorsModule {
public:
    using TInetExpertsCreatorsModule::TInetExpertsCreatorsModule;
    // The templates' properties: "SOAPWebModuleIntf", "SoapWebModuleSource",
    // "WebModuleOFMSource" and the invoker by personality.
    void UpdateProperties() override;
    void CreateModules() override;
};
