// The Pascal bindings loaded with the host's package loader beside their
// target packages: registrations, load orders, known platforms and unload.
#include "hostcore/PackageLoader.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/ProjectModel.h"
#include "zuv/Behaviors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Loads the built binding and target packages through kx::PackageLoader and checks what the host's
// registries hold afterwards. Each test first sets the platforms the host knows, then loads
// packages in a chosen order and looks up platforms, compilers, device attributes and the like.
// The path of a package is formed from the KX_BUILD_DIR environment variable, so the packages must
// be built there before the tests run. Registered objects run code inside those libraries, so none
// of them may be used after unloading.
QString package(const char* name)
{
    return QDir(qEnvironmentVariable("KX_BUILD_DIR") + QStringLiteral("/bin/packages"))
        .absoluteFilePath(QString::fromLatin1(name) + QStringLiteral(".so"));
}

// Asks whether the manager's object for the platform implements IPlatformProvisionInformation,
// which the tests take as the sign that a target package supplied it and not the host.
bool packageOwned(const QString& platform)
{
    return static_cast<bool>(Supports<IPlatformProvisionInformation>(PlatformManager().GetPlatform(platform)));
}

class BindingLoadOrderTest : public ::testing::Test {
protected:
    // Points the template and application data folders into the temporary directory before a
    // package loads, so that a test keeps away from the user's own. qputenv acts on the whole
    // process, and each test sets both again.
    void SetUp() override
    {
        qputenv("KPX_TEMPLATE_DIR", dir_.filePath(QStringLiteral("templates")).toLocal8Bit());
        qputenv("KPX_APPDATA_DIR", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit());
    }
    // Uses EXPECT, so a failed load lists the loader's errors and the test still runs on.
    void expectLoaded(kx::PackageLoader& loader)
    {
        EXPECT_TRUE(loader.errors().isEmpty()) << loader.errors().join(QLatin1Char('\n')).toStdString();
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(BindingLoadOrderTest, AndroidBindingListedBeforeItsTargetRegistersAndUnloadsCleanly)
{
    kx::setKnownPlatforms({QStringLiteral("Win32")});
    // The count at the start is the base: other listeners may exist, so only the difference is
    // checked.
    const int listeners = TBehaviorServices::Current().ListenerCount();
    {
        kx::PackageLoader loader;
        // The binding stands before the package it depends on; the loader has to bring in
        // androidtarget all the same.
        loader.loadFiles({package("ornithandroid"), package("androidtarget")});
        expectLoaded(loader);
        ASSERT_TRUE(PlatformManager().PlatformExists(QStringLiteral("Android")));
        EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Android"))->GetId(), 16);
        EXPECT_TRUE(packageOwned(QStringLiteral("Android")));
        {
            // The inner block ends the reference before unloadAll. Held longer, it would be
            // released through code of a library that is no longer loaded.
            IPtr<ICompiler> c = PlatformManager().GetCompiler(QStringLiteral("Android"), sOrnithPersonality);
            ASSERT_TRUE(c);
            EXPECT_EQ(c->GetLibraryName(), QStringLiteral("pqcaarm.dll"));
            EXPECT_FALSE(c->GetFlag());
        } // released while the package's code is loaded
        TDidUzaEnvOptions* page = PlatformManager().GetEnvOptions(QStringLiteral("Android"), sOrnithPersonality);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PlatformName(), QStringLiteral("Android"));
        EXPECT_EQ(TDesignerDeviceManager::DeviceAttribute(QStringLiteral("OPDefine"), 3), QStringLiteral("ANDROID"));
        EXPECT_TRUE(FindPropertySheetClass(sProvisioningOptionsSheetClass));
        EXPECT_EQ(TBehaviorServices::Current().ListenerCount(), listeners + 1);
        EXPECT_TRUE(TEnvironmentOptions::AddInClassNames().contains(QStringLiteral("TLibOptionsOrnithAndroid32")));
        loader.unloadAll();
    }
    // After unloading, the registries must return nothing rather than entries that point into the
    // removed library.
    EXPECT_FALSE(PlatformManager().GetCompiler(QStringLiteral("Android"), sOrnithPersonality));
    EXPECT_EQ(PlatformManager().GetEnvOptions(QStringLiteral("Android"), sOrnithPersonality), nullptr);
    EXPECT_EQ(TDesignerDeviceManager::DeviceAttribute(QStringLiteral("OPDefine"), 3), QString());
    EXPECT_FALSE(FindPropertySheetClass(sProvisioningOptionsSheetClass));
    EXPECT_EQ(TBehaviorServices::Current().ListenerCount(), listeners) << "no listener left behind";
    EXPECT_TRUE(TEnvironmentOptions::AddInClassNames().isEmpty());
}

TEST_F(BindingLoadOrderTest, TargetLoadedFirstAndBindingLater)
{
    kx::setKnownPlatforms({});
    kx::PackageLoader loader;
    loader.loadFiles({package("linuxtarget")});
    expectLoaded(loader);
    EXPECT_FALSE(PlatformManager().PlatformExists(QStringLiteral("Linux64"))) << "the target adds nothing by itself";
    // A second loadFiles on the same loader has to work with linuxtarget already loaded by the
    // first.
    loader.loadFiles({package("ornithlinux")});
    expectLoaded(loader);
    IPtr<IOTAPlatform> linux64 = PlatformManager().GetPlatform(QStringLiteral("Linux64"));
    ASSERT_TRUE(linux64);
    EXPECT_EQ(linux64->GetOutputFilePrefix(QStringLiteral("Package")), QStringLiteral("kpl")) << "the package's object";
    EXPECT_TRUE(linux64->IsAvailable(sOrnithPersonality));
    EXPECT_FALSE(linux64->IsAvailable(sCorvanePersonality));
    EXPECT_EQ(TDesignerDeviceManager::DeviceAttribute(QStringLiteral("OPDefine"), 5), QStringLiteral("LINUX64"));
    EXPECT_FALSE(FindPropertySheetClass(sProvisioningOptionsSheetClass)) << "the Linux binding registers no sheet";
}

TEST_F(BindingLoadOrderTest, KnownPlatformKeepsTheHostObjectButGetsTheRegistrations)
{
    kx::setKnownPlatforms({QStringLiteral("Android"), QStringLiteral("iOSDevice32")});
    // References taken before loading let the test compare objects: the bindings see that the
    // platform exists and do not replace it, but still add their compilers.
    IPtr<IOTAPlatform> hostAndroid = PlatformManager().GetPlatform(QStringLiteral("Android"));
    IPtr<IOTAPlatform> hostDevice32 = PlatformManager().GetPlatform(QStringLiteral("iOSDevice32"));
    kx::PackageLoader loader;
    loader.loadFiles({package("androidtarget"), package("ornithandroid"), package("iostarget"), package("ornithios")});
    expectLoaded(loader);
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("Android")), hostAndroid);
    EXPECT_TRUE(PlatformManager().GetCompiler(QStringLiteral("Android"), sOrnithPersonality));
    EXPECT_EQ(PlatformManager().GetPlatform(QStringLiteral("iOSDevice32")), hostDevice32);
    // iOSDevice64 was not in the known set, so its object comes from the package while iOSDevice32
    // stays with the host.
    EXPECT_TRUE(packageOwned(QStringLiteral("iOSDevice64")));
    EXPECT_TRUE(packageOwned(QStringLiteral("iOSSimulator"))) << "added by the simulator binding";
    for (const char* id : {"iOSDevice32", "iOSDevice64", "iOSSimulator"})
        EXPECT_TRUE(PlatformManager().GetCompiler(QString::fromLatin1(id), sOrnithPersonality)) << id;
    EXPECT_EQ(PlatformManager().GetCompiler(QStringLiteral("iOSSimulator"), sOrnithPersonality)->GetLibraryName(),
              QStringLiteral("pqcios32.dll"));
    EXPECT_EQ(TDesignerDeviceManager::DeviceAttribute(QStringLiteral("OPDefine"), 2), QStringLiteral("IOS"));
}

TEST_F(BindingLoadOrderTest, AllEightPlatformsAndTheLibraryPagesOnce)
{
    kx::setKnownPlatforms({});
    kx::PackageLoader loader;
    // Each binding whose target package is in the list stands before it, the reverse of the
    // dependency order.
    loader.loadFiles({package("ornithwin64"), package("ornithmacos"), package("macostarget"), package("ornithios"),
                      package("iostarget"), package("ornithlinux"), package("linuxtarget"), package("ornithandroid"),
                      package("androidtarget")});
    expectLoaded(loader);
    struct Row {
        const char* id;
        const char* library;
        bool flag;
    };
    // The flag is true for OSX32 and Win64 only and must reach the compiler unchanged from each
    // adapter.
    for (const Row& r : {Row{"Android", "pqcaarm.dll", false}, Row{"iOSDevice32", "pqciosarm.dll", false},
                         Row{"iOSDevice64", "pqciosarm64.dll", false}, Row{"iOSSimulator", "pqcios32.dll", false},
                         Row{"OSX32", "pqcosx.dll", true}, Row{"OSX64", "pqcosx64.dll", false},
                         Row{"Win64", "pqc64.dll", true}, Row{"Linux64", "pqclinux64.dll", false}}) {
        IPtr<ICompiler> c = PlatformManager().GetCompiler(QString::fromLatin1(r.id), sOrnithPersonality);
        ASSERT_TRUE(c) << r.id;
        EXPECT_EQ(c->GetLibraryName(), QString::fromLatin1(r.library));
        EXPECT_EQ(c->GetFlag(), r.flag) << r.id;
        EXPECT_EQ(PlatformManager().GetEnvOptions(QString::fromLatin1(r.id), sOrnithPersonality)->PlatformName(),
                  QString::fromLatin1(r.id));
    }
    EXPECT_TRUE(PlatformManager().GetPlatform(QStringLiteral("OSX64"))->IsAvailable(sOrnithPersonality));
    EXPECT_EQ(TEnvironmentOptions::AddInClassNames().size(), 8);
    // The list starts with the locale sheet in it. The first CustomizeDialog call appends the
    // library sheet behind it, giving three entries; the other eight of the nine calls find both
    // and add nothing.
    QStringList sheets{QStringLiteral("TGeneralPage"), sLocaleLibraryOptionsSheetClass};
    // Each page's CustomizeDialog, run again and again on the same list.
    for (int i = 0; i < 3; ++i)
        for (const char* id : {"Android", "Win64", "OSX32"})
            PlatformManager().GetEnvOptions(QString::fromLatin1(id), sOrnithPersonality)->CustomizeDialog(sheets);
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("TGeneralPage"), sLocaleLibraryOptionsSheetClass,
                                   sLibraryOptionsSheetClass}));
    // Eight pages ask for the same two sheets; the host's list must hold each once, in the order a
    // page appends them to an empty list.
    EXPECT_EQ(TEnvironmentOptions::PropertySheets(),
              (QStringList{sLibraryOptionsSheetClass, sLocaleLibraryOptionsSheetClass}));
    EXPECT_EQ(TDesignerDeviceManager::DeviceAttribute(QStringLiteral("OPDefine"), 0), QStringLiteral("MSWINDOWS"));
    EXPECT_EQ(TDesignerDeviceManager::DeviceAttribute(QStringLiteral("OPDefine"), 1), QStringLiteral("MACOS"));
}
