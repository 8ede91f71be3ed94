// The remote debugging pages: the controls, their layout from the
// debugger's feature bits, the connection profile chosen through the remote
// profile service, load and save of the remote run options, and the Load
// Process page's validation, "After load" choices and Load button.
#include "workbenchextras/DebuggerRemoteOptions.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/RemoteRunOptions.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraitsIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/RemoteProfileAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace DebuggerRemoteOptions {

namespace {

// Shows and edits remote run options: path, host, parameters, working directory, launcher and
// connection profile. Load and save messages carry either the options object or a project that
// holds it; bind sorts this out and keeps the project and platform that the debugger lookup and
// the profile lists use. The debugger's feature bits decide which controls show. A profile counts
// only while the host box still holds its host, a rule that both the hint and save apply. The Load
// Process page builds on this class.
IPtr<IOTARemoteProfileServices> profileServices() { return Supports<IOTARemoteProfileServices>(KestrixIDEServices()); }

// The edit text is cleared last, so the box starts empty whatever attaching the history list put
// there.
THistoryComboBox* historyBox(QWidget* parent, const char* name, const char* list)
{
    auto* box = new THistoryComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->SetHistoryList(QLatin1String(list));
    box->setEditText(QString());
    return box;
}

} // namespace

// The widgets become children of FForm, directly or through a group box, so deleting the form in
// the destructor frees them with it.
TDebuggerRemotePageHide::TDebuggerRemotePageHide(TComponent* Owner) : TPropertySheet(Owner)
{
    FForm = new QWidget;
    FForm->setObjectName(QStringLiteral("DebuggerRemotePageHide"));
    FForm->setWindowTitle(Caption);
    auto* page = new QVBoxLayout(FForm);
    NotSupportedLabel = new QLabel(QStringLiteral("The selected debugger does not support remote debugging"), FForm);
    NotSupportedLabel->setVisible(false);
    RemoteDebug = new QCheckBox(QStringLiteral("De&bug project on remote machine"), FForm);
    RemoteHostGroupBox = new QGroupBox(QStringLiteral("Remote"), FForm);
    auto* grid = new QGridLayout(RemoteHostGroupBox);
    Label1 = new QLabel(QStringLiteral("&Remote path"), RemoteHostGroupBox);
    RemotePath = historyBox(RemoteHostGroupBox, "RemotePath", "hlRemotePath");
    Label2 = new QLabel(QStringLiteral("Remote h&ost"), RemoteHostGroupBox);
    RemoteHost = historyBox(RemoteHostGroupBox, "RemoteHost", "hlRemoteHost");
    // The labels' accelerators lead to their boxes.
    Label1->setBuddy(RemotePath);
    Label2->setBuddy(RemoteHost);
    SelectProfileButton = new QPushButton(QStringLiteral("..."), RemoteHostGroupBox);
    SelectProfileButton->setObjectName(QStringLiteral("SelectProfileButton"));
    SelectProfileButton->setToolTip(QStringLiteral("Select remote profile"));
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(RemotePath, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(RemoteHost, 3, 0);
    grid->addWidget(SelectProfileButton, 3, 1);
    // Takes the member pointers by reference and sets them, so a group and its box can be used
    // only after the call that names them.
    auto group = [this](QGroupBox*& box, THistoryComboBox*& combo, const QString& title, const char* name,
                        const char* list) {
        box = new QGroupBox(title, FForm);
        combo = historyBox(box, name, list);
        (new QVBoxLayout(box))->addWidget(combo);
    };
    page->addWidget(NotSupportedLabel);
    page->addWidget(RemoteDebug);
    page->addWidget(RemoteHostGroupBox);
    group(RemoteParamsGroupBox, RemoteParams, QStringLiteral("&Parameters"), "RemoteParams", "hlRunParameters");
    page->addWidget(RemoteParamsGroupBox);
    group(RemoteCWDGroupBox, RemoteCWD, QStringLiteral("&Working directory"), "RemoteCWD", "hlDebugCWD");
    page->addWidget(RemoteCWDGroupBox);
    RemoteLauncherGroupBox = new QGroupBox(FForm);
    auto* launcher = new QVBoxLayout(RemoteLauncherGroupBox);
    RemoteLauncherCheckBox = new QCheckBox(QStringLiteral("Use laun&cher application"), RemoteLauncherGroupBox);
    RemoteLauncherInput = historyBox(RemoteLauncherGroupBox, "RemoteLauncherInput", "hlLauncherApplication");
    launcher->addWidget(RemoteLauncherCheckBox);
    launcher->addWidget(RemoteLauncherInput);
    page->addWidget(RemoteLauncherGroupBox);
    // Has to stay the last item, because the Load Process page inserts its own group just before
    // it.
    page->addStretch();
    QObject::connect(SelectProfileButton, &QPushButton::clicked, FForm, [this] { SelectProfileButtonClick(); });
    RemoteHost->OnDropDown = [this] { RemoteHostDropDown(); };
    RemoteHost->OnEnter = [this] { RemoteHostEnter(); };
    RemoteHost->OnExit = [this] { RemoteHostExit(); };
    showProfileButton();
}

TDebuggerRemotePageHide::~TDebuggerRemotePageHide() { delete FForm; }

void TDebuggerRemotePageHide::showProfileButton()
{
    // Without the profile service the host box takes the path box's width.
    const bool service = profileServices() != nullptr;
    SelectProfileButton->setVisible(service);
    auto* grid = static_cast<QGridLayout*>(RemoteHostGroupBox->layout());
    // Taken out first, so that the box is not in the grid twice when it gets its new column span.
    grid->removeWidget(RemoteHost);
    grid->addWidget(RemoteHost, 3, 0, 1, service ? 1 : 2);
}

// The text is compared exactly. With a profile host of lab1, typing lab2 gives an empty hint, and
// typing lab1 again brings the hint back.
QString TDebuggerRemotePageHide::GetHint() const
{
    if (FRemoteProfile.isEmpty() || RemoteHost->currentText() != FRemoteProfileHost) return {};
    return QStringLiteral("Profile: '%1', Host: '%2'").arg(FRemoteProfile, FRemoteProfileHost);
}

// Asked for at each drop-down, so the hosts follow the platform that is set at that moment.
void TDebuggerRemotePageHide::RemoteHostDropDown() { AddProfileHostsToComboBox(RemoteHost, FPlatform); }

// The text may stop matching the profile while it is edited, so the hint goes on entry and is
// worked out again on exit.
void TDebuggerRemotePageHide::RemoteHostEnter() { RemoteHost->setToolTip(QString()); }

void TDebuggerRemotePageHide::RemoteHostExit() { RemoteHost->setToolTip(GetHint()); }

void TDebuggerRemotePageHide::SelectProfileButtonClick()
{
    const IPtr<IOTARemoteProfileServices> services = profileServices();
    if (!services) return;
    const OTAProfile profile = services->ShowSelectProfileDialog(FPlatform);
    // Without a chosen profile the earlier one and the host text stay as they are.
    if (!profile) return;
    // Both fields have to be set before GetHint is called, since it compares the box with them.
    FRemoteProfile = profile->GetName();
    FRemoteProfileHost = profile->GetHostName();
    RemoteHost->setEditText(FRemoteProfileHost);
    RemoteHost->setToolTip(GetHint());
}

// Can be called again for another debugger, as each control is set to shown or hidden anew. The
// host bit alone leaves the group with just the host row; with neither the host nor the path bit
// the whole group goes. Debugger may be null, and the launcher's texts are then left alone.
void TDebuggerRemotePageHide::applyFeatures(unsigned Features, TDebugger* Debugger)
{
    const bool remote = (Features & kRemoteSupportMask) != 0;
    NotSupportedLabel->setVisible(!remote);
    RemoteDebug->setVisible(remote && FShowsRemoteDebug);
    const bool host = Features & kRemoteHostBit, path = Features & kRemotePathBit;
    RemoteHostGroupBox->setVisible(host || path);
    Label1->setVisible(path);
    RemotePath->setVisible(path);
    Label2->setVisible(host);
    RemoteHost->setVisible(host);
    SelectProfileButton->setVisible(host && profileServices() != nullptr);
    RemoteParamsGroupBox->setVisible(Features & kRemoteParamsBit);
    RemoteCWDGroupBox->setVisible(Features & kRemoteCWDBit);
    const bool launcher = Features & kRemoteLauncherBit;
    RemoteLauncherGroupBox->setVisible(launcher);
    RemoteLauncherCheckBox->setVisible(launcher);
    if (launcher && Debugger) {
        const QString caption = Debugger->GetLauncherCaption();
        if (!caption.isEmpty()) RemoteLauncherCheckBox->setText(caption);
        // A launcher already entered is kept; the default fills only an empty box.
        if (RemoteLauncherInput->currentText().isEmpty())
            RemoteLauncherInput->setEditText(Debugger->GetDefaultLauncher());
    }
}

// Looks for the options in two places: WParam if it supports them, otherwise the options of the
// project in LParam. The result is null when neither has them. It is returned as a plain
// interface, so that load and save can ask it for the run options and, separately, for the
// profile, which not every options object has to support.
IPtr<IInterface> TDebuggerRemotePageHide::bind(const TRemotePageMessage& M)
{
    IPtr<IInterface> options;
    if (Supports<IOTARemoteRunOptions>(M.WParam)) {
        options = IPtr<IInterface>(M.WParam);
    } else {
        // Replaces the project of an earlier message, even with null. When WParam supplies the
        // options, the earlier project stays.
        FCustomProject = Supports<ICustomProject>(M.LParam);
        if (FCustomProject)
            if (const IPtr<ICustomProjectOptions> o = FCustomProject->GetOptions(); Supports<IOTARemoteRunOptions>(o))
                options = IPtr<IInterface>(static_cast<IInterface*>(o.get()));
    }
    // Has to be done before projectDebugger is called, which asks for the default debugger of this
    // platform.
    if (options && FCustomProject && !FCustomProject->GetCurrentPlatform().isEmpty())
        FPlatform = FCustomProject->GetCurrentPlatform();
    return options;
}

// Goes from the project's personality to its debugger trait, from there to the default debugger
// for FPlatform, and looks that one up in the debug manager. Without a project, personality or
// trait the result is null.
TDebugger* TDebuggerRemotePageHide::projectDebugger() const
{
    if (!FCustomProject || FCustomProject->GetPersonality().isEmpty()) return nullptr;
    const IPtr<IOTAPersonalityServices> personalities = PersonalityServices();
    const IPtr<IDebuggerTrait> trait =
        personalities
            ? Supports<IDebuggerTrait>(personalities->GetTrait(FCustomProject->GetPersonality(), IDebuggerTrait::IID))
            : nullptr;
    return trait ? DebugMgr().FindDebugger(trait->GetDefaultDebugger(FPlatform)) : nullptr;
}

void TDebuggerRemotePageHide::load(const TRemotePageMessage& M)
{
    const IPtr<IInterface> bound = bind(M);
    const IPtr<IOTARemoteRunOptions> options = Supports<IOTARemoteRunOptions>(bound);
    if (!options) return;
    // Comes before the texts are filled: it may put a default launcher into an empty box, which
    // the stored launcher then replaces. Without a debugger the present layout stays.
    if (TDebugger* debugger = projectDebugger()) applyFeatures(debugger->GetSupportedLoadProcessCommands(), debugger);
    // Needed when no debugger was found, because applyFeatures has not made the same check then.
    if (!profileServices()) SelectProfileButton->setVisible(false);
    RemotePath->setEditText(options->GetRemotePath());
    RemoteHost->setEditText(options->GetRemoteHost());
    RemoteParams->setEditText(options->GetRemoteParams());
    RemoteCWD->setEditText(options->GetRemoteCWD());
    RemoteDebug->setChecked(options->GetRemoteDebug());
    RemoteLauncherCheckBox->setChecked(options->GetUseRemoteLauncher());
    RemoteLauncherInput->setEditText(options->GetRemoteLauncher());
    if (const IPtr<IOTARemoteRunProfile> profile = Supports<IOTARemoteRunProfile>(bound)) {
        // Cleared so that the host of an earlier profile cannot make GetHint or save take the new
        // one for a match.
        FRemoteProfileHost.clear();
        FRemoteProfile = profile->GetRemoteProfile();
        const IPtr<IOTARemoteProfileServices> services = profileServices();
        // The name of the returned profile is compared, ignoring case, so that a different profile
        // is not taken for the one asked for.
        if (!FRemoteProfile.isEmpty() && services) {
            // A name the service no longer knows gives no host (and no hint).
            if (const OTAProfile p = services->GetProfile(FRemoteProfile);
                p && p->GetName().compare(FRemoteProfile, Qt::CaseInsensitive) == 0)
                FRemoteProfileHost = p->GetHostName();
        }
    } else {
        FRemoteProfile.clear();
    }
    // Comes last, since the hint depends on the host text as well as on both profile fields.
    RemoteHost->setToolTip(GetHint());
}

void TDebuggerRemotePageHide::save(const TRemotePageMessage& M)
{
    const IPtr<IInterface> bound = bind(M);
    const IPtr<IOTARemoteRunOptions> options = Supports<IOTARemoteRunOptions>(bound);
    if (!options) return;
    options->SetRemotePath(RemotePath->currentText());
    options->SetRemoteHost(RemoteHost->currentText());
    options->SetRemoteParams(RemoteParams->currentText());
    options->SetRemoteCWD(RemoteCWD->currentText());
    options->SetRemoteDebug(RemoteDebug->isChecked());
    options->SetUseRemoteLauncher(RemoteLauncherCheckBox->isChecked());
    options->SetRemoteLauncher(RemoteLauncherInput->currentText());
    // The host text is stored either way; only the link to the profile depends on the match. With
    // a profile host of lab1 and lab2 in the box, the options get the host lab2 and an empty
    // profile name.
    if (const IPtr<IOTARemoteRunProfile> profile = Supports<IOTARemoteRunProfile>(bound)) {
        // Typing another host (or a profile the service no longer knows) drops the profile.
        const bool kept = !FRemoteProfileHost.isEmpty() && RemoteHost->currentText() == FRemoteProfileHost;
        profile->SetRemoteProfile(kept ? FRemoteProfile : QString());
    }
    // An empty path is kept out of the history.
    if (!RemotePath->currentText().isEmpty()) RemotePath->UpdateHistory();
}

// For the three messages handled here, Param has to point to a TRemotePageMessage; null is
// ignored. The return value is always 0, so an answer goes back through the record, as with the
// query's Flag.
qintptr TDebuggerRemotePageHide::PropertySheetBroadcast(int Msg, qintptr Param)
{
    auto* m = reinterpret_cast<TRemotePageMessage*>(Param);
    if (!m) return 0;
    switch (Msg) {
    case cmRemoteQuery:
        if (m->Flag) *m->Flag = false;
        break;
    case cmPropertySheetSaveOptions: save(*m); break;
    case cmPropertySheetLoadOptions: load(*m); break;
    default: break;
    }
    return 0;
}

namespace {
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    // Registered for the project options dialog; the factory makes a new page for the given owner
    // on each call.
    gPage = kx::addOptionPage(
        TDebuggerRemotePageHide::ClassName, TDebuggerRemotePageHide::Caption,
        [](TComponent* Owner) -> TPropertySheet* { return new TDebuggerRemotePageHide(Owner); }, ProjectOptionsDialog);
}

void finalization() { gPage.reset(); }

} // namespace DebuggerRemoteOptions
