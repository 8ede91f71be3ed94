// The multi-tier server's web registrations: the HTTP service and its
// dispatchers on the palette, the file dispatchers' selection editor and
// the web-broker server project wizard.
#pragma once

#include "tierwebwizards/Export.h"

#include "hostdesign/PropertyEditors.h"

#include <QString>

namespace DSDuvEvidarReg {

// The unit a form needs when one of its file dispatchers handles a dispatch.
inline const QString sDSHTTPCommonUnit = QStringLiteral("Rezaveza.DSHTTPCommon");

// Requires sDSHTTPCommonUnit once when any file dispatcher of the
// designer's root has a BeforeDispatch or AfterDispatch handler.
class TIERWEBWIZARDS_EXPORT TDSCustomHTTPServiceFileDispatcherSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

// The web-broker server project wizard's procedure for a personality.
TIERWEBWIZARDS_EXPORT void ExecuteWebBrokerWizard(const QString& personality);

TIERWEBWIZARDS_EXPORT void initialization();
TIERWEBWIZARDS_EXPORT void Register();
TIERWEBWIZARDS_EXPORT void finalization();

} // namespace DSDuvEvidarReg
