// Process modules and module-load breakpoints: load order, the manager's
// module events (the module still readable while its removal is told),
// the breakpoint list of debuggers that offer it, entry-point sorting.
#include "hostdebugkernel/DebugMgr.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Exercises module handling with a debugger whose support for module-load breakpoints can be
// switched off. A process takes over the modules added to it, and the manager tells listeners of
// additions and removals, which the tests record as strings and compare in order. Breakpoint names
// go to the manager, which passes them on to registered debuggers that offer the feature. Sorting
// is tested on a module that belongs to no process.
class TModLoadDebugger : public TNativeDebugger {
public:
    // Read at each query, so a test can clear it after construction, before the debugger is
    // registered.
    bool offers = true;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("ModLoad Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TNativeProcess(d); };
    }
    bool DoSupportsModuleLoadBreakpoints() override { return offers; }
    QString DoGetAddModuleFilter() override { return QStringLiteral("Libraries (*.so)|*.so"); }
};

// The caller owns the result until it is passed to AddModule, which returns a plain pointer for
// later use.
std::unique_ptr<TProcessModule> makeModule(std::int32_t id, const QString& name)
{
    auto m = std::make_unique<TProcessModule>();
    m->Id = id;
    m->ModuleName = name;
    return m;
}

} // namespace

TEST(ProcessModules, LoadOrderAndEventsFollowAddAndRemove)
{
    TModLoadDebugger d;
    TProcess* p = DebugMgr().NewProcess(&d);
    ASSERT_NE(p, nullptr);
    QStringList told;
    const int c1 = DebugMgr().ProcessModuleCreated.Add([&](TProcessModule* m, TProcess* owner) {
        // The second string is "1" when the event names the right owner.
        told << QStringLiteral("+%1").arg(m->ModuleName) << QString::number(owner == p);
    });
    const int c2 = DebugMgr().ProcessModuleDestroyed.Add([&](TProcessModule* m, TProcess* owner) {
        // Asks the owner for the load order during the event: -1 shows the module has left the
        // list, while its name can still be read.
        told << QStringLiteral("-%1@%2").arg(m->ModuleName).arg(owner->ModuleLoadOrder(m));
    });
    TProcessModule* a = p->AddModule(makeModule(1, QStringLiteral("a")));
    TProcessModule* b = p->AddModule(makeModule(2, QStringLiteral("b")));
    p->AddModule(makeModule(3, QStringLiteral("c")));
    EXPECT_EQ(a->Process, p);
    // Load order counts from 0, so a, b and c stand at 0, 1 and 2.
    EXPECT_EQ(p->ModuleLoadOrder(b), 1);
    EXPECT_EQ(p->FindModule(3)->ModuleName, QStringLiteral("c"));
    p->RemoveModule(b);
    EXPECT_EQ(p->ModuleCount(), 2);
    // Removing b closes the gap: c moves from 2 to 1.
    EXPECT_EQ(p->Module(1)->ModuleName, QStringLiteral("c"));
    // Null changes nothing and raises no event, as the recorded list shows.
    p->RemoveModule(nullptr);
    // Removes from the end of the load order, so c is told before a.
    p->RemoveAllModules();
    EXPECT_EQ(p->ModuleCount(), 0);
    DebugMgr().ProcessModuleCreated.Remove(c1);
    DebugMgr().ProcessModuleDestroyed.Remove(c2);
    // The removed module is already out of the list when its event goes.
    EXPECT_EQ(told, (QStringList{"+a", "1", "+b", "1", "+c", "1", "-b@-1", "-c@-1", "-a@-1"}));
    // The debugger is a local, so its process is reported gone and freed while the debugger still
    // exists.
    DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
}

TEST(ProcessModules, ModuleLoadBreakpointsGoToDebuggersThatOfferThem)
{
    TModLoadDebugger yes, no;
    no.offers = false;
    DebugMgr().RegisterDebugger(&yes);
    DebugMgr().RegisterDebugger(&no);
    QStringList events;
    const int c1 = DebugMgr().ModuleLoadBreakpointAdded.Add([&](const QString& n) { events << "+" + n; });
    const int c2 = DebugMgr().ModuleLoadBreakpointDeleted.Add([&](const QString& n) { events << "-" + n; });
    DebugMgr().AddModuleLoadBreakpoint(QStringLiteral("libz.so"));
    DebugMgr().AddModuleLoadBreakpoint(QStringLiteral("libz.so")); // already there
    // An empty name, like the repeated one, adds no entry and raises no event, so the count stays
    // at 1.
    DebugMgr().AddModuleLoadBreakpoint(QString());
    EXPECT_TRUE(yes.HasModuleLoadBreakpoint(QStringLiteral("libz.so")));
    EXPECT_FALSE(no.HasModuleLoadBreakpoint(QStringLiteral("libz.so")));
    EXPECT_EQ(yes.ModuleLoadBreakpointCount(), 1);
    DebugMgr().RemoveModuleLoadBreakpoint(QStringLiteral("libz.so"));
    EXPECT_EQ(yes.ModuleLoadBreakpointCount(), 0);
    EXPECT_EQ(events, (QStringList{"+libz.so", "-libz.so"}));
    // Both debuggers give the same filter, yet it appears once, followed by the entry for all
    // files.
    EXPECT_EQ(DebugMgr().GetAddModuleFilters(), QStringLiteral("Libraries (*.so)|*.so|All files (*)|*"));
    DebugMgr().ModuleLoadBreakpointAdded.Remove(c1);
    DebugMgr().ModuleLoadBreakpointDeleted.Remove(c2);
    DebugMgr().UnregisterDebugger(&yes);
    DebugMgr().UnregisterDebugger(&no);
}

TEST(ProcessModules, EntryPointsSortByNameOrUnsignedAddress)
{
    TProcessModule m;
    // The address of b has its top bit set. Compared as signed it would be negative and come
    // first; unsigned, the ascending order is A, c, b.
    m.EntryPoints = {{"b", 0xFFFF000000000000ull}, {"A", 0x10}, {"c", 0x7FFF0000}};
    m.SortEntryPoints(epsAddress, epsdAscending);
    EXPECT_EQ(m.EntryPoints[0].Name, QStringLiteral("A"));
    EXPECT_EQ(m.EntryPoints[2].Name, QStringLiteral("b"));
    // Descending by name gives c, b, A, whether or not case counts, since A precedes b either way.
    m.SortEntryPoints(epsName, epsdDescending);
    EXPECT_EQ(m.EntryPoints[0].Name, QStringLiteral("c"));
    EXPECT_EQ(m.EntryPoints[2].Name, QStringLiteral("A"));
    // A file that does not exist cannot be the symbol file.
    EXPECT_FALSE(m.ReloadSymbols(QStringLiteral("/nonexistent/file.debug")));
}
