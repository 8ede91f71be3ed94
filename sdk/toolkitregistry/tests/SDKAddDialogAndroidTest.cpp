// "Add New..." for Android in the "Add a New SDK" dialog: the Android SDK
// wizard over fixture SDK, NDK and JDK trees, its answers copied into the
// new SDK, which is listed, chosen, and closes the dialog with OK.
#include "AndroidWizardTestSupport.h"

#include "../SelectProfilePlatformDlg.h"

#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/SimpleWizard.h"

using namespace wizardtest;
using SelectProfilePlatformDlg::TSelectProfilePlatformDialog;

namespace {

TEST_F(AndroidWizardTest, AddNewInTheAddSDKDialogRunsTheWizard)
{
    makeSDK(path("sdk"), true);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    // The first wizard page below is given only the SDK and NDK folders, so the JDK path expected
    // at the end has to come from elsewhere, and this variable names it.
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    TSelectProfilePlatformDialog d;
    d.FormShow();
    d.cbPlatforms->SelectPlatform("Android");
    ASSERT_EQ(d.SDKVersionsComboBox->count(), 1);
    // The single row is "Add New..." and is not chosen by itself. The index of -1 also matters
    // later: QComboBox signals only a real change, so choosing row 0 can start the wizard.
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), -1);

    kx::DialogAnswer a;
    // The scripted result is a cancel, so the mrOk expected from the dialog has to come from the
    // wizard's own FinishClick.
    a.result = mrCancel;
    a.onForm = [&](QWidget* form) {
        auto* f = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(f);
        auto* p1 = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
        ASSERT_TRUE(p1);
        p1->EdSKDBasePath->setText(path("sdk"));
        p1->EdNDKBasePath->setText(path("ndk"));
        f->NextClick();
        auto* p2 = dynamic_cast<TAndroidSDKWizardPage2*>(f->CurrentPage());
        ASSERT_TRUE(p2);
        // Finishing has to wait until the second page has settled.
        ASSERT_TRUE(waitFor([&] { return pageSettled(p2); }));
        f->FinishClick();
    };
    // The answer is queued first because the wizard runs inside the setCurrentIndex call.
    kx::DialogScript::push(a);
    d.SDKVersionsComboBox->setCurrentIndex(0);
    EXPECT_EQ(d.result(), mrOk);
    ASSERT_EQ(d.PSDKAndroid.size(), 1);
    const auto sdk = d.PSDKAndroid[0];
    EXPECT_EQ(Supports<IOTAPlatformSDKAndroid>(d.SelectedPlatformSDK()).get(), sdk.get());
    EXPECT_EQ(sdk->GetName(), "AndroidSDK25.2.5_32bit.sdk");
    EXPECT_EQ(sdk->GetDisplayName(), "Android SDK 25.2.5 32bit");
    EXPECT_EQ(sdk->GetJDKPath(), path("jdk"));
    EXPECT_EQ(sdk->GetNDKBasePath(), path("ndk"));
    EXPECT_EQ(sdk->GetSDKAdbPath(), path("sdk/platform-tools/adb"));
    EXPECT_TRUE(sdk->GetSDKApiLevel().endsWith("platforms/android-26")) << qPrintable(sdk->GetSDKApiLevel());
    EXPECT_FALSE(sdk->GetNDKApiPath().isEmpty());
    EXPECT_EQ(d.SDKVersionsComboBox->itemText(0), "Android SDK 25.2.5 32bit");
}

} // namespace
