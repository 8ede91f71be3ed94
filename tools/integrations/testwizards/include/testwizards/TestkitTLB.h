// The unit-test engine testkit's type library: dual interfaces whose slots
// 3 to 6 are the dispatch operations and whose own operations begin at slot
// 7, declared in their slot order (a slot the IDE never calls is kept as
// Reserved<slot>, answering E_NOTIMPL).  Every operation answers a status
// code and gives its value in an out parameter; UTCheck raises a failing
// code at the call, and our own implementations turn exceptions back into
// E_UNEXPECTED through UTGuard.
//
// The engine is an outside add-in: the host's managed add-in loader loads
// "testkit.dll" from the host's bin folder and the engine adds its manager
// (IUnitTestManager) to the IDE services object.  This header is
// interfaces only, so the engine and the package include it without
// linking each other.
#pragma once

#include "testwizards/Export.h"

#include "hostdesign/HelpIntf.h" // IDispatch, E_NOTIMPL, E_FAIL
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QString>

// Describes in C++ the object graph through which the wizards and the unit-test engine talk.
// IUnitTestManager is the root: it turns a source file into an IUnitTestUnit of classes and
// methods, hands out the IUnitTestProperties that hold the choices, and leads to the frameworks
// with their runners and project options. A generator then takes the unit and the properties
// together. Callers pass each returned status through UTCheck before using the out value, while
// implementations on this side wrap their bodies in UTGuard, so a failure crosses the interface as
// a number and is an exception only on either side of it.
inline constexpr TGUID LIBID_testkit = TGUID::parse("{06F751F1-F769-4B86-B1FA-69ABE36DF628}");
inline constexpr TGUID CLASS_TestFactory = TGUID::parse("{AA49C578-229F-4556-86E7-EB5EA6514A00}");
// The class library's failure code for unexpected errors.
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFFu);

// Holds the name and the chosen flag for classes and methods alike. IClassDecl and IMethodDecl do
// not derive from it and have no name or flag of their own, so code holding one of those must
// query the same object for this interface.
struct ITestableCodeObject : IDispatch {
    // The identifier stands for the exact slot layout below it. If operations are moved, added in
    // the middle or removed while the identifier stays, a query still succeeds but calls land on
    // the wrong function.
    KX_INTERFACE(ITestableCodeObject, IDispatch, "{14DEFBB4-85C8-49BC-8290-FE27374D2459}");
    virtual HResult Get_Name(QString& Value) = 0; // 7
    virtual HResult Get_Enabled(bool& Value) = 0; // 8
    virtual HResult Set_Enabled(bool Value) = 0;  // 9
};

// Adds nothing to the dispatch operations, so through this type a parameter can be held or passed
// on but not read. An operation declared here later would have to take slot 7 and follow the
// engine's own order.
struct IMethodParam : IDispatch {
    KX_INTERFACE(IMethodParam, IDispatch, "{F43B5A63-68DC-4959-83D3-5E7227859D7C}");
};

// Has no count or item operation, unlike the other collections here, so a method's parameters
// cannot be walked through it. IMethodDecl::Get_Signature gives the text form instead.
struct IMethodParamCollection : IDispatch {
    KX_INTERFACE(IMethodParamCollection, IDispatch, "{DF68F58B-99A2-4B1D-9A60-27BA644C78AF}");
};

struct INamespaceImport : IDispatch {
    KX_INTERFACE(INamespaceImport, IDispatch, "{3C5C376D-CD95-4FCF-8D6A-8E0D59087BB7}");
};

// Can be counted and walked, though each item it yields is an INamespaceImport without operations
// of its own.
struct INamespaceImportCollection : IDispatch {
    KX_INTERFACE(INamespaceImportCollection, IDispatch, "{D6F8B380-C8EE-48FE-B153-AFCC54D787A1}");
    virtual HResult Get_Count(int& Value) = 0;                              // 7
    virtual HResult Get_Item(int Index, IPtr<INamespaceImport>& Value) = 0; // 8
};

// One entry per declared method, so overloads share a name. The overload index and the signature
// are what tell them apart, and the name itself comes from ITestableCodeObject.
struct IMethodDecl : IDispatch {
    KX_INTERFACE(IMethodDecl, IDispatch, "{E478CA7A-BA97-43AB-BCA5-4CB8B2B69927}");
    virtual HResult Get_Parameters(IPtr<IMethodParamCollection>& Value) = 0; // 7
    virtual HResult Get_ReturnType(QString& Value) = 0;                      // 8
    virtual HResult Get_OverloadIndex(int& Value) = 0;                       // 9
    virtual HResult Get_Signature(QString& Value) = 0;                       // 10
};

struct IMethodDeclCollection : IDispatch {
    KX_INTERFACE(IMethodDeclCollection, IDispatch, "{727A763F-6BDF-47AB-8071-83142AB9CC3B}");
    virtual HResult Get_Count(int& Value) = 0;                         // 7
    virtual HResult Get_Item(int Index, IPtr<IMethodDecl>& Value) = 0; // 8
};

// The middle level of the tree: a unit gives classes, and a class gives its methods. The namespace
// is a separate text, so it has to be read here when a qualified class name is wanted.
struct IClassDecl : IDispatch {
    KX_INTERFACE(IClassDecl, IDispatch, "{3E93BFFC-3316-4A8A-98BE-76B297D1E73A}");
    virtual HResult Get_ClassNamespace(QString& Value) = 0;              // 7
    virtual HResult Get_Methods(IPtr<IMethodDeclCollection>& Value) = 0; // 8
};

struct IClassDeclCollection : IDispatch {
    KX_INTERFACE(IClassDeclCollection, IDispatch, "{27020001-CE32-49C5-96EA-2E66922FC6FC}");
    virtual HResult Get_Count(int& Value) = 0;                        // 7
    virtual HResult Get_Item(int Index, IPtr<IClassDecl>& Value) = 0; // 8
};

// The root of one parsed source file. The engine is one source of it, through
// IUnitTestManager::CreateUnitTestUnit, but callers see only this interface, so another parser can
// supply the same structure.
struct IUnitTestUnit : IDispatch {
    KX_INTERFACE(IUnitTestUnit, IDispatch, "{68AF2AE6-3EEF-4F7C-B80F-A09DF3CFBD7F}");
    virtual HResult Get_Classes(IPtr<IClassDeclCollection>& Value) = 0;       // 7
    virtual HResult Get_Imports(IPtr<INamespaceImportCollection>& Value) = 0; // 8
};

struct IUnitTestCodeGenOptions : IDispatch {
    KX_INTERFACE(IUnitTestCodeGenOptions, IDispatch, "{79482857-1962-44A0-9AE2-00BDA1D9B40D}");
    virtual HResult Get_TemplateFileName(QString& Value) = 0; // 7
    // Placeholders have bodies, so an implementation need not override them, yet each still takes
    // one place in the function table. Slots 8 to 28 are 21 placeholders: after slot 7 they put
    // Get_TestCaseBaseClass at 29. Deleting one would move it to 28 and shift every later
    // operation with it.
    virtual HResult Reserved8() { return E_NOTIMPL; }
    virtual HResult Reserved9() { return E_NOTIMPL; }
    virtual HResult Reserved10() { return E_NOTIMPL; }
    virtual HResult Reserved11() { return E_NOTIMPL; }
    virtual HResult Reserved12() { return E_NOTIMPL; }
    virtual HResult Reserved13() { return E_NOTIMPL; }
    virtual HResult Reserved14() { return E_NOTIMPL; }
    virtual HResult Reserved15() { return E_NOTIMPL; }
    virtual HResult Reserved16() { return E_NOTIMPL; }
    virtual HResult Reserved17() { return E_NOTIMPL; }
    virtual HResult Reserved18() { return E_NOTIMPL; }
    virtual HResult Reserved19() { return E_NOTIMPL; }
    virtual HResult Reserved20() { return E_NOTIMPL; }
    virtual HResult Reserved21() { return E_NOTIMPL; }
    virtual HResult Reserved22() { return E_NOTIMPL; }
    virtual HResult Reserved23() { return E_NOTIMPL; }
    virtual HResult Reserved24() { return E_NOTIMPL; }
    virtual HResult Reserved25() { return E_NOTIMPL; }
    virtual HResult Reserved26() { return E_NOTIMPL; }
    virtual HResult Reserved27() { return E_NOTIMPL; }
    virtual HResult Reserved28() { return E_NOTIMPL; }
    virtual HResult Get_TestCaseBaseClass(QString& Value) = 0;       // 29
    // The one option that can be changed through this interface; the other declared options are
    // read only.
    virtual HResult Set_TestCaseBaseClass(const QString& Value) = 0; // 30
    virtual HResult Get_TestCasePrefix(QString& Value) = 0;          // 31
    virtual HResult Reserved32() { return E_NOTIMPL; }
    virtual HResult Get_TestCaseSuffix(QString& Value) = 0; // 33
    virtual HResult Reserved34() { return E_NOTIMPL; }
    virtual HResult Reserved35() { return E_NOTIMPL; }
    virtual HResult Reserved36() { return E_NOTIMPL; }
    virtual HResult Reserved37() { return E_NOTIMPL; }
    virtual HResult Reserved38() { return E_NOTIMPL; }
    virtual HResult Reserved39() { return E_NOTIMPL; }
    virtual HResult Reserved40() { return E_NOTIMPL; }
    virtual HResult Reserved41() { return E_NOTIMPL; }
    virtual HResult Reserved42() { return E_NOTIMPL; }
    virtual HResult Reserved43() { return E_NOTIMPL; }
    virtual HResult Reserved44() { return E_NOTIMPL; }
    virtual HResult Reserved45() { return E_NOTIMPL; }
    virtual HResult Reserved46() { return E_NOTIMPL; }
    // A format text rather than finished code: the test-case creator combines it with the prefix
    // from slot 31, the class name and the suffix from slot 33.
    virtual HResult Get_RegisterCodeFormat(QString& Value) = 0; // 47
    // Nothing callable follows, but these last placeholders keep the table at its full length. A
    // call to slot 50 on an implementation of our own then answers E_NOTIMPL instead of reading
    // past the table's end.
    virtual HResult Reserved48() { return E_NOTIMPL; }
    virtual HResult Reserved49() { return E_NOTIMPL; }
    virtual HResult Reserved50() { return E_NOTIMPL; }
    virtual HResult Reserved51() { return E_NOTIMPL; }
    virtual HResult Reserved52() { return E_NOTIMPL; }
};

// Carries the choices from the wizard to the generator and the test-case creator. File name,
// framework, test project and unit under test can be set; the header comment flag, default
// extension and output personality can only be read.
struct IUnitTestProperties : IDispatch {
    KX_INTERFACE(IUnitTestProperties, IDispatch, "{4ED630A7-BE45-4EAA-98D2-5730D28546E5}");
    virtual HResult Get_GenerateHeaderComment(bool& Value) = 0; // 7
    virtual HResult Reserved8() { return E_NOTIMPL; }
    virtual HResult Get_DefaultExtension(QString& Value) = 0;    // 9
    virtual HResult Get_FileName(QString& Value) = 0;            // 10
    virtual HResult Set_FileName(const QString& Value) = 0;      // 11
    // The framework is kept as its name, not as an object. IUnitTestManager::FindFramework turns
    // the name into the interface when its runners or project options are needed.
    virtual HResult Get_TestFramework(QString& Value) = 0;       // 12
    virtual HResult Set_TestFramework(const QString& Value) = 0; // 13
    virtual HResult Get_OutputPersonality(QString& Value) = 0;   // 14
    virtual HResult Reserved15() { return E_NOTIMPL; }
    virtual HResult Get_TestProject(QString& Value) = 0;                          // 16
    virtual HResult Set_TestProject(const QString& Value) = 0;                    // 17
    virtual HResult Get_UnitUnderTest(QString& Value) = 0;                        // 18
    virtual HResult Set_UnitUnderTest(const QString& Value) = 0;                  // 19
    // The way to the base class of the test cases, which has no setter among the properties
    // themselves.
    virtual HResult Get_CodeGenOptions(IPtr<IUnitTestCodeGenOptions>& Value) = 0; // 20
};

struct IUnitTestGenerator : IDispatch {
    KX_INTERFACE(IUnitTestGenerator, IDispatch, "{84ECBF65-217B-45CE-AA58-5B4CF30C9497}");
    // There is no out parameter, so the status is all the caller gets back. Both arguments must be
    // complete before the call, because no later operation here adds to a generation.
    virtual HResult Generate(const IPtr<IUnitTestUnit>& Unit, const IPtr<IUnitTestProperties>& Properties) = 0; // 7
};

// Describes how a test project is run. Its readable texts sit on the odd slots 7 to 13, with a
// placeholder after each.
struct IUnitTestRunner : IDispatch {
    KX_INTERFACE(IUnitTestRunner, IDispatch, "{F84973EA-AA07-4C28-AA1C-51825DECEA06}");
    virtual HResult Get_Name(QString& Value) = 0; // 7
    virtual HResult Reserved8() { return E_NOTIMPL; }
    virtual HResult Get_HostApplication(QString& Value) = 0; // 9
    virtual HResult Reserved10() { return E_NOTIMPL; }
    virtual HResult Get_ConditionalDefine(QString& Value) = 0; // 11
    virtual HResult Reserved12() { return E_NOTIMPL; }
    virtual HResult Get_UnitDir(QString& Value) = 0; // 13
    virtual HResult Reserved14() { return E_NOTIMPL; }
};

struct IUnitTestRunners : IDispatch {
    KX_INTERFACE(IUnitTestRunners, IDispatch, "{20955464-F52F-478F-80F9-649910FD3CFB}");
    virtual HResult Get_Count(int& Value) = 0;                             // 7
    virtual HResult Get_Item(int Index, IPtr<IUnitTestRunner>& Value) = 0; // 8
};

struct IUnitTestProjectOptions : IDispatch {
    KX_INTERFACE(IUnitTestProjectOptions, IDispatch, "{F3C40A20-001B-408C-B818-A2B91091617D}");
    virtual HResult Get_MainSourceTemplate(QString& Value) = 0; // 7
    virtual HResult Reserved8() { return E_NOTIMPL; }
    virtual HResult Get_ProjectExtension(QString& Value) = 0; // 9
    virtual HResult Reserved10() { return E_NOTIMPL; }
    virtual HResult Get_ProjectType(QString& Value) = 0; // 11
    virtual HResult Reserved12() { return E_NOTIMPL; }
    virtual HResult Get_AssemblyReferences(QString& Value) = 0; // 13
    virtual HResult Reserved14() { return E_NOTIMPL; }
    virtual HResult Reserved15() { return E_NOTIMPL; }
    virtual HResult Reserved16() { return E_NOTIMPL; }
    // The only answer here that is a flag; the other readable options are texts.
    virtual HResult Get_InitializeProject(bool& Value) = 0; // 17
    virtual HResult Reserved18() { return E_NOTIMPL; }
};

// Ties a framework's name and personality to its folders, its project options and its runners. A
// runner is reached either by walking Get_Runners or directly by name through FindRunner.
struct IUnitTestFramework : IDispatch {
    KX_INTERFACE(IUnitTestFramework, IDispatch, "{782F002B-C7FC-499D-B1E9-B156B94F6A7C}");
    virtual HResult Get_Name(QString& Value) = 0; // 7
    virtual HResult Reserved8() { return E_NOTIMPL; }
    virtual HResult Get_Personality(QString& Value) = 0; // 9
    virtual HResult Reserved10() { return E_NOTIMPL; }
    virtual HResult Get_InstallPath(QString& Value) = 0; // 11
    virtual HResult Reserved12() { return E_NOTIMPL; }
    virtual HResult Get_SourcePath(QString& Value) = 0; // 13
    virtual HResult Reserved14() { return E_NOTIMPL; }
    virtual HResult Get_RunnerPath(QString& Value) = 0; // 15
    virtual HResult Reserved16() { return E_NOTIMPL; }
    // Slots 16 and 17 are both placeholders, which breaks the alternation of the slots before
    // them. Without this second one Get_ProjectOptions would sit at 17 instead of 18.
    virtual HResult Reserved17() { return E_NOTIMPL; }
    virtual HResult Get_ProjectOptions(IPtr<IUnitTestProjectOptions>& Value) = 0;      // 18
    virtual HResult Get_Runners(IPtr<IUnitTestRunners>& Value) = 0;                    // 19
    // A passing status does not by itself prove that Value was filled, so test the pointer before
    // using it.
    virtual HResult FindRunner(const QString& Name, IPtr<IUnitTestRunner>& Value) = 0; // 20
};

// Lists the frameworks of all personalities together; a caller that wants those of one personality
// compares Get_Personality item by item.
struct IUnitTestFrameworks : IDispatch {
    KX_INTERFACE(IUnitTestFrameworks, IDispatch, "{B2E4EDDB-55CF-49F3-AA73-D3FA017A7367}");
    virtual HResult Get_Count(int& Value) = 0;                                // 7
    virtual HResult Get_Item(int Index, IPtr<IUnitTestFramework>& Value) = 0; // 8
};

struct IUnitTestProjectSettings : IDispatch {
    KX_INTERFACE(IUnitTestProjectSettings, IDispatch, "{C9F93BB4-6075-418A-974A-88D1D7838A2B}");
    virtual HResult Get_DefaultFolder(QString& Value) = 0; // 7
    virtual HResult Reserved8() { return E_NOTIMPL; }
    virtual HResult Get_DefaultProjectName(QString& Value) = 0; // 9
    virtual HResult Reserved10() { return E_NOTIMPL; }
    virtual HResult Get_ProjectNameSuffix(QString& Value) = 0; // 11
    virtual HResult Reserved12() { return E_NOTIMPL; }
};

// The object the rest is reached from. Its operations follow slot order, not the order of use:
// InitializeEngine stands at slot 11, after the operations that create units and properties, and
// cannot be moved up for readability.
struct IUnitTestManager : IDispatch {
    KX_INTERFACE(IUnitTestManager, IDispatch, "{B3A362FD-43FD-4B84-89E4-61BBB9E817EF}");
    virtual HResult CreateUnitTestUnit(const QString& FileName, IPtr<IUnitTestUnit>& Value) = 0;       // 7
    virtual HResult CreateTestProperties(IPtr<IUnitTestProperties>& Value) = 0;                        // 8
    virtual HResult Get_Generator(IPtr<IUnitTestGenerator>& Value) = 0;                                // 9
    virtual HResult FindFramework(const QString& Name, IPtr<IUnitTestFramework>& Value) = 0;           // 10
    virtual HResult InitializeEngine(const QString& TemplateFolder, const QString& AppDataFolder) = 0; // 11
    virtual HResult Get_Frameworks(IPtr<IUnitTestFrameworks>& Value) = 0;                              // 12
    virtual HResult Get_ProjectSettings(IPtr<IUnitTestProjectSettings>& Value) = 0;                    // 13
};
// A failing status of the engine or of one of our own implementations.
class TESTWIZARDS_EXPORT EUnitTestCallError : public Exception {
public:
    // Message and code are kept apart, so a handler can compare ErrorCode without taking the
    // number out of the text.
    EUnitTestCallError(QString Message, HResult Code) : Exception(std::move(Message)), ErrorCode(Code) {}
    ~EUnitTestCallError() override;
    QString ClassName() const override { return QStringLiteral("EUnitTestCallError"); }
    HResult ErrorCode;
};

// The automation-result check: a failing code raises at the call.
inline void UTCheck(HResult Result, const char* Operation)
{
    // Failing codes have the top bit set and are therefore negative: E_UNEXPECTED (0x8000FFFF) is
    // -2147418113 and raises, while S_OK (0) and other success codes such as 1 pass. The cast to
    // quint32 below prints the bit pattern, here 8000ffff, rather than a negative number.
    // Operation should be a plain name, since a place marker such as %2 inside it would be filled
    // by the second arg call.
    if (Result < 0)
        throw EUnitTestCallError(QStringLiteral("The unit-test call %1 failed (0x%2)")
                                     .arg(QLatin1String(Operation))
                                     .arg(quint32(Result), 8, 16, QLatin1Char('0')),
                                 Result);
}

// Runs the body of one of our own operations: an exception becomes
// E_UNEXPECTED.
template <typename F>
HResult UTGuard(F&& Body)
{
    // Whatever Body returns is dropped, so a status from a nested call must go through UTCheck
    // inside it; otherwise a failure there would still end in S_OK.
    try {
        Body();
        return S_OK;
    } catch (...) {
        // The type, message and code of the exception end here. A nested EUnitTestCallError
        // carrying E_FAIL also comes out as E_UNEXPECTED, and out parameters written before the
        // throw keep what they were given, so callers must not read them after a failure.
        return E_UNEXPECTED;
    }
}
