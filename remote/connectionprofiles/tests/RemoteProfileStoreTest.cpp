// The store of the service: the settings section "RemoteProfiles", the
// profile settings files, damaged store sections, and running without a
// store.
#include "ProfileTestSupport.h"

#include "hostcore/Folders.h"
#include "remoteagentclient/RACipher.h"
#include "remoteagentclient/RAClientProfile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Root section of the store. Each profile has a subsection named kSection + "\\" + its name, while
// the defaults sit directly in the root as Default_ plus the platform.
const QString kSection = QStringLiteral("RemoteProfiles");

// Gives the tests direct access to the settings behind the manager. A test seeds sections by hand
// and lets a manager load them, or lets a manager save and then reads the raw keys, so loading and
// saving can be checked apart from each other.
class StoreTest : public ProfileTest {
protected:
    TRegistryIniFile* ini() { return AppIniFile(); }
    // Writes one profile's subsection without going through the manager, which is how a test can
    // store values that a save would not produce.
    void writeSection(const QString& name, const QList<QPair<QString, QVariant>>& values)
    {
        for (const auto& [ident, v] : values) {
            // The type of the literal picks the writer: 3 is stored as an integer, while "abc" is
            // stored as text even under a key that is later read as a number.
            if (v.typeId() == QMetaType::Int) ini()->WriteInteger(kSection + "\\" + name, ident, v.toInt());
            else ini()->WriteString(kSection + "\\" + name, ident, v.toString());
        }
    }
    // Returns only the nine permission bits, so a result compares directly with 0600. A failed
    // stat gives 0, which makes the comparison fail for a missing file too.
    static mode_t mode(const QString& path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
};

// Saves two profiles with one manager and loads them with another, checking the raw keys and the
// file in between.
TEST_F(StoreTest, SaveAndLoadRoundTrip)
{
    {
        // The inner scope ends this manager before the checks, so what follows can only come from
        // the settings and the files, not from its memory.
        TRemoteProfileManager mgr(ini());
        // Added for a child platform and without asking to be the default. The checks below still
        // expect it as the default of OSX64 and iOSDevice64, and expect its platform to load as
        // OSX64.
        mgr.AddProfile("mac", "iOSDevice64", "mac.example", 5000, password("secret"), "/home/u/mac",
                       {item("/usr/include", "*", rpptInclude), item("/usr/lib", "libz.dylib", rpptLibrary),
                        item("/System/Library/Frameworks", "UIKit", rpptFramework),
                        item("/usr/include/sys", "*", rpptOther)},
                       false);
        // The second credential member tells a password (true) from the path of a password file
        // (false). It decides whether the store uses the Password or the PassFile key.
        mgr.AddProfile("lin", "Linux64", "lin.example", 64211, {"/home/u/pass.txt", false, false}, "", {}, true);
        mgr.SaveOptions(ini());
    }
    EXPECT_EQ(ini()->ReadString(kSection, "Default_OSX64", ""), "mac");
    EXPECT_EQ(ini()->ReadString(kSection, "Default_iOSDevice64", ""), "mac"); // child platforms too
    EXPECT_EQ(ini()->ReadString(kSection, "Default_Linux64", ""), "lin");
    // A platform without a profile gets no key at all, rather than a key with an empty value.
    EXPECT_FALSE(ini()->ValueExists(kSection, "Default_Android"));
    // The store holds the encoding, never the password.
    EXPECT_EQ(ini()->ReadString(kSection + "\\mac", "Password", ""), RACipher::Encrypt("secret"));
    // The path of a password file is stored as it stands; only a password itself is encoded.
    EXPECT_EQ(ini()->ReadString(kSection + "\\lin", "PassFile", ""), "/home/u/pass.txt");
    // Item keys count from zero, so Type2 belongs to the third item, the UIKit framework, and
    // holds its kind, 2.
    EXPECT_EQ(ini()->ReadInteger(kSection + "\\mac", "Type2", -1), 2);

    const QString file = GetProfileFileName("mac");
    ASSERT_TRUE(QFileInfo::exists(file));
    // The file carries the encoded credential, so only its owner may read or write it.
    EXPECT_EQ(mode(file), mode_t(0600));
    EXPECT_FALSE(readFile(file).contains("secret"));
    expectWellFormed(file);

    // Loading: the files win, so the profiles come without path items.
    TRemoteProfileManager again(ini());
    const OTAProfile mac = again.GetProfile("mac");
    ASSERT_TRUE(mac);
    EXPECT_EQ(mac->GetPlatformName(), "OSX64");
    EXPECT_EQ(mac->GetHostName(), "mac.example");
    EXPECT_EQ(mac->GetPortNumber(), 5000);
    // Loading does not decode: the credential keeps the encoded text, and the third member is true
    // to say so.
    EXPECT_EQ(mac->GetCredential(), (TOTARemoteProfileCredential{RACipher::Encrypt("secret"), true, true}));
    EXPECT_TRUE(mac->GetPaths().isEmpty());
    const OTAProfile lin = again.GetProfile("lin");
    ASSERT_TRUE(lin);
    // The third member went in as false and comes back true, even though a path has no encoding.
    // Code comparing credentials before and after a load must allow for that.
    EXPECT_EQ(lin->GetCredential(), (TOTARemoteProfileCredential{"/home/u/pass.txt", false, true}));
    EXPECT_EQ(again.GetDefaultForPlatform("Linux64"), lin);
}

// Without a settings file the keys are the only source, and then the path items are loaded as
// well, unlike in the round trip above.
TEST_F(StoreTest, StoreKeysServeWhenThereIsNoFile)
{
    // PortNumber and PassFile are left out on purpose, as are some keys of the single items, so
    // that the fallbacks are exercised too.
    writeSection("keys", {{"Platform", "Linux64"},
                          {"HostName", "k.example"},
                          {"Password", "ENC"},
                          {"LocalRoot", "/r"},
                          {"PathCount", 2},
                          {"Path0", "/usr/include"},
                          {"Mask0", "*"},
                          {"IncludeSubDir0", 1},
                          {"Type0", 0},
                          {"Path1", "/usr/lib"},
                          {"Mask1", "libc.so"},
                          {"DestinationDir1", "lib"},
                          {"Reserved1", "r"},
                          {"Type1", 1}});
    ini()->WriteString(kSection, "Default_Linux64", "keys");
    TRemoteProfileManager mgr(ini());
    const OTAProfile p = mgr.GetProfile("keys");
    ASSERT_TRUE(p);
    // No port was stored, so the default of 64211 applies.
    EXPECT_EQ(p->GetPortNumber(), 64211);
    // A Password key alone makes a password credential, and its text is taken as already encoded:
    // "ENC" comes back unchanged.
    EXPECT_EQ(p->GetCredential(), (TOTARemoteProfileCredential{"ENC", true, true}));
    EXPECT_EQ(p->GetSystemRoot(), "/r");
    ASSERT_EQ(p->GetPaths().size(), 2);
    EXPECT_TRUE(p->GetPaths()[0].IncludeSubDir);
    EXPECT_EQ(p->GetPaths()[1].DestinationDir, "lib");
    EXPECT_EQ(p->GetPaths()[1].Reserved, "r");
    EXPECT_EQ(p->GetPaths()[1].PathType, 1);
    EXPECT_EQ(mgr.GetDefaultForPlatform("Linux64"), p);
}

// Each section has one kind of damage. Bad values inside a usable profile are replaced or kept,
// but a section without a known platform or a valid name gives no profile.
TEST_F(StoreTest, DamagedSectionsGetDefaultsAndGoodProfilesSurviveTheNextSave)
{
    writeSection("badport", {{"Platform", "Linux64"}, {"HostName", "h"}, {"PortNumber", "abc"}});
    // Claims three items but stores only the first. The result has three entries, with the missing
    // ones left as default-constructed items.
    writeSection("overcount", {{"Platform", "Linux64"}, {"PathCount", 3}, {"Path0", "/a"}, {"Type0", 3}});
    // The stored count must not drive the size of the list: 2000000000 may yield two items at
    // most, or loading would exhaust memory.
    writeSection("hugecount", {{"Platform", "Linux64"}, {"PathCount", 2000000000}});
    writeSection("oddtype", {{"Platform", "Linux64"}, {"PathCount", 1}, {"Path0", "/x"}, {"Type0", 7}});
    writeSection("noplatform", {{"HostName", "h"}});
    writeSection("unknown", {{"Platform", "Solaris"}, {"HostName", "h"}});
    writeSection("good", {{"Platform", "OSX64"}, {"HostName", "g.example"}, {"PortNumber", 7000}});
    writeSection("a:b", {{"Platform", "OSX64"}}); // no valid profile name
    TRemoteProfileManager mgr(ini());
    EXPECT_EQ(mgr.GetProfile("badport")->GetPortNumber(), 64211);
    const auto over = mgr.GetProfile("overcount")->GetPaths();
    ASSERT_EQ(over.size(), 3);
    EXPECT_EQ(over[0].Path, "/a");
    EXPECT_EQ(over[2], TOTARemoteProfilePathItem{});
    EXPECT_LE(mgr.GetProfile("hugecount")->GetPaths().size(), 2);
    // A kind outside the known ones is kept as it is, and the save below writes the 7 back instead
    // of changing it.
    EXPECT_EQ(mgr.GetProfile("oddtype")->GetPaths()[0].PathType, 7);
    EXPECT_FALSE(mgr.GetProfile("noplatform"));
    EXPECT_FALSE(mgr.GetProfile("unknown"));
    EXPECT_FALSE(mgr.GetProfile("a:b"));
    // Skipped ones stay in the store until the next save.
    EXPECT_TRUE(ini()->SectionExists(kSection + "\\unknown"));
    // Saving drops the sections for which the manager holds no profile, so the skipped ones
    // disappear here while the loaded ones are written again.
    mgr.SaveOptions(ini());
    EXPECT_FALSE(ini()->SectionExists(kSection + "\\unknown"));
    EXPECT_FALSE(ini()->SectionExists(kSection + "\\noplatform"));
    EXPECT_EQ(ini()->ReadString(kSection + "\\good", "HostName", ""), "g.example");
    EXPECT_EQ(ini()->ReadInteger(kSection + "\\good", "PortNumber", 0), 7000);
    EXPECT_EQ(ini()->ReadInteger(kSection + "\\oddtype", "Type0", 0), 7);
    TRemoteProfileManager again(ini());
    EXPECT_EQ(again.GetProfile("good")->GetHostName(), "g.example");
}

// When both sources exist the file replaces the keys as a whole, including the platform; the two
// are not merged field by field.
TEST_F(StoreTest, TheProfileFileWinsOverTheKeys)
{
    writeSection("both", {{"Platform", "Linux64"}, {"HostName", "from-keys"}, {"PathCount", 1}, {"Path0", "/k"}});
    // An empty file name selects the standard location for the profile's name, the place where
    // loading looks for it.
    TRemoteProfileManager::SaveProfileFile({}, "both", "OSX64", "from-file", 4000, {}, "/f", {},
                                           {RAClientBase::TRAPathItem{"/usr/lib", "*", false, {}, {}}}, {}, {});
    TRemoteProfileManager mgr(ini());
    const OTAProfile p = mgr.GetProfile("both");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetHostName(), "from-file");
    EXPECT_EQ(p->GetPlatformName(), "OSX64");
    // Neither the "/k" of the keys nor the "/usr/lib" of the file shows up: a profile loaded from
    // its file has no items.
    EXPECT_TRUE(p->GetPaths().isEmpty());
}

TEST_F(StoreTest, WithoutAStoreNothingIsLoadedSavedOrDeleted)
{
    // Puts a profile into the application's settings to show that a manager given nullptr does not
    // fall back to them.
    writeSection("stored", {{"Platform", "Linux64"}});
    TRemoteProfileManager mgr(nullptr);
    EXPECT_FALSE(mgr.GetProfile("stored"));
    const OTAProfile p = add(mgr, "p", "Linux64");
    // With a store a merge saves at once. Here it may change only the manager's memory, so no
    // section for "p" may appear.
    mgr.MergeRemoteProfile(p);
    EXPECT_FALSE(ini()->SectionExists(kSection + "\\p"));
    TRemoteProfileManager::SaveProfileFile({}, "gone", "Linux64", "h", 1, {}, {}, {}, {}, {}, {});
    // Assigning an empty manager removes "p" from memory, taking the count from 1 to 0.
    mgr.Assign(IPtr<IRemoteProfileManager>(new TRemoteProfileManager(nullptr)));
    EXPECT_EQ(mgr.GetProfileCount("Linux64"), 0);
    EXPECT_TRUE(QFileInfo::exists(GetProfileFileName("gone"))); // not deleted without a store
}

// The name of an imported profile comes from the file's base name, not from the "x" given when
// writing it, and it is matched against existing names without regard to case.
TEST_F(StoreTest, ImportAsksBeforeOverwritingAndNoKeepsTheExistingProfile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Mac.profile");
    TRemoteProfileManager::SaveProfileFile(file, "x", "OSX64", "imported", 1234, {}, "/imp", {}, {}, {}, {});
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile existing = add(mgr, "mac", "OSX64", false, "original");

    // The answer has to be queued first, because LoadProfile asks its question during the call.
    kx::DialogScript::push(mrNo);
    EXPECT_FALSE(mgr.LoadProfile(file));
    EXPECT_EQ(existing->GetHostName(), "original");
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "A profile named 'Mac' already exists.\r\n\r\nImporting this profile will overwrite the "
                             "existing profile.  Are you sure you want to import this profile?");
    EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbYesNo));

    kx::DialogScript::push(mrYes);
    // Yes updates the existing object in place and returns it, so handles held elsewhere stay
    // valid. Even the spelling of the name changes, from "mac" to "Mac".
    EXPECT_EQ(mgr.LoadProfile(file), existing);
    EXPECT_EQ(existing->GetName(), "Mac");
    EXPECT_EQ(existing->GetHostName(), "imported");
    EXPECT_EQ(existing->GetPortNumber(), 1234);
    EXPECT_EQ(mgr.GetProfileCount("OSX64"), 1);

    const QString fresh = dir.filePath("Linux Box.profile");
    // This name is new, so no answer is queued. The path item in the file shows that an import
    // drops items just as normal loading does.
    TRemoteProfileManager::SaveProfileFile(fresh, "x", "Linux64", "l", 1, {}, {}, {},
                                           {RAClientBase::TRAPathItem{"/usr/lib", "*", false, {}, {}}}, {}, {});
    const OTAProfile added = mgr.LoadProfile(fresh);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetName(), "Linux Box");
    EXPECT_TRUE(added->GetPaths().isEmpty());
    EXPECT_EQ(mgr.GetProfilePlatformName(fresh), "Linux64");
}

// A file that cannot be read fully must leave the manager unchanged, with no half-filled profile
// behind.
TEST_F(StoreTest, BadImportFilesAddNothing)
{
    QTemporaryDir dir;
    // Returns the full path, so a call can sit inside LoadProfile. The local QFile is flushed and
    // closed as the lambda returns, before the path is opened for reading.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    TRemoteProfileManager mgr(nullptr);
    // Well-formed and with a valid platform; only the "yes" in SubDirs is not accepted as a
    // boolean, and that is enough to refuse the whole file.
    const QByteArray project = "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">"
                               "<PropertyGroup><Profile_platform>Linux64</Profile_platform></PropertyGroup>"
                               "<ItemGroup><Profile Include=\"/x\"><SubDirs>yes</SubDirs></Profile></ItemGroup>"
                               "</Project>";
    EXPECT_FALSE(mgr.LoadProfile(write("broken.profile", "<Project><PropertyGroup>")));
    EXPECT_FALSE(mgr.LoadProfile(write("badbool.profile", project)));
    EXPECT_FALSE(mgr.LoadProfile(dir.filePath("missing.profile")));
    EXPECT_FALSE(mgr.LoadProfile(dir.path())); // a folder
    // An unreadable file gives an empty platform name rather than an error.
    EXPECT_EQ(mgr.GetProfilePlatformName(dir.filePath("broken.profile")), "");
    int total = 0;
    // Sums the lists of the platforms, so a profile filed under an unexpected platform would be
    // noticed as well.
    for (const auto& l : mgr.GetProfiles()) total += int(l.size());
    EXPECT_EQ(total, 0);
    // Another root element reads nothing but is a readable file: the
    // profile gets the reader's defaults.
    const OTAProfile other = mgr.LoadProfile(write("other.profile", "<Other/>"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetPlatformName(), "OSX64");
    EXPECT_EQ(other->GetHostName(), "localhost");
    // The local-agent profile is never imported over.
    kx::DialogScript::push(mrYes);
    EXPECT_FALSE(mgr.LoadProfile(write(LocalAgentProfileName + ".profile", project)));
    EXPECT_EQ(LocalAgentProfile()->GetHostName(), "");
}

// A save with a file name is a pure export, and the same call with an empty name is the normal
// save to the store and the standard file.
TEST_F(StoreTest, ExportWritesOnlyTheChosenFile)
{
    QTemporaryDir dir;
    TRemoteProfileManager mgr(ini());
    const OTAProfile p = mgr.AddProfile("exp", "Linux64", "e", 1, password("pw"), "/r",
                                        {item("/usr/include", "*.h", rpptInclude), item("/odd", "*", 9)}, false);
    const QString file = dir.filePath("out.profile");
    mgr.SaveProfile(p, file);
    EXPECT_FALSE(ini()->SectionExists(kSection + "\\exp"));
    EXPECT_FALSE(QFileInfo::exists(GetProfileFileName("exp")));
    expectWellFormed(file);
    EXPECT_EQ(mode(file), mode_t(0600));
    RAClientProfile::TRAClientProfile back;
    // Read with the client class because the manager discards path items on loading; this shows
    // that the file itself does hold them.
    ASSERT_TRUE(back.ReadProfileSettings(file));
    ASSERT_EQ(back.GetIncludePaths(RAClientBase::INCLUDE_PATH).size(), 1); // kind 9 dropped
    EXPECT_EQ(back.GetIncludePaths(RAClientBase::INCLUDE_PATH)[0].MaskOrFramework, "*.h");
    EXPECT_EQ(back.GetCredential().PasswordOrPassFile, RACipher::Encrypt("pw"));
    mgr.SaveProfile(p, QString());
    EXPECT_TRUE(ini()->SectionExists(kSection + "\\exp"));
    EXPECT_TRUE(QFileInfo::exists(GetProfileFileName("exp")));
}

// Names match without regard to case across platforms: "M" for OSX32 replaces "m" of Linux64, so
// the old entry has to leave the Linux64 list.
TEST_F(StoreTest, MergeReplacesAProfileOfTheSameNameAndSaves)
{
    TRemoteProfileManager mgr(ini());
    add(mgr, "m", "Linux64", true, "old");
    add(mgr, "n", "Linux64");
    const OTAProfile incoming(new TRemoteProfile("M", "OSX32", "new", 9, {}, "/x", {}));
    mgr.MergeRemoteProfile(incoming);
    EXPECT_EQ(names(mgr, "Linux64"), QStringList{"n"});
    ASSERT_TRUE(mgr.GetProfile("m"));
    EXPECT_EQ(mgr.GetProfile("m")->GetHostName(), "new");
    // The incoming platform is mapped as in AddProfile: OSX32 is filed under OSX64.
    EXPECT_EQ(mgr.GetProfile("m")->GetPlatformName(), "OSX64");
    // The section is there without a call of SaveOptions, and it takes the spelling of the
    // incoming name.
    EXPECT_EQ(ini()->ReadString(kSection + "\\M", "HostName", ""), "new");
    // A null profile must be accepted; the call only has to return.
    mgr.MergeRemoteProfile(nullptr);
}

// Assign matches profiles by name: matches are updated in place, new ones are added, and those
// lacking in the copy are removed together with their files. It then saves.
TEST_F(StoreTest, AssignTakesOverAnEditedCopy)
{
    TRemoteProfileManager live(ini());
    const OTAProfile keep = add(live, "keep", "Linux64", false, "old");
    add(live, "gone", "Linux64", true);
    live.SaveOptions(ini());
    // Without this check the later test for the file's absence would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(GetProfileFileName("gone")));

    IPtr<TRemoteProfileManager> copy(new TRemoteProfileManager(nullptr));
    add(*copy, "KEEP", "Linux64", true, "edited");
    add(*copy, "new", "OSX64");
    int changed = 0;
    // The handler captures a local counter by reference and the events outlive this test, so it
    // has to be removed by its cookie.
    const int cookie = TRemoteProfileManager::Events().RemoteProfileChanged.Add([&](const OTAProfile&) { ++changed; });
    live.Assign(IPtr<IRemoteProfileManager>(copy.get()));
    TRemoteProfileManager::Events().RemoteProfileChanged.Remove(cookie);

    EXPECT_EQ(live.GetProfile("keep"), keep); // the same object, updated once
    EXPECT_EQ(keep->GetHostName(), "edited");
    EXPECT_EQ(changed, 1);
    // The default was "gone", which no longer exists; the copy's choice of "KEEP" takes its place.
    EXPECT_EQ(live.GetDefaultForPlatform("Linux64"), keep);
    EXPECT_FALSE(live.GetProfile("gone"));
    EXPECT_FALSE(QFileInfo::exists(GetProfileFileName("gone")));
    EXPECT_TRUE(live.GetProfile("new"));
    // The live spelling stays, although the copy said "KEEP". A merge, by contrast, takes over the
    // incoming spelling.
    EXPECT_EQ(ini()->ReadString(kSection, "Default_Linux64", ""), "keep");

    live.Refresh(); // leaves everything as it is and saves
    EXPECT_EQ(names(live, "Linux64"), QStringList{"keep"});
    EXPECT_EQ(names(live, "OSX64"), QStringList{"new"});
}

// The pairs are old and new names. An unknown old name is passed over without an event, which is
// why three pairs give two renames.
TEST_F(StoreTest, NotifyRenamesAfterTheOptionsPage)
{
    TRemoteProfileManager mgr(ini());
    const OTAProfile a = add(mgr, "a", "Linux64");
    add(mgr, "b", "Linux64");
    const OTAProfile c = add(mgr, "c", "Linux64");
    mgr.SaveOptions(ini());
    QStringList renames;
    const int cookie = TRemoteProfileManager::Events().RemoteProfileRenamed.Add(
        [&](const OTAProfile& p, const QString& old) { renames << old + ">" + p->GetName(); });
    mgr.NotifyRenames({{"a", "b"}, {"c", "C"}, {"missing", "x"}});
    TRemoteProfileManager::Events().RemoteProfileRenamed.Remove(cookie);
    EXPECT_EQ(renames, QStringList({"a>b", "c>C"}));
    EXPECT_EQ(names(mgr, "Linux64"), QStringList({"b", "C"}));
    EXPECT_EQ(mgr.GetProfile("b"), a); // the old "b" went
    EXPECT_EQ(mgr.GetProfile("C"), c); // a change of case keeps the profile
    // The file follows the name, so none may remain under the old one.
    EXPECT_FALSE(QFileInfo::exists(GetProfileFileName("a")));
}

// Checks the sizes of the tables and sample positions in them, since callers get the items in
// table order.
TEST_F(StoreTest, DefaultPathTables)
{
    struct Case {
        QString platform;
        int count;
    };
    for (const Case& c : QList<Case>{
             {"OSX32", 66}, {"iOSDevice32", 66}, {"iOSSimulator", 1}, {"OSX64", 0}, {"osx32", 0}, {"Linux64", 0}})
        EXPECT_EQ(GetDefaultPaths(c.platform).size(), c.count) << qPrintable(c.platform);

    const auto osx = GetDefaultPaths("OSX32");
    EXPECT_EQ(osx[0], item("/usr/include", "*", rpptInclude));
    EXPECT_EQ(osx[3], item("/usr/include/architecture", "*", rpptOther));
    EXPECT_EQ(osx[21], item("/usr/lib", "libiconv.dylib", rpptLibrary));
    EXPECT_EQ(osx[28], item("/usr/lib/system", "libcache.dylib", rpptLibrary));
    EXPECT_EQ(osx[54], item("/System/Library/Frameworks", "AppKit", rpptFramework));
    // The last of the 66 entries, so nothing was lost at the end.
    EXPECT_EQ(osx[65],
              item("/System/Library/Frameworks/CoreServices.framework/Frameworks", "CFNetwork", rpptFramework));
    const auto ios = GetDefaultPaths("iOSDevice32");
    // Both tables have 66 items but not the same order: libiconv.dylib is at 16 here and at 21 for
    // OSX32.
    EXPECT_EQ(ios[16], item("/usr/lib", "libiconv.dylib", rpptLibrary));
    EXPECT_EQ(ios[48], item("/usr/lib/system", "libxpc.dylib", rpptLibrary));
    // The list returns to /usr/lib after entries of /usr/lib/system, so it is not sorted by
    // folder; sorting it would break these positions.
    EXPECT_EQ(ios[49], item("/usr/lib", "libc++abi.dylib", rpptLibrary));
    EXPECT_EQ(ios[51], item("/usr/lib/system", "libsystem_m.dylib", rpptLibrary));
    EXPECT_EQ(ios[59], item("/System/Library/PrivateFrameworks", "UIFoundation", rpptFramework));
    EXPECT_EQ(ios[65], item("/System/Library/Frameworks", "MediaPlayer", rpptFramework));
    EXPECT_EQ(GetDefaultPaths("iOSSimulator")[0], item("/usr/include", "*", rpptInclude));
}

// A saved file takes precedence over the built-in table for its platform, as long as it can be
// read.
TEST_F(StoreTest, DefaultPathsFileReplacesTheBuiltInList)
{
    // One item of each kind, so that each way an item is written to the file is covered.
    TOTARemoteProfilePathArray mine = {item("/opt/include", "*", rpptInclude), item("/opt/other", "*", rpptOther),
                                       item("/opt/lib", "libq.so", rpptLibrary),
                                       item("/opt/Frameworks", "Q", rpptFramework)};
    // This and the DestinationDir below differ from the defaults, so a field lost on the way would
    // show in the comparison.
    mine[0].IncludeSubDir = true;
    mine[2].DestinationDir = "lib";
    SetDefaultPaths("OSX32", mine);
    const QString file = GetDefaultPathsFileName("OSX32");
    ASSERT_TRUE(QFileInfo::exists(file));
    expectWellFormed(file);
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "Saved default paths to " + file);
    EXPECT_EQ(asked[0].type, mtInformation);
    EXPECT_TRUE(readFile(file).contains("Not-applicable for default profile paths"));
    EXPECT_EQ(GetDefaultPaths("OSX32"), mine);
    // The built-in tables round-trip through the file in their order.
    SetDefaultPaths("iOSDevice32", BuiltInDefaultPaths("iOSDevice32"));
    EXPECT_EQ(GetDefaultPaths("iOSDevice32"), BuiltInDefaultPaths("iOSDevice32"));
    // A damaged file falls back to the built-in list.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<Project");
    // Closing flushes the broken text to disk before GetDefaultPaths reads it.
    f.close();
    // 66 is the size of the built-in table; the four items saved before are gone with the damaged
    // file.
    EXPECT_EQ(GetDefaultPaths("OSX32").size(), 66);
}

// The variable must be in the toolkit's own list and in the process environment, from which
// started programs inherit it.
TEST_F(StoreTest, KPXPROFILESDIRIsPublished)
{
    EXPECT_EQ(EnvironmentList().Value("KPXPROFILESDIR"), fnBaseDocumentsDir() + "/Profiles");
    EXPECT_EQ(qEnvironmentVariable("KPXPROFILESDIR"), fnBaseDocumentsDir() + "/Profiles");
}

} // namespace
