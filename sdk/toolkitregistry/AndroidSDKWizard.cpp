// The Android SDK wizard: the wizard object (its answers), its entry points,
// page 1 (the three roots), the copy of the answers into an SDK and the
// SDK service's update hook.
#include "AndroidSDKWizardPages.h"

#include "toolkitregistry/AndroidSDKFinder.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include "hostcore/Folders.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace AndroidSDKWizard {

namespace {

const QString sWizardTitle = QStringLiteral("Create a new Android SDK");
const QString sPage1Title = QStringLiteral("Setting Android Development Kit (SDK)");
const QString sPage1TitleUpdate = QStringLiteral("Updating Android Develpment Kit (SDK) information");
const QString sPage1Description = QStringLiteral(
    "Android SDK is required in order to compile, deploy and run Android applications. Please specify the root "
    "directories of the SDK and the NDK to continue. The Java Develpment Kit is also required and should be installed "
    "in your system. It will be detected automatically.");
const QString sPage1DescriptionUpdate =
    QStringLiteral("You have selected an installed Android SDK. Please, specify also the Android NDK root directory to "
                   "detect the location of all Android required tools.");
const QString sSelectSDKPath = QStringLiteral("Select Android SDK path");
const QString sSelectNDKPath = QStringLiteral("Select Android NDK path");
const QString sSelectJavaPath = QStringLiteral("Select Java Installation path");
const QString sInvalidPath = QStringLiteral("Invalid path");
constexpr int kPage1HelpContext = 1811;

// The warning picture of the pages' forms.
QPixmap wizardWarningPicture()
{
    const int size = 16;
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size);
}

} // namespace

// ---- page 1 -----------------------------------------------------------------------------

TAndroidSDKWizardPage1::TAndroidSDKWizardPage1(IWizard* AWizard, QWidget* Parent, const QPixmap& aPicture)
    : TWizardFrame(AWizard, Parent)
{
    setProperty("HelpContext", kPage1HelpContext);
    Image1 = new QLabel(this);
    // This hidden label serves as the source of the warning picture that each row copies.
    Image1->setPixmap(wizardWarningPicture());
    Image1->setVisible(false);
    auto* grid = new QGridLayout;
    const auto row = [&](int r, const QString& label, QLineEdit*& edit, QPushButton*& button, const QString& hint,
                         QLabel*& image) {
        grid->addWidget(new QLabel(label), 2 * r, 0, 1, 3);
        edit = new QLineEdit;
        button = new QPushButton(QStringLiteral("..."));
        button->setToolTip(hint);
        image = new QLabel;
        image->setPixmap(Image1->pixmap());
        image->setToolTip(sInvalidPath);
        image->setVisible(false);
        grid->addWidget(edit, 2 * r + 1, 0);
        grid->addWidget(button, 2 * r + 1, 1);
        grid->addWidget(image, 2 * r + 1, 2);
        // UpdateButtons reads all three edits, so no text may be set before the last row has been
        // built.
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    };
    // The examples name the catalog repository below the user's documents.
    const QString repository =
        IncludeTrailingPathDelimiter(fnBaseDocumentsDir(false)) + QStringLiteral("CatalogRepository/");
    row(0, QStringLiteral("Android SDK Base path (e.g. %1):").arg(repository + QStringLiteral("AndroidSDK-2525")),
        EdSKDBasePath, btnSelectSDKPath, sSelectSDKPath, ImageWarn1);
    row(1, QStringLiteral("Android NDK Base path (e.g. %1):").arg(repository + QStringLiteral("AndroidNDK-17b")),
        EdNDKBasePath, btnSelectNDKPath, sSelectNDKPath, ImageWarn2);
    row(2, QStringLiteral("Java installation path (e.g. c:\\Program Files\\Java\\jdk1.8.0_60):"), EdJavaPath,
        btnSelectJavaPath, QStringLiteral("Select Java installation path"), ImageWarn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    // A picture from the caller replaces the warning of the SDK row only; the other two keep the
    // style's icon.
    if (!aPicture.isNull()) ImageWarn1->setPixmap(aPicture);
    connect(btnSelectSDKPath, &QPushButton::clicked, this, [this] { selectFolder(EdSKDBasePath, sSelectSDKPath); });
    connect(btnSelectNDKPath, &QPushButton::clicked, this, [this] { selectFolder(EdNDKBasePath, sSelectNDKPath); });
    connect(btnSelectJavaPath, &QPushButton::clicked, this, [this] { selectFolder(EdJavaPath, sSelectJavaPath); });
    const IPtr<IAndroidPlatformSDKWizardInfo> wizard = info();
    // The mode is read once, here. SetIsUpdating must therefore be called before the wizard
    // creates this page, as runAndroidWizard does.
    FUpdatingInfo = wizard && wizard->GetIsUpdating();
    // When updating, the SDK is the one already chosen, so its root is shown but cannot be edited.
    EdSKDBasePath->setEnabled(!FUpdatingInfo);
    btnSelectSDKPath->setEnabled(!FUpdatingInfo);
}

// Null when the wizard does not offer the interface; callers test for that and then skip reading
// or storing answers.
IPtr<IAndroidPlatformSDKWizardInfo> TAndroidSDKWizardPage1::info() const
{
    return Supports<IAndroidPlatformSDKWizardInfo>(Wizard());
}

QString TAndroidSDKWizardPage1::GetTitle() { return FUpdatingInfo ? sPage1TitleUpdate : sPage1Title; }
QString TAndroidSDKWizardPage1::GetDescription() { return FUpdatingInfo ? sPage1DescriptionUpdate : sPage1Description; }

void TAndroidSDKWizardPage1::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    UpdateButtons();
    // The Java path is filled from the machine's JDK each time the page is shown, also on coming
    // back to it.
    EdJavaPath->setText(AndroidSDKFinder::TAndroidSDKFinder::GetJavaJDKBasePath());
    if (FUpdatingInfo) {
        if (const auto wizard = info()) EdSKDBasePath->setText(wizard->GetSDKBasePath());
        EdNDKBasePath->setFocus();
    } else {
        EdSKDBasePath->setFocus();
    }
    // Needed although the edits report changes themselves: setText with the text already present
    // emits no textChanged, and the SDK path is set only when updating.
    UpdateButtons();
}

// An SDK root is recognised by a readable tools/source.properties. The version itself is not used,
// so a file without a revision is accepted too.
bool TAndroidSDKWizardPage1::SDKRootValid() const
{
    const QString text = EdSKDBasePath->text();
    QString version;
    return !text.trimmed().isEmpty() && QFileInfo(text).isDir()
           && AndroidSDKFinder::TAndroidSDKFinder::GetAndroidSDKVersion(text, version);
}

// Takes build/core/init.mk as the mark of an NDK root, so an existing folder of another kind, or a
// folder one level too high, is refused.
bool TAndroidSDKWizardPage1::NDKRootValid() const
{
    const QString text = EdNDKBasePath->text();
    return !text.trimmed().isEmpty()
           && QFileInfo(IncludeTrailingPathDelimiter(text) + QStringLiteral("build/core/init.mk")).isFile();
}

// Only the folder's existence is checked here. Whether it holds the key and signing tools is
// decided by the finder's ValidateFields.
bool TAndroidSDKWizardPage1::JavaRootValid() const
{
    const QString text = EdJavaPath->text();
    return !text.trimmed().isEmpty() && QFileInfo(text).isDir();
}

void TAndroidSDKWizardPage1::UpdateButtons()
{
    // All three checks run every time, so every warning is current.
    const bool sdk = SDKRootValid();
    const bool ndk = NDKRootValid();
    const bool java = JavaRootValid();
    ImageWarn1->setVisible(!sdk);
    ImageWarn2->setVisible(!ndk);
    ImageWarn3->setVisible(!java);
    // Next needs all three roots. As the first page, this one offers no way back, and the wizard
    // cannot be finished from it.
    Wizard()->SetNextButtonEnabled(sdk && ndk && java);
    Wizard()->SetFinishButtonEnabled(false);
    Wizard()->SetPrevButtonEnabled(false);
    Wizard()->SetCancelButtonEnabled(true);
}

void TAndroidSDKWizardPage1::selectFolder(QLineEdit* Edit, const QString& Caption)
{
    QString folder = Edit->text();
    // The edit changes only when the dialog is accepted. Its textChanged signal then checks the
    // roots again, so no further call is needed.
    if (SelectDirectory(Caption, folder, folder)) Edit->setText(folder);
}

// Stores the answers in either direction and does not hold the user back. Resetting the completed
// flag keeps an earlier success from standing for roots that may have changed since;
// UpdateAndroidSDK refuses answers without that flag.
bool TAndroidSDKWizardPage1::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    if (const auto wizard = info()) {
        wizard->SetSDKBasePath(EdSKDBasePath->text());
        wizard->SetNDKBasePath(EdNDKBasePath->text());
        wizard->SetJavaBasePath(EdJavaPath->text());
        wizard->SetCompletedOK(false);
    }
    return true;
}

// ---- the wizard -------------------------------------------------------------------------

TAndroidPlatformSDKWizard::TAndroidPlatformSDKWizard() = default;

TAndroidPlatformSDKWizard::~TAndroidPlatformSDKWizard() = default;

// The page is created on the first request and kept, so moving back and forth shows the same
// widgets with their contents.
TWizardFrame* TAndroidPlatformSDKWizard::GetFirstPage()
{
    if (!FNewPage1) FNewPage1 = new TAndroidSDKWizardPage1(this, GetPageParent(), WarnPicture);
    return FNewPage1;
}

TWizardFrame* TAndroidPlatformSDKWizard::GetNextPage(TWizardFrame* Page)
{
    // The wizard has two pages: only page 1 has a successor, and null for anything else ends the
    // sequence.
    if (!Page || Page != FNewPage1) return nullptr;
    if (!FNewPage2) FNewPage2 = new TAndroidSDKWizardPage2(this, GetPageParent(), WarnPicture);
    return FNewPage2;
}

TWizardFrame* TAndroidPlatformSDKWizard::GetPreviousPage(TWizardFrame* Page)
{
    // The null test matters before page 2 exists: a null Page would then equal the null FNewPage2
    // and wrongly lead to page 1.
    return Page && Page == FNewPage2 ? FNewPage1 : nullptr;
}

QString TAndroidPlatformSDKWizard::GetTitle() { return sWizardTitle; }

void TAndroidPlatformSDKWizard::Cancel()
{
    // The searches are told to stop before the base class carries out the cancel. Page 2 may not
    // exist yet when the user cancels on page 1.
    if (FNewPage2) FNewPage2->StopSearchThreads();
    TWizard::Cancel();
}

bool TAndroidPlatformSDKWizard::Run()
{
    const QPixmap image(QStringLiteral(":/toolkitregistry/SDKWIZARDIMAGE"));
    // Without the picture in the resources, the wizard runs on with the image it already has.
    if (!image.isNull()) SetImage(image);
    const bool finished = TWizard::Execute();
    // Whatever the listing of targets brings later has no page to go to.
    if (FNewPage2) FNewPage2->WizardClosed();
    return finished;
}

// Works on the stored NDK root, whereas runAndroidWizard passes the root to the same static method
// directly.
void TAndroidPlatformSDKWizard::FixupNDKFiles() { TranslateNDKFiles(FNDKBasePath); }

namespace {

// Shared by the two entry points. Returns null when the wizard was not finished; otherwise the
// wizard object itself is returned as the set of answers.
IPtr<IAndroidPlatformSDKWizardInfo> runAndroidWizard(bool Updating, const QString& SDKBasePath)
{
    IPtr<TAndroidPlatformSDKWizard> wizard(new TAndroidPlatformSDKWizard);
    TSimpleWizardForm* form = wizard->Form();
    form->resize(form->width() + 230, form->height() + 190);
    if (Updating) {
        // Both values must be set before Run: page 1 takes the mode in its constructor and the SDK
        // root when it is shown.
        wizard->SetIsUpdating(true);
        wizard->SetSDKBasePath(SDKBasePath);
    }
    if (!wizard->Run()) return {};
    // Runs after the dialog has finished and whatever GetCompletedOK says. A failed translation
    // does not affect the answers, since TranslateNDKFiles catches its exceptions and returns no
    // result.
    TAndroidPlatformSDKWizard::TranslateNDKFiles(wizard->GetNDKBasePath());
    return IPtr<IAndroidPlatformSDKWizardInfo>(wizard.get());
}

} // namespace

IPtr<IAndroidPlatformSDKWizardInfo> TAndroidPlatformSDKWizard::ExecuteWizard(const QPixmap& ImageWarning)
{
    Q_UNUSED(ImageWarning);
    return runAndroidWizard(false, QString());
}

IPtr<IAndroidPlatformSDKWizardInfo> TAndroidPlatformSDKWizard::ExecuteWizardToUpdateSDK(const QString& SDKBasePath,
                                                                                        const QPixmap& ImageWarning)
{
    Q_UNUSED(ImageWarning);
    return runAndroidWizard(true, SDKBasePath);
}

// ---- copying the answers ------------------------------------------------------------------

void UpdateAndroidSDKInfo(const IPtr<IAndroidPlatformSDKWizardInfo>& Wizard,
                          const IPtr<IOTAPlatformSDKAndroid>& AndroidPlatformSDK)
{
    if (!Wizard || !AndroidPlatformSDK) return;
    const IPtr<IOTAPlatformSDKAndroid>& sdk = AndroidPlatformSDK;
    const QString root = Wizard->GetSDKBasePath();
    // The setters up to EndUpdate form one group, so a property added later belongs between the
    // two calls.
    sdk->BeginUpdate();
    sdk->SetSystemRoot(root);
    sdk->SetSDKZipAlignPath(Wizard->GetZipAlign());
    sdk->SetSDKAndroidPath(Wizard->GetAndroidBatFile());
    sdk->SetSDKAdbPath(Wizard->GetAdb());
    sdk->SetSDKAaptPath(Wizard->GetAapt());
    sdk->SetNDKBasePath(Wizard->GetNDKBasePath());
    sdk->SetNDKArmLinuxAndroidFile(Wizard->GetExternalLinker());
    sdk->SetNDKArmLinuxAndroidStripFile(Wizard->GetArmLinuxAndroidStrip());
    sdk->SetNDKApiPath(Wizard->GetNDKApi());
    sdk->SetNDKGdbServerPath(Wizard->GetNDKGdbServer());
    // The wizard's level is used as a folder name below platforms: root /opt/sdk and level
    // android-25 give /opt/sdk/platforms/android-25. The SDK thus stores the folder of one level,
    // unlike the finder's SDKApiLevel property, which holds the parent of all levels.
    const QString platforms = IncludeTrailingPathDelimiter(root) + QStringLiteral("platforms/");
    sdk->SetSDKApiLevel(platforms + Wizard->GetSDKApiLevel());
    sdk->SetJDKKeyToolPath(Wizard->GetJavaKeyTool());
    sdk->SetJDKJarsignerPath(Wizard->GetJavaJarSigner());
    sdk->SetOrnithNDKLibraryPath(Wizard->GetOrnithNDKLibraryPath());
    sdk->SetCorvaneNDKLibraryPath(Wizard->GetCorvaneNDKLibraryPath());
    sdk->SetGnuSTLVersion(Wizard->GetGNUStlVersion());
    sdk->EndUpdate();
}

// True only when answers were copied into the SDK. It is false, with the SDK unchanged, for an SDK
// that is not an Android one, a wizard that was not finished, or answers not marked as completed.
bool UpdateAndroidSDK(const IPtr<IOTAPlatformSDK>& PlatformSDK)
{
    const auto android = Supports<IOTAPlatformSDKAndroid>(PlatformSDK);
    if (!android) return false;
    const IPtr<IAndroidPlatformSDKWizardInfo> answers =
        TAndroidPlatformSDKWizard::ExecuteWizardToUpdateSDK(android->GetSystemRoot());
    if (!answers || !answers->GetCompletedOK()) return false;
    UpdateAndroidSDKInfo(answers, android);
    return true;
}

// Registers the update through a function pointer, so the SDK manager can start the wizard without
// calling this unit by name.
void initialization() { PlatformSDKManager::UpdateAndroidSDKFunc = &UpdateAndroidSDK; }

void finalization()
{
    // The hook is removed before the wait, so that no new update can start through it while the
    // remaining listings come to an end.
    PlatformSDKManager::UpdateAndroidSDKFunc = nullptr;
    WaitForDetachedListings();
}

} // namespace AndroidSDKWizard
