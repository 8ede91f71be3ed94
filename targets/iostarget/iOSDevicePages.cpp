// The six iOS provisioning pages (32- and 64-bit device, Development, Ad hoc
// and App Store) and their units' registrations.
#include "iostarget/iOSDevicePages.h"
#include "hostdesign/RegistrationHandles.h"

#include <QCheckBox>
#include <QGroupBox>

namespace iOSDevicePlatformConfigPage {

// Defines the provisioning pages and makes each one available under a platform and build type. The
// 32-bit constructors set the platform, build type and help topic that identify a page; each
// 64-bit page derives from its 32-bit counterpart and replaces only the platform. A macro then
// gives every page a unit whose Initialize registers a factory for it and whose finalization
// releases that registration.
TiOSDeviceDebugFrame::TiOSDeviceDebugFrame(TComponent* AOwner) : TiOSDevicePlatformConfigFrame(AOwner)
{
    FCurrentPlatform = QStringLiteral("iOSDevice32");
    FCurrentTargetCfg = QStringLiteral("Debug");
    HelpContext = 16306;
}

TiOSDeviceAdHocFrame::TiOSDeviceAdHocFrame(TComponent* AOwner) : TiOSDevicePlatformConfigFrame(AOwner)
{
    FCurrentPlatform = QStringLiteral("iOSDevice32");
    FCurrentTargetCfg = QStringLiteral("Adhoc");
    HelpContext = 16307;
    AddOtherOptions();
}

void TiOSDeviceAdHocFrame::UpdateControls()
{
    // Takes a check box found anywhere under the options group, so adding a second one there would
    // make the choice ambiguous. If there is none, nothing is updated.
    if (auto* box = OtherOptions()->findChild<QCheckBox*>()) box->setChecked(FInstallAppOnDeviceAdhoc);
}

TiOSDeviceAppStoreFrame::TiOSDeviceAppStoreFrame(TComponent* AOwner) : TiOSDevicePlatformConfigFrame(AOwner)
{
    FCurrentPlatform = QStringLiteral("iOSDevice32");
    FCurrentTargetCfg = QStringLiteral("AppStore");
    HelpContext = 16308;
}

TiOSDevice64DebugFrame::TiOSDevice64DebugFrame(TComponent* AOwner) : TiOSDeviceDebugFrame(AOwner)
{
    // Runs after the base constructor, which has already set "iOSDevice32". The build type "Debug"
    // and help topic 16306 stay inherited.
    FCurrentPlatform = QStringLiteral("iOSDevice64");
}

TiOSDevice64AdHocFrame::TiOSDevice64AdHocFrame(TComponent* AOwner) : TiOSDeviceAdHocFrame(AOwner)
{
    // AddOtherOptions has already run in the base constructor, while the platform still read
    // "iOSDevice32", so the options it adds can't depend on the 64-bit name.
    FCurrentPlatform = QStringLiteral("iOSDevice64");
}

TiOSDevice64AppStoreFrame::TiOSDevice64AppStoreFrame(TComponent* AOwner) : TiOSDeviceAppStoreFrame(AOwner)
{
    FCurrentPlatform = QStringLiteral("iOSDevice64");
}

} // namespace iOSDevicePlatformConfigPage

// The enclosing Unit namespace keeps the six kFrameClass and gFrame pairs apart. Registration
// passes the address of kFrameClass, which is why it has static storage and isn't a local of
// Initialize.
#define KX_IOS_PAGE_UNIT(Unit, Frame, Platform, BuildType)                                                             \
    namespace Unit {                                                                                                   \
    namespace {                                                                                                        \
    const TPlatformConfigFrameClass kFrameClass{                                                                       \
        QStringLiteral(#Frame),                                                                                        \
        [](TComponent* owner) -> TBasePlatformConfigFrame* { return new iOSDevicePlatformConfigPage::Frame(owner); }}; \
    kx::RegistrationHandle gFrame;                                                                                     \
    }                                                                                                                  \
    void Initialize()                                                                                                  \
    {                                                                                                                  \
        gFrame = kx::addPlatformConfigurationFrame(QStringLiteral(Platform), QStringLiteral(BuildType), &kFrameClass); \
    }                                                                                                                  \
    void finalization() { gFrame.reset(); }                                                                            \
    }

// The two strings repeat what the frame's constructor stores in FCurrentPlatform and
// FCurrentTargetCfg. Nothing here compares them, so a change to one must be made in both places.
KX_IOS_PAGE_UNIT(iOSDeviceDebugPage, TiOSDeviceDebugFrame, "iOSDevice32", "Debug")
KX_IOS_PAGE_UNIT(iOSDeviceAdHocPage, TiOSDeviceAdHocFrame, "iOSDevice32", "Adhoc")
KX_IOS_PAGE_UNIT(iOSDeviceAppStorePage, TiOSDeviceAppStoreFrame, "iOSDevice32", "AppStore")
KX_IOS_PAGE_UNIT(iOSDevice64DebugPage, TiOSDevice64DebugFrame, "iOSDevice64", "Debug")
KX_IOS_PAGE_UNIT(iOSDevice64AdHocPage, TiOSDevice64AdHocFrame, "iOSDevice64", "Adhoc")
KX_IOS_PAGE_UNIT(iOSDevice64AppStorePage, TiOSDevice64AppStoreFrame, "iOSDevice64", "AppStore")
#undef KX_IOS_PAGE_UNIT
