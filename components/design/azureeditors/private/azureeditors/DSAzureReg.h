// The cloud storage components on the palette page "Microsoft Azure", and
// the property editors that show the connection's settings read-only while
// one of its switches makes them meaningless: UseLocalEmulator (switch A)
// the account settings and every endpoint setting, UseStandardEndpoints
// (switch B) the three endpoints.  The account key is never shown.
#pragma once

#include "azureeditors/Export.h"

#include "hostdesign/PropertyEditors.h"

class TAzureConnectionString;

namespace DSAzureReg {

// A string property that is read-only while the first edited component is
// a connection whose switch A is set.
class AZUREEDITORS_EXPORT TCtxEnabledProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    // The account key is a secret: a set key shows as a mask.
    QString GetValue() override;
    bool GetEditValue(QString& value) override;

protected:
    virtual bool Disabled(TAzureConnectionString& connection);
};

// Read-only as its base, and also while switch B is set.
class AZUREEDITORS_EXPORT TCtx2EnabledProperty : public TCtxEnabledProperty {
public:
    using TCtxEnabledProperty::TCtxEnabledProperty;
    static const TPropertyEditorClassInfo Class;

protected:
    bool Disabled(TAzureConnectionString& connection) override;
};

// Offers "http" and "https"; attributes as its base (no value list added).
class AZUREEDITORS_EXPORT TConnectionProtocolProperty : public TCtxEnabledProperty {
public:
    using TCtxEnabledProperty::TCtxEnabledProperty;
    static const TPropertyEditorClassInfo Class;
    void GetValues(const TGetStrProc& proc) override;
};

// What a set account key shows as.
inline const QString sSecretMask = QStringLiteral("********");

AZUREEDITORS_EXPORT void Register();
AZUREEDITORS_EXPORT void finalization();

} // namespace DSAzureReg
