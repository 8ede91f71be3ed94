// The environment-options add-in that brings the "Device Manager" page
// into the options dialog (unit DeviceManagerDatamodule).
#pragma once

#include "devicecatalog/Export.h"

#include "hostdesign/IDERegistry.h"

namespace DeviceManagerDatamodule {

class DEVICECATALOG_EXPORT TDefaultMobileAddInEnvironmentOptions : public TAddInOptions {
public:
    using TAddInOptions::TAddInOptions;
    ~TDefaultMobileAddInEnvironmentOptions() override;
    // Adds "TDeviceManagerPage" when it is not listed yet.
    void CustomizeDialog(QStringList& PropertySheets) override;
    bool GetIsModified() override { return false; }
};

DEVICECATALOG_EXPORT extern TDefaultMobileAddInEnvironmentOptions* DefaultMobileAddInEnvironmentOptions;

void initialization();
void finalization();

} // namespace DeviceManagerDatamodule
