// Tests of the type-library model: lookups, default interfaces and event
// sources, member ids, per-project modules and the SafeCall setting.
#include "hosttypelib/TypeLibrary.h"

#include "hostcore/Settings.h"
#include "kxtest/QtPrinters.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

// Checks the type-library model through its public calls, each test building its own small library
// or interface in memory. The later tests work on state that outlives a test: the open projects,
// the type-library modules kept per project, the SafeCall value and the settings store. Those
// tests put the state back at their end, so that the order in which tests run does not matter to
// them.
TEST(TypeLibraryTest, FindsTypesAndPicksDefaultAndSourceInterfaces)
{
    TTypeLibrary lib(QStringLiteral("Project1"));
    auto* intf = lib.AddInterface(QStringLiteral("IFoo"));
    lib.AddInterface(QStringLiteral("IFooEvents"));
    lib.AddInterface(QStringLiteral("IOther"));
    auto* co = lib.AddCoClass(QStringLiteral("Foo"));
    co->OldLangName = QStringLiteral("OldFoo");
    // The order and flags are chosen so that a wrong pick shows: the plain interface comes first
    // and the default event source second, so taking the first entry, or the first one flagged
    // ifDefault, would not give IFoo.
    co->AddImplemented(QStringLiteral("IOther"), 0);
    co->AddImplemented(QStringLiteral("IFooEvents"), ifSource | ifDefault);
    co->AddImplemented(QStringLiteral("IFoo"), ifDefault);
    EXPECT_EQ(co->DefaultInterfaceName(), QStringLiteral("IFoo"));
    EXPECT_EQ(co->EventSourceName(), QStringLiteral("IFooEvents"));
    // The name found among the coclass's entries is resolved to the very object that AddInterface
    // returned, not to a copy.
    EXPECT_EQ(lib.DefaultInterfaceOf(*co), intf);
    EXPECT_EQ(lib.FindTypeInfo(QStringLiteral("ifoo")), intf);
    EXPECT_EQ(lib.FindCoClassByOldLangName(QStringLiteral("oldfoo")), co);
    // The coclass's own name does not match here, because only OldLangName is compared, without
    // regard to case.
    EXPECT_EQ(lib.FindCoClassByOldLangName(QStringLiteral("Foo")), nullptr);
    EXPECT_EQ(lib.FindCoClassByOldLangName(QStringLiteral("IFoo")), nullptr) << "an interface is no coclass";
    // Names are unique across kinds and ignore case: a coclass IFOO clashes with the interface
    // IFoo.
    EXPECT_THROW(lib.AddCoClass(QStringLiteral("IFOO")), EListError);
    EXPECT_FALSE(intf->Guid == co->Guid);
    EXPECT_TRUE(lib.RemoveType(QStringLiteral("IOther")));
    EXPECT_EQ(lib.FindTypeInfo(QStringLiteral("IOther")), nullptr);
}

TEST(TypeLibraryTest, EnumerationsHoldNamedValues)
{
    TTypeLibrary lib;
    TTypeLibEnum* e = lib.AddEnum(QStringLiteral("TxAlignment"));
    e->AddValue(QStringLiteral("taLeft"));
    e->AddValue(QStringLiteral("taRight"));
    // An explicit value restarts the count: taLeft and taRight are numbered from 0, taCenter is 7,
    // and taJustify, given none, follows as 8 rather than 3.
    e->AddValue(QStringLiteral("taCenter"), 7);
    e->AddValue(QStringLiteral("taJustify"));
    ASSERT_EQ(e->Values.size(), 4);
    EXPECT_EQ(e->Values[1].Value, 1);
    EXPECT_EQ(e->Values[3].Value, 8);
    lib.AddInterface(QStringLiteral("IFoo"));
    EXPECT_EQ(lib.FindEnum(QStringLiteral("txalignment")), e);
    EXPECT_EQ(lib.FindEnum(QStringLiteral("IFoo")), nullptr) << "an interface is no enumeration";
    EXPECT_EQ(lib.FindEnum(QString()), nullptr);
    // The lookup by kind works both ways: an enumeration's name finds no interface, just as an
    // interface's name finds no enumeration.
    EXPECT_EQ(lib.FindInterface(QStringLiteral("TxAlignment")), nullptr);
    EXPECT_FALSE(e->IsCoClass());
    EXPECT_THROW(lib.AddEnum(QStringLiteral("IFOO")), EListError);
}

TEST(TypeLibraryTest, NewMembersGetFreshIds)
{
    TTypeLibInterface intf;
    // Numbering in an empty interface starts at 201.
    EXPECT_EQ(intf.AddMethod(QStringLiteral("A")).MemberId, 201);
    // Appended straight to Members, so AddMethod has no part in choosing 500 and must read it from
    // the list.
    intf.Members.append(
        {.Name = QStringLiteral("B"), .MemberId = 500, .InvokeKind = TInvokeKind::PropertyGet, .ResultType = vtcBStr});
    TTypeLibParameter p{QStringLiteral("X"), vtcUnknown, QString(), pfIn, QString()};
    const TTypeLibMember& c = intf.AddMethod(QStringLiteral("C"), {p});
    // The next id follows the 500 already held, giving 501; counting on from the first method
    // would give 202.
    EXPECT_EQ(c.MemberId, 501);
    ASSERT_EQ(c.Params.size(), 1);
    EXPECT_EQ(c.Params[0].VarType, vtcUnknown);
    ASSERT_NE(intf.FindMember(QStringLiteral("b")), nullptr);
    EXPECT_EQ(intf.FindMember(QStringLiteral("b"))->InvokeKind, TInvokeKind::PropertyGet);
}

TEST(TypeLibraryTest, AncestorsAreTheHeldParentsNearestFirst)
{
    TTypeLibrary lib;
    auto* base = lib.AddInterface(QStringLiteral("IBase"));
    auto* mid = lib.AddInterface(QStringLiteral("IMid"), QStringLiteral("IBase"));
    // The parent is written in another case on purpose: the walk must still resolve imid to IMid.
    auto* leaf = lib.AddInterface(QStringLiteral("ILeaf"), QStringLiteral("imid"));
    EXPECT_EQ(lib.AncestorsOf(*leaf), (QList<TTypeLibInterface*>{mid, base}));
    EXPECT_TRUE(lib.AncestorsOf(*base).isEmpty()) << "IDispatch is not held by the library";
    // A cycle ends the walk.
    base->ParentName = QStringLiteral("ILeaf");
    // The walk goes ILeaf, IMid, IBase and then meets ILeaf again; it stops there, and the
    // starting interface is not listed among its own ancestors.
    EXPECT_EQ(lib.AncestorsOf(*leaf), (QList<TTypeLibInterface*>{mid, base}));
    // The shortest cycle, an interface that names itself as parent, gives an empty list.
    leaf->ParentName = QStringLiteral("ILeaf");
    EXPECT_TRUE(lib.AncestorsOf(*leaf).isEmpty());
}

TEST(TypeLibraryTest, InheritedMemberIdsOfTheStandardInterfaces)
{
    struct Case {
        int id;
        bool unknownOrDispatch, appServer;
    };
    // Each range is probed at its first id, its last id and the one just past it: 0x60000000 to
    // 0x60000002 for IUnknown, 0x60010000 to 0x60010003 for IDispatch, and 20000000 to 20000006
    // for IAppServer. An ordinary member id such as 201 and a negative one belong to none of them.
    for (const Case& c : {Case{0x60000000, true, false}, Case{0x60000002, true, false}, Case{0x60000003, false, false},
                          Case{0x60010000, true, false}, Case{0x60010003, true, false}, Case{0x60010004, false, false},
                          Case{20000000, false, true}, Case{20000006, false, true}, Case{20000007, false, false},
                          Case{201, false, false}, Case{-552, false, false}}) {
        EXPECT_EQ(IsIDOfIUnknownOrIDispatchMethod(c.id), c.unknownOrDispatch) << c.id;
        EXPECT_EQ(IsIDOfIAppServerMethod(c.id), c.appServer) << c.id;
    }
}

TEST(TypeLibraryTest, ModulesBelongToTheirProject)
{
    // Projects and modules left by an earlier test would change the answers below, so both are
    // cleared first.
    kx::closeAllProjects();
    kx::clearTypeLibModules();
    EXPECT_EQ(GetOrCreateTypeLibModule({}), nullptr);
    EXPECT_EQ(GetLibraryUnitName(), QString());
    auto p = kx::newProject(QStringLiteral("/tmp/x/Server1.oproj"));
    kx::openProject(p);
    // Looking a module up does not make one: both calls answer null until GetOrCreateTypeLibModule
    // has run for the project.
    EXPECT_EQ(GetTypeLibModule(p), nullptr);
    EXPECT_EQ(FindRIDLModule(p, false), nullptr);
    auto* m = GetOrCreateTypeLibModule(p);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(FindRIDLModule(p, true), m);
    // Both names derive from the project file: /tmp/x/Server1.oproj gives the unit Server1_TLB and
    // the file Server1.oidl in the same folder.
    EXPECT_EQ(m->UnitName(), QStringLiteral("Server1_TLB"));
    EXPECT_EQ(m->FileName(), QStringLiteral("/tmp/x/Server1.oidl"));
    EXPECT_EQ(GetLibraryUnitName(), QStringLiteral("Server1_TLB"));
    EXPECT_FALSE(m->Modified());
    m->MarkModified();
    // Read through a second lookup, which shows that the mark sits on the shared module.
    EXPECT_TRUE(GetTypeLibModule(p)->Modified());
    auto other = kx::newProject(QStringLiteral("/tmp/x/Other.oproj"));
    EXPECT_EQ(GetTypeLibModule(other), nullptr);
    kx::closeAllProjects();
    kx::clearTypeLibModules();
}

TEST(TypeLibraryTest, SafeCallMappingIsTheLibrarysOwnSetting)
{
    EXPECT_EQ(SafeCallMapping(), 0);
    SetSafeCallMapping(2);
    EXPECT_EQ(SafeCallMapping(), 2);
    // The settings value of that name is the options page's text; the
    // library's setting never overwrites it.
    EXPECT_FALSE(kx::SettingsStore::instance().valueExists(rkBaseRegKey + QStringLiteral("\\Type Library"),
                                                           QStringLiteral("SafeCallMapping")));
    // The value outlives the test, so the 0 expected at its start is restored.
    SetSafeCallMapping(0);
}

TEST(TypeLibraryTest, InheritedMembersOptionIsASettingOffByDefault)
{
    EXPECT_FALSE(ImplementInheritedMembers());
    SetImplementInheritedMembers(true);
    EXPECT_TRUE(ImplementInheritedMembers());
    // Read from the store itself rather than through the getter, to prove that the setter writes
    // there; true is held as the integer 1.
    const auto v = kx::SettingsStore::instance().value(rkBaseRegKey + QStringLiteral("\\Type Library"),
                                                       QStringLiteral("ImplementInheritedMembers"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->integer, 1);
    SetImplementInheritedMembers(false);
    EXPECT_FALSE(ImplementInheritedMembers());
}
