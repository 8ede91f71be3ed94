// The host's external device manager as far as packages use it: the
// target device a project has selected for its current platform (the
// device combo box of the project manager).
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "rtl/Export.h"

#include <QString>

namespace ExternalDeviceManager {

// The device id selected for the project's current platform; empty when
// none is selected or no project is given.
HOSTDESIGN_EXPORT QString SelectedDevice(const IPtr<IOTAProject>& Project);
// Selects a device for the project's current platform (empty: none).
HOSTDESIGN_EXPORT void SetSelectedDevice(const IPtr<IOTAProject>& Project, const QString& DeviceId);

} // namespace ExternalDeviceManager
