// The unit-test wizards' shared base: a project's unit-test settings (the
// storage node "UnitTesting" of its project file), the routines that read
// the open project group, pick names and folders and edit project options,
// the names of personalities, and the access to the outside engine testkit.
//
// Stored form, one child element per setting under the project's node
// "UnitTesting":
//
//   <UnitTesting>
//     <TestProjectName>/src/app/Test/AppTests.kpxproj</TestProjectName>   (a source project)
//     <SourceProjectName>/src/app/App.kpxproj</SourceProjectName>         (a test project)
//     <TestFramework>KxUnit</TestFramework>
//     <TestRunner>Console</TestRunner>
//   </UnitTesting>
//
// A source project loads only its test project name; a test project
// (whose test project name is empty) loads the other three.  A project is
// a unit-test project when its loaded test framework is not empty.
//
// The engine: testkit.dll is loaded once through the host's managed add-in
// loader from the host's bin folder and offers IUnitTestManager through the
// IDE services object; a failed load leaves no manager, so the next use
// tries again.  "progid:" framework paths are looked up in the host's
// settings: the value "open" of the key rkBaseRegKey\ProgIDs\<program id>
// names the program.
#pragma once

#include "testwizards/Export.h"
#include "testwizards/TestkitTLB.h"
#include "testwizards/UnitTestIntf.h"

#include "hostdesign/ProjectIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

class QComboBox;

// A name the wizards cannot use (a path separator, "." or "..").
class TESTWIZARDS_EXPORT EUnitTestNameError : public Exception {
public:
    using Exception::Exception;
    ~EUnitTestNameError() override;
    QString ClassName() const override { return QStringLiteral("EUnitTestNameError"); }
};

namespace UnitTestUtils {

enum TUnitTestProjectType { ptNone, ptSource, ptTest, ptAny };
using TUnitTestProjectTypes = unsigned; // bits 1 << TUnitTestProjectType
inline constexpr TUnitTestProjectTypes utBit(TUnitTestProjectType t) { return 1u << unsigned(t); }

inline const QString sUnitTestingNode = QStringLiteral("UnitTesting");
inline const QString sTestProjectName = QStringLiteral("TestProjectName");
inline const QString sSourceProjectName = QStringLiteral("SourceProjectName");
inline const QString sTestFramework = QStringLiteral("TestFramework");
inline const QString sTestRunner = QStringLiteral("TestRunner");
inline const QString sCppPersonality = QStringLiteral("Corvane.Personality");

// A project's settings: loaded once at construction, each change written
// to the project at once.
class TESTWIZARDS_EXPORT TUnitTestProjectSettings : public TInterfacedObject, public IOTAUnitTestProjectSettings {
public:
    KX_INTERFACES(IOTAUnitTestProjectSettings)
    explicit TUnitTestProjectSettings(const IPtr<IOTAProject>& Project);
    QString GetSourceProjectName() override { return FSourceProjectName; }
    QString GetTestFramework() override { return FTestFramework; }
    QString GetTestProjectName() override { return FTestProjectName; }
    QString GetTestRunner() override { return FTestRunner; }
    void SetSourceProjectName(const QString& Value) override;
    void SetTestFramework(const QString& Value) override;
    void SetTestProjectName(const QString& Value) override;
    void SetTestRunner(const QString& Value) override;

private:
    void LoadSettings();
    void WriteSetting(const QString& Name, const QString& Value);
    IPtr<IOTAProject> FProject;
    QString FTestProjectName, FSourceProjectName, FTestFramework, FTestRunner;
};

// The four settings of a "UnitTesting" node as LoadSettings reads them (a
// null node gives four empty texts); the fuzz harness reads nodes with it.
struct TStoredSettings {
    QString TestProjectName, SourceProjectName, TestFramework, TestRunner;
    friend bool operator==(const TStoredSettings&, const TStoredSettings&) = default;
};
TESTWIZARDS_EXPORT TStoredSettings ReadSettingsNode(const QDomElement& Node);
// Sets one child element's text (made when missing).
TESTWIZARDS_EXPORT void WriteSettingsChild(QDomElement Node, const QString& Name, const QString& Value);

// The engine's manager, loaded on first use; raises when the engine is
// missing (naming the file) or fails.
TESTWIZARDS_EXPORT IPtr<IUnitTestManager> UnitTestManager();
// Tests: whether a manager is held now.
TESTWIZARDS_EXPORT bool HasUnitTestManager();

TESTWIZARDS_EXPORT IPtr<IOTAUnitTestProjectSettings> CreateProjectSettings(const IPtr<IOTAProject>& Project);
TESTWIZARDS_EXPORT void AssignTestProjectSettings(const IPtr<IOTAProject>& TestProject,
                                                  const IPtr<IOTAProject>& SourceProject, const QString& Framework,
                                                  const QString& Runner);
TESTWIZARDS_EXPORT bool IsUnitTestProject(const IPtr<IOTAProject>& Project);
TESTWIZARDS_EXPORT QString GetProjectTestFramework(const IPtr<IOTAProject>& Project);
TESTWIZARDS_EXPORT bool IsCppProject(const IPtr<IOTAProject>& Project);
TESTWIZARDS_EXPORT QString GetActiveProjectPersonality(bool ShortName);
TESTWIZARDS_EXPORT QString ExtractBasePersonalityName(const QString& Personality);
TESTWIZARDS_EXPORT QString GetPersonalityFullName(const QString& ShortName);
TESTWIZARDS_EXPORT QString ExtractBaseName(const QString& FileName);
TESTWIZARDS_EXPORT bool IsCodeModule(const QString& FileName);
// The first file of a module the host made that IsCodeModule accepts.
TESTWIZARDS_EXPORT QString GetCodeFileNameForModule(const IPtr<IInterface>& Module);
// The open project of that file (the main project group's, else a module
// of the host's): null when none is open; EInvalidCast when the module is
// no project.
TESTWIZARDS_EXPORT IPtr<IOTAProject> GetOTAProject(const QString& FileName);
// The first project of the main project group that holds the file.
TESTWIZARDS_EXPORT IPtr<IOTAProject> GetProjectForFile(const QString& FileName);
TESTWIZARDS_EXPORT void GetProjectCodeModules(const IPtr<IOTAProject>& Project, QStringList& List);
TESTWIZARDS_EXPORT int GetProjectNames(QStringList& List, TUnitTestProjectTypes Types);
TESTWIZARDS_EXPORT bool ProjectExists(const QString& BaseName);
// Raise EUnitTestNameError for a name with a path separator, "." or "..".
TESTWIZARDS_EXPORT QString MakeUniqueDirectoryName(const QString& Folder, const QString& Name, bool AppendOne);
TESTWIZARDS_EXPORT QString MakeUniqueProjectName(const QString& Folder, const QString& Name);
TESTWIZARDS_EXPORT void CheckPlainName(const QString& Name);
TESTWIZARDS_EXPORT QString AssemblePath(const QStringList& Parts, int Last, bool TrailingSeparator);
TESTWIZARDS_EXPORT QString ExpandProgIDToPath(const QString& Text);
// Tests: the settings key of a program id.
TESTWIZARDS_EXPORT QString ProgIDKey(const QString& ProgID);
TESTWIZARDS_EXPORT void PopulateFrameworkList(QComboBox* Combo, const QString& Personality, const QString& Preferred);
TESTWIZARDS_EXPORT void AddConditionalDefineToProject(const IPtr<IInterface>& Project, const QString& Define);
TESTWIZARDS_EXPORT void AddUnitDirToProject(const IPtr<IInterface>& Project, const QString& Folder);
TESTWIZARDS_EXPORT void SetProjectUnitOutputDir(const IPtr<IInterface>& Project, const QString& Folder);
TESTWIZARDS_EXPORT void AddSearchPathToProject(const IPtr<IInterface>& Project,
                                               const IPtr<IUnitTestFramework>& Framework);
// Managed projects only; this host makes none, so these do nothing.
TESTWIZARDS_EXPORT void AddReferencesToProject(const IPtr<IInterface>& Project,
                                               const IPtr<IUnitTestFramework>& Framework);
TESTWIZARDS_EXPORT void CopyProjectReferences(const IPtr<IInterface>& From, const IPtr<IInterface>& To);
TESTWIZARDS_EXPORT void SetProjectHostApplication(const IPtr<IInterface>& Project, const QString& Program);
TESTWIZARDS_EXPORT bool ConfirmDlg(const QString& Message);
// A project option by name (empty when the project has no options object).
TESTWIZARDS_EXPORT QString ProjectOption(const IPtr<IInterface>& Project, const QString& Name);

TESTWIZARDS_EXPORT void finalization();

} // namespace UnitTestUtils
