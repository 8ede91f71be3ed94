// The host's open projects: the main project group, module services and the
// project manager's update bracket.  The project objects themselves are
// TConfigurableProject (ProjectModel.cpp).
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/AndroidServicesAPI.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "hostdesign/ToolsAPI.h"

#include <QList>

#include <atomic>
#include <mutex>

namespace {

// Predicate that can hold back an activation: SetActiveProject drops the change when it returns
// true. It starts as an empty function, which holds nothing. The heap object is not deleted, so it
// can still be used while static objects are being destroyed at exit.
std::function<bool(const IPtr<IOTAProject>&)>& activationHeld()
{
    static auto* held = new std::function<bool(const IPtr<IOTAProject>&)>;
    return *held;
}

class TAndroidServiceList : public TInterfacedObject, public IOTAAndroidServiceList {
public:
    KX_INTERFACES(IOTAAndroidServiceList)
    void Add(const IPtr<IOTAProject>& Service) override
    {
        if (Service && !items_.contains(Service)) items_.append(Service);
    }
    int Count() override { return int(items_.size()); }
    IPtr<IOTAProject> Item(int Index) override
    {
        // An index outside 0..Count()-1 gives a null pointer rather than an error.
        return Index >= 0 && Index < items_.size() ? items_[Index] : IPtr<IOTAProject>();
    }
    void Remove(const IPtr<IOTAProject>& Service) override { items_.removeAll(Service); }
    QList<IPtr<IOTAProject>> items_;
};

// The group's projects, its active project and the services of each application, guarded by m_.
// The mutex is not recursive, so calls that may come back to the group (notifications, the
// activation predicate, a caller's service list) are made without holding it.
class TProjectGroup : public TInterfacedObject, public IOTAProjectGroup, public IOTAAndroidServiceRegistry {
public:
    KX_INTERFACES(IOTAProjectGroup, IOTAAndroidServiceRegistry)
    IPtr<IOTAAndroidServiceList> GetServices(const IPtr<IOTAProject>& Application) override
    {
        // The caller gets a snapshot: changing it has no effect on the group until it is passed to
        // SetServices. An application without an entry gets an empty list, not null.
        IPtr<TAndroidServiceList> copy(new TAndroidServiceList);
        std::lock_guard g(m_);
        for (const auto& [app, list] : services_)
            if (app == Application) copy->items_ = list;
        return IPtr<IOTAAndroidServiceList>(copy.get());
    }
    void SetServices(const IPtr<IOTAProject>& Application, const IPtr<IOTAAndroidServiceList>& Services) override
    {
        if (!Application) return;
        // Services is read before the lock is taken, because it is a caller's object whose methods
        // could call back into the group. A null Services counts as an empty list.
        QList<IPtr<IOTAProject>> list;
        for (int i = 0; Services && i < Services->Count(); ++i)
            if (const IPtr<IOTAProject> p = Services->Item(i)) list.append(p);
        std::lock_guard g(m_);
        // The old entry goes first, so an application has at most one. With an empty new list
        // nothing is put back, which is how services are cleared.
        services_.removeIf([&](const auto& e) { return e.first == Application; });
        if (!list.isEmpty()) services_.append({Application, list});
    }
    int GetProjectCount() override
    {
        std::lock_guard g(m_);
        return int(projects_.size());
    }
    IPtr<IOTAProject> GetProject(int Index) override
    {
        std::lock_guard g(m_);
        return Index >= 0 && Index < projects_.size() ? projects_[Index] : IPtr<IOTAProject>();
    }
    IPtr<IOTAProject> GetActiveProject() override
    {
        std::lock_guard g(m_);
        return active_;
    }
    void SetActiveProject(const IPtr<IOTAProject>& Project) override
    {
        // A held activation returns silently, with no change and no notification. Clearing the
        // active project with null is not subject to the predicate.
        if (Project && activationHeld() && activationHeld()(Project)) return;
        {
            std::lock_guard g(m_);
            // Activating the project that is already active sends no second notification.
            if (active_ == Project) return;
            active_ = Project;
        }
        // Told outside the lock: the notifiers ask for the group.
        kx::fileNotification(ofnActiveProjectChanged, Project ? Project->GetFileName() : QString());
    }
    // Defined after closeProject, to which it forwards. Removal through the interface therefore
    // sends the closing notices, while remove() below only edits the lists.
    void RemoveProject(const IPtr<IOTAProject>& Project) override;
    void SetAddToProjectGroup(bool Value) override { addNext_ = Value; }
    bool GetAddToProjectGroup() override { return addNext_; }
    // False when the project was in the group already.
    bool add(const IPtr<IOTAProject>& p)
    {
        std::lock_guard g(m_);
        if (projects_.contains(p)) return false;
        projects_.append(p);
        return true;
    }
    // False when the project is not in the group; the last project left
    // becomes the active one when the active one goes.
    bool remove(const IPtr<IOTAProject>& p)
    {
        std::lock_guard g(m_);
        if (!projects_.removeOne(p)) return false;
        // An application that leaves the group takes its services' list along.
        services_.removeIf([&](const auto& e) { return e.first == p; });
        // Runs after removeOne, so last() is a project that stays. With A, B, C and A active,
        // removing A makes C active; removing B leaves A active. No notification is sent here;
        // closeProject compares before and after and sends it.
        if (active_ == p) active_ = projects_.isEmpty() ? IPtr<IOTAProject>() : projects_.last();
        return true;
    }
    QList<IPtr<IOTAProject>> projects()
    {
        // A copy, so callers can loop over it while handlers add or remove projects.
        std::lock_guard g(m_);
        return projects_;
    }

private:
    std::mutex m_;
    QList<IPtr<IOTAProject>> projects_;
    IPtr<IOTAProject> active_;
    // Atomic because its getter and setter do not take m_.
    std::atomic<bool> addNext_{true};
    // Pairs of application and its services. An application without services has no pair.
    QList<QPair<IPtr<IOTAProject>, QList<IPtr<IOTAProject>>>> services_;
};

// Guards the pointer to the main group, not the group's contents, which have their own mutex.
std::mutex gProjectsLock;
// Null until the first openProject and again after closeAllProjects. Call it with gProjectsLock
// held, since it returns a reference to the shared pointer itself.
IPtr<TProjectGroup>& mainGroup()
{
    static auto* g = new IPtr<TProjectGroup>;
    return *g;
}

class TModuleServices : public TInterfacedObject, public IOTAModuleServices, public IOTAProjectManager {
public:
    KX_INTERFACES(IOTAModuleServices, IOTAProjectManager)
    IPtr<IOTAProjectGroup> MainProjectGroup() override
    {
        std::lock_guard g(gProjectsLock);
        return IPtr<IOTAProjectGroup>(mainGroup().get());
    }
    IPtr<IOTAProject> GetActiveProject() override
    {
        // The lock is released when MainProjectGroup returns; the counted reference keeps the
        // group alive for the next call.
        const IPtr<IOTAProjectGroup> group = MainProjectGroup();
        return group ? group->GetActiveProject() : IPtr<IOTAProject>();
    }
    void BeginUpdate() override { ++depth_; }
    void EndUpdate() override
    {
        // Only the outermost EndUpdate counts as an ended update: Begin, Begin, End, End takes
        // depth_ through 1, 2, 1, 0 and raises ended_ once. An EndUpdate without a BeginUpdate
        // leaves both counters alone.
        if (depth_ > 0 && --depth_ == 0) ++ended_;
    }
    std::atomic<int> depth_{0};
    std::atomic<int> ended_{0};
};

TModuleServices* moduleServices()
{
    // Held for the life of the process, like the IDE services object.
    static TModuleServices* s = [] {
        auto* p = new TModuleServices;
        // This extra reference keeps the count above zero when the pointers handed out by
        // hostModuleServices and hostProjectManager are released.
        p->_AddRef();
        return p;
    }();
    return s;
}

} // namespace

namespace kx {

IPtr<IOTAProject> newProject(const QString& fileName, const QString& platform)
{
    // The project is created, set up and announced, but joins no group; that takes a call to
    // openProject.
    IPtr<TConfigurableProject> p(new TConfigurableProject(ExtractModuleName(fileName)));
    p->SetFileName(fileName);
    p->SetCurrent(platform, QStringLiteral("Debug"));
    // With an empty platform name the project's platform list is left as it was constructed.
    if (!platform.isEmpty()) p->SetPlatforms({platform});
    IPtr<IOTAProject> project(p.get());
    kx::announceNewProject(project);
    return project;
}

void openProject(const IPtr<IOTAProject>& project)
{
    if (!project) return;
    IPtr<TProjectGroup> group;
    {
        std::lock_guard g(gProjectsLock);
        // The group is made on demand, under the lock, so two threads opening their first project
        // share one group.
        if (!mainGroup()) mainGroup() = IPtr<TProjectGroup>(new TProjectGroup);
        // A reference of its own keeps the group alive for the steps below even if
        // closeAllProjects drops it meanwhile.
        group = mainGroup();
    }
    const QString name = project->GetFileName();
    // Decided before add(), because the opening notice must go out while the project is not yet in
    // the group and the opened notice once it is. A project that is already open gets neither and
    // is only activated.
    const bool added = !group->projects().contains(project);
    if (added) kx::fileNotification(ofnFileOpening, name);
    group->add(project);
    if (added) kx::fileNotification(ofnFileOpened, name);
    // The activation predicate may refuse this; the project then stays in the group without being
    // active.
    group->SetActiveProject(project);
}

// Sent by closeProject and closeAllProjects while the project is still in its group, so handlers
// can still look it up there. Like the events below, the object is created on first use and not
// deleted.
TGuardedEvent<const IPtr<IOTAProject>&>& ProjectClosing()
{
    static auto* e = new TGuardedEvent<const IPtr<IOTAProject>&>(QStringLiteral("ProjectClosing"));
    return *e;
}

// Arguments are the old and the new project file name; sent at the end of
// TConfigurableProject::Rename.
TGuardedEvent<const QString&, const QString&>& ProjectRenamed()
{
    static auto* e = new TGuardedEvent<const QString&, const QString&>(QStringLiteral("ProjectRenamed"));
    return *e;
}

// Arguments are the project's file name and the file that was added.
TGuardedEvent<const QString&, const QString&>& ProjectModuleAdded()
{
    static auto* e = new TGuardedEvent<const QString&, const QString&>(QStringLiteral("ProjectModuleAdded"));
    return *e;
}

TGuardedEvent<const QString&, const QString&>& ProjectModuleRemoved()
{
    static auto* e = new TGuardedEvent<const QString&, const QString&>(QStringLiteral("ProjectModuleRemoved"));
    return *e;
}

// Arguments are the project's file name, then the old and the new name of the file.
TGuardedEvent<const QString&, const QString&, const QString&>& ProjectModuleRenamed()
{
    static auto* e =
        new TGuardedEvent<const QString&, const QString&, const QString&>(QStringLiteral("ProjectModuleRenamed"));
    return *e;
}

TGuardedEvent<const QString&>& PlatformAdded()
{
    static auto* e = new TGuardedEvent<const QString&>(QStringLiteral("PlatformAdded"));
    return *e;
}

TGuardedEvent<const QString&>& PlatformRemoved()
{
    static auto* e = new TGuardedEvent<const QString&>(QStringLiteral("PlatformRemoved"));
    return *e;
}

TGuardedEvent<>& CompilerBeforeCompile()
{
    static auto* e = new TGuardedEvent<>(QStringLiteral("CompilerBeforeCompile"));
    return *e;
}

namespace {
// Returns a counted copy, so the caller can work with the group after the lock is released.
IPtr<TProjectGroup> currentGroup()
{
    std::lock_guard g(gProjectsLock);
    return mainGroup();
}
} // namespace

void closeProject(const IPtr<IOTAProject>& project)
{
    const IPtr<TProjectGroup> group = currentGroup();
    // A project outside the group is ignored, so no closing notice goes out for it.
    if (!project || !group || !group->projects().contains(project)) return;
    // The handlers run outside the lock: they may ask for the group.
    kx::fileNotification(ofnFileClosing, project->GetFileName());
    ProjectClosing().Send(project);
    // Read after the handlers have run: a handler that switches the active project has already
    // caused a notification, and only the change made by remove() is to be reported below.
    const IPtr<IOTAProject> wasActive = group->GetActiveProject();
    group->remove(project);
    const IPtr<IOTAProject> nowActive = group->GetActiveProject();
    // Closing active A out of A and B reports B's file name; closing the last project reports an
    // empty name.
    if (nowActive != wasActive)
        kx::fileNotification(ofnActiveProjectChanged, nowActive ? nowActive->GetFileName() : QString());
}

void closeAllProjects()
{
    // Every project is told before the group is dropped, so handlers still find the whole group
    // while they run.
    if (const IPtr<TProjectGroup> group = currentGroup())
        for (const auto& p : group->projects()) {
            kx::fileNotification(ofnFileClosing, p->GetFileName());
            ProjectClosing().Send(p);
        }
    // Declared before the guard so that it is destroyed after it. Releasing the group may destroy
    // projects, whose destructors call handlers; if one of those asked for the group while the
    // lock was held, it would deadlock.
    IPtr<TProjectGroup> dropped;
    std::lock_guard g(gProjectsLock);
    dropped = std::move(mainGroup());
}

} // namespace kx

void TProjectGroup::RemoveProject(const IPtr<IOTAProject>& Project) { kx::closeProject(Project); }

IPtr<IOTAAndroidServiceList> NewAndroidServiceList() { return IPtr<IOTAAndroidServiceList>(new TAndroidServiceList); }

namespace kx {

// Both interfaces come from the same object, so the update bracket is shared by all callers.
IPtr<IOTAModuleServices> hostModuleServices() { return IPtr<IOTAModuleServices>(moduleServices()); }
IPtr<IOTAProjectManager> hostProjectManager() { return IPtr<IOTAProjectManager>(moduleServices()); }
int projectManagerUpdateDepth() { return moduleServices()->depth_; }
int projectManagerUpdateCount() { return moduleServices()->ended_; }

} // namespace kx

// Passing an empty function lifts the hold, since SetActiveProject tests for one before calling
// it.
void kx::setActivationHeld(std::function<bool(const IPtr<IOTAProject>&)> held) { activationHeld() = std::move(held); }
