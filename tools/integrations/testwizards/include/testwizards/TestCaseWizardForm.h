// The New Test Case wizard: two pages.  The first picks a source file and
// shows its classes and methods as a tree whose state icons choose what
// gets tests; the second picks the test project, the test unit's file
// name, the framework and the base class of the test cases.  Every choice
// goes into one engine properties object.  Pascal and C# files are read by
// the engine, C++ files (.h, .hpp, .cpp) by the shared C++ unit parser.
// Finish opens or creates the test unit; for projects that are not C++
// projects the engine then generates the tests into it and the unit under
// test joins the test project.
//
// State icons (StateRole): 1 the item is not chosen; 2 chosen under a
// parent showing 1 or 2; 3 chosen at the top or under a parent showing 3.
// Choosing an item chooses its ancestors too.  The tree shows them as
// unchecked, partly checked and checked.
//
// The previous unit (and with it the structure parser's one result) is let
// go before the next file is parsed, so a second C++ file is read from its
// own parse.  The test unit's file name is resolved against the test
// project's folder at Finish and refused when it would leave that folder.
#pragma once

#include "testwizards/Export.h"
#include "testwizards/TestkitTLB.h"

#include "hostdesign/ProjectIntf.h"

#include <QDialog>

#include <map>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TOpenDialog;

namespace TestCaseWizardForm {
inline const QString sCase = QStringLiteral("Case");
inline const QString sCppSourceFiles = QStringLiteral("(*.h, *.hpp)|*.h;*.hpp|All Files (*.*)|*.*");
inline const QString sSourceFiles = QStringLiteral("Source Files (*.pas, *.cs)|*.pas;*.cs|All Files (*.*)|*.*");
inline const QString sOutsideFolder = QStringLiteral("The test unit \"%1\" would lie outside the folder %2.");
inline const QString sNoTestUnit = QStringLiteral("Name the test unit's file.");
inline const QString sNoFramework = QStringLiteral("Choose a test framework for the test case.");
inline constexpr int kSourceHelp = 13530;
inline constexpr int kDetailsHelp = 13531;
// The tree's roles: the state icon (1 to 3) and the item image (0 class, 1 method).
inline constexpr int StateRole = Qt::UserRole + 1;
inline constexpr int ImageRole = Qt::UserRole + 2;
enum TStateImage { siNone, siDisabled, siParentDisabled, siEnabled };

// Creates the wizard, shows it modally (through the dialog service) and
// frees it.
TESTWIZARDS_EXPORT void TestCaseWizardExecute();
TESTWIZARDS_EXPORT void finalization();
} // namespace TestCaseWizardForm

class TESTWIZARDS_EXPORT TTestCaseWizard : public QDialog {
public:
    explicit TTestCaseWizard(QWidget* Parent = nullptr);
    ~TTestCaseWizard() override;

    QStackedWidget* WizardPages;
    QComboBox* SourceFileName;
    QPushButton* SelectSourceFileButton;
    QTreeWidget* ItemTree;
    QComboBox* TestProjectName;
    QLineEdit* UnitTestFileName;
    QComboBox* TestFramework;
    QComboBox* TestCaseBaseClassName;
    QPushButton* PrevButton;
    QPushButton* NextButton;
    QPushButton* FinishButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    TOpenDialog* FileOpenDialog;

    IPtr<IUnitTestProperties> Properties() const { return FUnitTestProperties; }
    IPtr<IUnitTestUnit> Unit() const { return FUnitTestUnit; }
    bool IsCppProject() const { return FIsCppProject; }
    int CurrentHelpContext() const;
    // What the tree shows for its items, set again after every change.
    int TreeBuilds() const { return FTreeBuilds; }

    void PopulateFileList();
    void PopulateItemTree();
    void PopulateProjectList();
    // Acts on the source text (nothing when it is the file acted on last).
    void SourceFileSelected();
    IPtr<ITestableCodeObject> GetCodeObject(QTreeWidgetItem* Node) const;
    // A click on a node's state icon: chooses the item or lets it go.
    void ClickedOnStateIcon(QTreeWidgetItem* Node);
    void SetNodeState(QTreeWidgetItem* Node, bool Value);
    void UpdateNodeState(QTreeWidgetItem* Node);
    void UpdateNodeImage(QTreeWidgetItem* Node);
    void ClearItemTree();
    IPtr<IOTAProject> GetUnitUnderTestProject() const;
    void AddUnitUnderTestToProject();
    void SetInputMade(bool Value) { FInputMade = Value; }
    // The source file chosen through the file dialog.
    void FileOpenExecute();

    void UpdateActions();
    void FinishWizardExecute();
    void GenerateTestCase();

protected:
    void reject() override;

private:
    void TestProjectNameChange();
    void TestFrameworkChange();
    void WizardPagesChange();
    QString RelativeTestFileName() const;
    template <typename F>
    void guarded(F&& Body);

    std::unique_ptr<TOpenDialog> FFileOpenDialog;
    bool FInputMade = false;
    bool FUpdatingTree = false;
    int FTreeBuilds = 0;
    IPtr<IUnitTestUnit> FUnitTestUnit;
    IPtr<IUnitTestProperties> FUnitTestProperties;
    QString FSelectedSourceFile;
    bool FIsCppProject = false;
    std::map<QTreeWidgetItem*, IPtr<ITestableCodeObject>> FItems;
};
