// The registry of resource-module project handlers and creators, and the
// classification of open projects that follows from it.
#include "translationstudio/PolyxResDLLRegistry.h"

#include "translationstudio/PolyxProject.h"

#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModelIntf.h"
#include "translationkernel/PolyxCommon.h"

#include <mutex>

namespace {

// Keeps two process-wide lists, project handlers and project creators, and finds the one that fits
// a project. Handlers are asked through CanHandleProject, creators are matched by their
// personality string, and FindCreatorForProject chains the two by feeding the handler's
// GetResDLLPersonality into the creator search. The searches walk copies taken under gRegistryLock
// and call the entries without holding it; the entry registered first wins. GetProjectType uses
// both searches to tell resource projects from normal ones.
const QString sNoHandlerForProject = QStringLiteral("Unable to find handler for project \"%1\".");
const QString sNoCreatorForPersonality = QStringLiteral("Unable to find creator for personality \"%1\".");
const QString sDefaultPersonality = QStringLiteral("Default.Personality");

// Recursive, so that code running under the lock can call back into the registry on the same
// thread without a deadlock.
std::recursive_mutex gRegistryLock;
// The local static is built on first use, so the list exists however early a registration comes.
// The reference itself is unguarded: callers take gRegistryLock first.
QList<IPtr<IPolyxResDLLProjectHandler>>& handlerList()
{
    static QList<IPtr<IPolyxResDLLProjectHandler>> l;
    return l;
}
QList<IPtr<IPolyxResDLLProjectCreator>>& creatorList()
{
    static QList<IPtr<IPolyxResDLLProjectCreator>> l;
    return l;
}

// Copies, so that a handler may register or unregister while it is asked.
QList<IPtr<IPolyxResDLLProjectHandler>> handlersNow()
{
    std::lock_guard g(gRegistryLock);
    return handlerList();
}
QList<IPtr<IPolyxResDLLProjectCreator>> creatorsNow()
{
    std::lock_guard g(gRegistryLock);
    return creatorList();
}

} // namespace

void RegisterResDLLProjectHandler(const IPtr<IPolyxResDLLProjectHandler>& Handler)
{
    if (!Handler) return;
    std::lock_guard g(gRegistryLock);
    handlerList().append(Handler);
}

void UnregisterResDLLProjectHandler(const IPtr<IPolyxResDLLProjectHandler>& Handler)
{
    IPtr<IPolyxResDLLProjectHandler> dropped; // released outside the lock
    std::lock_guard g(gRegistryLock);
    const int i = handlerList().indexOf(Handler);
    // Takes out one occurrence only, so a handler registered twice has to be unregistered twice.
    if (i >= 0) dropped = handlerList().takeAt(i);
}

void RegisterResDLLProjectCreator(const IPtr<IPolyxResDLLProjectCreator>& Creator)
{
    if (!Creator) return;
    std::lock_guard g(gRegistryLock);
    creatorList().append(Creator);
}

void UnregisterResDLLProjectCreator(const IPtr<IPolyxResDLLProjectCreator>& Creator)
{
    // Declared before the guard: locals are destroyed in reverse order, so the mutex is unlocked
    // before this reference is released.
    IPtr<IPolyxResDLLProjectCreator> dropped;
    std::lock_guard g(gRegistryLock);
    const int i = creatorList().indexOf(Creator);
    if (i >= 0) dropped = creatorList().takeAt(i);
}

namespace kx {
RegistrationHandle addResDLLProjectHandler(const IPtr<IPolyxResDLLProjectHandler>& Handler)
{
    if (!Handler) return {};
    RegisterResDLLProjectHandler(Handler);
    // The lambda holds its own reference, which keeps the handler alive as long as the lambda
    // exists. Unregistering a handler that is no longer listed changes nothing.
    return RegistrationHandle([Handler] { UnregisterResDLLProjectHandler(Handler); });
}

RegistrationHandle addResDLLProjectCreator(const IPtr<IPolyxResDLLProjectCreator>& Creator)
{
    if (!Creator) return {};
    RegisterResDLLProjectCreator(Creator);
    return RegistrationHandle([Creator] { UnregisterResDLLProjectCreator(Creator); });
}
} // namespace kx

int ResDLLProjectHandlerCount()
{
    std::lock_guard g(gRegistryLock);
    return int(handlerList().size());
}

int ResDLLProjectCreatorCount()
{
    std::lock_guard g(gRegistryLock);
    return int(creatorList().size());
}

IPtr<IPolyxResDLLProjectHandler> FindProjectHandler(const IPtr<IOTAProject>& Project, bool ShowMsg)
{
    if (Project)
        for (const auto& h : handlersNow())
            if (h->CanHandleProject(Project)) return h;
    // A null Project also ends here, and the message then carries an empty name.
    if (ShowMsg) ShowError(sNoHandlerForProject.arg(Project ? Project->GetFileName() : QString()));
    return {};
}

IPtr<IPolyxResDLLProjectCreator> FindProjectCreator(const QString& Personality, bool ShowMsg)
{
    for (const auto& c : creatorsNow())
        if (c->GetPersonality() == Personality) return c;
    if (ShowMsg) ShowError(sNoCreatorForPersonality.arg(Personality));
    return {};
}

IPtr<IPolyxResDLLProjectCreator> FindCreatorForProject(const QString& FileName)
{
    const IPtr<IOTAProject> project = ProjectFromName(FileName);
    if (!project) return {};
    const auto handler = FindProjectHandler(project, true);
    if (!handler) return {};
    return FindProjectCreator(handler->GetResDLLPersonality(project), true);
}

bool GetCreatorLanguages(const QString& FileName, QList<TResDLLLanguage>& List)
{
    const auto creator = FindCreatorForProject(FileName);
    // List is untouched in this case. An error has been shown already, unless ProjectFromName
    // found no project for the file, which passes silently.
    if (!creator) return false;
    creator->GetLanguages(List);
    return true;
}

TProjectType GetProjectType(const QString& FileName)
{
    const IPtr<IOTAProject> project = ProjectFromName(FileName);
    if (!project || !Supports<ICustomProjectGroupProject>(project)) return ptNone;
    const auto custom = Supports<ICustomProject>(project);
    const QString personality = custom ? custom->GetPersonality() : QString();
    // The personality is empty also for a project that does not support ICustomProject.
    if (personality.isEmpty() || personality == sDefaultPersonality) return ptNone;
    // Creators are tried before handlers, so a project whose personality belongs to a creator
    // counts as a resource project even if a handler would accept it too.
    if (FindProjectCreator(personality, false)) return ptResourceDLL;
    if (FindProjectHandler(project, false)) return ptNormal;
    return ptNone;
}

namespace PolyxResDLLRegistry {
void finalization()
{
    // Both locals are declared before the guard, so the entries are released after the unlock,
    // when the lists are already empty for code that calls back.
    QList<IPtr<IPolyxResDLLProjectHandler>> handlers;
    QList<IPtr<IPolyxResDLLProjectCreator>> creators;
    std::lock_guard g(gRegistryLock);
    handlers.swap(handlerList());
    creators.swap(creatorList());
}
} // namespace PolyxResDLLRegistry
