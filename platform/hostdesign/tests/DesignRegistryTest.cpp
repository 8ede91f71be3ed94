// The design-time registry: lookups by the host's rule, refusals of bad
// registrations, the RegisterComponents hook, and fixture design packages
// loaded and unloaded through the real package loader.
#include "hostdesign/DesignRegistry.h"
#include "hostcontrols/InspListBox.h"
#include "hostdesign/ObjectInspector.h"

#include "loom/Actions.h"

#include "hostcore/PackageLoader.h"
#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// A component with nothing added, made by every record that classInfo builds. Its typeid also
// serves as the C++ type in all the registration entries below, so only the class records tell
// those entries apart.
class TThing : public TComponent {
public:
    using TComponent::TComponent;
};

// Builds a record without properties. The parent is kept by address, so it has to be an object
// that outlives the record, as the constants below do; the registry tests also compare classes by
// address, so a copy of a record would count as another class.
TPersistentClassInfo classInfo(const char* name, TPersistentClass parent)
{
    TPersistentClassInfo info;
    info.ClassName = name;
    info.Parent = parent;
    info.Create = [](TComponent* owner) -> TComponent* { return new TThing(owner); };
    return info;
}

// TBase <- TMiddle <- TLeaf; TOther stands apart.
const TPersistentClassInfo gBase = classInfo("TDrBase", nullptr);
const TPersistentClassInfo gMiddle = classInfo("TDrMiddle", &gBase);
const TPersistentClassInfo gLeaf = classInfo("TDrLeaf", &gMiddle);
const TPersistentClassInfo gOther = classInfo("TDrOther", nullptr);

// Property editor records that differ only in name. The lookups answer one of these addresses,
// which tells which binding won; no editor is ever made from them.
const TPropertyEditorClassInfo eAny{QStringLiteral("TAnyProperty"), {}};
const TPropertyEditorClassInfo eNamed{QStringLiteral("TNamedProperty"), {}};
const TPropertyEditorClassInfo eBase{QStringLiteral("TBaseProperty"), {}};
const TPropertyEditorClassInfo eBaseNamed{QStringLiteral("TBaseNamedProperty"), {}};
const TPropertyEditorClassInfo eMiddle{QStringLiteral("TMiddleProperty"), {}};
const TPropertyEditorClassInfo eMiddleLater{QStringLiteral("TMiddleLaterProperty"), {}};

TEST(DesignRegistry, PropertyEditorLookupsFollowTheMostSpecificBinding)
{
    // Holds the handles of all the registrations, so that one reset takes every binding back. The
    // order matters for the two "Single" entries, which have the same type, owner and name and
    // differ only in which came later.
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor("TDrColor", nullptr, "", &eAny)
         << kx::addPropertyEditor("TDrColor", nullptr, "Fill", &eNamed)
         << kx::addPropertyEditor("TDrColor", &gBase, "", &eBase)
         << kx::addPropertyEditor("TDrColor", &gBase, "Line", &eBaseNamed)
         << kx::addPropertyEditor("TDrColor", &gMiddle, "", &eMiddle)
         << kx::addPropertyEditor("Single", &gMiddle, "Size", &eMiddle)
         << kx::addPropertyEditor("Single", &gMiddle, "Size", &eMiddleLater);
    // One lookup and the editor it must answer. Take "TDrColor", gLeaf, "Line": gLeaf has no
    // binding of its own, its parent gMiddle has an unnamed one, and gBase, one step farther, has
    // one named "Line". The nearer class decides before the name does, so the answer is eMiddle.
    struct Case {
        const char* type;
        TPersistentClass owner;
        const char* name;
        TPropertyEditorClass expected;
    } cases[] = {
        {"TDrColor", nullptr, "Anything", &eAny}, // no owner: only the bindings for any class
        {"TDrColor", nullptr, "fill", &eNamed},   // names compare ignoring case
        {"tdrcolor", &gOther, "Border", &eAny},   // type names too; an unrelated class
        {"TDrColor", &gBase, "Border", &eBase},   // an owner class beats any owner, even named
        {"TDrColor", &gBase, "Fill", &eBase},
        {"TDrColor", &gBase, "Line", &eBaseNamed}, // the same owner: the named binding
        {"TDrColor", &gLeaf, "Line", &eMiddle},    // the nearer owner beats a named farther one
        {"TDrColor", &gMiddle, "Border", &eMiddle},
        {"Single", &gLeaf, "Size", &eMiddleLater}, // among equals the later one
        {"Single", &gLeaf, "Width", nullptr},      // the name does not fit
        {"Single", &gBase, "Size", nullptr},       // an ancestor of the binding's owner does not fit
        {"Integer", &gLeaf, "Size", nullptr},      // no binding of the type
    };
    // Every case runs against the same bindings, so none may change them. The failure message
    // prints "-" for a null owner instead of reaching through it.
    for (const Case& c : cases)
        EXPECT_EQ(GetEditorClass(c.type, c.owner, c.name), c.expected)
            << c.type << " " << (c.owner ? c.owner->ClassName.constData() : "-") << "." << c.name;
    // The lookup that answered eMiddle above must now find nothing, not even the bindings for any
    // owner.
    regs.reset();
    EXPECT_EQ(GetEditorClass("TDrColor", &gLeaf, "Line"), nullptr);
}

TEST(DesignRegistry, ClassBindingsAnswerTheNearestClassAndGoWithTheirHandles)
{
    const TComponentEditorClassInfo base{QStringLiteral("TBaseEditor"), {}},
        middle{QStringLiteral("TMiddleEditor"), {}};
    const TSelectionEditorClassInfo sBase{QStringLiteral("TBaseSel"), {}}, sLeaf{QStringLiteral("TLeafSel"), {}};
    const TDesignRecordClassInfo module{QStringLiteral("TModule")}, sprig{QStringLiteral("TSprig")},
        rootSprig{QStringLiteral("TRootSprig")};
    kx::RegistrationList regs;
    // The editor of gMiddle is added before that of gBase. When gLeaf then answers the middle one,
    // it is the distance between the classes that decided and not the latest registration.
    regs << kx::addComponentEditor(&gMiddle, &middle) << kx::addComponentEditor(&gBase, &base)
         << kx::addSelectionEditor(&gBase, &sBase) << kx::addSelectionEditor(&gLeaf, &sLeaf)
         << kx::addCustomModule(&gBase, &module) << kx::addSprigType(&gMiddle, &sprig)
         << kx::addRootSprigType(&gBase, &rootSprig);
    EXPECT_EQ(GetComponentEditorClass(&gLeaf), &middle);
    EXPECT_EQ(GetComponentEditorClass(&gBase), &base);
    EXPECT_EQ(GetComponentEditorClass(&gOther), nullptr);
    // Selection editors are gathered and not narrowed to the nearest: gLeaf gets the one bound to
    // its ancestor gBase and its own, with the ancestor's first.
    EXPECT_EQ(GetSelectionEditorClasses({&gLeaf}), (std::vector<TSelectionEditorClass>{&sBase, &sLeaf}));
    // With several classes selected only the editors that fit all of them remain. gLeaf alone
    // would give sBase and sLeaf, but gMiddle is not a gLeaf, so only sBase is left; adding
    // gOther, which has no binding, leaves none.
    EXPECT_EQ(GetSelectionEditorClasses({&gLeaf, &gMiddle}), (std::vector<TSelectionEditorClass>{&sBase}));
    EXPECT_TRUE(GetSelectionEditorClasses({&gLeaf, &gOther}).empty());
    EXPECT_EQ(GetCustomModuleClass(&gLeaf), &module);
    EXPECT_EQ(GetSprigType(&gLeaf), &sprig);
    // A binding reaches down to descendants, never up: gBase is the parent of gMiddle, so the
    // sprig of gMiddle does not fit it.
    EXPECT_EQ(GetSprigType(&gBase), nullptr);
    EXPECT_EQ(GetRootSprigType(&gMiddle), &rootSprig);
    regs.reset();
    EXPECT_EQ(GetComponentEditorClass(&gLeaf), nullptr);
    EXPECT_EQ(GetCustomModuleClass(&gLeaf), nullptr);
    EXPECT_EQ(GetRootSprigType(&gMiddle), nullptr);
}

TEST(DesignRegistry, BadRegistrationsAreRefusedNamingPackageAndCallAndRecordNothing)
{
    // While the scope lives, registrations are credited to this package name, and the errors below
    // begin with it.
    kx::PackageScope scope(QStringLiteral("dclbad"));
    // Taken before the refused calls, so the check at the end compares with what the package had
    // and does not assume an empty start.
    const int before = kx::registrationsOf(QStringLiteral("dclbad")).size();
    const TComponentEditorClassInfo editor{QStringLiteral("TEditor"), {}};
    // Each call is paired with the start of its message, without the package prefix. Only a prefix
    // is compared, so "RegisterPropertyEditor: the editor" is enough for a longer text.
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        {[] { (void)RegisterPropertyEditor("", nullptr, "", &eAny); },
         "RegisterPropertyEditor: the property type name is empty"},
        {[] { (void)RegisterPropertyEditor("Integer", nullptr, "", nullptr); }, "RegisterPropertyEditor: the editor"},
        {[&] { (void)RegisterComponentEditor(nullptr, &editor); },
         "RegisterComponentEditor: the component class is null"},
        {[] { (void)RegisterSprigType(&gBase, nullptr); }, "RegisterSprigType: the sprig of TDrBase is null"},
        {[] {
             // A page name of one blank counts as empty, just as "" would.
             RegisterPaletteComponents(" ", {{&gBase, &typeid(TThing)}});
         },
         "RegisterComponents: the page name is empty"},
        {[] {
             // The first entry is good and the second is null. The whole call must be refused
             // before the good one is recorded, or gBase would turn up on the page "Page" and in
             // the class registry, which the last two checks rule out.
             RegisterPaletteComponents("Page", {{&gBase, &typeid(TThing)}, {nullptr, nullptr}});
         },
         "RegisterComponents: a class is null"},
        {[] {
             RegisterNoIcon({{nullptr, &typeid(TThing)}});
         },
         "RegisterNoIcon: a class is null"},
    };
    for (const auto& [call, text] : cases) {
        try {
            call();
            // Reached only when the call returned normally. An exception of another type is not
            // caught here, and googletest reports it as a failure of the test.
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const EDesignRegistrationError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("dclbad: ") + text)) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(kx::registrationsOf(QStringLiteral("dclbad")).size(), before);
    EXPECT_TRUE(PaletteEntries(QStringLiteral("Page")).isEmpty());
    EXPECT_EQ(GetClass(QStringLiteral("TDrBase")), nullptr);
}

TEST(DesignRegistry, UnregisteringTwiceOrSomethingNeverRegisteredDoesNothing)
{
    // Registers without a handle, so nothing but the explicit call with this id takes the binding
    // back.
    const kx::RegistrationId id = RegisterPropertyEditor("TDrTwice", nullptr, "", &eAny);
    EXPECT_TRUE(kx::isRegistered(id));
    UnregisterDesignItem(id);
    EXPECT_FALSE(kx::isRegistered(id));
    UnregisterDesignItem(id);
    // Zero names no registration, and gOther was never put on a page; both calls must return
    // quietly, like the second removal of the id above.
    UnregisterDesignItem(0);
    UnregisterComponents({{&gOther, &typeid(TThing)}});
    EXPECT_EQ(GetEditorClass("TDrTwice", nullptr, ""), nullptr);
}

TEST(DesignRegistry, TheHookRegistersClassesAddsPaletteEntriesAndChainsTheReplacedHook)
{
    QStringList seenByOuter;
    // Stands for a hook that was in place before the registry's own and notes every page and class
    // it is told of. It refers to the local list, so the hook must be replaced again before the
    // test returns.
    TRegisterComponentsHook outer = [&](const QString& page, const std::vector<TComponentClassEntry>& classes) {
        for (const auto& e : classes) seenByOuter << page + QLatin1Char('/') + QString::fromUtf8(e.Class->ClassName);
    };
    TRegisterComponentsHook before = SetRegisterComponentsHook(outer);
    {
        // Installed on top of the outer hook, which it must go on calling. It is declared before
        // regs, so on leaving the block the registrations would go first and the hook last.
        kx::RegistrationHandle hook = kx::installDesignRegistry();
        kx::RegistrationList regs;
        regs << kx::addComponents("Drawing", {{&gLeaf, &typeid(TThing)}, {&gMiddle, &typeid(TThing)}})
             << kx::addComponents("Drawing", {{&gLeaf, &typeid(TThing)}}) // again on the page: nothing new
             << kx::addNoIcon({{&gOther, &typeid(TThing)}});
        // The outer hook hears every RegisterComponents call, the repeated TDrLeaf included,
        // although the palette drops the repeat and keeps two entries. TDrOther is missing because
        // addNoIcon does not pass through this hook.
        EXPECT_EQ(seenByOuter, (QStringList{"Drawing/TDrLeaf", "Drawing/TDrMiddle", "Drawing/TDrLeaf"}));
        EXPECT_TRUE(PalettePages().contains(QStringLiteral("Drawing")));
        const QList<TPaletteEntry> entries = PaletteEntries(QStringLiteral("Drawing"));
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].Class, &gLeaf);
        EXPECT_EQ(entries[1].Class, &gMiddle);
        EXPECT_EQ(FindPaletteEntry(QStringLiteral("tdrother")).Class, &gOther);
        // An empty page is what marks a class registered without an icon: it can be found by name
        // but lies on no palette page.
        EXPECT_TRUE(FindPaletteEntry(QStringLiteral("TDrOther")).Page.isEmpty());
        EXPECT_EQ(GetClass(QStringLiteral("TDrOther")), &gOther); // RegisterNoIcon registers the class itself
        // A page without a name is refused before anything reaches the class registry.
        EXPECT_THROW(RegisterComponents(QString(), {{&gBase, &typeid(TThing)}}), EDesignRegistrationError);
        // The refused call did not reach the replaced hook either, so the count is still the three
        // from above.
        EXPECT_EQ(seenByOuter.size(), 3);
        // Dropping the handles clears the palette page and also takes the classes out of the class
        // registry.
        regs.reset();
        EXPECT_TRUE(PaletteEntries(QStringLiteral("Drawing")).isEmpty());
        EXPECT_EQ(GetClass(QStringLiteral("TDrOther")), nullptr);
    }
    // The handle put the replaced hook back.
    RegisterComponents("Outer", {{&gBase, &typeid(TThing)}});
    // With the registry's hook gone the call goes to the outer hook alone: it is noted in the
    // list, but no palette entry comes of it.
    EXPECT_EQ(seenByOuter.last(), QStringLiteral("Outer/TDrBase"));
    EXPECT_TRUE(PaletteEntries(QStringLiteral("Outer")).isEmpty());
    // Puts back what was there before the test, so that no later registration calls a lambda whose
    // list is gone.
    SetRegisterComponentsHook(std::move(before));
}

TEST(DesignRegistry, ABindingForEveryPersistentFitsAnyOwnerAfterTheNearerOnes)
{
    const TPropertyEditorClassInfo ePersistent{QStringLiteral("TPersistentColorProperty"), {}};
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor("TDrColor", nullptr, "", &eAny)
         << kx::addPropertyEditor("TDrColor", PersistentClass(), "", &ePersistent)
         << kx::addPropertyEditor("TDrColor", &gMiddle, "", &eMiddle);
    // gOther has no parent, so walking up its chain never meets the record of PersistentClass().
    // The binding has to fit it all the same, as the farthest owner class but still ahead of a
    // null owner.
    EXPECT_EQ(GetEditorClass("TDrColor", &gOther, "Fill"), &ePersistent); // beats "any owner"
    EXPECT_EQ(GetEditorClass("TDrColor", &gLeaf, "Fill"), &eMiddle);      // a nearer class wins
    // The binding for every persistent needs some owner class, so a lookup without one passes it
    // over.
    EXPECT_EQ(GetEditorClass("TDrColor", nullptr, "Fill"), &eAny);        // no owner at all
    EXPECT_EQ(GetClass(QStringLiteral("TPersistent")), nullptr);          // no class of the registry
}

TEST(DesignRegistry, ActionsHeldByAHandleGoWithItWithoutALeftOverRecord)
{
    // Without the registry's hook the actions would not be recorded at all, and the checks for an
    // empty list would prove nothing.
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    {
        kx::PackageScope scope(QStringLiteral("drhandles"));
        // One handle stands for both classes of the call, so they are taken back together.
        kx::RegistrationHandle actions =
            kx::addActions(QStringLiteral("File"), {{&gLeaf, &typeid(TThing)}, {&gMiddle, &typeid(TThing)}}, &gOther);
        EXPECT_EQ(RegisteredActionClasses().size(), 2);
        // The refused call throws and so yields no handle; the handle above still holds just its
        // own two actions.
        EXPECT_THROW((void)kx::addActions(QStringLiteral("Edit"), {{nullptr, nullptr}}, nullptr),
                     EDesignRegistrationError);
        actions.reset();
        EXPECT_TRUE(RegisteredActionClasses().isEmpty());
        EXPECT_EQ(GetClass(QStringLiteral("TDrLeaf")), nullptr);
    }
    // The answer lists what was still on record for the package. Empty means that the handle also
    // cleared the record; if it had not, a later unload would report registrations that are
    // already gone.
    EXPECT_TRUE(kx::removeRegistrationsOf(QStringLiteral("drhandles")).isEmpty());
}

TEST(DesignRegistry, ActionClassesAreOfferedInOrderCreditedToTheirPackageAndGoWithIt)
{
    QStringList seenByOuter;
    // The same arrangement as for the components hook: an outer hook notes what it is told, to
    // show later that it is chained and then restored. The third argument, the resource class, is
    // not noted.
    TRegisterActionsHook before = SetRegisterActionsHook(
        [&](const QString& category, const std::vector<TComponentClassEntry>& classes, TPersistentClass) {
            for (const auto& e : classes)
                seenByOuter << category + QLatin1Char('/') + QString::fromUtf8(e.Class->ClassName);
        });
    {
        kx::RegistrationHandle hook = kx::installDesignRegistry();
        {
            kx::PackageScope scope(QStringLiteral("drfixture"));
            // An empty category is accepted here, unlike an empty palette page, and shows in the
            // outer list as "/TDrBase".
            RegisterActions(QString(), {{&gBase, &typeid(TThing)}}, nullptr);
            RegisterActions(QStringLiteral("File"), {{&gLeaf, &typeid(TThing)}, {&gMiddle, &typeid(TThing)}}, &gOther);
            RegisterActions(QStringLiteral("File"), {{&gLeaf, &typeid(TThing)}}, &gOther); // offered already
            // A null class is refused before anything is registered.
            EXPECT_THROW(
                RegisterActions(QStringLiteral("Edit"), {{&gOther, &typeid(TThing)}, {nullptr, nullptr}}, nullptr),
                EDesignRegistrationError);
        }
        // Four classes were announced by the three accepted calls, while only three are offered,
        // since the second File/TDrLeaf adds nothing. The refused Edit call left no trace in
        // either list.
        EXPECT_EQ(seenByOuter, (QStringList{"/TDrBase", "File/TDrLeaf", "File/TDrMiddle", "File/TDrLeaf"}));
        const QList<TActionClassEntry> offered = RegisteredActionClasses();
        ASSERT_EQ(offered.size(), 3);
        // Category, class and resource in the order of registration; the package is the same for
        // all three.
        const std::tuple<const char*, TPersistentClass, TPersistentClass> expected[] = {
            {"", &gBase, nullptr}, {"File", &gLeaf, &gOther}, {"File", &gMiddle, &gOther}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(offered[i].Category, QString::fromLatin1(std::get<0>(expected[i]))) << i;
            EXPECT_EQ(offered[i].Class, std::get<1>(expected[i])) << i;
            EXPECT_EQ(offered[i].Resource, std::get<2>(expected[i])) << i;
            EXPECT_EQ(offered[i].Package, QStringLiteral("drfixture")) << i;
        }
        EXPECT_EQ(GetClass(QStringLiteral("TDrLeaf")), &gLeaf);
        // gOther was passed as a resource, which does not register it, and as the first class of
        // the refused call, which must not have registered it either.
        EXPECT_EQ(GetClass(QStringLiteral("TDrOther")), nullptr);
        // Takes away everything credited to the package and answers a description of each item in
        // order of registration. An action without a category is named by its class alone, one
        // with a category as "File.TDrLeaf".
        EXPECT_EQ(kx::removeRegistrationsOf(QStringLiteral("drfixture")),
                  (QStringList{"action class TDrBase", "action class File.TDrLeaf", "action class File.TDrMiddle"}));
        EXPECT_TRUE(RegisteredActionClasses().isEmpty());
        EXPECT_EQ(GetClass(QStringLiteral("TDrLeaf")), nullptr);
    }
    // The handle put the replaced hook back.
    RegisterActions(QStringLiteral("Outer"), {{&gBase, &typeid(TThing)}}, nullptr);
    EXPECT_EQ(seenByOuter.last(), QStringLiteral("Outer/TDrBase"));
    EXPECT_TRUE(RegisteredActionClasses().isEmpty());
    // The outer hook refers to a list local to this test, so the hook from before must be back in
    // place when it returns.
    SetRegisterActionsHook(std::move(before));
}

// ---- the real package loader ----------------------------------------------------------------------------

class DesignRegistryPackages : public ::testing::Test {
protected:
    // The folder of the built fixture packages comes from the environment variable; if it is not
    // set, the test fails here and no loader is made. The members are destroyed in reverse order,
    // so the registry's hook goes before the loader.
    void SetUp() override
    {
        dir_ = QString::fromLocal8Bit(qgetenv("KX_DESIGN_PACKAGES"));
        ASSERT_FALSE(dir_.isEmpty());
        loader_ = std::make_unique<kx::PackageLoader>();
        hook_ = kx::installDesignRegistry();
    }
    QString file(const char* name) const
    {
        // Turns a bare name into a path, for example dclfxdesign into dclfxdesign.so in that
        // folder.
        return QDir(dir_).filePath(QStringLiteral("%1.so").arg(QLatin1String(name)));
    }

    QString dir_;
    std::unique_ptr<kx::PackageLoader> loader_;
    kx::RegistrationHandle hook_;
};

TEST_F(DesignRegistryPackages, APackagesRegistrationsAreListedAnsweredAndGoneAfterEachUnload)
{
    // The second round repeats the load, which shows that the unload left nothing that would
    // double an entry or refuse the package.
    for (int round = 0; round < 2; ++round) {
        QString error;
        const kx::PackageHandle h = kx::LoadPackage(file("dclfxdesign"), &error);
        ASSERT_NE(h, 0u) << error.toStdString();
        const TPersistentClass meter = GetClass(QStringLiteral("TFxMeter"));
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(PaletteEntries(QStringLiteral("Fixture Design")).size(), 1);
        EXPECT_EQ(PaletteEntries(QStringLiteral("Fixture Design"))[0].Package, QStringLiteral("dclfxdesign"));
        // Checked for null first, because the next line reads through the answer. The lookup
        // writes "caption" in lower case on purpose, since names compare ignoring case.
        ASSERT_NE(GetEditorClass("String", meter, "caption"), nullptr);
        EXPECT_EQ(GetEditorClass("String", meter, "caption")->ClassName, QStringLiteral("TFxCaptionProperty"));
        EXPECT_EQ(GetComponentEditorClass(meter)->ClassName, QStringLiteral("TFxMeterEditor"));
        EXPECT_EQ(GetSelectionEditorClasses({meter}).size(), 1u);
        EXPECT_EQ(GetCustomModuleClass(meter)->ClassName, QStringLiteral("TFxMeterModule"));
        EXPECT_EQ(GetSprigType(meter)->ClassName, QStringLiteral("TFxMeterSprig"));
        EXPECT_EQ(GetRootSprigType(meter)->ClassName, QStringLiteral("TFxMeterRootSprig"));
        QStringList kinds;
        for (const kx::Registration& r : kx::registrationsOf(QStringLiteral("dclfxdesign"))) kinds << r.kind;
        // The kinds are listed in the order the package registered them, so reordering the calls
        // in the fixture changes this list too.
        EXPECT_EQ(kinds, (QStringList{"component", "property editor", "component editor", "selection editor",
                                      "custom module", "sprig", "root sprig"}));

        ASSERT_TRUE(kx::UnloadPackage(h, &error)) << error.toStdString();
        EXPECT_TRUE(kx::registrationsOf(QStringLiteral("dclfxdesign")).isEmpty());
        EXPECT_TRUE(PaletteEntries(QStringLiteral("Fixture Design")).isEmpty());
        EXPECT_EQ(GetClass(QStringLiteral("TFxMeter")), nullptr);
        EXPECT_EQ(GetEditorClass("string", meter, "Caption"), nullptr);
        EXPECT_EQ(GetComponentEditorClass(meter), nullptr);
        // The loader warns about registrations it has to remove itself, so no warning means that
        // this package took back all of its own.
        EXPECT_TRUE(loader_->warnings().isEmpty()) << loader_->warnings().join('\n').toStdString();
    }
}

TEST_F(DesignRegistryPackages, APackageThatForgetsIsNamedInTheWarningAndItsBindingGoes)
{
    for (int round = 0; round < 2; ++round) {
        QString error;
        const kx::PackageHandle h = kx::LoadPackage(file("dclfxforgetful"), &error);
        ASSERT_NE(h, 0u) << error.toStdString();
        ASSERT_NE(GetEditorClass("TFxForgotten", nullptr, ""), nullptr);
        ASSERT_EQ(kx::registrationsOf(QStringLiteral("dclfxforgetful")).size(), 1);
        ASSERT_TRUE(kx::UnloadPackage(h, &error)) << error.toStdString();
        EXPECT_EQ(GetEditorClass("TFxForgotten", nullptr, ""), nullptr);
        // The loader lives through both rounds and keeps its warnings: one after the first unload,
        // two after the second. That is why the checks below look at the last one.
        ASSERT_EQ(loader_->warnings().size(), round + 1);
        EXPECT_TRUE(loader_->warnings().last().contains(QStringLiteral("dclfxforgetful")));
        EXPECT_TRUE(loader_->warnings().last().contains(QStringLiteral("property editor TFxForgotten")));
    }
}

TEST_F(DesignRegistryPackages, ARegistrationThatRaisesKeepsWhatCameBeforeUntilThePackageGoes)
{
    QString error;
    const kx::PackageHandle h = kx::LoadPackage(file("dclfxraises"), &error);
    ASSERT_NE(h, 0u) << error.toStdString();
    // The load answers a valid handle and an error text together: a registration that raises does
    // not undo the load, so the caller has to look at both and still unload the package.
    EXPECT_TRUE(error.contains(QStringLiteral("gauge registration failed"))) << error.toStdString();
    EXPECT_TRUE(loader_->errors().join('\n').contains(QStringLiteral("dclfxraises")))
        << loader_->errors().join('\n').toStdString();
    // This component was registered before the exception and stays on the palette, credited to the
    // package, until the unload.
    ASSERT_EQ(PaletteEntries(QStringLiteral("Fixture")).size(), 1);
    EXPECT_EQ(PaletteEntries(QStringLiteral("Fixture"))[0].Package, QStringLiteral("dclfxraises"));
    ASSERT_TRUE(kx::UnloadPackage(h, &error)) << error.toStdString();
    EXPECT_TRUE(PaletteEntries(QStringLiteral("Fixture")).isEmpty());
    EXPECT_EQ(GetClass(QStringLiteral("TFxGauge")), nullptr);
    // The package takes its class out of the class registry but not off the
    // palette: the loader does, and names it.
    ASSERT_EQ(loader_->warnings().size(), 1);
    EXPECT_TRUE(loader_->warnings()[0].contains(QStringLiteral("component Fixture.TFxGauge")))
        << loader_->warnings()[0].toStdString();
}

// The inspector's rows are property editors a package may have made; when
// the package goes on its own, the selection shown and every kept one go
// first, while the package's code can still free them (a shown object that
// is freed takes its rows with it at once).
TEST_F(DesignRegistryPackages, TheInspectorLetsGoOfAPackagesRowsBeforeThePackageGoes)
{
    const IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    // Makes p the only selected object, with no designer given. Selecting another object
    // afterwards moves the earlier selection into the history.
    const auto select = [&](TPersistent* p) {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(p);
        insp->SelectObjects(nullptr, sel);
    };
    // Declared outside the loop, so one and the same inspector window goes through both rounds and
    // must come out of each with no rows.
    TObjectInspector window;
    for (const bool meterShown : {true, false}) {
        SCOPED_TRACE(meterShown ? "the meter's rows shown" : "the meter's rows kept");
        // The history belongs to the shared service, so it is emptied first; the sizes checked
        // below, one or two, count only the selections of this round.
        insp->ClearHistory();
        QString error;
        const kx::PackageHandle h = kx::LoadPackage(file("dclfxdesign"), &error);
        ASSERT_NE(h, 0u) << error.toStdString();
        const TPersistentClass meterClass = GetClass(QStringLiteral("TFxMeter"));
        ASSERT_NE(meterClass, nullptr);
        // Made without an owner, so this pointer alone frees the meter. It has to do so while the
        // package is loaded, because the meter's code lies there.
        std::unique_ptr<TComponent> meter(meterClass->Create(nullptr));
        const TPropInfo* caption = meterClass->FindProperty("Caption");
        ASSERT_NE(caption, nullptr);
        caption->Set(*meter, QStringLiteral("dial"));
        select(meter.get());
        ASSERT_EQ(window.List()->RowCount(), 1);
        // The stored caption is dial and the row shows [dial], so the text comes through an editor
        // and is not the raw property value.
        EXPECT_EQ(window.Rows().Value(window.Rows().Find(QStringLiteral("Caption"))), QStringLiteral("[dial]"));
        TComponent plain;
        // In the second round a plain component takes the meter's place, which leaves the meter's
        // rows only in the history: two selections in all.
        if (!meterShown) select(&plain);
        ASSERT_EQ(insp->History().size(), meterShown ? 1 : 2);
        // The form that held the meter has closed (a shown meter leaves the
        // selection as it goes), then the package goes.
        int changes = 0;
        // Counts the notifications from here to the end of the unload. Freeing the meter and
        // unloading the package must give one between them in either round, not one each.
        const int cookie = insp->SelectionChanged().Add([&] { ++changes; });
        // Has to come before UnloadPackage: afterwards the destructor would be code that is no
        // longer loaded.
        meter.reset();
        ASSERT_TRUE(kx::UnloadPackage(h, &error)) << error.toStdString();
        // The listener refers to a counter local to this round, so it is removed before the round
        // ends.
        insp->SelectionChanged().Remove(cookie);
        // Holds in the second round too, where the selected object was the plain component and not
        // one of the package's: the unload drops the whole selection.
        EXPECT_EQ(insp->GetSelection(), nullptr);
        EXPECT_TRUE(insp->History().isEmpty());
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(window.List()->RowCount(), 0);
    }
}

} // namespace
