// The "Add a New SDK" dialog: platform, profile and version lists, the
// remote SDK query, the installed Android and Windows 10 SDKs, the two SDK
// wizards and the name check at OK.
#include "SelectProfilePlatformDlg.h"

#include "PlatformSDKInternal.h"
#include "WindowsSDKWizard.h"

#include "toolkitregistry/AndroidSDKFinder.h"
#include "toolkitregistry/WindowsSDKUtils.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/RegistryView.h"
#include "hostdesign/HelpIntf.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdesign/WindowsPlatform.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace SelectProfilePlatformDlg {

using namespace PlatformSDKManager;

namespace {

const QString sAddNew = QStringLiteral("Add New...");
const QString sProfileEntry = QStringLiteral("%1, (Host: '%2', Port Number: '%3')");

// The unit-wide state that outlives one dialog.
bool gAddNewReset = false;
int gLastProfileIndex = -1;

bool addSameText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool addIsWindows(const QString& p) { return addSameText(p, "Win32") || addSameText(p, "Win64"); }

struct TAddWaitCursor {
    TAddWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TAddWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The remote host's error text with its "%s" (host) and "%d" (port)
// filled in; the text is never used as a format of its own.
QString addRemoteError(const QString& Text, const QString& Host, int Port)
{
    QString r = Text;
    const int s = r.indexOf(QLatin1String("%s"));
    if (s >= 0) r.replace(s, 2, Host);
    const int d = r.indexOf(QLatin1String("%d"));
    if (d >= 0) r.replace(d, 2, QString::number(Port));
    return r;
}

QString addPlatformDisplayName(const QString& Platform)
{
    if (const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices())) {
        const QString name = services->GetPlatformDisplayName(Platform);
        if (!name.isEmpty()) return name;
    }
    return Platform;
}

} // namespace

TSelectProfilePlatformDialog::TSelectProfilePlatformDialog(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("SelectProfilePlatformDialog"));
    setWindowTitle(QStringLiteral("Add a New SDK"));
    setProperty("helpContext", HelpContext);

    PlatformsLabel = new QLabel(QStringLiteral("&Select a platform:"));
    cbPlatforms = new TPlatformsComboBox;
    cbPlatforms->setObjectName(QStringLiteral("cbPlatforms"));
    cbPlatforms->SetSorted(true);
    // All platforms but the 32-bit Linux one (the host's IoT and ARM
    // Windows platforms are not known here).
    cbPlatforms->SetHiddenPlatforms({peLinux32});
    cbPlatforms->setCurrentIndex(-1);
    PlatformsLabel->setBuddy(cbPlatforms);
    RemoteLabel = new QLabel(QStringLiteral("&Select a profile to connect:"));
    cbRemote = new QComboBox;
    cbRemote->setObjectName(QStringLiteral("cbRemote"));
    RemoteLabel->setBuddy(cbRemote);
    SDKVersionsLabel = new QLabel(QStringLiteral("&Select an SDK version:"));
    SDKVersionsComboBox = new QComboBox;
    SDKVersionsComboBox->setObjectName(QStringLiteral("SDKVersionsComboBox"));
    SDKVersionsComboBox->setEnabled(false);
    SDKVersionsLabel->setBuddy(SDKVersionsComboBox);
    cbActivateSDK = new QCheckBox(QStringLiteral("&Make the selected SDK active"));
    cbActivateSDK->setObjectName(QStringLiteral("cbActivateSDK"));
    cbActivateSDK->setChecked(true);
    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"));
    HelpButton->setObjectName(QStringLiteral("HelpButton"));

    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{PlatformsLabel, cbPlatforms, RemoteLabel, cbRemote,
                                                      SDKVersionsLabel, SDKVersionsComboBox, cbActivateSDK})
        layout->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);

    QObject::connect(OKButton, &QPushButton::clicked, this, [this] { CloseWithOK(); });
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    QObject::connect(HelpButton, &QPushButton::clicked, this, [] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContext);
    });
    QObject::connect(cbPlatforms, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating) cbPlatformsChange();
    });
    QObject::connect(cbRemote, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating) cbRemoteChange();
    });
    QObject::connect(SDKVersionsComboBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating) SDKVersionsComboBoxChange();
    });

    // Creation.
    FRemoteProfileServices = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    if (const auto sdkServices = Supports<IOTAPlatformSDKServices>(KestrixIDEServices()))
        if (const auto own = sdkServices->GetProfileMgr()) FRemoteProfileServices = own;
    if (const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices()))
        if (const auto group = modules->MainProjectGroup()) FProject = group->GetActiveProject();
    FUpdating = true;
    if (FProject) {
        if (const auto custom = Supports<ICustomProject>(FProject)) FPlatformName = custom->GetCurrentPlatform();
        cbPlatforms->SelectPlatform(FPlatformName);
    } else if (!cbPlatforms->SelectedPlatform().isEmpty()) {
        FPlatformName = cbPlatforms->SelectedPlatform();
    } else {
        cbPlatforms->SelectPlatform(FPlatformName);
    }
    FUpdating = false;
    if (RequiresProfile(FPlatformName)) PopulateRemoteProfiles(FPlatformName);
    if (FPlatformName == QLatin1String("Android")) CollectAndroidSDKs();
    else if (addIsWindows(FPlatformName)) CollectWindowsSDK();
}

TSelectProfilePlatformDialog::~TSelectProfilePlatformDialog() = default;

OTASDK TSelectProfilePlatformDialog::SelectedPlatformSDK() const
{
    const int index = SDKVersionsComboBox->currentIndex();
    return index >= 0 && index < FVersionSDKs.size() ? FVersionSDKs[index] : OTASDK();
}

IPtr<IOTARemoteProfile> TSelectProfilePlatformDialog::ProfileAt(int Index) const
{
    return Index >= 0 && Index < FProfiles.size() ? FProfiles[Index] : IPtr<IOTARemoteProfile>();
}

void TSelectProfilePlatformDialog::SetRemoteIndexQuietly(int Index)
{
    FUpdating = true;
    cbRemote->setCurrentIndex(Index);
    FUpdating = false;
}

void TSelectProfilePlatformDialog::SetVersionIndexQuietly(int Index)
{
    FUpdating = true;
    SDKVersionsComboBox->setCurrentIndex(Index);
    FUpdating = false;
}

// ---- showing -----------------------------------------------------------------------------------

void TSelectProfilePlatformDialog::FormShow()
{
    QSet<int> hidden = cbPlatforms->HiddenPlatforms();
    if (Supports<IDummyPlatform>(PlatformManager().GetPlatform(QStringLiteral("OSX64")))) {
        hidden.insert(peOSX32);
        hidden.insert(peOSX64);
    }
    if (!TWindowsPlatform::GetAllowShowWinAppStoreType()) {
        hidden.insert(peWin32);
        hidden.insert(peWin64);
    }
    FUpdating = true;
    cbPlatforms->SetHiddenPlatforms(hidden);
    if (!FIntialPlatform.isEmpty() && cbPlatforms->SelectPlatform(FIntialPlatform)) cbPlatforms->setEnabled(false);
    FUpdating = false;
    if (!cbPlatforms->SelectedPlatform().isEmpty()) {
        FPlatformName = cbPlatforms->SelectedPlatform();
        FRequiresProfile = RequiresProfile(FPlatformName);
        if (FRequiresProfile) PopulateRemoteProfiles(QString());
        if (FPlatformName == QLatin1String("Android")) ListAndroidSDKs();
        else if (addIsWindows(FPlatformName)) ListWindowsSDKs();
    }
    UpdateControls();
}

bool TSelectProfilePlatformDialog::RequiresProfile(const QString& PlatformName)
{
    if (!FProject) {
        for (const char* p : {"OSX32", "OSX64", "iOSSimulator", "iOSDevice32", "iOSDevice64", "Linux64"})
            if (PlatformName == QLatin1String(p)) return true;
        return false;
    }
    if (FPlatformName.isEmpty())
        if (const auto custom = Supports<ICustomProject>(FProject)) FPlatformName = custom->GetCurrentPlatform();
    const auto platform = PlatformManager().GetPlatform(FPlatformName);
    if (!platform) return false;
    QString personality;
    if (const auto custom = Supports<ICustomProject>(FProject)) personality = custom->GetPersonality();
    return platform->IsRemoteProfileRequiredToCompile(personality) || platform->IsRemoteProfileRequiredToRun();
}

// ---- profiles and remote versions --------------------------------------------------------------

void TSelectProfilePlatformDialog::PopulateRemoteProfiles(const QString& SelectName)
{
    FUpdating = true;
    cbRemote->clear();
    FProfiles.clear();
    FUpdating = false;
    cbRemote->setEnabled(true);
    QString select = SelectName;
    if (select.isEmpty()) {
        if (const auto platforms = Supports<IOTAProjectPlatforms>(FProject))
            select = platforms->GetProfile(FPlatformName);
        if (select.isEmpty())
            if (const auto ide = Supports<IOTARemoteProfileServices>(KestrixIDEServices()))
                if (const auto def = ide->GetDefaultForPlatform(FPlatformName)) select = def->GetName();
    }
    int remembered = -1;
    FUpdating = true;
    if (FRemoteProfileServices) {
        const int count = FRemoteProfileServices->GetProfileCount(FPlatformName);
        for (int i = 0; i < count; ++i) {
            const OTAProfile p = FRemoteProfileServices->GetProfile(FPlatformName, i);
            if (!p) continue;
            cbRemote->addItem(sProfileEntry.arg(p->GetName(), p->GetHostName()).arg(p->GetPortNumber()));
            FProfiles.append(p);
            if (p->GetName() == select) remembered = int(FProfiles.size()) - 1;
        }
    }
    cbRemote->addItem(sAddNew);
    FProfiles.append(OTAProfile());
    cbRemote->setCurrentIndex(remembered);
    FUpdating = false;
    cbRemoteChange();
}

void TSelectProfilePlatformDialog::cbRemoteChange()
{
    const int index = cbRemote->currentIndex();
    if (index >= 0 && index == cbRemote->count() - 1) {
        const OTAProfile created = FRemoteProfileServices
                                       ? FRemoteProfileServices->ExecuteNewProfileWizard(FPlatformName, true)
                                       : OTAProfile();
        if (created) {
            PopulateRemoteProfiles(created->GetName());
            FRemoteProfile = ProfileAt(cbRemote->currentIndex());
            if (const auto ide = Supports<IOTARemoteProfileServices>(KestrixIDEServices()))
                if (ide.get() != FRemoteProfileServices.get()) ide->MergeRemoteProfile(created);
        } else {
            SetRemoteIndexQuietly(gLastProfileIndex < cbRemote->count() - 1 ? gLastProfileIndex : -1);
        }
    } else if (index < 0) {
        FRemoteProfile = nullptr;
    } else {
        FRemoteProfile = ProfileAt(index);
        PopulateSDKVersionsExecute();
    }
    gLastProfileIndex = cbRemote->currentIndex();
    UpdateControls();
}

void TSelectProfilePlatformDialog::PopulateSDKVersionsExecute()
{
    SDKVersionsComboBox->setEnabled(false);
    if (!Supports<IOTARemoteProfileServices>(KestrixIDEServices()) || !FRemoteProfile) return;
    QString error;
    TOTASDKInfoArray sdks;
    {
        const TAddWaitCursor wait;
        sdks = FRemoteProfile->GetSDKs(FPlatformName, error);
    }
    if (!error.isEmpty()) {
        MessageDlg(addRemoteError(error, FRemoteProfile->GetHostName(), FRemoteProfile->GetPortNumber()), mtInformation,
                   mbOK | mbHelp, RemoteErrorHelpContext);
        if (SDKVersionsComboBox->count() > 0) SDKVersionsComboBox->setEnabled(true);
        return;
    }
    PSDKOSX.clear();
    PSDKLinux.clear();
    QList<OTASDK> entries;
    for (const TOTASDKInfo& info : std::as_const(sdks)) {
        if (FPlatformName == QLatin1String("Linux64")) {
            auto* linux = new TPlatformSDKLinux;
            const IPtr<IOTAPlatformSDKLinux> sdk = Supports<IOTAPlatformSDKLinux>(linux->CommonView());
            sdk->SetName(info.Name);
            sdk->SetDisplayName(info.DisplayName);
            sdk->SetVersion(info.Version);
            sdk->SetPlatformName(info.PlatformName);
            PSDKLinux.append(sdk);
            entries.append(linux->CommonView());
        } else {
            auto* osx = new TPlatformSDKOSX;
            const IPtr<IOTAPlatformSDKOSX> sdk = Supports<IOTAPlatformSDKOSX>(osx->CommonView());
            sdk->SetName(info.Name);
            sdk->SetDisplayName(info.DisplayName);
            sdk->SetVersion(info.Version);
            sdk->SetBuildVersion(info.BuildVersion);
            sdk->SetXCodeBuildVersion(info.XcodeBuildVersion);
            sdk->SetPlatformName(info.PlatformName);
            sdk->SetRemotePath(info.Path);
            PSDKOSX.append(sdk);
            entries.append(osx->CommonView());
        }
    }
    if (entries.isEmpty())
        MessageDlg(QStringLiteral("No SDKs could be found for the %1 platform. Did you install the Command Line Tools "
                                  "on your Xcode?")
                       .arg(addPlatformDisplayName(FPlatformName)),
                   mtInformation, mbOK | mbHelp, NoSDKsHelpContext);
    FUpdating = true;
    SDKVersionsComboBox->clear();
    FVersionSDKs.clear();
    for (const OTASDK& sdk : std::as_const(entries)) {
        SDKVersionsComboBox->addItem(sdk->GetDisplayName());
        FVersionSDKs.append(sdk);
    }
    SDKVersionsComboBox->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    FUpdating = false;
    SDKVersionsComboBox->setEnabled(!entries.isEmpty());
}

// ---- installed SDKs ----------------------------------------------------------------------------

void TSelectProfilePlatformDialog::AddAndroidSDK(const QString& SDKFolder, const QString& JDKFolder,
                                                 const QString& Bits)
{
    QString version;
    if (!AndroidSDKFinder::TAndroidSDKFinder::GetAndroidSDKVersion(SDKFolder, version)) {
        MessageDlg(QStringLiteral("Could not find SDK folder %1").arg(SDKFolder), mtError, mbOK);
        return;
    }
    if (JDKFolder.isEmpty() || !QFileInfo(JDKFolder).isDir()) {
        MessageDlg(QStringLiteral("Java JDK not found"), mtError, mbOK);
        return;
    }
    auto* android = new TPlatformSDKAndroid;
    const IPtr<IOTAPlatformSDKAndroid> sdk = Supports<IOTAPlatformSDKAndroid>(android->CommonView());
    const QString root = ExcludeTrailingPathDelimiter(SDKFolder);
    const QString s = IncludeTrailingPathDelimiter(root);
    const QString j = IncludeTrailingPathDelimiter(JDKFolder);
    sdk->BeginUpdate();
    sdk->SetName(QStringLiteral("AndroidSDK%1_%2.sdk").arg(version, Bits));
    sdk->SetDisplayName(QStringLiteral("Android SDK %1 %2").arg(version, Bits));
    sdk->SetVersion(version);
    sdk->SetPlatformName(QStringLiteral("Android"));
    sdk->SetSystemRoot(root);
    sdk->SetSDKZipAlignPath(s + QStringLiteral("tools/zipalign"));
    sdk->SetSDKAndroidPath(s + QStringLiteral("tools/android"));
    sdk->SetSDKAdbPath(s + QStringLiteral("platform-tools/adb"));
    sdk->SetSDKAaptPath(s + QStringLiteral("platform-tools/aapt"));
    sdk->SetJDKPath(JDKFolder);
    sdk->SetJDKJarsignerPath(j + QStringLiteral("bin/jarsigner"));
    sdk->SetJDKKeyToolPath(j + QStringLiteral("bin/keytool"));
    sdk->SetIsDefault(false);
    sdk->EndUpdate();
    PSDKAndroid.append(sdk);
}

void TSelectProfilePlatformDialog::CollectAndroidSDKs()
{
    PSDKAndroid.clear();
    const struct {
        TRegistryView view;
        const char* bits;
    } views[] = {{rv64, "64bit"}, {rv32, "32bit"}};
    for (const auto& v : views) {
        TMachineRegistry registry(v.view);
        if (!registry.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\Android SDK Tools"))) continue;
        const QString folder = kx::fromWindowsPath(registry.ReadString(QStringLiteral("Path")));
        registry.CloseKey();
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
        AddAndroidSDK(folder, AndroidSDKFinder::TAndroidSDKFinder::GetJavaJDKBasePath(), QLatin1String(v.bits));
    }
}

void TSelectProfilePlatformDialog::ListVersions(const QList<OTASDK>& SDKs, bool SelectLast)
{
    SetRemoteIndexQuietly(-1);
    FUpdating = true;
    cbRemote->clear();
    FProfiles.clear();
    FUpdating = false;
    cbRemote->setEnabled(false);
    SDKVersionsComboBox->setEnabled(true);
    FUpdating = true;
    SDKVersionsComboBox->clear();
    FVersionSDKs.clear();
    for (const OTASDK& sdk : SDKs) {
        SDKVersionsComboBox->addItem(sdk->GetDisplayName());
        FVersionSDKs.append(sdk);
    }
    SDKVersionsComboBox->addItem(sAddNew);
    FVersionSDKs.append(OTASDK());
    SDKVersionsComboBox->setCurrentIndex(SDKs.isEmpty() ? -1 : (SelectLast ? int(SDKs.size()) - 1 : 0));
    FUpdating = false;
}

void TSelectProfilePlatformDialog::ListAndroidSDKs()
{
    QList<OTASDK> sdks;
    for (const auto& a : std::as_const(PSDKAndroid)) sdks.append(commonOf(a));
    ListVersions(sdks, false);
}

void TSelectProfilePlatformDialog::NewAndroidSDKFromWizard()
{
    const auto wizard = AndroidSDKWizard::TAndroidPlatformSDKWizard::ExecuteWizard();
    if (!wizard || !wizard->GetCompletedOK()) return;
    const int before = int(PSDKAndroid.size());
    AddAndroidSDK(wizard->GetSDKBasePath(), wizard->GetJavaBasePath(), QStringLiteral("32bit"));
    if (PSDKAndroid.size() == before) return;
    IPtr<IOTAPlatformSDKAndroid> sdk = PSDKAndroid.last();
    UpdateAndroidSDKInfo(wizard, sdk);
    ListAndroidSDKs();
    SetVersionIndexQuietly(int(PSDKAndroid.size()) - 1);
    UpdateControls();
    CloseWithOK();
}

void TSelectProfilePlatformDialog::UpdateAndroidSDKInfo(
    const IPtr<AndroidSDKWizard::IAndroidPlatformSDKWizardInfo>& Wizard,
    IPtr<IOTAPlatformSDKAndroid>& AndroidPlatformSDK)
{
    AndroidSDKWizard::UpdateAndroidSDKInfo(Wizard, AndroidPlatformSDK);
}

OTASDK TSelectProfilePlatformDialog::NewWindowsSDK(const QString& Version, const QString& Platform,
                                                   const QString& Folder, const QString& MakeAppx,
                                                   const QString& SignTool, const QString& MakeCert,
                                                   const QString& Pvk2pfx)
{
    auto* win = new TPlatformSDKWin10;
    const IPtr<IOTAPlatformSDKWin10> sdk = Supports<IOTAPlatformSDKWin10>(win->CommonView());
    sdk->BeginUpdate();
    sdk->SetName(QStringLiteral("Win10SDK%1_%2.sdk").arg(Version, Platform));
    sdk->SetDisplayName(QStringLiteral("Windows 10 SDK %1 %2").arg(Version, Platform));
    sdk->SetVersion(Version);
    sdk->SetPlatformName(Platform);
    sdk->SetSDKBasePath(Folder);
    sdk->SetIsDefault(false);
    sdk->SetMakeAppx(MakeAppx);
    sdk->SetSignTool(SignTool);
    sdk->SetMakeCert(MakeCert);
    sdk->SetPvk2pfx(Pvk2pfx);
    sdk->EndUpdate();
    PSDKWin10.append(sdk);
    return win->CommonView();
}

void TSelectProfilePlatformDialog::CollectWindowsSDK()
{
    PSDKWin10.clear();
    if (!addIsWindows(FPlatformName)) return;
    const QString folder = WindowsSDKUtils::GetWin10DefaultSDKPath();
    const QString version = WindowsSDKUtils::GetWin10SDKVersion(WindowsSDKUtils::FindWin10SDKManifestXMLFile(folder));
    if (version.isEmpty()) return;
    const QString bin = IncludeTrailingPathDelimiter(WindowsSDKUtils::GetWin10SDKBinPath(folder));
    NewWindowsSDK(version, FPlatformName, folder, bin + QStringLiteral("makeappx.exe"),
                  bin + QStringLiteral("signtool.exe"), bin + QStringLiteral("makecert.exe"),
                  bin + QStringLiteral("pvk2pfx.exe"));
}

void TSelectProfilePlatformDialog::ListWindowsSDKs()
{
    QList<OTASDK> sdks;
    for (const auto& w : std::as_const(PSDKWin10)) sdks.append(commonOf(w));
    ListVersions(sdks, true);
}

void TSelectProfilePlatformDialog::NewWindowsSDKFromWizard()
{
    const auto wizard = WindowsSDKWizard::TWindows10SDKWizard::ExecuteWizard(FPlatformName);
    if (!wizard) return;
    NewWindowsSDK(wizard->GetSDKVersion(), wizard->GetPlatformName(), wizard->GetSDKBasePath(), wizard->GetMakeAppx(),
                  wizard->GetSignTool(), wizard->GetMakeCert(), wizard->GetPvk2pfx());
    ListWindowsSDKs();
    UpdateControls();
    CloseWithOK();
}

// ---- changes -----------------------------------------------------------------------------------

void TSelectProfilePlatformDialog::SDKVersionsComboBoxChange()
{
    const int index = SDKVersionsComboBox->currentIndex();
    const bool local = FPlatformName == QLatin1String("Android") || addIsWindows(FPlatformName);
    if (local && index >= 0 && index == SDKVersionsComboBox->count() - 1) {
        const int before = int(FVersionSDKs.size());
        if (FPlatformName == QLatin1String("Android")) NewAndroidSDKFromWizard();
        else NewWindowsSDKFromWizard();
        if (FVersionSDKs.size() == before) {
            if (SDKVersionsComboBox->currentText().compare(sAddNew, Qt::CaseInsensitive) == 0)
                SetVersionIndexQuietly(-1);
            gAddNewReset = true;
        }
    } else if (gAddNewReset) {
        // The choice after an abandoned "Add New..." stands.
        gAddNewReset = false;
    }
    UpdateControls();
}

void TSelectProfilePlatformDialog::cbPlatformsChange()
{
    FUpdating = true;
    SDKVersionsComboBox->clear();
    FVersionSDKs.clear();
    FUpdating = false;
    SDKVersionsComboBox->setEnabled(false);
    FRemoteProfile = nullptr;
    FPlatformName = cbPlatforms->SelectedPlatform();
    FRequiresProfile = RequiresProfile(FPlatformName);
    if (FRequiresProfile) {
        PopulateRemoteProfiles(QString());
    } else {
        FUpdating = true;
        cbRemote->clear();
        FProfiles.clear();
        FUpdating = false;
    }
    if (FPlatformName == QLatin1String("Android")) {
        CollectAndroidSDKs();
        ListAndroidSDKs();
    } else if (addIsWindows(FPlatformName)) {
        CollectWindowsSDK();
        ListWindowsSDKs();
    }
    UpdateControls();
}

void TSelectProfilePlatformDialog::UpdateControls()
{
    cbRemote->setEnabled(FRequiresProfile);
    OKButton->setEnabled(!cbPlatforms->SelectedPlatform().isEmpty() && SelectedPlatformSDK()
                         && (FRemoteProfile || !FRequiresProfile));
}

bool TSelectProfilePlatformDialog::FormCloseQuery()
{
    const OTASDK chosen = SelectedPlatformSDK();
    if (!chosen || !FPlatformSDKServices) return true;
    const OTASDK existing = FPlatformSDKServices->GetPlatformSDK(chosen->GetName());
    if (!existing) return true;
    if (!TPlatformSDKManager::GetSDKFamilyName(chosen->GetPlatformName()).isEmpty()
        && !FPlatformSDKServices->PlatformNameExists(existing->GetPlatformName(), FPlatformName))
        return true;
    MessageDlg(QStringLiteral("A SDK %1 already exists").arg(chosen->GetDisplayName()), mtError, mbOK);
    setResult(mrNo);
    return false;
}

void TSelectProfilePlatformDialog::CloseWithOK()
{
    if (FormCloseQuery()) done(mrOk);
}

// ---- the hook ----------------------------------------------------------------------------------

bool ExecuteNewSDKDialog(TPlatformSDKManager* Manager, bool SelectedSDKActive, const QString& InitialPlatform,
                         TNewSDKDialogResult& Result)
{
    TSelectProfilePlatformDialog dialog;
    dialog.SetPlatformSDKServices(Manager ? IPtr<IOTAPlatformSDKServices>(static_cast<IPlatformSDKManager*>(Manager))
                                          : IPtr<IOTAPlatformSDKServices>());
    dialog.SetIntialPlatform(InitialPlatform);
    dialog.cbActivateSDK->setChecked(SelectedSDKActive);
    dialog.FormShow();
    if (ShowModalForm(&dialog, TSelectProfilePlatformDialog::HelpContext) != mrOk) return false;
    Result.SDK = dialog.SelectedPlatformSDK();
    Result.Profile = dialog.SelectedRemoteProfile();
    Result.MakeActive = dialog.cbActivateSDK->isChecked();
    return true;
}

void initialization() { ExecuteNewSDKDialogFunc = &ExecuteNewSDKDialog; }

void finalization() { ExecuteNewSDKDialogFunc = nullptr; }

} // namespace SelectProfilePlatformDlg
