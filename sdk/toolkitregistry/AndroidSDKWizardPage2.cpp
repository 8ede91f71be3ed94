// Page 2 of the Android SDK wizard: every SDK, NDK and Java tool and folder
// with its default, the background searches for those that are not valid
// (one thread each over the detection's search core), the target listing
// through the local agent, and the commit of the answers.
#include "AndroidSDKWizardPages.h"

#include "toolkitregistry/PlatformSDK.h"

#include "ToolkitRegistryLog.h"
#include "hostdesign/ProjectModules.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace AndroidSDKWizard {

using namespace SearchManager;

namespace {

// Written into an edit by threadEnded when its search ends empty. It is ordinary edit text, so it
// passes through ValidateEdits like a typed path and brings up that row's warning.
const QString sNotFound = QStringLiteral("Not found");
const QString sSelectToolLocation = QStringLiteral("Select the tool location");
// Serves as the warning's tooltip and as the single combo item shown when no target was listed.
// CheckAll and CommitProperties recognise that item by comparing its text with this constant, so
// the three uses must stay in step.
const QString sApiLevelHint = QStringLiteral("Cannot locate SDK API level");
const QString sPage2Title = QStringLiteral("Setting Android tools locations");
const QString sPage2Description = QStringLiteral(
    "%s detects automatically the location of all the required Android tools. Please, check that the following "
    "information is correct. You can modify any path or file location before you continue.");
constexpr int kPage2HelpContext = 1812;

QString page2Root(const QString& Root)
{
    // An empty root stays empty: no default or search below "/".
    return Root.trimmed().isEmpty() ? QString() : IncludeTrailingPathDelimiter(Root);
}

// Plain concatenation, so Root must already end in a delimiter, which page2Root takes care of.
// "/opt/sdk" becomes "/opt/sdk/" there and "/opt/sdk/tools/zipalign" here.
QString page2Default(const QString& Root, const QString& Name) { return Root.isEmpty() ? QString() : Root + Name; }

// A key below an empty root is not added: that search finds nothing.
void page2AddKey(TSearchThread* Thread, const QString& Key, TProcessingAfterSearchFilesEvent Step = {})
{
    // The caller has already created the thread by now. With an empty key it still runs and ends
    // without a result, so its edit gets the "Not found" text and the count of running searches
    // stays right.
    if (!Key.isEmpty()) Thread->AddFileToFound(Key, std::move(Step));
}

// The live target listings, also those whose page has gone.
QList<TGetAndroidTargetsThread*>& page2Listings()
{
    // One list shared by every instance of the page, because a listing may outlive the page that
    // started it. It has no lock: it is changed on the main thread, by RunGetAndroidTargets, the
    // finished handler and WaitForDetachedListings.
    static QList<TGetAndroidTargetsThread*> listings;
    return listings;
}

} // namespace

// The empty text is rejected before the name check sees it. An edit without a default, or below an
// empty root, therefore counts as not valid and gets a search.
bool WizardFileTest(const QString& Text) { return !Text.isEmpty() && ValidateFileName(Text); }

bool WizardFolderListTest(const QString& Text)
{
    // The split below would turn an empty text into one empty part, so this gives the same answer
    // early.
    if (Text.isEmpty()) return false;
    // Empty parts are kept by the split and fail the test: "/a;/b" passes when both folders exist,
    // while "/a;;/b" and "/a;" do not.
    for (const QString& part : Text.split(QLatin1Char(';')))
        if (part.isEmpty() || !QFileInfo(part).isDir()) return false;
    return true;
}

// ---- threads --------------------------------------------------------------------------------

TSearchThread::TSearchThread(QLineEdit* Edit) : FEdit(Edit), FSearch({}, {}) { FSearch.SetStopFlag(&FStop); }

// A QThread must not be destroyed while it runs, and run() uses this object's members, so the
// destructor blocks until the search has noticed the stop flag and returned. For a thread that was
// not started, wait() returns at once.
TSearchThread::~TSearchThread()
{
    Stop();
    wait();
}

// Keys have to be added before start(), because run() reads FSearch on the worker thread without a
// lock.
void TSearchThread::AddFileToFound(const QString& FileName, TProcessingAfterSearchFilesEvent Step)
{
    FSearch.AddFileToFound(FileName, std::move(Step));
}

void TSearchThread::run()
{
    // An exception that left run() would end the whole process, so it is caught here and becomes
    // an empty result.
    try {
        FSearch.Execute();
        FFoundFilePath = FSearch.FoundFilePath();
    } catch (...) {
        qCWarning(lcToolkitRegistry, "The search ended without a result: %s", qUtf8Printable(currentExceptionText()));
        // A candidate that could not be read: the search ends without a
        // result, and it counts as ended like any other.
        FFoundFilePath.clear();
    }
}

void TGetAndroidTargetsThread::run()
{
    // Despite its name, FSDKPath holds the path of the android tool, taken from edAndroidLocation.
    // The result is written on the worker thread and read by the finished handler once the run has
    // ended.
    FAPILevelList = PlatformSDKManager::TPlatformSDKAndroid::GetSDKApiLevels(FSDKPath);
}

int LiveListingCount() { return int(page2Listings().size()); }

void WaitForDetachedListings()
{
    // Works on a copy and empties the shared list first, so the threads now belong to this
    // function alone. Each wait() blocks until that listing ends by itself, since a listing has no
    // stop flag. Deleting the thread also discards a finished handler still in the queue, because
    // the thread is that connection's context object; so nothing is removed or deleted twice, and
    // the result is not delivered.
    const QList<TGetAndroidTargetsThread*> listings = page2Listings();
    page2Listings().clear();
    for (TGetAndroidTargetsThread* t : listings) {
        t->wait();
        delete t;
    }
}

// ---- page 2 -----------------------------------------------------------------------------

TAndroidSDKWizardPage2::TAndroidSDKWizardPage2(IWizard* AWizard, QWidget* Parent, const QPixmap& aPicture)
    : TWizardFrame(AWizard, Parent)
{
    setProperty("HelpContext", kPage2HelpContext);
    // This label stays hidden and is in no layout. It holds the warning picture from which the
    // rows' own labels take theirs, so its pixmap has to be set before the first call of add.
    ImageWarning = new QLabel(this);
    const int size = 16;
    ImageWarning->setPixmap(aPicture.isNull()
                                ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size)
                                : aPicture);
    ImageWarning->setVisible(false);

    // Created without a parent: the scroll area takes ownership at setWidget below, and the grid
    // makes the row widgets children of inner.
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    ContainerProperties = new QScrollArea;
    ContainerProperties->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ContainerProperties);

    int row = 0;
    // Builds one entry over two grid rows, the label across three columns and below it the edit,
    // button and warning. The first call uses rows 0 and 1, the second rows 2 and 3. The button
    // comes back through the reference, the edit as the result.
    const auto add = [&](const QString& label, const QString& hint, QPushButton*& button, int tag,
                         const QString& buttonHint) {
        grid->addWidget(new QLabel(label), row++, 0, 1, 3);
        auto* edit = new QLineEdit;
        edit->setProperty("hint", hint);
        button = new QPushButton(QStringLiteral("..."));
        button->setProperty("tag", tag);
        button->setToolTip(buttonHint);
        auto* image = new QLabel;
        image->setPixmap(ImageWarning->pixmap());
        image->setToolTip(hint);
        image->setVisible(false);
        grid->addWidget(edit, row, 0);
        grid->addWidget(button, row, 1);
        grid->addWidget(image, row++, 2);
        FEditWarning.insert(edit, image);
        FEdits << edit;
        // textChanged also fires for setText, so defaults, search results and dialog choices are
        // validated just like typing. Setting the text an edit already has emits nothing.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { ValidateEdits(edit); });
        // Tags above 0 select the edit in OpenFileLocation. The rows with tag 0 hold folders and
        // get their own click handlers at the end of the constructor.
        if (tag > 0) connect(button, &QPushButton::clicked, this, [this, button] { OpenFileLocation(button); });
        return edit;
    };
    const auto cannot = [](const char* tool) {
        return QStringLiteral("Cannot locate %1 in the specified path. Please check your selection.")
            .arg(QLatin1String(tool));
    };
    const auto select = [](const char* tool) {
        return QStringLiteral("Select %1 file location").arg(QLatin1String(tool));
    };
    const QString libraryInvalid =
        QStringLiteral("The specified Library path is invalid. Please check your selection.");
    // The tags do not follow the row order (KeyTool has 7, the linker below it 5). A changed or
    // new tag needs the matching case in OpenFileLocation, or the chosen file reaches the wrong
    // edit or none.
    edZipAlignLocation = add(QStringLiteral("ZipAlign location (e.g. SDK_BASE_PATH\\tools\\ZipAlign.exe):"),
                             cannot("ZipAlign.exe"), btnSelectZipAlign, 1, select("ZipAlign.exe"));
    edAndroidLocation = add(QStringLiteral("Android location (e.g. SDK_BASE_PATH\\tools\\Android.bat):"),
                            cannot("Android.bat"), btnSelectAndroid, 2, select("Android.bat"));
    edAdbLocation = add(QStringLiteral("Adb location (e.g. SDK_BASE_PATH\\platform-tools\\Adb.exe):"),
                        cannot("Adb.exe"), btnSelectAdb, 3, select("Adb.exe"));
    edAaptLocation = add(QStringLiteral("Aapt location (e.g. SDK_BASE_PATH\\build-tools\\android-4.4\\aapt.exe):"),
                         cannot("Aapt.exe"), btnSelectAapt, 4, select("Aapt.exe"));
    edJavaKeyToolLocation =
        add(QStringLiteral("Java KeyTool location (e.g. JAVA_INSTALLATION_PATH\\bin\\KeyTool.exe):"),
            cannot("KeyTool.exe"), btnSelectJavaKeyTool, 7, select("KeyTool.exe"));
    edJarSignerLocation =
        add(QStringLiteral("Java JarSigner location (e.g. JAVA_INSTALLATION_PATH\\bin\\JarSigner.exe):"),
            cannot("JarSigner.exe"), btnSelectJarSigner, 8, select("JarSigner.exe"));
    edExtLinkerLocation =
        add(QStringLiteral("arm-linux-androideabi-ld.exe location (e.g. "
                           "NDK_BASE_PATH\\toolchains\\arm-linux-androideabi-4.9\\prebuilt\\windows\\bin):"),
            cannot("arm-linux-androideabi-ld.exe"), btnSelectExtLinker, 5, select("arm-linux-androideabi-ld.exe"));
    edArmLinuxAndroidStripLocation =
        add(QStringLiteral("arm-linux-androideabi-strip.exe location (e.g. "
                           "NDK_BASE_PATH\\toolchains\\arm-linux-androideabi-4.9\\prebuilt\\windows\\bin):"),
            cannot("arm-linux-androideabi-strip.exe"), btnSelectAndroidLinuxStrip, 9,
            select("arm-linux-androideabi-strip.exe"));
    edGdbServerLocation =
        add(QStringLiteral("gdbserver location (e.g. NDK_BASE_PATH\\prebuilt\\android-arm\\gdbserver):"),
            cannot("gdbserver"), btnSelectGdbServer, 6, select("gdbserver"));
    edNDKApiPath = add(QStringLiteral("NDK API location (e.g. NDK_BASE_PATH\\platforms\\android-19):"),
                       QStringLiteral("The specified path for NDK API is invalid. Please check your selection."),
                       btnSelectNDKApi, 0, QStringLiteral("Select NDK API location"));
    edOrnithNDKLibraryPath =
        add(QStringLiteral("Ornith NDK Library path (e.g "
                           "NDK_BASE_PATH\\sources\\cxx-stl\\gnu-libstdc++\\4.8\\libs\\armeabi-v7a):"),
            libraryInvalid, btnSelectLibraryPath, 0, QStringLiteral("Select NDK API location"));
    edCorvaneNDKLibraryPath =
        add(QStringLiteral("Corvane NDK Library path (e.g. NDK_BASE_PATH\\platforms\\android-14\\arch-arm\\usr\\lib):"),
            libraryInvalid, btnCorvaneNDKLibraryPath, 0, QStringLiteral("Select NDK API location"));
    grid->addWidget(new QLabel(QStringLiteral("SDK API-Level:")), row++, 0, 1, 3);
    cbSDKApiLevel = new QComboBox;
    cbSDKApiLevel->setProperty("hint", sApiLevelHint);
    SDKApiLevelImageWarning = new QLabel;
    SDKApiLevelImageWarning->setVisible(false);
    grid->addWidget(cbSDKApiLevel, row, 0);
    grid->addWidget(SDKApiLevelImageWarning, row++, 2);
    // The empty row after the last one takes up spare height, which keeps the entries together at
    // the top.
    grid->setRowStretch(row, 1);
    ContainerProperties->setWidget(inner);

    connect(btnSelectNDKApi, &QPushButton::clicked, this, [this] { SelectNDKApiClick(); });
    connect(btnSelectLibraryPath, &QPushButton::clicked, this,
            [this] { SelectLibraryPathClick(edOrnithNDKLibraryPath); });
    connect(btnCorvaneNDKLibraryPath, &QPushButton::clicked, this,
            [this] { SelectLibraryPathClick(edCorvaneNDKLibraryPath); });
}

TAndroidSDKWizardPage2::~TAndroidSDKWizardPage2()
{
    // The searches end with the page; a target listing still running is
    // left to end on its own and its result is dropped.
    clearThreads();
    // Override cursors form a stack, so this pops an entry only if the page still has its own on
    // it. Otherwise a cursor set elsewhere would be removed.
    if (FCursorSet) QApplication::restoreOverrideCursor();
}

// The result can be null when the wizard does not offer this interface; both callers test for it.
IPtr<IAndroidPlatformSDKWizardInfo> TAndroidSDKWizardPage2::info() const
{
    return Supports<IAndroidPlatformSDKWizardInfo>(Wizard());
}

QString TAndroidSDKWizardPage2::GetTitle() { return sPage2Title; }

QString TAndroidSDKWizardPage2::GetDescription()
{
    return QString(sPage2Description).replace(QStringLiteral("%s"), CoreProductName);
}

bool TAndroidSDKWizardPage2::editValid(QLineEdit* Edit) const
{
    // These three edits hold ";"-lists of folders; the others hold a single file.
    if (Edit == edNDKApiPath || Edit == edOrnithNDKLibraryPath || Edit == edCorvaneNDKLibraryPath)
        return WizardFolderListTest(Edit->text());
    return WizardFileTest(Edit->text());
}

void TAndroidSDKWizardPage2::ValidateEdits(QLineEdit* Edit)
{
    // An edit that was not registered by the constructor yields null here. Its marking is skipped,
    // but the buttons are still updated.
    QLabel* image = FEditWarning.value(Edit);
    if (image) {
        const bool valid = editValid(Edit);
        image->setVisible(!valid);
        Edit->setToolTip(valid ? QString() : Edit->property("hint").toString());
    }
    UpdateButtons();
}

// Show uses this to decide whether searches are needed at all. One failing item is enough for
// false; on a first showing the linker edit, which has no default, and the empty target list
// already see to that.
bool TAndroidSDKWizardPage2::CheckAll() const
{
    for (QLineEdit* e : {edZipAlignLocation, edAndroidLocation, edAdbLocation, edAaptLocation, edExtLinkerLocation,
                         edArmLinuxAndroidStripLocation})
        if (!WizardFileTest(e->text())) return false;
    for (QLineEdit* e : {edNDKApiPath, edOrnithNDKLibraryPath, edCorvaneNDKLibraryPath})
        if (!WizardFolderListTest(e->text())) return false;
    // The hint item that stands for "no target" is no target.
    bool target = false;
    // A combo holding just the hint item gives false, and so does an empty one; a single other
    // entry such as "android-19" is enough.
    for (int i = 0; i < cbSDKApiLevel->count(); ++i)
        if (cbSDKApiLevel->itemText(i).compare(sApiLevelHint, Qt::CaseInsensitive) != 0) target = true;
    if (!target) return false;
    for (QLineEdit* e : {edJavaKeyToolLocation, edJarSignerLocation, edGdbServerLocation})
        if (!WizardFileTest(e->text())) return false;
    return true;
}

// Leaves Finish alone, because that button depends on the searches: Show turns it off and
// ThreadTerminateEvent turns it on again.
void TAndroidSDKWizardPage2::UpdateButtons()
{
    Wizard()->SetNextButtonEnabled(false);
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetCancelButtonEnabled(true);
}

void TAndroidSDKWizardPage2::clearThreads()
{
    // All threads are told to stop before the first is waited for, so they wind down side by side
    // instead of one after another.
    for (auto& t : FThreadList) t->Stop();
    // Destroying a thread waits for it; its result is not delivered.
    FThreadList.clear();
}

// Goes by Delivered, not by the thread's own state. A search that is created but not started, or
// that has ended with its handler still queued, counts as running, so the page does not report
// completion before the edit has its result.
bool TAndroidSDKWizardPage2::SearchesRunning() const
{
    for (const auto& t : FThreadList)
        if (!t->Delivered) return true;
    return false;
}

// FThreadList owns the thread and the returned pointer is borrowed. The caller adds the keys; Show
// starts the thread later.
TSearchThread* TAndroidSDKWizardPage2::addSearch(QLineEdit* Edit, bool AndroidTool)
{
    FThreadList.push_back(std::make_unique<TSearchThread>(Edit));
    TSearchThread* t = FThreadList.back().get();
    // The finished signal is queued from the worker to the main thread. clearThreads may destroy
    // the thread in between, and the guard is then null.
    const QPointer<TSearchThread> guard(t);
    connect(t, &QThread::finished, this, [this, guard, AndroidTool] {
        if (guard) threadEnded(guard.data(), AndroidTool);
    });
    return t;
}

void TAndroidSDKWizardPage2::threadEnded(TSearchThread* Thread, bool AndroidTool)
{
    bool listed = false;
    for (const auto& t : FThreadList) listed = listed || t.get() == Thread;
    if (!listed || Thread->Delivered) return;
    const QString found = Thread->FoundFilePath();
    // The edit may be gone, as the thread holds it through a QPointer. setText runs ValidateEdits,
    // which updates the row's warning.
    if (QLineEdit* edit = Thread->Edit()) edit->setText(found.isEmpty() ? sNotFound : found);
    // Only the library search sets a version, so the other threads' empty strings must not wipe
    // out one already found.
    if (!Thread->GnuSTLVersion.isEmpty()) FGnuSTLVersion = Thread->GnuSTLVersion;
    // Has to precede the calls below: both ask SearchesRunning, and the last search would
    // otherwise count itself as running and leave Finish off and the wait cursor on.
    Thread->Delivered = true;
    // The listing needs the tool path that has just been put into the edit. RunGetAndroidTargets
    // calls ThreadTerminateEvent itself, so both branches check for the end of the searches.
    if (AndroidTool) RunGetAndroidTargets();
    else ThreadTerminateEvent();
}

// Refills the edits from the base paths, starts a search for each one that fails its test, and
// returns without waiting. Results arrive later through threadEnded.
void TAndroidSDKWizardPage2::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    UpdateButtons();
    Wizard()->SetFinishButtonEnabled(false);
    if (const auto wizard = info()) {
        FSDKBasePath = page2Root(wizard->GetSDKBasePath());
        FNDKBasePath = page2Root(wizard->GetNDKBasePath());
        FJavaBasePath = page2Root(wizard->GetJavaBasePath());
    }
    using N = TAndroidToolNames;
    // These eight edits are reset on every showing, so changes made by hand earlier are replaced.
    // The linker, the strip tool and the two library folders have no default and keep the text
    // they had.
    edZipAlignLocation->setText(page2Default(FSDKBasePath, N::ZipAlign()));
    edAndroidLocation->setText(page2Default(FSDKBasePath, N::Android()));
    edAdbLocation->setText(page2Default(FSDKBasePath, N::Adb()));
    edAaptLocation->setText(page2Default(FSDKBasePath, N::Aapt()));
    edJavaKeyToolLocation->setText(page2Default(FJavaBasePath, N::KeyTool()));
    edJarSignerLocation->setText(page2Default(FJavaBasePath, N::JarSigner()));
    edGdbServerLocation->setText(page2Default(FNDKBasePath, N::GdbServer()));
    edNDKApiPath->setText(page2Default(FNDKBasePath, N::NDKApi()));

    if (!CheckAll()) {
        // Ends the searches of an earlier showing, so that a late result cannot overwrite the
        // defaults just set.
        clearThreads();
        const QString sdk = FSDKBasePath, ndk = FNDKBasePath, java = FJavaBasePath;
        // Starts nothing for an edit that is already valid, so the number of threads equals the
        // number of edits to be filled. The optional step receives the list of hits and the found
        // path by reference.
        const auto file = [&](QLineEdit* edit, const QString& root, const char* name,
                              TProcessingAfterSearchFilesEvent step = {}, bool androidTool = false) {
            if (WizardFileTest(edit->text())) return;
            page2AddKey(addSearch(edit, androidTool), SearchKey(root, QLatin1String(name)), std::move(step));
        };
        const auto linkerStep = [](TSearchManager*, QString& found, const QStringList& list) {
            FindExternalLinkerByVersion(found, list);
        };
        const auto crtStep = [](TSearchManager*, QString& found, const QStringList& list) {
            FindCrtBeginLib(found, list, QStringLiteral("android-19"), QStringLiteral("arch-arm"));
        };
        file(edZipAlignLocation, sdk, "ZipAlign.exe");
        // Decides which of two places starts the listing: a valid tool is listed below in this
        // method, a missing one after its search has ended, in threadEnded. One showing thus
        // starts one listing, not two.
        const bool androidValid = WizardFileTest(edAndroidLocation->text());
        file(edAndroidLocation, sdk, "Android.bat", {}, true);
        file(edAdbLocation, sdk, "Adb.exe");
        file(edAaptLocation, sdk, "Aapt.exe");
        file(edExtLinkerLocation, ndk, "arm-linux-androideabi-ld.exe", linkerStep);
        file(edArmLinuxAndroidStripLocation, ndk, "arm-linux-androideabi-strip.exe", linkerStep);
        // This key names a folder and carries a trailing delimiter, unlike the file keys. The
        // empty root is handled separately, since adding a delimiter to an empty key would no
        // longer leave it empty and page2AddKey would accept it.
        if (!WizardFolderListTest(edNDKApiPath->text()))
            page2AddKey(addSearch(edNDKApiPath, false),
                        ndk.isEmpty() ? QString()
                                      : IncludeTrailingPathDelimiter(SearchKey(ndk, QStringLiteral("android-19"))));
        // Two keys share one thread because both results belong to the same edit. The second step
        // stores the version in the thread object from the worker; the raw pointer holds, as the
        // step runs inside that thread and the destructor waits for it.
        if (!WizardFolderListTest(edOrnithNDKLibraryPath->text())) {
            TSearchThread* t = addSearch(edOrnithNDKLibraryPath, false);
            page2AddKey(t, SearchKey(ndk, QStringLiteral("crtbegin_so.o")), crtStep);
            page2AddKey(t, SearchKey(ndk, QStringLiteral("libgnustl_static.a")),
                        [t](TSearchManager*, QString& found, const QStringList& list) {
                            FindGnuStlLib(found, list, QStringLiteral("armeabi-v7a"), t->GnuSTLVersion);
                        });
        }
        if (!WizardFolderListTest(edCorvaneNDKLibraryPath->text()))
            page2AddKey(addSearch(edCorvaneNDKLibraryPath, false), SearchKey(ndk, QStringLiteral("crtbegin_so.o")),
                        crtStep);
        file(edGdbServerLocation, ndk, "gdbserver",
             [](TSearchManager*, QString& found, const QStringList& list) { FindGdbByArchitecture(found, list); });
        file(edJavaKeyToolLocation, java, "KeyTool.exe");
        file(edJarSignerLocation, java, "JarSigner.exe");
        if (androidValid) RunGetAndroidTargets();
        // FCursorSet keeps it to one override per page, even if Show runs again before the
        // searches have ended, so that a single restore is enough.
        if (!FThreadList.empty() && !FCursorSet) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FCursorSet = true;
        }
        // Started last, when all keys are in place. The finished handlers are queued, so none runs
        // before the main thread is back in its event loop.
        for (auto& t : FThreadList) t->start();
    }
    // Needed when no search was started: nothing else would then turn Finish back on. With
    // searches pending it returns at once.
    ThreadTerminateEvent();
    edZipAlignLocation->setFocus();
}

// May be called at any time and repeatedly; it acts once no search is left undelivered. A target
// listing is not counted, so Finish can come on while the targets are still being listed.
void TAndroidSDKWizardPage2::ThreadTerminateEvent()
{
    if (SearchesRunning()) return;
    if (FCursorSet) {
        QApplication::restoreOverrideCursor();
        FCursorSet = false;
    }
    Wizard()->SetFinishButtonEnabled(true);
    UpdateButtons();
}

void TAndroidSDKWizardPage2::RunGetAndroidTargets()
{
    // The search that led here may have been the last, and the searches' end should not have to
    // wait for the listing.
    ThreadTerminateEvent();
    // Has no parent, because it may outlive the page. The shared list keeps track of it until the
    // handler or WaitForDetachedListings disposes of it.
    auto* t = new TGetAndroidTargetsThread(edAndroidLocation->text());
    page2Listings().append(t);
    const QPointer<TAndroidSDKWizardPage2> page(this);
    // The handler runs on the main thread (the thread object lives there).
    connect(t, &QThread::finished, t, [page, t] {
        // Taken off the list first, so that WaitForDetachedListings cannot delete a thread that is
        // already due for deletion.
        page2Listings().removeAll(t);
        // The result is used just for the page's latest listing. If the page was shown again
        // meanwhile, the pointer names the newer thread and the older result is dropped.
        if (page && !page->FClosed && page->FGetAndroidTargetsThread == t) {
            page->FGetAndroidTargetsThread = nullptr;
            page->PopulateAPILevels(t->APILevelList());
        }
        // Deletion is deferred because this handler is running with t as its receiver.
        t->deleteLater();
    });
    FGetAndroidTargetsThread = t;
    t->start();
}

void TAndroidSDKWizardPage2::PopulateAPILevels(const QStringList& Levels)
{
    cbSDKApiLevel->clear();
    cbSDKApiLevel->addItems(Levels);
    // No targets: the hint becomes an item, so the combo is not blank and the user sees why.
    if (Levels.isEmpty()) {
        SDKApiLevelImageWarning->setPixmap(ImageWarning->pixmap());
        SDKApiLevelImageWarning->setToolTip(sApiLevelHint);
        SDKApiLevelImageWarning->setVisible(true);
        cbSDKApiLevel->setToolTip(sApiLevelHint);
        cbSDKApiLevel->addItem(sApiLevelHint);
        cbSDKApiLevel->setCurrentIndex(0);
    } else {
        // Preselects the last level in the order listed: with three entries, index 2.
        cbSDKApiLevel->setCurrentIndex(cbSDKApiLevel->count() - 1);
        SDKApiLevelImageWarning->setVisible(false);
        cbSDKApiLevel->setToolTip(QString());
    }
    ThreadTerminateEvent();
}

// Asks the searches to stop but keeps the threads. Unlike after clearThreads, their finished
// handlers still run, so each edit gets what was found and the cursor is restored.
void TAndroidSDKWizardPage2::StopSearchThreads()
{
    for (auto& t : FThreadList)
        if (!t->Stopping()) t->Stop();
}

void TAndroidSDKWizardPage2::OpenFileLocation(QObject* Sender)
{
    auto* button = qobject_cast<QPushButton*>(Sender);
    QLineEdit* edit = nullptr;
    switch (button ? button->property("tag").toInt() : 0) {
    case 1: edit = edZipAlignLocation; break;
    case 2: edit = edAndroidLocation; break;
    case 3: edit = edAdbLocation; break;
    case 4: edit = edAaptLocation; break;
    case 5: edit = edExtLinkerLocation; break;
    case 6: edit = edGdbServerLocation; break;
    case 7: edit = edJavaKeyToolLocation; break;
    case 8: edit = edJarSignerLocation; break;
    case 9: edit = edArmLinuxAndroidStripLocation; break;
    // Tag 0, an unknown tag or a sender that is no button leaves edit null: the dialog still
    // opens, but its choice is not used.
    default: break;
    }
    TOpenDialog dialog;
    dialog.Title = button ? button->toolTip() : sSelectToolLocation;
    // The dialog opens where the current text points: "/opt/sdk/tools/zipalign" gives
    // "/opt/sdk/tools".
    if (edit) dialog.InitialDir = ExtractFileDir(edit->text());
    if (dialog.Execute() && edit) edit->setText(dialog.FileName);
}

void TAndroidSDKWizardPage2::SelectNDKApiClick()
{
    QString folder = edNDKApiPath->text();
    // The current text is both the starting point and the variable that takes the choice. A chosen
    // folder replaces the whole text, including a ";"-list; on cancel the edit is untouched.
    if (SelectDirectory(btnSelectNDKApi->toolTip(), folder, folder)) edNDKApiPath->setText(folder);
}

void TAndroidSDKWizardPage2::SelectLibraryPathClick(QLineEdit* Edit)
{
    QString paths = Edit->text();
    const QString description = QString(sDirListDescription).replace(QStringLiteral("%s"), sDirListLibraryWord);
    // The dialog receives the whole ";"-list and changes it in place; the edit takes it over only
    // when the dialog is confirmed.
    if (DirListDialog(sDirListCaption, description, paths)) Edit->setText(paths);
}

bool TAndroidSDKWizardPage2::Hide(bool GoingBack)
{
    // Going back discards the answers, and the next Show fills in the defaults again. The page
    // does not refuse to be left.
    if (!GoingBack) CommitProperties();
    return true;
}

void TAndroidSDKWizardPage2::CommitProperties()
{
    const auto wizard = info();
    if (!wizard) return;
    wizard->SetZipAlign(edZipAlignLocation->text());
    wizard->SetAndroidBatFile(edAndroidLocation->text());
    wizard->SetAdb(edAdbLocation->text());
    wizard->SetAapt(edAaptLocation->text());
    wizard->SetExternalLinker(edExtLinkerLocation->text());
    wizard->SetArmLinuxAndroidStrip(edArmLinuxAndroidStripLocation->text());
    wizard->SetNDKApi(edNDKApiPath->text());
    wizard->SetNDKGdbServer(edGdbServerLocation->text());
    // The other texts go over as they stand. The level is passed on only if a real target is
    // selected; with an empty combo, as while the first listing still runs, or with the hint item,
    // the wizard keeps the level it had.
    const QString level = cbSDKApiLevel->currentText();
    if (cbSDKApiLevel->count() > 0 && level.compare(sApiLevelHint, Qt::CaseInsensitive) != 0)
        wizard->SetSDKApiLevel(level);
    wizard->SetJavaKeyTool(edJavaKeyToolLocation->text());
    wizard->SetJavaJarSigner(edJarSignerLocation->text());
    wizard->SetOrnithNDKLibraryPath(edOrnithNDKLibraryPath->text());
    wizard->SetCorvaneNDKLibraryPath(edCorvaneNDKLibraryPath->text());
    // Empty unless a library search on this page has picked a version.
    wizard->SetGNUStlVersion(FGnuSTLVersion);
    // Set last, when the wizard already holds the other answers.
    wizard->SetCompletedOK(true);
}

} // namespace AndroidSDKWizard
