// The initial settings of new multi-device projects: supported flags,
// platforms added and enabled by what the IDE offers, build types,
// permissions and the default artwork.
#include "ornithmobileforms/MobileProjectSettings.h"

#include "hostdesign/BuildConfigurationsFile.h"
#include "hostdesign/MSProjectFile.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/ProjectFormat.h"
#include "kxtest/QtPrinters.h"

using namespace ZuvMobileIDECmd;

namespace {
// The order counts as well as the content: PlatformsOfTheCreatorInOrder compares this list element
// by element with MobileProjectPlatforms(). Elsewhere it stands for an IDE that offers everything.
const QStringList kAll{QStringLiteral("Win32"),        QStringLiteral("Win64"),       QStringLiteral("OSX32"),
                       QStringLiteral("OSX64"),        QStringLiteral("iOSDevice32"), QStringLiteral("iOSDevice64"),
                       QStringLiteral("iOSSimulator"), QStringLiteral("Android")};

// Tests build a project through make() and read its settings back through value(). The offer is
// held by PlatformManager() rather than by the project, so it outlives the project it was set for.
class MobileProjectSettingsTest : public ::testing::Test {
protected:
    // Empties the offer again, because the list that make() set would otherwise still be there for
    // the next test that asks PlatformManager().
    void TearDown() override { PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {}); }
    // A new project as the host makes it (with Win32), its settings made
    // while the IDE offers Offered.
    IPtr<TConfigurableProject> make(const QStringList& Offered, bool WithConfigurations = true)
    {
        // Has to come before SetInitialMobileOptions: what that call adds and enables depends on
        // the offer in force at that moment.
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, Offered);
        IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("Mobile"), WithConfigurations));
        p->SetFileName(QStringLiteral("/w/Mobile.oproj"));
        // Every expected platform list therefore starts with Win32, even in the row where the IDE
        // offers nothing and no platform gets enabled.
        p->SetPlatforms({QStringLiteral("Win32")});
        SetInitialMobileOptions(IPtr<IOTAProject>(static_cast<IOTAProject*>(p.get())));
        return p;
    }
    // An empty Platform reads the base configuration. A platform configuration also answers with
    // values inherited from the base, so a non-empty result does not prove that the platform holds
    // the value itself; ValueNames() is used where that matters.
    static QString value(const IPtr<TConfigurableProject>& P, const QString& Platform, const QString& Name)
    {
        TBuildConfiguration* base = P->BaseConfiguration();
        return Platform.isEmpty() ? base->GetValue(Name) : base->PlatformConfiguration(Platform)->GetValue(Name);
    }
};
} // namespace

TEST_F(MobileProjectSettingsTest, PlatformsOfTheCreatorInOrder)
{
    EXPECT_EQ(MobileProjectPlatforms(), kAll);
    EXPECT_EQ(MobilePreferredPlatform(), QStringLiteral("Win32"));
}

TEST_F(MobileProjectSettingsTest, PlatformsAddedAndEnabledFollowWhatTheIDEOffers)
{
    // The added and enabled lists are separate because their orders differ: with everything
    // offered, adding starts at iOSSimulator but enabling starts at iOSDevice32. Both are compared
    // as ordered lists.
    struct Case {
        const char* name;
        QStringList offered;
        QStringList added;   // after Win32, in the order added
        QStringList enabled; // in the order enabled
    } cases[] = {
        {"everything",
         kAll,
         {"iOSSimulator", "iOSDevice32", "iOSDevice64", "Android", "Win64", "OSX32", "OSX64"},
         {"iOSDevice32", "iOSSimulator", "iOSDevice64", "Android", "Win32", "Win64", "OSX32", "OSX64"}},
        // The simulator hangs on the 32-bit iOS device.
        {"no 32-bit iOS", {"Win32", "iOSSimulator", "iOSDevice64"}, {"iOSDevice64"}, {"iOSDevice64", "Win32"}},
        {"Win32 only", {"Win32"}, {}, {"Win32"}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = make(c.offered);
        // For the row without 32-bit iOS this expects Win32 and iOSDevice64: the simulator is
        // offered there but still not added.
        EXPECT_EQ(p->GetSupportedPlatforms(), QStringList{QStringLiteral("Win32")} + c.added);
        EXPECT_EQ(p->PlatformsEnabled(), c.enabled);
        // The supported flags are set whatever is offered; two never.
        EXPECT_EQ(p->PlatformsSupported(), (QStringList{"iOSDevice32", "iOSDevice64", "iOSSimulator", "Android",
                                                        "Win32", "OSX32", "OSX64", "Win64"}));
        EXPECT_FALSE(p->GetPlatformSupported(QStringLiteral("WinNX32")));
        EXPECT_FALSE(p->GetPlatformSupported(QStringLiteral("WinIoT32")));
        // Both main icons are in the base configuration exactly when Win32 is offered, the Icns
        // one included, so the macOS platforms have no say in it.
        const bool win32 = c.offered.contains(QStringLiteral("Win32"));
        EXPECT_EQ(value(p, {}, QStringLiteral("Icon_MainIcon")).isEmpty(), !win32);
        EXPECT_EQ(value(p, {}, QStringLiteral("Icns_MainIcns")).isEmpty(), !win32);
        // The build type is Debug just for enabled iOS devices; the prefix leaves iOSSimulator
        // out. In the row without 32-bit iOS, iOSDevice64 reads Debug and the other seven
        // platforms read empty.
        for (const QString& platform : kAll)
            EXPECT_EQ(value(p, platform, QStringLiteral("BT_BuildType")),
                      (c.enabled.contains(platform) && platform.startsWith(QLatin1String("iOSDevice")))
                          ? QStringLiteral("Debug")
                          : QString())
                << qPrintable(platform);
    }
}

TEST_F(MobileProjectSettingsTest, ArtworkGoesToPlatformConfigurationsAndPermissionsToTheBase)
{
    const auto p = make(kAll);
    // The two counts of 25 feed the arithmetic further down, where the value names of one iOS
    // device configuration are counted and indexed.
    EXPECT_EQ(IPhoneArtwork().size(), 25);
    EXPECT_EQ(IPadArtwork().size(), 25);
    EXPECT_EQ(AndroidArtwork().size() + AndroidNotificationArtwork().size(), 14);
    // The last two rows are counterexamples with an empty value: a UWP logo must not reach OSX64,
    // nor an iPhone icon Android.
    struct Case {
        const char* platform;
        const char* name;
        const char* value;
    } cases[] = {
        {"iOSDevice32", "iPhone_AppIcon57", "$(KPX)\\bin\\Artwork\\iOS\\iPhone\\FM_ApplicationIcon_57x57.png"},
        {"iOSSimulator", "iPhone_Launch2688x1242", "$(KPX)\\bin\\Artwork\\iOS\\iPhone\\FM_LaunchImage_2688x1242.png"},
        {"iOSDevice64", "iPad_Setting58", "$(KPX)\\bin\\Artwork\\iOS\\iPad\\FM_SettingIcon_58x58.png"},
        {"iOSDevice64", "iPad_Launch2048", "$(KPX)\\bin\\Artwork\\iOS\\iPad\\FM_LaunchImageLandscape_2048x1496.png"},
        {"Android", "Android_SplashImage426", "$(KPX)\\bin\\Artwork\\Android\\FM_SplashImage_426x320.png"},
        {"Android", "Android_NotificationIcon96", "$(KPX)\\bin\\Artwork\\Android\\FM_NotificationIcon_96x96.png"},
        {"Win32", "UWP_OrnithLogo44", "$(KPX)\\bin\\Artwork\\Windows\\UWP\\ornith_UwpDefault_44.png"},
        {"Win64", "UWP_OrnithLogo150", "$(KPX)\\bin\\Artwork\\Windows\\UWP\\ornith_UwpDefault_150.png"},
        {"OSX64", "UWP_OrnithLogo150", ""},
        {"Android", "iPhone_AppIcon57", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(p, QString::fromLatin1(c.platform), QString::fromLatin1(c.name)), QString::fromLatin1(c.value))
            << c.platform << " " << c.name;
    // The iOS device configuration holds the whole iPhone block, then iPad's.
    const QStringList names =
        p->BaseConfiguration()->PlatformConfiguration(QStringLiteral("iOSDevice64"))->ValueNames();
    // One build type, 25 iPhone entries and 25 iPad entries make 51. The base's permissions are
    // not among these names although the platform inherits them. A wrong size stops the test
    // before the indexing below.
    ASSERT_EQ(names.size(), 51);
    EXPECT_EQ(names.first(), QStringLiteral("BT_BuildType"));
    EXPECT_EQ(names[1], QStringLiteral("iPhone_AppIcon57"));
    // Index 0 is the build type and 1 to 25 are the iPhone block, so the iPad block begins at 26.
    EXPECT_EQ(names[26], QStringLiteral("iPad_AppIcon72"));
    // Artwork never lands in the base; the permissions do, for every platform.
    EXPECT_TRUE(value(p, {}, QStringLiteral("Android_LauncherIcon36")).isEmpty());
    ASSERT_EQ(AndroidPermissions().size(), 8);
    for (const QString& permission : AndroidPermissions()) {
        EXPECT_EQ(value(p, {}, permission), QStringLiteral("true"));
        EXPECT_EQ(value(p, QStringLiteral("OSX64"), permission), QStringLiteral("true")) << "inherited";
    }
    // This make() replaces the offer with Win32 alone, which does not disturb the checks above
    // because p was already set up and read.
    EXPECT_TRUE(make({QStringLiteral("Win32")})->BaseConfiguration()->GetValue(QStringLiteral("AUP_CAMERA")).isEmpty())
        << "no Android, no permissions";
}

TEST_F(MobileProjectSettingsTest, TheProjectFileWithTheSettingsIsOfTheProjectFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two offers have 8 and 1 platforms, so the size gives separate file names, Mobile8.oproj
    // and Mobile1.oproj, and the test size() > 1 below tells which file must hold the mobile
    // settings.
    for (const QStringList& offered : {kAll, QStringList{QStringLiteral("Win32")}}) {
        SCOPED_TRACE(offered.join(u' ').toStdString());
        const auto p = make(offered);
        // Written as the personality's project writes its configurations.
        const QString file = QDir(dir.path()).filePath(QStringLiteral("Mobile%1.oproj").arg(offered.size()));
        TProjectDocument doc =
            CreateXmlMSBProjectFile(file, QStringLiteral("Ornith.Personality"), QStringLiteral("20.0"));
        const IPtr<IMSProjectFile> msb(new TMSProjectFile(doc));
        msb->BeginItems();
        // The configurations go through msb into doc, so BeginItems() precedes this call and doc
        // is saved after it.
        SaveBuildConfigurations(*p, *msb);
        doc.Save(file);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_EQ(text.contains("FM_ApplicationIcon_57x57.png"), offered.size() > 1) << "the settings are in the file\n"
                                                                                     << text.toStdString();
        EXPECT_EQ(text.contains("AUP_CAMERA"), offered.size() > 1);
        // There is a verdict only if the checking tool could be run, hence the assertion before it
        // is dereferenced. An empty verdict text means that the file matches the format.
        const auto verdict = kxtest::projectFormatVerdict(file);
        ASSERT_TRUE(verdict) << "xmllint (libxml2-utils) is installed by scripts/install-deps.sh";
        EXPECT_EQ(*verdict, QString());
    }
}

TEST_F(MobileProjectSettingsTest, AProjectWithoutOptionsConfigurationsIsLeftAlone)
{
    // Without configurations nothing is changed: Win32 is just what make() set itself, no flag or
    // enabled platform appears, and the project does not even count as modified.
    const auto p = make(kAll, false);
    EXPECT_EQ(p->GetSupportedPlatforms(), QStringList{QStringLiteral("Win32")});
    EXPECT_TRUE(p->PlatformsSupported().isEmpty());
    EXPECT_TRUE(p->PlatformsEnabled().isEmpty());
    EXPECT_FALSE(p->GetModified());
}
