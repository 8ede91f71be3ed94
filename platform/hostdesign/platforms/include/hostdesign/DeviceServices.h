// The host's device services the debuggers ask when they start a program
// on a device or simulator: the simulator-device service, and the device
// family, iOS bundle id and Android package name of a project (the host's
// project utilities).  All of it is declared in
// hostdesign/DeviceServicesIntf.h (hostdesignapi).
#pragma once

#include "hostdesign/DeviceServicesIntf.h"
#include "hostdesign/ProjectAPI.h"
#include "rtl/Interfaces.h"

#include <QString>
