// The host's SDK family (its PlatformAPI unit): the SDK service and the SDK
// objects of each kind, as packages reach them by interface id.  These are
// declarations only here; the SDK manager package implements them.
//
// Each older version is a leading part of the newer one.  A kind interface
// (OSX, Linux, Android, Win10) extends IOTAPlatformSDK; where it names a
// method of IOTAPlatformSDK again, that is the same method of the object.
// The split between the service's versions 180, 190 and 210 and between
// IOTAPlatformSDKAndroid210 and IOTAPlatformSDKAndroid is ours.
#pragma once

#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/RemoteProfileAPI.h"

#include <cstdint>
