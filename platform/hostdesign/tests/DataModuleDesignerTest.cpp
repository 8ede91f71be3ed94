// Loom data modules: the designer the host lists for their form files, a
// module read from its form whatever its class is called, a new empty one,
// an unreadable form refused, the module classes packages add, and a
// module written back with its components under its own class.
#include "hostdesign/DataModuleDesigner.h"

#include "GaugeFixture.h"
#include "hostdesign/PropertyEditors.h"
#include "rtl/Exceptions.h"
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace designtest;

// Reads modules from form text through the installed designer, checks the components that come
// out, and compares the text written back. The fixture installs the classes the forms use before
// the designer, then finds the designer by its extension as a host would. A designer only hands
// out a root; the form's contents are turned into components by Open, so tests open the root
// before asking for its module. The module is an object of a known class that answers to the class
// name in its form.
class DataModuleDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        classes = std::make_unique<GaugeClasses>();
        installed = kx::installDataModuleDesigner();
        designer = Designers()->FindByExtension(QStringLiteral("ofm"));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the reference to the designer goes before its registration, and
        // the component classes go last.
        designer = {};
        installed.reset();
        classes.reset();
    }
    std::unique_ptr<GaugeClasses> classes;
    kx::RegistrationHandle installed;
    IPtr<IComponentDesigner> designer;
};

// The outer class is the form's own, while the gauge inside needs a class that is already known.
// Caption and Position are checked after reading, and again in the text written back.
const char kClientModule[] = "object ClientModule1: TClientModule1\n"
                             "  object Gauge1: TPeGauge\n"
                             "    Caption = 'Orders'\n"
                             "    Position = 7\n"
                             "  end\n"
                             "end\n";

TEST_F(DataModuleDesigner, TheHostListsItAndTakesItAwayWithItsHandle)
{
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->GetName(), QStringLiteral("TDataModuleDesigner"));
    EXPECT_EQ(Designers()->FindByName(QStringLiteral("tdatamoduledesigner")), designer);
    // Installing the designer registers the TDataModule class too, so both must disappear with the
    // one handle.
    EXPECT_EQ(GetClass(QStringLiteral("TDataModule")), DataModuleClass());
    // TearDown resets this handle again, so resetting an empty one has to do nothing.
    installed.reset();
    EXPECT_FALSE(Designers()->FindByExtension(QStringLiteral("ofm")));
    EXPECT_FALSE(GetClass(QStringLiteral("TDataModule")));
}

TEST_F(DataModuleDesigner, AModuleOfItsOwnClassOpensWithItsComponents)
{
    ASSERT_TRUE(designer);
    // Both ways in must give the same module, so the checks after the branch are shared.
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from its file" : "from a stream");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString unit = dir.filePath(QStringLiteral("ClientModuleUnit1.pas"));
        IPtr<IRoot> root;
        if (fromFile) {
            // The designer is given the unit's name and finds the form beside it by changing the
            // extension: ClientModuleUnit1.pas leads to ClientModuleUnit1.ofm.
            QFile form(dir.filePath(QStringLiteral("ClientModuleUnit1.ofm")));
            ASSERT_TRUE(form.open(QIODevice::WriteOnly));
            form.write(kClientModule);
            // Closed first, so that the text is on disk before the designer reads it.
            form.close();
            root = designer->CreateRoot({}, unit, true, {}, {}, {}, {}, {});
        } else {
            // In this pass no form file exists in the directory, so the contents can only come
            // from the stream.
            root = designer->CreateFromStream({}, unit, {}, TDatedStream{kClientModule, -1}, {}, {});
        }
        ASSERT_TRUE(root);
        root->Open();
        TComponent* module = root->GetRootComponent();
        ASSERT_TRUE(module);
        EXPECT_TRUE(dynamic_cast<TDataModule*>(module));
        // A TDataModule that answers to the module's own class, and is
        // written back as one.
        ASSERT_TRUE(ClassOf(*module));
        EXPECT_EQ(ClassOf(*module)->ClassName, QByteArray("TClientModule1"));
        // The name is the form's, but the parent is the data module's class, so the module can
        // still be recognised by its ancestry.
        EXPECT_EQ(ClassOf(*module)->Parent, DataModuleClass());
        EXPECT_TRUE(ObjectBinaryToText(Supports<IInternalRoot>(root)->WriteToStream({}))
                        .startsWith("object ClientModule1: TClientModule1"));
        EXPECT_EQ(module->Name(), QStringLiteral("ClientModule1"));
        ASSERT_EQ(module->ComponentCount(), 1);
        auto* gauge = dynamic_cast<TPeGauge*>(module->Components(0));
        ASSERT_TRUE(gauge);
        EXPECT_EQ(gauge->Caption, QStringLiteral("Orders"));
        EXPECT_EQ(gauge->Position, 7);
        // The root's designer makes components on it and names the designer.
        IPtr<IDesigner> rootDesigner = Supports<IDesigner>(root);
        ASSERT_TRUE(rootDesigner);
        // The new name is the class name without its T, plus a number. The form's Gauge1 does not
        // use up PeGauge1, so the number is 1.
        EXPECT_EQ(rootDesigner->CreateComponent(&gGauge)->Name(), QStringLiteral("PeGauge1"));
        EXPECT_EQ(Supports<IComponentDesignerName>(root)->GetComponentDesignerName(),
                  QStringLiteral("TDataModuleDesigner"));
        root->Close();
    }
}

TEST_F(DataModuleDesigner, ANewModuleIsEmptyAndAMissingFormIsRefused)
{
    ASSERT_TRUE(designer);
    // With false for the existing form nothing is read, so a directory that does not exist does no
    // harm.
    IPtr<IRoot> fresh = designer->CreateRoot({}, QStringLiteral("/nowhere/Unit2.pas"), false,
                                             QStringLiteral("DataModule2"), QStringLiteral("TDataModule"), {}, {}, {});
    fresh->Open();
    ASSERT_TRUE(fresh->GetRootComponent());
    EXPECT_EQ(fresh->GetRootComponent()->Name(), QStringLiteral("DataModule2"));
    EXPECT_EQ(fresh->GetRootComponent()->ComponentCount(), 0);
    // Asked for as TDataModule itself, the module gets that class directly and no class derived
    // from it.
    EXPECT_EQ(ClassOf(*fresh->GetRootComponent()), DataModuleClass());
    fresh->Close();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file already fails in CreateRoot, while the bad contents below pass creation and
    // fail only in Open.
    EXPECT_THROW(designer->CreateRoot({}, dir.filePath(QStringLiteral("Missing.pas")), true, {}, {}, {}, {}, {}),
                 EFOpenError);
    // A form whose component has an unknown class is refused on opening;
    // nothing half-read is kept.
    IPtr<IRoot> bad =
        designer->CreateFromStream({}, dir.filePath(QStringLiteral("Bad.pas")), {},
                                   TDatedStream{"object M: TM\n  object X: TNoSuchClass\n  end\nend\n", -1}, {}, {});
    EXPECT_THROW(bad->Open(), Exception);
    EXPECT_FALSE(bad->GetRootComponent());
}

} // namespace

namespace {

// A package's module class: a module with a property of its own.
class TRoutedModule : public TComponent {
public:
    using TComponent::TComponent;
    qint64 Routes = 0;
    // Hands over each component in the module's list, whatever root is asked for. Writing a form
    // reaches nested components through this call, so the gauge depends on it to be written back.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (TComponent* c : ComponentList()) proc(c);
    }
};

const TPersistentClassInfo& routedModuleClass()
{
    // Built once, on the first call, and kept at one address. That matters because registering,
    // adding and unregistering all name the class by its pointer.
    static const TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TRoutedModule";
        c.Create = [](TComponent* owner) -> TComponent* { return new TRoutedModule(owner); };
        TPropInfo routes;
        routes.Name = "Routes";
        routes.Kind = pkInteger;
        // The cast is unchecked. It holds because this property is listed only in the class info
        // of TRoutedModule.
        routes.Get = [](TPersistent& o) { return QVariant::fromValue(static_cast<TRoutedModule&>(o).Routes); };
        // A value that cannot be converted to a number sets Routes to 0, as QVariant does not
        // throw.
        routes.Set = [](TPersistent& o, const QVariant& v) { static_cast<TRoutedModule&>(o).Routes = v.toLongLong(); };
        c.Properties.push_back(routes);
        return c;
    }();
    return info;
}

// TDataModule has no Routes property, so this form needs a class that has one.
const char kRoutedModule[] = "object RoutedModule1: TRoutedModule1\n"
                             "  Routes = 3\n"
                             "  object Gauge1: TPeGauge\n"
                             "    Caption = 'Orders'\n"
                             "  end\n"
                             "end\n";

QByteArray writtenText(const IPtr<IRoot>& root)
{
    // The root writes the binary form, which is turned into text here. Line ends are reduced to
    // "\n" so that the expected strings can be compared directly.
    return ObjectBinaryToText(Supports<IInternalRoot>(root)->WriteToStream(QString())).replace("\r\n", "\n");
}

} // namespace

TEST_F(DataModuleDesigner, AModuleClassAPackageAddsReadsTheFormsTheDataModuleCannot)
{
    ASSERT_TRUE(designer);
    // Registering the class is not enough to read the form: it is still registered at the end,
    // when opening must throw. Only addDataModuleClass offers it to the designer.
    RegisterClass<TRoutedModule>(&routedModuleClass());
    // Creates and opens a new root on each call, so the second attempt cannot reuse the module
    // read by the first. An exception from Open passes through to the caller.
    const auto open = [&] {
        IPtr<IRoot> root = designer->CreateFromStream({}, QStringLiteral("/nowhere/Routed.pas"), {},
                                                      TDatedStream{kRoutedModule, -1}, {}, {});
        root->Open();
        return root;
    };
    {
        kx::RegistrationHandle added = kx::addDataModuleClass(&routedModuleClass());
        const IPtr<IRoot> root = open();
        auto* module = dynamic_cast<TRoutedModule*>(root->GetRootComponent());
        ASSERT_TRUE(module);
        // The 3 went from the form's text through the Set function of the class info.
        EXPECT_EQ(module->Routes, 3);
        ASSERT_EQ(module->ComponentCount(), 1);
        // Written back under the form's own class, with its component.
        const QByteArray written = writtenText(root);
        EXPECT_TRUE(written.startsWith("object RoutedModule1: TRoutedModule1\n  Routes = 3\n")) << written.constData();
        EXPECT_TRUE(written.contains("  object Gauge1: TPeGauge\n    Caption = 'Orders'\n")) << written.constData();
        // Closed while the class is still added. root is declared after added, so it is also
        // destroyed before it.
        root->Close();
    }
    // Taken away, the class reads the form no more.
    EXPECT_THROW(open(), Exception);
    // Comes after the last attempt to open, so that the failure above is due to the released
    // handle alone.
    UnRegisterClass(&routedModuleClass());
}

TEST_F(DataModuleDesigner, AModuleIsWrittenBackWithItsComponents)
{
    ASSERT_TRUE(designer);
    IPtr<IRoot> root = designer->CreateFromStream({}, QStringLiteral("/nowhere/ClientModuleUnit1.pas"), {},
                                                  TDatedStream{kClientModule, -1}, {}, {});
    root->Open();
    // Taken before Close, while the root still has its module.
    const QByteArray written = writtenText(root);
    EXPECT_TRUE(written.startsWith("object ClientModule1: TClientModule1\n")) << written.constData();
    // The properties return in the form's order, indented two spaces for each level. Only this
    // part is compared, which leaves room for other text around it.
    EXPECT_TRUE(written.contains("  object Gauge1: TPeGauge\n    Caption = 'Orders'\n    Position = 7\n"))
        << written.constData();
    root->Close();
}
