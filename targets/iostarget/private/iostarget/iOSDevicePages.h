// The provisioning pages per iOS device platform and build type, and their
// units: each Initialize registers its page's frame class for its platform
// and build type, each unit's end unregisters it.
#pragma once

#include "iostarget/iOSDevicePlatformConfigPage.h"

namespace iOSDevicePlatformConfigPage {

class IOSTARGET_EXPORT TiOSDeviceDebugFrame : public TiOSDevicePlatformConfigFrame {
public:
    explicit TiOSDeviceDebugFrame(TComponent* AOwner = nullptr);
    int GetiOSBuildTye() const override { return iosbtDebug; }
};

class IOSTARGET_EXPORT TiOSDeviceAdHocFrame : public TiOSDevicePlatformConfigFrame {
public:
    explicit TiOSDeviceAdHocFrame(TComponent* AOwner = nullptr);
    int GetiOSBuildTye() const override { return iosbtAdHoc; }
    // The check box follows the install flag.
    void UpdateControls() override;
    // The "Other options:" group.
    QGroupBox* GBOtherOptions() const { return OtherOptions(); }
};

class IOSTARGET_EXPORT TiOSDeviceAppStoreFrame : public TiOSDevicePlatformConfigFrame {
public:
    explicit TiOSDeviceAppStoreFrame(TComponent* AOwner = nullptr);
    int GetiOSBuildTye() const override { return iosbtAppStore; }
};

class IOSTARGET_EXPORT TiOSDevice64DebugFrame : public TiOSDeviceDebugFrame {
public:
    explicit TiOSDevice64DebugFrame(TComponent* AOwner = nullptr);
};

class TiOSDevice64AdHocFrame : public TiOSDeviceAdHocFrame {
public:
    explicit TiOSDevice64AdHocFrame(TComponent* AOwner = nullptr);
};

class TiOSDevice64AppStoreFrame : public TiOSDeviceAppStoreFrame {
public:
    explicit TiOSDevice64AppStoreFrame(TComponent* AOwner = nullptr);
};

} // namespace iOSDevicePlatformConfigPage

#define KX_IOS_PAGE_UNIT(Unit)                                                                                         \
    namespace Unit {                                                                                                   \
    IOSTARGET_EXPORT void Initialize();                                                                                \
    IOSTARGET_EXPORT void finalization();                                                                              \
    }
KX_IOS_PAGE_UNIT(iOSDeviceDebugPage)
KX_IOS_PAGE_UNIT(iOSDeviceAdHocPage)
KX_IOS_PAGE_UNIT(iOSDeviceAppStorePage)
KX_IOS_PAGE_UNIT(iOSDevice64DebugPage)
KX_IOS_PAGE_UNIT(iOSDevice64AdHocPage)
KX_IOS_PAGE_UNIT(iOSDevice64AppStorePage)
#undef KX_IOS_PAGE_UNIT
