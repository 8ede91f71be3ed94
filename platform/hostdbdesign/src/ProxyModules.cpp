// The proxy module manager and the proxy node manager (hostdbdesign/ProxyModules.h).
#include "hostdbdesign/ProxyModules.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kEntry = QStringLiteral("Entry");

// The project's folder; without a project, the host's folder for new files.
QString projectFolder(const IPtr<IOTAProject>& project)
{
    // A project that has no file name yet is treated like no project at all.
    if (project && !project->GetFileName().isEmpty()) return QFileInfo(project->GetFileName()).absolutePath();
    return StartupDirectory();
}

// The unit recorded for a unique id: the entry of "RezaVezaProxy" for the
// connection, else the older entry that "RezaVezaProxyLookup" maps to it.
QString recordedUnit(const IPtr<IOTAProject>& project, const QString& uniqueId)
{
    if (!project || uniqueId.isEmpty()) return {};
    TDesignTimeProxyNodeManager proxies(project, sRezaVezaProxyNode);
    if (QDomElement node = proxies.GetNodeForConnection(proxies.GetProjectStorageNode(), uniqueId); !node.isNull())
        return node.attribute(QStringLiteral("Name"));
    TDesignTimeProxyNodeManager lookup(project, sRezaVezaProxyLookupNode);
    const QDomElement storage = lookup.GetProjectStorageNode();
    // In this node the id is matched against Value, not Connection. A missing node is a null
    // element without children, so the loop ends at once.
    for (QDomElement e = storage.firstChildElement(kEntry); !e.isNull(); e = e.nextSiblingElement(kEntry)) {
        if (e.attribute(QStringLiteral("Value")) == uniqueId) return e.attribute(QStringLiteral("Name"));
    }
    return {};
}

void writeFile(const QString& fileName, const QString& text)
{
    // Nothing reaches the target before commit, so a failed open or write leaves an existing file
    // as it was. The text goes out as UTF-8.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw EProxyModuleError(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
}

} // namespace

// uniqueId_ stays empty here, so GenerateProxy records no storage entry.
TDesignTimeProxyModuleManager::TDesignTimeProxyModuleManager(const IPtr<IOTAProject>& project,
                                                             const QString& targetDirectory,
                                                             const QString& targetUnitName,
                                                             TDesignTimeProxyGetSource callback)
    : project_(project), directory_(targetDirectory), unit_(targetUnitName), callback_(std::move(callback))
{}

TDesignTimeProxyModuleManager::TDesignTimeProxyModuleManager(const IPtr<IOTAProject>& project, const QString& uniqueId,
                                                             TDesignTimeProxyGetSource callback,
                                                             const QString& unitName)
    : project_(project), uniqueId_(uniqueId), unit_(unitName), callback_(std::move(callback))
{
    // A recorded unit overrides unitName: /p/src/Proxy1.cpp gives the folder /p/src and the unit
    // Proxy1. Without a record directory_ stays empty until GenerateProxy fills it.
    const QString recorded = recordedUnit(project, uniqueId);
    if (!recorded.isEmpty()) {
        directory_ = QFileInfo(recorded).absolutePath();
        unit_ = QFileInfo(recorded).completeBaseName();
    }
}

IPtr<IOTAProject> TDesignTimeProxyModuleManager::GetCurrentModuleProject()
{
    return kx::hostModuleServices()->GetActiveProject();
}

void TDesignTimeProxyModuleManager::GenerateProxy()
{
    // The defaults are settled at generation, not construction, and kept in the members, so
    // TargetDirectory and UnitName answer them afterwards.
    if (directory_.isEmpty()) directory_ = projectFolder(project_);
    if (unit_.isEmpty()) {
        QString ident, className, fileName;
        kx::hostModuleCreation()->GetNewModuleAndClassName(QStringLiteral("ClientClassesUnit"), ident, className,
                                                           fileName);
        unit_ = ident;
    }
    QString folder = directory_;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    TDesignTimeProxyGeneratedSource source;
    if (callback_) callback_(folder, unit_, source);
    // An absent callback ends here too, since source is then still empty. No file has been written
    // by this method so far.
    if (source.ImplementationFileName.isEmpty())
        throw EProxyModuleError(QStringLiteral("The proxy generator made no unit"));
    const QDir dir(directory_);
    // A relative name is taken from directory_, an absolute one stands by itself; cleanPath folds
    // parts such as a/../b to b.
    const QString impl = QDir::cleanPath(dir.absoluteFilePath(source.ImplementationFileName));
    const QString intf = source.InterfaceFileName.isEmpty()
                             ? QString()
                             : QDir::cleanPath(dir.absoluteFilePath(source.InterfaceFileName));
    if (!QDir().mkpath(QFileInfo(impl).absolutePath()))
        throw EProxyModuleError(
            QStringLiteral("Cannot make the folder %1").arg(QDir::toNativeSeparators(QFileInfo(impl).absolutePath())));
    // Has to be asked before the write, after which the file exists either way. The handler below
    // removes an interface file only when this run created it.
    const bool intfWasThere = !intf.isEmpty() && QFileInfo::exists(intf);
    if (!intf.isEmpty()) writeFile(intf, source.InterfaceSource);
    try {
        writeFile(impl, source.ImplementationSource);
    } catch (...) {
        if (!intf.isEmpty() && !intfWasThere) QFile::remove(intf);
        throw;
    }
    // The generator may pick another file name than the one proposed, so the unit follows the
    // file: Data.Proxy.cpp gives Data.Proxy.
    unit_ = QFileInfo(impl).completeBaseName();
    if (!project_) return;
    // Other project types do not get the file added here, but the entry below is still recorded
    // for them.
    if (auto* project = dynamic_cast<TConfigurableProject*>(project_.get())) project->AddFile(impl);
    // The id goes in as the connection key, which is what recordedUnit searches first on the next
    // generation.
    if (!uniqueId_.isEmpty())
        TDesignTimeProxyNodeManager(project_, sRezaVezaProxyNode).AddNode(impl, uniqueId_, uniqueId_);
    project_->MarkModified();
}

// ---- node manager -------------------------------------------------------------------------------------

TDesignTimeProxyNodeManager::TDesignTimeProxyNodeManager(const IPtr<IOTAProject>& project, const QString& nodeName)
    : project_(project), nodeName_(nodeName)
{}

QDomElement TDesignTimeProxyNodeManager::GetProjectStorageNode()
{
    if (!project_) return {};
    // Passing false makes this a plain lookup that does not create the node.
    return kx::hostProjectFileStorage()->GetProjectStorageNode(IPtr<IInterface>(project_), nodeName_, false);
}

QDomElement TDesignTimeProxyNodeManager::GetNodeForConnection(const QDomElement& storageNode,
                                                              const QString& connectionKey)
{
    for (QDomElement e = storageNode.firstChildElement(kEntry); !e.isNull(); e = e.nextSiblingElement(kEntry)) {
        // The first match wins. An entry without a Connection attribute reads as an empty string
        // and so matches an empty key.
        if (e.attribute(QStringLiteral("Connection")) == connectionKey) return e;
    }
    return {};
}

QDomElement TDesignTimeProxyNodeManager::FindNode(const QString& name)
{
    const QDomElement storage = GetProjectStorageNode();
    for (QDomElement e = storage.firstChildElement(kEntry); !e.isNull(); e = e.nextSiblingElement(kEntry)) {
        // Names compare exactly, case included, so a path spelt differently counts as another
        // entry.
        if (e.attribute(QStringLiteral("Name")) == name) return e;
    }
    return {};
}

void TDesignTimeProxyNodeManager::AddNode(const QString& name, const QString& value, const QString& connectionKey)
{
    if (!project_) return;
    // Must come before FindNode, which looks the node up without creating it.
    QDomElement storage =
        kx::hostProjectFileStorage()->GetProjectStorageNode(IPtr<IInterface>(project_), nodeName_, true);
    if (storage.isNull()) return;
    QDomElement entry = FindNode(name);
    if (entry.isNull()) {
        entry = storage.ownerDocument().createElement(kEntry);
        storage.appendChild(entry);
    }
    entry.setAttribute(QStringLiteral("Name"), name);
    entry.setAttribute(QStringLiteral("Value"), value);
    // An empty key leaves the Connection an existing entry already has.
    if (!connectionKey.isEmpty()) entry.setAttribute(QStringLiteral("Connection"), connectionKey);
    project_->MarkModified();
}

void TDesignTimeProxyNodeManager::RemoveNodeForConnection(const QDomElement& storageNode, const QString& connectionKey)
{
    QDomElement e = GetNodeForConnection(storageNode, connectionKey);
    if (e.isNull()) return;
    QDomNode parent = e.parentNode();
    // QDomElement is a handle to shared nodes, so this changes the tree that storageNode belongs
    // to. One entry goes per call, and the project is marked only when one was found.
    parent.removeChild(e);
    if (project_) project_->MarkModified();
}
