// The profile lists of the service: parent platforms, defaults, both forms
// of AddProfile, removal, names, look-ups, path-part replacement and the
// profile's update brackets.
#include "ProfileTestSupport.h"

#include "hostcore/HostExceptions.h"

namespace {

TEST_F(ProfileTest, ApplePlatformsShareTheListOfOSX64)
{
    // Without an ini file the manager starts with empty lists, so the counts below come from this
    // test alone.
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = add(mgr, "mac", "iOSDevice64");
    // Adding rewrites the platform in the profile itself: it reports the parent OSX64, not the
    // iOSDevice64 it was added with.
    EXPECT_EQ(p->GetPlatformName(), "OSX64");
    add(mgr, "mac2", "osx32"); // any letter case
    for (const char* platform : {"iOSSimulator", "iOSDevice32", "iOSDevice64", "OSX32", "OSX64"})
        EXPECT_EQ(mgr.GetProfileCount(platform), 2) << platform;
    EXPECT_EQ(mgr.GetProfile("iOSSimulator", 1)->GetName(), "mac2");
    EXPECT_EQ(mgr.GetProfileCount("Linux64"), 0);
    // The five names lead to one list under one key. Asking for the Linux64 count above has not
    // left an empty list behind either.
    EXPECT_EQ(mgr.GetProfiles().keys(), QStringList{"OSX64"});
}

TEST_F(ProfileTest, IndexZeroIsTheDefault)
{
    TRemoteProfileManager mgr(nullptr);
    add(mgr, "a", "Linux64");
    add(mgr, "b", "Linux64");
    // The default flag puts the new profile at the front instead of the end, so a, b becomes c, a,
    // b.
    add(mgr, "c", "Linux64", true);
    EXPECT_EQ(names(mgr, "Linux64"), QStringList({"c", "a", "b"}));
    EXPECT_EQ(mgr.GetDefaultForPlatform("Linux64")->GetName(), "c");

    // Only the chosen profile moves: b goes from index 2 to index 0, and c and a keep their order
    // behind it.
    mgr.SetAsDefaultForPlatform(mgr.GetProfile("b"));
    EXPECT_EQ(names(mgr, "Linux64"), QStringList({"b", "c", "a"}));
    mgr.SetAsDefaultForPlatform(mgr.GetProfile("b")); // already first
    EXPECT_EQ(names(mgr, "Linux64"), QStringList({"b", "c", "a"}));

    // Three profiles give the valid indexes 0 to 2. Anything outside, or a platform without a
    // list, yields a null profile and no exception.
    EXPECT_FALSE(mgr.GetProfile("Linux64", -1));
    EXPECT_FALSE(mgr.GetProfile("Linux64", 3));
    EXPECT_FALSE(mgr.GetProfile("Nowhere", 0));
}

TEST_F(ProfileTest, NoDefaultForWindowsAndAndroidSpelledExactly)
{
    TRemoteProfileManager mgr(nullptr);
    add(mgr, "droid", "Android");
    add(mgr, "win", "Win64");
    // The rule that a platform has no default compares the exact spelling. "android" therefore
    // counts as an ordinary platform with its own list, whose first profile is the default.
    add(mgr, "lower", "android");
    EXPECT_FALSE(mgr.GetDefaultForPlatform("Android"));
    EXPECT_FALSE(mgr.GetDefaultForPlatform("Win64"));
    EXPECT_FALSE(mgr.GetDefaultForPlatform("Win32"));
    ASSERT_TRUE(mgr.GetDefaultForPlatform("android"));
    EXPECT_EQ(mgr.GetDefaultForPlatform("android")->GetName(), "lower");
}

TEST_F(ProfileTest, LookUpByNameIgnoresCaseAndKnowsTheLocalAgent)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = add(mgr, "Build Mac", "OSX64");
    // The look-up hands out the very object that was added, not a copy, so a change through either
    // handle is seen through both.
    EXPECT_EQ(mgr.GetProfile("build mac"), p);
    EXPECT_FALSE(mgr.GetProfile("other"));

    // The local agent's profile answers to its exact name only: the upper-case spelling below
    // finds nothing, although listed profiles are found in any letter case.
    const OTAProfile local = mgr.GetProfile(LocalAgentProfileName);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->GetName(), LocalAgentProfileName);
    EXPECT_EQ(local, LocalAgentProfile());
    EXPECT_FALSE(mgr.GetProfile(LocalAgentProfileName.toUpper()));
    // In no list and no count.
    int total = 0;
    // Only "Build Mac" is counted, although the local agent's profile has just been looked up by
    // name.
    for (const auto& list : mgr.GetProfiles()) total += int(list.size());
    EXPECT_EQ(total, 1);
}

TEST_F(ProfileTest, NameValidationMessages)
{
    TRemoteProfileManager mgr(nullptr);
    add(mgr, "Mac", "OSX64");
    struct Case {
        QString name;
        TProfileNameValidationError error;
        QString message;
    };
    // The two spaces after the first sentence are part of the message, and the comparison below is
    // exact.
    const QString invalid = "'%1' is not a valid profile name.  A profile name must be a valid filename";
    // A blank name has its own message but shares the error code of a bad file name. "mac"
    // collides with the existing "Mac" because case is ignored, and the local agent's name counts
    // as taken although it is in no list.
    const QList<Case> cases = {
        {"", pnveBadFileName, "Profile name cannot be blank"},
        {"   ", pnveBadFileName, "Profile name cannot be blank"},
        {"a/b", pnveBadFileName, invalid.arg("a/b")},
        {"a\\b", pnveBadFileName, invalid.arg("a\\b")},
        {"a:b", pnveBadFileName, invalid.arg("a:b")},
        {"what?", pnveBadFileName, invalid.arg("what?")},
        {"star*", pnveBadFileName, invalid.arg("star*")},
        {"<x>", pnveBadFileName, invalid.arg("<x>")},
        {"pipe|", pnveBadFileName, invalid.arg("pipe|")},
        {"quote\"", pnveBadFileName, invalid.arg("quote\"")},
        {QString("tab\there"), pnveBadFileName, invalid.arg("tab\there")},
        {"mac", pnveDuplicate, "A profile named 'mac' already exists"},
        {LocalAgentProfileName, pnveDuplicate,
         QString("A profile named '%1' already exists").arg(LocalAgentProfileName)},
        {"New Mac (2)", pnveNone, ""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that the empty text expected with pnveNone cannot be
        // hidden by an earlier message.
        QString message;
        EXPECT_EQ(mgr.InternalValidateProfileName(c.name, message), c.error) << qPrintable(c.name);
        EXPECT_EQ(message, c.message) << qPrintable(c.name);
    }
}

TEST_F(ProfileTest, AddProfileRaisesForBadNamesAndValidateShowsAnErrorBox)
{
    TRemoteProfileManager mgr(nullptr);
    add(mgr, "Mac", "OSX64");
    // One name for each ground of refusal: blank, a character not allowed, a duplicate in another
    // letter case, and the reserved name of the local agent.
    for (const QString& bad : {QString(), QString("a/b"), QString("MAC"), LocalAgentProfileName}) {
        EXPECT_THROW(add(mgr, bad, "OSX64"), ENonAIRException) << qPrintable(bad);
    }
    // A refused profile is not left in the list: only the first "Mac" is there.
    EXPECT_EQ(mgr.GetProfileCount("OSX64"), 1);

    EXPECT_FALSE(mgr.ValidateProfileName("x:y"));
    EXPECT_TRUE(mgr.ValidateProfileName("fine"));
    const auto asked = kx::DialogScript::asked();
    // Two names were checked but only one box is recorded, so a valid name passes without a
    // dialog.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbOK));
    EXPECT_TRUE(asked[0].text.contains("'x:y' is not a valid profile name"));
}

TEST_F(ProfileTest, OneArgumentAddTakesAProfileMadeElsewhere)
{
    TRemoteProfileManager mgr(nullptr);
    int added = 0;
    // The events belong to the class, not to one manager, and the handler refers to a local
    // variable. It has to be removed by its cookie before the test ends.
    const int cookie = TRemoteProfileManager::Events().RemoteProfileAdded.Add([&](const OTAProfile&) { ++added; });
    const OTAProfile outside(new TRemoteProfile("ext", "iOSDevice32", "h", 1, {}, {}, {}));
    mgr.AddProfile(outside);
    EXPECT_EQ(outside->GetPlatformName(), "OSX64");
    EXPECT_EQ(mgr.GetProfile("OSX64", 0), outside);
    // Unlike the form that builds the profile from its values, this one does not raise the added
    // event.
    EXPECT_EQ(added, 0);
    // Names are unique over all platforms and in any letter case: "EXT" for Linux64 is refused
    // because "ext" is already in the OSX64 list.
    const OTAProfile dup(new TRemoteProfile("EXT", "Linux64", "h", 1, {}, {}, {}));
    EXPECT_THROW(mgr.AddProfile(dup), ENonAIRException);
    EXPECT_EQ(mgr.GetProfileCount("Linux64"), 0);
    TRemoteProfileManager::Events().RemoteProfileAdded.Remove(cookie);
}

TEST_F(ProfileTest, RemoveNotifiesFirstAndIgnoresNil)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile a = add(mgr, "a", "Linux64");
    add(mgr, "b", "Linux64");
    // -1 cannot be a count, so it would show that the handler never ran.
    int countSeen = -1;
    const int cookie = TRemoteProfileManager::Events().RemoteProfileRemoved.Add(
        [&](const OTAProfile&) { countSeen = mgr.GetProfileCount("Linux64"); });
    mgr.RemoveProfile(a);
    EXPECT_EQ(countSeen, 2); // told before it went
    EXPECT_EQ(names(mgr, "Linux64"), QStringList{"b"});
    mgr.RemoveProfile(nullptr);
    // A removed profile still works for its holder.
    a->SetHostName("still-here");
    EXPECT_EQ(a->GetHostName(), "still-here");
    TRemoteProfileManager::Events().RemoteProfileRemoved.Remove(cookie);
}

TEST_F(ProfileTest, ChangingThePlatformMovesTheProfileToTheEndOfTheNewList)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = add(mgr, "p", "Linux64", true);
    add(mgr, "q", "Linux64");
    add(mgr, "m", "OSX64");
    int changed = 0;
    const int cookie = TRemoteProfileManager::Events().RemoteProfileChanged.Add([&](const OTAProfile&) { ++changed; });
    // The iOS name is mapped to its parent here as well, so the profile leaves Linux64 and lands
    // behind "m" in OSX64. It does not take its default place along, and "q" moves up to be the
    // Linux64 default.
    p->SetPlatformName("iOSDevice64");
    EXPECT_EQ(p->GetPlatformName(), "OSX64");
    EXPECT_EQ(names(mgr, "OSX64"), QStringList({"m", "p"}));
    EXPECT_EQ(names(mgr, "Linux64"), QStringList{"q"});
    EXPECT_EQ(mgr.GetDefaultForPlatform("Linux64")->GetName(), "q");
    EXPECT_EQ(changed, 1); // the change itself; the move adds none
    TRemoteProfileManager::Events().RemoteProfileChanged.Remove(cookie);
}

TEST_F(ProfileTest, UpdateBracketSignalsOnce)
{
    TRemoteProfileManager mgr(nullptr);
    const OTAProfile p = add(mgr, "p", "Linux64");
    int changed = 0;
    const int cookie = TRemoteProfileManager::Events().RemoteProfileChanged.Add([&](const OTAProfile&) { ++changed; });
    // Changes inside the bracket are only noted. The three setters together lead to a single
    // event, sent by EndUpdate().
    p->BeginUpdate();
    p->SetHostName("h2");
    p->SetPortNumber(1234);
    p->SetCredential(password("other"));
    EXPECT_EQ(changed, 0);
    p->EndUpdate();
    EXPECT_EQ(changed, 1);
    // Same values are no change; the very same path array neither.
    p->SetHostName("h2");
    p->SetPortNumber(1234);
    p->SetCredential(password("other"));
    // The paths are handed back unchanged, so the setter sees the array it already holds and
    // reports nothing.
    p->SetPaths(p->GetPaths());
    EXPECT_EQ(changed, 1);
    // The text is the same but the encryption flag is now set, and a credential counts as equal
    // only if its flags match too.
    p->SetCredential(password("other", true)); // a flag differs
    EXPECT_EQ(changed, 2);
    TRemoteProfileManager::Events().RemoteProfileChanged.Remove(cookie);
}

TEST_F(ProfileTest, RenameReplacesTheNameInTheSystemRoot)
{
    TRemoteProfileManager mgr(nullptr);
    // The system root holds the profile's name twice as a whole path segment, and the rename has
    // to replace both.
    const OTAProfile p = mgr.AddProfile("old", "Linux64", "h", 1, {}, "/home/u/old/x/old", {}, false);
    QString renamedFrom;
    const int cookie = TRemoteProfileManager::Events().RemoteProfileRenamed.Add(
        [&](const OTAProfile&, const QString& oldName) { renamedFrom = oldName; });
    p->SetName("new");
    EXPECT_EQ(p->GetSystemRoot(), "/home/u/new/x/new");
    EXPECT_EQ(renamedFrom, "old");
    const OTAProfile q = mgr.AddProfile("keep", "Linux64", "h", 1, {}, "/home/u/keeper", {}, false);
    // "keep" is only the beginning of the segment "keeper", so the path must stay as it is.
    q->SetName("kept");
    EXPECT_EQ(q->GetSystemRoot(), "/home/u/keeper");
    TRemoteProfileManager::Events().RemoteProfileRenamed.Remove(cookie);
}

TEST(ReplacePathPart, Table)
{
    struct Case {
        QString source, oldPart, newPart, expected;
    };
    // Paths with backslashes are matched without regard to case, paths with slashes exactly. When
    // a segment is replaced the path is rebuilt from its non-empty segments: "/home//u/mac/" gives
    // home, u, mac and so "/home/u/x". An empty old part matches nothing and leaves the path
    // alone.
    const QList<Case> cases = {
        {"/home/u/mac/root", "mac", "linux", "/home/u/linux/root"},
        {"/home/u/Mac/root", "mac", "linux", "/home/u/Mac/root"}, // POSIX names keep their case
        {"/home//u/mac/", "mac", "x", "/home/u/x"},               // empty segments go
        {"/home/u/macintosh", "mac", "x", "/home/u/macintosh"},   // whole segments only
        {"C:\\Users\\u\\Mac\\root", "mac", "pc", "C:\\Users\\u\\pc\\root"},
        {"\\\\server\\mac\\", "mac", "pc", "server\\pc"},
        {"$(KPXPROFILESDIR)\\mac", "MAC", "pc", "$(KPXPROFILESDIR)\\pc"},
        {"rel/mac", "mac", "pc", "rel/pc"},
        {"", "mac", "pc", ""},
        {"/a/mac", "", "pc", "/a/mac"},
        {"/a/mac", "mac", "mac", "/a/mac"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplacePathPart(c.source, c.oldPart, c.newPart), c.expected) << qPrintable(c.source);
}

TEST_F(ProfileTest, PlatformDisplayNameFromTheHost)
{
    EXPECT_FALSE(GetPlatformDisplayName("Linux64").isEmpty());
    EXPECT_TRUE(GetPlatformDisplayName("linux64").isEmpty());
    EXPECT_TRUE(GetPlatformDisplayName("").isEmpty());
    // The name comes from the host's list of platforms: once only Win32 is known, Linux64 has no
    // display name any more.
    kx::setKnownPlatforms({"Win32"});
    EXPECT_TRUE(GetPlatformDisplayName("Linux64").isEmpty());
    // Without the host's services even the known Win32 gives an empty name instead of failing.
    kx::setIDEServicesAvailable(false);
    EXPECT_TRUE(GetPlatformDisplayName("Win32").isEmpty());
}

TEST(CredentialConversion, CopiesTheThreeFields)
{
    // The two flags are given different values, so that a mix-up between them would show.
    RAClientBase::TRACredential r;
    TOTARemoteProfileCredential2TRACredential({"file.txt", false, true}, r);
    EXPECT_EQ(r.PasswordOrPassFile, "file.txt");
    EXPECT_FALSE(r.IsPassword);
    EXPECT_TRUE(r.IsEncrypted);
}

} // namespace
