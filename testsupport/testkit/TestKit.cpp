// A stand-in for the outside unit-test engine testkit: an add-in library
// that the host's managed add-in loader loads as "testkit.so" from the
// tests' bin folder and that adds its manager (IUnitTestManager) and its
// test face (testkit/TestkitTest.h) to the IDE services object.
//
// It knows two frameworks:
//   "KxUnit"     Ornith.Personality; install path <root>/source/kxunit,
//                source path "src", runner path "bin"; runners "Console"
//                (define CONSOLE_TESTRUNNER, unit folder "runners/console")
//                and "GUI" (host application "kxunitgui", define
//                GUI_TESTRUNNER, unit folder "runners/gui"); it initializes
//                new projects.
//   "KxCppUnit"  Corvane.Personality; install path "progid:KxCppUnit.Runner",
//                source path "include"; one runner "Console" without define.
// Its templates lie in the host's template folder, under "testkit/".
// Pascal units are read with the host's declaration parser: their classes
// and public methods; C# units give no classes.
#include "testkit/TestkitTest.h"
#include "testwizards/TestkitTLB.h"

#include "hostcore/Folders.h"
#include "hostdotnet/ManagedAddIns.h"
#include "ornithhostcore/PascalUnit.h"
#include "rtl/FileUtils.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <functional>

namespace {

#define KX_TESTKIT_DISPATCH                                                                                            \
    HResult GetTypeInfoCount(int& Count) override                                                                      \
    {                                                                                                                  \
        Count = 0;                                                                                                     \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HResult GetTypeInfo(int, int, void*& TypeInfo) override                                                            \
    {                                                                                                                  \
        TypeInfo = nullptr;                                                                                            \
        return E_NOTIMPL;                                                                                              \
    }                                                                                                                  \
    HResult GetIDsOfNames(const TGUID&, const QStringList&, int, QList<int>&) override { return E_NOTIMPL; }           \
    HResult Invoke(int, const TGUID&, int, int, void*, void*) override { return E_NOTIMPL; }

template <typename T>
HResult give(T& Out, const T& Value)
{
    Out = Value;
    return S_OK;
}

class TRunner : public TInterfacedObject, public IUnitTestRunner {
public:
    KX_INTERFACES(IUnitTestRunner)
    KX_TESTKIT_DISPATCH
    TRunner(QString Name, QString Host, QString Define, QString UnitDir)
        : name_(std::move(Name)), host_(std::move(Host)), define_(std::move(Define)), unitDir_(std::move(UnitDir))
    {}
    HResult Get_Name(QString& V) override { return give(V, name_); }
    HResult Get_HostApplication(QString& V) override { return give(V, host_); }
    HResult Get_ConditionalDefine(QString& V) override { return give(V, define_); }
    HResult Get_UnitDir(QString& V) override { return give(V, unitDir_); }

private:
    QString name_, host_, define_, unitDir_;
};

class TRunners : public TInterfacedObject, public IUnitTestRunners {
public:
    KX_INTERFACES(IUnitTestRunners)
    KX_TESTKIT_DISPATCH
    explicit TRunners(QList<IPtr<IUnitTestRunner>> Items) : items_(std::move(Items)) {}
    HResult Get_Count(int& V) override { return give(V, int(items_.size())); }
    HResult Get_Item(int Index, IPtr<IUnitTestRunner>& V) override
    {
        if (Index < 0 || Index >= items_.size()) return E_FAIL;
        return give(V, items_[Index]);
    }

private:
    QList<IPtr<IUnitTestRunner>> items_;
};

class TProjectOptions : public TInterfacedObject, public IUnitTestProjectOptions {
public:
    KX_INTERFACES(IUnitTestProjectOptions)
    KX_TESTKIT_DISPATCH
    TProjectOptions(QString Template, QString ProjectType, bool Initialize)
        : template_(std::move(Template)), type_(std::move(ProjectType)), initialize_(Initialize)
    {}
    HResult Get_MainSourceTemplate(QString& V) override { return give(V, template_); }
    HResult Get_ProjectExtension(QString& V) override { return give(V, QStringLiteral(".kpxproj")); }
    HResult Get_ProjectType(QString& V) override { return give(V, type_); }
    HResult Get_AssemblyReferences(QString& V) override { return give(V, QString()); }
    HResult Get_InitializeProject(bool& V) override { return give(V, initialize_); }

private:
    QString template_, type_;
    bool initialize_;
};

struct TFrameworkData {
    QString name, personality, installPath, sourcePath, runnerPath;
    QString projectTemplate, testCaseTemplate, extension, baseClass, registerFormat;
    QString projectType;
    bool initialize = false;
    QList<IPtr<IUnitTestRunner>> runners;
};

class TFramework : public TInterfacedObject, public IUnitTestFramework {
public:
    KX_INTERFACES(IUnitTestFramework)
    KX_TESTKIT_DISPATCH
    explicit TFramework(TFrameworkData Data) : d_(std::move(Data)) {}
    HResult Get_Name(QString& V) override { return give(V, d_.name); }
    HResult Get_Personality(QString& V) override { return give(V, d_.personality); }
    HResult Get_InstallPath(QString& V) override { return give(V, d_.installPath); }
    HResult Get_SourcePath(QString& V) override { return give(V, d_.sourcePath); }
    HResult Get_RunnerPath(QString& V) override { return give(V, d_.runnerPath); }
    HResult Get_ProjectOptions(IPtr<IUnitTestProjectOptions>& V) override
    {
        V = IPtr<IUnitTestProjectOptions>(new TProjectOptions(d_.projectTemplate, d_.projectType, d_.initialize));
        return S_OK;
    }
    HResult Get_Runners(IPtr<IUnitTestRunners>& V) override
    {
        V = IPtr<IUnitTestRunners>(new TRunners(d_.runners));
        return S_OK;
    }
    HResult FindRunner(const QString& Name, IPtr<IUnitTestRunner>& V) override
    {
        V.reset();
        for (const auto& r : d_.runners) {
            QString n;
            r->Get_Name(n);
            if (n.compare(Name, Qt::CaseInsensitive) == 0) V = r;
        }
        return S_OK;
    }
    const TFrameworkData& data() const { return d_; }

private:
    TFrameworkData d_;
};

class TFrameworks : public TInterfacedObject, public IUnitTestFrameworks {
public:
    KX_INTERFACES(IUnitTestFrameworks)
    KX_TESTKIT_DISPATCH
    explicit TFrameworks(QList<IPtr<TFramework>> Items) : items_(std::move(Items)) {}
    HResult Get_Count(int& V) override { return give(V, int(items_.size())); }
    HResult Get_Item(int Index, IPtr<IUnitTestFramework>& V) override
    {
        if (Index < 0 || Index >= items_.size()) return E_FAIL;
        V = IPtr<IUnitTestFramework>(items_[Index].get());
        return S_OK;
    }

private:
    QList<IPtr<TFramework>> items_;
};

class TCodeGenOptions : public TInterfacedObject, public IUnitTestCodeGenOptions {
public:
    KX_INTERFACES(IUnitTestCodeGenOptions)
    KX_TESTKIT_DISPATCH
    HResult Get_TemplateFileName(QString& V) override { return give(V, templateFile); }
    HResult Get_TestCaseBaseClass(QString& V) override { return give(V, baseClass); }
    HResult Set_TestCaseBaseClass(const QString& V) override { return give(baseClass, V); }
    HResult Get_TestCasePrefix(QString& V) override { return give(V, QStringLiteral("Test")); }
    HResult Get_TestCaseSuffix(QString& V) override { return give(V, QString()); }
    HResult Get_RegisterCodeFormat(QString& V) override { return give(V, registerFormat); }
    QString templateFile, baseClass, registerFormat;
};

class TProperties : public TInterfacedObject, public IUnitTestProperties {
public:
    KX_INTERFACES(IUnitTestProperties)
    KX_TESTKIT_DISPATCH
    explicit TProperties(std::function<IPtr<TFramework>(const QString&)> Find)
        : find_(std::move(Find)), options_(new TCodeGenOptions)
    {}
    HResult Get_GenerateHeaderComment(bool& V) override { return give(V, true); }
    HResult Get_DefaultExtension(QString& V) override
    {
        return give(V, framework_ ? framework_->data().extension : QString());
    }
    HResult Get_FileName(QString& V) override { return give(V, fileName_); }
    HResult Set_FileName(const QString& V) override { return give(fileName_, V); }
    HResult Get_TestFramework(QString& V) override { return give(V, frameworkName_); }
    HResult Set_TestFramework(const QString& V) override
    {
        frameworkName_ = V;
        framework_ = find_(V);
        if (framework_) {
            options_->templateFile = framework_->data().testCaseTemplate;
            options_->baseClass = framework_->data().baseClass;
            options_->registerFormat = framework_->data().registerFormat;
        }
        return S_OK;
    }
    // The chosen framework's personality; before one is chosen, the
    // personality of the unit under test's kind of file.
    HResult Get_OutputPersonality(QString& V) override
    {
        if (framework_) return give(V, framework_->data().personality);
        const QString ext = QFileInfo(unitUnderTest_).suffix().toLower();
        if (ext == QLatin1String("pas")) return give(V, QStringLiteral("Ornith.Personality"));
        if (ext == QLatin1String("cs")) return give(V, QStringLiteral("CSharp.Personality"));
        if (ext == QLatin1String("h") || ext == QLatin1String("hpp") || ext == QLatin1String("cpp"))
            return give(V, QStringLiteral("Corvane.Personality"));
        return give(V, QString());
    }
    HResult Get_TestProject(QString& V) override { return give(V, testProject_); }
    HResult Set_TestProject(const QString& V) override { return give(testProject_, V); }
    HResult Get_UnitUnderTest(QString& V) override { return give(V, unitUnderTest_); }
    HResult Set_UnitUnderTest(const QString& V) override { return give(unitUnderTest_, V); }
    HResult Get_CodeGenOptions(IPtr<IUnitTestCodeGenOptions>& V) override
    {
        V = IPtr<IUnitTestCodeGenOptions>(options_.get());
        return S_OK;
    }

private:
    std::function<IPtr<TFramework>(const QString&)> find_;
    IPtr<TFramework> framework_;
    IPtr<TCodeGenOptions> options_;
    QString fileName_, frameworkName_, testProject_, unitUnderTest_;
};

// ---- units read from Pascal files -----------------------------------------------------

class TTestable : public TInterfacedObject, public ITestableCodeObject {
public:
    explicit TTestable(QString Name) : name_(std::move(Name)) {}
    HResult Get_Name(QString& V) override { return give(V, name_); }
    HResult Get_Enabled(bool& V) override { return give(V, enabled_); }
    HResult Set_Enabled(bool V) override { return give(enabled_, V); }

protected:
    QString name_;
    bool enabled_ = true;
};

class TMethod : public TTestable, public IMethodDecl {
public:
    KX_INTERFACES(ITestableCodeObject, IMethodDecl)
    KX_TESTKIT_DISPATCH
    TMethod(QString Name, QString ReturnType, QString Signature, int Overload)
        : TTestable(std::move(Name)), returnType_(std::move(ReturnType)), signature_(std::move(Signature)),
          overload_(Overload)
    {}
    HResult Get_Parameters(IPtr<IMethodParamCollection>& V) override
    {
        V.reset();
        return S_OK;
    }
    HResult Get_ReturnType(QString& V) override { return give(V, returnType_); }
    HResult Get_OverloadIndex(int& V) override { return give(V, overload_); }
    HResult Get_Signature(QString& V) override { return give(V, signature_); }

private:
    QString returnType_, signature_;
    int overload_;
};

template <typename I, typename Item>
class TList : public TInterfacedObject, public I {
public:
    KX_INTERFACES(I)
    KX_TESTKIT_DISPATCH
    explicit TList(QList<IPtr<Item>> Items) : items_(std::move(Items)) {}
    HResult Get_Count(int& V) override { return give(V, int(items_.size())); }
    HResult Get_Item(int Index, IPtr<Item>& V) override
    {
        if (Index < 0 || Index >= items_.size()) return E_FAIL;
        return give(V, items_[Index]);
    }

private:
    QList<IPtr<Item>> items_;
};

class TClass : public TTestable, public IClassDecl {
public:
    KX_INTERFACES(ITestableCodeObject, IClassDecl)
    KX_TESTKIT_DISPATCH
    TClass(QString Name, QString Namespace, QList<IPtr<IMethodDecl>> Methods)
        : TTestable(std::move(Name)), namespace_(std::move(Namespace)),
          methods_(new TList<IMethodDeclCollection, IMethodDecl>(std::move(Methods)))
    {}
    HResult Get_ClassNamespace(QString& V) override { return give(V, namespace_); }
    HResult Get_Methods(IPtr<IMethodDeclCollection>& V) override
    {
        V = methods_;
        return S_OK;
    }

private:
    QString namespace_;
    IPtr<IMethodDeclCollection> methods_;
};

class TUnit : public TInterfacedObject, public IUnitTestUnit {
public:
    KX_INTERFACES(IUnitTestUnit)
    KX_TESTKIT_DISPATCH
    explicit TUnit(QList<IPtr<IClassDecl>> Classes)
        : classes_(new TList<IClassDeclCollection, IClassDecl>(std::move(Classes)))
    {}
    HResult Get_Classes(IPtr<IClassDeclCollection>& V) override
    {
        V = classes_;
        return S_OK;
    }
    HResult Get_Imports(IPtr<INamespaceImportCollection>& V) override
    {
        V = IPtr<INamespaceImportCollection>(new TList<INamespaceImportCollection, INamespaceImport>({}));
        return S_OK;
    }

private:
    IPtr<IClassDeclCollection> classes_;
};

IPtr<IUnitTestUnit> readPascalUnit(const QString& Text)
{
    const TPasUnit unit = ParsePascalUnit(Text);
    QList<IPtr<IClassDecl>> classes;
    for (const TPasType& type : unit.Types) {
        if (type.Kind != TPasTypeKind::Class || type.InImplementation) continue;
        QHash<QString, int> counts;
        for (const TPasRoutine& r : type.Methods)
            if (r.Visibility == TPasVisibility::Public || r.Visibility == TPasVisibility::Published)
                ++counts[r.Name.toLower()];
        QHash<QString, int> seen;
        QList<IPtr<IMethodDecl>> methods;
        for (const TPasRoutine& r : type.Methods) {
            if (r.Visibility != TPasVisibility::Public && r.Visibility != TPasVisibility::Published) continue;
            QStringList params;
            for (const TPasParam& p : r.Params)
                params << (p.Modifier.isEmpty() ? QString() : p.Modifier + QLatin1Char(' ')) + p.Name
                              + QStringLiteral(": ") + p.Type;
            const QString signature = r.Name + QLatin1Char('(') + params.join(QStringLiteral("; ")) + QLatin1Char(')')
                                      + (r.ResultType.isEmpty() ? QString() : QStringLiteral(": ") + r.ResultType);
            const int overload = counts.value(r.Name.toLower()) > 1 ? ++seen[r.Name.toLower()] : 0;
            methods << IPtr<IMethodDecl>(
                static_cast<IMethodDecl*>(new TMethod(r.Name, r.ResultType, signature, overload)));
        }
        classes << IPtr<IClassDecl>(static_cast<IClassDecl*>(new TClass(type.Name, unit.Name, methods)));
    }
    return IPtr<IUnitTestUnit>(new TUnit(classes));
}

class TSettingsDefaults : public TInterfacedObject, public IUnitTestProjectSettings {
public:
    KX_INTERFACES(IUnitTestProjectSettings)
    KX_TESTKIT_DISPATCH
    HResult Get_DefaultFolder(QString& V) override { return give(V, QStringLiteral("Test")); }
    HResult Get_DefaultProjectName(QString& V) override { return give(V, QStringLiteral("TestProject")); }
    HResult Get_ProjectNameSuffix(QString& V) override { return give(V, QStringLiteral("Tests")); }
};

class TEngine : public TInterfacedObject, public IUnitTestManager, public IUnitTestGenerator, public ITestkitTest {
public:
    KX_INTERFACES(IUnitTestManager, IUnitTestGenerator, ITestkitTest)
    KX_TESTKIT_DISPATCH
    TEngine()
    {
        TFrameworkData pas;
        pas.name = QStringLiteral("KxUnit");
        pas.personality = QStringLiteral("Ornith.Personality");
        pas.installPath = fnRootDir() + QStringLiteral("/source/kxunit");
        pas.sourcePath = QStringLiteral("src");
        pas.runnerPath = QStringLiteral("bin");
        pas.projectTemplate = QStringLiteral("testkit/KxUnitProject.tpl");
        pas.testCaseTemplate = QStringLiteral("testkit/KxUnitTestCase.tpl");
        pas.extension = QStringLiteral(".pas");
        pas.baseClass = QStringLiteral("TTestCase");
        pas.registerFormat = QStringLiteral("RegisterTest(%s.Suite);");
        pas.projectType = QStringLiteral("Console");
        pas.initialize = true;
        pas.runners = {
            IPtr<IUnitTestRunner>(new TRunner(QStringLiteral("Console"), QString(),
                                              QStringLiteral("CONSOLE_TESTRUNNER"), QStringLiteral("runners/console"))),
            IPtr<IUnitTestRunner>(new TRunner(QStringLiteral("GUI"), QStringLiteral("kxunitgui"),
                                              QStringLiteral("GUI_TESTRUNNER"), QStringLiteral("runners/gui")))};
        TFrameworkData cpp;
        cpp.name = QStringLiteral("KxCppUnit");
        cpp.personality = QStringLiteral("Corvane.Personality");
        cpp.installPath = QStringLiteral("progid:KxCppUnit.Runner");
        cpp.sourcePath = QStringLiteral("include");
        cpp.projectTemplate = QStringLiteral("testkit/KxCppUnitProject.tpl");
        cpp.testCaseTemplate = QStringLiteral("testkit/KxCppUnitTestCase.tpl");
        cpp.extension = QStringLiteral(".cpp");
        cpp.baseClass = QStringLiteral("kxcppunit::TestCase");
        cpp.registerFormat = QStringLiteral("KXCPPUNIT_REGISTER(%s);");
        cpp.projectType = QStringLiteral("Console");
        cpp.runners = {IPtr<IUnitTestRunner>(new TRunner(QStringLiteral("Console"), QString(), QString(), QString()))};
        frameworks_ = {IPtr<TFramework>(new TFramework(pas)), IPtr<TFramework>(new TFramework(cpp))};
    }

    // IUnitTestManager
    HResult CreateUnitTestUnit(const QString& FileName, IPtr<IUnitTestUnit>& V) override
    {
        if (failing(QStringLiteral("CreateUnitTestUnit"))) return E_FAIL;
        QByteArray bytes;
        QString error;
        if (!kx::readFileBytes(FileName, &bytes, &error)) return E_FAIL;
        const QString ext = QFileInfo(FileName).suffix().toLower();
        V = ext == QLatin1String("pas") ? readPascalUnit(QString::fromUtf8(bytes)) : IPtr<IUnitTestUnit>(new TUnit({}));
        return S_OK;
    }
    HResult CreateTestProperties(IPtr<IUnitTestProperties>& V) override
    {
        if (failing(QStringLiteral("CreateTestProperties"))) return E_FAIL;
        V = IPtr<IUnitTestProperties>(new TProperties([this](const QString& n) { return find(n); }));
        return S_OK;
    }
    HResult Get_Generator(IPtr<IUnitTestGenerator>& V) override
    {
        V = IPtr<IUnitTestGenerator>(static_cast<IUnitTestGenerator*>(this));
        return S_OK;
    }
    HResult FindFramework(const QString& Name, IPtr<IUnitTestFramework>& V) override
    {
        if (failing(QStringLiteral("FindFramework"))) return E_FAIL;
        V = IPtr<IUnitTestFramework>(find(Name).get());
        return S_OK;
    }
    HResult InitializeEngine(const QString& TemplateFolder, const QString& AppDataFolder) override
    {
        if (failing(QStringLiteral("InitializeEngine"))) return E_FAIL;
        templates_ = TemplateFolder;
        appData_ = AppDataFolder;
        return S_OK;
    }
    HResult Get_Frameworks(IPtr<IUnitTestFrameworks>& V) override
    {
        if (failing(QStringLiteral("Get_Frameworks"))) return E_FAIL;
        V = IPtr<IUnitTestFrameworks>(new TFrameworks(frameworks_));
        return S_OK;
    }
    HResult Get_ProjectSettings(IPtr<IUnitTestProjectSettings>& V) override
    {
        V = IPtr<IUnitTestProjectSettings>(new TSettingsDefaults);
        return S_OK;
    }
    // IUnitTestGenerator
    HResult Generate(const IPtr<IUnitTestUnit>& Unit, const IPtr<IUnitTestProperties>& Properties) override
    {
        if (failing(QStringLiteral("Generate")) || !Unit || !Properties) return E_FAIL;
        QString file, framework, under;
        Properties->Get_FileName(file);
        Properties->Get_TestFramework(framework);
        Properties->Get_UnitUnderTest(under);
        QStringList entry{file, framework, under};
        IPtr<IClassDeclCollection> classes;
        Unit->Get_Classes(classes);
        int count = 0;
        if (classes) classes->Get_Count(count);
        for (int i = 0; i < count; ++i) {
            IPtr<IClassDecl> c;
            classes->Get_Item(i, c);
            const auto t = Supports<ITestableCodeObject>(c);
            bool enabled = false;
            QString name;
            if (t) t->Get_Enabled(enabled), t->Get_Name(name);
            if (!enabled) continue;
            IPtr<IMethodDeclCollection> methods;
            c->Get_Methods(methods);
            int n = 0;
            if (methods) methods->Get_Count(n);
            QStringList names;
            for (int k = 0; k < n; ++k) {
                IPtr<IMethodDecl> m;
                methods->Get_Item(k, m);
                const auto mt = Supports<ITestableCodeObject>(m);
                bool on = false;
                QString mn;
                if (mt) mt->Get_Enabled(on), mt->Get_Name(mn);
                if (on) names << mn;
            }
            entry << name + QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        generated_ << entry.join(QLatin1Char('|'));
        return S_OK;
    }
    // ITestkitTest
    QString TemplateFolder() override { return templates_; }
    QString AppDataFolder() override { return appData_; }
    QStringList Generated() override { return generated_; }
    void FailNext(const QString& Operation) override { failNext_.insert(Operation); }

private:
    bool failing(const QString& Operation) { return failNext_.remove(Operation); }
    IPtr<TFramework> find(const QString& Name)
    {
        for (const auto& f : frameworks_)
            if (f->data().name.compare(Name, Qt::CaseInsensitive) == 0) return f;
        return {};
    }
    QList<IPtr<TFramework>> frameworks_;
    QString templates_, appData_;
    QStringList generated_;
    QSet<QString> failNext_;
};

} // namespace

extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    Site->AddService(IPtr<IInterface>(static_cast<IUnitTestManager*>(new TEngine)), QStringLiteral("TUnitTestManager"));
}
