// The choose-profile pop-up: its entries, the manager that fills them, the
// Add and Import buttons, and the unit that sets the service's hook.
#include "SelectProfileDlg.h"

#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace RemoteProfileManager {

namespace {

// Lets the user pick one connection profile in a search pop-up, or create or import one without
// leaving it. ShowProfileSelector writes the platform, its display name and the profile manager
// into one shared action manager, which FillItems and the button handlers then read, so these must
// be set before the dialog is built. Both buttons hand their new profile to AddEntry, which lists
// it. The result is taken from the selected entry after the pop-up closes with mrOk. The unit's
// initialization puts the function into the service's hook, and finalization empties the hook and
// frees the shared manager.
constexpr int kChooseProfileHelp = 15062;

// Returns a reference to the pointer itself, so that ChooseProfileActionManager can fill the slot
// on first use and finalization can delete the object and reset the same slot.
TChooseProfileActionManager*& managerInstance()
{
    static TChooseProfileActionManager* m = nullptr;
    return m;
}

} // namespace

// ---- entries ---------------------------------------------------------------------------

TProfileInsightItem::TProfileInsightItem(const OTAProfile& ARemoteProfile, const QString& APlatformDisplayName)
    : FRemoteProfile(ARemoteProfile), FPlatformDisplayName(APlatformDisplayName)
{}

QString TProfileInsightItem::GetTitle() { return FRemoteProfile ? FRemoteProfile->GetName() : QString(); }

// An entry made without a platform name looks it up here on demand and keeps it for later calls.
// An entry without a profile has an empty description.
QString TProfileInsightItem::GetDescription()
{
    if (!FRemoteProfile) return {};
    if (FPlatformDisplayName.isEmpty())
        FPlatformDisplayName = GetPlatformDisplayName(FRemoteProfile->GetPlatformName());
    // The three values go into one arg call, which replaces the markers in a single pass; a host
    // name that itself contains "%3" is therefore left as it is.
    return QStringLiteral("Platform: '%1', Host: '%2', Port Number: '%3'")
        .arg(FPlatformDisplayName, FRemoteProfile->GetHostName(), QString::number(FRemoteProfile->GetPortNumber()));
}

TChooseProfileActionManager* ChooseProfileActionManager()
{
    TChooseProfileActionManager*& m = managerInstance();
    if (!m) m = new TChooseProfileActionManager;
    return m;
}

// With PlatformName set, lists that platform's profiles; with it empty, walks the platforms the
// host knows. Items is appended to, not cleared first.
void TChooseProfileActionManager::FillItems(QList<SeekwiseItem>& Items)
{
    if (!ProfileManager) return;
    if (!PlatformName.isEmpty()) {
        const int count = ProfileManager->GetProfileCount(PlatformName);
        for (int i = 0; i < count; ++i)
            if (const OTAProfile p = ProfileManager->GetProfile(PlatformName, i))
                Items.append(SeekwiseItem(new TProfileInsightItem(p, PlatformDisplayName)));
        return;
    }
    QStringList platforms;
    // Without the platform services the list stays empty and no entry is added.
    if (const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices()))
        platforms = services->AllPlatforms();
    // The Apple platforms share the lists of their parent: each profile is
    // listed once.
    QList<IOTARemoteProfile*> listed;
    for (const QString& platform : platforms) {
        const int count = ProfileManager->GetProfileCount(platform);
        for (int i = 0; i < count; ++i) {
            const OTAProfile p = ProfileManager->GetProfile(platform, i);
            // Duplicates are found by object identity, not by name, so two different profiles with
            // the same name both appear. The raw pointers in listed are only compared.
            if (!p || listed.contains(p.get())) continue;
            listed.append(p.get());
            // The display name is left empty so that GetDescription derives it from the profile's
            // own platform, which can differ from the platform of this loop when lists are shared.
            Items.append(SeekwiseItem(new TProfileInsightItem(p, QString())));
        }
    }
}

// ---- the dialog ------------------------------------------------------------------------

TChooseProfileDialog::TChooseProfileDialog(TChooseProfileActionManager* Manager, QWidget* Parent)
    : TPopupSearchForm(Manager, Parent), FManager(Manager)
{
    setWindowTitle(QStringLiteral("Select Remote Profile"));
    AddButton = new QPushButton(QStringLiteral("&Add..."));
    ImportButton = new QPushButton(QStringLiteral("&Import..."));
    // Positions 0 and 1 put the two buttons ahead of whatever the base form already has in its
    // bottom row.
    BottomLayout->insertWidget(0, AddButton);
    BottomLayout->insertWidget(1, ImportButton);
    OpenProfileDialog = new TOpenDialog(&FDialogs);
    OpenProfileDialog->Filter = QStringLiteral("Profile files (*.profile)|*.profile");
    OpenProfileDialog->Title = QStringLiteral("Import Remote Profile");
    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { ImportButtonOnClick(); });
}

TChooseProfileDialog::~TChooseProfileDialog() = default;

// Lists a profile the manager already holds. Only when the list was empty before does it also
// write the environment options and select the new entry, which is then at index 0; otherwise the
// user's selection is left alone.
void TChooseProfileDialog::AddEntry(const OTAProfile& Profile)
{
    // Must be read before AddItem, because afterwards the list would hold the new entry too.
    const bool hadEntry = !Items().isEmpty();
    AddItem(SeekwiseItem(new TProfileInsightItem(Profile, QString())));
    Refresh();
    if (!hadEntry) {
        if (FManager->ProfileManager) FManager->ProfileManager->WriteEnvOptions();
        SelectItem(0);
    }
}

// Asks for the wizard to be restricted to the current platform; ExecuteNewProfileWizard drops that
// restriction when PlatformName is empty. The wizard call has already added the profile to mgr
// when it returns.
void TChooseProfileDialog::AddButtonClick()
{
    TRemoteProfileManager* mgr = FManager->ProfileManager;
    if (!mgr) return;
    const OTAProfile profile = mgr->ExecuteNewProfileWizard(FManager->PlatformName, true);
    if (!profile) return;
    // While the options dialog works on a copy, the service gets the new
    // profile as well.
    const auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (services && sdks && sdks->GetProfileMgr()) {
        TRemoteProfileManager* service = RemoteProfileMgr();
        // When the pop-up already works on the service's own manager, the profile is in it and
        // there is nothing to merge.
        if (service != mgr) service->MergeRemoteProfile(profile);
    }
    AddEntry(profile);
}

// A false answer makes ImportButtonOnClick show the file dialog again. A file for the wrong
// platform is reported in a message, while one that names no platform is refused silently.
bool TChooseProfileDialog::OpenProfileDialogCanClose(const QString& FileName)
{
    TRemoteProfileManager* mgr = FManager->ProfileManager;
    if (!mgr) return false;
    const QString platform = mgr->GetProfilePlatformName(FileName);
    if (platform.isEmpty()) return false; // a file that names no platform
    // Without a platform asked for, a profile of any platform will do.
    if (FManager->PlatformName.isEmpty() || platform == FManager->PlatformName) return true;
    MessageDlg(QStringLiteral("The selected profile is for '%1' platform, expecting profile for '%2' platform")
                   .arg(GetPlatformDisplayName(platform), FManager->PlatformDisplayName),
               mtError, mbOK);
    return false;
}

// Cancelling the file dialog is the way out when no chosen file is acceptable. If LoadProfile
// returns nothing, the import ends without saving or listing anything.
void TChooseProfileDialog::ImportButtonOnClick()
{
    TRemoteProfileManager* mgr = FManager->ProfileManager;
    if (!mgr) return;
    // The file dialog stays open until it may close on the chosen file.
    for (;;) {
        if (!OpenProfileDialog->Execute()) return;
        if (OpenProfileDialogCanClose(OpenProfileDialog->FileName)) break;
    }
    const OTAProfile profile = mgr->LoadProfile(OpenProfileDialog->FileName);
    if (!profile) return;
    mgr->SaveProfile(profile, QString());
    AddEntry(profile);
}

// ProfileMgr is held as a raw pointer by the shared manager, so it must outlive the pop-up. An
// empty result means the pop-up was not confirmed or did not end with exactly one profile entry
// selected.
OTAProfile ShowProfileSelector(const QString& PlatformName, TRemoteProfileManager* ProfileMgr)
{
    TChooseProfileActionManager* manager = ChooseProfileActionManager();
    manager->PlatformName = PlatformName;
    manager->ProfileManager = ProfileMgr;
    manager->PlatformDisplayName = GetPlatformDisplayName(PlatformName);
    auto* dialog = new TChooseProfileDialog(manager);
    // An empty display name keeps the general title set by the constructor.
    if (!manager->PlatformDisplayName.isEmpty())
        dialog->setWindowTitle(
            QStringLiteral("Select Connection Profile for '%1' Platform").arg(manager->PlatformDisplayName));
    OTAProfile result;
    if (dialog->Execute(kChooseProfileHelp) == mrOk) {
        const QList<SeekwiseItem> chosen = dialog->SelectedItems();
        if (chosen.size() == 1)
            if (auto* item = dynamic_cast<TProfileInsightItem*>(chosen.first().get())) result = item->RemoteProfile();
    }
    // The entry is no longer needed here, since result holds the profile itself.
    delete dialog;
    return result;
}

} // namespace RemoteProfileManager

namespace SelectProfileDlg {

void initialization() { RemoteProfileManager::ShowProfileSelectorFunc = &RemoteProfileManager::ShowProfileSelector; }

void finalization()
{
    // The hook is cleared before the manager goes, so that nobody can reach the selector through
    // it afterwards.
    RemoteProfileManager::ShowProfileSelectorFunc = nullptr;
    delete RemoteProfileManager::managerInstance();
    // Resetting the slot lets a later ChooseProfileActionManager call make a new manager instead
    // of returning the deleted one.
    RemoteProfileManager::managerInstance() = nullptr;
}

} // namespace SelectProfileDlg
