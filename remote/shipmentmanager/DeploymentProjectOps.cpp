// The container operations that work on the project module: resetting to
// the defaults, writing the deployment project file, and the remote path of
// the project output.
#include "shipmentmanager/DeploymentModel.h"

#include "shipmentmanager/DeploymentStorage.h"

#include "hostcore/Folders.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/HostPaths.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "rtl/Paths.h"

namespace {

// Turns the raw project pointer into the interface pointer that the Supports and storage calls
// below take. A null project gives an empty pointer.
IPtr<IInterface> moduleOf(IOTAProject* module)
{
    return module ? IPtr<IInterface>(static_cast<IInterface*>(module)) : IPtr<IInterface>();
}

} // namespace

TReconcileResult TDeploymentModuleHandler::Reconcile(const QString& Configuration, const QString& Platform)
{
    return Reconcile(Configuration, Platform, false);
}

// Resets both copies of the settings: the model held by this object and the node kept in the
// project's storage. Clearing the model alone would leave the old node in the storage.
void TDeploymentModuleHandler::ResetToDefaults()
{
    Clear();
    if (const auto storage = Supports<IOTAProjectFileStorage>(KestrixIDEServices())) {
        QDomElement node = storage->GetProjectStorageNode(moduleOf(FModule), QStringLiteral("Deployment"), false);
        // A null node means nothing was stored, so there is nothing to detach. Otherwise the whole
        // element goes, with its Version attribute as well as its children.
        if (!node.isNull()) node.parentNode().removeChild(node);
    }
    // Runs even when no node was found, because the model has been cleared in either case.
    if (const auto m = Supports<IOTADocumentModule>(moduleOf(FModule))) m->Modified();
}

void TDeploymentModuleHandler::SaveToMSBuild()
{
    // Has to come before the write, since WriteMSB takes its files, remote folders and project
    // roots from this same object.
    EnsureDefaultDeployment();
    IPtr<TDeploymentStorageManager> storage(new TDeploymentStorageManager);
    storage->WriteMSB(moduleOf(FModule));
}

QString TDeploymentModuleHandler::GetProjectOutputRemotePath(const QString& Platform, const QString& Configuration)
{
    // An empty argument falls back to the project's current configuration, and the platform below
    // does the same. Without a project both stay empty.
    const QString configuration = !Configuration.isEmpty() ? Configuration
                                  : FModule                ? FModule->GetCurrentConfiguration()
                                                           : QString();
    const QString platform = !Platform.isEmpty() ? Platform : FModule ? FModule->GetCurrentPlatform() : QString();
    if (platform.compare(QLatin1String("Android"), Qt::CaseInsensitive) == 0) {
        // The local package: the output folder, the module name, "\bin\"
        // and the module name with ".apk".
        const auto configs = Supports<IProjectBuildConfigurations>(moduleOf(FModule));
        TBuildConfiguration* c = configs ? configs->Configuration(configuration) : nullptr;
        if (!c || !FModule) return {};
        const QString current = FModule->GetCurrentPlatform();
        c = current.isEmpty() ? c : c->PlatformConfiguration(current);
        const auto custom = Supports<ICustomProject>(moduleOf(FModule));
        const bool ornith = custom && custom->GetPersonality() == sOrnithPersonality;
        const QString module = ExtractModuleName(FModule->GetFileName());
        // The property that holds the output folder depends on the personality. With folder "Out"
        // and module "App" the path becomes "Out\App\bin\App.apk".
        QString folder = c->GetValue(ornith ? QStringLiteral("PQC_ExeOutput") : QStringLiteral("FinalOutputDir"));
        if (!folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
        const QString path = folder + module + QStringLiteral("\\bin\\") + module + QStringLiteral(".apk");
        // Macros are expanded only once the path is complete, so those inside the folder property
        // are resolved before the path is combined with the project's folder.
        const QString expanded = TIDEMacros::ExpandMacros(path, moduleOf(FModule));
        const QString base = ExtractFilePath(kx::normalizeSeparators(FModule->GetFileName()));
        return ExpandFileName(TPath::Combine(base, kx::normalizeSeparators(expanded)));
    }
    // Exactly one project output for the configuration and platform; none
    // or several answer empty.
    const TDeploymentFiles outputs = FindFiles(QString(), configuration, QStringLiteral("ProjectOutput"), platform);
    if (outputs.size() != 1) return {};
    const auto& f = outputs.first();
    QString path = GetDeploymentRemoteDir(f, platform, IPtr<IProjectDeployment>(this));
    // The delimiter is added only to a folder that lacks one: "Assets" and "App.exe" give
    // "Assets\App.exe". An empty folder gets none, as a leading "\" would make the name look
    // rooted and skip the project root below.
    if (!path.isEmpty() && !IsPathDelimiter(path, int(path.size()) - 1)) path += QLatin1Char('\\');
    path += f->GetRemoteName(platform);
    if (!IsPathDelimiter(path, 0) && !IsAbsolutePath(path)) {
        QString root = GetProjectRoot(platform);
        // With no root set, "Assets\App.exe" becomes "\Assets\App.exe", so the answer is still a
        // rooted path.
        if (root.isEmpty()) root = QStringLiteral("\\");
        path = root + path;
    }
    return CanonicalizePath(path);
}
