// The module-handler gauntlet (ModuleHandlers.h).
#include "hostdesign/ModuleHandlers.h"

#include "hostcore/Registrations.h"
#include "hostdesign/ToolsAPI.h"

#include <QList>

#include <algorithm>
#include <mutex>

namespace {

// Keeps module handlers in descending priority and passes a module to them in that order when the
// gauntlet runs. Adding hands out an index from a counter and notes a record whose undo removes
// the member by that index. One mutex guards both list and counter.
struct GauntletEntry {
    int index;
    int priority;
    IPtr<TModuleHandlerGauntletMember> member;
    kx::RegistrationId record = 0;
};
std::mutex gGauntletLock;
QList<GauntletEntry>& gauntlet()
{
    static auto* g = new QList<GauntletEntry>;
    return *g;
}
int gNextGauntletIndex = 0;

} // namespace

namespace kx {

int addModuleHandlerGauntletMember(const IPtr<TModuleHandlerGauntletMember>& Member, int Priority)
{
    if (!Member) return -1;
    std::lock_guard g(gGauntletLock);
    auto& all = gauntlet();
    const int index = gNextGauntletIndex++;
    // The first entry of lower priority marks the place, so equal priorities keep the order they
    // were added in. With 10 and 5 in the list, a new 5 goes to the end and a 7 goes between them.
    auto at = std::find_if(all.begin(), all.end(), [&](const GauntletEntry& e) { return e.priority < Priority; });
    // Recorded for the host's report, and so that a package going without
    // taking its member away leaves no member whose code is gone.
    const RegistrationId record = recordRegistration(QStringLiteral("module handler"), dynamicClassName(Member.get()),
                                                     [index] { removeModuleHandlerGauntletMember(index); });
    all.insert(at, GauntletEntry{index, Priority, Member, record});
    return index;
}

void removeModuleHandlerGauntletMember(int Index)
{
    RegistrationId record = 0;
    IPtr<TModuleHandlerGauntletMember> member; // let go outside the lock
    {
        std::lock_guard g(gGauntletLock);
        auto& all = gauntlet();
        const auto at = std::find_if(all.begin(), all.end(), [&](const GauntletEntry& e) { return e.index == Index; });
        if (at == all.end()) return;
        record = at->record;
        member = at->member;
        all.erase(at);
    }
    forgetRegistration(record);
}

void runModuleHandlerGauntlet(const IPtr<IInterface>& Module)
{
    QList<GauntletEntry> members;
    {
        std::lock_guard g(gGauntletLock);
        members = gauntlet();
    }
    // The walk is over a copy with the lock released, so AttachHandler may add or remove members
    // without a deadlock; such changes count from the next run.
    for (const auto& e : members) e.member->AttachHandler(Module);
}

} // namespace kx
