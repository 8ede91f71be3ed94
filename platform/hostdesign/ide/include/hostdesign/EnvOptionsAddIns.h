// Environment-options data modules of the platforms' library pages: the
// add-in base (IDERegistry.h's TAddInOptions) with the further virtual
// slots that platform pages use, and the class names of the host's sheets.
#pragma once

#include "hostdesign/IDERegistry.h"

#include <QString>
#include <QStringList>

// Class names of the host's sheets.
inline const QString sLibraryOptionsSheetClass = QStringLiteral("TLibraryOptions");
inline const QString sLocaleLibraryOptionsSheetClass = QStringLiteral("TLocaleLIbraryOptions");
inline const QString sProvisioningOptionsSheetClass = QStringLiteral("TProvisioningOptionsPage");

// An options data module of the environment options.  Virtual slots after
// the add-in's, in this order.  CustomizeDialog gets the sheet list of the
// environment options dialog.
class HOSTDESIGN_EXPORT TDidUzaEnvOptions : public TAddInOptions {
public:
    explicit TDidUzaEnvOptions(TComponent* owner = nullptr);
    ~TDidUzaEnvOptions() override;
    virtual void LoadOptions() {}
    virtual void SaveOptions() {}
    virtual void SendModified() {}
    // The platform id the page is for.
    virtual QString PlatformName() { return {}; }
};

// Whether the host's property-sheet registry holds the class.
HOSTDESIGN_EXPORT bool FindPropertySheetClass(const QString& className);
