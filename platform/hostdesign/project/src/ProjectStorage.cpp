// The host's project files: the storage service with its notifiers, the
// the gauntlet run over each project made, and reading and writing in-memory projects as
// MSBuild project files.
#include "hostdesign/ProjectStorage.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectModel.h"

#include <algorithm>
#include <mutex>

namespace {

// Keeps one process-wide table of storage notifiers and calls them as projects are loaded, saved
// and created. A notifier's name is also the tag of its node under the project's extensions
// element, matched without regard to case. Loading builds a project from an MSBuild document, runs
// the module handlers over it and then hands notifiers the nodes that exist. Saving makes the
// missing nodes, lets the notifiers write, drops new nodes that stayed empty and writes the file.
// A mutex guards the table, and loops run over a copy of it.
QDomElement findNode(const QDomElement& holder, const QString& name)
{
    for (QDomElement e = holder.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

// An index is a position in notifiers_. Removal nulls the entry instead of erasing it, so the
// other indexes stay valid and no index is given out twice.
class TProjectFileStorage : public TInterfacedObject, public IOTAProjectFileStorage {
public:
    KX_INTERFACES(IOTAProjectFileStorage)

    int AddNotifier(const IPtr<IOTAProjectFileStorageNotifier>& Notifier) override
    {
        if (!Notifier) return -1;
        std::lock_guard g(m_);
        const int index = int(notifiers_.size());
        notifiers_.append(Notifier);
        // The record's callback removes this same index. Appending under the same lock keeps
        // records_ in step with notifiers_.
        records_.append(kx::recordRegistration(QStringLiteral("storage notifier"), Notifier->GetName(),
                                               [this, index] { RemoveNotifier(index); }));
        return index;
    }

    void RemoveNotifier(int Index) override
    {
        // Declared outside the locked block so that the reference is let go after m_ is free; a
        // notifier destroyed here can then call this storage without a deadlock.
        IPtr<IOTAProjectFileStorageNotifier> dropped;
        kx::RegistrationId record{};
        {
            std::lock_guard g(m_);
            if (Index < 0 || Index >= notifiers_.size() || !notifiers_[Index]) return;
            dropped = std::exchange(notifiers_[Index], {});
            record = std::exchange(records_[Index], {});
        }
        kx::forgetRegistration(record);
    }

    // Without Create, a missing extensions element or node gives a null element; with it, both are
    // made. The element shares the document's data, so writing to it changes the project.
    QDomElement GetProjectStorageNode(const IPtr<IInterface>& Project, const QString& NodeName, bool Create) override
    {
        const auto p = Supports<IOTAProject>(Project);
        if (!p) return {};
        TProjectNode root = p->GetMSProjectFile();
        QDomElement holder = root.ExtensionsElement(Create);
        if (holder.isNull()) return {};
        QDomElement node = findNode(holder, NodeName);
        if (node.isNull() && Create) {
            node = holder.ownerDocument().createElement(NodeName);
            holder.appendChild(node);
        }
        return node;
    }

    QDomElement AddAdditionalNode(const IPtr<IInterface>& Project, const QString& NodeName) override
    {
        return GetProjectStorageNode(Project, NodeName, true);
    }

    // The copy leaves out removed entries and lets callers run notifiers with the lock free, so a
    // notifier may add or remove others meanwhile.
    QList<IPtr<IOTAProjectFileStorageNotifier>> notifiers()
    {
        std::lock_guard g(m_);
        QList<IPtr<IOTAProjectFileStorageNotifier>> r;
        for (const auto& n : notifiers_)
            if (n) r.append(n);
        return r;
    }

private:
    std::mutex m_;
    QList<IPtr<IOTAProjectFileStorageNotifier>> notifiers_;
    QList<kx::RegistrationId> records_;
};

TProjectFileStorage* storage()
{
    // Held for the life of the process, like the IDE services object.
    static TProjectFileStorage* s = [] {
        auto* p = new TProjectFileStorage;
        // This reference is never released, so the count cannot reach zero when the pointers
        // handed out go away.
        p->_AddRef();
        return p;
    }();
    return s;
}

void attachHandlers(const IPtr<IOTAProject>& project)
{
    kx::runModuleHandlerGauntlet(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())));
}

bool isEmptyNode(const QDomElement& e) { return e.attributes().isEmpty() && !e.hasChildNodes(); }

} // namespace

namespace kx {

IPtr<IOTAProjectFileStorage> hostProjectFileStorage() { return IPtr<IOTAProjectFileStorage>(storage()); }

IPtr<IOTAProject> loadProjectFile(const QString& fileName)
{
    const TProjectDocument doc = MSBuildLoadProjectDocument(fileName);
    const TProjectNode root = doc.Root();
    IPtr<TConfigurableProject> p(new TConfigurableProject(ExtractModuleName(fileName)));
    p->SetFileName(fileName);
    p->SetMSBuildDocument(doc);
    const QString platform = root.GetProperty(QStringLiteral("Platform"));
    const QString config = root.GetProperty(QStringLiteral("Config"));
    // A file without a Config property opens in Debug, while a missing platform stays empty and
    // sets no platform list.
    p->SetCurrent(platform, config.isEmpty() ? QStringLiteral("Debug") : config);
    if (!platform.isEmpty()) p->SetPlatforms({platform});
    if (const QString v = root.GetProperty(QStringLiteral("Personality")); !v.isEmpty()) p->SetPersonality(v);
    p->SetFrameworkType(root.GetProperty(QStringLiteral("FrameworkType")));
    p->SetApplicationType(root.GetProperty(QStringLiteral("AppType")));
    IPtr<IOTAProject> project(p.get());
    attachHandlers(project);
    const IPtr<IInterface> module(static_cast<IOTAProject*>(project.get()));
    for (const auto& n : storage()->notifiers()) {
        // Passing false keeps loading from adding nodes; a notifier without a node in the file is
        // not called.
        const QDomElement node = storage()->GetProjectStorageNode(module, n->GetName(), false);
        if (!node.isNull()) n->ProjectLoaded(module, node);
    }
    return project;
}

void saveProjectFile(const IPtr<IOTAProject>& project)
{
    if (!project) return;
    const IPtr<IInterface> module(static_cast<IOTAProject*>(project.get()));
    TProjectNode root = project->GetMSProjectFile();
    for (const auto& n : storage()->notifiers()) {
        // Must be asked before the next call, which makes the node and would hide that it was
        // missing.
        const bool existed = !storage()->GetProjectStorageNode(module, n->GetName(), false).isNull();
        QDomElement node = storage()->GetProjectStorageNode(module, n->GetName(), true);
        n->ProjectSaving(module, node);
        // Only a node made just now is taken out again; an empty one that the project already had
        // stays.
        if (!existed && isEmptyNode(node)) node.parentNode().removeChild(node);
    }
    // An extensions element left empty goes too.
    if (QDomElement holder = root.ExtensionsElement(false); !holder.isNull() && !holder.hasChildNodes()) {
        QDomElement ext = holder.parentNode().toElement();
        ext.removeChild(holder);
        // The parent goes only when the holder was its last child.
        if (!ext.hasChildNodes()) ext.parentNode().removeChild(ext);
    }
    TProjectDocument(root.Element().ownerDocument()).Save(project->GetFileName());
    if (auto* cp = dynamic_cast<TConfigurableProject*>(project.get())) cp->SetModified(false);
}

void announceNewProject(const IPtr<IOTAProject>& project)
{
    attachHandlers(project);
    const IPtr<IInterface> module(static_cast<IOTAProject*>(project.get()));
    for (const auto& n : storage()->notifiers()) n->CreatingProject(module);
}

} // namespace kx
