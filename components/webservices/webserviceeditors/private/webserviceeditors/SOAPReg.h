// The SOAP client components on the palette page "WebServices" and their
// editors: value lists of the services and ports of the RIO's WSDL
// document, the WSDL location (a drop-down over the import wizard's
// history, else the open-file dialog), the web node's client certificate
// (the certificate store's selection dialog), and the units a form with a
// RIO or a web node needs.
#pragma once

#include "webserviceeditors/Export.h"

#include "hostdesign/DesignRegistry.h"
#include "hostdesign/PropertyEditors.h"

#include <QStringList>

// The messages of the service and port lists.
inline const QString SNoWSDLLocation =
    QStringLiteral("No WSDL Location specified! You must specified a WSDL Location before selecting a Service or Port");
inline const QString SNoHTTPWebNode =
    QStringLiteral("No HTTPWebNode component specified! You must assign a THTTPReqResp to the HTTPWebNode property");
inline const QString SNoService =
    QStringLiteral("No Service specified! You must select a Service before selecting a Port");

// The base of the lists drawn from the WSDL document: a value list of what
// GetValueList gives (nothing in the base).
class WEBSERVICEEDITORS_EXPORT TWSDLProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override { return {paValueList}; }
    void GetValues(const TGetStrProc& proc) override;
    virtual void GetValueList(QStringList& list) { Q_UNUSED(list); }
};

class WEBSERVICEEDITORS_EXPORT TWSDLRIOServiceProperty : public TWSDLProperty {
public:
    using TWSDLProperty::TWSDLProperty;
    static const TPropertyEditorClassInfo Class;
    void GetValueList(QStringList& list) override;
};

class WEBSERVICEEDITORS_EXPORT TWSDLRIOPortProperty : public TWSDLProperty {
public:
    using TWSDLProperty::TWSDLProperty;
    static const TPropertyEditorClassInfo Class;
    void GetValueList(QStringList& list) override;
};

class WEBSERVICEEDITORS_EXPORT TWSDLLocationProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    // Reads the history each time (a value list when it has entries, else
    // a dialog); revertable and full-width either way.
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
    // The open-file dialog over the current value.
    void Edit() override;
    const QStringList& InputFiles() const { return FInputFiles; }

private:
    QStringList FInputFiles;
};

class WEBSERVICEEDITORS_EXPORT THTTPClientCertProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    // The certificate selection dialog; a pick is copied into the web
    // node's client-certificate settings.
    void Edit() override;
};

// The units of a form with a RIO, and with a web node.
class WEBSERVICEEDITORS_EXPORT THTTPRioSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

class WEBSERVICEEDITORS_EXPORT THTTPReqRespSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    static const TSelectionEditorClassInfo Class;
    void RequiresUnits(const TGetStrProc& proc) override;
};

namespace SOAPReg {
WEBSERVICEEDITORS_EXPORT void Register();
WEBSERVICEEDITORS_EXPORT void finalization();
} // namespace SOAPReg
