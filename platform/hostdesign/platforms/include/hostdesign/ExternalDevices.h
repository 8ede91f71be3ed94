// The host's external device manager as far as packages use it: the
// target device a project has selected for its current platform (the
// device combo box of the project manager), the devices known per platform
// (emulators with their running state) and their reload.
#pragma once

#include "hostdesign/ProjectAPI.h"
#include "rtl/Export.h"

#include <QList>
#include <QString>

#include <functional>

namespace ExternalDeviceManager {

// The device id selected for the project's current platform; empty when
// none is selected or no project is given.
HOSTDESIGN_EXPORT QString SelectedDevice(const IPtr<IOTAProject>& Project);
// Selects a device for the project's current platform (empty: none).
HOSTDESIGN_EXPORT void SetSelectedDevice(const IPtr<IOTAProject>& Project, const QString& DeviceId);

// A device the manager knows for a platform.
struct TExternalDevice {
    QString Id;
    bool Emulator = false;
    bool Running = true; // an emulator's state; devices are always running
};

// Makes sure a target device is selected for the project on the platform:
// a selected device that the manager knows for the platform stays, else
// the first known one is selected.  False when it knows none.
HOSTDESIGN_EXPORT bool EnsureTargetDevice(const IPtr<IOTAProject>& Project, const QString& Platform);
// Whether the manager knows the device as an emulator / as one that runs.
HOSTDESIGN_EXPORT bool IsEmulator(const QString& DeviceId);
HOSTDESIGN_EXPORT bool IsEmulatorRunning(const QString& DeviceId);
// Reloads the devices of a platform from its scanner (when one is set);
// the stand-in always blocks until the list is there.
HOSTDESIGN_EXPORT void ReloadDevices(const QString& Platform, bool Blocking);

} // namespace ExternalDeviceManager

namespace kx {
// The devices the manager knows for a platform, as a scan found them.
HOSTDESIGN_EXPORT void setExternalDevices(const QString& Platform,
                                          const QList<ExternalDeviceManager::TExternalDevice>& Devices);
// The scan a reload runs for the platform (null: reload keeps the list).
HOSTDESIGN_EXPORT void setExternalDeviceScanner(const QString& Platform,
                                                std::function<QList<ExternalDeviceManager::TExternalDevice>()> Scanner);
// How many reloads ran; forgets every device, scanner and selection.
HOSTDESIGN_EXPORT int externalDeviceReloadCount();
HOSTDESIGN_EXPORT void resetExternalDevices();
} // namespace kx

namespace ExternalDeviceManager {

// The mobile devices the host knows by key ("<selected target>-<platform>"):
// the device's name, empty when none is registered under the key (keys
// compared exactly).
HOSTDESIGN_EXPORT QString GetMobileDevice(const QString& Key);

} // namespace ExternalDeviceManager

namespace kx {
// Registers a mobile device's name under its key (an empty name removes it).
HOSTDESIGN_EXPORT void registerMobileDevice(const QString& Key, const QString& Name);
} // namespace kx
