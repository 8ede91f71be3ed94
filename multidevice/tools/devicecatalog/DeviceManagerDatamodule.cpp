// The options add-in of the device manager and its registration.
#include "devicecatalog/DeviceManagerDatamodule.h"
#include "devicecatalog/DeviceManagerOptionsPage.h"

#include "hostcore/Folders.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/RegistrationHandles.h"

namespace DeviceManagerDatamodule {

TDefaultMobileAddInEnvironmentOptions* DefaultMobileAddInEnvironmentOptions = nullptr;

namespace {
kx::RegistrationHandle gAddIn;
} // namespace

TDefaultMobileAddInEnvironmentOptions::~TDefaultMobileAddInEnvironmentOptions()
{
    TEnvironmentOptions::AddInDestroyed(this);
}

void TDefaultMobileAddInEnvironmentOptions::CustomizeDialog(QStringList& PropertySheets)
{
    const QString page = DeviceManagerOptionsPage::TDeviceManagerPage::ClassName;
    if (!PropertySheets.contains(page)) PropertySheets << page;
}

void initialization()
{
    // The user's devices live in the host's application data unless the
    // host keeps them elsewhere.
    if (kx::designerDeviceStore().isEmpty())
        kx::setDesignerDeviceStore(fnAppDataDir() + QStringLiteral("/DesignerDevices"));
    gAddIn = kx::addAddInOptions(QStringLiteral("TDefaultMobileAddInEnvironmentOptions"),
                                 &DefaultMobileAddInEnvironmentOptions);
}

void finalization() { gAddIn.reset(); }

} // namespace DeviceManagerDatamodule
