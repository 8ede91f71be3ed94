// The options frames of Android and Windows 10 SDKs: change handlers and
// their tests, the copy from and to the SDK object, the SDK object's own
// check, the save-anyway question, disabled entries and their dialogs.
#include "AndroidWizardTestSupport.h"

#include "../FrameWinSDKDetails.h"
#include "../SDKAndroidOptionsDirsFrame.h"

#include <QFocusEvent>
#include <QLabel>
#include <QTabWidget>

using namespace wizardtest;
using FrameWinSDKDetails::TFrmWinSDKDetails;
using SDKAndroidOptionsDirsFrame::TSDKAndroidOptionsFrame;

namespace {

// The fixture adds one builder to the wizard fixture: an Android SDK object in which every path
// points into trees made under the test folder. Tests start from that complete object and spoil
// one entry at a time, so a failed check can be traced to the entry that was changed.
class SDKOptionsFramesTest : public AndroidWizardTest {
protected:
    // A complete Android SDK object over fixture trees.
    IPtr<IOTAPlatformSDKAndroid> validAndroid()
    {
        makeSDK(path("sdk"), true);
        // The API level entry is accepted by the android.jar inside its folder, so the jar has to
        // exist before the object counts as complete.
        touch(path("sdk/platforms/android-26/android.jar"));
        makeNDK(path("ndk"));
        makeJDK(path("jdk"));
        const IPtr<IOTAPlatformSDKAndroid> a =
            Supports<IOTAPlatformSDKAndroid>((new TPlatformSDKAndroid)->CommonView());
        const QString bin = path("ndk/toolchains/arm-linux-androideabi-4.9/prebuilt/linux-x86_64/bin/");
        a->SetSystemRoot(path("sdk"));
        a->SetSDKZipAlignPath(path("sdk/tools/zipalign"));
        a->SetSDKAndroidPath(path("sdk/tools/android"));
        a->SetSDKAdbPath(path("sdk/platform-tools/adb"));
        a->SetSDKAaptPath(path("sdk/platform-tools/aapt"));
        // The API level is stored as the platform folder's path, not as the number 26.
        a->SetSDKApiLevel(path("sdk/platforms/android-26"));
        a->SetNDKBasePath(path("ndk"));
        a->SetNDKArmLinuxAndroidFile(bin + "arm-linux-androideabi-ld");
        a->SetNDKArmLinuxAndroidStripFile(bin + "arm-linux-androideabi-strip");
        a->SetNDKApiPath(path("ndk/platforms/android-19"));
        a->SetNDKGdbServerPath(path("ndk/prebuilt/android-arm/gdbserver/gdbserver"));
        a->SetJDKKeyToolPath(path("jdk/bin/keytool"));
        a->SetJDKJarsignerPath(path("jdk/bin/jarsigner"));
        // Two folders joined with a semicolon. The 4.8 inside the second one is what the frame's
        // GetData later reports as the STL version, so changing this path changes that expectation
        // too.
        a->SetOrnithNDKLibraryPath(path("ndk/platforms/android-19/arch-arm/usr/lib") + ";"
                                   + path("ndk/sources/cxx-stl/gnu-libstdc++/4.8/libs/armeabi-v7a"));
        a->SetCorvaneNDKLibraryPath(path("ndk/platforms/android-19/arch-arm/usr/lib"));
        return a;
    }
};

// Rows for the same edit mostly go from a bad text to a good one, so the test sees the mark being
// set and also being taken away again.
TEST_F(SDKOptionsFramesTest, AndroidEntriesAreMarkedByTheirOwnTests)
{
    makeSDK(path("sdk"), true);
    // An existing but empty folder. It fails as SDK base and as API level, yet passes as NDK base,
    // where existence of the folder is enough.
    QDir().mkpath(path("bare"));
    // This tree holds only android.jar: it passes as API level and fails as NDK API, which shows
    // that each entry runs its own test.
    touch(path("api/android.jar"));
    touch(path("ndkapi/arch-arm/usr/lib/libandroid.so"));
    TSDKAndroidOptionsFrame f;
    // Created empty: every entry but the library paths is marked.
    EXPECT_TRUE(f.WarningShown(f.ZipAlignEdit));
    EXPECT_TRUE(f.WarningShown(f.SDKBasePathEdit));
    EXPECT_FALSE(f.WarningShown(f.OrnithNDKLibraryPathEdit));
    EXPECT_EQ(f.SDKCategories->currentWidget(), f.pnSDK);
    struct Case {
        QLineEdit* edit;
        QString text;
        bool warned;
    };
    const Case cases[] = {
        {f.SDKBasePathEdit, path("bare"), true}, // no tools/source.properties
        {f.SDKBasePathEdit, path("sdk"), false},
        {f.SDKApiLevelEdit, path("bare"), true}, // no android.jar
        {f.SDKApiLevelEdit, path("api"), false},
        {f.NDKApiEdit, path("api"), true}, // no arch-arm/usr/lib/libandroid.so
        {f.NDKApiEdit, path("ndkapi"), false},
        {f.AdbLocationEdit, "   ", true},
        {f.AdbLocationEdit, path("bare"), true}, // a folder is no tool
        {f.AdbLocationEdit, path("sdk/platform-tools/adb"), false},
        {f.NDKBasePathEdit, path("missing"), true},
        {f.NDKBasePathEdit, path("bare"), false},
        {f.CorvaneNDKLibraryPathEdit, path("missing"), false},
    };
    for (const Case& c : cases) {
        // QLineEdit emits textChanged for setText as well as for typing, so the mark can be
        // checked right away, without moving the focus.
        c.edit->setText(c.text);
        EXPECT_EQ(f.WarningShown(c.edit), c.warned) << qPrintable(c.text);
    }
    // The last adb row was valid, so the mark is hidden by now; the tooltip keeps its message all
    // the same.
    EXPECT_EQ(f.WarningOf(f.AdbLocationEdit).WarningImage->toolTip(),
              "Cannot locate adb.exe in this path, please, check your selection. Do you want to save your changes "
              "anyway?");
}

TEST_F(SDKOptionsFramesTest, AndroidDataGoesBothWaysAndTheSTLVersionComesFromThePascalPath)
{
    const IPtr<IOTAPlatformSDKAndroid> a = validAndroid();
    EXPECT_TRUE(TSDKAndroidOptionsFrame::HasValidate(a));
    TSDKAndroidOptionsFrame f;
    f.SetData(a);
    EXPECT_EQ(f.SDKBasePathEdit->text(), path("sdk"));
    EXPECT_EQ(f.NDKGdbServerEdit->text(), a->GetNDKGdbServerPath());
    for (QLineEdit* e : f.findChildren<QLineEdit*>()) EXPECT_FALSE(f.WarningShown(e)) << qPrintable(e->text());
    // With valid data this frame returns false without asking. Cancel on the save-anyway question
    // gives false too, and only OK gives true. The Windows 10 frame differs: it returns true for
    // valid data.
    EXPECT_FALSE(f.UpdateProperties());
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    const IPtr<IOTAPlatformSDKAndroid> b = Supports<IOTAPlatformSDKAndroid>((new TPlatformSDKAndroid)->CommonView());
    // GetData copies the text as it stands. Blanks are trimmed when the edit loses the focus,
    // which does not happen here, so they reach the SDK object.
    f.JarsignerEdit->setText("  /typed/as/is ");
    f.GetData(b);
    EXPECT_EQ(b->GetSystemRoot(), path("sdk"));
    EXPECT_EQ(b->GetSDKApiLevel(), a->GetSDKApiLevel());
    EXPECT_EQ(b->GetOrnithNDKLibraryPath(), a->GetOrnithNDKLibraryPath());
    EXPECT_EQ(b->GetJDKJarsignerPath(), "  /typed/as/is ");
    // Taken from the library path: ".../gnu-libstdc++/4.8/libs/armeabi-v7a" yields "4.8".
    EXPECT_EQ(b->GetGnuSTLVersion(), "4.8");
    // The same object is filled again, now without a gnu-libstdc++ folder in the path: the earlier
    // "4.8" must be cleared, not left behind.
    f.OrnithNDKLibraryPathEdit->setText(path("ndk/platforms/android-19/arch-arm/usr/lib"));
    f.GetData(b);
    EXPECT_EQ(b->GetGnuSTLVersion(), QString());

    // Another kind of SDK is ignored both ways.
    const OTASDK win = (new TPlatformSDKWin10)->CommonView();
    f.SetData(win);
    EXPECT_EQ(f.SDKBasePathEdit->text(), path("sdk"));
    f.GetData(win);
}

TEST_F(SDKOptionsFramesTest, AndroidObjectCheckFailsOnEachMissingPiece)
{
    using Setter = void (IOTAPlatformSDKAndroid::*)(const QString&);
    // Each row pairs a label for the failure message with the setter that spoils one piece, so a
    // single loop body serves them all.
    const std::pair<const char*, Setter> pieces[] = {
        {"zipalign", &IOTAPlatformSDKAndroid::SetSDKZipAlignPath},
        {"android", &IOTAPlatformSDKAndroid::SetSDKAndroidPath},
        {"api level", &IOTAPlatformSDKAndroid::SetSDKApiLevel},
        {"system root", &IOTAPlatformSDKAndroid::SetSystemRoot},
        {"ndk api", &IOTAPlatformSDKAndroid::SetNDKApiPath},
        {"strip", &IOTAPlatformSDKAndroid::SetNDKArmLinuxAndroidStripFile},
        {"keytool", &IOTAPlatformSDKAndroid::SetJDKKeyToolPath},
        {"ndk root", &IOTAPlatformSDKAndroid::SetNDKBasePath},
    };
    const IPtr<IOTAPlatformSDKAndroid> a = validAndroid();
    for (const auto& [what, setter] : pieces) {
        // A fresh object per round is essential: with a shared one, the piece spoiled first would
        // keep the check failing and hide a piece that is not tested.
        const IPtr<IOTAPlatformSDKAndroid> b =
            Supports<IOTAPlatformSDKAndroid>((new TPlatformSDKAndroid)->CommonView());
        b->Assign(a);
        // Shows that Assign carried over everything the check needs; otherwise the failure
        // expected below could come from an incomplete copy.
        ASSERT_TRUE(TSDKAndroidOptionsFrame::HasValidate(b)) << what;
        ((*b).*setter)(path("missing"));
        EXPECT_FALSE(TSDKAndroidOptionsFrame::HasValidate(b)) << what;
    }
    // The library paths are not part of it.
    a->SetOrnithNDKLibraryPath(path("missing"));
    // The source object itself is changed here, which is possible only after the loop has finished
    // copying from it.
    EXPECT_TRUE(TSDKAndroidOptionsFrame::HasValidate(a));
}

TEST_F(SDKOptionsFramesTest, AndroidSaveAnywayPointsAtTheFirstInvalidEntry)
{
    const IPtr<IOTAPlatformSDKAndroid> a = validAndroid();
    TSDKAndroidOptionsFrame f;
    f.SetData(a);
    // The folder exists but has no arch-arm/usr/lib/libandroid.so, so this is the one invalid
    // entry, and it lies on another page than the SDK page the frame starts on.
    f.NDKApiEdit->setText(path("sdk"));
    for (const TModalResult answer : {mrOk, mrCancel}) {
        // Clearing the record first makes the count of one below apply to this round alone.
        kx::DialogScript::clearAsked();
        kx::DialogScript::push(answer);
        EXPECT_EQ(f.UpdateProperties(), answer == mrOk);
        EXPECT_EQ(f.SDKCategories->currentWidget(), f.pnNDK);
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_EQ(kx::DialogScript::asked()[0].text,
                  "Cannot locate NDK API in this path, please, check your selection. Do you want to save your changes "
                  "anyway?");
        EXPECT_EQ(kx::DialogScript::asked()[0].type, mtWarning);
    }
}

TEST_F(SDKOptionsFramesTest, AndroidDisabledEntriesStillOpenTheirDialogsAndLeavingTrims)
{
    TSDKAndroidOptionsFrame f;
    // Disabling reaches the edits but not their search buttons. The Windows 10 frame disables
    // both.
    f.EnableUI(false);
    EXPECT_FALSE(f.EnabledUI());
    EXPECT_FALSE(f.KeyToolEdit->isEnabled());
    QPushButton* button = f.WarningOf(f.KeyToolEdit).SearchButton;
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    // The answer is queued before the click, because the click runs the dialog to its end before
    // it returns.
    kx::DialogScript::pushText("/chosen/keytool");
    button->click();
    EXPECT_EQ(f.KeyToolEdit->text(), "/chosen/keytool");
    kx::DialogScript::pushText("/folder");
    f.WarningOf(f.NDKBasePathEdit).SearchButton->click();
    kx::DialogScript::pushText("/a;/b");
    f.WarningOf(f.OrnithNDKLibraryPathEdit).SearchButton->click();
    EXPECT_EQ(f.NDKBasePathEdit->text(), "/folder");
    EXPECT_EQ(f.OrnithNDKLibraryPathEdit->text(), "/a;/b");
    // The records follow the order of the clicks: a file dialog for the tool, a folder choice for
    // the NDK base, and a folder list for the library path.
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::OpenFile);
    EXPECT_EQ(asked[0].caption, "KeyTool.exe");
    EXPECT_EQ(asked[1].caption, "Select NDK Base path path");
    EXPECT_EQ(asked[2].kind, kx::DialogKind::DirList);
    f.EnableUI(true);
    f.AaptEdit->setText("  /x  ");
    QFocusEvent out(QEvent::FocusOut);
    // The focus event is sent straight to the edit, so no shown window is needed, and "  /x  " has
    // become "/x" when sendEvent returns.
    QCoreApplication::sendEvent(f.AaptEdit, &out);
    EXPECT_EQ(f.AaptEdit->text(), "/x");
    EXPECT_TRUE(f.WarningShown(f.AaptEdit));
}

// ---- Windows 10 -----------------------------------------------------------------------------

TEST_F(SDKOptionsFramesTest, Win10FrameValidatesInItsOrderAndAsksForTheFirstMissingTool)
{
    for (const char* t : {"makeappx.exe", "signtool.exe", "makecert.exe", "pvk2pfx.exe"})
        touch(path(QString("bin/") + t));
    const IPtr<IOTAPlatformSDKWin10> sdk = Supports<IOTAPlatformSDKWin10>((new TPlatformSDKWin10)->CommonView());
    sdk->SetMakeAppx(path("bin/makeappx.exe"));
    sdk->SetSignTool(path("bin/signtool.exe"));
    sdk->SetMakeCert(path("bin/makecert.exe"));
    sdk->SetPvk2pfx(path("bin/pvk2pfx.exe"));
    EXPECT_TRUE(TFrmWinSDKDetails::HasValidate(sdk));
    TFrmWinSDKDetails f;
    int changes = 0;
    f.OnPathChanged = [&](QObject*) { ++changes; };
    f.SetData(sdk);
    EXPECT_TRUE(f.IsDataValid());
    EXPECT_TRUE(f.UpdateProperties());
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // Filling the frame may have counted changes already; from zero, the two edits below must give
    // exactly two.
    changes = 0;
    f.SignToolEdit->setText(path("missing/signtool.exe"));
    f.Pvk2PfxEdit->setText(path("bin")); // a folder is no tool
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(f.IsDataValid());
    // isHidden reads the widget's own state. isVisible would be false for every image here, since
    // the frame is never shown.
    EXPECT_FALSE(f.EditsList()[2].Img->isHidden());
    EXPECT_TRUE(f.EditsList()[0].Img->isHidden());
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(f.UpdateProperties());
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    // Two tools are missing but only one question is asked. It follows the order of EditsList, not
    // of the edits: Pvk2Pfx at index 2 comes before SignTool at index 3, although SignTool was
    // changed first.
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              "Cannot locate Pvk2Pfx.exe in this path, please, check your selection. Do you want to save your changes "
              "anyway?");
    kx::DialogScript::push(mrOk);
    // OK accepts the data without making it valid, so the missing path is then copied into the SDK
    // object and the object's own check fails.
    EXPECT_TRUE(f.UpdateProperties());
    f.GetData(sdk);
    EXPECT_EQ(sdk->GetSignTool(), path("missing/signtool.exe"));
    EXPECT_FALSE(TFrmWinSDKDetails::HasValidate(sdk));
    // An SDK of another kind gives a plain false.
    EXPECT_FALSE(TFrmWinSDKDetails::HasValidate((new TPlatformSDKAndroid)->CommonView()));
    // Browse: the edit's file name and folder; a choice replaces the text.
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText(path("bin/signtool.exe"));
    // The edit still holds "missing/signtool.exe", from which the dialog is offered the bare file
    // name "signtool.exe".
    f.EditsList()[3].SelBtn->click();
    EXPECT_EQ(f.SignToolEdit->text(), path("bin/signtool.exe"));
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, "Select SignTool.exe file location");
    EXPECT_EQ(kx::DialogScript::asked()[0].value, "signtool.exe");
    f.EnableUI(false);
    EXPECT_FALSE(f.MakeAppxEdit->isEnabled());
    EXPECT_FALSE(f.EditsList()[0].SelBtn->isEnabled());
}

} // namespace
