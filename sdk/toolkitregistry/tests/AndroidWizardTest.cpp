// The Android SDK wizard: page 1's root checks, page 2's defaults, searches
// (fixture trees, Debian's Android SDK and JDK), the target listing through
// the local agent, cancel and close while threads run, and the update hook.
#include "AndroidWizardTestSupport.h"

#include "rtl/Paths.h"

#include <QLabel>

using namespace wizardtest;

namespace {

// Used by one test only, which skips itself where the packages are not installed.
const QString kDebianSDK = QStringLiteral("/usr/lib/android-sdk");
const QString kDebianJDK = QStringLiteral("/usr/lib/jvm/java-17-openjdk-amd64");

// Queues the steps for the next wizard that opens; they run while its form is up, so this must be
// called before the wizard is started. The steps may capture a test's locals by reference because
// the run ends before the test does.
void scriptWizard(std::function<void(TSimpleWizardForm*)> steps)
{
    kx::DialogAnswer a;
    a.onForm = [steps = std::move(steps)](QWidget* form) {
        // A dialog of another type gives null here; the test then fails with a message instead of
        // using a wrong pointer.
        auto* f = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(f);
        steps(f);
    };
    // This does not overrule the steps: a script that ends with FinishClick still gives a
    // completed run.
    a.result = mrCancel;
    kx::DialogScript::push(a);
}

} // namespace

TEST_F(AndroidWizardTest, PageOneRunsAllThreeChecksAndEnablesNextOnlyWhenAllPass)
{
    makeSDK(path("sdk"), true);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    touch(path("afile"));
    // An existing folder without the files that mark an SDK or an NDK, to show that being a folder
    // is not enough.
    QDir().mkpath(path("bare"));
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    struct Case {
        const char* what;
        QString sdk, ndk, java;
        bool sdkOk, ndkOk, javaOk;
    };
    // The last row is the one where the checks disagree, so it shows that each root has a warning
    // of its own and that one good root does not enable Next.
    const Case cases[] = {
        {"all valid", path("sdk"), path("ndk"), path("jdk"), true, true, true},
        {"missing roots", path("none"), path("none"), path("none"), false, false, false},
        {"files", path("afile"), path("afile"), path("afile"), false, false, false},
        {"blanks", "   ", "  ", " ", false, false, false},
        {"no version file, no init.mk", path("bare"), path("bare"), path("jdk"), false, false, true},
    };
    // Held here and not created by the run, because the steps below change it and its state is
    // read after Run returned.
    IPtr<TAndroidPlatformSDKWizard> w(new TAndroidPlatformSDKWizard);
    scriptWizard([&](TSimpleWizardForm* f) {
        auto* p = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
        ASSERT_TRUE(p);
        EXPECT_EQ(f->windowTitle(), "Create a new Android SDK");
        EXPECT_EQ(f->TitleLabel->text(), "Setting Android Development Kit (SDK)");
        EXPECT_TRUE(f->DescriptionLabel->text().startsWith("Android SDK is required"));
        // The Java root comes from the JDK lookup.
        EXPECT_EQ(p->EdJavaPath->text(), path("jdk"));
        EXPECT_TRUE(p->EdSKDBasePath->isEnabled());
        for (const Case& c : cases) {
            // Each row sets all three edits, so nothing carries over from the row before. The
            // checks follow the text, with no button pressed.
            p->EdSKDBasePath->setText(c.sdk);
            p->EdNDKBasePath->setText(c.ndk);
            p->EdJavaPath->setText(c.java);
            EXPECT_EQ(p->ImageWarn1->isHidden(), c.sdkOk) << c.what;
            EXPECT_EQ(p->ImageWarn2->isHidden(), c.ndkOk) << c.what;
            EXPECT_EQ(p->ImageWarn3->isHidden(), c.javaOk) << c.what;
            EXPECT_EQ(f->NextButton->isEnabled(), c.sdkOk && c.ndkOk && c.javaOk) << c.what;
            EXPECT_FALSE(f->FinishButton->isEnabled()) << c.what;
            EXPECT_FALSE(f->BackButton->isEnabled()) << c.what;
        }
        // Set before the cancel so that the check after the run can tell an untouched flag from
        // one that was reset.
        w->SetCompletedOK(true);
        f->CancelClick();
    });
    EXPECT_FALSE(w->Run());
    // Leaving page 1 was not possible; CompletedOK stays as it was set.
    EXPECT_TRUE(w->GetCompletedOK());
}

TEST_F(AndroidWizardTest, UpdateModeShowsTheFixedRootAndItsOwnTexts)
{
    makeSDK(path("sdk"), true);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    scriptWizard([&](TSimpleWizardForm* f) {
        auto* p = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
        ASSERT_TRUE(p);
        EXPECT_EQ(f->TitleLabel->text(), "Updating Android Develpment Kit (SDK) information");
        EXPECT_TRUE(f->DescriptionLabel->text().startsWith("You have selected an installed Android SDK."));
        EXPECT_EQ(p->EdSKDBasePath->text(), path("sdk"));
        EXPECT_FALSE(p->EdSKDBasePath->isEnabled());
        EXPECT_FALSE(p->btnSelectSDKPath->isEnabled());
        // The SDK root is given and the Java root comes from JAVA_HOME; only the empty NDK root
        // holds Next back, as the next two lines show.
        EXPECT_FALSE(f->NextButton->isEnabled());
        p->EdNDKBasePath->setText(path("ndk"));
        EXPECT_TRUE(f->NextButton->isEnabled());
        f->CancelClick();
    });
    EXPECT_FALSE(TAndroidPlatformSDKWizard::ExecuteWizardToUpdateSDK(path("sdk")));
}

TEST_F(AndroidWizardTest, FullRunSearchesWhatIsNotAtItsDefaultAndCommitsTheAnswers)
{
    // With false the tools lie in "build-tools/26.0.1" and not at their default places, which
    // forces page 2 to search for them.
    makeSDK(path("sdk"), false);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    scriptWizard([&](TSimpleWizardForm* f) {
        auto* p1 = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
        ASSERT_TRUE(p1);
        p1->EdSKDBasePath->setText(path("sdk"));
        p1->EdNDKBasePath->setText(path("ndk"));
        // Page 2 is current as soon as this returns, and its searches are already running.
        f->NextClick();
        auto* p2 = dynamic_cast<TAndroidSDKWizardPage2*>(f->CurrentPage());
        ASSERT_TRUE(p2);
        EXPECT_EQ(f->TitleLabel->text(), "Setting Android tools locations");
        EXPECT_TRUE(f->DescriptionLabel->text().startsWith("Kestrix detects automatically"));
        // The defaults that exist need no search; seven items do.
        EXPECT_EQ(p2->edAndroidLocation->text(), path("sdk/tools/android"));
        // Twelve items can be searched for; the five found at their defaults start no thread.
        EXPECT_EQ(p2->SearchThreadCount(), 7);
        // Finish stays locked until the last search has ended, while Back may be used at any time.
        EXPECT_FALSE(f->FinishButton->isEnabled());
        EXPECT_FALSE(f->NextButton->isEnabled());
        EXPECT_TRUE(f->BackButton->isEnabled());
        // Without an override cursor Qt answers null. It is turned into the arrow, so that a
        // missing wait cursor fails the comparison and does not crash the test.
        EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                  Qt::WaitCursor);
        ASSERT_TRUE(waitFor([&] { return pageSettled(p2); }));
        // Qt keeps override cursors on a stack, so null means that every cursor set was also taken
        // back.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f->FinishButton->isEnabled());
        const QString bin49 = path("ndk/toolchains/arm-linux-androideabi-4.9/prebuilt/linux-x86_64/bin/");
        EXPECT_EQ(p2->edZipAlignLocation->text(), path("sdk/build-tools/26.0.1/zipalign"));
        EXPECT_EQ(p2->edAdbLocation->text(), path("sdk/build-tools/26.0.1/adb"));
        // Both toolchains hold a linker of this name; the one from the higher version is expected.
        EXPECT_EQ(p2->edExtLinkerLocation->text(), bin49 + "arm-linux-androideabi-ld");
        EXPECT_EQ(p2->edArmLinuxAndroidStripLocation->text(), bin49 + "arm-linux-androideabi-strip");
        EXPECT_EQ(p2->edOrnithNDKLibraryPath->text(),
                  path("ndk/platforms/android-19/arch-arm/usr/lib") + ";"
                      + path("ndk/sources/cxx-stl/gnu-libstdc++/4.9/libs/armeabi-v7a"));
        EXPECT_EQ(p2->edCorvaneNDKLibraryPath->text(), path("ndk/platforms/android-19/arch-arm/usr/lib"));
        EXPECT_EQ(p2->edJavaKeyToolLocation->text(), path("jdk/bin/keytool"));
        // Filled by the target listing, which runs beside the searches, so this holds only after
        // the page has settled. The last target is preselected.
        EXPECT_EQ(p2->cbSDKApiLevel->count(), 2);
        EXPECT_EQ(p2->cbSDKApiLevel->currentText(), "android-26");
        EXPECT_TRUE(p2->SDKApiLevelImageWarning->isHidden());
        for (QLineEdit* e : {p2->edZipAlignLocation, p2->edExtLinkerLocation, p2->edOrnithNDKLibraryPath})
            EXPECT_TRUE(p2->WarningOf(e)->isHidden()) << qPrintable(e->text());
        // Finishing is what carries the page's texts into the wizard; the getters below read them
        // from there.
        f->FinishClick();
    });
    const IPtr<IAndroidPlatformSDKWizardInfo> r = TAndroidPlatformSDKWizard::ExecuteWizard();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->GetCompletedOK());
    EXPECT_EQ(r->GetSDKBasePath(), path("sdk"));
    EXPECT_EQ(r->GetJavaBasePath(), path("jdk"));
    EXPECT_EQ(r->GetAapt(), path("sdk/build-tools/26.0.1/aapt"));
    EXPECT_EQ(r->GetNDKApi(), path("ndk/platforms/android-19"));
    EXPECT_EQ(r->GetNDKGdbServer(), path("ndk/prebuilt/android-arm/gdbserver/gdbserver"));
    // The bare target name, not a folder; the update hook's test shows it turned into a path for
    // the SDK object.
    EXPECT_EQ(r->GetSDKApiLevel(), "android-26");
    EXPECT_EQ(r->GetGNUStlVersion(), "4.9");
    EXPECT_EQ(r->GetJavaJarSigner(), path("jdk/bin/jarsigner"));
    // The wizard leaves this item empty; the level chosen is visible only in the folder that
    // GetNDKApi returns.
    EXPECT_EQ(r->GetNDKApiLevel(), QString());
}

TEST_F(AndroidWizardTest, DebiansSDKAndJDKAreSearchedAndWhatIsMissingShowsNotFound)
{
    if (!QFileInfo(kDebianSDK + "/platform-tools/adb").isFile() || !QFileInfo(kDebianJDK + "/bin/keytool").isFile())
        GTEST_SKIP() << "Debian's android-sdk tree or openjdk-17 is not installed (scripts/install-deps.sh)";
    makeNDK(path("ndk"));
    // No modal run here: the page is driven directly, so the test itself has to call Show and Hide
    // in the order a run would.
    const IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(kDebianSDK, path("ndk"), kDebianJDK);
    TAndroidSDKWizardPage2* p = w->Page2();
    p->Show(false);
    ASSERT_TRUE(waitFor([&] { return pageSettled(p); }));
    EXPECT_EQ(p->edZipAlignLocation->text(), kDebianSDK + "/build-tools/debian/zipalign");
    EXPECT_EQ(p->edAdbLocation->text(), kDebianSDK + "/platform-tools/adb");
    EXPECT_EQ(p->edAaptLocation->text(), kDebianSDK + "/build-tools/debian/aapt");
    EXPECT_EQ(p->edJavaKeyToolLocation->text(), kDebianJDK + "/bin/keytool");
    EXPECT_EQ(p->edJarSignerLocation->text(), kDebianJDK + "/bin/jarsigner");
    // Debian has no android tool: "Not found", its warning and its hint.
    EXPECT_EQ(p->edAndroidLocation->text(), "Not found");
    EXPECT_FALSE(p->WarningOf(p->edAndroidLocation)->isHidden());
    EXPECT_TRUE(p->edAndroidLocation->toolTip().startsWith("Cannot locate Android.bat"));
    // Without a target the combo offers its hint, which is not committed.
    EXPECT_EQ(p->cbSDKApiLevel->currentText(), "Cannot locate SDK API level");
    EXPECT_FALSE(p->SDKApiLevelImageWarning->isHidden());
    // Items that were not found do not block Finish; it waits only for the searches to end.
    EXPECT_TRUE(w->Form()->FinishButton->isEnabled());
    // Leaving the page commits it, so the getters may be read only after this.
    EXPECT_TRUE(p->Hide(false));
    // A tool's edit is committed as it stands, even when it holds the "Not found" text. Code that
    // uses the value has to check that the file exists.
    EXPECT_EQ(w->GetAndroidBatFile(), "Not found");
    EXPECT_EQ(w->GetSDKApiLevel(), QString());
    EXPECT_TRUE(w->GetCompletedOK());
}

TEST_F(AndroidWizardTest, AllValidButTheTargetsStartsOnlyTheListingAndShowingAgainKeepsTheList)
{
    makeSDK(path("sdk"), true);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    const IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(path("sdk"), path("ndk"), path("jdk"));
    TAndroidSDKWizardPage2* p = w->Page2();
    // The edits are filled before Show because only items that are invalid at that moment get a
    // search. The older toolchain is chosen on purpose: a search would replace it with 4.9.
    p->edExtLinkerLocation->setText(
        path("ndk/toolchains/arm-linux-androideabi-4.8/prebuilt/linux-x86_64/bin/arm-linux-androideabi-ld"));
    p->edArmLinuxAndroidStripLocation->setText(
        path("ndk/toolchains/arm-linux-androideabi-4.8/prebuilt/linux-x86_64/bin/arm-linux-androideabi-strip"));
    p->edOrnithNDKLibraryPath->setText(path("ndk/platforms/android-9/arch-arm/usr/lib") + ";"
                                       + path("ndk/platforms/android-21/arch-arm/usr/lib"));
    p->edCorvaneNDKLibraryPath->setText(path("ndk/platforms/android-21/arch-arm/usr/lib"));
    p->Show(false);
    EXPECT_EQ(p->SearchThreadCount(), 0);
    // The target listing does not lock Finish, only the searches do.
    EXPECT_TRUE(w->Form()->FinishButton->isEnabled());
    EXPECT_TRUE(p->ListingRunning());
    ASSERT_TRUE(waitFor([&] { return pageSettled(p); }));
    EXPECT_EQ(p->cbSDKApiLevel->count(), 2);
    // The two folders joined by ";" pass the folder-list test.
    EXPECT_TRUE(p->WarningOf(p->edOrnithNDKLibraryPath)->isHidden());
    // Moves the choice away from the preselected last entry; a second listing would put it back.
    p->cbSDKApiLevel->setCurrentIndex(0);
    // The page already has its targets, so neither a search nor a listing may start again.
    p->Show(true);
    EXPECT_EQ(p->SearchThreadCount(), 0);
    EXPECT_FALSE(p->ListingRunning());
    EXPECT_EQ(p->cbSDKApiLevel->currentText(), "android-21");
    EXPECT_TRUE(w->Form()->FinishButton->isEnabled());
    // Edits made by hand are kept where the defaults do not reach them.
    EXPECT_EQ(p->edCorvaneNDKLibraryPath->text(), path("ndk/platforms/android-21/arch-arm/usr/lib"));
}

TEST_F(AndroidWizardTest, BadEntriesShowTheirWarnings)
{
    makeNDK(path("ndk"));
    touch(path("afile"));
    const IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(QString(), QString(), QString());
    TAndroidSDKWizardPage2* p = w->Page2();
    struct Case {
        QLineEdit* edit;
        QString text;
        bool valid;
    };
    // The rows cover three tests: a tool must be an existing file of whatever content, a folder
    // must exist, and in a folder list every part must be a folder. A trailing ";" adds an empty
    // part and makes the list invalid.
    const Case cases[] = {
        {p->edAdbLocation, path("ndk"), false}, // a folder is no tool
        {p->edAdbLocation, "   ", false},       // blanks
        {p->edAdbLocation, path("afile"), true},
        {p->edNDKApiPath, path("afile"), false},
        {p->edNDKApiPath, path("ndk/platforms/android-19"), true},
        {p->edOrnithNDKLibraryPath, path("ndk") + ";", false},
        {p->edOrnithNDKLibraryPath, path("ndk") + ";" + path("ndk/platforms"), true},
        {p->edCorvaneNDKLibraryPath, QString(), false},
    };
    for (const Case& c : cases) {
        c.edit->setText("/changed"); // each case is a change of the text
        c.edit->setText(c.text);
        EXPECT_EQ(p->WarningOf(c.edit)->isHidden(), c.valid) << qPrintable(c.text);
        // The hint appears and goes together with the warning image.
        EXPECT_EQ(c.edit->toolTip().isEmpty(), c.valid) << qPrintable(c.text);
    }
}

TEST_F(AndroidWizardTest, EmptyRootsSearchNothingAndFinishComesBack)
{
    const IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(QString(), QString(), QString());
    TAndroidSDKWizardPage2* p = w->Page2();
    p->Show(false);
    // No default can be valid below an empty root, so every item gets its search; each must end at
    // once with nothing found.
    EXPECT_EQ(p->SearchThreadCount(), 12);
    ASSERT_TRUE(waitFor([&] { return pageSettled(p); }));
    // A search without a result must still write its text, or the edit would look as if the search
    // were running.
    for (QLineEdit* e : {p->edZipAlignLocation, p->edNDKApiPath, p->edOrnithNDKLibraryPath, p->edJarSignerLocation})
        EXPECT_EQ(e->text(), "Not found");
    EXPECT_TRUE(w->Form()->FinishButton->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AndroidWizardTest, ASearchThatEndsWithAnErrorCountsAsEnded)
{
    makeNDK(path("ndk"));
    // A gdbserver candidate that stat() calls a file but that cannot be read.
    QDir().mkpath(path("ndk/prebuilt/zz"));
    // Opening the link works but reading from its start fails, as address 0 is not mapped, so the
    // error arises inside the search thread.
    ASSERT_TRUE(QFile::link("/proc/self/mem", path("ndk/prebuilt/zz/gdbserver")));
    // The good gdbserver is removed so that the unreadable one is the only candidate.
    QFile::remove(path("ndk/prebuilt/android-arm/gdbserver/gdbserver"));
    const IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(QString(), path("ndk"), QString());
    TAndroidSDKWizardPage2* p = w->Page2();
    p->Show(false);
    ASSERT_TRUE(waitFor([&] { return pageSettled(p); }));
    EXPECT_EQ(p->edGdbServerLocation->text(), "Not found");
    // An error must still count the search down. Otherwise Finish would stay locked and the wait
    // cursor would stay on.
    EXPECT_TRUE(w->Form()->FinishButton->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AndroidWizardTest, CancelWhileTwelveSearchesRunStopsThemWithoutHanging)
{
    // Roots over a large tree: every search walks it.
    const QString big = QStringLiteral("/usr/share");
    // The same large root for all three, so that the searches are still at work when the cancel
    // comes.
    IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(big, big, big);
    TAndroidSDKWizardPage2* p = w->Page2();
    p->Show(false);
    EXPECT_EQ(p->SearchThreadCount(), 12);
    // Cancel only asks the threads to stop; they end a little later, which the wait below allows
    // for.
    w->Cancel();
    ASSERT_TRUE(waitFor([&] { return !p->SearchesRunning(); }));
    // A search that was stopped also leaves a text. Which one depends on how far it came, so only
    // its presence is checked.
    for (QLineEdit* e : {p->edZipAlignLocation, p->edNDKApiPath, p->edGdbServerLocation})
        EXPECT_FALSE(e->text().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Showing again and dropping the wizard at once: the page stops and
    // awaits its searches.
    p->Show(false);
    // Drops the last reference while threads run. The page goes with the wizard, so p must not be
    // used after this line.
    w = nullptr;
}

TEST_F(AndroidWizardTest, ATargetListingThatEndsAfterTheWizardClosedIsDropped)
{
    makeSDK(path("sdk"), true, "android-26\n", 1000);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    IPtr<TAndroidPlatformSDKWizard> w(new TAndroidPlatformSDKWizard);
    // Becomes null by itself when the combo is deleted, so it tells whether the page outlived the
    // run.
    QPointer<QComboBox> combo;
    scriptWizard([&](TSimpleWizardForm* f) {
        auto* p1 = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
        ASSERT_TRUE(p1);
        p1->EdSKDBasePath->setText(path("sdk"));
        p1->EdNDKBasePath->setText(path("ndk"));
        f->NextClick();
        auto* p2 = dynamic_cast<TAndroidSDKWizardPage2*>(f->CurrentPage());
        ASSERT_TRUE(p2);
        // The android tool is valid: the listing started with the page, and
        // its answer can only come through the event loop.
        EXPECT_TRUE(p2->ListingRunning());
        combo = p2->cbSDKApiLevel;
        f->CancelClick();
    });
    // The run ends while the android tool is still working; closing does not wait for the listing.
    EXPECT_FALSE(w->Run());
    // The wizard object is still held here and keeps its page, so an answer that came through
    // would show in the combo.
    ASSERT_TRUE(combo);
    // The listing belongs to no page any more, yet it is still alive and has to end by itself.
    EXPECT_EQ(LiveListingCount(), 1);
    // The listing ends later and frees itself; its result reaches nothing.
    ASSERT_TRUE(waitFor([] { return LiveListingCount() == 0; }));
    // Read only after the listing has gone, when no late answer can arrive; an earlier look would
    // prove nothing.
    EXPECT_EQ(combo->count(), 0);
}

TEST_F(AndroidWizardTest, UpdateHookFillsTheSDKFromACompletedRun)
{
    makeSDK(path("sdk"), true);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    // The hook is a function pointer that has to be registered before the SDK manager can call the
    // wizard.
    ASSERT_TRUE(PlatformSDKManager::UpdateAndroidSDKFunc);
    auto* obj = new TPlatformSDKAndroid;
    const OTASDK sdk = obj->CommonView();
    // The hook takes the root from the SDK object and shows it as fixed, so the steps below fill
    // in the NDK root alone.
    sdk->SetSystemRoot(path("sdk"));
    scriptWizard([&](TSimpleWizardForm* f) {
        auto* p1 = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
        ASSERT_TRUE(p1);
        p1->EdNDKBasePath->setText(path("ndk"));
        f->NextClick();
        auto* p2 = dynamic_cast<TAndroidSDKWizardPage2*>(f->CurrentPage());
        ASSERT_TRUE(p2);
        // Finish is locked until the searches are done, so clicking it earlier would not complete
        // the run.
        ASSERT_TRUE(waitFor([&] { return pageSettled(p2); }));
        f->FinishClick();
    });
    EXPECT_TRUE(PlatformSDKManager::UpdateAndroidSDKFunc(sdk));
    const auto a = Supports<IOTAPlatformSDKAndroid>(sdk);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetSystemRoot(), path("sdk"));
    EXPECT_EQ(a->GetNDKBasePath(), path("ndk"));
    EXPECT_EQ(a->GetSDKAdbPath(), path("sdk/platform-tools/adb"));
    // The wizard's answer is only "android-26"; for the SDK object it is extended to the folder
    // below its platforms.
    EXPECT_EQ(a->GetSDKApiLevel(), path("sdk/platforms/android-26"));
    EXPECT_EQ(a->GetNDKApiPath(), path("ndk/platforms/android-19"));
    EXPECT_EQ(a->GetGnuSTLVersion(), "4.9");
    // A cancelled run changes nothing.
    a->SetNDKBasePath("kept");
    // No steps are queued for this call, so the wizard ends as cancelled.
    EXPECT_FALSE(PlatformSDKManager::UpdateAndroidSDKFunc(sdk));
    EXPECT_EQ(a->GetNDKBasePath(), "kept");
}

TEST_F(AndroidWizardTest, ButtonsOpenTheirDialogsAndFillTheirEdits)
{
    const IPtr<TAndroidPlatformSDKWizard> w = wizardWithRoots(QString(), QString(), QString());
    TAndroidSDKWizardPage2* p = w->Page2();
    // One row for each tool button with the edit it must fill; a new tool button needs a row here
    // to be covered.
    const std::pair<QPushButton*, QLineEdit*> tools[] = {
        {p->btnSelectZipAlign, p->edZipAlignLocation},
        {p->btnSelectAndroid, p->edAndroidLocation},
        {p->btnSelectAdb, p->edAdbLocation},
        {p->btnSelectAapt, p->edAaptLocation},
        {p->btnSelectExtLinker, p->edExtLinkerLocation},
        {p->btnSelectGdbServer, p->edGdbServerLocation},
        {p->btnSelectJavaKeyTool, p->edJavaKeyToolLocation},
        {p->btnSelectJarSigner, p->edJarSignerLocation},
        {p->btnSelectAndroidLinuxStrip, p->edArmLinuxAndroidStripLocation},
    };
    for (const auto& [button, edit] : tools) {
        // The button's hint is part of the answer, so the text that arrives shows which button it
        // was meant for.
        kx::DialogScript::pushText("/chosen/" + button->toolTip());
        button->click();
        EXPECT_EQ(edit->text(), "/chosen/" + button->toolTip());
    }
    EXPECT_EQ(kx::DialogScript::asked().first().caption, "Select ZipAlign.exe file location");
    // The records of the tool buttons are dropped, so that the indexes below count from the
    // library path dialog.
    kx::DialogScript::clearAsked();
    kx::DialogScript::pushText("/a;/b");
    p->btnSelectLibraryPath->click();
    EXPECT_EQ(p->edOrnithNDKLibraryPath->text(), "/a;/b");
    // A cancelled dialog must leave its edit as it was, here empty.
    kx::DialogScript::push(mrCancel);
    p->btnCorvaneNDKLibraryPath->click();
    EXPECT_EQ(p->edCorvaneNDKLibraryPath->text(), QString());
    kx::DialogScript::pushText("/api");
    p->btnSelectNDKApi->click();
    EXPECT_EQ(p->edNDKApiPath->text(), "/api");
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    // The cancelled dialog is recorded too, as the second of the three.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, kx::DialogKind::DirList);
    EXPECT_EQ(asked[0].caption, "Directories");
    EXPECT_EQ(asked[0].text, "Ordered list of Library paths:");
    EXPECT_EQ(asked[2].caption, "Select NDK API location");
}

TEST(AndroidWizardLinker, TheHighestToolchainVersionWins)
{
    struct Case {
        QStringList list;
        QString found;
    };
    const QString a48 = "/n/toolchains/arm-linux-androideabi-4.8/bin/arm-linux-androideabi-ld";
    const QString a49 = "/n/toolchains/arm-linux-androideabi-4.9/bin/arm-linux-androideabi-ld";
    // Versions are compared part by part: 10 is above 9, so 4.10 is newer than 4.9. As text or as
    // a decimal number it would be older.
    const QString a410 = "/n/toolchains/arm-linux-androideabi-4.10/bin/arm-linux-androideabi-ld";
    const QString clang = "/n/toolchains/arm-linux-androideabi-clang/bin/arm-linux-androideabi-ld";
    const QString beta = "/n/toolchains/arm-linux-androideabi-beta/bin/arm-linux-androideabi-ld";
    // The paths need not exist, as only their text counts. A folder without a number loses to one
    // with a version; if none has a number the last of the list is taken, and a lone path without
    // a toolchain folder is kept.
    const Case cases[] = {
        {{a48, a49}, a49},
        {{a49, a410, a48}, a410},
        {{clang, beta}, beta},
        {{clang, a48}, a48},
        {{"/n/bin/arm-linux-androideabi-ld"}, "/n/bin/arm-linux-androideabi-ld"},
    };
    for (const Case& c : cases) {
        QString found;
        // The result is written to the first argument, the same shape as the processing steps of
        // the search core.
        SearchManager::FindExternalLinkerByVersion(found, c.list);
        EXPECT_EQ(found, c.found) << qPrintable(c.list.join(","));
    }
}

TEST_F(AndroidWizardTest, AFinishedRunTranslatesTheNDKHeadersACancelledOneDoesNot)
{
    makeSDK(path("sdk"), true);
    makeNDK(path("ndk"));
    makeJDK(path("jdk"));
    qputenv("JAVA_HOME", QFile::encodeName(path("jdk")));
    QDir().mkpath(path("bin"));
    // The translator's files are found in a folder next to the bin folder, whose name is that of
    // the bin folder with "android" added.
    QDir().mkpath(path("binandroid"));
    qputenv("KPX_BIN_DIR", QFile::encodeName(path("bin")));
    qputenv("FAKEMUNGER_LOG", QFile::encodeName(path("munger.log")));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("KX_FAKEMUNGER"), path("binandroid/libmunger.so")));
    // The patch names the header by its path below the sysroot, and the file made on the next line
    // is the one it fits.
    touch(path("binandroid/munger.patch"), "Index: /usr/include/a.h\n");
    touch(path("ndk/sysroot/usr/include/a.h"), "int a;\n");
    // Both runs take the same steps up to the last click, so a difference in the outcome comes
    // from finishing or cancelling alone.
    const auto run = [&](bool finish) {
        scriptWizard([&](TSimpleWizardForm* f) {
            auto* p1 = dynamic_cast<TAndroidSDKWizardPage1*>(f->CurrentPage());
            ASSERT_TRUE(p1);
            p1->EdSKDBasePath->setText(path("sdk"));
            p1->EdNDKBasePath->setText(path("ndk"));
            f->NextClick();
            auto* p2 = dynamic_cast<TAndroidSDKWizardPage2*>(f->CurrentPage());
            ASSERT_TRUE(p2);
            // The cancelled run waits as well, so it has complete answers and still must not
            // translate anything.
            ASSERT_TRUE(waitFor([&] { return pageSettled(p2); }));
            if (finish) f->FinishClick();
            else f->CancelClick();
        });
        return TAndroidPlatformSDKWizard::ExecuteWizard();
    };
    // The cancelled run has to come first: after a finished one the log would already be there.
    EXPECT_FALSE(run(false));
    EXPECT_FALSE(QFileInfo::exists(path("munger.log")));
    EXPECT_TRUE(run(true));
    // The header as it was is kept under ".orig", and the cache folder checked next lies directly
    // in the sysroot.
    EXPECT_TRUE(QFileInfo(path("ndk/sysroot/usr/include/a.h.orig")).isFile());
    EXPECT_TRUE(QFileInfo(path("ndk/sysroot/vntl-cache-dir-1_2_3")).isDir());
    // The variables belong to the whole process, so later tests would otherwise still be pointed
    // at this test's deleted folder.
    qunsetenv("KPX_BIN_DIR");
    qunsetenv("FAKEMUNGER_LOG");
}
