// The SOAP server components on the palette page "WebServices" and the
// units a form with the Pascal invoker or the WSDL publisher needs.
#pragma once

#include "webservicehosteditors/Export.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"

class WEBSERVICEHOSTEDITORS_EXPORT THTTPSOAPPascalInvokerSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

class WEBSERVICEHOSTEDITORS_EXPORT TWSDLHTMLPublishSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

namespace SOAPServerReg {
WEBSERVICEHOSTEDITORS_EXPORT void Register();
WEBSERVICEHOSTEDITORS_EXPORT void finalization();
} // namespace SOAPServerReg
