// The ZUV framework of the Pascal personality: the start-up steps leave
// one framework and one designer however often they run, the component
// creator answers for the ZUV class group, a new component's uses clause
// comes from the ZUV designer with the class group put back also when the
// designer raises, and the wizard callback's selection manager is filled
// once.
#include "ornithmdforms/OrnithZuvFramework.h"
#include "ornithmdforms/ZuvIDECmd.h"

#include "mdformdesigner/ZuvFormDesigner.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/FrameworkServices.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/FormCreators.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <gtest/gtest.h>

#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"

using namespace OrnithZuvFramework;

namespace {

// The class the commands' registration groups with the ZUV classes (the
// inherited-form template): every list of the group holds it.
const QString kTemplateClass = QStringLiteral("TNewZuvInheritedProjectModule");

IPtr<IFrameworkComponentCreator> zuvCreator()
{
    const auto creators = FrameworkComponentCreators(QStringLiteral("ZUV"), sOrnithPersonality);
    return creators.isEmpty() ? IPtr<IFrameworkComponentCreator>() : creators.first();
}

class OrnithZuvFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { ZuvIDECmd::IDERegister(); }
    void TearDown() override { ZuvIDECmd::finalization(); }
};

TEST_F(OrnithZuvFrameworkTest, StartUpStepsLeaveOneFrameworkAndOneDesigner)
{
    RegisterFrameworkAndDesigner();
    RegisterFrameworkAndDesigner();
    ASSERT_TRUE(FrameworkServices()->IsFrameworkKnown(QStringLiteral("ZUV"), sOrnithPersonality));
    EXPECT_EQ(FrameworkServices()->GetFramework(QStringLiteral("ZUV"), sOrnithPersonality)->GetDisplayName(),
              QStringLiteral("Multi-Device"));
    EXPECT_EQ(ZuvFormDesigner::DesignerStarts(), 1);
    EXPECT_EQ(TopLevelsHandlers().size(), 1);
    EXPECT_EQ(Designers()->FindByExtension(QStringLiteral("zuv")), ZuvFormDesigner::Designer());
    // A framework the host already knows stays the one it knows.
    kx::registerFramework(QStringLiteral("ZUV"), sOrnithPersonality, QStringLiteral("Known"),
                          {QStringLiteral("Win32")});
    EnsureZuvFramework();
    EXPECT_EQ(FrameworkServices()->GetFramework(QStringLiteral("ZUV"), sOrnithPersonality)->GetDisplayName(),
              QStringLiteral("Known"));
}

TEST_F(OrnithZuvFrameworkTest, ComponentCreatorOfTheZuvClassGroup)
{
    const IPtr<IFrameworkComponentCreator> creator = zuvCreator();
    ASSERT_TRUE(creator);
    EXPECT_EQ(FrameworkComponentCreators(QStringLiteral("ZUV"), sOrnithPersonality).size(), 1);
    EXPECT_EQ(creator->GetCaption(), QStringLiteral("&VozaRurevo for %1").arg(OrnithDisplayName));
    EXPECT_EQ(creator->GetComponentsCallbackId(), OrnithZuvComponentsCallbackID);
    EXPECT_EQ(creator->GetPersonality(), QStringLiteral("Ornith.Personality"));
    EXPECT_EQ(creator->GetPackageExtension(), QStringLiteral(".opk"));
    EXPECT_EQ(creator->GetPlatform(), QStringLiteral("WIN"));
    // Only classes of the ZUV group are listed, never Loom's.
    kx::registerComponentClass({QStringLiteral("TZuvDial"), QStringLiteral("ZUV.Dials"), QStringLiteral("TZuvObject")});
    kx::registerComponentClass({QStringLiteral("TLoomDial"), QStringLiteral("Loom.Dials"), QStringLiteral("TControl")});
    QStringList list;
    creator->GetRegisteredComponents(list);
    EXPECT_EQ(list, (QStringList{kTemplateClass, QStringLiteral("TZuvDial")}));
    EXPECT_EQ(creator->GetUnitFromComponent(QStringLiteral("TZuvDial")), QStringLiteral("ZUV.Dials"));
    EXPECT_EQ(creator->GetUnitFromComponent(QStringLiteral("TLoomDial")), QString());

    // The wizard callback's selection manager lists them, filled once.
    IDERegister();
    auto callback = Supports<ISelectionManagerWizardCallback>(FindWizardCallback(OrnithZuvComponentsCallbackID));
    ASSERT_TRUE(callback);
    const IPtr<ISelectionManager> manager = callback->CreateSelectionManager();
    manager->Initialize();
    EXPECT_EQ(manager->Items(), (QStringList{kTemplateClass, QStringLiteral("TZuvDial")}));
    kx::registerComponentClass({QStringLiteral("TZuvKnob"), QStringLiteral("ZUV.Dials"), QStringLiteral("TZuvObject")});
    manager->Initialize();
    EXPECT_EQ(manager->Items(), (QStringList{kTemplateClass, QStringLiteral("TZuvDial")}));
    kx::unregisterComponentClass(QStringLiteral("TZuvKnob"), QStringLiteral("TZuvObject"));
    kx::unregisterComponentClass(QStringLiteral("TZuvDial"), QStringLiteral("TZuvObject"));
    kx::unregisterComponentClass(QStringLiteral("TLoomDial"), QStringLiteral("TControl"));
    finalization();
    initialization();
    EXPECT_EQ(FindWizardCallback(OrnithZuvComponentsCallbackID), nullptr);
}

// A Loom component in the base group, for the palette.
const TPersistentClassInfo kLoomPanelClass = [] {
    TPersistentClassInfo c;
    c.ClassName = "TLoomPanel";
    c.Create = [](TComponent* owner) { return new TComponent(owner); };
    return c;
}();

TEST_F(OrnithZuvFrameworkTest, ComponentsFromThePaletteRegistrations)
{
    RegisterFrameworkAndDesigner();
    const IPtr<IFrameworkComponentCreator> creator = zuvCreator();
    ASSERT_TRUE(creator);
    // The palette as the IDE has it.
    kx::RegistrationHandle hook = kx::installDesignRegistry();
    kx::RegistrationHandle zuvPage = kx::addComponents(
        QStringLiteral("Shapes"), {{Zuv::FindZuvClass(QStringLiteral("TRectangle")), &typeid(Zuv::TRectangle)},
                                   {Zuv::FindZuvClass(QStringLiteral("TText")), &typeid(Zuv::TText)}});
    kx::RegistrationHandle loomPage =
        kx::addComponents(QStringLiteral("Standard"), {{&kLoomPanelClass, &typeid(TComponent)}});
    QStringList list;
    creator->GetRegisteredComponents(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("TRectangle"), QStringLiteral("TText"), kTemplateClass}));
    // The unit the ZUV designer names first.
    EXPECT_EQ(creator->GetUnitFromComponent(QStringLiteral("TRectangle")), QStringLiteral("ZUV.Objects"));
    EXPECT_EQ(creator->GetUnitFromComponent(QStringLiteral("TLoomPanel")), QString());
    // Loom's classes are the base group's, "TControl".
    QStringList loom;
    GetRegisteredComponentsUtil(loom, {QStringLiteral("TControl")});
    EXPECT_EQ(loom, QStringList{QStringLiteral("TLoomPanel")});
    // Gone with their registrations.
    zuvPage.reset();
    loomPage.reset();
    list.clear();
    creator->GetRegisteredComponents(list);
    EXPECT_EQ(list, QStringList{kTemplateClass});
}

// A designer of "zuv" files that raises when asked for units.
class RaisingDesigner : public TComponentDesigner {
public:
    RaisingDesigner() : TComponentDesigner(QStringLiteral("TZuvFormDesigner"), {}) {}
    QString GetExtension() override { return QStringLiteral("zuv"); }
    TPersistentClass GetActiveClassGroup(const IPtr<IInterface>&) override { return Zuv::ZuvObjectClass(); }
    void GetUnitNames(const QString&, const std::function<void(const QString&)>& add) override
    {
        add(QStringLiteral("ZUV.First"));
        throw Exception(QStringLiteral("designer failed"));
    }
};

TEST_F(OrnithZuvFrameworkTest, NewComponentUnitsComeFromTheZuvDesigner)
{
    TOrnithZuvComponentSourceCreator source(QStringLiteral("TRectangle"), QStringLiteral("TRoundBox"),
                                            QStringLiteral("Samples"), QStringLiteral("/p/RoundBox.pas"));
    ASSERT_EQ(ActiveClassGroup(), nullptr);
    QStringList units{QStringLiteral("System.Classes")};
    source.GetUnits(units);
    EXPECT_EQ(units, (QStringList{QStringLiteral("System.Classes"), QStringLiteral("ZUV.Objects"),
                                  QStringLiteral("ZUV.Controls"), QStringLiteral("ZUV.Types")}));
    EXPECT_EQ(ActiveClassGroup(), nullptr);
    EXPECT_EQ(source.FillingList(), nullptr);
    const QString text = source.NewImplSource(QString(), QString(), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("unit RoundBox;\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("uses\n  System.SysUtils, System.Classes, ZUV.Objects, ZUV.Controls, ZUV.Types;\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  TRoundBox = class(TRectangle)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("RegisterComponents('Samples', [TRoundBox]);")));

    // The designer raises: the group before is active again, the list forgotten.
    const IPtr<IComponentDesigner> zuv = Designers()->FindByExtension(QStringLiteral("zuv"));
    Designers()->Add(IPtr<IComponentDesigner>(new RaisingDesigner));
    units.clear();
    EXPECT_THROW(source.GetUnits(units), Exception);
    EXPECT_EQ(units, QStringList{QStringLiteral("ZUV.First")});
    EXPECT_EQ(ActiveClassGroup(), nullptr);
    EXPECT_EQ(source.FillingList(), nullptr);
    Designers()->Add(zuv);
    // Without a designer of "zuv" files nothing is added.
    Designers()->Remove(zuv);
    units.clear();
    source.GetUnits(units);
    EXPECT_TRUE(units.isEmpty());
    Designers()->Add(zuv);
}

TEST_F(OrnithZuvFrameworkTest, CreateComponentWrapsTheSourceCreator)
{
    const IPtr<IInterface> module =
        zuvCreator()->CreateComponent(QStringLiteral("TLayout"), QStringLiteral("TPanelBox"), QStringLiteral("Samples"),
                                      QStringLiteral("/p/PanelBox.pas"));
    auto source = Supports<ISourceCreator>(module);
    ASSERT_TRUE(source);
    auto* creator = dynamic_cast<TOrnithZuvComponentSourceCreator*>(source->GetCreator().get());
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->GetAncestorName(), QStringLiteral("TLayout"));
    EXPECT_EQ(creator->GetImplFileName(), QStringLiteral("/p/PanelBox.pas"));
}

} // namespace
