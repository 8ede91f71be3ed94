// The creators of test projects and test-case units, and the one template
// expansion they share.
#include "testwizards/UnitTestCreators.h"
#include "testwizards/UnitTestUtils.h"

#include "TestWizardsLog.h"

#include "hostcore/Folders.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/ModuleSources.h"
#include "ornithhostcore/PascalCreators.h"
#include "rtl/Paths.h"

#include <QDir>

namespace UnitTestCreators {

namespace {

// The filter and the template folder are set together by the first ExpandTemplate and kept until
// finalization. Project and unit creation share this one filter, so one expansion has to finish
// before the next begins.
IPtr<IExpertFilter> gFilter;
QString gTemplateFolder;

// An empty path stays empty, since adding a slash would turn it into the root folder. A backslash
// counts as a separator too.
QString trailing(const QString& Path)
{
    return Path.isEmpty() || Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))
               ? Path
               : Path + QLatin1Char('/');
}

// Turns a getter with an out parameter into an expression. A null object throws here under the
// name of the call, so chained calls need no tests of their own: a getter may return a null
// pointer, and the next value call on it reports the problem. The result starts out
// value-initialised, so a getter that writes nothing yields 0, false, an empty string or null.
template <typename T, typename I, typename Op>
T value(const IPtr<I>& Object, Op Operation, const char* Name)
{
    if (!Object)
        throw EUnitTestCallError(QStringLiteral("The unit-test call %1 has no object").arg(QLatin1String(Name)),
                                 E_UNEXPECTED);
    T v{};
    UTCheck(((*Object).*Operation)(v), Name);
    return v;
}

QString text(const IPtr<IUnitTestFramework>& F, HResult (IUnitTestFramework::*Op)(QString&), const char* Name)
{
    return value<QString>(F, Op, Name);
}

IPtr<IUnitTestProjectOptions> projectOptions(const IPtr<IUnitTestFramework>& Framework)
{
    return value<IPtr<IUnitTestProjectOptions>>(Framework, &IUnitTestFramework::Get_ProjectOptions,
                                                "Get_ProjectOptions");
}

// An item that is not an ITestableCodeObject counts as disabled, and the callers leave disabled
// items out of the generated code.
bool enabled(const IPtr<IInterface>& Item)
{
    const auto t = Supports<ITestableCodeObject>(Item);
    bool on = false;
    if (t) UTCheck(t->Get_Enabled(on), "Get_Enabled");
    return on;
}

QString nameOf(const IPtr<IInterface>& Item)
{
    const auto t = Supports<ITestableCodeObject>(Item);
    QString name;
    if (t) UTCheck(t->Get_Name(name), "Get_Name");
    return name;
}

} // namespace

// Linear search in which the first entry of that name wins. A name that was never set gives an
// empty string, just like one set to empty.
QString TTemplateParams::Value(const QString& Name) const
{
    for (const auto& v : Values)
        if (v.first == Name) return v.second;
    return {};
}

// Both creators come through here with the name of a template file and the values for it. The
// first call makes the filter and looks up the template folder, preferring the host's directory
// over fnTemplateDir; later calls reuse both, so a changed directory is noticed only after
// finalization.
QString ExpandTemplate(const QString& TemplateFile, const TTemplateParams& Params)
{
    if (!gFilter) {
        gFilter = CoExpertFilter::Create();
        const auto services = Supports<IOTAServices>(KestrixIDEServices());
        gTemplateFolder = services ? services->GetTemplateDirectory() : fnTemplateDir();
    } else {
        // The filter still holds what the previous template was given, so it is reset before the
        // new variables go in. Otherwise a value that only the earlier template set could turn up
        // in this one.
        gFilter->Reset();
    }
    for (const auto& v : Params.Values) gFilter->SetVariable(v.first, v.second);
    if (!Params.CollectionName.isEmpty()) gFilter->SetCollection(Params.CollectionName, Params.Collection);
    return gFilter->FilterTemplate(trailing(gTemplateFolder), TemplateFile);
}

// Empty text gives a null file and not an empty one, so callers can tell that there is no source
// to supply.
IPtr<IOTAFile> StringToIOTAFile(const QString& Text)
{
    if (Text.isEmpty()) return {};
    return IPtr<IOTAFile>(new TStringFile(Text));
}

// ---- the project creator ------------------------------------------------------------

TUnitTestProjectCreator::TUnitTestProjectCreator(QString FileName, IPtr<IUnitTestFramework> Framework,
                                                 QString RunnerName)
    : FProjectFileName(std::move(FileName)), FTestRunnerName(std::move(RunnerName)),
      FTestFramework(std::move(Framework))
{}

QString TUnitTestProjectCreator::GetPersonality()
{
    return text(FTestFramework, &IUnitTestFramework::Get_Personality, "Get_Personality");
}

// True for C++ projects alone. The personality is read from the framework, so a null framework
// throws here as well.
bool TUnitTestProjectCreator::GetShowSource() { return GetPersonality() == UnitTestUtils::sCppPersonality; }

TTemplateParams TUnitTestProjectCreator::SourceParams()
{
    TTemplateParams p;
    p.Set(QStringLiteral("ProjectName"), UnitTestUtils::ExtractBaseName(FProjectFileName));
    p.Set(QStringLiteral("ProjectType"), FProjectType);
    p.Set(QStringLiteral("TestRunner"), FTestRunnerName);
    p.Set(QStringLiteral("TestFramework"), text(FTestFramework, &IUnitTestFramework::Get_Name, "Get_Name"));
    return p;
}

// A framework without a main source template is no error: the source is then empty and no
// expansion takes place.
QString TUnitTestProjectCreator::GetSource()
{
    const auto options = projectOptions(FTestFramework);
    const QString templ =
        value<QString>(options, &IUnitTestProjectOptions::Get_MainSourceTemplate, "Get_MainSourceTemplate");
    if (templ.isEmpty()) return {};
    return ExpandTemplate(templ, SourceParams());
}

QString TUnitTestProjectCreator::NewProjectSource(const QString&) { return GetSource(); }

// Despite its name it writes no source but sets up the new project: first what the framework
// needs, then what the chosen runner adds. Reading the install path comes first, so a null
// framework throws before the project has been touched, and the direct use of FTestFramework
// further down can rely on it.
void TUnitTestProjectCreator::CreateMainSource(const IPtr<IInterface>& Module)
{
    const IPtr<IInterface> project = Module;
    const QString base = UnitTestUtils::ExpandProgIDToPath(
        text(FTestFramework, &IUnitTestFramework::Get_InstallPath, "Get_InstallPath"));
    UnitTestUtils::AddReferencesToProject(project, FTestFramework);
    UnitTestUtils::AddSearchPathToProject(project, FTestFramework);
    UnitTestUtils::SetProjectUnitOutputDir(project, QStringLiteral("."));
    const auto options = projectOptions(FTestFramework);
    // Initialisation takes place only if the framework's options ask for it and the personality
    // offers the trait. It comes after the references, search path and output folder are in place.
    if (value<bool>(options, &IUnitTestProjectOptions::Get_InitializeProject, "Get_InitializeProject"))
        if (const auto trait = Supports<IOTAProjectInitializationTrait>(
                kx::personalityTraitById(GetPersonality(), IOTAProjectInitializationTrait::IID)))
            trait->InitializeProject(Module);
    IPtr<IUnitTestRunner> runner;
    UTCheck(FTestFramework->FindRunner(FTestRunnerName, runner), "FindRunner");
    // A runner the framework does not know adds nothing more.
    if (!runner) return;
    const QString host = value<QString>(runner, &IUnitTestRunner::Get_HostApplication, "Get_HostApplication");
    // Host application, define and unit folder are each optional; an empty value leaves that
    // project setting as it is.
    if (!host.isEmpty())
        UnitTestUtils::SetProjectHostApplication(
            project,
            UnitTestUtils::AssemblePath(
                {base, text(FTestFramework, &IUnitTestFramework::Get_RunnerPath, "Get_RunnerPath"), host}, 2, false));
    const QString define = value<QString>(runner, &IUnitTestRunner::Get_ConditionalDefine, "Get_ConditionalDefine");
    if (!define.isEmpty()) UnitTestUtils::AddConditionalDefineToProject(project, define);
    const QString unitDir = value<QString>(runner, &IUnitTestRunner::Get_UnitDir, "Get_UnitDir");
    // This is plain concatenation, so the separator has to come from the end of the install path
    // or the start of the unit folder.
    if (!unitDir.isEmpty()) UnitTestUtils::AddUnitDirToProject(project, base + unitDir);
}

// ---- the module creator ---------------------------------------------------------------

TUnitTestModuleCreator::TUnitTestModuleCreator(IPtr<IUnitTestProperties> Properties,
                                               IPtr<IClassDeclCollection> ClassList)
    : FTestProperties(std::move(Properties)), FClassDeclList(std::move(ClassList))
{
    // The target project is looked up once, from the name in the properties, and GetOwner hands it
    // out later. Null properties make the constructor itself throw.
    FProject = UnitTestUtils::GetOTAProject(
        value<QString>(FTestProperties, &IUnitTestProperties::Get_TestProject, "Get_TestProject"));
}

IPtr<IInterface> TUnitTestModuleCreator::GetOwner() { return IPtr<IInterface>(FProject.get()); }

QString TUnitTestModuleCreator::GetImplFileName()
{
    return value<QString>(FTestProperties, &IUnitTestProperties::Get_FileName, "Get_FileName");
}

// Builds one registration statement for each enabled class. The result is empty when the framework
// has no register format or there is no class list, and the template then gets an empty
// RegisterCode.
QString TUnitTestModuleCreator::GetTestRegisterCode()
{
    const auto options = value<IPtr<IUnitTestCodeGenOptions>>(FTestProperties, &IUnitTestProperties::Get_CodeGenOptions,
                                                              "Get_CodeGenOptions");
    const QString format =
        value<QString>(options, &IUnitTestCodeGenOptions::Get_RegisterCodeFormat, "Get_RegisterCodeFormat");
    if (format.isEmpty() || !FClassDeclList) return {};
    const QString prefix = value<QString>(options, &IUnitTestCodeGenOptions::Get_TestCasePrefix, "Get_TestCasePrefix");
    const QString suffix = value<QString>(options, &IUnitTestCodeGenOptions::Get_TestCaseSuffix, "Get_TestCaseSuffix");
    QStringList pieces;
    const int count = value<int>(FClassDeclList, &IClassDeclCollection::Get_Count, "Get_Count");
    for (int i = 0; i < count; ++i) {
        IPtr<IClassDecl> c;
        UTCheck(FClassDeclList->Get_Item(i, c), "Get_Item");
        const IPtr<IInterface> item(c.get());
        if (!enabled(item)) continue;
        // The format's one "%s" takes the test case's name.
        const qsizetype at = format.indexOf(QLatin1String("%s"));
        // With the format Register(%s); a prefix of Test, the class TCalc and no suffix, the piece
        // is Register(TestTCalc); where the 2 skips the marker itself. Only the first marker is
        // replaced, and a format without one is added unchanged for each class.
        pieces << (at < 0 ? format : format.left(at) + prefix + nameOf(item) + suffix + format.mid(at + 2));
    }
    // The separator indents from the second statement on by two spaces; the first takes its
    // indentation from the place in the template where it is inserted.
    return pieces.join(QStringLiteral("\n  "));
}

// Gathers what a test unit template can refer to: plain values for all personalities, and for C++
// also a nested collection of classes and their methods. The strings passed to Set are the names
// that templates use, so renaming one here breaks the templates that mention it.
TTemplateParams TUnitTestModuleCreator::TestCaseParams(const QString& ModuleIdent)
{
    const auto& props = FTestProperties;
    const auto options =
        value<IPtr<IUnitTestCodeGenOptions>>(props, &IUnitTestProperties::Get_CodeGenOptions, "Get_CodeGenOptions");
    TTemplateParams p;
    // Template values are strings, so the flag is passed as the word true or false.
    p.Set(QStringLiteral("GenerateHeaderComment"),
          value<bool>(props, &IUnitTestProperties::Get_GenerateHeaderComment, "Get_GenerateHeaderComment")
              ? QStringLiteral("true")
              : QStringLiteral("false"));
    p.Set(QStringLiteral("DefaultExtension"),
          value<QString>(props, &IUnitTestProperties::Get_DefaultExtension, "Get_DefaultExtension"));
    p.Set(QStringLiteral("FileName"), value<QString>(props, &IUnitTestProperties::Get_FileName, "Get_FileName"));
    p.Set(QStringLiteral("TestFramework"),
          value<QString>(props, &IUnitTestProperties::Get_TestFramework, "Get_TestFramework"));
    const QString personality =
        value<QString>(props, &IUnitTestProperties::Get_OutputPersonality, "Get_OutputPersonality");
    p.Set(QStringLiteral("OutputPersonality"), personality);
    p.Set(QStringLiteral("TestProject"),
          value<QString>(props, &IUnitTestProperties::Get_TestProject, "Get_TestProject"));
    const QString under = value<QString>(props, &IUnitTestProperties::Get_UnitUnderTest, "Get_UnitUnderTest");
    p.Set(QStringLiteral("UnitUnderTest"), under);
    p.Set(QStringLiteral("NameOfUnitUnderTest"), ExtractFileName(under));
    p.Set(QStringLiteral("TestCaseBaseClass"),
          value<QString>(options, &IUnitTestCodeGenOptions::Get_TestCaseBaseClass, "Get_TestCaseBaseClass"));
    p.Set(QStringLiteral("TestCasePrefix"),
          value<QString>(options, &IUnitTestCodeGenOptions::Get_TestCasePrefix, "Get_TestCasePrefix"));
    p.Set(QStringLiteral("TestCaseSuffix"),
          value<QString>(options, &IUnitTestCodeGenOptions::Get_TestCaseSuffix, "Get_TestCaseSuffix"));
    p.Set(QStringLiteral("UnitName"), ModuleIdent);
    p.Set(QStringLiteral("Namespace"), ModuleIdent);
    p.Set(QStringLiteral("RegisterCode"), GetTestRegisterCode());
    // Other personalities get the plain values only. CollectionName stays empty for them, and
    // ExpandTemplate takes that as the sign to set no collection.
    if (personality != UnitTestUtils::sCppPersonality || !FClassDeclList) return p;
    p.CollectionName = QStringLiteral("TestClasses");
    const int count = value<int>(FClassDeclList, &IClassDeclCollection::Get_Count, "Get_Count");
    for (int i = 0; i < count; ++i) {
        IPtr<IClassDecl> c;
        UTCheck(FClassDeclList->Get_Item(i, c), "Get_Item");
        if (!enabled(IPtr<IInterface>(c.get()))) continue;
        TExpertValueSet cls;
        cls.SetValue(QStringLiteral("Name"), nameOf(IPtr<IInterface>(c.get())));
        TExpertValueSets methods;
        const auto list = value<IPtr<IMethodDeclCollection>>(c, &IClassDecl::Get_Methods, "Get_Methods");
        const int n = value<int>(list, &IMethodDeclCollection::Get_Count, "Get_Count");
        for (int k = 0; k < n; ++k) {
            IPtr<IMethodDecl> m;
            UTCheck(list->Get_Item(k, m), "Get_Item");
            if (!enabled(IPtr<IInterface>(m.get()))) continue;
            TExpertValueSet method;
            method.SetValue(QStringLiteral("Name"), nameOf(IPtr<IInterface>(m.get())));
            method.SetValue(QStringLiteral("Signature"),
                            value<QString>(m, &IMethodDecl::Get_Signature, "Get_Signature"));
            const int overload = value<int>(m, &IMethodDecl::Get_OverloadIndex, "Get_OverloadIndex");
            // The value is present only for an index above 0. A method with index 0 gets no
            // Overload entry, while index 2 gives the text 2, so a template can keep the names of
            // overloaded methods apart.
            if (overload > 0) method.SetValue(QStringLiteral("Overload"), QString::number(overload));
            methods.push_back(method);
        }
        // This happens even if no method was enabled, so an enabled class still appears, with an
        // empty method list.
        cls.SetCollection(QStringLiteral("Methods"), methods);
        p.Collection.push_back(cls);
    }
    return p;
}

// An empty template name gives empty source and skips gathering the parameters.
QString TUnitTestModuleCreator::NewImplSourceAsString(const QString& ModuleIdent)
{
    const auto options = value<IPtr<IUnitTestCodeGenOptions>>(FTestProperties, &IUnitTestProperties::Get_CodeGenOptions,
                                                              "Get_CodeGenOptions");
    const QString templ =
        value<QString>(options, &IUnitTestCodeGenOptions::Get_TemplateFileName, "Get_TemplateFileName");
    if (templ.isEmpty()) return {};
    return ExpandTemplate(templ, TestCaseParams(ModuleIdent));
}

// ---- creation ---------------------------------------------------------------------------

IPtr<IOTAProject> CreateUnitTestProject(const IPtr<IOTAProject>& SourceProject, const QString& ProjectName,
                                        const QString& Location, bool AddToGroup,
                                        const IPtr<IUnitTestFramework>& Framework, const QString& RunnerName)
{
    // The checks and the folder come before the creation of the project, so a bad name or an
    // existing project is refused without leaving anything on disk. The name is checked here too,
    // as callers need not have gone through the wizard.
    UnitTestUtils::CheckPlainName(ProjectName);
    QString path = ExpandFileName(trailing(Location) + ProjectName);
    if (UnitTestUtils::ProjectExists(path)) throw Exception(sProjectExists.arg(path));
    const auto options = projectOptions(Framework);
    QString extension = value<QString>(options, &IUnitTestProjectOptions::Get_ProjectExtension, "Get_ProjectExtension");
    if (extension.isEmpty()) extension = QStringLiteral(".kpxproj");
    // The existence test above used the path without an extension; from here on it is complete.
    // For /work/T1 and the name CalcTests, with no extension in the options, it becomes
    // /work/T1/CalcTests.kpxproj.
    path = ChangeFileExt(path, extension);
    // The choice is stored in the main project group before the project is made. Without module
    // services or a group, AddToGroup has no effect here.
    if (const auto services = Supports<IOTAModuleServices>(KestrixIDEServices()))
        if (const auto group = services->MainProjectGroup()) group->SetAddToProjectGroup(AddToGroup);
    // mkpath also creates missing parent folders and succeeds if the folder is already there, so
    // only a real failure throws.
    if (!QDir().mkpath(Location)) throw EFCreateError(QStringLiteral("Cannot create the folder %1").arg(Location));
    const QString personality = text(Framework, &IUnitTestFramework::Get_Personality, "Get_Personality");
    IPtr<IOTAProjectCreator> creator(new TUnitTestProjectCreator(path, Framework, RunnerName));
    // For C++ the host's service wraps the creator, and the wrapper replaces it in the call below.
    // Without the service the plain creator is used. The flag is false only for a runner named
    // exactly GUI; an empty name gives true.
    if (personality == UnitTestUtils::sCppPersonality)
        if (const auto wrapper = Supports<IOTACppProjectCreatorService>(KestrixIDEServices()))
            creator = wrapper->WrapProjectCreator(creator, RunnerName != QLatin1String("GUI"), QString(), QString(),
                                                  QStringLiteral("$(KPX)\\source\\testkit\\src"));
    const QString projectType = value<QString>(options, &IUnitTestProjectOptions::Get_ProjectType, "Get_ProjectType");
    const IPtr<IOTAProject> project = CreateMSBProject(creator, personality, projectType, false);
    // A null project has to be caught here, because the settings below are written to it.
    if (!project) throw Exception(QStringLiteral("The host made no project of the personality %1").arg(personality));
    // Only non-C++ projects of the configurable kind get this setting; for others the cast gives
    // null and the step is skipped.
    if (personality != UnitTestUtils::sCppPersonality)
        if (auto* configurable = dynamic_cast<TConfigurableProject*>(project.get()))
            configurable->SetFrameworkType(QStringLiteral("None"));
    // Comes last, since it needs the finished project. It receives the source project, which is
    // null when the wizard had none to offer, with the names of the framework and the runner.
    UnitTestUtils::AssignTestProjectSettings(project, SourceProject,
                                             text(Framework, &IUnitTestFramework::Get_Name, "Get_Name"), RunnerName);
    return project;
}

// Creates a test unit by handing the host a creator; the host calls back into it for the file
// name, the owner and the source text. A missing creation service throws and does not return null.
IPtr<IInterface> CreateUnitTestCaseModule(const IPtr<IUnitTestProperties>& Properties,
                                          const IPtr<IClassDeclCollection>& ClassList)
{
    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    if (!creation) throw Exception(QStringLiteral("The host offers no module creation"));
    // The cast leads to IOTACreator by way of IOTAModuleCreator, which fixes the base object that
    // the host is given.
    const IPtr<IOTACreator> creator(static_cast<IOTAModuleCreator*>(new TUnitTestModuleCreator(Properties, ClassList)));
    return IPtr<IInterface>(creation->CreateModule(creator).get());
}

// Drops the shared filter and the folder together. ExpandTemplate tests only the filter, so a
// later call would build both again.
void finalization()
{
    gFilter.reset();
    gTemplateFolder.clear();
}

} // namespace UnitTestCreators
