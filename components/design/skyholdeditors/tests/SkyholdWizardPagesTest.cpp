// The Skyhold wizards' pages: the feature list and its defaults, the
// package and resource pages' texts and validation, which pages each wizard
// enables, when it may finish and the options handed to the generator.
#include "skyholdeditors/SkyholdExpertsUIUnit.h"

#include "loom/Dialogs.h"

#include <gtest/gtest.h>

using namespace SkyholdExpertsUIUnit;
using TOption = TResourceModuleOptions::TResourceOption;

namespace {

// Clears the dialog script around each test, so that errorsShown sees only the messages of the
// test that calls it.
class SkyholdWizardPagesTest : public ::testing::Test {
protected:
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }

    // Collects the error texts recorded since the script was last cleared; a caller that wants the
    // messages of one step must clear first.
    static QStringList errorsShown()
    {
        QStringList out;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.type == mtError) out << r.text;
        return out;
    }
};

TEST_F(SkyholdWizardPagesTest, TheFeatureListAndItsDefaults)
{
    QStringList names;
    // Two leading blanks mark an entry that belongs to the EndPoints group, so the one list below
    // checks order, names and grouping together.
    for (const TFeatureDescription& d : FeatureDescriptions())
        names << (d.Group == TFeature::EndPoints ? QStringLiteral("  ") : QString()) + d.Name;
    EXPECT_EQ(names, (QStringList{"Sample EndPoints", "  Get", "  GetItem", "  Post", "  PutItem", "  DeleteItem",
                                  "Database EndPoints", "API Documentation"}));

    TFleetcoreExpertsUIModule ui;
    EXPECT_EQ(ui.ResourceFeatures(), DefaultResourceFeatures());
    EXPECT_TRUE(ui.FeatureChecked(TFeature::Get));
    EXPECT_TRUE(ui.FeatureChecked(TFeature::GetItem));
    EXPECT_TRUE(ui.FeatureChecked(TFeature::APIDoc));
    EXPECT_FALSE(ui.FeatureChecked(TFeature::Post));
    EXPECT_FALSE(ui.FeatureChecked(TFeature::DBEndPoints));
    EXPECT_EQ(ui.GetFrameWorkType(), "None");

    // The sample group maps to no option; the others by name.
    const TResourceModuleOptions o = [&] {
        // Starts from the defaults checked above, so Get and GetItem are still ticked. Adding
        // DeleteItem and removing APIDoc leaves exactly the three bits expected below.
        ui.SetFeatureChecked(TFeature::EndPoints, true);
        ui.SetFeatureChecked(TFeature::DeleteItem, true);
        ui.SetFeatureChecked(TFeature::APIDoc, false);
        return ui.ResourceModuleOptions();
    }();
    EXPECT_EQ(o.ResourceOptions, TResourceModuleOptions::bit(TOption::Get)
                                     | TResourceModuleOptions::bit(TOption::GetItem)
                                     | TResourceModuleOptions::bit(TOption::DeleteItem));
}

TEST_F(SkyholdWizardPagesTest, PackageAndResourcePagesTextsAndValidation)
{
    TFleetcoreExpertsUIModule ui;
    TFleetcorePackageFrame& p = ui.PackageFrame();
    // A new package frame stands on the empty package, which needs no further input and is
    // therefore valid and complete from the start.
    EXPECT_FALSE(p.CreateModule());
    EXPECT_TRUE(p.Validate());
    EXPECT_TRUE(p.IsComplete());
    EXPECT_TRUE(p.GetInfo().startsWith("Create an empty package.  An empty package does not register a resource."));
    p.SetCreateModule(true);
    EXPECT_EQ(p.GetInfo(), "Create a package with resource.  A resource extends the REST API of the Skyhold.");

    TFleetcoreResourceFrame& r = ui.ResourceFrame();
    EXPECT_EQ(r.ResourceFileType, TResourceFileType::DataModuleFile);
    EXPECT_TRUE(r.GetInfo().startsWith("Create a resource data module."));
    struct Case {
        QString name;
        bool complete;
    };
    // A name of blanks and tabs counts as missing, while one with blanks around it is accepted.
    for (const Case& c : {Case{"", false}, Case{"   \t", false}, Case{" orders ", true}}) {
        // Without this the error of an earlier case would still be in the record. Both IsComplete
        // and Validate run for each case, yet a bad name must give exactly one message, so only
        // one of the two may report it.
        kx::DialogScript::clear();
        r.EditResourceName = c.name;
        EXPECT_EQ(r.IsComplete(), c.complete) << c.name.toStdString();
        EXPECT_EQ(r.Validate(), c.complete) << c.name.toStdString();
        EXPECT_EQ(errorsShown(), c.complete ? QStringList{} : QStringList{"A resource name is required."});
    }
    r.ResourceFileType = TResourceFileType::UnitFile;
    EXPECT_EQ(r.GetInfo(), "Create a resource unit.  A resource unit is for implementing a resource in code.");

    // The name goes on as typed.
    ui.EnablePages();
    // The last case of the loop left this text in the frame. Blanks are ignored only when deciding
    // whether a name is present, not removed from the value.
    EXPECT_EQ(ui.ResourceModuleOptions().ResourceName, " orders ");
    EXPECT_EQ(ui.ResourceModuleOptions().ResourceFileType, TResourceFileType::UnitFile);
    EXPECT_TRUE(ui.FleetcorePackageOptions().CreateModule);
}

TEST_F(SkyholdWizardPagesTest, AnEmptyPackageFinishesAtOnce)
{
    TFleetcoreExpertsUIModule ui;
    // Called only to bring the package frame into being; the choice in it stays at the empty
    // package.
    ui.PackageFrame();
    EXPECT_FALSE(ui.Pages().Resource);
    EXPECT_FALSE(ui.Pages().Endpoints);
    EXPECT_FALSE(ui.Pages().Database);
    EXPECT_TRUE(ui.WizardCanFinish());
    EXPECT_FALSE(ui.FleetcorePackageOptions().CreateModule);
    // No resource frame: name and file type stay unset.
    EXPECT_TRUE(ui.ResourceModuleOptions().ResourceName.isEmpty());
}

// The resource and endpoints pages go together: on for the module wizard, and on for the package
// wizard if a resource is wanted. The database page needs three things at once, namely a resource,
// the database feature ticked and the data module file type. The third row has the first two but
// is a unit, so its database page stays off.
TEST_F(SkyholdWizardPagesTest, PagesEnabledByTheChoices)
{
    struct Case {
        TWizardKind kind;
        bool withResource;
        bool dbFeature;
        TResourceFileType type;
        bool resource, database;
    };
    const auto DM = TResourceFileType::DataModuleFile, U = TResourceFileType::UnitFile;
    const Case cases[] = {
        {TWizardKind::Package, true, true, DM, true, true},
        {TWizardKind::Package, true, false, DM, true, false},  // "Database EndPoints" unticked
        {TWizardKind::Package, true, true, U, true, false},    // a unit
        {TWizardKind::Package, false, true, DM, false, false}, // an empty package
        {TWizardKind::Module, false, true, DM, true, true},
        {TWizardKind::Module, false, false, DM, true, false},
        {TWizardKind::Module, false, true, U, true, false},
    };
    for (const Case& c : cases) {
        TFleetcoreExpertsUIModule ui(c.kind);
        // Asking a module wizard for its package frame throws, as checked at the end of this test,
        // so withResource has no effect in the module rows.
        if (c.kind == TWizardKind::Package) ui.PackageFrame().SetCreateModule(c.withResource);
        ui.ResourceFrame().ResourceFileType = c.type;
        // Named in each row, so a missing resource name can never be the reason why the wizard
        // cannot finish.
        ui.ResourceFrame().EditResourceName = "orders";
        ui.SetFeatureChecked(TFeature::DBEndPoints, c.dbFeature);
        // Row number for the failure messages. It relies on c being a reference into the array;
        // with a copy the pointer difference would be meaningless.
        const int line = int(&c - cases);
        EXPECT_EQ(ui.Pages().Resource, c.resource) << line;
        EXPECT_EQ(ui.Pages().Endpoints, c.resource) << line;
        EXPECT_EQ(ui.Pages().Database, c.database) << line;
        EXPECT_EQ(ui.Pages().Package, c.kind == TWizardKind::Package) << line;
        // An enabled database page without its frame keeps the wizard from finishing.
        EXPECT_EQ(ui.WizardCanFinish(), !c.database) << line;
    }
    TFleetcoreExpertsUIModule module(TWizardKind::Module);
    EXPECT_THROW(module.PackageFrame(), std::logic_error);
}

// Walks through the three states of an enabled resource page: its frame not made yet, a frame with
// a blank name, and a frame with a real name. Only the last lets the wizard finish.
TEST_F(SkyholdWizardPagesTest, AResourcePageWithoutANameKeepsTheWizardOpen)
{
    TFleetcoreExpertsUIModule ui;
    ui.PackageFrame().SetCreateModule(true);
    ui.EnablePages();
    EXPECT_TRUE(ui.Pages().Resource);
    EXPECT_FALSE(ui.WizardCanFinish()); // no resource frame yet
    ui.ResourceFrame().EditResourceName = "  ";
    EXPECT_FALSE(ui.WizardCanFinish());
    ui.ResourceFrame().EditResourceName = "orders";
    EXPECT_TRUE(ui.WizardCanFinish());
}

} // namespace
