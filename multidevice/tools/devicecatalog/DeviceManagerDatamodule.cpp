// The options add-in of the device manager and its registration.
#include "devicecatalog/DeviceManagerDatamodule.h"
#include "devicecatalog/DeviceManagerOptionsPage.h"

#include "hostdesign/RegistrationHandles.h"

namespace DeviceManagerDatamodule {

TDefaultMobileAddInEnvironmentOptions* DefaultMobileAddInEnvironmentOptions = nullptr;

namespace {
kx::RegistrationHandle gAddIn;
} // namespace

TDefaultMobileAddInEnvironmentOptions::~TDefaultMobileAddInEnvironmentOptions() { TEnvironmentOptions::AddInDestroyed(this); }

void TDefaultMobileAddInEnvironmentOptions::CustomizeDialog(QStringList& PropertySheets)
{
    const QString page = DeviceManagerOptionsPage::TDeviceManagerPage::ClassName;
    if (!PropertySheets.contains(page)) PropertySheets << page;
}

void initialization()
{
    gAddIn = kx::addAddInOptions(QStringLiteral("TDefaultMobileAddInEnvironmentOptions"), &DefaultMobileAddInEnvironmentOptions);
}

void finalization() { gAddIn.reset(); }

} // namespace DeviceManagerDatamodule
