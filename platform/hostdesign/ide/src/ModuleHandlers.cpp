// The module-handler gauntlet (ModuleHandlers.h).
#include "hostdesign/ModuleHandlers.h"

#include <QList>

#include <algorithm>
#include <mutex>

namespace {

struct GauntletEntry {
    int index;
    int priority;
    IPtr<TModuleHandlerGauntletMember> member;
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
    auto at = std::find_if(all.begin(), all.end(), [&](const GauntletEntry& e) { return e.priority < Priority; });
    all.insert(at, GauntletEntry{index, Priority, Member});
    return index;
}

void removeModuleHandlerGauntletMember(int Index)
{
    std::lock_guard g(gGauntletLock);
    gauntlet().removeIf([&](const GauntletEntry& e) { return e.index == Index; });
}

void runModuleHandlerGauntlet(const IPtr<IInterface>& Module)
{
    QList<GauntletEntry> members;
    {
        std::lock_guard g(gGauntletLock);
        members = gauntlet();
    }
    for (const auto& e : members) e.member->AttachHandler(Module);
}

} // namespace kx
