// SDK files: each kind written and read back (checked by xmllint),
// importing files with the name rule, the overwrite question and the
// family rule, the default path files with their version probing, and the
// old-profile import.
#include "SDKTestSupport.h"

#include "remoteagentclient/RAClientProfile.h"
#include "rtl/Exceptions.h"

#include <QTemporaryDir>

namespace {

// Fixture with two temporary folders, one acting as the product's bin folder and one for the files
// the tests write. The tests mostly write with one manager and read with another, so that what
// comes back can only have come from the file.
class PlatformSDKFiles : public SDKTest {
protected:
    void SetUp() override
    {
        SDKTest::SetUp();
        // The default path file lookup uses this variable to find the bin folder. It is set before
        // a test body creates its manager.
        qputenv("KPX_BIN_DIR", bin.path().toUtf8());
    }
    void TearDown() override
    {
        // The variable belongs to the whole process. Left set, it would point later tests at a
        // folder that is deleted together with this fixture.
        qunsetenv("KPX_BIN_DIR");
        SDKTest::TearDown();
    }
    // Starts empty, so only the default path files a test puts here itself can be found by the
    // probing.
    QTemporaryDir bin;
    QTemporaryDir files;
};

// Some paths change form on the way. The API level comes back with a trailing slash added, while
// the NDK and JDK paths come back with theirs removed. The tool paths are unchanged.
TEST_F(PlatformSDKFiles, AndroidRoundTrip)
{
    TPlatformSDKManager mgr(nullptr);
    const OTASDK sdk = mgr.AddPlatformSDK(described("Droid 33", "Android"));
    const auto a = Supports<IOTAPlatformSDKAndroid>(sdk);
    a->SetSDKApiLevel("/opt/android-sdk/platforms/android-33");
    a->SetNDKBasePath("/opt/ndk/");
    a->SetJDKPath("/usr/lib/jvm/default-java/");
    a->SetJDKKeyToolPath("/usr/bin/keytool");
    a->SetSDKAdbPath("/usr/bin/adb");
    a->SetSDKAaptPath("/usr/bin/aapt");
    a->SetGnuSTLVersion("4.9");
    const QString file = files.filePath("droid.sdk");
    mgr.SavePlatformSDKFile(file, sdk, QString());
    expectWellFormed(file);
    // The file names android.jar under the API level folder, although the test only set the
    // folder.
    EXPECT_TRUE(readFile(file).contains("android-33/android.jar"));

    TPlatformSDKManager other(nullptr);
    QString fromExisting;
    // This manager holds no SDK called "Droid 33", so no overwrite question comes up and
    // fromExisting ends up empty.
    const OTASDK back = other.LoadPlatformSDK(file, fromExisting);
    ASSERT_TRUE(back);
    EXPECT_TRUE(fromExisting.isEmpty());
    EXPECT_EQ(back->GetName(), "Droid 33");
    EXPECT_EQ(back->GetPlatformName(), "Android");
    const auto b = Supports<IOTAPlatformSDKAndroid>(back);
    EXPECT_EQ(b->GetSDKApiLevel(), "/opt/android-sdk/platforms/android-33/");
    EXPECT_EQ(b->GetNDKBasePath(), "/opt/ndk");
    EXPECT_EQ(b->GetJDKPath(), "/usr/lib/jvm/default-java");
    EXPECT_EQ(b->GetJDKKeyToolPath(), "/usr/bin/keytool");
    EXPECT_EQ(b->GetSDKAdbPath(), "/usr/bin/adb");
    EXPECT_EQ(b->GetSDKAaptPath(), "/usr/bin/aapt");
    // The version "4.9" set above is not restored by loading, so the getter of the loaded SDK is
    // empty.
    EXPECT_TRUE(b->GetGnuSTLVersion().isEmpty());
    // Loading registers the SDK as well as returning it.
    EXPECT_EQ(names(other, "Android"), QStringList{"Droid 33"});
}

TEST_F(PlatformSDKFiles, LinuxWritesIncludeAndLibraryItemsOnly)
{
    TPlatformSDKManager mgr(nullptr);
    const OTASDK sdk = mgr.AddPlatformSDK(described("Debian", "Linux64"));
    const auto lx = Supports<IOTAPlatformSDKLinux>(sdk);
    sdk->SetSystemRoot("/");
    lx->SetStartupObj("crt1.o");
    // One path of each kind goes in. Only the include and the library path are expected in the
    // file; the other two kinds are dropped.
    lx->SetPaths({item("/usr/include", "*", rpptInclude), item("/usr/lib/x86_64-linux-gnu", "*", rpptLibrary),
                  item("/usr/share", "*", rpptOther), item("/System", "Cocoa", rpptFramework)});
    const QString file = files.filePath("debian.sdk");
    mgr.SavePlatformSDKFile(file, sdk, QString());
    expectWellFormed(file);
    // Reads the file through the profile reader rather than the manager, so the checks see the
    // file's own content and not an SDK rebuilt from it.
    RAClientProfile::TRAClientProfile profile;
    ASSERT_TRUE(profile.ReadProfileSettings(file));
    EXPECT_EQ(profile.GetIncludePaths(RAClientBase::INCLUDE_PATH).size(), 1);
    EXPECT_EQ(profile.GetIncludePaths(RAClientBase::LIBRARY_PATH).size(), 1);
    EXPECT_TRUE(profile.GetIncludePaths(RAClientBase::OTHER_PATH).isEmpty());
    EXPECT_TRUE(profile.GetIncludePaths(RAClientBase::FRAMEWORK).isEmpty());
    EXPECT_EQ(profile.GetSDKName(), "Debian");
}

TEST_F(PlatformSDKFiles, MacGroupWritesOnePlatform)
{
    TPlatformSDKManager mgr(nullptr);
    const OTASDK sdk = mgr.AddPlatformSDK(described("MacOSX10.15", "OSX64;OSX32"));
    const auto osx = Supports<IOTAPlatformSDKOSX>(sdk);
    osx->SetRemotePath("/Applications/Xcode.app/MacOSX10.15.sdk");
    osx->SetPaths({item("/usr/include", "*", rpptInclude), item("/System/Library/Frameworks", "AppKit", rpptFramework),
                   item("/usr/share", "*", rpptOther)});
    const QString file = files.filePath("mac.sdk");
    // The SDK belongs to two platforms but a file describes one. The last argument selects it,
    // here the second of the group.
    mgr.SavePlatformSDKFile(file, sdk, "OSX32");
    expectWellFormed(file);
    RAClientProfile::TRAClientProfile profile;
    ASSERT_TRUE(profile.ReadProfileSettings(file));
    EXPECT_EQ(profile.GetPlatform(), "OSX32");
    EXPECT_EQ(profile.GetRemotePath(), "/Applications/Xcode.app/MacOSX10.15.sdk");
    // All three paths are kept, including the framework and the other kind, in contrast to the
    // Linux file.
    EXPECT_EQ(TPlatformSDKManager::GetRemotePathsFromSDKFile(&profile).size(), 3);
    // Read back into another service: the paths rebuild the framework root.
    TPlatformSDKManager other(nullptr);
    QString fromExisting;
    const OTASDK back = other.LoadPlatformSDK(file, fromExisting);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPlatformName(), "OSX32");
    // The framework path was given with forward slashes and appears in the root with backslashes
    // and a closing semicolon. Only this part is checked, not what stands before it.
    EXPECT_TRUE(Supports<IOTAPlatformSDKOSX>(back)->GetFrameworkRoot().contains("\\System\\Library\\Frameworks;"));
}

// Four kinds of bad input for LoadPlatformSDK: a missing file, broken XML, an SDK name that is no
// file name, and an old profile. Each must give null and leave the lists as they were.
TEST_F(PlatformSDKFiles, BadFilesGiveNullAndAddNothing)
{
    TPlatformSDKManager mgr(nullptr);
    mgr.AddPlatformSDK(described("Taken", "Android"));
    const QString broken = files.filePath("broken.sdk");
    // Cut off inside a closing tag, so the XML cannot be parsed.
    writeFile(broken, "<Project><PropertyGroup><SDKName>x</SDK");
    const QString badName = files.filePath("bad.sdk");
    {
        // A separate manager writes the file, so "a:b" never enters the lists of the manager under
        // test. Adding a described SDK accepts this name; the name rule applies when the file is
        // loaded.
        TPlatformSDKManager writer(nullptr);
        const OTASDK s = writer.AddPlatformSDK(described("a:b", "Android"));
        writer.SavePlatformSDKFile(badName, s, QString());
    }
    const QString old = files.filePath("old.profile");
    {
        TPlatformSDKManager writer(nullptr);
        writer.SavePlatformSDKFile(old, writer.AddPlatformSDK(described("Old", "OSX64")), QString());
    }
    // Starts with text in it, to show that a failed load clears the argument rather than leaving
    // it untouched.
    QString fromExisting = "unchanged";
    EXPECT_FALSE(mgr.LoadPlatformSDK(files.filePath("missing.sdk"), fromExisting));
    EXPECT_TRUE(fromExisting.isEmpty());
    EXPECT_FALSE(mgr.LoadPlatformSDK(broken, fromExisting));
    EXPECT_FALSE(mgr.LoadPlatformSDK(badName, fromExisting));
    EXPECT_FALSE(mgr.LoadPlatformSDK(old, fromExisting));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // Four loads failed but only the bad name produced a message. The missing file, the broken
    // file and the old profile are refused silently.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "'a:b' is not a valid SDK name.  A SDK name must be a valid filename");
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_EQ(mgr.GetPlatformSDKCount("OSX64"), 0);
    EXPECT_EQ(names(mgr, "Android"), QStringList{"Taken"});
    // A profile without paths is a connection profile of today: refused,
    // and nothing is added.
    TPlatformSDKImportError error = psieOK;
    EXPECT_FALSE(mgr.ImportSDKFromOldProfile(old, error));
    EXPECT_EQ(error, psieActualProfile);
    EXPECT_EQ(mgr.GetPlatformSDKCount("OSX64"), 0);
    // A file that cannot be read leaves the error as it was.
    error = psieRenameFile;
    EXPECT_FALSE(mgr.ImportSDKFromOldProfile(broken, error));
    EXPECT_EQ(error, psieRenameFile);
}

// The same file, "Dup" for OSX32, is loaded into three managers that already hold a "Dup" under
// different platforms. The existing SDK's platform decides between asking, joining and filling in
// place.
TEST_F(PlatformSDKFiles, OverwriteQuestionAndFamilyRule)
{
    const QString file = files.filePath("dup.sdk");
    {
        TPlatformSDKManager writer(nullptr);
        const OTASDK s = writer.AddPlatformSDK(described("Dup", "OSX32"));
        // The version serves as a marker: finding "10.15" on an existing SDK later proves that the
        // file's data was copied into it.
        s->SetVersion("10.15");
        writer.SavePlatformSDKFile(file, s, QString());
    }
    // Same platform: asked; No refuses, Yes fills and adds.
    TPlatformSDKManager mgr(nullptr);
    const OTASDK existing = mgr.AddPlatformSDK(described("Dup", "OSX32"));
    QString fromExisting;
    // Answers the question with No. The load returns null, and the question's text is then read
    // from the record.
    kx::DialogScript::push(mrNo);
    EXPECT_FALSE(mgr.LoadPlatformSDK(file, fromExisting));
    EXPECT_EQ(kx::DialogScript::asked().at(0).text,
              "A SDK Dup already exists.\r\n\r\nImporting this SDK will overwrite the existing SDK.  "
              "Are you sure you want to import this SDK?");
    kx::DialogScript::push(mrYes);
    const OTASDK r = mgr.LoadPlatformSDK(file, fromExisting);
    ASSERT_TRUE(r);
    // The existing object is filled and returned, so pointers that callers already hold stay valid
    // and show the new values.
    EXPECT_TRUE(SameSDK(r.get(), existing.get()));
    EXPECT_EQ(existing->GetVersion(), "10.15");
    EXPECT_EQ(fromExisting, "OSX32");

    // Another platform of the same family (both "OSX" here): no question,
    // the SDK joins the file's platform.
    for (const char* p : {"OSX32", "OSX64"})
        dynamic_cast<TBasePlatform*>(PlatformManager().GetPlatform(p).get())->SetSDKFamilyName("OSX");
    // A fresh manager, so that "Dup" is known under OSX64 only and the same-platform question
    // can't arise.
    TPlatformSDKManager second(nullptr);
    const OTASDK mac64 = second.AddPlatformSDK(described("Dup", "OSX64"));
    // Removes the two questions recorded above, otherwise the check for no question would fail.
    kx::DialogScript::clearAsked();
    const OTASDK joined = second.LoadPlatformSDK(file, fromExisting);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    ASSERT_TRUE(joined);
    // Reports the platform under which the SDK was found, OSX64, not the OSX32 of the file.
    EXPECT_EQ(fromExisting, "OSX64");
    // The file's platform is appended to the existing text with a semicolon, which makes the SDK a
    // group SDK.
    EXPECT_EQ(mac64->GetPlatformName(), "OSX64;OSX32");
    EXPECT_EQ(second.GetPlatformSDKCount("OSX32"), 1);

    // Another family: filled in place, added nowhere.
    TPlatformSDKManager third(nullptr);
    const OTASDK droid = third.AddPlatformSDK(described("Dup", "Android"));
    const OTASDK inPlace = third.LoadPlatformSDK(file, fromExisting);
    EXPECT_TRUE(SameSDK(inPlace.get(), droid.get()));
    // In this case the argument holds the file's platform and not "Android", so it does not tell
    // where the existing SDK is listed.
    EXPECT_EQ(fromExisting, "OSX32");
    EXPECT_EQ(droid->GetVersion(), "10.15");
    // No OSX32 list entry is made, even though the Android SDK now carries the file's data.
    EXPECT_EQ(third.GetPlatformSDKCount("OSX32"), 0);
}

// The files are created step by step, and each new one changes the answer. The order of the steps
// matters, since earlier files stay in place and must lose to later ones.
TEST_F(PlatformSDKFiles, DefaultFileProbing)
{
    TPlatformSDKManager mgr(nullptr);
    const QString binDir = bin.path();
    writeFile(binDir + "/MacOSX10.14.defaultsdkpaths", "<Project/>");
    // There is no file for 10.15, so the search goes down to the next older minor version and
    // finds 10.14.
    EXPECT_EQ(mgr.GetDefaultFileName("MacOSX10.15.sdk", "10.15", "OSX64"), binDir + "/MacOSX10.14.defaultsdkpaths");
    // A newer patch file in the application-data folder comes first.
    writeFile(fnAppDataDir() + "/MacOSX10.15.3.defaultsdkpaths", "<Project/>");
    // Asked for patch 4, the search goes down to patch 3. That file is preferred to the 10.14 one
    // still lying in the bin folder.
    EXPECT_EQ(mgr.GetDefaultFileName("MacOSX10.15.4.sdk", "10.15.4", "OSX64"),
              fnAppDataDir() + "/MacOSX10.15.3.defaultsdkpaths");
    // The SDK-named file wins over every version.
    writeFile(binDir + "/MacOSX10.15.4.defaultsdkpaths", "<Project/>");
    // The exact name, without ".sdk", is found in the bin folder even though 10.15.3 lies in the
    // application-data folder.
    EXPECT_EQ(mgr.GetDefaultFileName("MacOSX10.15.4.sdk", "10.15.4", "OSX64"),
              binDir + "/MacOSX10.15.4.defaultsdkpaths");
    // Nothing at all: the platform's file in the bin folder, unchecked.
    EXPECT_EQ(mgr.GetDefaultFileName("iPhoneOS13.2.sdk", "13.2", "iOSDevice64"),
              binDir + "/iOSDevice64.defaultsdkpaths");
    // With the SDK name alone there is no probing: the result is a path in the application-data
    // folder, whether or not the file exists.
    EXPECT_EQ(mgr.GetDefaultFileName("Mine"), fnAppDataDir() + "/Mine.defaultsdkpaths");

    const struct {
        const char* version;
        int max, med, min;
    } parsed[] = {{"12", 12, 0, 0}, {"", 0, 0, 0}, {"10.15.4.9", 10, 15, 4}, {"7.1", 7, 1, 0}};
    for (const auto& p : parsed) {
        const TPlatformSDKMinVersion v = TPlatformSDKManager::ParseMinVersion(p.version);
        EXPECT_EQ(v.MaxVersion, p.max) << p.version;
        EXPECT_EQ(v.MedVersion, p.med) << p.version;
        EXPECT_EQ(v.MinVersion, p.min) << p.version;
    }
    // A part that is not a number, the "x" in "10.x", raises EConvertError instead of counting as
    // 0. Callers of GetDefaultFileName must expect this.
    try {
        mgr.GetDefaultFileName("X10.x.sdk", "10.x", "OSX64");
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("10.x")) << qPrintable(e.Message());
    }
}

// Saves one SDK's paths as defaults and reads them into a new SDK of the same name. The name is
// the link between the two, as it forms the file name.
TEST_F(PlatformSDKFiles, DefaultPathsOfALinuxSDK)
{
    TPlatformSDKManager mgr(nullptr);
    const OTASDK source = mgr.AddPlatformSDK(described("Ubuntu", "Linux64"));
    const auto lx = Supports<IOTAPlatformSDKLinux>(source);
    lx->SetStartupObj("crt1.o;crti.o");
    lx->SetEndCodeObj("crtn.o");
    lx->SetPaths({item("/usr/include", "*", rpptInclude), item("/usr/lib", "*", rpptLibrary)});
    // Writes the file and then shows a message with its full path, so in a test this call also
    // adds a dialog record.
    mgr.SetDefaultPaths(source);
    const QString saved = fnAppDataDir() + "/Ubuntu.defaultsdkpaths";
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(kx::DialogScript::asked().last().text, "Saved default paths to " + saved);
    expectWellFormed(saved);

    TPlatformSDKManager other(nullptr);
    const OTASDK fresh = other.AddPlatformSDK(described("Ubuntu", "Linux64"));
    // The paths are returned to the caller in their saved order.
    const TOTARemoteProfilePathArray paths = other.GetDefaultPaths(fresh);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0].Path, "/usr/include");
    EXPECT_EQ(paths[1].PathType, rpptLibrary);
    // The start-up files were never set on this SDK, so GetDefaultPaths fills in the SDK it is
    // given besides returning the paths.
    EXPECT_EQ(Supports<IOTAPlatformSDKLinux>(fresh)->GetStartupObj(), "crt1.o;crti.o");
    // An SDK without any default file gets nothing.
    EXPECT_TRUE(other.GetDefaultPaths(other.AddPlatformSDK(described("Other", "Linux64"))).isEmpty());
    // Android and Windows SDKs have no default paths to save.
    kx::DialogScript::clearAsked();
    // An Android SDK is ignored without any message, neither a confirmation nor an error.
    other.SetDefaultPaths(other.AddPlatformSDK(described("Droid", "Android")));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(PlatformSDKFiles, RemoveFilePathsTable)
{
    EXPECT_EQ(TPlatformSDKManager::RemoveFilePaths(""), "");
    // Both kinds of slash end a folder part, a bare name stays as it is, and the order and the
    // semicolons between entries are kept.
    EXPECT_EQ(TPlatformSDKManager::RemoveFilePaths("\\a\\b\\crt1.o;/x/crti.o;crtn.o"), "crt1.o;crti.o;crtn.o");
}

} // namespace
