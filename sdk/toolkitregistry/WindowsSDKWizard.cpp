// The Windows 10 SDK wizard: the root page (default root, manifest and
// version questions) and the tools page over the tools frame.
#include "WindowsSDKWizard.h"

#include "toolkitregistry/PlatformSDK.h"
#include "toolkitregistry/WindowsSDKUtils.h"

#include "hostcore/Settings.h"
#include "hostdesign/ProjectModules.h"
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

namespace WindowsSDKWizard {

using namespace WindowsSDKUtils;

namespace {

const QString sWizardTitle = QStringLiteral("Create a new Windows 10 SDK");
const QString sBaseTitle = QStringLiteral("Setting Windows Development Kit (SDK)");
const QString sBaseDescription = QStringLiteral(
    "Windows SDK is required in order to create Universal Windows Platform applications. Please specify the root "
    "directory of the SDK to continue.");
const QString sDetailsTitle = QStringLiteral("Setting Windows tools locations");
const QString sDetailsDescription = QStringLiteral(
    "%s automatically detects the location of all the required Windows tools. Please, check that the following "
    "information is correct. You can modify any path or file location before you continue.");
const QString sNoManifest =
    QStringLiteral("Unable to determine SDK version, file %s not found. Do you want to continue?");
const QString sNoVersion = QStringLiteral("Unable to determine SDK version from file %s. Do you want to continue?");
const QString sManifestName = QStringLiteral("SDKManifest.xml");

// Works on a copy of the pattern and replaces every "%s" in it, so a pattern can take only one
// distinct value.
QString wizFill(const QString& Pattern, const QString& Value)
{
    return QString(Pattern).replace(QStringLiteral("%s"), Value);
}

// An empty folder gives the bare file name rather than a path that starts with a delimiter.
QString wizCombine(const QString& Folder, const QString& Name)
{
    if (Folder.isEmpty()) return Name;
    return IncludeTrailingPathDelimiter(Folder) + Name;
}

} // namespace

// ---- first page -------------------------------------------------------------------------

TfrmWindowsSDKWizardPageBase::TfrmWindowsSDKWizardPageBase(IWizard* AWizard, QWidget* Parent)
    : TWizardFrame(AWizard, Parent)
{
    const int size = 16;
    // Never shown: this label only holds the warning pixmap that UpdateButtons copies into
    // ImageWarn, the visible marker beside the path.
    ImageWarning = new QLabel(this);
    ImageWarning->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    ImageWarning->setVisible(false);
    edSDKBasePath = new QLineEdit;
    btnSelectSDKPath = new QPushButton(QStringLiteral("..."));
    btnSelectSDKPath->setToolTip(QStringLiteral("Select Windows SDK path"));
    ImageWarn = new QLabel;
    ImageWarn->setToolTip(QStringLiteral("Invalid path"));
    ImageWarn->setVisible(false);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Windows SDK Base path (e.g. c:\\Program Files\\Windows Kits\\10):")), 0,
                    0, 1, 3);
    grid->addWidget(edSDKBasePath, 1, 0);
    grid->addWidget(btnSelectSDKPath, 1, 1);
    grid->addWidget(ImageWarn, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    // Filled in before textChanged is connected, so the default text does not call UpdateButtons
    // from within the constructor. Show makes the first call, once the page is displayed.
    edSDKBasePath->setText(GetWin10DefaultSDKPath());
    connect(edSDKBasePath, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(btnSelectSDKPath, &QPushButton::clicked, this, [this] { BrowseClick(); });
}

QString TfrmWindowsSDKWizardPageBase::GetDescription() { return sBaseDescription; }
QString TfrmWindowsSDKWizardPageBase::GetTitle() { return sBaseTitle; }

void TfrmWindowsSDKWizardPageBase::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    edSDKBasePath->setFocus();
    UpdateButtons();
}

// Runs on every edit and on each Show. Next is enabled only while the text names an existing
// folder; whether it really holds an SDK is left to Hide, which can ask the user. Finish stays off
// because the tool paths are still to be collected on the second page.
void TfrmWindowsSDKWizardPageBase::UpdateButtons()
{
    const QString text = edSDKBasePath->text();
    const bool valid = !text.trimmed().isEmpty() && QFileInfo(text).isDir();
    ImageWarn->setPixmap(valid ? QPixmap() : ImageWarning->pixmap());
    ImageWarn->setVisible(!valid);
    Wizard()->SetNextButtonEnabled(valid);
    Wizard()->SetFinishButtonEnabled(false);
    Wizard()->SetPrevButtonEnabled(false);
    Wizard()->SetCancelButtonEnabled(true);
}

void TfrmWindowsSDKWizardPageBase::BrowseClick()
{
    QString folder = edSDKBasePath->text();
    // The same variable is the starting folder and the result. The edit changes only when the
    // selection succeeds, and setText then refreshes the buttons through textChanged.
    if (SelectDirectory(QStringLiteral("Select Windows 10 SDK path"), folder, folder)) edSDKBasePath->setText(folder);
}

// Checks the chosen root when the page is left. A missing manifest or an unreadable version is not
// fatal: the user may continue, and an empty version is then stored. Any answer other than Yes
// returns false before anything is written to the wizard.
bool TfrmWindowsSDKWizardPageBase::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    const QString manifest = FindWin10SDKManifestXMLFile(edSDKBasePath->text());
    QString version;
    if (manifest.isEmpty()) {
        if (MessageDlg(wizFill(sNoManifest, sManifestName), mtError, mbYesNo) != mrYes) return false;
    } else {
        version = GetWin10SDKVersion(manifest);
        if (version.isEmpty() && MessageDlg(wizFill(sNoVersion, sManifestName), mtError, mbYesNo) != mrYes)
            return false;
    }
    if (const auto info = Supports<IWindows10PlatformSDKWizardInfo>(Wizard())) {
        // The manifest's folder replaces the typed one, since the manifest may lie one level down:
        // typing "C:/Kits" with the manifest in "C:/Kits/10" stores "C:/Kits/10/". The second page
        // looks for "bin" under this value, so it must be the real root.
        info->SetSDKBasePath(manifest.isEmpty() ? edSDKBasePath->text() : ExtractFilePath(manifest));
        info->SetSDKVersion(version);
    }
    return true;
}

// ---- second page ------------------------------------------------------------------------

TfrmWindowsSDKWizardPageDetails::TfrmWindowsSDKWizardPageDetails(IWizard* AWizard, QWidget* Parent)
    : TWizardFrame(AWizard, Parent)
{
    // The page's own SDK object, used only to carry paths between this page and the frame. The
    // wizard's results are separate and are written in Hide.
    FData = Supports<IOTAPlatformSDKWin10>((new PlatformSDKManager::TPlatformSDKWin10)->CommonView());
    // Created without a parent; adding it to the layout below makes this page its parent and
    // owner.
    Frame = new FrameWinSDKDetails::TFrmWinSDKDetails(nullptr, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame);
    Frame->OnPathChanged = [this](QObject*) { UpdateButtons(); };
}

QString TfrmWindowsSDKWizardPageDetails::GetDescription() { return wizFill(sDetailsDescription, CoreProductName); }

QString TfrmWindowsSDKWizardPageDetails::GetTitle() { return sDetailsTitle; }

// Derives the tool paths from the base path stored by the first page, so that page's Hide must
// have run before. This happens on each Show, so paths edited on an earlier visit are replaced by
// the detected ones.
void TfrmWindowsSDKWizardPageDetails::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    const auto info = Supports<IWindows10PlatformSDKWizardInfo>(Wizard());
    const QString bin = GetWin10SDKBinPath(info ? info->GetSDKBasePath() : QString());
    // Here the base path is the tool folder, for example Root/bin/x64, not the SDK root that the
    // wizard keeps under the same name. Hide does not copy it back, so the wizard's root stays as
    // the first page set it.
    FData->SetSDKBasePath(bin);
    FData->SetMakeAppx(wizCombine(bin, QStringLiteral("makeappx.exe")));
    FData->SetSignTool(wizCombine(bin, QStringLiteral("signtool.exe")));
    FData->SetMakeCert(wizCombine(bin, QStringLiteral("makecert.exe")));
    FData->SetPvk2pfx(wizCombine(bin, QStringLiteral("pvk2pfx.exe")));
    Frame->SetData(FData);
    UpdateButtons();
}

// This is the last page, so Next is always off and Finish depends on the frame accepting its
// current paths. The frame calls this through OnPathChanged after an edit.
void TfrmWindowsSDKWizardPageDetails::UpdateButtons()
{
    Wizard()->SetNextButtonEnabled(false);
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetCancelButtonEnabled(true);
    Wizard()->SetFinishButtonEnabled(Frame->IsDataValid());
}

// Copies the frame's paths through FData to the wizard in both directions, going back included,
// and never refuses to leave the page.
bool TfrmWindowsSDKWizardPageDetails::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    Frame->GetData(FData);
    if (const auto info = Supports<IWindows10PlatformSDKWizardInfo>(Wizard())) {
        info->SetMakeAppx(FData->GetMakeAppx());
        info->SetSignTool(FData->GetSignTool());
        info->SetMakeCert(FData->GetMakeCert());
        info->SetPvk2pfx(FData->GetPvk2pfx());
    }
    return true;
}

// ---- the wizard -------------------------------------------------------------------------

TWindows10SDKWizard::TWindows10SDKWizard(const QString& PlatformName) : FPlatformName(PlatformName) {}

TWindows10SDKWizard::~TWindows10SDKWizard() = default;

// Pages are created on first request and then reused, so the root typed on this page is still
// there after coming back from the second one.
TWizardFrame* TWindows10SDKWizard::GetFirstPage()
{
    if (!FBasePage) FBasePage = new TfrmWindowsSDKWizardPageBase(this, GetPageParent());
    return FBasePage;
}

TWizardFrame* TWindows10SDKWizard::GetNextPage(TWizardFrame* Page)
{
    // The null test is needed because FBasePage is itself null until GetFirstPage has run, and two
    // nulls would compare equal. For the details page the result is null, as nothing follows it.
    if (!Page || Page != FBasePage) return nullptr;
    if (!FDetailsPage) FDetailsPage = new TfrmWindowsSDKWizardPageDetails(this, GetPageParent());
    return FDetailsPage;
}

TWizardFrame* TWindows10SDKWizard::GetPreviousPage(TWizardFrame* Page)
{
    // Null is ruled out first for the same reason: FDetailsPage does not exist until the second
    // page has been requested.
    return Page && Page == FDetailsPage ? FBasePage : nullptr;
}

QString TWindows10SDKWizard::GetTitle() { return sWizardTitle; }

QString TWindows10SDKWizard::GetHelpLinkText()
{
    return AppIniFile()->ReadString(Win10SDKSettingsSection, Win10SDKHelpLinkIdent, QString());
}

bool TWindows10SDKWizard::Run()
{
    const QPixmap image(QStringLiteral(":/toolkitregistry/SDKWIZARDIMAGE"));
    // The image is optional; without the resource the wizard runs with whatever image it had.
    if (!image.isNull()) SetImage(image);
    return TWizard::Execute();
}

// Runs the wizard and returns the wizard object itself as the holder of the answers, or null when
// Run reports false. The returned pointer keeps the object alive after the local one is gone, so
// the caller can read the paths and version once the form has closed.
IPtr<IWindows10PlatformSDKWizardInfo> TWindows10SDKWizard::ExecuteWizard(const QString& PlatformName)
{
    IPtr<TWindows10SDKWizard> wizard(new TWindows10SDKWizard(PlatformName));
    TSimpleWizardForm* form = wizard->Form();
    // Enlarged relative to its initial size, and before Run, so the form already has its final
    // size when it appears.
    form->resize(form->width() + 230, form->height() + 190);
    if (!wizard->Run()) return {};
    return IPtr<IWindows10PlatformSDKWizardInfo>(wizard.get());
}

} // namespace WindowsSDKWizard
