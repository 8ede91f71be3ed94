// The platform properties dialog: the SDK list and the profile list of one
// platform of a project, their enable rules, "Add New..." in both and the
// rule for OK.
#include "PlatformPropertiesDlg.h"

#include "hostdesign/HelpIntf.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace PlatformPropertiesDlg {

namespace {

const QString sPropsAddNew = QStringLiteral("Add New...");
const QString sPropsNone = QStringLiteral("(None)");
const QString sPropsProfileEntry = QStringLiteral("%1, (Host: '%2', Port Number: '%3')");

// The last chosen entries, to undo an abandoned "Add New...".
int gLastSDKIndex = -1;
// Both indexes are combo box positions, not positions in FSDKInfos or FProfiles; -1 means no
// selection. They live outside the dialog object and are rewritten at the end of each change
// handler.
int gLastProfileIndex = -1;

bool propsIsWindows(const QString& p)
{
    return p.compare(QLatin1String("Win32"), Qt::CaseInsensitive) == 0
           || p.compare(QLatin1String("Win64"), Qt::CaseInsensitive) == 0;
}

// Gives null when the platform services are not available, so callers test the result before using
// it.
IPtr<IOTAPlatform> propsPlatform(const QString& Name)
{
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    return services ? services->GetPlatform(Name) : IPtr<IOTAPlatform>();
}

} // namespace

TPlatformPropertiesDialog::TPlatformPropertiesDialog(QWidget* AOwner, const IPtr<IOTAProject>& AProject,
                                                     const QString& PlatformName, const QString& PlatformSDK,
                                                     const IPtr<IOTARemoteProfile>& Profile)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("PlatformPropertiesDialog"));
    setWindowTitle(QStringLiteral("Platform Properties"));
    setProperty("helpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selected platform:")));
    Label2 = new QLabel;
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    layout->addWidget(Label2);
    layout->addWidget(new QLabel(QStringLiteral("SDK (Software Development Kit):")));
    cbversion = new QComboBox;
    cbversion->setObjectName(QStringLiteral("cbversion"));
    layout->addWidget(cbversion);
    layout->addWidget(new QLabel(QStringLiteral("Profile:")));
    cbRemote = new QComboBox;
    cbRemote->setObjectName(QStringLiteral("cbRemote"));
    layout->addWidget(cbRemote);
    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"));
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);
    // The result codes are what PlatformPropertiesDialog compares with mrOk after the modal run.
    QObject::connect(OKButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    QObject::connect(HelpButton, &QPushButton::clicked, this, [] {
        if (const auto help = Supports<IOTAHelpServices>(KestrixIDEServices())) help->ShowContextHelp(HelpContext);
    });
    // currentIndexChanged fires for changes made by code as well as by the user. FUpdating
    // silences the handler while a list is rebuilt or an index is put back; without it such a step
    // could land on "Add New..." and start a wizard.
    QObject::connect(cbversion, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating) cbversionChange();
    });
    QObject::connect(cbRemote, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating) cbRemoteChange();
    });

    // The comparison starts from the SDK name passed in.
    FOldPlatformSDK = PlatformSDK;
    // While false, the next PopulateRemoteProfiles call records its selection as the old profile
    // name. It has to be cleared before the first fill below.
    FlagOldProfile = false;
    FProject = AProject;
    FPlatformName = PlatformName;
    FPlatformSDK = PlatformSDK;
    FProfile = Profile;

    const IPtr<IOTAPlatform> platform = propsPlatform(PlatformName);
    const QString personality = ProjectPersonality();
    const bool windows = propsIsWindows(PlatformName);
    // A Windows project built for the store needs an SDK, while any other Windows project needs a
    // remote profile. The two rules below use this flag in opposite ways.
    const bool store = windows && IsWinAppStoreBuildType(FProject);
    const bool sdkEnabled =
        (platform && (platform->IsSDKRequiredToCompile(personality) || platform->IsSDKRequiredToRun(personality)))
        || store;
    cbversion->setEnabled(sdkEnabled);
    Label2->setText(platform ? platform->GetDisplayName() : PlatformName);
    // With the SDK box disabled the list stays empty, and FPlatformSDK keeps the name passed in.
    // The empty argument means: select what the project has stored.
    if (sdkEnabled) PopulateSDKs(QString());
    // Must be known before the profiles are filled, because HasNoneEntry derives from it and
    // decides whether "(None)" takes position 0.
    FIsRemoteProfileRequired =
        (platform
         && (platform->IsRemoteProfileRequiredToCompile(personality) || platform->IsRemoteProfileRequiredToRun()))
        || (windows && !store);
    cbRemote->setEnabled(FIsRemoteProfileRequired);
    PopulateRemoteProfiles(QString());
    UpdateButtons();
}

TPlatformPropertiesDialog::~TPlatformPropertiesDialog() = default;

QString TPlatformPropertiesDialog::ProjectPersonality() const
{
    const auto custom = Supports<ICustomProject>(FProject);
    return custom ? custom->GetPersonality() : QString();
}

// Moves the selection without running cbversionChange, so undoing "Add New..." cannot re-enter the
// handler.
void TPlatformPropertiesDialog::SetVersionIndexQuietly(int Index)
{
    FUpdating = true;
    cbversion->setCurrentIndex(Index);
    FUpdating = false;
}

void TPlatformPropertiesDialog::SetRemoteIndexQuietly(int Index)
{
    FUpdating = true;
    cbRemote->setCurrentIndex(Index);
    FUpdating = false;
}

// Compares by name, not by object, against the name recorded at the first fill of the profile
// list.
bool TPlatformPropertiesDialog::IsChangedProfile() const
{
    // Choosing "(None)" where the project had a profile is a change too.
    if (!FProfile) return !FOldProfile.isEmpty();
    return FProfile->GetName() != FOldProfile;
}

bool TPlatformPropertiesDialog::IsChangedPlatform() const { return FPlatformSDK != FOldPlatformSDK; }

// ---- SDKs --------------------------------------------------------------------------------------

void TPlatformPropertiesDialog::PopulateSDKs(const QString& SelectName)
{
    // Clearing the box changes its index to -1 and would otherwise run the handler on half-cleared
    // data.
    FUpdating = true;
    cbversion->clear();
    FSDKInfos.clear();
    FUpdating = false;
    QString select = SelectName;
    // An explicit name comes from a wizard that has just created an SDK; without one, the
    // project's stored SDK for this platform is selected.
    if (select.isEmpty())
        if (const auto platforms = Supports<IOTAProjectPlatforms>(FProject)) select = platforms->GetSDK(FPlatformName);
    int remembered = -1;
    // Qt makes the first item added to an empty combo box current. In a list without SDKs that
    // item is "Add New...", so the guard must last until the remembered index is set.
    FUpdating = true;
    if (const auto service = Supports<IOTAPlatformSDKServices>(KestrixIDEServices())) {
        const int count = service->GetPlatformSDKCount(FPlatformName);
        for (int i = 0; i < count; ++i) {
            const OTASDK sdk = service->GetPlatformSDK(FPlatformName, i);
            // A null SDK is skipped in the box and in FSDKInfos alike, which keeps their positions
            // equal. The remembered index is therefore taken from the list size and not from i.
            if (!sdk) continue;
            cbversion->addItem(sdk->GetDisplayName());
            FSDKInfos.append({sdk->GetName(), sdk->GetDisplayName()});
            if (sdk->GetName() == select) remembered = int(FSDKInfos.size()) - 1;
        }
    }
    cbversion->addItem(sPropsAddNew);
    cbversion->setCurrentIndex(remembered);
    FUpdating = false;
    // Called by hand, since the guard swallowed the signal. It copies the selected entry's name to
    // FPlatformSDK; with index -1 the earlier name stays. The selection set above is never "Add
    // New...", so no wizard opens here.
    cbversionChange();
    UpdateButtons();
}

// Runs for user choices and after a refill. The last entry is the command "Add New..."; the
// entries before it map straight to FSDKInfos. With three SDKs the count is 4, so index 3 starts
// the wizard and indexes 0 to 2 choose an SDK.
void TPlatformPropertiesDialog::cbversionChange()
{
    const int index = cbversion->currentIndex();
    if (index >= 0 && index == cbversion->count() - 1) {
        const auto service = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
        // A local copy goes to the wizard, and only a non-null result is taken back, so FProfile
        // is not lost when the wizard leaves no profile.
        IPtr<IOTARemoteProfile> profile = FProfile;
        const OTASDK created = service ? service->ExecuteNewSDKWizard(true, profile, FPlatformName) : OTASDK();
        if (profile) FProfile = profile;
        if (created) {
            const QString name = created->GetName();
            // The refill calls this method again for the new selection. The name is assigned
            // afterwards, so the new SDK is chosen even if the refilled list does not contain it.
            PopulateSDKs(name);
            FPlatformSDK = name;
        } else {
            // Returns to the entry chosen before. With count 4, a last index of 2 is restored,
            // while 3 or more would hit "Add New..." or lie outside the list and becomes -1.
            // Leaving the box on "Add New..." would also mean that picking it again emits no
            // signal.
            SetVersionIndexQuietly(gLastSDKIndex < cbversion->count() - 1 ? gLastSDKIndex : -1);
        }
        // Done whether or not an SDK was created, since the wizard may have supplied a profile
        // that the list does not show yet.
        PopulateRemoteProfiles(FProfile ? FProfile->GetName() : QString());
    } else if (index >= 0 && index < FSDKInfos.size()) {
        FPlatformSDK = FSDKInfos[index].Name;
    }
    // Read from the box again, because a refill or an undo may have moved the selection since the
    // method began.
    gLastSDKIndex = cbversion->currentIndex();
    UpdateButtons();
}

// ---- profiles ----------------------------------------------------------------------------------

void TPlatformPropertiesDialog::PopulateRemoteProfiles(const QString& SelectName)
{
    FUpdating = true;
    cbRemote->clear();
    FProfiles.clear();
    FUpdating = false;
    QString select = SelectName;
    if (select.isEmpty())
        if (const auto platforms = Supports<IOTAProjectPlatforms>(FProject))
            select = platforms->GetProfile(FPlatformName);
    // Only the first fill sets the name for comparison. Later fills, such as those after a wizard,
    // select new profiles and would otherwise hide the change from IsChangedProfile.
    if (!FlagOldProfile) {
        FOldProfile = select;
        FlagOldProfile = true;
    }
    int remembered = -1;
    FUpdating = true;
    if (HasNoneEntry()) {
        cbRemote->addItem(sPropsNone);
        if (select.isEmpty()) remembered = 0;
    }
    // "(None)" shifts the profiles by one in the box but not in FProfiles: with it, FProfiles[1]
    // is shown at box index 2.
    const int offset = HasNoneEntry() ? 1 : 0;
    if (const auto service = Supports<IOTARemoteProfileServices>(KestrixIDEServices())) {
        const int count = service->GetProfileCount(FPlatformName);
        for (int i = 0; i < count; ++i) {
            const OTAProfile p = service->GetProfile(FPlatformName, i);
            cbRemote->addItem(p ? sPropsProfileEntry.arg(p->GetName(), p->GetHostName()).arg(p->GetPortNumber())
                                : QString());
            // A null profile is kept, with an empty text in the box, so that list and box stay in
            // step. PopulateSDKs skips such entries instead.
            FProfiles.append(p);
            if (p && p->GetName() == select) remembered = i + offset;
        }
    }
    cbRemote->addItem(sPropsAddNew);
    cbRemote->setCurrentIndex(remembered);
    FUpdating = false;
    cbRemoteChange();
}

// Same pattern as cbversionChange, with the extra "(None)" case. Index -1 matches no branch and
// leaves FProfile as it was.
void TPlatformPropertiesDialog::cbRemoteChange()
{
    const int entry = cbRemote->currentIndex();
    const int index = HasNoneEntry() ? entry - 1 : entry;
    if (entry >= 0 && entry == cbRemote->count() - 1) {
        const auto service = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
        const OTAProfile created = service ? service->ExecuteNewProfileWizard(FPlatformName, true) : OTAProfile();
        if (created) {
            PopulateRemoteProfiles(created->GetName());
            // The refill has already selected the new profile if the service lists it, and the
            // object from the list is then used. If it is not found, the object returned by the
            // wizard is kept.
            const int chosen = cbRemote->currentIndex() - (HasNoneEntry() ? 1 : 0);
            FProfile = chosen >= 0 && chosen < FProfiles.size() ? FProfiles[chosen] : created;
        } else {
            SetRemoteIndexQuietly(gLastProfileIndex < cbRemote->count() - 1 ? gLastProfileIndex : -1);
        }
    } else if (HasNoneEntry() && entry == 0) {
        // Null is how "no profile" reaches IsChangedProfile and the caller.
        FProfile = nullptr;
    } else if (index >= 0 && index < FProfiles.size()) {
        FProfile = FProfiles[index];
    }
    gLastProfileIndex = cbRemote->currentIndex();
}

// Only an SDK needed for compiling can block OK. One needed just for running does not, nor does a
// missing profile; for an unknown platform OK is enabled.
void TPlatformPropertiesDialog::UpdateButtons()
{
    const IPtr<IOTAPlatform> platform = propsPlatform(FPlatformName);
    if (platform && platform->IsSDKRequiredToCompile(ProjectPersonality()))
        OKButton->setEnabled(!FPlatformSDK.isEmpty());
    else OKButton->setEnabled(true);
}

bool PlatformPropertiesDialog(const IPtr<IOTAProject>& Project, const QString& PlatformName, QString& PlatformSDK,
                              IPtr<IOTARemoteProfile>& Profile)
{
    if (!Supports<IOTAProjectPlatforms>(Project)) {
        MessageDlg(QStringLiteral("This project does not support multiple platforms."), mtError, mbOK);
        return false;
    }
    TPlatformPropertiesDialog dialog(nullptr, Project, PlatformName, PlatformSDK, Profile);
    if (ShowModalForm(&dialog, TPlatformPropertiesDialog::HelpContext) != mrOk) return false;
    // Both results are handed over on OK even if nothing changed, and the return value tells the
    // difference. On Cancel the caller's variables are not touched.
    PlatformSDK = dialog.PlatformSDK();
    Profile = dialog.Profile();
    return dialog.IsChangedProfile() || dialog.IsChangedPlatform();
}

} // namespace PlatformPropertiesDlg
