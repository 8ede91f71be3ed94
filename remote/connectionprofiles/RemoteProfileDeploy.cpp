// Deploying a project: the checks, the reconcile of its deployment list
// with the compile question, the deployment project file and the host's
// "Deploy" target; and the provisioning check behind the host's progress
// form.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostcore/Folders.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/HostProgress.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>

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

// A provisioning value of the host settings section of the platform's
// store build ("Provision\<platform>-AppStore"), as it stands; a store
// that refuses the read gives an empty value.
QString ProvisionStoreValue(const QString& Platform, const QString& Name)
{
    try {
        return AppIniFile()->ReadString(QStringLiteral("Provision\\%1-AppStore").arg(Platform), Name, QString());
    } catch (const ENonAIRException&) {
        return {};
    }
}

// The provisioning values of a Windows store build: the platform
// configuration of the project's current configuration, with the host
// settings as fallback, and the completeness rule of its distribution type.
struct TUwpProvisioning {
    TBuildConfiguration* config;
    QString projectFile, platform;

    // A file name: the project's value with its macros expanded and made
    // absolute against the project, else the stored one.
    QString FileValue(const QString& Option, const QString& StoreName) const
    {
        const QString v = config->GetValue(Option);
        if (!v.isEmpty()) return QualifyPath(projectFile, ExpandRootMacro(v));
        return ProvisionStoreValue(platform, StoreName);
    }
    // The distribution type is the name of a value, never a file: it is
    // expanded but not made into a path.
    int DistributionType() const
    {
        QString v = config->GetValue(QStringLiteral("PF_UWPDistributionType"));
        v = v.isEmpty() ? ProvisionStoreValue(platform, QStringLiteral("UWPDistributionType")) : ExpandRootMacro(v);
        return DistributionTypeFromName(v);
    }
    bool Complete() const
    {
        switch (DistributionType()) {
        case dtNone: return false;
        case dtAdHoc: {
            const QString keyStore = FileValue(QStringLiteral("PF_KeyStore"), QStringLiteral("KeyStore"));
            return !keyStore.isEmpty() && QFileInfo(keyStore).isFile();
        }
        case dtStore: return !config->GetValue(QStringLiteral("PF_UWPPublisher")).isEmpty();
        default: return true;
        }
    }
};

// A provisioning message in the output tab (made when missing), under its
// title line; the view is brought forward when asked.
void ProvisioningMessage(const QString& Text, bool Show)
{
    const auto messages = Supports<IOTAMessageServices>(KestrixIDEServices());
    if (!messages) return;
    int group = messages->GetGroup(sOutputTabCaption);
    if (group < 0) group = messages->AddMessageGroup(sOutputTabCaption);
    messages->AddTitleMessage(QStringLiteral("Provisioning Information:"), group);
    messages->AddToolMessage(QString(), Text, QString(), 0, 0, group);
    if (Show) messages->ShowMessageView(group);
}

} // namespace

bool TRemoteProfileManager::DeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile,
                                          const QString& Configuration, const QString& PlatformName, bool ClearMessages)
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
    FProvisioningResult = true;
    // The project being deployed, which the monitor was given; the host's
    // active project when the monitor has none.
    IPtr<IOTAProject> project = Comprgrs::ProgressMonitor()->Project();
    if (!project)
        if (const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices()))
            project = modules->GetActiveProject();
    if (!project) return;
    const QString platformName = project->GetCurrentPlatform();
    const auto platform = PlatformManager().GetPlatform(platformName);
    const int appType = GetProjectApplicationType(project);
    const bool appKind = appType == 1 || appType == 5;

    // The Windows store: the values the chosen distribution needs.
    if (appKind && IsWinAppStoreBuildType(project)) {
        const auto configs = Supports<IProjectBuildConfigurations>(project);
        TBuildConfiguration* config = configs ? configs->Configuration(project->GetCurrentConfiguration()) : nullptr;
        if (config) {
            const TUwpProvisioning values{config->PlatformConfiguration(platformName), project->GetFileName(),
                                          platformName};
            if (!values.Complete()) {
                if (const auto custom = Supports<ICustomProject>(project))
                    if (const auto options = custom->GetOptions()) options->Edit(QStringLiteral("Provisioning"));
                FProvisioningResult = values.Complete();
                if (!FProvisioningResult)
                    ProvisioningMessage(QStringLiteral("Unable to create UWP package file. Some required fields are "
                                                       "missing in the Provisioning page"),
                                        true);
            }
        }
    }

    // The Apple platforms: the platform's own check and its text.
    if (const auto action = Supports<IiOSPlatformProvisionAction>(platform); action && appKind) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        QString message;
        FProvisioningResult = action->CheckProvision(project, message);
        ProvisioningMessage(message, !FProvisioningResult);
    }
}

} // namespace RemoteProfileManager
