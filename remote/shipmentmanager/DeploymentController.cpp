// The deployment view's commands, connection test and notifications (see
// shipmentmanager/DeploymentController.h).
#include "shipmentmanager/DeploymentController.h"

#include "shipmentmanager/DeployDialogs.h"
#include "shipmentmanager/DeployFeatures.h"

#include "hostcore/Settings.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Paths.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QThread>

#include <algorithm>

// The view's listener of the deployment list and the remote profile
// service.  The services hold it by reference; it forwards to its view
// while the view lives and does nothing after.
class TDeploymentFrameNotifier : public TInterfacedObject,
                                 public IOTARemoteProfileNotifier170,
                                 public IProjectDeploymentNotifier {
public:
    KX_INTERFACES(IOTARemoteProfileNotifier170, IProjectDeploymentNotifier)
    explicit TDeploymentFrameNotifier(TDeploymentController* Owner) : FOwner(Owner) {}
    // Called by the controller's destructor; afterwards the callbacks find no owner and return.
    void Detach() { FOwner = nullptr; }

    void RemoteProfileRenamed(const IPtr<IOTARemoteProfile>&, const QString&) override {}
    void RemoteProfileChanged(const IPtr<IOTARemoteProfile>&) override
    {
        if (FOwner) FOwner->RemoteProfileChanged();
    }
    void RemoteProfileAdded(const IPtr<IOTARemoteProfile>&) override {}
    void RemoteProfileRemoved(const IPtr<IOTARemoteProfile>&) override
    {
        if (FOwner) FOwner->RemoteProfileRemoved();
    }
    void AfterDeploy(bool, const IPtr<IOTARemoteProfile>&) override {}
    void AfterRun(bool, const IPtr<IOTARemoteProfile>&) override {}

    void Destroyed() override
    {
        if (FOwner) FOwner->DeploymentDestroyed();
    }
    // Which item changed and how is not looked at: any change leads to a full refresh of the rows.
    void ItemChanged(const IPtr<IProjectDeploymentItem>&, int) override
    {
        if (FOwner) FOwner->DeploymentItemChanged();
    }
    void Loaded() override {}

private:
    TDeploymentController* FOwner;
};

// What the connection test shares with its thread.  The thread owns a
// reference, so a view that goes while the test runs leaves it whole.
struct TDeploymentController::ConnectState {
    IPtr<IOTARemoteProfileServices> Services;
    OTAProfile Profile;
    // Starts as true so that a thread that returns early, for want of a service or profile, counts
    // as failed. ErrorString is then empty and no message appears.
    bool Error = true;
    QString ErrorString;
};

namespace deploycontroller {

IPtr<IOTARemoteProfileServices> remoteProfiles() { return Supports<IOTARemoteProfileServices>(KestrixIDEServices()); }

const QString sClassFile = QStringLiteral("File");
const QString sClassAndroidServiceOutput = QStringLiteral("AndroidServiceOutput");

// Only entries of these two classes may be deleted by the user; the comparison is exact.
bool isDeletable(const IPtr<IProjectDeploymentFile>& f)
{
    const QString c = f->GetDeploymentClass();
    return c == sClassFile || c == sClassAndroidServiceOutput;
}

} // namespace deploycontroller

using namespace deploycontroller;

// Listens to the remote profiles for the controller's whole life. The deployment list is joined
// later, in InitializeData, since it depends on the project.
TDeploymentController::TDeploymentController() : FNotifier(new TDeploymentFrameNotifier(this))
{
    if (const auto services = remoteProfiles())
        FRemoteProfileNotifier = kx::addNotifier(
            services, IPtr<IOTARemoteProfileNotifier>(static_cast<IOTARemoteProfileNotifier170*>(FNotifier.get())));
}

// The notifier is cut off first, so that nothing the two removals below set off can reach a
// controller that is being taken down.
TDeploymentController::~TDeploymentController()
{
    // A connection test still running keeps its own state; its end is
    // delivered to this object only, so it is dropped with it.
    FNotifier->Detach();
    if (FNotifyIndex != -1)
        if (const auto d = FModel.Deployment()) d->RemoveDeploymentNotifier(FNotifyIndex);
    FRemoteProfileNotifier.reset();
}

// The listener is added before Reconcile on purpose: the dcReconciled sent at its end comes back
// through DeploymentItemChanged and fills the rows. Without a deployment list there is no such
// notification, so the rows are filled directly.
void TDeploymentController::InitializeData(const IPtr<IOTAProject>& Project)
{
    FModel.SetProject(Project);
    if (const auto d = FModel.Deployment()) {
        FNotifyIndex = d->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(FNotifier.get()));
        d->Reconcile(FModel.FConfiguration, FModel.FActivePlatform, false);
    } else {
        populate();
    }
}

bool TDeploymentController::IsChecked(const IPtr<IProjectDeploymentFile>& File) const
{
    return File && File->GetEnabled(FModel.FActivePlatform);
}

// Stops listening while the controller itself changes files, since each notification would rebuild
// the rows. The index -1 marks the state of not listening, so a second call does nothing.
void TDeploymentController::BeginUpdateNotifier()
{
    if (FNotifyIndex != -1) {
        if (const auto d = FModel.Deployment()) d->RemoveDeploymentNotifier(FNotifyIndex);
        FNotifyIndex = -1;
    }
}

// Listens again under a new slot number, which has to be stored in place of the old one.
void TDeploymentController::EndUpdateNotifier()
{
    if (FNotifyIndex == -1)
        if (const auto d = FModel.Deployment())
            FNotifyIndex = d->AddDeploymentNotifier(IPtr<IProjectDeploymentNotifier>(FNotifier.get()));
}

namespace deploycontroller {
// The notifier bracket for one scope.
struct NotifierBracket {
    TDeploymentController& c;
    // The destructor restores the listener on early returns too. Brackets must not be nested: the
    // inner one would start listening again while the outer is still at work.
    explicit NotifierBracket(TDeploymentController& x) : c(x) { c.BeginUpdateNotifier(); }
    ~NotifierBracket() { c.EndUpdateNotifier(); }
};
} // namespace deploycontroller

void TDeploymentController::markModified()
{
    if (const auto p = FModel.Project()) p->MarkModified();
}

// Deploying depends on the rows checked for the active platform, so this has to follow each change
// to the rows or their boxes.
void TDeploymentController::updateDeploy()
{
    TDeploymentFiles checked;
    for (const auto& f : FRows)
        if (IsChecked(f)) checked.append(f);
    FDeployEnabled = FModel.DeployEnabled(checked);
}

// Takes the rows from what the model has already gathered; it neither sorts nor reports them.
void TDeploymentController::populate()
{
    FRows = FModel.VisibleFiles(FModel.FConfiguration);
    updateDeploy();
}

// The full path to new rows: gather the file data, take the visible files, sort, then tell the
// widget. The order counts, as the rows depend on the gathered data and OnRowsChanged must find
// them finished.
void TDeploymentController::RefreshFiles()
{
    FRows.clear();
    // Remote data is asked for only on an established connection. While a test runs, also a
    // repeated one with FConnected still set, the local data has to do.
    if (FModel.FConnected && !FModel.FConnecting) FModel.GatherRemoteFileInfo();
    else FModel.GatherInformation();
    updateDeploy();
    populate();
    // -1 means no header has been clicked yet, and the model's order stands.
    if (FSortColumn != -1) {
        // For descending order the test is turned round instead of the list, so rows that compare
        // equal keep the model's order both ways.
        std::stable_sort(FRows.begin(), FRows.end(), [this](const auto& a, const auto& b) {
            const int c = FModel.CompareRows(a, b, FSortColumn);
            return FSortAscending ? c < 0 : c > 0;
        });
    }
    if (OnRowsChanged) OnRowsChanged();
}

void TDeploymentController::HeaderClicked(int Column)
{
    // Uses the previous column, so it must come before the next line. Clicking column 2 three
    // times gives ascending, descending, ascending; going on to column 3 starts ascending again.
    FSortAscending = !(Column == FSortColumn && FSortAscending);
    FSortColumn = Column;
    RefreshFiles();
}

void TDeploymentController::DeploymentItemChanged() { RefreshFiles(); }

// The active platform decides the new value, and every project platform the file belongs to gets
// it. With Win32 active and on and Win64 off, a click turns both off.
void TDeploymentController::CheckBoxClicked(const IPtr<IProjectDeploymentFile>& File)
{
    if (!File) return;
    NotifierBracket bracket(*this);
    // Read once before the loop, which changes the active platform's own value along the way.
    const bool enabled = File->GetEnabled(FModel.FActivePlatform);
    for (const QString& p : FModel.ProjectPlatforms())
        if (TDeploymentViewModel::IsInPlatform(p, File)) File->SetEnabled(p, !enabled);
    // Only the box changes: the rows stay as they are (the widget may be
    // inside the box's own change).
    updateDeploy();
    markModified();
}

// Unlike a click on a single box, this sets the active platform only.
void TDeploymentController::SetChecked(bool Checked, const TDeploymentFiles& Selected, bool AllRows)
{
    {
        // The scope ends before the refresh, so that many changed files cause one refresh instead
        // of one for each.
        NotifierBracket bracket(*this);
        for (const auto& f : AllRows ? FRows : Selected) f->SetEnabled(FModel.FActivePlatform, Checked);
    }
    RefreshFiles();
    markModified();
}

// One deletable file is enough; DeleteFiles passes over the others in the selection.
bool TDeploymentController::CanDelete(const TDeploymentFiles& Selected)
{
    return std::any_of(Selected.begin(), Selected.end(), isDeletable);
}

// Asks for each deletable file until an answer covers the rest. Rows are visited in display order,
// not in the order of selection.
void TDeploymentController::DeleteFiles(const TDeploymentFiles& Selected)
{
    const auto d = FModel.Deployment();
    if (!d) return;
    bool deleted = false;
    {
        NotifierBracket bracket(*this);
        int all = mrNone; // mrYesToAll or mrNoToAll once answered
        // Walks a copy, because rows are taken out of FRows inside the loop.
        for (const auto& f : TDeploymentFiles(FRows)) {
            if (!Selected.contains(f) || !isDeletable(f)) continue;
            // After "No to all" the remaining files come through here with mrNoToAll: nothing more
            // is asked and nothing removed. "Yes to all" likewise removes the rest without asking.
            int answer = all;
            if (answer == mrNone) {
                answer =
                    MessageDlg(QStringLiteral("Are you sure you want to delete file \"%1\"?").arg(f->GetLocalName()),
                               mtConfirmation, mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll, 0, mbYes);
                // Ends the loop but does not undo: files deleted before it stay deleted, and the
                // step after the loop still marks the project and refreshes.
                if (answer == mrCancel) break;
                if (answer == mrYesToAll || answer == mrNoToAll) all = answer;
            }
            if (answer == mrYes || answer == mrYesToAll) {
                d->RemoveFile(f->GetConfiguration(), f->GetFilePlatform(), f->GetLocalName());
                FRows.removeAll(f);
                deleted = true;
            }
        }
    }
    if (deleted) {
        markModified();
        RefreshFiles();
    }
}

void TDeploymentController::Reconcile()
{
    if (const auto d = FModel.Deployment()) d->Reconcile(FModel.FConfiguration, FModel.FActivePlatform, false);
    RefreshFiles();
}

namespace deploycontroller {
// The selected files that list the platform among their own (exactly).
TDeploymentFiles inPlatform(const TDeploymentFiles& selected, const QString& platform)
{
    TDeploymentFiles r;
    for (const auto& f : selected)
        if (f->GetPlatforms().contains(platform)) r.append(f);
    return r;
}
} // namespace deploycontroller

// Asks for one path and gives it to all selected files that list the active platform. If there are
// none, no dialog appears.
void TDeploymentController::ChangeRemotePath(const TDeploymentFiles& Selected)
{
    const TDeploymentFiles files = inPlatform(Selected, FModel.FActivePlatform);
    if (files.isEmpty()) return;
    QString path = QStringLiteral(".\\");
    {
        NotifierBracket bracket(*this);
        // Cancelling leaves the files and the modified mark alone; the bracket's destructor
        // resumes listening on the way out.
        if (!InputQuery(QStringLiteral("Remote Path"), QStringLiteral("Enter the new Remote Path"), path)) return;
        for (const auto& f : files) f->SetRemoteDir(FModel.FActivePlatform, path);
        markModified();
    }
    RefreshFiles();
}

void TDeploymentController::ChangeOverwrite(const TDeploymentFiles& Selected)
{
    const TDeploymentFiles files = inPlatform(Selected, FModel.FActivePlatform);
    if (files.isEmpty()) return;
    {
        NotifierBracket bracket(*this);
        if (MessageDlg(QStringLiteral("Are you sure you want to change the value for the selected items ?"),
                       mtConfirmation, mbYesNoCancel)
            != mrYes)
            return;
        // Each file's own value is turned round, so a mixed selection stays mixed, with the values
        // swapped.
        for (const auto& f : files) f->SetOverwrite(FModel.FActivePlatform, !f->GetOverwrite(FModel.FActivePlatform));
        markModified();
    }
    RefreshFiles();
}

bool TDeploymentController::IsEditable(int Column)
{
    return Column == colPlatforms || Column == colRemotePath || Column == colRemoteName || Column == colOverwrite;
}

// Takes over the text of an edited cell for the active platform. Columns that are not editable and
// null files are ignored.
void TDeploymentController::ApplyEdit(const IPtr<IProjectDeploymentFile>& File, int Column, const QString& Text)
{
    if (!File || !IsEditable(Column)) return;
    const QString& P = FModel.FActivePlatform;
    {
        NotifierBracket bracket(*this);
        if (Column == colRemotePath) File->SetRemoteDir(P, Text);
        if (Column == colRemoteName) File->SetRemoteName(P, Text);
        // Only the text of sDeployAlways, in any case, switches overwriting on; any other text
        // switches it off.
        if (Column == colOverwrite) File->SetOverwrite(P, Text.compare(sDeployAlways, Qt::CaseInsensitive) == 0);
    }
    // Just this file's cached data is renewed. The rows are neither gathered nor sorted again, so
    // the edited one stays where it is.
    FModel.UpdateFileCache(File);
    updateDeploy();
    markModified();
    if (OnRowsChanged) OnRowsChanged();
}

// A connection makes sense for one known platform that needs a profile to compile or to run. Win32
// and Win64 are allowed even without such a need; "All Platforms" and an empty platform are not.
bool TDeploymentController::ConnectEnabled() const
{
    const QString& P = FModel.FActivePlatform;
    if (P.isEmpty() || P == sAllPlatforms) return false;
    const auto platforms = Supports<IOTAPlatformServices>(KestrixIDEServices());
    const auto platform = platforms ? platforms->GetPlatform(P) : IPtr<IOTAPlatform>();
    if (!platform) return false;
    const auto custom = Supports<ICustomProject>(FModel.Project());
    const QString personality = custom ? custom->GetPersonality() : QString();
    return platform->IsRemoteProfileRequiredToCompile(personality) || platform->IsRemoteProfileRequiredToRun()
           || P == QLatin1String("Win32") || P == QLatin1String("Win64");
}

// Starts the connection test or drops the connection. Pressing only begins the work: FConnecting
// is set here, the test runs on a thread, and connectEnded decides the outcome on this object's
// thread.
void TDeploymentController::SetConnectDown(bool Down)
{
    if (FModel.FConnecting) {
        // One test at a time: the button stays pressed meanwhile.
        FConnectDown = true;
        return;
    }
    FConnectDown = Down;
    if (!Down) {
        // Cleared before the refresh, which would otherwise gather from the remote side again.
        FModel.FConnected = false;
        RefreshFiles();
        return;
    }
    // The profile is looked up here, on the main thread; the thread only
    // runs the test.
    auto state = std::make_shared<ConnectState>();
    state->Services = remoteProfiles();
    const auto platforms = FModel.Platforms();
    const QString name = platforms ? platforms->GetProfile(FModel.FActivePlatform) : QString();
    if (state->Services && !name.isEmpty()) state->Profile = state->Services->GetProfile(name);
    // If no profile is found the model keeps its former one; the test itself looks only at the
    // state's profile and then ends as failed.
    if (state->Profile) FModel.FProfile = state->Profile;
    // Set before the thread starts, so that a further press is turned away and refreshes use local
    // data from here on.
    FModel.FConnecting = true;
    FRunning = state;
    // The state is captured by value, which gives the thread its share of ownership. The lambda
    // must not touch the controller, which may be gone by then.
    QThread* thread = QThread::create([state] {
        QThread::currentThread()->setObjectName(QStringLiteral("DeployManager Connect Thread"));
        if (!state->Services || !state->Profile) return;
        state->ErrorString.clear();
        // The negation turns TestConnection's success into the error flag that connectEnded reads
        // after the thread has finished.
        state->Error = !state->Services->TestConnection(state->Profile, state->ErrorString, nullptr);
    });
    // The end is handled on this object's thread, and only while it lives.
    QObject::connect(thread, &QThread::finished, this, [this, state] { connectEnded(state); });
    // The thread object deletes itself once it has finished; nobody else holds on to it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// There are three ways to end: discarded, failed or connected. A discarded test counts as no
// connection even if it succeeded, which is why that case is examined first.
void TDeploymentController::connectEnded(const std::shared_ptr<ConnectState>& State)
{
    if (FRunning == State) FRunning.reset();
    // Must be cleared before the refreshes below; while it is set, RefreshFiles would not ask for
    // remote data even on success.
    FModel.FConnecting = false;
    if (FModel.FCancelConnect) {
        // Used up here, or the next test would be discarded as well.
        FModel.FCancelConnect = false;
        FConnectDown = false;
        FModel.FConnected = false;
        if (OnConnectChanged) OnConnectChanged();
        RefreshFiles();
    } else if (State->Error) {
        FConnectDown = false;
        FModel.FConnected = false;
        if (OnConnectChanged) OnConnectChanged();
        // The state and the button are settled before the message box, which lets other events
        // through while it is open.
        if (!State->ErrorString.isEmpty()) MessageDlg(State->ErrorString, mtError, mbOK);
        RefreshFiles();
    } else {
        FModel.FConnected = true;
        RefreshFiles();
    }
}

// Drops the connection because the profiles changed. With refresh the rows come back with local
// data; without it they are emptied until something refreshes them.
void TDeploymentController::disconnectView(bool refresh)
{
    // A view that is neither connected nor connecting keeps its rows as they are.
    if (!FModel.FConnected && !FModel.FConnecting) return;
    // A test still running is discarded when it ends.
    if (FModel.FConnecting) FModel.FCancelConnect = true;
    FModel.FConnected = false;
    FConnectDown = false;
    if (OnConnectChanged) OnConnectChanged();
    if (refresh) {
        RefreshFiles();
    } else {
        FRows.clear();
        if (OnRowsChanged) OnRowsChanged();
    }
}

void TDeploymentController::RemoteProfileChanged() { disconnectView(true); }

void TDeploymentController::RemoteProfileRemoved() { disconnectView(false); }

// An empty platform stands for all platforms. The rows are then rebuilt through Reconcile, as the
// files depend on both values.
void TDeploymentController::ConfigurationChanged(const QString& Platform, const QString& Configuration)
{
    FModel.FActivePlatform = Platform.isEmpty() ? sAllPlatforms : Platform;
    FModel.FConfiguration = Configuration;
    FDeployEnabled = !Platform.isEmpty();
    // The profile belongs to the platform, so an existing connection is tested again for the new
    // one.
    if (FModel.FConnected) SetConnectDown(true);
    if (const auto d = FModel.Deployment()) {
        FRows.clear();
        d->Reconcile(FModel.FConfiguration, FModel.FActivePlatform, false);
        RefreshFiles();
    }
}

namespace deploycontroller {
// Blocks the deployment list's notifications for one scope.
struct BlockNotification {
    IPtr<IProjectDeployment> d;
    // The pointer must not be null, so callers test the list first. Reconcile clears the same flag
    // when it ends, so it belongs after such a scope, not inside it.
    explicit BlockNotification(const IPtr<IProjectDeployment>& x) : d(x) { d->SetBlockNotification(true); }
    ~BlockNotification() { d->SetBlockNotification(false); }
};
} // namespace deploycontroller

// Adds one file for one configuration. The deployment list and the project must exist, which
// AddFiles checks beforehand.
void TDeploymentController::addFile(const QString& FileName, const QString& Configuration)
{
    const auto d = FModel.Deployment();
    const auto project = FModel.Project();
    const QString& P = FModel.FActivePlatform;
    // "All Platforms" is no platform to store a file under, so the project's current one goes into
    // the key.
    const QString lookup = P == sAllPlatforms ? project->GetCurrentPlatform() : P;
    const QString local = MakeRelativePath(project->GetFileName(), FileName);
    // Listed already under the name it is stored with (or the chosen one).
    if (d->GetFile(Configuration, lookup, FileName) || d->GetFile(Configuration, lookup, local)) return;
    const auto f = d->CreateFile(Configuration, lookup, local);
    // For all platforms there is still one entry. With project platforms Win32 and Win64 and Win32
    // current, it is stored under Win32, and the loop adds and enables both.
    const QStringList targets = P == sAllPlatforms ? FModel.ProjectPlatforms() : QStringList{lookup};
    const QString remoteName = ExtractFileName(FileName);
    for (const QString& t : targets) {
        if (P == sAllPlatforms) TDeploymentViewModel::AddPlatform(t, f);
        f->SetEnabled(t, true);
        f->SetRemoteName(t, remoteName);
        f->SetOperation(t, TDeploymentViewModel::OperationFor(t, remoteName));
        f->SetDeploymentClass(sClassFile);
    }
    markModified();
}

void TDeploymentController::AddFiles()
{
    TOpenDialog dialog;
    dialog.AllowMultiSelect = true;
    const auto d = FModel.Deployment();
    const auto project = FModel.Project();
    // The dialog comes last in the condition, so it is not shown when there is nothing to add
    // files to.
    if (!d || !project || !dialog.Execute()) return;
    if (FModel.FConfiguration.isEmpty()) FModel.FConfiguration = project->GetCurrentConfiguration();
    if (FModel.FActivePlatform.isEmpty()) FModel.FActivePlatform = project->GetCurrentPlatform();
    {
        BlockNotification block(d);
        QStringList configurations{FModel.FConfiguration};
        // The base configuration is replaced by all the others. Two files chosen with Debug and
        // Release below the base make four calls of addFile.
        if (FModel.FConfiguration == sDeployBaseConfiguration) {
            configurations.clear();
            if (const auto configs = Supports<IProjectBuildConfigurations>(project))
                for (TBuildConfiguration* c : configs->Configurations())
                    if (c != configs->BaseConfiguration()) configurations << c->Name();
        }
        const QStringList files = dialog.Files.isEmpty() ? QStringList{dialog.FileName} : dialog.Files;
        for (const QString& n : files)
            for (const QString& k : configurations) addFile(n, k);
    }
    // Needed because the block swallowed the notifications that would have refreshed the view.
    RefreshFiles();
}

void TDeploymentController::AddFeaturedFiles()
{
    const auto d = FModel.Deployment();
    if (!d) return;
    {
        BlockNotification block(d);
        const QString section = QStringLiteral("DeploymentManager");
        const QString ident = QStringLiteral("ShowFeaturedFormAuto");
        const bool before = AppIniFile()->ReadBool(section, ident, true);
        bool show = before;
        // The call may change show; the setting is written back only if it did.
        ModifyFeaturedFiles(IPtr<IInterface>(FModel.Project()), show, QString());
        if (show != before) AppIniFile()->WriteBool(section, ident, show);
    }
    RefreshFiles();
}

// Gives the name of the chosen profile, or an empty string when the user declines, picks none or a
// service is absent. Deploy takes the empty string as the sign to stop.
QString TDeploymentController::PromptForProfile()
{
    const auto project = FModel.Project();
    const QString P =
        FModel.FActivePlatform == sAllPlatforms && project ? project->GetCurrentPlatform() : FModel.FActivePlatform;
    const auto services = remoteProfiles();
    const auto platforms = FModel.Platforms();
    if (MessageDlg(QStringLiteral("A connection profile is required for deployment. Would you like to create one "
                                  "and assign it to the \"%1\" platform?")
                       .arg(P),
                   mtConfirmation, mbYesNo, 0, mbYes)
            == mrNo
        || !services || !platforms)
        return QString();
    const OTAProfile profile = services->ShowSelectProfileDialog(P);
    if (!profile) return QString();
    // Stored for the platform, so the next Deploy finds it through GetProfile and does not ask
    // again.
    platforms->SetProfile(P, profile->GetName());
    return profile->GetName();
}

// Settles the platform, then the profile, then hands over to the profile service. Each question
// can end the whole action before anything is deployed.
void TDeploymentController::Deploy()
{
    const auto project = FModel.Project();
    const auto platforms = FModel.Platforms();
    const auto services = remoteProfiles();
    if (!project || !platforms || !services) return;
    QString current = project->GetCurrentPlatform();
    // "All Platforms" is no platform the project could build for: the
    // project's active platform is deployed, and nothing is asked.
    const QString P = FModel.FActivePlatform == sAllPlatforms ? current : FModel.FActivePlatform;
    if (current != P && Supports<IProjectBuildConfigurations>(project)) {
        if (MessageDlg(QStringLiteral("The active platform is \"%1\". Would you like to set the \"%2\" platform as "
                                      "the active platform?")
                           .arg(current, P),
                       mtConfirmation, mbYesNo, 0, mbYes)
            != mrYes)
            return;
        project->SetCurrentPlatform(P);
        // Read back from the project, so the checks below go by the platform actually in force.
        current = project->GetCurrentPlatform();
    }
    const bool windows = current == QLatin1String("Win32") || current == QLatin1String("Win64");
    const bool store = windows && IsWinAppStoreBuildType(IPtr<IInterface>(project));
    OTAProfile profile;
    // Android and store builds go without a remote profile; the empty one is passed on. Other
    // platforms must have one.
    if (current != QLatin1String("Android") && !store) {
        QString name = platforms->GetProfile(current);
        if (name.isEmpty()) name = PromptForProfile();
        if (name.isEmpty()) return;
        profile = services->GetProfile(name);
    }
    services->DeployProject(project, profile, FModel.FConfiguration, P, true);
    RefreshFiles();
}

// Takes the platforms off the files, then lets Reconcile bring the defaults back: the revert has
// emptied the class list, so its ensure step reads them again.
void TDeploymentController::RevertToDefault(bool AllPlatforms, bool KeepAddedFiles)
{
    const auto d = FModel.Deployment();
    if (!d) return;
    {
        BlockNotification block(d);
        if (AllPlatforms) d->RevertAllPlatforms(KeepAddedFiles);
        else d->RevertPlatform(FModel.FActivePlatform, KeepAddedFiles);
    }
    if (!KeepAddedFiles) ClearFeatureFilesAdded(IPtr<IInterface>(FModel.Project()));
    // Runs after the block has ended, so its dcReconciled reaches the view and refreshes the rows;
    // no refresh of its own is needed here.
    d->Reconcile(FModel.FConfiguration, FModel.FActivePlatform, false);
    markModified();
}

void TDeploymentController::ResetDefault()
{
    if (!FModel.Deployment()) return;
    TRevertToDefaultForm form;
    // Any answer but OK leaves the list untouched; the form's choices are read only afterwards.
    if (ShowModalForm(&form) != mrOk) return;
    RevertToDefault(form.RBAllPlatforms->isChecked(), form.chkKeepAddedFiles->isChecked());
}
