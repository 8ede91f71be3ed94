// The settings section "PlatformSDKs": loading with groups and defaults,
// damaged sections, saving (sections, defaults, SDK files), Assign between
// a working copy and the service, and UpdateChanges.
#include "SDKTestSupport.h"

#include "hostcore/MessageView.h"
#include "remoteagentclient/RAClientProfile.h"

namespace {

// Writes SDK sections into the settings, or fills a manager through its methods, and checks what
// loading, saving, Assign and UpdateChanges leave in the lists, the settings and the SDK files. A
// manager built on the settings loads them in its constructor, so sections have to be written
// before it is created, and a second manager on the same settings shows what the next start would
// read. One built with nullptr starts empty and serves as a working copy. An SDK's section is this
// name, a backslash and the SDK's own name.
const QString kSection = QStringLiteral("PlatformSDKs");

class PlatformSDKStore : public SDKTest {
protected:
    // The extra values are written last, so they can also replace one of the four set here.
    static void writeSDK(const QString& name, const QString& group, const QStringList& extra = {})
    {
        TRegistryIniFile* ini = AppIniFile();
        const QString s = kSection + "\\" + name;
        ini->WriteString(s, "SDKName", name);
        ini->WriteString(s, "PlatformName", group);
        ini->WriteString(s, "SDKDisplayName", name + " display");
        ini->WriteString(s, "Version", "10.15");
        // The extra list alternates value names and values. Testing i + 1 drops a last name
        // without a value: three strings write one pair.
        for (int i = 0; i + 1 < extra.size(); i += 2) ini->WriteString(s, extra[i], extra[i + 1]);
    }
};

TEST_F(PlatformSDKStore, GroupsAndDefaultsLoad)
{
    writeSDK("A", "OSX64;OSX32");
    writeSDK("B", "OSX64",
             {"PathCount", "1", "Path0", "/System/Library/Frameworks", "Mask0", "AppKit", "Type0", "258", "SystemRoot",
              "/cache/B"});
    // Only OSX64 gets a stored default. OSX32 has none, so its first SDK has to serve.
    AppIniFile()->WriteString(kSection, "Default_OSX64", "B");
    TPlatformSDKManager mgr(AppIniFile());
    // The default moves to the front of its platform's list, ahead of A.
    EXPECT_EQ(names(mgr, "OSX64"), (QStringList{"B", "A"}));
    EXPECT_EQ(names(mgr, "OSX32"), QStringList{"A"});
    // A sits second under OSX64 and first under OSX32. Both lists hold the same object, so a
    // change through one platform shows in the other.
    EXPECT_TRUE(SameSDK(mgr.GetPlatformSDK("OSX64", 1).get(), mgr.GetDefaultForPlatform("OSX32").get()));
    const OTASDK a = mgr.GetPlatformSDK("A");
    EXPECT_EQ(a->GetPlatformName(), "OSX64;OSX32");
    EXPECT_EQ(a->GetDisplayName(), "A display");
    const auto b = Supports<IOTAPlatformSDKOSX>(mgr.GetPlatformSDK("B"));
    ASSERT_EQ(b->GetPaths().size(), 1);
    // The stored 258 is 256 + 2; the low byte leaves 2.
    EXPECT_EQ(b->GetPaths()[0].PathType, rpptFramework); // the type is kept as one byte
    // The section holds no framework root. It is built from SystemRoot as it stands, the framework
    // item's path with backslashes, and a closing ";".
    EXPECT_EQ(b->GetFrameworkRoot(), "/cache/B\\System\\Library\\Frameworks;");
}

TEST_F(PlatformSDKStore, DamagedSectionsAreSkippedAndSurviveTheNextSave)
{
    writeSDK("Good", "Android", {"NDKBasePath", "/opt/ndk"});
    writeSDK("Unknown", "Linux32");                                              // no known platform
    // The section has no path items at all, so loading must not trust the count.
    writeSDK("Counted", "Linux64", {"PathCount", "1000000000"});                 // count beyond the items
    AppIniFile()->WriteString(kSection + "\\Nameless", "PlatformName", "Win64"); // no SDKName
    {
        TPlatformSDKManager mgr(AppIniFile());
        EXPECT_EQ(names(mgr, "Android"), QStringList{"Good"});
        EXPECT_EQ(mgr.GetPlatformSDKCount("Linux32"), 0);
        EXPECT_EQ(mgr.GetPlatformSDKCount("Win64"), 0);
        const auto counted = Supports<IOTAPlatformSDKLinux>(mgr.GetPlatformSDK("Counted"));
        ASSERT_TRUE(counted);
        EXPECT_TRUE(counted->GetPaths().isEmpty());
        // With false nothing is removed, so the sections that the load skipped stay in the
        // settings.
        mgr.SaveOptions(AppIniFile(), false);
    }
    TRegistryIniFile* ini = AppIniFile();
    EXPECT_EQ(ini->ReadString(kSection + "\\Unknown", "PlatformName", ""), "Linux32");
    EXPECT_EQ(ini->ReadString(kSection + "\\Nameless", "PlatformName", ""), "Win64");
    EXPECT_EQ(ini->ReadString(kSection + "\\Good", "NDKBasePath", ""), "/opt/ndk");
    // The save replaces the bad count with the real one. The fallback -1 tells a stored 0 from a
    // missing value.
    EXPECT_EQ(ini->ReadInteger(kSection + "\\Counted", "PathCount", -1), 0);
    EXPECT_FALSE(ini->ValueExists(kSection, "SDKName")); // nothing written into the section of all SDKs
    TPlatformSDKManager again(AppIniFile());
    EXPECT_EQ(names(again, "Linux64"), QStringList{"Counted"});
}

TEST_F(PlatformSDKStore, SaveWritesSectionsDefaultsAndFiles)
{
    TPlatformSDKManager mgr(AppIniFile());
    const OTASDK lx = mgr.AddPlatformSDK(described("Ubuntu", "Linux64"));
    const auto kind = Supports<IOTAPlatformSDKLinux>(lx);
    kind->SetStartupObj("\\cache\\usr\\lib\\crt1.o;\\cache\\usr\\lib\\crti.o");
    kind->SetPaths({item("/usr/include", "*", rpptInclude)});
    const OTASDK w = mgr.AddPlatformSDK(described("Win10", "Win64"));
    Supports<IOTAPlatformSDKWin10>(w)->SetSignTool("C:\\Kits\\signtool.exe");
    mgr.SaveOptions(AppIniFile(), false);
    TRegistryIniFile* ini = AppIniFile();
    // Nobody chose a default: the first SDK added for a platform becomes it.
    EXPECT_EQ(ini->ReadString(kSection, "Default_Linux64", ""), "Ubuntu");
    EXPECT_EQ(ini->ReadString(kSection, "Default_Win64", ""), "Win10");
    EXPECT_EQ(ini->ReadString(kSection + "\\Ubuntu", "SDKStartupObj", ""), "crt1.o;crti.o");
    EXPECT_EQ(ini->ReadInteger(kSection + "\\Ubuntu", "PathCount", -1), 1);
    EXPECT_FALSE(ini->ValueExists(kSection + "\\Ubuntu", "DestinationDir0"));
    EXPECT_EQ(ini->ReadString(kSection + "\\Win10", "SignTool", ""), "C:\\Kits\\signtool.exe");
    EXPECT_TRUE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("Ubuntu")));
    EXPECT_TRUE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("Win10")));
    const QFile::Permissions perms = QFileInfo(TPlatformSDKManager::GetPlatformSDKFileName("Win10")).permissions();
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther));
}

TEST_F(PlatformSDKStore, SaveWithRemovalKeepsOnlyTheFilesOfHeldSDKs)
{
    writeSDK("Kept", "Android");
    writeSDK("Gone", "Android");
    writeSDK("Elsewhere", "Win32"); // no list in the instance: untouched
    for (const char* n : {"Kept", "Gone", "Elsewhere"}) writeFile(TPlatformSDKManager::GetPlatformSDKFileName(n), "x");
    TPlatformSDKManager mgr(nullptr);
    mgr.AddPlatformSDK(described("Kept", "Android"));
    // With true, stored SDKs that the manager does not hold are cleaned up.
    mgr.SaveOptions(AppIniFile(), true);
    EXPECT_TRUE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("Kept")));
    EXPECT_FALSE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("Gone")));
    // Files and sections follow different rules. A file goes when no held SDK owns it, whatever
    // its platform; a section goes only when the manager has a list for its platform, and here
    // there is none for Win32.
    EXPECT_FALSE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("Elsewhere")));
    EXPECT_FALSE(AppIniFile()->SectionExists(kSection + "\\Gone"));
    EXPECT_TRUE(AppIniFile()->SectionExists(kSection + "\\Elsewhere"));
}

TEST_F(PlatformSDKStore, NamesThatLeadOutOfTheFolderTouchNoFile)
{
    // A store name with a separator or ".." never names a file.
    const QString outside = QFileInfo(fnAppDataDir() + "/../victim.sdk").absoluteFilePath();
    writeFile(outside, "keep");
    // Joined to the folder without a check, this name would give exactly the file written above.
    // The platform is the same as that of the held SDK, so the removal does consider this section.
    AppIniFile()->WriteString(kSection + "\\../victim", "PlatformName", "Android");
    TPlatformSDKManager mgr(nullptr);
    mgr.AddPlatformSDK(described("Held", "Android"));
    mgr.SaveOptions(AppIniFile(), true);
    EXPECT_EQ(readFile(outside), "keep");
    // The file lies outside the application data folder, so the test removes it itself.
    QFile::remove(outside);
}

TEST_F(PlatformSDKStore, AssignCopiesBackAndRemoves)
{
    writeSDK("A", "OSX64;OSX32");
    writeSDK("B", "OSX64");
    writeSDK("C", "Android");
    AppIniFile()->WriteString(kSection, "Default_OSX64", "A");
    const IPtr<TPlatformSDKManager> service(new TPlatformSDKManager(AppIniFile()));
    const IPtr<TPlatformSDKManager> copy(new TPlatformSDKManager(nullptr));
    copy->Assign(service);
    EXPECT_EQ(names(*copy, "OSX64"), (QStringList{"A", "B"}));
    EXPECT_FALSE(SameSDK(copy->GetPlatformSDK("A").get(), service->GetPlatformSDK("A").get())); // own copies
    // A belongs to two platforms but is copied once, and both lists of the copy share that object.
    EXPECT_TRUE(SameSDK(copy->GetPlatformSDK("OSX32", 0).get(), copy->GetPlatformSDK("OSX64", 0).get()));

    // The options page: edit the copy, then copy it back.
    copy->SetAsDefaultForPlatform(copy->GetPlatformSDK("B"));
    copy->GetPlatformSDK("B")->SetDisplayName("renamed");
    copy->RemovePlatformSDK(copy->GetPlatformSDK("C"));
    copy->AddPlatformSDK(described("D", "Win32"));
    // Gives the removed SDK a file, so that the Assign below has something to delete.
    writeFile(TPlatformSDKManager::GetPlatformSDKFileName("C"), "x");
    // The target has a store, so this Assign also writes: new defaults go in, and C loses both its
    // section and its file.
    service->Assign(copy);
    EXPECT_EQ(names(*service, "OSX64"), (QStringList{"B", "A"}));
    EXPECT_EQ(service->GetPlatformSDK("B")->GetDisplayName(), "renamed");
    EXPECT_EQ(service->GetPlatformSDKCount("Android"), 0);
    EXPECT_EQ(names(*service, "Win32"), QStringList{"D"});
    EXPECT_FALSE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("C")));
    EXPECT_FALSE(AppIniFile()->SectionExists(kSection + "\\C"));
    EXPECT_EQ(AppIniFile()->ReadString(kSection, "Default_OSX64", ""), "B");
    EXPECT_EQ(AppIniFile()->ReadString(kSection, "Default_Win32", ""), "D");

    // Assigned to itself: the lists stay, the store is written again.
    AppIniFile()->EraseSection(kSection);
    // Source and target are one object, so clearing the target's lists before copying would lose
    // every SDK.
    service->Assign(service);
    EXPECT_EQ(names(*service, "OSX64"), (QStringList{"B", "A"}));
    EXPECT_EQ(AppIniFile()->ReadString(kSection, "Default_OSX64", ""), "B");
}

TEST_F(PlatformSDKStore, WorkingCopyWritesNothing)
{
    TPlatformSDKManager copy(nullptr);
    copy.AddPlatformSDK(described("Solo", "Android"));
    // Without a store this leaves all three places alone: the settings, the SDK files and the
    // environment options.
    copy.UpdateChanges();
    EXPECT_FALSE(AppIniFile()->SectionExists(kSection + "\\Solo"));
    EXPECT_FALSE(QFileInfo::exists(TPlatformSDKManager::GetPlatformSDKFileName("Solo")));
    EXPECT_FALSE(QFileInfo::exists(EnvOptionsFileName()));
}

// The file name keeps the whole SDK name: names that differ only after a
// dot have files of their own.  A name ending in ".sdk" is its own file
// name, as before.
TEST_F(PlatformSDKStore, EverySDKHasAFileOfItsOwn)
{
    struct Case {
        const char* name;
        const char* file;
    };
    // Cutting at the last dot would turn "iPhoneOS 9.1" and "iPhoneOS 9.2" both into "iPhoneOS 9",
    // and one file would overwrite the other.
    const Case cases[] = {{"iPhoneOS 9.1", "iPhoneOS 9.1.sdk"},
                          {"iPhoneOS 9.2", "iPhoneOS 9.2.sdk"},
                          {"MacOSX10.15.sdk", "MacOSX10.15.sdk"},
                          {"Plain", "Plain.sdk"}};
    TPlatformSDKManager mgr(nullptr);
    for (const Case& c : cases) mgr.AddPlatformSDK(described(c.name, "Android"));
    mgr.SaveOptions(AppIniFile(), true);
    for (const Case& c : cases) {
        EXPECT_EQ(TPlatformSDKManager::GetPlatformSDKFileName(c.name), fnAppDataDir() + "/" + c.file);
        RAClientProfile::TRAClientProfile file;
        ASSERT_TRUE(file.ReadProfileSettings(fnAppDataDir() + "/" + c.file)) << c.file;
        // The name inside the file shows that it was written for this SDK and not for its
        // neighbour.
        EXPECT_EQ(file.GetSDKName(), c.name);
    }
    EXPECT_FALSE(QFileInfo::exists(fnAppDataDir() + "/iPhoneOS 9.sdk"));
}

// A file stored under the short name of before is still read: the store's
// next save takes it over (it goes when it holds this SDK, and stays when
// it holds another).
TEST_F(PlatformSDKStore, AFileUnderTheOldShortNameIsTakenOver)
{
    // An ASSERT in the lambda leaves only the lambda, not the test.
    const auto storeFile = [](const QString& file, const QString& sdkName) {
        RAClientProfile::TRAClientProfile p;
        p.SetSDKName(sdkName);
        ASSERT_TRUE(p.SaveProfileSettings(fnAppDataDir() + "/" + file));
    };
    // The short name of "iPhoneOS 9.1", and the file holds that SDK, so it may be replaced.
    storeFile("iPhoneOS 9.sdk", "iPhoneOS 9.1");
    // Also the short name of "Other.7", but the file belongs to the SDK "Other" and must survive.
    storeFile("Other.sdk", "Other");
    writeSDK("iPhoneOS 9.1", "Android");
    writeSDK("Other.7", "Android");
    {
        TPlatformSDKManager mgr(AppIniFile());
        mgr.UpdateChanges();
    }
    EXPECT_FALSE(QFileInfo::exists(fnAppDataDir() + "/iPhoneOS 9.sdk"));
    EXPECT_TRUE(QFileInfo::exists(fnAppDataDir() + "/iPhoneOS 9.1.sdk"));
    EXPECT_TRUE(QFileInfo::exists(fnAppDataDir() + "/Other.7.sdk"));
    RAClientProfile::TRAClientProfile other;
    ASSERT_TRUE(other.ReadProfileSettings(fnAppDataDir() + "/Other.sdk"));
    EXPECT_EQ(other.GetSDKName(), "Other");
}

// Two sections naming one SDK: both are kept, the second under a name of
// its own (one no section holds), the duplicate is reported, and a save
// and a new start lose neither.
TEST_F(PlatformSDKStore, TwoSectionsNamingOneSDKKeepBoth)
{
    TRegistryIniFile* ini = AppIniFile();
    // Section name and SDKName are passed apart, because the clash lies in the stored names and
    // not in the section names.
    const auto section = [&](const QString& section, const QString& name, const QString& ndk) {
        ini->WriteString(kSection + "\\" + section, "SDKName", name);
        ini->WriteString(kSection + "\\" + section, "PlatformName", "Android");
        ini->WriteString(kSection + "\\" + section, "NDKBasePath", ndk);
    };
    section("Dup", "Dup", "/ndk/one");
    section("Copy", "DUP", "/ndk/two");
    // "Dup" and "DUP" count as one name. This section already holds "Dup (2)", so the renamed SDK
    // has to become "Dup (3)".
    section("Taken", "Dup (2)", "/ndk/three");
    // Drops earlier messages, so that the count below covers this load alone.
    kx::MessageView().ClearAllMessages();
    const auto ndkOf = [](TPlatformSDKManager& mgr) {
        QStringList r;
        for (const QString& name : names(mgr, "Android"))
            r << name + "=" + Supports<IOTAPlatformSDKAndroid>(mgr.GetPlatformSDK(name))->GetNDKBasePath();
        // Sorted, so that the comparisons do not depend on the order of the list.
        r.sort();
        return r;
    };
    QStringList loaded;
    {
        TPlatformSDKManager mgr(ini);
        loaded = ndkOf(mgr);
        ASSERT_EQ(loaded.size(), 3) << qPrintable(loaded.join(" "));
        EXPECT_TRUE(loaded.contains("Dup (2)=/ndk/three"));
        // Which of the two keeps the plain name depends on the order of loading, so either outcome
        // passes.
        EXPECT_TRUE(loaded.contains("Dup (3)=/ndk/two") || loaded.contains("Dup (3)=/ndk/one"))
            << qPrintable(loaded.join(" "));
        QStringList messages;
        for (const kx::HostMessage& m : kx::MessageView().Messages())
            if (m.text.contains("SDK store")) messages << m.text;
        // An ASSERT, because the next check reads the first message.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("more than one SDK named") && messages[0].contains("\"Dup (3)\""))
            << qPrintable(messages[0]);
        // Stores the new name, so the next load finds three different names.
        mgr.UpdateChanges();
    }
    TPlatformSDKManager again(ini);
    EXPECT_EQ(ndkOf(again), loaded);
    again.UpdateChanges();
    TPlatformSDKManager third(ini);
    // A second round of saving and loading shows that the names have settled and nothing is
    // renamed again.
    EXPECT_EQ(ndkOf(third), loaded);
}

} // namespace
