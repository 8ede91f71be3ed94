// The service's lists: kinds by platform, the four AddPlatformSDK forms,
// platform groups, defaults, removal, group editing, lookups and the name
// rule.
#include "SDKTestSupport.h"

namespace {

// Fixture for the manager's lists. Each platform name has its own ordered list whose first entry
// is the default, and an SDK with a group text such as "OSX64;OSX32" is one object in several
// lists.
class PlatformSDKLists : public SDKTest {};

// Asks each created SDK for the interface expected for its platform. The entry "osx64" shows that
// the platform's case does not matter here.
TEST_F(PlatformSDKLists, BasicAddChoosesTheKindByPlatform)
{
    TPlatformSDKManager mgr(nullptr);
    struct Case {
        const char* platform;
        TGUID kind;
    } cases[] = {{"OSX32", IOTAPlatformSDKOSX::IID},        {"osx64", IOTAPlatformSDKOSX::IID},
                 {"iOSDevice32", IOTAPlatformSDKOSX::IID},  {"iOSDevice64", IOTAPlatformSDKOSX::IID},
                 {"iOSSimulator", IOTAPlatformSDKOSX::IID}, {"Linux64", IOTAPlatformSDKLinux::IID},
                 {"Android", IOTAPlatformSDKAndroid::IID},  {"Win32", IOTAPlatformSDKWin10::IID},
                 {"Win64", IOTAPlatformSDKWin10::IID}};
    for (const Case& c : cases) {
        const OTASDK sdk = mgr.AddPlatformSDK(c.platform, false);
        ASSERT_TRUE(sdk) << c.platform;
        void* out = nullptr;
        EXPECT_EQ(sdk->QueryInterface(c.kind, &out), S_OK) << c.platform;
        // A successful QueryInterface has added a reference, which must be given back or the SDK
        // would never be freed.
        if (out) static_cast<IInterface*>(out)->_Release();
    }
    // A platform without an SDK kind gives null, and no list entry is left behind.
    EXPECT_FALSE(mgr.AddPlatformSDK("Linux32", false));
    EXPECT_EQ(mgr.GetPlatformSDKCount("Linux32"), 0);
}

TEST_F(PlatformSDKLists, DescribedGroupSDKIsOneCopyInEveryList)
{
    TPlatformSDKManager mgr(nullptr);
    QStringList added;
    EventHook hook(TPlatformSDKManager::Events().PlatformSDKAdded, [&](const OTASDK& s) { added << s->GetName(); });
    const OTASDK mine = described("MacOSX10.15", "OSX64;OSX32");
    const OTASDK r = mgr.AddPlatformSDK(mine);
    ASSERT_TRUE(r);
    EXPECT_FALSE(SameSDK(r.get(), mine.get())); // the caller's object is copied
    EXPECT_TRUE(SameSDK(mgr.GetPlatformSDK("OSX64", 0).get(), mgr.GetPlatformSDK("OSX32", 0).get()));
    EXPECT_EQ(r->GetPlatformName(), "OSX64;OSX32");
    // The event is raised once for each list the SDK enters, so a group of two gives the same name
    // twice. Handlers must not count events as SDKs.
    EXPECT_EQ(added, (QStringList{"MacOSX10.15", "MacOSX10.15"}));
    // Adding it again inserts nothing twice (mended: one entry per list).
    mgr.AddPlatformSDK(mine);
    EXPECT_EQ(mgr.GetPlatformSDKCount("OSX64"), 1);
    EXPECT_EQ(mgr.GetPlatformSDKCount("OSX32"), 1);
}

TEST_F(PlatformSDKLists, OldestFormSetsPathsAfterTheFrameworkRoot)
{
    TPlatformSDKManager mgr(nullptr);
    // Both a framework root and a framework path are given. The path wins: the root becomes the
    // cache folder plus the path, and "/given;" is lost.
    const OTASDK a =
        mgr.AddPlatformSDK("A", "A", "10.15", "19A583", "11A420a", "OSX64", "/cache/A", "/given;",
                           {item("/System/Library/Frameworks", "AppKit", rpptFramework)}, "/remote", false);
    // Without paths nothing is recalculated, so "/given;" stays. The final true makes this SDK the
    // default.
    const OTASDK b = mgr.AddPlatformSDK("B", "B", "10.14", "", "", "OSX64", "/cache/B", "/given;", {}, "", true);
    const auto osxA = Supports<IOTAPlatformSDKOSX>(a);
    ASSERT_TRUE(osxA);
    EXPECT_EQ(osxA->GetFrameworkRoot(), "/cache/A\\System\\Library\\Frameworks;");
    EXPECT_EQ(osxA->GetRemotePath(), "/remote");
    EXPECT_EQ(Supports<IOTAPlatformSDKOSX>(b)->GetFrameworkRoot(), "/given;");
    // B was added last but comes first, because a default SDK is put at the head of its list.
    EXPECT_EQ(names(mgr, "OSX64"), (QStringList{"B", "A"}));
}

// The store of the Part's example: A in OSX64;OSX32, B in OSX64 (default).
class PlatformSDKGroups : public PlatformSDKLists {
protected:
    void SetUp() override
    {
        PlatformSDKLists::SetUp();
        mgr = IPtr<TPlatformSDKManager>(new TPlatformSDKManager(nullptr));
        // B has to be added before A: the lists keep the order of adding, and the tests rely on B
        // being first in OSX64.
        b = mgr->AddPlatformSDK(described("B", "OSX64"));
        a = mgr->AddPlatformSDK(described("A", "OSX64;OSX32"));
    }
    IPtr<TPlatformSDKManager> mgr;
    OTASDK a, b;
};

TEST_F(PlatformSDKGroups, DefaultsPerGroupPlatform)
{
    EXPECT_EQ(names(*mgr, "OSX64"), (QStringList{"B", "A"}));
    EXPECT_EQ(names(*mgr, "OSX32"), QStringList{"A"});
    mgr->SetAsDefaultForPlatform(a); // the group text is no key: nothing
    EXPECT_EQ(names(*mgr, "OSX64"), (QStringList{"B", "A"}));
    // With a platform given, only that platform's list is reordered. A moves ahead of B in OSX64.
    mgr->SetAsDefaultForPlatform(a, "OSX64");
    EXPECT_EQ(names(*mgr, "OSX64"), (QStringList{"A", "B"}));
    EXPECT_EQ(names(*mgr, "OSX32"), QStringList{"A"});
}

// A group SDK has to be removed platform by platform. Its text shrinks from "OSX64;OSX32" to
// "OSX64" on the way.
TEST_F(PlatformSDKGroups, RemoveFromOneGroupPlatformThenTheOther)
{
    int removed = 0;
    EventHook hook(TPlatformSDKManager::Events().PlatformSDKRemoved, [&](const OTASDK&) { ++removed; });
    // The form without a platform does not touch a group SDK and raises no event.
    mgr->RemovePlatformSDK(a); // a group SDK: nothing
    EXPECT_EQ(removed, 0);
    mgr->RemovePlatformSDK(a, "OSX32");
    EXPECT_EQ(a->GetPlatformName(), "OSX64");
    EXPECT_EQ(mgr->GetPlatformSDKCount("OSX32"), 0);
    EXPECT_EQ(removed, 1);
    mgr->RemovePlatformSDK(a, "OSX64");
    // The last platform stays in the text although the SDK is no longer in that list, so the text
    // alone does not prove that an SDK is registered.
    EXPECT_EQ(a->GetPlatformName(), "OSX64");
    EXPECT_EQ(names(*mgr, "OSX64"), QStringList{"B"});
}

TEST_F(PlatformSDKGroups, GroupEditingTexts)
{
    mgr->SetPlatformNameToSDK(a, "osx32"); // already there (any case)
    // The text is compared part by part without regard to case, so nothing is appended.
    EXPECT_EQ(a->GetPlatformName(), "OSX64;OSX32");
    mgr->SetPlatformNameToSDK(a, "OSX32;x"); // not a part: appended
    EXPECT_EQ(a->GetPlatformName(), "OSX64;OSX32;OSX32;x");
    a->SetPlatformName("OSX64;OSX32;OSX64");
    // Only one of the two matches is removed. The new text is returned, and the SDK keeps its own,
    // as the next line's three parts show.
    EXPECT_EQ(mgr->RemovePlatformName(a, "osx64"), "OSX64;OSX32"); // the last one found
    EXPECT_EQ(mgr->RemovePlatformName(a, ""), "OSX64;OSX32;OSX64");
    a->SetPlatformName("");
    mgr->SetPlatformNameToSDK(a, "OSX64");
    // Appending to an empty text leaves a leading semicolon, which means an empty first part.
    EXPECT_EQ(a->GetPlatformName(), ";OSX64");
}

TEST_F(PlatformSDKGroups, Lookups)
{
    // Names are found in any case: "a" finds "A".
    EXPECT_TRUE(SameSDK(mgr->GetPlatformSDK("a").get(), a.get()));
    EXPECT_FALSE(mgr->GetPlatformSDK("C"));
    EXPECT_FALSE(mgr->GetPlatformSDK("OSX64", -1));
    // The list holds two SDKs, so 1 is the last valid index. An index outside the list gives null,
    // as does an unknown platform.
    EXPECT_FALSE(mgr->GetPlatformSDK("OSX64", 2));
    EXPECT_FALSE(mgr->GetPlatformSDK("Nowhere", 0));
    const OTASDK ios = mgr->AddPlatformSDK(described("iPhone", "iOSDevice64"));
    ios->SetVersion("13.2");
    // The QString argument selects the lookup by version; a plain number would be taken as an
    // index.
    EXPECT_TRUE(mgr->GetPlatformSDK("iOSDevice64", QString("13.2")));
    EXPECT_FALSE(mgr->GetPlatformSDK("OSX64", QString("13.2")));
    // A different object with the name "b" finds the registered B, so this form compares names and
    // not pointers.
    EXPECT_TRUE(mgr->GetPlatformSDK(described("b", "OSX64"), "OSX64"));
    EXPECT_FALSE(mgr->GetPlatformSDK(OTASDK(), "OSX64"));
    EXPECT_TRUE(mgr->PlatformNameExists("OSX64;OSX32", "osx32"));
    // Whole parts are compared: "OSX" is merely the beginning of both names and does not count.
    EXPECT_FALSE(mgr->PlatformNameExists("OSX64;OSX32", "OSX"));
    EXPECT_TRUE(TPlatformSDKManager::HasGroupPlatforms("OSX64;OSX32"));
    // Empty parts are kept, so the positions in the result match those in the text.
    EXPECT_EQ(TPlatformSDKManager::GetGroupPlatformName("A;;B"), (QStringList{"A", "", "B"}));
    EXPECT_EQ(TPlatformSDKManager::InvertBackSlash("a/b\\c/"), "a\\b\\c\\");
}

// The message starts as "unchanged" to show that a valid name leaves the argument alone. "TAKEN"
// clashes with "Taken", and the message repeats the spelling that was asked for.
TEST_F(PlatformSDKLists, NameRule)
{
    TPlatformSDKManager mgr(nullptr);
    mgr.AddPlatformSDK(described("Taken", "Android"));
    struct Case {
        QString name;
        TPlatformSDKValidationError expected;
        QString message;
    } cases[] = {
        {"", psveBadFileName, "SDK name cannot be blank"},
        {"a/b", psveBadFileName, "'a/b' is not a valid SDK name.  A SDK name must be a valid filename"},
        {"a?b", psveBadFileName, "'a?b' is not a valid SDK name.  A SDK name must be a valid filename"},
        {"TAKEN", psveDuplicate, "A SDK TAKEN already exists"},
        {"Fine 1.0", psveNone, "unchanged"},
    };
    for (const Case& c : cases) {
        QString message = "unchanged";
        EXPECT_EQ(mgr.InternalValidatePlatformSDKName(c.name, message), c.expected) << qPrintable(c.name);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(PlatformSDKLists, HelpContextPerPlatform)
{
    EXPECT_EQ(TPlatformSDKManager::GetHelpContextIdFromPlatform("OSX32"), 16313);
    EXPECT_EQ(TPlatformSDKManager::GetHelpContextIdFromPlatform("OSX64"), 16313);
    EXPECT_EQ(TPlatformSDKManager::GetHelpContextIdFromPlatform("iOSSimulator"), 16314);
    EXPECT_EQ(TPlatformSDKManager::GetHelpContextIdFromPlatform("iOSDevice64"), 16315);
    EXPECT_EQ(TPlatformSDKManager::GetHelpContextIdFromPlatform("Android"), 16312);
    // This lookup does respect case, unlike AddPlatformSDK. "osx64" is not recognised and gets
    // 16312, the same number as Android, instead of 16313.
    EXPECT_EQ(TPlatformSDKManager::GetHelpContextIdFromPlatform("osx64"), 16312);
}

} // namespace
