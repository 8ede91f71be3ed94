// A project's unit-test settings in its project file: the loading rules, a
// written setting marking the project modified, a real project file round
// trip checked by xmllint, nodes with unexpected children, and the
// settings of a source and a test project assigned together.
#include "TestWizardsSupport.h"

#include "hostdesign/ProjectStorage.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace UnitTestUtils;

namespace {

// Checks how unit-test settings move between a project's storage node and the objects that read
// them. The node test hands parsed XML straight to ReadSettingsNode and needs no project. The
// fixture tests attach the settings handler to projects and read back, through
// CreateProjectSettings, what setters, AssignTestProjectSettings or direct writes to the node have
// left there. One rule decides the results: a stored test project name makes the project a source
// project, whatever else its node holds.
QDomDocument document(const QString& Xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(Xml));
    return doc;
}

TEST(UnitTestSettingsNode, ASourceProjectLoadsOnlyItsTestProjectName)
{
    const struct {
        const char* xml;
        // The values stand in the order test project, source project, framework, runner. In the
        // first case the framework and runner are in the XML but load empty, because a test
        // project name is present.
        TStoredSettings expected;
    } cases[] = {
        {"<UnitTesting><TestProjectName>/t/T.kpxproj</TestProjectName><TestFramework>KxUnit</TestFramework>"
         "<TestRunner>GUI</TestRunner></UnitTesting>",
         {"/t/T.kpxproj", "", "", ""}},
        {"<UnitTesting><SourceProjectName>/s/S.kpxproj</SourceProjectName><TestFramework>KxUnit</TestFramework>"
         "<TestRunner>GUI</TestRunner></UnitTesting>",
         {"", "/s/S.kpxproj", "KxUnit", "GUI"}},
        // Unexpected children are passed over; the first element of a name counts.
        {"<UnitTesting><Other><TestFramework>inner</TestFramework></Other>text<TestFramework>A</TestFramework>"
         "<TestFramework>B</TestFramework><TestRunner><![CDATA[<x>]]></TestRunner></UnitTesting>",
         {"", "", "A", "<x>"}},
        {"<UnitTesting/>", {}},
    };
    for (const auto& c : cases) {
        const QDomDocument doc = document(QString::fromUtf8(c.xml));
        EXPECT_EQ(ReadSettingsNode(doc.documentElement()), c.expected) << c.xml;
    }
    // A null element stands for a project without the node and must load as empty settings.
    EXPECT_EQ(ReadSettingsNode(QDomElement()), TStoredSettings{});
}

class UnitTestSettingsTest : public ::testing::Test {
protected:
    // Closes the projects of this test even when an assertion has ended it early.
    void TearDown() override
    {
        kx::closeAllProjects();
        twtest::stopUnits();
    }
    QTemporaryDir dir;
};

TEST_F(UnitTestSettingsTest, AProjectWithoutTheNodeLoadsEmptySettingsAndIsNoTestProject)
{
    // The path only names the project; nothing is written to disk in this test.
    const auto project = kx::newProject(dir.filePath("App.kpxproj"));
    twtest::attachSettings(project);
    const auto settings = CreateProjectSettings(project);
    EXPECT_EQ(settings->GetTestFramework(), "");
    EXPECT_EQ(settings->GetSourceProjectName(), "");
    EXPECT_FALSE(IsUnitTestProject(project));
    EXPECT_EQ(GetProjectTestFramework(project), "");
    // A null project is valid input and gives an empty name.
    EXPECT_EQ(GetProjectTestFramework(IPtr<IOTAProject>()), "");
    // A project without the handler is no test project either.
    EXPECT_FALSE(IsUnitTestProject(kx::newProject(dir.filePath("Other.kpxproj"))));
}

TEST_F(UnitTestSettingsTest, EachSetterWritesItsChildAndMarksTheProjectModified)
{
    const auto project = kx::newProject(dir.filePath("Tests.kpxproj"));
    twtest::attachSettings(project);
    const auto storage = Supports<IOTAProjectFileStorage>(KestrixIDEServices());
    const IPtr<IInterface> module(project.get());
    // Looking for the node must not create it; it comes into being with the first setter call.
    EXPECT_TRUE(storage->GetProjectStorageNode(module, sUnitTestingNode).isNull());
    // Attaching the handler must leave the project unmodified, or the check after the first setter
    // would prove nothing.
    ASSERT_FALSE(project->GetModified());
    const auto settings = CreateProjectSettings(project);
    settings->SetTestFramework("KxUnit");
    EXPECT_TRUE(project->GetModified());
    settings->SetTestRunner("Console");
    settings->SetSourceProjectName("/src/App.kpxproj");
    // A QDomElement refers to the shared document, so this same element also shows the write made
    // further down.
    const QDomElement node = storage->GetProjectStorageNode(module, sUnitTestingNode);
    ASSERT_FALSE(node.isNull());
    EXPECT_EQ(node.firstChildElement(sTestFramework).text(), "KxUnit");
    EXPECT_EQ(node.firstChildElement(sTestRunner).text(), "Console");
    EXPECT_TRUE(IsUnitTestProject(project));
    EXPECT_EQ(GetProjectTestFramework(project), "KxUnit");
    // Written again, the child is replaced, not repeated.
    settings->SetTestFramework("KxCppUnit");
    EXPECT_EQ(node.elementsByTagName(sTestFramework).size(), 1);
    // A new settings object is used, so the value must come from the node and not from the object
    // that wrote it.
    EXPECT_EQ(CreateProjectSettings(project)->GetTestFramework(), "KxCppUnit");
}

TEST_F(UnitTestSettingsTest, AssignedSettingsSurviveARealProjectFileRoundTrip)
{
    const auto source = kx::newProject(dir.filePath("App.kpxproj"));
    // The "Test" folder does not exist yet, which matters only when the file is saved.
    const auto test = kx::newProject(dir.filePath("Test/AppTests.kpxproj"));
    twtest::attachSettings(source);
    twtest::attachSettings(test);
    // The test project comes first and the source second; swapping them would turn the roles
    // around.
    AssignTestProjectSettings(test, source, "KxUnit", "GUI");
    QDir().mkpath(dir.filePath("Test"));
    kx::saveProjectFile(source);
    kx::saveProjectFile(test);
    // Both files are checked, since the assignment writes a node into each. The reload checks
    // below run only where xmllint is installed.
    for (const QString& file : {source->GetFileName(), test->GetFileName()}) {
        const auto verdict = twtest::xmllint(file);
        if (!verdict) GTEST_SKIP() << "xmllint is not installed";
        EXPECT_EQ(*verdict, "") << file.toStdString();
    }
    // Loaded as separate projects, so the values below come from the files and not from the
    // projects still in memory.
    const auto loadedSource = kx::loadProjectFile(source->GetFileName());
    const auto loadedTest = kx::loadProjectFile(test->GetFileName());
    const auto s = CreateProjectSettings(loadedSource);
    const auto t = CreateProjectSettings(loadedTest);
    EXPECT_EQ(s->GetTestProjectName(), test->GetFileName());
    EXPECT_EQ(s->GetTestFramework(), ""); // never loaded for a source project
    EXPECT_EQ(t->GetSourceProjectName(), source->GetFileName());
    EXPECT_EQ(t->GetTestFramework(), "KxUnit");
    EXPECT_EQ(t->GetTestRunner(), "GUI");
    // Reading the settings of a freshly loaded project must not mark it modified.
    EXPECT_FALSE(loadedTest->GetModified());
}

TEST_F(UnitTestSettingsTest, AProjectNamingBothItsTestProjectAndAFrameworkIsASourceProject)
{
    const auto project = kx::newProject(dir.filePath("App.kpxproj"));
    twtest::attachSettings(project);
    const auto storage = Supports<IOTAProjectFileStorage>(KestrixIDEServices());
    // The node is filled by hand to get both names into one project, independent of what the
    // setters would do.
    QDomElement node = storage->AddAdditionalNode(IPtr<IInterface>(project.get()), sUnitTestingNode);
    WriteSettingsChild(node, sTestProjectName, "/t/T.kpxproj");
    WriteSettingsChild(node, sTestFramework, "KxUnit");
    // The framework alone would make this a test project; the test project name beside it takes
    // precedence.
    EXPECT_FALSE(IsUnitTestProject(project));
    EXPECT_EQ(CreateProjectSettings(project)->GetTestProjectName(), "/t/T.kpxproj");
}

} // namespace
