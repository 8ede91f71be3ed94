// The Create a Connection Profile wizard: the wizard object (the profile
// being built), the profile-information page and the remote-machine page.
#include "RemoteProfileWizard.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/ToolsAPI.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace RemoteProfileManager {

namespace {

// Builds a connection profile in two steps and hands it to the caller. The wizard object is itself
// the profile: each page fetches it as IRemoteProfileWizardInfo in Show, fills its controls from
// it, and writes them back through ValidateAndSave when it is hidden. The first page takes name,
// platform and default flag; the second takes host, port and credential, can test the connection,
// and is the only one that enables Finish. ExecuteRemoteProfileWizard runs it and returns the same
// object, or an empty pointer if it was not finished. Code outside can reach that function through
// the pointer set in initialization.
const QString sWizardTitle = QStringLiteral("Create a Connection Profile");
const QString sNewPageDescription =
    QStringLiteral("This wizard will assist you in creating a connection profile.  Connection profiles are required "
                   "in order to deploy and run a project on a remote machine.");
const QString sHostPageDescription = QStringLiteral(
    "Please specify either the remote machine name or the remote machine's IP address. A connection profile enables "
    "you to connect to the target platform only when Outrider is installed and running on the remote machine.");
const QString sInstallHelpLink = QStringLiteral(" More information on installing Outrider");
const QString sInfoRestricted = QStringLiteral("Please specify a profile name.");
const QString sInfoFull = QStringLiteral("Please specify a profile name and select a platform for this profile.");
constexpr int kMaxProfileNameLength = 50;
constexpr int kWizardHelpContext = 15060;
constexpr int kWizardHelpLinkContext = 15063;

// The hidden set of a profile platform combo: the member at position 5 of
// the host's enumeration hidden, the one at position 6 shown.
void adjustHiddenPlatforms(TPlatformsComboBox* Combo)
{
    // Starts from the combo's current set, so other hidden members stay hidden. Inserting and
    // removing on a set can be repeated without harm, which matters because Show calls this each
    // time the page appears.
    QSet<int> hidden = Combo->HiddenPlatforms();
    hidden.insert(5);
    hidden.remove(6);
    Combo->SetHiddenPlatforms(hidden);
}

// The hourglass while a connection is tested.
struct TWaitCursor {
    // Qt keeps override cursors on a stack, so each one set needs one restore. The destructor does
    // it on every way out of the scope.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString ConnectionSuccessfulMessage(const QString& HostName, int Port)
{
    // Both values go in with one arg call, so a host name that contains "%2" is not filled in a
    // second time.
    return QStringLiteral("Connection to '%1' on port %2 succeeded").arg(HostName, QString::number(Port));
}

QString ConnectionTestMessage(bool Success, const QString& ErrorMessage, const QString& HostName, int Port)
{
    // An error text is ignored on success. On failure the service's text wins, and the general
    // message with host and port is used only if that text is empty.
    if (Success) return ConnectionSuccessfulMessage(HostName, Port);
    // The service's own text is shown as it is: it is no pattern.
    return ErrorMessage.isEmpty() ? ConnectionFailedMessage(HostName, Port) : ErrorMessage;
}

// ---- page 1 ------------------------------------------------------------------------------

TRemoteProfileWizardNew::TRemoteProfileWizardNew(IWizard* Wizard, QWidget* Parent) : TWizardFrame(Wizard, Parent)
{
    InfoLabel = new QLabel;
    Bevel = new QFrame;
    Bevel->setFrameShape(QFrame::HLine);
    ProfileNameLabel = new QLabel(QStringLiteral("&Profile name:"));
    ProfileNameEdit = new QLineEdit;
    ProfileNameEdit->setMaxLength(kMaxProfileNameLength);
    ProfileNameLabel->setBuddy(ProfileNameEdit);
    PlatformLabel = new QLabel(QStringLiteral("Pl&atform:"));
    PlatformCombo = new TPlatformsComboBox;
    PlatformCombo->SetSorted(true);
    PlatformLabel->setBuddy(PlatformCombo);
    DefaultCheckBox = new QCheckBox(QStringLiteral("Set as &default for the selected platform"));
    // The controls are created without a parent; adding them to this layout makes them children of
    // the page, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{InfoLabel, Bevel, ProfileNameLabel, ProfileNameEdit,
                                                      PlatformLabel, PlatformCombo, DefaultCheckBox})
        layout->addWidget(w);
    layout->addStretch();
    connect(ProfileNameEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // The activated signal comes only from a choice by the user, not from a selection made in
    // code, so Show has to call PlatformComboSelect itself.
    connect(PlatformCombo, &QComboBox::activated, this, [this] { PlatformComboSelect(); });
}

QString TRemoteProfileWizardNew::GetTitle() { return QStringLiteral("Profile information"); }
QString TRemoteProfileWizardNew::GetDescription() { return sNewPageDescription; }
QString TRemoteProfileWizardNew::GetHelpLinkText() { return sInstallHelpLink; }

void TRemoteProfileWizardNew::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    ProfileNameEdit->setMaxLength(kMaxProfileNameLength);
    FProfile = Supports<IRemoteProfileWizardInfo>(Wizard());
    // Without a profile the page stays unfilled, and ValidateAndSave then lets it be left without
    // saving anything.
    if (!FProfile) return;
    ProfileNameEdit->setText(FProfile->GetName());
    if (Supports<IOTAPlatformServices>(KestrixIDEServices())) {
        adjustHiddenPlatforms(PlatformCombo);
        // Selects the parent platform of the profile's platform. If the combo does not have it,
        // the last entry is taken; with an empty combo that is index -1, no selection.
        if (!PlatformCombo->SelectPlatform(ParentPlatformName(FProfile->GetPlatformName())))
            PlatformCombo->setCurrentIndex(PlatformCombo->count() - 1);
    }
    // Has to be set before PlatformComboSelect below, which reads it to decide whether the default
    // box may show. When restricted, the combo is only hidden: its selection is still what gets
    // saved as the platform.
    FRestricted = FProfile->GetPlatformRestricted();
    PlatformLabel->setVisible(!FRestricted);
    PlatformCombo->setVisible(!FRestricted);
    DefaultCheckBox->setVisible(!FRestricted);
    InfoLabel->setText(FRestricted ? sInfoRestricted : sInfoFull);
    ProfileNameEdit->setFocus();
    PlatformComboSelect();
}

// Sets the default box to suit the chosen platform. Win32 and Win64 get no default, so the box is
// cleared and hidden. For other platforms the user may choose only if the manager already has a
// profile for that platform; for the first one the box is ticked and locked. Without a manager the
// platform is treated as having none.
void TRemoteProfileWizardNew::PlatformComboSelect()
{
    const QString platform = PlatformCombo->SelectedPlatform();
    if (!platform.isEmpty()) {
        if (platform == QLatin1String("Win32") || platform == QLatin1String("Win64")) {
            DefaultCheckBox->setChecked(false);
            DefaultCheckBox->setEnabled(false);
            DefaultCheckBox->setVisible(false);
        } else {
            // A restricted page never shows the box; its state still counts.
            DefaultCheckBox->setVisible(!FRestricted);
            const IPtr<IRemoteProfileManager> mgr = FProfile ? FProfile->GetMgr() : nullptr;
            if (mgr && mgr->GetProfileCount(platform) > 0) {
                DefaultCheckBox->setChecked(false);
                DefaultCheckBox->setEnabled(true);
            } else {
                // The first profile of a platform is always its default.
                DefaultCheckBox->setChecked(true);
                DefaultCheckBox->setEnabled(false);
            }
        }
    }
    // Runs for an empty selection too, since Next has to be switched off in that case.
    UpdateButtons();
    Wizard()->SetDescription(sNewPageDescription);
    Wizard()->SetHelpLink(sInstallHelpLink);
}

void TRemoteProfileWizardNew::UpdateButtons()
{
    // A name made only of spaces counts as empty, in line with the trimming in ValidateAndSave.
    Wizard()->SetNextButtonEnabled(!ProfileNameEdit->text().trimmed().isEmpty()
                                   && !PlatformCombo->SelectedPlatform().isEmpty());
    Wizard()->SetPrevButtonEnabled(false);
    Wizard()->SetCancelButtonEnabled(true);
    Wizard()->SetFinishButtonEnabled(false);
}

bool TRemoteProfileWizardNew::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    // A false result refuses to leave the page, and the profile is then kept for the next try.
    // Once the page is left the reference is dropped, because the profile is the wizard itself and
    // a page holding it would keep it alive; Show fetches it again.
    if (!ValidateAndSave()) return false;
    FProfile = nullptr;
    return true;
}

// Checks everything before it writes: a rejected name or a missing platform leaves the profile as
// it was and puts the focus on the control concerned.
bool TRemoteProfileWizardNew::ValidateAndSave()
{
    if (!FProfile) return true;
    const QString name = ProfileNameEdit->text().trimmed();
    const IPtr<IRemoteProfileManager> mgr = FProfile->GetMgr();
    // A rejected name always keeps the user here (the manager reported
    // why), also while the box cannot take the focus.
    if (mgr && !mgr->ValidateProfileName(name)) {
        ProfileNameEdit->setFocus();
        return false;
    }
    const QString platform = PlatformCombo->SelectedPlatform();
    if (platform.isEmpty()) {
        PlatformCombo->setFocus();
        return false;
    }
    // The old name has to be read before SetName, because ReplacePathPart needs both names to
    // carry the change into the system root. If the user comes back and renames again, the old
    // name is the one saved last time.
    const QString oldName = FProfile->GetName();
    FProfile->SetName(name);
    FProfile->SetSystemRoot(ReplacePathPart(FProfile->GetSystemRoot(), oldName, name));
    FProfile->SetPlatformName(platform);
    // Read even when the box is hidden, so its state from PlatformComboSelect decides: false for
    // Win32 and Win64, true for the first profile of another platform.
    FProfile->SetIsDefault(DefaultCheckBox->isChecked());
    return true;
}

// ---- page 2 ------------------------------------------------------------------------------

TRemoteProfileWizardHost::TRemoteProfileWizardHost(IWizard* Wizard, QWidget* Parent) : TWizardFrame(Wizard, Parent)
{
    HostNameLabel = new QLabel(QStringLiteral("&Remote machine (IP address or Machine name):"));
    HostNameCombo = new THistoryComboBox;
    // The history list names keep the earlier entries of host and port apart; UpdateHistory in
    // ValidateAndSave adds to them.
    HostNameCombo->SetHistoryList(QStringLiteral("hlRemoteProfileHostName"));
    HostNameLabel->setBuddy(HostNameCombo);
    PortNumberLabel = new QLabel(QStringLiteral("&Port number:"));
    PortNumberCombo = new THistoryComboBox;
    PortNumberCombo->SetHistoryList(QStringLiteral("hlRemoteProfilePortNumber"));
    PortNumberLabel->setBuddy(PortNumberCombo);
    PasswordFrame = new TRemoteProfilePasswordFrame;
    TestButton = new QPushButton(QStringLiteral("&Test Connection"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{HostNameLabel, HostNameCombo, PortNumberLabel, PortNumberCombo,
                                                      PasswordFrame, TestButton})
        layout->addWidget(w);
    layout->addStretch();
    // This signal comes for typed text as well as for an entry picked from the history, so the
    // buttons follow both.
    connect(HostNameCombo, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(PortNumberCombo, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(TestButton, &QPushButton::clicked, this, [this] { TestButtonClick(); });
}

QString TRemoteProfileWizardHost::GetTitle() { return QStringLiteral("Remote machine information"); }
QString TRemoteProfileWizardHost::GetDescription() { return sHostPageDescription; }
QString TRemoteProfileWizardHost::GetHelpLinkText() { return sInstallHelpLink; }

void TRemoteProfileWizardHost::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    FProfile = Supports<IRemoteProfileWizardInfo>(Wizard());
    if (!FProfile) return;
    HostNameCombo->setEditText(FProfile->GetHostName());
    PortNumberCombo->setEditText(QString::number(FProfile->GetPortNumber()));
    PasswordFrame->SetData(FProfile->GetCredential());
    Wizard()->SetDescription(sHostPageDescription);
    Wizard()->SetHelpLink(sInstallHelpLink);
    // Called directly as well, since setting a text equal to the one already there sends no change
    // signal.
    UpdateButtons();
    HostNameCombo->setFocus();
}

// The state of the last page: Next is always off, and Finish and Test need both fields filled.
// Only emptiness is tested here; a port such as 70000 enables both buttons and is turned down
// later in ValidateAndSave.
void TRemoteProfileWizardHost::UpdateButtons()
{
    const bool complete =
        !HostNameCombo->currentText().trimmed().isEmpty() && !PortNumberCombo->currentText().trimmed().isEmpty();
    Wizard()->SetNextButtonEnabled(false);
    Wizard()->SetFinishButtonEnabled(complete);
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetCancelButtonEnabled(true);
    TestButton->setEnabled(complete);
}

bool TRemoteProfileWizardHost::ValidateAndSave()
{
    // The port is checked first, and the credential only if the port passed. The profile is
    // written only when both hold, so it does not get a new host with an old port.
    int port = 0;
    // A typed password the agent cannot tell from others goes nowhere: the
    // profile keeps its credential and no test is made.
    const bool ok = VerifyIntInPropComboBox(PortNumberCombo, 0, 65535, PortNumberLabel->text(), port)
                    && PasswordFrame->CheckCredential();
    // Without a profile nothing is stored, but the result still tells whether the entries were
    // valid.
    if (ok && FProfile) {
        FProfile->SetHostName(HostNameCombo->currentText().trimmed());
        FProfile->SetPortNumber(port);
        TOTARemoteProfileCredential credential;
        PasswordFrame->GetData(credential);
        FProfile->SetCredential(credential);
    }
    // The histories are updated whether or not the checks passed.
    HostNameCombo->UpdateHistory();
    PortNumberCombo->UpdateHistory();
    return ok;
}

bool TRemoteProfileWizardHost::Hide(bool GoingBack)
{
    Q_UNUSED(GoingBack);
    // The direction is not looked at, so leaving backwards needs valid entries too. The profile
    // reference is dropped for the same reason as on the first page.
    if (!ValidateAndSave()) return false;
    FProfile = nullptr;
    return true;
}

void TRemoteProfileWizardHost::TestButtonClick()
{
    // The test works on the stored profile, so the entries are saved first; they stay saved even
    // if the connection then fails. Invalid entries end the click without a test.
    if (!ValidateAndSave() || !FProfile) return;
    const IPtr<IRemoteProfileManager> mgr = FProfile->GetMgr();
    if (!mgr) return;
    QString error;
    bool success = false;
    {
        // The inner block ends before the message box opens, so the hourglass is gone by the time
        // the user has to answer.
        const TWaitCursor wait;
        success = mgr->TestConnection(OTAProfile(FProfile), error, nullptr);
    }
    // Host and port come from the profile, not from the controls, so the message names the trimmed
    // and checked values that were tested.
    MessageDlg(ConnectionTestMessage(success, error, FProfile->GetHostName(), FProfile->GetPortNumber()), mtInformation,
               mbOK);
}

// ---- the wizard --------------------------------------------------------------------------

TRemoteProfileWizard::TRemoteProfileWizard(const IPtr<IRemoteProfileManager>& RemoteProfileManager,
                                           const QString& InitialPlatform, bool RestrictToInitialPlatform)
    : FMgr(RemoteProfileManager), FPlatformName(InitialPlatform), FPlatformRestricted(RestrictToInitialPlatform)
{
    HelpContext = kWizardHelpContext;
    HelpLinkContext = kWizardHelpLinkContext;
    // The default button is the one that Enter presses in the dialog.
    Form()->NextButton->setDefault(true);
}

TRemoteProfileWizard::~TRemoteProfileWizard() = default;

TWizardFrame* TRemoteProfileWizard::GetFirstPage()
{
    // Each page is created on first need and then reused, so going back finds the same page
    // object, which Show fills again from the profile.
    if (!FNewPage) FNewPage = new TRemoteProfileWizardNew(this, GetPageParent());
    return FNewPage;
}

TWizardFrame* TRemoteProfileWizard::GetNextPage(TWizardFrame* Page)
{
    // The test for a null Page matters while FNewPage is still null: the two would compare equal
    // and the host page would come first. For the host page the result is null, as nothing follows
    // it.
    if (Page && Page == FNewPage) {
        if (!FHostPage) FHostPage = new TRemoteProfileWizardHost(this, GetPageParent());
        return FHostPage;
    }
    return nullptr;
}

QString TRemoteProfileWizard::GetTitle() { return sWizardTitle; }

bool TRemoteProfileWizard::Execute()
{
    const QPixmap image(QStringLiteral(":/connectionprofiles/REMOTEPROFILEWIZARD"));
    // The picture is optional: if the resource cannot be loaded, the wizard runs without it.
    if (!image.isNull()) SetImage(image);
    const bool finished = TWizard::Execute();
    // Pages that were not left still hold the profile: let it go with the
    // run, so that the wizard is freed with its last outside reference.
    if (FNewPage) FNewPage->ReleaseProfile();
    if (FHostPage) FHostPage->ReleaseProfile();
    return finished;
}

IPtr<IRemoteProfileWizardInfo> ExecuteRemoteProfileWizard(const IPtr<IRemoteProfileManager>& RemoteProfileManager,
                                                          const QString& InitialPlatform,
                                                          bool RestrictToInitialPlatform)
{
    // Held by a counted pointer during the run, so the pages' references can come and go without
    // freeing the wizard.
    IPtr<TRemoteProfileWizard> wizard(
        new TRemoteProfileWizard(RemoteProfileManager, InitialPlatform, RestrictToInitialPlatform));
    if (!wizard->Execute()) return {};
    // The finished wizard is returned as the profile information. The result takes its own
    // reference before the local one ends, so the object lives as long as the caller keeps it.
    return IPtr<IRemoteProfileWizardInfo>(wizard.get());
}

} // namespace RemoteProfileManager

namespace RemoteProfileWizard {

void initialization()
{
    RemoteProfileManager::ExecuteRemoteProfileWizardFunc = &RemoteProfileManager::ExecuteRemoteProfileWizard;
}

// After this the pointer is null again, so the wizard can be reached through it only between the
// two calls.
void finalization() { RemoteProfileManager::ExecuteRemoteProfileWizardFunc = nullptr; }

} // namespace RemoteProfileWizard
