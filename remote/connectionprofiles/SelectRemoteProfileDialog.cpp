// The select-profile dialog and the service's profile dialogs and entries:
// the select-profile dialog, the new-profile wizard hook.
#include "SelectRemoteProfileDialog.h"

#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace RemoteProfileManager {

namespace {
// Offers the profiles of one platform in a combo box whose last entry, "Add New...", runs the
// new-profile wizard. FillList builds the combo box and FEntries side by side, so that an index
// means the same profile in both; cbRemoteChange turns the current index into FProfile and enables
// OK accordingly. SelectRemoteProfileDialog shows the dialog modally and returns that profile. The
// two TRemoteProfileManager methods at the end connect this to the service: one writes the
// environment options after a choice, the other runs the wizard hook and stores what it collected.
const QString sAddNew = QStringLiteral("Add New...");
constexpr int kSelectProfileHelp = 1810;
} // namespace

// One index shared by every dialog of this class for the life of the process. It is a position and
// not a profile, so a list for another platform may be shorter, and a reader must check the range.
int& TSelectRemoteProfileDialog::RememberedIndex()
{
    static int index = 0;
    return index;
}

TSelectRemoteProfileDialog::TSelectRemoteProfileDialog(QWidget* Owner, const QString& PlatformName)
    : QDialog(Owner), FPlatformName(PlatformName)
{
    QString display = GetPlatformDisplayName(PlatformName);
    // A platform without a display name is shown under its raw name.
    if (display.isEmpty()) display = PlatformName;
    setWindowTitle(QStringLiteral("Select Connection Profile for the '%1' Platform").arg(display));
    setProperty("helpContext", kSelectProfileHelp);

    lbHeaderTitle = new QLabel(QStringLiteral("Select the remote machine to use for compiling/testing this "
                                              "application, or select 'Add' to add another machine to the list."));
    lbHeaderTitle->setWordWrap(true);
    cbRemote = new QComboBox;
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    // Stays disabled until cbRemoteChange finds a profile behind the selection.
    okButton->setEnabled(false);
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    HelpButton = new QPushButton(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeaderTitle);
    layout->addWidget(new QLabel(QStringLiteral("Select a Profile:")));
    layout->addWidget(cbRemote);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    connect(cbRemote, &QComboBox::currentIndexChanged, this, [this] { cbRemoteChange(); });

    // The profile manager the SDK service works with, else the service.
    if (const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices()))
        FRemoteProfileServices = sdks->GetProfileMgr();
    // FillList and cbRemoteChange call through this pointer without checking it, so it has to be
    // set before the first FillList.
    if (!FRemoteProfileServices) FRemoteProfileServices = IPtr<IOTARemoteProfileServices>(RemoteProfileMgr());
    FillList(QString());
}

// Rebuilds the list and selects the profile with the given name, or nothing when no name matches.
// If several profiles share the name, the last one is selected.
void TSelectRemoteProfileDialog::FillList(const QString& NameToSelect)
{
    {
        // Clearing and adding items changes the current index, which would run cbRemoteChange
        // while the combo box and FEntries do not match yet. The block ends with this scope, and
        // cbRemoteChange is then called once.
        const QSignalBlocker block(cbRemote);
        cbRemote->clear();
        FEntries.clear();
        QString name = NameToSelect;
        if (name.isEmpty() && FProject)
            if (const auto platforms = Supports<IOTAProjectPlatforms>(FProject))
                name = platforms->GetProfile(FPlatformName);
        int selected = -1;
        const int count = FRemoteProfileServices->GetProfileCount(FPlatformName);
        for (int i = 0; i < count; ++i) {
            const OTAProfile p = FRemoteProfileServices->GetProfile(FPlatformName, i);
            if (!p) continue;
            cbRemote->addItem(QStringLiteral("%1, (Host: '%2', Port Number: '%3')")
                                  .arg(p->GetName(), p->GetHostName())
                                  .arg(p->GetPortNumber()));
            FEntries.append(p);
            // The index comes from FEntries and not from i, because empty profiles are skipped: if
            // i = 1 gives none, the profile at i = 2 becomes entry 1.
            if (!name.isEmpty() && p->GetName() == name) selected = FEntries.size() - 1;
        }
        cbRemote->addItem(sAddNew);
        // Needed even for -1: a combo box makes the first item added to it current by itself. With
        // no profiles that item is "Add New...", and the call below would start the wizard as the
        // dialog opens.
        cbRemote->setCurrentIndex(selected);
    }
    cbRemoteChange();
}

// With three profiles the combo box has four items, and index 3 is "Add New...". Choosing it runs
// the wizard; indexes 0 to 2 pick a profile, and -1 clears FProfile and disables OK.
void TSelectRemoteProfileDialog::cbRemoteChange()
{
    const int index = cbRemote->currentIndex();
    if (index >= 0 && index == cbRemote->count() - 1) {
        const OTAProfile created = FRemoteProfileServices->ExecuteNewProfileWizard(FPlatformName, true);
        if (created) {
            {
                const QSignalBlocker block(cbRemote);
                // FillList ends by calling cbRemoteChange, so this method runs nested here. The
                // index is then on a profile entry or -1, so the wizard does not start a second
                // time.
                FillList(created->GetName());
            }
            const int now = cbRemote->currentIndex();
            FProfile = now >= 0 && now < FEntries.size() ? FEntries[now] : OTAProfile();
            // The host's service holds it too, also when another manager
            // is listed.
            auto host = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
            if (!host) host = IPtr<IOTARemoteProfileServices>(RemoteProfileMgr());
            // Merging is needed only when the listed manager is a different object, since the
            // wizard call has already added the profile to the listed one.
            if (host.get() != FRemoteProfileServices.get()) host->MergeRemoteProfile(created);
        } else {
            const QSignalBlocker block(cbRemote);
            const int back = RememberedIndex();
            // A cancelled wizard returns to the remembered entry if it is still a profile entry:
            // with four items, 0 to 2 are taken, anything else gives -1. Leaving "Add New..." also
            // matters because choosing it again must count as a change of index, or the signal
            // would not come.
            cbRemote->setCurrentIndex(back >= 0 && back < cbRemote->count() - 1 ? back : -1);
            FProfile = cbRemote->currentIndex() >= 0 ? FEntries[cbRemote->currentIndex()] : OTAProfile();
        }
    } else {
        FProfile = index >= 0 && index < FEntries.size() ? FEntries[index] : OTAProfile();
    }
    // Read afresh instead of using index, because the wizard branch has moved the selection away
    // from "Add New...".
    RememberedIndex() = cbRemote->currentIndex();
    okButton->setEnabled(bool(FProfile));
}

void TSelectRemoteProfileDialog::HelpButtonClick()
{
    // The host has no help viewer; the context is on the form for it.
}

// The dialog has no parent, so it is deleted here, after the profile has been taken from it. The
// result is empty unless the dialog closed with OK.
OTAProfile SelectRemoteProfileDialog(const QString& PlatformName)
{
    auto* dialog = new TSelectRemoteProfileDialog(nullptr, PlatformName);
    const TModalResult r = ShowModalForm(dialog, kSelectProfileHelp);
    const OTAProfile result = r == mrOk ? dialog->Profile() : OTAProfile();
    delete dialog;
    return result;
}

// Writes the environment options only after a profile was chosen; a cancelled dialog changes
// nothing here.
OTAProfile TRemoteProfileManager::ShowSelectProfileDialog(const QString& PlatformName)
{
    const OTAProfile result = SelectRemoteProfileDialog(PlatformName);
    if (result) WriteEnvOptions();
    return result;
}

// The wizard only collects values; the profile itself is made by AddProfile from them. The result
// is empty when no wizard hook is set or the wizard returns nothing.
OTAProfile TRemoteProfileManager::ExecuteNewProfileWizard(const QString& InitialPlatform,
                                                          bool RestrictToInitialPlatform)
{
    if (!ExecuteRemoteProfileWizardFunc) return {};
    // A restriction needs a platform to restrict to, so an empty InitialPlatform with true still
    // gives an unrestricted wizard.
    const bool restrict = RestrictToInitialPlatform && !InitialPlatform.isEmpty();
    const IPtr<IRemoteProfileWizardInfo> info =
        ExecuteRemoteProfileWizardFunc(IPtr<IRemoteProfileManager>(this), InitialPlatform, restrict);
    if (!info) return {};
    const OTAProfile result =
        AddProfile(info->GetName(), info->GetPlatformName(), info->GetHostName(), info->GetPortNumber(),
                   info->GetCredential(), info->GetSystemRoot(), info->GetPaths(), info->GetIsDefault());
    // A manager without a settings file keeps the added profile but writes neither the store nor
    // the environment options here.
    if (FIniFile) {
        SaveOptions(FIniFile);
        WriteEnvOptions();
    }
    return result;
}

} // namespace RemoteProfileManager
