// The resource module the generator adds to the active project, compared
// with golden files: a data module with database endpoints in Pascal (its
// unit and form), the same in C++ (source and header), and a plain unit.
#include "skyholdeditors/SkyholdExpertsCreatorsUnit.h"
#include "skyholdeditors/SkyholdExpertsReg.h"

#include "dadovad/Manager.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace SkyholdExpertsCreatorsUnit;
using SkyholdExpertsFeatures::TResourceFileType;
using SkyholdExpertsFeatures::TResourceModuleOptions;
using TOption = TResourceModuleOptions::TResourceOption;

namespace {

// The golden file's text; a missing or different one leaves the actual
// text beside the test's working folder for review.
void expectGolden(const QString& Name, const QString& Actual)
{
    // The folder comes from the environment; when the variable is unset the path is empty, which
    // QDir takes as the working folder.
    const QString folder = qEnvironmentVariable("KX_SKYHOLD_GOLDEN");
    QFile f(QDir(folder).filePath(Name));
    // A file that cannot be opened counts as empty text. Neither file is opened in text mode, so
    // line ends are compared and written exactly as generated.
    const QString golden = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    if (golden != Actual) {
        QFile out(QDir::current().filePath(Name + QStringLiteral(".actual")));
        if (out.open(QIODevice::WriteOnly)) out.write(Actual.toUtf8());
    }
    EXPECT_EQ(Actual, golden) << Name.toStdString();
}

// Projects, created modules and connection definitions are held for the whole process, so each
// test starts with an empty module record and leaves no project open.
class SkyholdModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        DVManager().AddConnectionDef(QStringLiteral("Shop"), QStringLiteral("SQLite"), {}, false);
        kx::clearCreatedModules();
    }
    void TearDown() override
    {
        kx::closeAllProjects();
        kx::clearCreatedModules();
        DVManager().GetConnectionDefs().Clear();
    }
    // Opens a project of the given personality, lets the generator add one resource module to it
    // and returns the record of that module. The project has to be open first, because the module
    // goes to the active one.
    kx::CreatedModule make(const QString& Personality, TResourceFileType Type, bool Tables)
    {
        const IPtr<IOTAProject> project = kx::newProject(dir.filePath(QStringLiteral("Pkg1.oproj")));
        dynamic_cast<TConfigurableProject*>(project.get())->SetPersonality(Personality);
        kx::openProject(project);
        TResourceModuleOptions o;
        o.ResourceName = QStringLiteral("shop api");
        o.ResourceFileType = Type;
        // Get and GetItem are on in each case; the tables add the endpoint option with its
        // connection. "Order Details" brings a name with a blank into the golden files.
        o.ResourceOptions = TResourceModuleOptions::bit(TOption::Get) | TResourceModuleOptions::bit(TOption::GetItem);
        if (Tables) {
            o.ResourceOptions |= TResourceModuleOptions::bit(TOption::DBEndPoints);
            o.ConnectionName = QStringLiteral("Shop");
            o.TableNames = {QStringLiteral("Orders"), QStringLiteral("Order Details")};
        }
        TFleetcoreExpertsModule m;
        m.SetPersonality(Personality);
        m.SetResourceModuleOptions(o);
        EXPECT_TRUE(m.CreateModule());
        const QList<kx::CreatedModule> made = kx::createdModules();
        EXPECT_EQ(made.size(), 1);
        // value(0) answers an empty module when none was made, so a failed creation shows up as
        // failed checks in the caller instead of an access past the end of the list.
        return made.value(0);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SkyholdModuleTest, APascalDataModuleWithDatabaseEndPoints)
{
    const kx::CreatedModule m = make(QStringLiteral("Ornith.Personality"), TResourceFileType::DataModuleFile, true);
    EXPECT_EQ(m.formName, QStringLiteral("ShopapiResource"));
    EXPECT_TRUE(m.hasForm);
    // A Pascal unit holds its interface and implementation in one source, so no separate interface
    // file is expected.
    EXPECT_FALSE(m.hasIntf);
    EXPECT_FALSE(m.ownerFile.isEmpty()) << "added to the active project";
    expectGolden(QStringLiteral("ShopapiResource.pas"), m.implSource);
    expectGolden(QStringLiteral("ShopapiResource.ofm"), m.formText);
}

TEST_F(SkyholdModuleTest, ACppDataModuleWithDatabaseEndPoints)
{
    const kx::CreatedModule m = make(QStringLiteral("Corvane.Personality"), TResourceFileType::DataModuleFile, true);
    // In C++ the interface part is the header, which comes in intfSource and is compared with a
    // golden file of its own.
    EXPECT_TRUE(m.hasIntf);
    expectGolden(QStringLiteral("ShopapiResource.cpp"), m.implSource);
    expectGolden(QStringLiteral("ShopapiResource.h"), m.intfSource);
}

TEST_F(SkyholdModuleTest, APlainPascalUnit)
{
    // A plain unit has no form to hold components, so it is made without tables and just the
    // source is compared.
    const kx::CreatedModule m = make(QStringLiteral("Ornith.Personality"), TResourceFileType::UnitFile, false);
    EXPECT_FALSE(m.hasForm);
    expectGolden(QStringLiteral("ShopapiResourceUnit.pas"), m.implSource);
}

TEST_F(SkyholdModuleTest, APackageProjectWithItsResourceModule)
{
    // One personality with what is expected of its project: whether a module is asked for, whether
    // Linux64 ends up supported, the package extension and the host's project kind.
    struct Case {
        const char* Personality;
        bool Module;
        bool Linux;
        const char* Extension;
        int Kind;
    };
    // The second personality is spelled in mixed case and must still count as Corvane: kind 4,
    // .kpi packages, and no Linux64 although the platform is offered to both.
    for (const Case& c :
         {Case{"Ornith.Personality", true, true, ".ocp", 3}, Case{"corvane.PERSONALITY", false, false, ".kpi", 4}}) {
        SCOPED_TRACE(c.Personality);
        const QString personality = QString::fromLatin1(c.Personality);
        PlatformManager().SetAvailablePlatforms(
            personality, {QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("Linux64")});
        // Emptied on each pass, since the module of the first would otherwise be counted in the
        // second, which expects none.
        kx::clearCreatedModules();
        TFleetcoreExpertsModule m;
        m.SetPersonality(personality);
        TResourceModuleOptions o;
        o.ResourceName = QStringLiteral("shop");
        m.SetResourceModuleOptions(o);
        m.SetFleetcorePackageOptions({c.Module});
        // Personality, options and project kind are all set before CreateProject, which makes the
        // project from them.
        m.SetProjectKind(SkyholdExpertsReg::PackageProjectKind(personality));
        const IPtr<IOTAProject> project = m.CreateProject();
        ASSERT_TRUE(project);
        // The module keeps a record of its project calls as text, so the kind handed to the host
        // can be checked there, for example "ProjectKind 3".
        EXPECT_TRUE(m.ProjectCalls().contains(QStringLiteral("ProjectKind %1").arg(c.Kind)))
            << qPrintable(m.ProjectCalls().join(' '));
        auto* configurable = dynamic_cast<TConfigurableProject*>(project.get());
        ASSERT_TRUE(configurable);
        EXPECT_EQ(kx::hostModuleServices()->GetActiveProject().get(), project.get()) << "the new project is open";
        EXPECT_EQ(configurable->GetPersonality(), personality);
        EXPECT_TRUE(configurable->GetSupported(QStringLiteral("Win64")));
        EXPECT_EQ(configurable->GetSupported(QStringLiteral("Linux64")), c.Linux);
        EXPECT_EQ(configurable->BaseConfiguration()->GetValue(QStringLiteral("RuntimeOnlyPackage")),
                  QStringLiteral("True"));
        // No resource options are set, but rtl is among the packages required in any case and
        // shows the personality's extension.
        EXPECT_TRUE(
            configurable->GetProjectFileList().contains(QStringLiteral("rtl") + QString::fromLatin1(c.Extension)));
        const QList<kx::CreatedModule> made = kx::createdModules();
        ASSERT_EQ(made.size(), c.Module ? 1 : 0);
        if (c.Module) {
            // The module has to name the new project as its owner, not merely exist.
            EXPECT_EQ(made.at(0).ownerFile, project->GetFileName());
        }
        // Closed within the loop, so that the next pass starts without an active project.
        kx::closeAllProjects();
        PlatformManager().SetAvailablePlatforms(personality, {});
    }
}
