/*
 * Adds Android services to a host application project and takes them out again, with a wizard
 * collecting the choices first. The manager object runs a wizard, and only after its Execute
 * succeeds does it pass the collected values to AddService or RemoveServices, which change the
 * host's deployment entries, project files and service list. The service list is kept by the
 * registry of the main project group, so both directions need that group. One manager instance is
 * shared through a static holder, and Register and Unregister tie it to the host.
 */
#include "ornithandroidsvc/AndroidServicesManager.h"
#include "ornithandroidsvc/AndroidServicesWizards.h"

#include "OrnithAndroidSvcLog.h"

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ProjectFileOps.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

namespace AndroidServicesManager {

namespace {

const QString sAndroid = QStringLiteral("Android");
constexpr int kHelpContext = 16519;

// Adapter between the host's interface and the free functions of this namespace: it owns the
// wizard runs, while the changes to the project are made by AddService and RemoveServices.
class TAndroidServicesIDEManager : public TInterfacedObject, public IOTAAndroidServicesManager {
public:
    KX_INTERFACES(IOTAAndroidServicesManager)
    bool GetFileNamesFromDir(const QString& Folder, const QString& Extension, QStringList& Names) override
    {
        return AndroidServiceFiles::GetFileNamesFromDir(Folder, Extension, Names);
    }
    bool ExecuteAddServiceWizard(const IPtr<IOTAProject>& Project, const QString& BasePath) override;
    void FindRequiredFiles(IWizard* Wizard, bool& Found) override;
    bool ExecuteRemoveServicesWizard(const IPtr<IOTAProject>& Project) override;
};

// The instance lives in a function-local static, so it is built on first use and not at load time.
// It stays empty until AndroidServicesMgr fills it.
IPtr<IOTAAndroidServicesManager>& managerHolder()
{
    static IPtr<IOTAAndroidServicesManager> m;
    return m;
}

kx::ExtensionHandle& registration()
{
    static kx::ExtensionHandle h;
    return h;
}

IPtr<IOTAProjectGroup> mainGroup()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    return modules ? modules->MainProjectGroup() : IPtr<IOTAProjectGroup>();
}

IPtr<IOTAAndroidServiceRegistry> serviceRegistry() { return Supports<IOTAAndroidServiceRegistry>(mainGroup()); }

QString moduleNameOf(const QString& FileName) { return QFileInfo(FileName).completeBaseName(); }

// The project of the main group with that file name, else with that module
// name; null when none.
IPtr<IOTAProject> findInGroup(const QString& FileName, bool ByModuleName)
{
    const auto group = mainGroup();
    if (!group) return {};
    for (int i = 0; i < group->GetProjectCount(); ++i) {
        const auto p = group->GetProject(i);
        if (!p) continue;
        // The two ways differ in strictness. By module name, folder, extension and letter case are
        // ignored, so "/a/Svc.oproj" matches "/b/svc.oproj"; by file name, the absolute paths must
        // be equal, case included. The first match in group order wins.
        const bool same =
            ByModuleName ? moduleNameOf(p->GetFileName()).compare(moduleNameOf(FileName), Qt::CaseInsensitive) == 0
                         : QFileInfo(p->GetFileName()).absoluteFilePath() == QFileInfo(FileName).absoluteFilePath();
        if (same) return p;
    }
    return {};
}

// Prefers a project already in the group and opens the file only when there is none. After
// opening, the group is searched again, this time by module name, so the caller gets the group's
// own project object and not the one that was loaded. An empty name, a missing file or a raised
// Exception gives null.
IPtr<IOTAProject> findOrOpenServiceProject(const QString& FileName)
{
    if (FileName.isEmpty()) return {};
    if (auto p = findInGroup(FileName, false)) return p;
    if (!QFileInfo(FileName).isFile()) return {};
    try {
        const auto opened = kx::loadProjectFile(FileName);
        if (!opened) return {};
        kx::openProject(opened);
    } catch (const Exception& e) {
        qCWarning(lcOrnithAndroidSvc) << "cannot open the service project" << FileName << ":" << e.Message();
        return {};
    }
    return findInGroup(FileName, true);
}

// Fills the placeholder of sProxyLibrary from the build type that the base configuration holds for
// Android. "Debug" in any letter case gives "debug"; any other value, including the empty string
// left when the host has no configurations, gives "release".
QString proxyLibraryFor(const IPtr<IOTAProject>& HostApp)
{
    const auto configs = Supports<IOTAProjectOptionsConfigurations>(HostApp);
    TBuildConfiguration* base = configs ? configs->BaseConfiguration() : nullptr;
    const QString buildType =
        base ? base->PlatformConfiguration(sAndroid)->GetValue(QStringLiteral("BT_BuildType")) : QString();
    return sProxyLibrary.arg(buildType.compare(QLatin1String("Debug"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("debug")
                                 : QStringLiteral("release"));
}

void addServiceEntry(const IPtr<IProjectDeployment>& Deployment, const QString& Configuration, const QString& LocalName)
{
    const auto file = Deployment->CreateFile(Configuration, sAndroid, LocalName);
    if (!file) return;
    file->SetDeploymentClass(sServiceDeploymentClass);
    file->SetEnabled(sAndroid, true);
}

// Switches an environment option off for its life and puts the old value
// back, also when the work in between raises.
class TOptionSwitchedOff {
public:
    explicit TOptionSwitchedOff(const QString& Name) : FName(Name)
    {
        const auto services = Supports<IOTAServices>(KestrixIDEServices());
        FOptions = services ? services->GetEnvironmentOptions() : IPtr<IOTAEnvironmentOptions>();
        if (!FOptions) return;
        // The old value must be read before the option is overwritten, as the destructor has no
        // other source for it. An option without a valid value is later put back as false.
        FOld = FOptions->GetOptionValue(FName);
        FOptions->SetOptionValue(FName, false);
    }
    ~TOptionSwitchedOff()
    {
        if (FOptions) FOptions->SetOptionValue(FName, FOld.isValid() ? FOld : QVariant(false));
    }
    TOptionSwitchedOff(const TOptionSwitchedOff&) = delete;
    TOptionSwitchedOff& operator=(const TOptionSwitchedOff&) = delete;

private:
    QString FName;
    IPtr<IOTAEnvironmentOptions> FOptions;
    QVariant FOld;
};

} // namespace

bool TAndroidServicesIDEManager::ExecuteAddServiceWizard(const IPtr<IOTAProject>& Project, const QString& BasePath)
{
    using namespace AndroidServicesWizards;
    IPtr<TAndroidServicesIDEWizardNewService> wizard(new TAndroidServicesIDEWizardNewService);
    wizard->HelpContext = kHelpContext;
    wizard->SetHostApp(Project);
    if (!BasePath.isEmpty()) wizard->SetBasePath(BasePath);
    // The callback holds a counted reference, so the manager lives at least as long as the wizard
    // keeps the callback. The wizard calls it from GetNextPage when it searches for the files.
    IPtr<IOTAAndroidServicesManager> self(this);
    wizard->SetOnFindFiles([self](IWizard* W, bool& Found) { self->FindRequiredFiles(W, Found); });
    if (!wizard->Execute()) return false;
    AndroidServiceFiles::TServiceFiles files;
    files.SOFile = wizard->GetSOFile();
    files.JarFile = wizard->GetJarFile();
    files.PasFile = wizard->GetPasFile();
    files.ServiceFileName = wizard->GetServiceFileName();
    AddService(Project, files);
    return true;
}

// The wizard's pages only collect; nothing in the project changes before Execute has returned
// true, so a cancelled run leaves the host as it was.
bool TAndroidServicesIDEManager::ExecuteRemoveServicesWizard(const IPtr<IOTAProject>& Project)
{
    IPtr<AndroidServicesWizards::TAndroidServicesIDEWizardRemoveServices> wizard(
        new AndroidServicesWizards::TAndroidServicesIDEWizardRemoveServices);
    wizard->HelpContext = kHelpContext;
    wizard->SetHostApp(Project);
    if (!wizard->Execute()) return false;
    RemoveServices(Project, wizard->GetDeleteFileList(), wizard->GetServiceList());
    return true;
}

// Bridges the wizard's search request to the file search and writes the results into the wizard.
// Without a .so file the wizard's values stay untouched. With one, all four names are stored even
// if Found ends up false, so that the select-files page can show what was found.
void TAndroidServicesIDEManager::FindRequiredFiles(IWizard* Wizard, bool& Found)
{
    Found = false;
    auto* wizard = dynamic_cast<AndroidServicesWizards::TAndroidServicesIDEWizardNewService*>(Wizard);
    if (!wizard) return;
    // The namespace has to be spelled out: inside the class the plain name means this two-argument
    // method.
    const auto files = AndroidServicesManager::FindRequiredFiles(wizard->GetHostApp(), wizard->GetBasePath());
    if (files.SOFile.isEmpty()) return;
    wizard->SetSOFile(files.SOFile);
    wizard->SetJarFile(files.JarFile);
    wizard->SetServiceFileName(files.ServiceFileName);
    wizard->SetPasFile(files.PasFile);
    Found = files.Found;
}

IPtr<IOTAAndroidServicesManager> AndroidServicesMgr()
{
    auto& m = managerHolder();
    if (!m) m = IPtr<IOTAAndroidServicesManager>(new TAndroidServicesIDEManager);
    return m;
}

// Compares module names without regard to case, so service name "svc" matches a project
// "Svc.oproj". Projects of another application type are passed over even when the name fits. A
// missing registry, type service or host counts as not registered.
bool IsServiceRegistered(const IPtr<IOTAProject>& HostApp, const QString& ServiceName)
{
    const auto registry = serviceRegistry();
    const auto types = Supports<IOTAPlatformApplicationTypes>(Supports<IOTAPlatformServices>(KestrixIDEServices()));
    if (!registry || !types || !HostApp) return false;
    const auto services = registry->GetServices(HostApp);
    for (int i = 0; services && i < services->Count(); ++i) {
        const auto s = services->Item(i);
        if (!s) continue;
        const QString type = types->GetProjectApplicationType(s->GetCurrentPlatform(), s);
        if (type.compare(QLatin1String("AndroidService"), Qt::CaseInsensitive) != 0) continue;
        if (moduleNameOf(s->GetFileName()).compare(ServiceName, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

AndroidServiceFiles::TServiceFiles FindRequiredFiles(const IPtr<IOTAProject>& HostApp, const QString& BasePath)
{
    return AndroidServiceFiles::FindServiceFiles(
        BasePath, [&](const QString& Service) { return IsServiceRegistered(HostApp, Service); });
}

// Returns false only when the service project can be neither found nor opened; the user is told,
// and the host is still unchanged at that point. A host without the needed deployment or
// configuration interfaces also stays unchanged, but gives true.
bool AddService(const IPtr<IOTAProject>& HostApp, const AndroidServiceFiles::TServiceFiles& Files)
{
    const auto service = findOrOpenServiceProject(Files.ServiceFileName);
    if (!service) {
        MessageDlg(
            QStringLiteral("Unable to find %1 service project in the project group. Please add it to the project "
                           "group and try again.")
                .arg(Files.ServiceFileName),
            mtError, TMsgDlgButtons(mbOK) | mbHelp, kHelpContext);
        return false;
    }
    const auto deployment = Supports<IProjectDeployment>(HostApp);
    const auto configs = Supports<IProjectBuildConfigurations>(HostApp);
    const auto output = Supports<ICustomProject>(service);
    if (!deployment || !configs || !Supports<IOTAProjectOptionsConfigurations>(HostApp)) return true;
    for (TBuildConfiguration* c : configs->Configurations()) {
        // Entries are made per concrete configuration. With Base, Debug and Release, each of the
        // last two gets the service library, if its output name is known, and the proxy library.
        if (c->Name() == QLatin1String("Base")) continue;
        const QString library = output ? output->GetOutputFile(c->Name(), sAndroid) : QString();
        if (!library.isEmpty())
            addServiceEntry(deployment, c->Name(), MakeRelativePath(HostApp->GetFileName(), library));
        addServiceEntry(deployment, c->Name(), proxyLibraryFor(HostApp));
    }
    {
        // The named object keeps the option off until the end of this block; an unnamed temporary
        // would restore it before the first file is added.
        const TOptionSwitchedOff off(sOpenAddedFilesOption);
        if (const auto ops = Supports<IOTAProjectFileOperations>(HostApp)) {
            ops->AddFile(Files.PasFile, true);
            ops->AddFile(Files.JarFile, false);
        }
        if (const auto registry = serviceRegistry()) {
            const auto list = registry->GetServices(HostApp);
            list->Add(service);
            // The edited list is handed back to the registry explicitly, as RemoveServices also
            // does.
            registry->SetServices(HostApp, list);
        }
    }
    return true;
}

// The delete list mixes two kinds of entries, told apart by their ending. Those ending in ".so"
// are deployment keys made by the wizard's selection page; all others are project files such as
// archives and data modules. The services are then taken off the host's list, whatever the delete
// list held.
void RemoveServices(const IPtr<IOTAProject>& HostApp, const QStringList& DeleteList,
                    const QList<IPtr<IOTAProject>>& Services)
{
    const auto deployment = Supports<IProjectDeployment>(HostApp);
    const auto ops = Supports<IOTAProjectFileOperations>(HostApp);
    for (const QString& entry : DeleteList) {
        if (entry.endsWith(QLatin1String(".so"), Qt::CaseInsensitive)) {
            if (deployment) deployment->RemoveFile(entry);
        } else if (ops) {
            ops->RemoveFile(entry);
        }
    }
    for (const auto& s : Services)
        if (const auto registry = serviceRegistry()) {
            const auto list = registry->GetServices(HostApp);
            list->Remove(s);
            registry->SetServices(HostApp, list);
        }
}

void Register() { registration() = kx::addExtension(AndroidServicesMgr(), QStringLiteral("AndroidServicesManager")); }

void Unregister()
{
    // The registration is given up before the holder's reference to the manager. A later call of
    // AndroidServicesMgr would build a new instance.
    registration() = kx::ExtensionHandle();
    managerHolder() = {};
}

} // namespace AndroidServicesManager
