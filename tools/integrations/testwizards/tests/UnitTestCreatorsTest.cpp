// The creators: the project creator's answers, the project source and the
// make source (a golden file, xmllint), the test-case parameters with the
// "TestClasses" collection of C++ units, the registration text, and a
// test project created step by step through the host's project creation.
#include "TestWizardsSupport.h"

#include "testwizards/CppParser.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"
#include "ornithhostcore/ModuleSources.h"
#include "ornithhostcore/ProjectTraits.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace UnitTestCreators;

namespace {

// Checks what the creators hand to the host, first by calling their getters directly and later by
// letting CreateUnitTestProject run the whole sequence against recording traits. Frameworks come
// by name from the shared manager, and a failed call throws through UTCheck before a creator can
// be built on its result. The source and parameter tests only read generated text and values. The
// project creation tests must first start the personality services and register a personality with
// its creation trait, because creation is routed through that trait; they drop these registrations
// at their end, before the fixture closes the projects.
IPtr<IUnitTestFramework> framework(const QString& Name)
{
    IPtr<IUnitTestFramework> f;
    UTCheck(UnitTestUtils::UnitTestManager()->FindFramework(Name, f), "FindFramework");
    return f;
}

// The test file's extension follows the framework: KxUnit gives TestShapes.pas, any other name
// TestShapes.cpp. The paths are plain text and no test creates them; the Pascal test relies on
// ShapeTests.kpxproj not being open.
IPtr<IUnitTestProperties> properties(const QString& Framework, const QString& Unit)
{
    IPtr<IUnitTestProperties> p;
    UTCheck(UnitTestUtils::UnitTestManager()->CreateTestProperties(p), "CreateTestProperties");
    p->Set_TestFramework(Framework);
    p->Set_FileName("/work/Test/TestShapes" + QString(Framework == "KxUnit" ? ".pas" : ".cpp"));
    p->Set_UnitUnderTest(Unit);
    p->Set_TestProject("/work/Test/ShapeTests.kpxproj");
    return p;
}

class UnitTestCreatorsTest : public ::testing::Test {
protected:
    // Runs even after a fatal assertion, so open projects and the engine do not carry over into
    // the next test.
    void TearDown() override
    {
        kx::closeAllProjects();
        twtest::stopUnits();
    }
    // A new folder for each test, removed when the fixture is destroyed, which is after TearDown
    // has closed the projects in it.
    QTemporaryDir dir;
};

TEST_F(UnitTestCreatorsTest, TheProjectCreatorsAnswers)
{
    // One GUI creator for KxUnit and one console creator for KxCppUnit, so that the answers that
    // differ can be compared side by side.
    TUnitTestProjectCreator pas("/w/T.kpxproj", framework("KxUnit"), "GUI");
    TUnitTestProjectCreator cpp("/w/C.kpxproj", framework("KxCppUnit"), "Console");
    EXPECT_FALSE(pas.GetExisting());
    EXPECT_FALSE(pas.GetUnnamed());
    EXPECT_EQ(pas.GetFileSystem(), "");
    EXPECT_EQ(pas.GetFileName(), "/w/T.kpxproj");
    EXPECT_EQ(pas.GetProjectFileName(), "/w/T.kpxproj");
    EXPECT_FALSE(pas.GetShowSource());
    EXPECT_TRUE(cpp.GetShowSource());
    EXPECT_EQ(cpp.GetPersonality(), "Corvane.Personality");
    EXPECT_EQ(pas.GetFrameworkType(), "Loom");
    EXPECT_EQ(pas.GetAppType(), 2);
    EXPECT_EQ(pas.GetSupportedPlatforms(), (QStringList{"Win32", "Win64", "OSX32"}));
    EXPECT_EQ(pas.PreferredPlatform(), "Win32");
    EXPECT_FALSE(pas.GetIncludeInProject());
    EXPECT_EQ(pas.GetLanguage(), "");
    const auto params = pas.SourceParams();
    // The names are compared as a list, so a parameter that is added, dropped or moved fails the
    // test, not just a wrong value.
    QStringList names;
    for (const auto& v : params.Values) names << v.first;
    EXPECT_EQ(names, (QStringList{"ProjectName", "ProjectType", "TestRunner", "TestFramework"}));
    // The project name is the file's base name: "/w/T.kpxproj" gives "T".
    EXPECT_EQ(params.Value("ProjectName"), "T");
    EXPECT_EQ(params.Value("ProjectType"), ""); // always there, always empty
    EXPECT_EQ(params.Value("TestFramework"), "KxUnit");
}

TEST(UnitTestFiles, TextsBecomeTheHostsStringFilesAndEmptyTextsNone)
{
    const QString text = QStringLiteral("unit TestCase1;\n\ninterface\n");
    IPtr<IOTAFile> file = UnitTestCreators::StringToIOTAFile(text);
    ASSERT_TRUE(file);
    EXPECT_NE(dynamic_cast<TStringFile*>(file.get()), nullptr);
    EXPECT_EQ(file->GetSource(), text);
    // The text has no file behind it, so its age is an invalid date rather than the current time.
    EXPECT_FALSE(file->GetAge().isValid());
    // The one file interface the host's module creation asks for.
    IPtr<IInterface> plain(file.get());
    EXPECT_TRUE(Supports<IOTAFile>(plain));
    // Callers must be ready for a null file here: an empty text does not become an empty source.
    EXPECT_FALSE(UnitTestCreators::StringToIOTAFile(QString()));
}

TEST_F(UnitTestCreatorsTest, TheProjectSourceComesFromTheFrameworksTemplate)
{
    // The name in the program line is taken from the file name, so "/w/ShapeTests.kpxproj" must
    // give "program ShapeTests;".
    TUnitTestProjectCreator pas("/w/ShapeTests.kpxproj", framework("KxUnit"), "GUI");
    const QString source = pas.GetSource();
    EXPECT_TRUE(source.startsWith("program ShapeTests;\n")) << source.toStdString();
    // Both the runner and the framework name are filled into the template's run call.
    EXPECT_TRUE(source.contains("KxUnit.Runner.Run('GUI', 'KxUnit');")) << source.toStdString();
    // Asking by project name must give the same text as GetSource, whichever of the two the host
    // calls.
    EXPECT_EQ(pas.NewProjectSource("ShapeTests"), source);
}

TEST_F(UnitTestCreatorsTest, TheMakeSourceIsTheFixedDocument)
{
    TUnitTestProjectCreator pas("/w/T.kpxproj", framework("KxUnit"), "GUI");
    const QString xml = pas.GetMakeSource();
    twtest::expectGolden("makesource.xml", xml);
    // The checker works on a file, so the text is written out to the test's own folder first.
    const QString file = dir.filePath("makesource.xml");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    // Closing flushes the buffered text; without it xmllint could read a file that is cut short.
    f.close();
    // No value means the tool could not be run, while an empty string means it had no complaint.
    // The golden comparison above has already been made by the time the test is skipped.
    const auto verdict = twtest::xmllint(file);
    if (!verdict) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(*verdict, "");
}

TEST_F(UnitTestCreatorsTest, CppTestCasesCarryTheCheckedClassesAndMethods)
{
    const QString unitFile = twtest::fixture("shapes.h");
    const auto unit = CppParser::GetCppUnitParser()->ParseUnit(unitFile);
    IPtr<IClassDeclCollection> classes;
    // Fatal on failure, since the items are fetched from this collection right below.
    ASSERT_EQ(unit->Get_Classes(classes), S_OK);
    // Uncheck Point, and the second overload of grow.
    IPtr<IClassDecl> shape, point;
    classes->Get_Item(0, shape);
    classes->Get_Item(1, point);
    // The check mark sits on the declaration object itself, which the collection shares with the
    // creator, so no list has to be rebuilt to leave Point out.
    Supports<ITestableCodeObject>(point)->Set_Enabled(false);
    IPtr<IMethodDeclCollection> methods;
    shape->Get_Methods(methods);
    IPtr<IMethodDecl> grow2;
    // Indexes follow the order of declaration: 0 is the constructor, 1 the destructor, 2 area, 3
    // grow(int step) and 4 the second grow. Reordering the methods in shapes.h would uncheck a
    // different one.
    methods->Get_Item(4, grow2);
    Supports<ITestableCodeObject>(grow2)->Set_Enabled(false);

    // Built only after the marks are set, so the test does not depend on when the creator reads
    // them.
    TUnitTestModuleCreator creator(properties("KxCppUnit", unitFile), classes);
    const auto params = creator.TestCaseParams("TestShapes");
    QStringList names;
    for (const auto& v : params.Values) names << v.first;
    EXPECT_EQ(names, (QStringList{"GenerateHeaderComment", "DefaultExtension", "FileName", "TestFramework",
                                  "OutputPersonality", "TestProject", "UnitUnderTest", "NameOfUnitUnderTest",
                                  "TestCaseBaseClass", "TestCasePrefix", "TestCaseSuffix", "UnitName", "Namespace",
                                  "RegisterCode"}));
    // The unit is given with its full path, and only the file name is passed on under this name.
    EXPECT_EQ(params.Value("NameOfUnitUnderTest"), "shapes.h");
    EXPECT_EQ(params.Value("GenerateHeaderComment"), "true");
    EXPECT_EQ(params.Value("Namespace"), "TestShapes");
    ASSERT_EQ(params.CollectionName, "TestClasses");
    // Shape and Top are checked (Hidden starts unchecked, Point was unchecked).
    ASSERT_EQ(params.Collection.size(), 2u);
    const TExpertValueSet& first = params.Collection[0];
    EXPECT_EQ(first.Values, (QList<QPair<QString, QString>>{{"Name", "Shape"}}));
    ASSERT_EQ(first.Collections.size(), 1u);
    EXPECT_EQ(first.Collections[0].first, "Methods");
    // Each method is flattened to one line of name=value cells, so a missing Overload cell shows
    // up as clearly as a wrong one.
    QStringList rows;
    for (const auto& m : first.Collections[0].second) {
        QStringList cells;
        for (const auto& v : m.Values) cells << v.first + "=" + v.second;
        rows << cells.join(" ");
    }
    // Overload numbers count unchecked overloads too: the second grow is left out, yet the third
    // keeps 3, so a test method's name does not change with the check marks. Reset and reset
    // differ in case and are therefore not overloads of each other. The constructor and destructor
    // have no return type, and their signatures keep a leading blank.
    EXPECT_EQ(rows, (QStringList{"Name=Shape Signature= Shape()", "Name=~Shape Signature= ~Shape()",
                                 "Name=area Signature=double area() const",
                                 "Name=grow Signature=void grow(int step) Overload=1",
                                 "Name=grow Signature=void grow(int step, double factor) Overload=3",
                                 "Name=Reset Signature=void Reset()", "Name=reset Signature=void reset()",
                                 "Name=name Signature=std::string name() const"}));
    // One line for each checked class, joined by a line break and two blanks, with nothing after
    // the last one.
    EXPECT_EQ(params.Value("RegisterCode"), "KXCPPUNIT_REGISTER(TestShape);\n  KXCPPUNIT_REGISTER(TestTop);");

    const QString text = creator.NewImplSourceAsString("TestShapes");
    EXPECT_TRUE(text.contains("class TestShape : public kxcppunit::TestCase {\n")) << text.toStdString();
    // The test method's name is the prefix, the method name and the overload number: Test + grow +
    // 3. A method without overloads, such as area, gets no number.
    EXPECT_TRUE(text.contains("    void Testgrow3(); // void grow(int step, double factor)\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("    void Testarea(); // double area() const\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("TestPoint")) << text.toStdString();
}

TEST_F(UnitTestCreatorsTest, PascalTestCasesHaveNoClassCollection)
{
    // A null class collection is valid input for a Pascal unit and must lead to empty values, not
    // to a failure.
    TUnitTestModuleCreator creator(properties("KxUnit", "/work/Shapes.pas"), IPtr<IClassDeclCollection>());
    const auto params = creator.TestCaseParams("TestShapes");
    EXPECT_EQ(params.CollectionName, "");
    EXPECT_EQ(params.Value("RegisterCode"), "");
    EXPECT_EQ(creator.GetCreatorType(), "Unit");
    EXPECT_TRUE(creator.GetUnnamed());
    // The file name set in the properties is passed on unchanged, even though the creator calls
    // its module unnamed.
    EXPECT_EQ(creator.GetImplFileName(), "/work/Test/TestShapes.pas");
    EXPECT_EQ(creator.GetAncestorName(), "");
    EXPECT_FALSE(creator.GetOwner()); // the test project is not open
    const QString text = creator.NewImplSourceAsString("TestShapes");
    EXPECT_TRUE(text.startsWith("unit TestShapes;\n{\n  Test cases of Shapes.pas, written for KxUnit.\n}\n"))
        << text.toStdString();
}

// ---- a project made step by step --------------------------------------------------------

// The personality's project creation as the host's personalities offer it:
// an in-memory project of the creator's file name.
class TCreationTrait : public TInterfacedObject, public IProjectCreationTrait {
public:
    KX_INTERFACES(IProjectCreationTrait)
    IPtr<IInterface> NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType) override
    {
        // Recorded before the project is made, so the tests can check which type was asked for.
        types << ProjectType;
        const auto project = kx::newProject(Supports<IOTAProjectCreator>(Creator)->GetFileName());
        // Without the settings handler the new project could not be recognised as a test project
        // later.
        twtest::attachSettings(project);
        return IPtr<IInterface>(project.get());
    }
    IPtr<IInterface> OpenProject(const QString&, const TProjectDocument&, const QString&, const QString&) override
    {
        return {};
    }
    QStringList types;
};

// Does nothing to the module but keep it, so a test can check that initialization ran once and on
// the right project.
class TInitTrait : public TInterfacedObject, public IOTAProjectInitializationTrait {
public:
    KX_INTERFACES(IOTAProjectInitializationTrait)
    void InitializeProject(const IPtr<IInterface>& Module) override { modules << Module; }
    QList<IPtr<IInterface>> modules;
};

TEST_F(UnitTestCreatorsTest, ATestProjectStepByStep)
{
    InitPersonalityServices();
    // The test keeps its own references to both traits, since it reads their records after the
    // host has used them.
    IPtr<TCreationTrait> creation(new TCreationTrait);
    IPtr<TInitTrait> init(new TInitTrait);
    kx::RegistrationList regs;
    regs << kx::addPersonality("Ornith.Personality")
         << kx::addPersonalityTrait("Ornith.Personality", IProjectCreationTrait::IID, IPtr<IInterface>(creation.get()))
         << kx::addPersonalityTrait("Ornith.Personality", IOTAProjectInitializationTrait::IID,
                                    IPtr<IInterface>(init.get()));
    const auto source = kx::newProject(dir.filePath("App.kpxproj"));
    twtest::attachSettings(source);
    kx::openProject(source);

    // Neither "deep" nor "Test" exists yet, so the creation has to make the whole path.
    const QString location = dir.filePath("deep/Test");
    const auto project = CreateUnitTestProject(source, "AppTests", location, true, framework("KxUnit"), "GUI");
    ASSERT_TRUE(project);
    EXPECT_TRUE(QFileInfo(location).isDir());
    EXPECT_EQ(project->GetFileName(), location + "/AppTests.kpxproj");
    // The type asked for is "Console" although the runner is "GUI"; the runner shows in the
    // options checked below instead.
    EXPECT_EQ(creation->types, QStringList{"Console"});
    ASSERT_EQ(init->modules.size(), 1);
    // Compared as interface pointers, which proves that it is the very project returned and not
    // another one of the same name.
    EXPECT_EQ(init->modules[0].get(), static_cast<IInterface*>(project.get()));
    const IPtr<IInterface> p(project.get());
    const QString base = fnRootDir() + "/source/kxunit/";
    // The unit path was empty, so it starts with a separator before the first folder. A GUI runner
    // adds its own folder after the common sources.
    EXPECT_EQ(UnitTestUtils::ProjectOption(p, "UnitDir"), ";" + base + "src;" + base + "runners/gui");
    EXPECT_EQ(UnitTestUtils::ProjectOption(p, "Defines"), "GUI_TESTRUNNER");
    EXPECT_EQ(UnitTestUtils::ProjectOption(p, "PQC_DcuOutput"), ".");
    const auto parameters = Supports<IOTADebuggerParameters>(Supports<ICustomProject>(project)->GetOptions());
    EXPECT_EQ(parameters->GetHostApplication(), base + "bin/kxunitgui");
    EXPECT_EQ(Supports<ICustomProject>(project)->GetFrameworkType(), "None");
    EXPECT_TRUE(UnitTestUtils::IsUnitTestProject(project));
    const auto settings = UnitTestUtils::CreateProjectSettings(project);
    // The link is stored on both sides: the test project names its source here, and the source
    // names its test project below.
    EXPECT_EQ(settings->GetSourceProjectName(), source->GetFileName());
    EXPECT_EQ(settings->GetTestRunner(), "GUI");
    EXPECT_EQ(UnitTestUtils::CreateProjectSettings(source)->GetTestProjectName(), project->GetFileName());

    // A second project of the name: refused, naming it.
    QFile(location + "/Again.kpxproj").open(QIODevice::WriteOnly);
    // Written as try and catch because the message is compared too; it names the project's path
    // without the extension.
    try {
        CreateUnitTestProject(source, "Again", location, true, framework("KxUnit"), "GUI");
        ADD_FAILURE() << "an existing project was made again";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), sProjectExists.arg(location + "/Again"));
    }
    // A name that would leave the location is refused with its own exception type.
    EXPECT_THROW(CreateUnitTestProject(source, "../Out", location, true, framework("KxUnit"), "GUI"),
                 EUnitTestNameError);
    regs.reset();
}

// The host's C++ project-creator service: wraps the creator and records
// what it was given.
class TWrapperService : public TInterfacedObject, public IOTACppProjectCreatorService {
public:
    KX_INTERFACES(IOTACppProjectCreatorService)
    IPtr<IOTAProjectCreator> WrapProjectCreator(const IPtr<IOTAProjectCreator>& Creator, bool Console,
                                                const QString& R1, const QString& R2,
                                                const QString& SearchFolder) override
    {
        // One line for each call: the flag prints as 0 or 1, and the brackets make the two empty
        // strings visible.
        calls << QStringLiteral("%1 %2 [%3][%4] %5").arg(Creator->GetFileName()).arg(Console).arg(R1, R2, SearchFolder);
        // The creator is returned as it came, so the project is made just as it is without the
        // service.
        return Creator;
    }
    QStringList calls;
};

TEST_F(UnitTestCreatorsTest, ACppTestProjectIsWrappedOnlyWhenTheServiceIsThere)
{
    InitPersonalityServices();
    IPtr<TCreationTrait> creation(new TCreationTrait);
    kx::RegistrationList regs;
    regs << kx::addPersonality("Corvane.Personality")
         << kx::addPersonalityTrait("Corvane.Personality", IProjectCreationTrait::IID,
                                    IPtr<IInterface>(creation.get()));
    // Without the service the creator itself reaches the host.
    const auto plain =
        CreateUnitTestProject(IPtr<IOTAProject>(), "Plain", dir.path(), true, framework("KxCppUnit"), "Console");
    // Neither a source project nor an initialization trait is given here, and the creation must
    // still succeed.
    ASSERT_TRUE(plain);
    EXPECT_EQ(creation->types, QStringList{"Console"});
    // A C++ project keeps its framework type.
    EXPECT_NE(Supports<ICustomProject>(plain)->GetFrameworkType(), "None");
    IPtr<TWrapperService> wrapper(new TWrapperService);
    {
        // The handle lives for this block only, which limits the service to the two creations
        // inside it.
        kx::ExtensionHandle service = kx::addExtension(IPtr<IInterface>(wrapper.get()), "TWrapperService");
        CreateUnitTestProject(IPtr<IOTAProject>(), "Gui", dir.path(), true, framework("KxCppUnit"), "GUI");
        CreateUnitTestProject(IPtr<IOTAProject>(), "Cons", dir.path(), true, framework("KxCppUnit"), "Console");
    }
    // The flag tells the runners apart, 0 for GUI and 1 for Console. The search folder keeps its
    // $(KPX) macro unexpanded.
    EXPECT_EQ(wrapper->calls, (QStringList{dir.path() + "/Gui.kpxproj 0 [][] $(KPX)\\source\\testkit\\src",
                                           dir.path() + "/Cons.kpxproj 1 [][] $(KPX)\\source\\testkit\\src"}));
    regs.reset();
}

} // namespace
