// The "Deployment" node of the project file: reading, writing, preparing it
// for a new project, the upgrades of older versions, and the product's
// defaults read through the template filter.
#include "shipmentmanager/DeploymentStorage.h"

#include "shipmentmanager/DeploymentModel.h"

#include "DeploymentXml.h"

#include "hostcore/Folders.h"
#include "hostdesign/ExpertFilter.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/LocaleFiles.h"
#include "rtl/Xml.h"

#include <QFileInfo>

namespace {

// Read, Write and CreatingProject share this attribute name, so what one stores the others find.
const QString kVersion = QStringLiteral("Version");
// The platform key of files below version 1. DeploymentUpgrade moves its file and class data to
// the 32-bit key and its project root to both the 32-bit and 64-bit keys.
const QString kIOSDevice = QStringLiteral("iOSDevice");
const QString kIOSDevice32 = QStringLiteral("iOSDevice32");
const QString kIOSDevice64 = QStringLiteral("iOSDevice64");

// Empties the element but keeps its attributes, so a Version already there survives. A QDomElement
// is a handle to shared data, so passing it by value still changes the caller's document.
void removeChildren(QDomElement node)
{
    while (node.hasChildNodes()) node.removeChild(node.firstChild());
}

IPtr<IProjectDeployment> deploymentOf(const IPtr<IInterface>& module) { return Supports<IProjectDeployment>(module); }

// Asks the document module first and uses the project's own mark only when that interface is
// absent. A module with neither is left alone.
void markModified(const IPtr<IInterface>& module)
{
    if (const auto m = Supports<IOTADocumentModule>(module)) m->Modified();
    else if (const auto p = Supports<IOTAProject>(module)) p->MarkModified();
}

} // namespace

// Folds the many application types into the four names handed to the template filter, so
// "CppLoomApplication" gives "Application". The comparison is case-sensitive, and a type in none
// of the lists comes back unchanged.
QString MapApplicationType(const QString& AppType)
{
    static const QStringList console{QStringLiteral("Console"), QStringLiteral("CppConsoleApplication")};
    static const QStringList application{QStringLiteral("CppGuiApplication"), QStringLiteral("CppLoomApplication"),
                                         QStringLiteral("ClxGuiApplication"), QStringLiteral("ZuvGuiApplication"),
                                         QStringLiteral("FmiGuiApplication"), QStringLiteral("Application")};
    static const QStringList library{QStringLiteral("CppDynamicLibrary"), QStringLiteral("Library"),
                                     QStringLiteral("CppManagedDynamicLibrary")};
    static const QStringList package{QStringLiteral("CppPackage"), QStringLiteral("Package")};
    if (console.contains(AppType)) return QStringLiteral("Console");
    if (application.contains(AppType)) return QStringLiteral("Application");
    if (library.contains(AppType)) return QStringLiteral("Library");
    if (package.contains(AppType)) return QStringLiteral("Package");
    return AppType;
}

// This is the base path only. ReadDefaultDeployment passes it through GetLocaleFile before opening
// it, as WriteMSB does with the template path below.
QString DeploymentDefaultsFileName() { return fnRootDir() + QStringLiteral("/ObjRepos/Deploy/defaults.xml"); }

QString DeploymentTemplateFileName() { return fnRootDir() + QStringLiteral("/ObjRepos/Deploy/deploymenttemplate.xml"); }

// The gate for the load, create and save notifications: the module must offer a deployment, be a
// project and support MSBuild. Anything else, such as a group that is not itself a project, is
// ignored.
bool TDeploymentStorageManager::acts(const IPtr<IInterface>& module) const
{
    const auto project = Supports<IOTAProject>(module);
    return deploymentOf(module) && project && project->GetSupportMSBuild();
}

void TDeploymentStorageManager::ProjectLoaded(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node)
{
    if (!acts(ProjectOrGroup)) return;
    // Read must run before the upgrade, because it stores the file's version in the field from
    // which DeploymentUpgrade picks its first step. The project is marked modified only if a step
    // ran, so loading a current file does not make it dirty.
    Read(deploymentOf(ProjectOrGroup), Node);
    if (DeploymentUpgrade(ProjectOrGroup, Node)) markModified(ProjectOrGroup);
}

void TDeploymentStorageManager::CreatingProject(const IPtr<IInterface>& ProjectOrGroup)
{
    if (!acts(ProjectOrGroup)) return;
    const auto storage = Supports<IOTAProjectFileStorage>(KestrixIDEServices());
    if (!storage) return;
    QDomElement node = storage->GetProjectStorageNode(ProjectOrGroup, GetName(), true);
    if (node.isNull()) return;
    // A new project starts with an empty node stamped with the current version. Without the stamp
    // a later load would take it for version 0 and run every upgrade step.
    removeChildren(node);
    node.setAttribute(kVersion, QString::number(kDeploymentFileVersion));
}

void TDeploymentStorageManager::ProjectSaving(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node)
{
    if (!acts(ProjectOrGroup)) return;
    Write(deploymentOf(ProjectOrGroup), Node);
}

// Adds the node's files, classes and roots to the deployment without clearing it first. Both the
// project's own node and the product's defaults come through here, and each sets the shared
// version field. A node with another tag leaves the deployment and the version untouched.
void TDeploymentStorageManager::Read(const IPtr<IProjectDeployment>& Deployment, const QDomElement& Node)
{
    if (!Deployment || Node.tagName().compare(QLatin1String("Deployment"), Qt::CaseInsensitive) != 0) return;
    if (Node.hasAttribute(kVersion)) {
        bool ok = false;
        const int v = Node.attribute(kVersion).trimmed().toInt(&ok);
        // Thrown before any item is added, so a bad version leaves the deployment as it was.
        // Surrounding blanks are accepted: " 2 " reads as 2.
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid integer value (attribute \"Version\" of element \"%2\")")
                    .arg(Node.attribute(kVersion), Node.tagName()));
        FDeploymentFileVersion = v;
    } else {
        // A missing attribute counts as the oldest version, which makes DeploymentUpgrade run all
        // its steps.
        FDeploymentFileVersion = 0;
    }
    for (const QDomElement& e : deployxml::GetElementsByTagName(Node, QStringLiteral("DeployFile"))) {
        IPtr<TDeploymentFile> f(new TDeploymentFile);
        // The item has to be read first, since the configuration and platform passed to AddFile
        // come from it.
        f->Read(e);
        Deployment->AddFile(f->GetConfiguration(), f->GetFilePlatform(), IPtr<IProjectDeploymentFile>(f.get()));
    }
    for (const QDomElement& e : deployxml::GetElementsByTagName(Node, QStringLiteral("DeployClass"))) {
        IPtr<TDeploymentClass> c(new TDeploymentClass);
        c->Read(e);
        Deployment->AddClass(IPtr<IProjectDeploymentClass>(c.get()));
    }
    for (const QDomElement& e : deployxml::GetElementsByTagName(Node, QStringLiteral("ProjectRoot")))
        Deployment->SetProjectRoot(deployxml::ExpectAttributeNode(e, QStringLiteral("Platform")),
                                   deployxml::ExpectAttributeNode(e, QStringLiteral("Name")));
}

// Rebuilds the node from the model. The old children go first, otherwise each save would add a
// second set of elements beside the earlier one.
void TDeploymentStorageManager::Write(const IPtr<IProjectDeployment>& Deployment, QDomElement Node)
{
    if (!Deployment) return;
    removeChildren(Node);
    const QString current = QString::number(kDeploymentFileVersion);
    if (Deployment->IsEmpty()) {
        // An empty deployment leaves only the version on the node, and the attribute is set only
        // when it differs.
        if (Node.attribute(kVersion) != current) Node.setAttribute(kVersion, current);
        return;
    }
    Node.setAttribute(kVersion, current);
    QDomDocument doc = Node.ownerDocument();
    for (const auto& f : Deployment->GetFiles()) {
        QDomElement e = doc.createElement(QStringLiteral("DeployFile"));
        Node.appendChild(e);
        // Items write themselves through the concrete base class, not through the interface. An
        // item of some other implementation would leave an empty element here.
        if (auto* item = dynamic_cast<TDeploymentItem*>(f.get())) item->Write(e);
    }
    for (const auto& c : Deployment->GetSortedClasses()) {
        QDomElement e = doc.createElement(QStringLiteral("DeployClass"));
        Node.appendChild(e);
        if (auto* item = dynamic_cast<TDeploymentItem*>(c.get())) item->Write(e);
    }
    // The project roots are listed by the concrete handler, so another kind of deployment is saved
    // without ProjectRoot elements.
    if (auto* handler = dynamic_cast<TDeploymentModuleHandler*>(Deployment.get())) {
        const auto& roots = handler->ProjectDirs();
        for (const QString& platform : roots.Keys()) {
            QDomElement e = doc.createElement(QStringLiteral("ProjectRoot"));
            e.setAttribute(QStringLiteral("Platform"), platform);
            e.setAttribute(QStringLiteral("Name"), roots.Value(platform));
            Node.appendChild(e);
        }
    }
}

// Runs the defaults file through the template filter with the project's values and feeds the
// result to Read, as if it were the project's own node. This also overwrites
// FDeploymentFileVersion with the version of the defaults.
void TDeploymentStorageManager::ReadDefaultDeployment(const IPtr<IInterface>& Project)
{
    const auto deployment = deploymentOf(Project);
    if (!deployment) return;
    const QString path = GetLocaleFile(DeploymentDefaultsFileName());
    // A missing defaults file is not an error; the deployment simply gets no defaults.
    if (!QFileInfo(path).isFile()) return;

    const auto project = Supports<IOTAProject>(Project);
    const auto custom = Supports<ICustomProject>(Project);
    const TProjectNode msbuild = project ? project->GetMSProjectFile() : TProjectNode();
    // The project's own interface is asked first. The MSBuild property is used only when that
    // answer is empty, and the application type below follows the same order.
    QString framework = custom ? custom->GetFrameworkType() : QString();
    if (framework.isEmpty() && !msbuild.IsNull()) framework = msbuild.GetProperty(QStringLiteral("FrameworkType"));
    QString appType = custom ? custom->GetApplicationType() : QString();
    if (appType.isEmpty() && !msbuild.IsNull()) appType = msbuild.GetProperty(QStringLiteral("AppType"));

    const IPtr<IExpertFilter> filter = CoExpertFilter::Create();
    // All four variables must be set before FilterTemplate is called, because the text it returns
    // is parsed at once and not filtered again.
    filter->SetVariable(QStringLiteral("PROJECTNAME"), project ? ExtractModuleName(project->GetFileName()) : QString());
    filter->SetVariable(QStringLiteral("APPTYPE"), MapApplicationType(appType));
    filter->SetVariable(QStringLiteral("PERSONALITY"), custom ? custom->GetPersonality() : QString());
    filter->SetVariable(QStringLiteral("FRAMEWORK"), framework);
    const QString text = filter->FilterTemplate(QString(), path);

    QDomDocument doc;
    QString error;
    // A parse error is thrown before Read, so broken defaults never fill the deployment halfway.
    if (!kx::xmlParse(text.toUtf8(), &doc, &error, false))
        throw Exception(QStringLiteral("The deployment defaults %1 cannot be read: %2").arg(path, error));
    Read(deployment, doc.documentElement());
}

// Brings the loaded model up to the current version in steps, each raising the local version so
// that the next one follows in the same call. A file of version 0 passes through all three, one of
// version 2 only through the last. Returns true when a step ran, even if it found nothing to
// alter.
bool TDeploymentStorageManager::DeploymentUpgrade(const IPtr<IInterface>& ProjectOrGroup, const QDomElement& Node)
{
    const auto d = deploymentOf(ProjectOrGroup);
    if (!d) return false;
    // The version read before the walks: reading the defaults during them
    // (the ensure step behind GetFiles and GetClasses) sets the shared
    // field again.
    int version = FDeploymentFileVersion;
    bool changed = false;

    if (version <= 0) {
        for (const auto& f : d->GetFiles()) {
            for (const QString& p : f->GetPlatforms()) {
                if (p != kIOSDevice) continue;
                // A local name such as "iOSDevice\Icon.png" becomes "iOSDevice32\Icon.png". Items
                // of class "File" keep their name, even if it contains that text.
                if (f->GetDeploymentClass() != QLatin1String("File"))
                    f->SetLocalName(QString(f->GetLocalName()).replace(kIOSDevice, kIOSDevice32));
                // Every setting is copied to the new key before RemovePlatform drops the old one,
                // which is the source of the copies.
                f->SetOverwrite(kIOSDevice32, f->GetOverwrite(kIOSDevice));
                f->SetRemoteName(kIOSDevice32, f->GetRemoteName(kIOSDevice));
                f->SetEnabled(kIOSDevice32, f->GetEnabled(kIOSDevice));
                f->SetOperation(kIOSDevice32, f->GetOperation(kIOSDevice));
                f->SetRemoteDir(kIOSDevice32, f->GetRemoteDir(kIOSDevice));
                f->SetFilePlatform(kIOSDevice32);
                f->RemovePlatform(kIOSDevice);
            }
        }
        for (const auto& c : d->GetClasses()) {
            for (const QString& p : c->GetPlatforms()) {
                if (p != kIOSDevice) continue;
                c->SetOperation(kIOSDevice32, c->GetOperation(kIOSDevice));
                c->SetRemoteDir(kIOSDevice32, c->GetRemoteDir(kIOSDevice));
                if (auto* item = dynamic_cast<TDeploymentClass*>(c.get())) {
                    // The extensions are reached through the concrete class. The old data is
                    // looked up without being created and may be null, which gives empty
                    // extensions; the new data is created on demand.
                    const auto* old = static_cast<TClassData*>(item->GetData(kIOSDevice, false));
                    static_cast<TClassData*>(item->GetData(kIOSDevice32, true))->Extensions =
                        old ? old->Extensions : QString();
                }
                c->RemovePlatform(kIOSDevice);
            }
        }
        // The roots are taken from the XML node, not from the model. A root "App" is set for both
        // the 32-bit and 64-bit keys, and the old key is then set to an empty string.
        for (const QDomElement& e : deployxml::GetElementsByTagName(Node, QStringLiteral("ProjectRoot"))) {
            if (e.attribute(QStringLiteral("Platform")) != kIOSDevice) continue;
            const QString name = e.attribute(QStringLiteral("Name"));
            d->SetProjectRoot(kIOSDevice32, name);
            d->SetProjectRoot(kIOSDevice64, name);
            d->SetProjectRoot(kIOSDevice, QString());
        }
        version = 1;
        changed = true;
    }
    if (version == 1) {
        // Compared with the stored local name as text, macro included and case ignored, so an
        // entry that spells out the full folder does not match.
        const QString unwind = QStringLiteral("$(KPX)\\Redist\\osx32\\libcgunwind.1.0.dylib");
        for (const auto& f : d->GetFiles())
            if (f->GetDeploymentClass().compare(QLatin1String("DependencyModule"), Qt::CaseInsensitive) == 0
                && f->GetLocalName().compare(unwind, Qt::CaseInsensitive) == 0)
                d->RemoveFile(QString(), QStringLiteral("iOSSimulator"), f->GetLocalName());
        version = 2;
        changed = true;
    }
    if (version == 2) {
        for (const auto& c : d->GetClasses())
            if (c->GetClassId().compare(QLatin1String("AndroidLibnativeX86File"), Qt::CaseInsensitive) == 0)
                c->RemovePlatform(QStringLiteral("Android"));
        version = 3;
        changed = true;
    }
    // Done once after the last step rather than in each, and skipped when the file needed no
    // upgrade.
    if (changed) d->RevertAllPlatforms(true);
    // Set even when nothing changed, since reading the defaults may have altered the field during
    // the walks. A second call without a new Read therefore starts from the current version.
    FDeploymentFileVersion = kDeploymentFileVersion;
    return changed;
}
