// Deploying a project: the checks, the reconcile of its deployment list
// with the compile question, the deployment project file and the host's
// "Deploy" target; and the provisioning check behind the host's progress
// form.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/HostProgress.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

namespace RemoteProfileManager {

namespace {

enum TDeployReconcile { drGoOn, drStop };

// The reconcile step with its questions and errors.
TDeployReconcile ReconcileForDeploy(const IPtr<IProjectDeployment>& Deployment, const QString& Configuration,
                                    const QString& Platform)
{
    // A project without a deployment list cannot be reconciled: it is
    // answered as a project that takes no part in deployment.
    const TReconcileResult r = Deployment ? Deployment->Reconcile(Configuration, Platform, false) : rrNotSupported;
    switch (r) {
    case 1:
    case 2:
        if (MessageDlg(QStringLiteral("The project must be compiled before it can be deployed. Continue?"),
                       mtConfirmation, mbYes | mbNo, 0, mbYes)
                == mrYes
            && Deployment->Reconcile(QString(), QString(), false) == rrSuccess)
            return drGoOn;
        MessageDlg(QStringLiteral("Unable to deploy the project because it did not successfully compile."), mtError,
                   mbOK);
        return drStop;
    case 3:
        MessageDlg(QStringLiteral("An unknown error occurred attempting to deploy the project."), mtError, mbOK);
        return drStop;
    case rrNotSupported:
        MessageDlg(QStringLiteral("Remote deployment is not supported for this project and / or the current platform."),
                   mtError, mbOK);
        return drStop;
    default: return drGoOn;
    }
}

} // namespace

bool TRemoteProfileManager::DeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile,
                                          const QString& Configuration, const QString& PlatformName,
                                          bool ClearMessages)
{
    bool result = CanDeployProject(Project, Profile) && EnsureProvisioningInformation(Project);
    if (result) {
        const QString configuration = Configuration.isEmpty() ? Project->GetCurrentConfiguration() : Configuration;
        const QString platform = PlatformName.isEmpty() ? Project->GetCurrentPlatform() : PlatformName;
        const auto deployment = Supports<IProjectDeployment>(Project);
        if (ReconcileForDeploy(deployment, configuration, platform) == drStop) result = false;
        if (result) try {
            deployment->SaveToMSBuild();
            TBuildControl control = TBuildControl::Create();
            control.ClearMessages = ClearMessages;
            control.First = false;
            control.Last = false;
            if (const auto custom = Supports<ICustomProject>(Project)) {
                if (Project->GetSupportMSBuild())
                    if (const auto options = custom->GetOptions()) options->Save();
                // Names go into the property string escaped, so that no
                // name can add or change a property of the build.
                QString properties;
                if (platform == QStringLiteral("Android") || IsWinAppStoreBuildType(Project))
                    properties = QStringLiteral("Config=%1;Platform=%2")
                                     .arg(MSBuildEscape(configuration), MSBuildEscape(platform));
                else
                    properties = QStringLiteral("Profile=%1;Config=%2;Platform=%3")
                                     .arg(MSBuildEscape(Profile ? Profile->GetName() : QString()),
                                          MSBuildEscape(configuration), MSBuildEscape(platform));
                {
                    const std::lock_guard lock(Comtypes());
                    result = InvokeMSBuild(Project, QStringLiteral("Deploy"), properties, control, 0, QString());
                }
                if (result) Events().ProjectDeployed.Send(Project, Profile);
            }
        } catch (const Exception& e) {
            // The deployment project file or the project file could not
            // be written: nothing is deployed, and the caller hears so.
            MessageDlg(e.Message(), mtError, mbOK);
            result = false;
        }
    }
    SendNotify(Profile, pnaAfterDeploy, result);
    return result;
}

bool TRemoteProfileManager::EnsureProvisioningInformation(const IPtr<IOTAProject>& Project)
{
    Comprgrs::TProgressForm*& global = Comprgrs::ProgressForm();
    if (!global) global = new Comprgrs::TProgressForm;
    Comprgrs::TProgressForm* form = global;
    form->WorkRoutine = [this] { CheckProvisioningInfoWithProgress(); };
    Comprgrs::TProgressMonitor* monitor = Comprgrs::ProgressMonitor();
    monitor->Reset();
    monitor->SetTitle(QStringLiteral("Getting provisioning information"));
    monitor->SetProject(Project);
    monitor->SetMessage(QStringLiteral("Provisioning:"));
    QString target;
    if (const auto custom = Supports<ICustomProject>(Project))
        if (const auto options = custom->GetOptions()) target = options->GetTargetName();
    monitor->SetFileName(target);
    monitor->Update();
    FProvisioningResult = false;
    const bool cancelled = form->ShowModal() == mrCancel;
    delete form; // clears the host's global
    return !cancelled && FProvisioningResult;
}

void TRemoteProfileManager::CheckProvisioningInfoWithProgress()
{
    // Only the platforms that sign with provisioning data (the Windows
    // store and the Apple platforms) have anything to check; their
    // checks come with their platform packages.
    FProvisioningResult = true;
}

} // namespace RemoteProfileManager
