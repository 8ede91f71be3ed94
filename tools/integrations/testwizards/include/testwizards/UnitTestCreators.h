// The creators of the unit-test wizards: a new test project through the
// host's project creation, and a new test-case unit through the host's
// module creation, both expanded from the engine's template files by the
// host's template filter with named parameters (and, for C++ test cases,
// the collection "TestClasses" of the chosen classes and methods).
//
// Test-case parameters: GenerateHeaderComment, DefaultExtension, FileName,
// TestFramework, OutputPersonality, TestProject, UnitUnderTest,
// NameOfUnitUnderTest, TestCaseBaseClass, TestCasePrefix, TestCaseSuffix,
// UnitName, Namespace, RegisterCode; "TestClasses" (for the output
// personality Corvane.Personality only) holds one entry per checked class
// (Name, and the collection Methods: Name, Signature and, for an overload,
// Overload) of the checked methods.  Test-project parameters: ProjectName,
// ProjectType (always empty), TestRunner, TestFramework.
#pragma once

#include "testwizards/Export.h"
#include "testwizards/TestkitTLB.h"

#include "hostdesign/ExpertFilter.h"
#include "hostdesign/GalleryIntf.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A test-case creator's own face: the unit's text for a module identifier.
struct IUnitTestCreator : IInterface {
    KX_INTERFACE(IUnitTestCreator, IInterface, "{3C37B8EC-09C5-4BB5-B46E-02BFEB6E2EF2}");
    virtual QString NewImplSourceAsString(const QString& ModuleIdent) = 0;
};

namespace UnitTestCreators {

inline const QString sProjectExists = QStringLiteral("Project \"%1\" already exists, choose a different name.");

// The parameters of one expansion: named texts in the order set, and at
// most one collection.
struct TESTWIZARDS_EXPORT TTemplateParams {
    QList<QPair<QString, QString>> Values;
    QString CollectionName;
    TExpertValueSets Collection;
    void Set(const QString& Name, const QString& Value) { Values.append({Name, Value}); }
    QString Value(const QString& Name) const;
};

// The template file (relative to the host's template folder) expanded
// with the parameters, through the one filter of the process.
TESTWIZARDS_EXPORT QString ExpandTemplate(const QString& TemplateFile, const TTemplateParams& Params);

class TESTWIZARDS_EXPORT TUnitTestProjectCreator : public TInterfacedObject,
                                                   public IOTAProjectCreator,
                                                   public IOTAPersonalityProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator, IOTAPersonalityProjectCreator)
    TUnitTestProjectCreator(QString FileName, IPtr<IUnitTestFramework> Framework, QString RunnerName);

    // IOTACreator, IOTAProjectCreator
    QString GetCreatorType() override { return {}; }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return false; }
    QString GetFileName() override { return FProjectFileName; }
    // The project source's text (GetSource); empty without a template.
    QString NewProjectSource(const QString& ProjectName) override;
    // IOTAPersonalityProjectCreator
    QString GetPersonality() override;
    bool GetShowSource() override;
    void CreateDefaultModule(const IPtr<IInterface>& Module) override { CreateMainSource(Module); }

    // The further answers of the host's project-creator interfaces.
    QString GetLanguage() { return {}; }
    bool GetIncludeInProject() { return false; }
    QString GetFrameworkType() { return QStringLiteral("Loom"); }
    int GetAppType() { return 2; }
    QStringList GetSupportedPlatforms()
    {
        return {QStringLiteral("Win32"), QStringLiteral("Win64"), QStringLiteral("OSX32")};
    }
    QString PreferredPlatform() { return GetSupportedPlatforms().first(); }
    QString GetMainSourceFileName() { return {}; }
    QString GetMainFormName() { return {}; }
    QString GetProjectFileName() { return FProjectFileName; }
    // The project source's parameters and text; empty without a template.
    TTemplateParams SourceParams();
    QString GetSource();
    // The legacy project description (the fixed XML document).
    QString GetMakeSource();
    // Called back once the project module exists: references, search and
    // output folders, the personality's project initialization, the
    // runner's host application, define and unit folder.
    void CreateMainSource(const IPtr<IInterface>& Module);

private:
    QString FProjectFileName;
    QString FTestRunnerName;
    IPtr<IUnitTestFramework> FTestFramework;
    QString FProjectType; // no operation assigns it
};

class TESTWIZARDS_EXPORT TUnitTestModuleCreator : public TInterfacedObject,
                                                  public IUnitTestCreator,
                                                  public IOTAModuleCreator {
public:
    KX_INTERFACES(IUnitTestCreator, IOTAModuleCreator)
    TUnitTestModuleCreator(IPtr<IUnitTestProperties> Properties, IPtr<IClassDeclCollection> ClassList);

    QString NewImplSourceAsString(const QString& ModuleIdent) override;
    // IOTACreator, IOTAModuleCreator
    QString GetCreatorType() override { return QStringLiteral("Unit"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override;
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override;
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString& ModuleIdent, const QString&, const QString&) override
    {
        return NewImplSourceAsString(ModuleIdent);
    }
    bool GetMainForm() { return false; }
    bool GetShowForm() { return false; }
    bool GetShowSource() { return true; }

    // The parameters of the test-case unit for a module identifier.
    TTemplateParams TestCaseParams(const QString& ModuleIdent);
    // The registration text: the register format applied to prefix, class
    // name and suffix of each checked class, joined by a line break and two
    // blanks; empty without a format.
    QString GetTestRegisterCode();
    IPtr<IOTAProject> Project() const { return FProject; }

private:
    IPtr<IOTAProject> FProject;
    IPtr<IUnitTestProperties> FTestProperties;
    IPtr<IClassDeclCollection> FClassDeclList;
};

// Creates and opens the test project; raises when it exists already.
TESTWIZARDS_EXPORT IPtr<IOTAProject> CreateUnitTestProject(const IPtr<IOTAProject>& SourceProject,
                                                           const QString& ProjectName, const QString& Location,
                                                           bool AddToGroup, const IPtr<IUnitTestFramework>& Framework,
                                                           const QString& RunnerName);
// Creates the test-case unit through the host's module creation.
TESTWIZARDS_EXPORT IPtr<IInterface> CreateUnitTestCaseModule(const IPtr<IUnitTestProperties>& Properties,
                                                             const IPtr<IClassDeclCollection>& ClassList);
// The text as a host file object: null for an empty text.
TESTWIZARDS_EXPORT IPtr<IOTAFile> StringToIOTAFile(const QString& Text);

TESTWIZARDS_EXPORT void finalization();

} // namespace UnitTestCreators
