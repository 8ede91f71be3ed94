// The SDK objects: setters that signal before they store, update brackets,
// the two views of one object, Assign per kind and the macOS framework
// root.
#include "SDKTestSupport.h"

namespace {

struct Recorder {
    QStringList seen; // the name at each callback
    TSDKChangedEvent callback()
    {
        return [this](TPlatformSDK* s) { seen << s->GetName(); };
    }
};

TEST(PlatformSDKObjects, SetterSignalsBeforeStoring)
{
    Recorder rec;
    const IPtr<IOTAPlatformSDKOSX> sdk(new TPlatformSDKOSX(rec.callback()));
    sdk->SetName("MacOSX");
    sdk->SetName("MacOSX"); // same text: nothing
    sdk->SetName("macosx"); // other letter case: a change
    EXPECT_EQ(rec.seen, (QStringList{"", "MacOSX"}));
    EXPECT_EQ(sdk->GetName(), "macosx");
}

TEST(PlatformSDKObjects, NestedBracketsCallBackOnceAtTheOutermostEnd)
{
    Recorder rec;
    const IPtr<IOTAPlatformSDKWin10> sdk(new TPlatformSDKWin10(rec.callback()));
    sdk->BeginUpdate();
    sdk->SetName("a");
    sdk->BeginUpdate();
    sdk->SetVersion("1");
    sdk->EndUpdate();
    EXPECT_TRUE(rec.seen.isEmpty());
    sdk->SetMakeAppx("makeappx");
    sdk->EndUpdate();
    EXPECT_EQ(rec.seen, QStringList{"a"}); // all values stored when it runs
    sdk->BeginUpdate();
    sdk->EndUpdate();
    EXPECT_EQ(rec.seen.size(), 1); // a bracket without a change is silent
}

TEST(PlatformSDKObjects, CommonViewIsInertKindViewIsNot)
{
    const IPtr<IOTAPlatformSDKOSX> osx(new TPlatformSDKOSX);
    TOTARemoteProfilePathArray items{SDKTest::item("/usr/include", "*", rpptInclude)};
    osx->SetPaths(items);
    osx->SetRemotePath("/Applications/Xcode.app/SDKs/MacOSX.sdk");
    const OTASDK common = Supports<IOTAPlatformSDK>(osx);
    ASSERT_TRUE(common);
    EXPECT_TRUE(common->GetPaths().isEmpty());
    EXPECT_TRUE(common->GetRemotePath().isEmpty());
    common->SetBuildVersion("19A583"); // ignored
    EXPECT_TRUE(osx->GetBuildVersion().isEmpty());
    // Back to the kind from the common view, and the same object.
    const auto again = Supports<IOTAPlatformSDKOSX>(common);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetPaths().size(), 1);
    EXPECT_TRUE(SameSDK(again.get(), common.get()));
    EXPECT_EQ(Supports<IInterface>(osx).get(), static_cast<IInterface*>(common.get()));
    // The older common id answers the same view; other kinds are not answered.
    EXPECT_EQ(static_cast<void*>(Supports<IOTAPlatformSDK180>(osx).get()), static_cast<void*>(common.get()));
    EXPECT_FALSE(Supports<IOTAPlatformSDKLinux>(common));
    // Linux: only the paths are its own.
    const IPtr<IOTAPlatformSDKLinux> lx(new TPlatformSDKLinux);
    lx->SetPaths(items);
    lx->SetRemotePath("ignored");
    EXPECT_EQ(lx->GetPaths().size(), 1);
    EXPECT_TRUE(lx->GetRemotePath().isEmpty());
    EXPECT_TRUE(Supports<IOTAPlatformSDK>(lx)->GetPaths().isEmpty());
}

TEST(PlatformSDKObjects, FrameworkRootFromFrameworkItems)
{
    const IPtr<IOTAPlatformSDKOSX> sdk(new TPlatformSDKOSX);
    sdk->SetSystemRoot("$(KPXPLATFORMSDKSDIR)\\MacOSX10.15.sdk");
    sdk->SetPaths({SDKTest::item("/System/Library/Frameworks", "Foundation", rpptFramework),
                   SDKTest::item("/System/Library/Frameworks", "AppKit", rpptFramework),
                   SDKTest::item("/usr/include", "*", rpptInclude)});
    EXPECT_EQ(sdk->GetFrameworkRoot(), "$(KPXPLATFORMSDKSDIR)\\MacOSX10.15.sdk\\System\\Library\\Frameworks;");
    // No framework item: the root set before stays.
    sdk->SetPaths({SDKTest::item("/usr/lib", "*", rpptLibrary)});
    EXPECT_EQ(sdk->GetFrameworkRoot(), "$(KPXPLATFORMSDKSDIR)\\MacOSX10.15.sdk\\System\\Library\\Frameworks;");
    // The very list already stored changes nothing.
    Recorder rec;
    const IPtr<IOTAPlatformSDKOSX> watched(new TPlatformSDKOSX(rec.callback()));
    watched->SetPaths({SDKTest::item("/usr/lib", "*", rpptLibrary)});
    const int before = rec.seen.size();
    watched->SetPaths(watched->GetPaths());
    EXPECT_EQ(rec.seen.size(), before);
}

TEST(PlatformSDKObjects, AssignPerKind)
{
    const IPtr<IOTAPlatformSDKAndroid> src(new TPlatformSDKAndroid);
    src->SetName("droid");
    src->SetPlatformName("Android");
    src->SetIsDefault(true);
    src->SetSDKApiLevel("/opt/android/platforms/android-33/");
    src->SetJDKKeyToolPath("/usr/bin/keytool");
    src->SetGnuSTLVersion("4.9");
    const IPtr<IOTAPlatformSDKAndroid> dst(new TPlatformSDKAndroid);
    // Through the common view: the class's Assign runs all the same.
    Supports<IOTAPlatformSDK>(dst)->Assign(Supports<IOTAPlatformSDK>(src));
    EXPECT_EQ(dst->GetName(), "droid");
    EXPECT_TRUE(dst->GetIsDefault());
    EXPECT_EQ(dst->GetSDKApiLevel(), "/opt/android/platforms/android-33/");
    EXPECT_EQ(dst->GetJDKKeyToolPath(), "/usr/bin/keytool");
    EXPECT_EQ(dst->GetGnuSTLVersion(), "4.9");

    // Windows 10: the five tools without a change callback.
    Recorder rec;
    const IPtr<IOTAPlatformSDKWin10> w(new TPlatformSDKWin10);
    w->SetMakeAppx("makeappx");
    w->SetSignTool("signtool");
    const IPtr<IOTAPlatformSDKWin10> target(new TPlatformSDKWin10(rec.callback()));
    target->Assign(Supports<IOTAPlatformSDK180>(w));
    EXPECT_TRUE(rec.seen.isEmpty());
    EXPECT_EQ(target->GetMakeAppx(), "makeappx");
    EXPECT_EQ(target->GetSignTool(), "signtool");

    // macOS: the source's framework root replaces the rebuilt one.
    const IPtr<IOTAPlatformSDKOSX> mac(new TPlatformSDKOSX);
    mac->SetPaths({SDKTest::item("/System/Library/Frameworks", "AppKit", rpptFramework)});
    mac->SetFrameworkRoot("/given;");
    mac->SetXCodeBuildVersion("11A420a");
    const IPtr<IOTAPlatformSDKOSX> copy(new TPlatformSDKOSX);
    copy->Assign(Supports<IOTAPlatformSDK180>(mac));
    EXPECT_EQ(copy->GetFrameworkRoot(), "/given;");
    EXPECT_EQ(copy->GetXCodeBuildVersion(), "11A420a");
    EXPECT_EQ(copy->GetPaths().size(), 1);
}

} // namespace
