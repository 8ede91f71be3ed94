// Journey 1: the target platforms as the loaded packages install them, the
// Provisioning page of the environment options with every platform's build
// types, and the signing page of each build type that has one.
#include "JourneyHost.h"
#include "JourneyUI.h"

#include "hostcore/Registrations.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace journeys {
namespace {

// The package credited with adding the platform; empty when none is.
QString addedBy(const QString& platform)
{
    for (const auto& r : kx::registrations())
        if (r.kind == QLatin1String("platform") && r.name == platform) return r.package;
    return {};
}

// The configuration frame the page shows now; null when it shows none.
TBasePlatformConfigFrame* shownFrame(TPropertySheet* page)
{
    TBasePlatformConfigFrame* shown = nullptr;
    for (int i = 0; i < page->ComponentCount(); ++i)
        if (auto* f = dynamic_cast<TBasePlatformConfigFrame*>(page->Components(i)); f && !f->Control()->isHidden()) {
            EXPECT_EQ(shown, nullptr) << "one frame at a time";
            shown = f;
        }
    return shown;
}

TEST(Journey, PlatformsProvisioningAndSigningPages)
{
    JourneyHost host;
    EXPECT_EQ(host.errors(), QStringList());

    // Step 1: each target platform comes from the package that defines it,
    // through its Pascal binding; the host itself knows only Win32.
    struct Expected {
        const char* platform;
        const char* package;
        const char* displayName;
    };
    const Expected expected[] = {
        {"Win32", "", "Windows 32-bit"},
        {"Win64", "ornithwin64", "Windows 64-bit"},
        {"OSX32", "ornithmacos", "macOS 32-bit"},
        {"OSX64", "ornithmacos", "macOS 64-bit"},
        {"iOSSimulator", "ornithios", "iOS Simulator"},
        {"iOSDevice32", "ornithios", "iOS Device 32-bit"},
        {"iOSDevice64", "ornithios", "iOS Device 64-bit"},
        {"Android", "ornithandroid", "Android"},
        {"Linux64", "ornithlinux", "Linux 64-bit"},
    };
    QStringList names;
    for (const Expected& e : expected) names << QString::fromLatin1(e.platform);
    EXPECT_EQ(PlatformManager().AllPlatforms(), names);
    for (const Expected& e : expected) {
        const QString name = QString::fromLatin1(e.platform);
        const IPtr<IOTAPlatform> p = PlatformManager().GetPlatform(name);
        ASSERT_TRUE(p) << e.platform;
        EXPECT_EQ(addedBy(name), QString::fromLatin1(e.package)) << e.platform;
        EXPECT_EQ(p->GetDisplayName(), QString::fromUtf8(e.displayName)) << e.platform;
        if (name != QLatin1String("Win32")) {
            EXPECT_TRUE(p->IsAvailable(sOrnithPersonality)) << e.platform << ": the binding registered its compiler";
        }
    }
    // The definitions are the target packages' own: their answers, not the
    // host's placeholders.
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Android"))->GetId(), 16);
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Linux64"))->GetOutputExtension(QStringLiteral("Package")),
              QStringLiteral(".so"));
    EXPECT_TRUE(Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform(QStringLiteral("Android"))));
    EXPECT_TRUE(Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform(QStringLiteral("OSX64"))));
    EXPECT_FALSE(Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform(QStringLiteral("Linux64"))));
    // The Android platform's Libraries node can be made.
    EXPECT_TRUE(FindItemContainerCreatorById(QStringLiteral("ClassesdexFile")));

    // Step 2: Tools > Options > Deployment > Provisioning lists each
    // signable platform's build types; choosing one shows its signing page.
    QStringList items;
    QList<QPair<QString, QString>> frames; // item, frame class shown ("" for none)
    bool sawPage = false;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& state) -> TModalResult {
        TPropertySheet* page = state.ShowPage(QStringLiteral("Deployment.Provisioning"));
        if (!page) {
            ADD_FAILURE() << "pages: " << qPrintable(state.pagePaths.join(QStringLiteral(", ")))
                          << " classes: " << qPrintable(state.pageClasses.join(QStringLiteral(", ")));
            return mrCancel;
        }
        sawPage = true;
        QWidget* form = windowTitled(QStringLiteral("Provisioning"));
        auto* combo = form ? form->findChild<QComboBox*>() : nullptr;
        if (!combo) return mrCancel;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        for (const QString& item : items) {
            EXPECT_TRUE(choose(combo, item));
            TBasePlatformConfigFrame* f = shownFrame(page);
            frames.append({item, f ? f->FrameClassName() : QString()});
        }
        return mrCancel;
    });
    EXPECT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    kx::setOptionsDialogRunner({});
    ASSERT_TRUE(sawPage) << "the Provisioning page is registered";
    const QList<QPair<QString, QString>> expectedFrames{
        {QStringLiteral("macOS 32-bit - Normal"), QString()},
        {QStringLiteral("macOS 32-bit - Application Store"), QStringLiteral("TOSXSandBoxFrame")},
        {QStringLiteral("macOS 64-bit - Normal"), QString()},
        {QStringLiteral("macOS 64-bit - Application Store"), QStringLiteral("TOSX64SandBoxFrame")},
        {QStringLiteral("macOS 64-bit - Developer ID"), QStringLiteral("TOSX64DeveloperIDFrame")},
        {QStringLiteral("iOS Device 32-bit - Development"), QStringLiteral("TiOSDeviceDebugFrame")},
        {QStringLiteral("iOS Device 32-bit - Ad hoc"), QStringLiteral("TiOSDeviceAdHocFrame")},
        {QStringLiteral("iOS Device 64-bit - Development"), QStringLiteral("TiOSDevice64DebugFrame")},
        {QStringLiteral("iOS Device 64-bit - Ad hoc"), QStringLiteral("TiOSDevice64AdHocFrame")},
        {QStringLiteral("iOS Device 64-bit - Application Store"), QStringLiteral("TiOSDevice64AppStoreFrame")},
        {QStringLiteral("Android - Application Store"), QStringLiteral("TCertificatesManagement")},
        {QStringLiteral("Android - Development"), QString()},
    };
    // The 32-bit iOS devices have no store build type.
    EXPECT_EQ(frames, expectedFrames);
    // Every build type the platforms answer is listed, in their order.
    QStringList fromPlatforms;
    for (const QString& name : PlatformManager().AllPlatforms())
        if (const auto provision = Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform(name)))
            for (const QString& type : provision->AllBuildTypes())
                fromPlatforms << PlatformManager().GetPlatform(name)->GetDisplayName() + QStringLiteral(" - ")
                                     + provision->GetBuildTypeDisplayName(type);
    EXPECT_EQ(items, fromPlatforms);
}

} // namespace
} // namespace journeys
