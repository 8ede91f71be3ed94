// The multi-tier server's registrations: the Server Module items and the
// modules they create, the transport filter item editors, the custom
// module, the stand-alone project wizard run page by page, the server
// project kind, and what the host's report lists.
#include "tierserverwizards/DSStandAloneReg.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/HostReport.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "rezaveza/ServerComponents.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A package's lines in the host's report, apart from the gallery categories
// (which another package loaded before may have made).
QStringList withoutCategories(const QStringList& lines, QStringList& categories)
{
    // The conditional picks the list that a line is appended to. Both keep the report's order, and
    // categories is added to, not cleared first.
    QStringList rest;
    for (const QString& line : lines)
        (line.startsWith(QLatin1String("  gallery category: ")) ? categories : rest) << line;
    return rest;
}

using namespace DSStandAloneReg;

// Gives each test a fresh set of registrations and an empty host state. The registries are global
// to the process, so whatever a test leaves behind would show up in the next one.
class TierServerWizardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the host at the temporary directory, where the stand-alone wizard test later
        // expects its project file.
        qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
        // Drops answers left over from before, which would otherwise be given to this test's first
        // dialog.
        kx::DialogScript::clear();
        Register();
    }
    void TearDown() override
    {
        // finalization also drops the server wizard type, which Register does not restore; hence
        // the initialization right after it.
        finalization();
        initialization(); // the package's own initialization stays for the process
        kx::DialogScript::clear();
        // The tests count created modules from zero and ask for the active project, so both have
        // to be cleared.
        kx::clearCreatedModules();
        kx::clearOpenDocModules();
        kx::closeAllProjects();
    }
    // Finds a registered wizard by its id, or gives null. The Server Module ids end in the
    // personality and so are unique, unlike those of the project wizards.
    IPtr<IOTAWizard> wizard(const QString& id)
    {
        for (const IPtr<IOTAWizard>& w : kx::registeredWizards())
            if (w->GetIDString() == id) return w;
        return {};
    }
    QTemporaryDir dir;
};

// Runs the item of each personality and checks what the host was asked to create: one source file
// for Ornith, source and header for Corvane.
TEST_F(TierServerWizardsTest, ServerModuleItemsPerPersonalityCreateTheirModules)
{
    const IPtr<IOTAWizard> pascal = wizard(QStringLiteral("RezaVeza.ServerModule.Ornith.Personality"));
    const IPtr<IOTAWizard> cpp = wizard(QStringLiteral("RezaVeza.ServerModule.Corvane.Personality"));
    // Stops here if either is missing, as both are dereferenced below.
    ASSERT_TRUE(pascal && cpp);
    const auto repo = Supports<IOTARepositoryWizard160>(cpp);
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->GetPage(), QStringLiteral("Kestrix.Corvane.RezaVeza"));
    EXPECT_EQ(repo->GetAuthor(), QStringLiteral("Vantrel"));
    EXPECT_EQ(repo->GetGlyph(), QStringLiteral("SERVERDMICON"));
    EXPECT_EQ(repo->GetState(), 0);
    EXPECT_EQ(repo->GetPlatforms(), (QStringList{QStringLiteral("Win32"), QStringLiteral("Win64")}));
    EXPECT_TRUE(repo->GetFrameworkTypes().isEmpty());
    EXPECT_TRUE(Supports<IOTAFormWizard>(cpp));
    // The page follows the wizard's own personality, so the two items land in different gallery
    // categories.
    EXPECT_EQ(Supports<IOTARepositoryWizard160>(pascal)->GetPage(), QStringLiteral("Kestrix.Ornith.RezaVeza"));

    pascal->Execute();
    ASSERT_EQ(kx::createdModules().size(), 1);
    kx::CreatedModule m = kx::createdModules()[0];
    EXPECT_EQ(m.creatorType, QStringLiteral("Form"));
    EXPECT_EQ(m.ancestor, QStringLiteral("DSServerModule"));
    EXPECT_FALSE(m.showForm);
    EXPECT_TRUE(m.hasForm);
    // NewIntfSource returned null for this personality, so no header was recorded.
    EXPECT_FALSE(m.hasIntf);
    // The host numbers the name it derives from the ancestor. The count runs on across
    // personalities, which is why the Corvane module below is number 2.
    EXPECT_EQ(m.formName, QStringLiteral("DSServerModule1"));
    EXPECT_TRUE(m.implSource.startsWith(QStringLiteral("unit Unit1;\n"))) << qPrintable(m.implSource);
    EXPECT_TRUE(m.implSource.contains(QStringLiteral("  TDSServerModule1 = class(TDSServerModule)\n")))
        << qPrintable(m.implSource);

    cpp->Execute();
    ASSERT_EQ(kx::createdModules().size(), 2);
    // The second entry belongs to the Corvane run; the first is still in the list.
    m = kx::createdModules()[1];
    EXPECT_TRUE(m.hasIntf);
    EXPECT_TRUE(m.implSource.contains(QStringLiteral("TDSServerModule2::TDSServerModule2(TComponent* Owner)\n"
                                                     "    : TDSServerModule(Owner)")))
        << qPrintable(m.implSource);
    EXPECT_TRUE(m.intfSource.contains(QStringLiteral("class TDSServerModule2 : public TDSServerModule\n")))
        << qPrintable(m.intfSource);
}

// Uses the creator without a wizard, since the wizard always passes an ancestor name and would not
// reach the fallback.
TEST_F(TierServerWizardsTest, TheCreatorFillsAnEmptyAncestor)
{
    IPtr<TDSServerModuleCreator> c(
        new TDSServerModuleCreator(QStringLiteral("Ornith.Personality"), QStringLiteral("P"), QString(), {}));
    EXPECT_EQ(c->GetAncestorName(), QStringLiteral("DSServerModule"));
    EXPECT_EQ(c->GetCreatorType(), QStringLiteral("Form"));
    EXPECT_FALSE(c->GetShowForm());
    EXPECT_TRUE(c->GetShowSource());
    EXPECT_EQ(c->Prefix(), QStringLiteral("P"));
    // The personality is tested before any template is fetched, so placeholder identifiers will do
    // here.
    EXPECT_FALSE(c->NewIntfSource(QStringLiteral("U"), QStringLiteral("F"), QStringLiteral("A")));
}

TEST_F(TierServerWizardsTest, FilterItemEditorsAndTheCustomModule)
{
    const TPersistentClass item = TTransportFilterItem::Class();
    // Compares addresses: the registry must return the very record that was registered, not an
    // equal one.
    EXPECT_EQ(GetEditorClass(QStringLiteral("TStrings"), item, QStringLiteral("Properties")),
              &TDSCustomFilterItemProperty::Class);
    EXPECT_EQ(GetEditorClass(QStringLiteral("string"), item, QStringLiteral("FilterId")), &TDSFilterIdProperty::Class);
    EXPECT_EQ(GetCustomModuleClass(TDSServerModule::Class()), &TDataModuleCustomModule);

    TDSTCPServerTransport transport;
    auto* filter = static_cast<TTransportFilterItem*>(transport.Filters.Add());
    // One line for each case of the quoting: plain, with a comma and a blank, and empty.
    filter->Properties.Lines = QStringList{QStringLiteral("Key=one"), QStringLiteral("Mode=a, b"), QString()};
    IPtr<IDesigner> designer(new TRootDesigner(&transport));
    // Made through the registered record, so its creating function is tested as well.
    IPtr<TBasePropertyEditor> e(TDSCustomFilterItemProperty::Class.Create(designer, 1));
    auto* props = dynamic_cast<TDSCustomFilterItemProperty*>(e.get());
    ASSERT_TRUE(props);
    // Binds the editor to the filter's property; until then it has no component to read the list
    // from.
    props->SetPropEntry(0, filter, item->FindProperty("Properties"));
    // The first item needs no quotes, the second gets them for its comma and blank, and the empty
    // one becomes a bare pair of quotes.
    EXPECT_EQ(props->GetValue(), QStringLiteral("Key=one,\"Mode=a, b\",\"\""));
    // Unescaped, the text is A=1,"B=""x""". The comma ends A=1, the next quote opens the second
    // item, each doubled quote yields one, and the last quote closes it, leaving B="x".
    props->SetValue(QStringLiteral("A=1,\"B=\"\"x\"\"\""));
    EXPECT_EQ(filter->Properties.Lines, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=\"x\"")}));
    // The new list alone would not show this; it comes from the Modified call in SetValue.
    EXPECT_TRUE(designer->IsModified());
    // Edited through the host's prompt.
    kx::DialogAnswer a;
    // The scripted answer stands in for the user, so the prompt returns this text without waiting
    // for input.
    a.text = QStringLiteral("C=3");
    kx::DialogScript::push(a);
    props->Edit();
    EXPECT_EQ(filter->Properties.Lines, QStringList{QStringLiteral("C=3")});

    IPtr<TBasePropertyEditor> ids(TDSFilterIdProperty::Class.Create(designer, 1));
    auto* id = dynamic_cast<TDSFilterIdProperty*>(ids.get());
    ASSERT_TRUE(id);
    id->SetPropEntry(0, filter, item->FindProperty("FilterId"));
    const TPropertyAttributes attrs = id->GetAttributes();
    EXPECT_TRUE(attrs.contains(paValueList) && attrs.contains(paMultiSelect) && attrs.contains(paSortList));
    // A third filter shows that the ids are read from the registry at the time of the call. It is
    // taken out again once they are collected, because the registry outlives the test.
    TTransportFilterFactory::RegisterFilter(QStringLiteral("Zipper"));
    QStringList values;
    id->GetValues([&](const QString& v) { values << v; });
    TTransportFilterFactory::UnregisterFilter(QStringLiteral("Zipper"));
    // Registry order and not alphabetical: Compression comes before Cipher, and the filter just
    // added is last.
    EXPECT_EQ(values, (QStringList{QStringLiteral("Compression"), QStringLiteral("Cipher"), QStringLiteral("Zipper")}));
}

// Drives the wizard's real form page by page through a scripted dialog, then compares the recorded
// project calls one by one, order included.
TEST_F(TierServerWizardsTest, TheStandAloneWizardPassesItsAnswersInOrder)
{
    const auto galleryIds = [] {
        QStringList ids;
        for (const auto& w : kx::galleryWizards()) ids << w->GetIDString();
        return ids;
    };
    // Two entries, as both personalities register the project wizard under the same id.
    EXPECT_EQ(galleryIds().count(QStringLiteral("Vantrel.NewRezaVezaStandAloneApp")), 2);
    // Must hold before the next check, which follows the pointer to the parent category.
    ASSERT_TRUE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Corvane.RezaVeza")));
    EXPECT_EQ(
        GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Corvane.RezaVeza"))->GetParent()->GetIDString(),
        QStringLiteral("Kestrix.Corvane.New"));

    kx::DialogAnswer a;
    // Called with the form in place of a user. The fields are found by object name, so renaming
    // one in the form breaks this test.
    a.onForm = [](QWidget* w) {
        auto* form = dynamic_cast<TSimpleWizardForm*>(w);
        // Inside the lambda a failed assertion leaves only the lambda, not the whole test.
        ASSERT_TRUE(form);
        // Win32 is not touched here yet appears in the expected platforms, so it is already chosen
        // when the form opens.
        form->findChild<QCheckBox*>(QStringLiteral("cbWin64"))->setChecked(true);
        form->NextClick();
        form->findChild<QLineEdit*>(QStringLiteral("edHTTPPort"))->setText(QStringLiteral("9090"));
        // Entered only so that the check further down can show that the password is not among the
        // recorded calls.
        form->findChild<QLineEdit*>(QStringLiteral("edKeyPassword"))->setText(QStringLiteral("s3cret"));
        form->findChild<QLineEdit*>(QStringLiteral("edCertFile"))->setText(QStringLiteral("server.pem"));
        form->NextClick();
        form->findChild<QLineEdit*>(QStringLiteral("edTCPPort"))->setText(QStringLiteral("2110"));
        form->FinishClick();
    };
    kx::DialogScript::push(a);
    ExecuteStandAloneWizard(QStringLiteral("Ornith.Personality"));
    const QStringList calls = kx::lastServerProjectCalls();
    // Values not entered above are the wizard's defaults, such as HTTPS port 8081. The first
    // eleven entries match the setters in ExecuteStandAloneWizard; the last two are made after its
    // callback.
    EXPECT_EQ(
        calls,
        (QStringList{QStringLiteral("PlatformTypes Win32,Win64"), QStringLiteral("FrameworkType "),
                     QStringLiteral("Personality Ornith.Personality"), QStringLiteral("ProjectType StandAlone"),
                     QStringLiteral("HTTPPort 9090"), QStringLiteral("HTTPSPort 8081"),
                     QStringLiteral("TCPIPPort 2110"), QStringLiteral("ServerFeatures TCPProtocol,ServerMethodClass"),
                     QStringLiteral("SelectedClassName TComponent"), QStringLiteral("CertFileInfo server.pem;;"),
                     QStringLiteral("ProjectLocation "), QStringLiteral("CreateProject Ornith.Personality"),
                     QStringLiteral("CreateModules")}));
    EXPECT_FALSE(calls.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    ASSERT_TRUE(modules->GetActiveProject());
    // The name is the host's own choice, as the wizard was given no project location; the
    // directory is the one set in SetUp.
    EXPECT_EQ(modules->GetActiveProject()->GetFileName(), dir.filePath(QStringLiteral("Project1.oproj")));

    // Cancelled: nothing passed on.
    kx::DialogAnswer cancel;
    cancel.result = mrCancel;
    kx::DialogScript::push(cancel);
    // The project from the first run has to go, or the check below would find it and fail.
    kx::closeAllProjects();
    ExecuteStandAloneWizard(QStringLiteral("Ornith.Personality"));
    EXPECT_FALSE(modules->GetActiveProject());
}

// Calls finalization in the middle of a test to see that every kind of registration goes with it,
// not just the wizards.
TEST_F(TierServerWizardsTest, UnregisteringLeavesNoWizardCategoryOrServerKind)
{
    EXPECT_TRUE(SupportedWizardTypes().contains(1));
    const int before = kx::registeredWizards().size();
    finalization();
    // Four fewer: a project wizard and a Server Module item for each of the two personalities.
    EXPECT_EQ(kx::registeredWizards().size(), before - 4);
    EXPECT_FALSE(SupportedWizardTypes().contains(1));
    // The gallery category disappears along with the wizards that needed it.
    EXPECT_FALSE(GalleryCategoryManager()->FindCategory(QStringLiteral("Kestrix.Ornith.RezaVeza")));
    EXPECT_EQ(GetCustomModuleClass(TDSServerModule::Class()), nullptr);
    Register(); // TearDown's finalization again
}

// Stands outside the fixture because it looks at a separate run of the host, which loads the
// package by itself, and not at this process's registries.
TEST(TierServerWizardsPackage, TheHostLoadsItAndReportsItsRegistrations)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    // Without a finished run and a zero exit code the report would be incomplete, and the
    // comparison below would only mislead.
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    QStringList categories;
    // The order is that of the code: the wizard type from initialization comes first, then the
    // entries as Register adds them.
    EXPECT_EQ(
        withoutCategories(r.packageLines(QStringLiteral("tierserverwizards")), categories),
        (QStringList{
            QStringLiteral("  server wizard type: 1"), QStringLiteral("  wizard: Vantrel.NewRezaVezaStandAloneApp"),
            QStringLiteral("  wizard: Vantrel.NewRezaVezaStandAloneApp"),
            QStringLiteral("  property editor: TStrings TTransportFilterItem.Properties: TDSCustomFilterItemProperty"),
            QStringLiteral("  property editor: string TTransportFilterItem.FilterId: TDSFilterIdProperty"),
            QStringLiteral("  custom module: TDSServerModule: TDataModuleCustomModule"),
            QStringLiteral("  wizard: RezaVeza.ServerModule.Ornith.Personality"),
            QStringLiteral("  wizard: RezaVeza.ServerModule.Corvane.Personality")}));
    // The categories it needs, made here or by a package loaded before.
    for (const QString& c : categories)
        EXPECT_TRUE(c.startsWith(QLatin1String("  gallery category: Kestrix.Ornith."))
                    || c.startsWith(QLatin1String("  gallery category: Kestrix.Corvane.")))
            << qPrintable(c);
    // The package must not be named in the host's error output either, even when all of its
    // registrations are listed.
    EXPECT_FALSE(r.err.contains(QStringLiteral("tierserverwizards"))) << qPrintable(r.err);
}

} // namespace
