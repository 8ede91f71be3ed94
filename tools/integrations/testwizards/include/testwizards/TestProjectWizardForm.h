// The New Test Project wizard: two pages.  The first names the test
// project, its folder and personality and shows the project under test
// (the active project, unless that is a test project itself); the second
// picks the engine's test framework for that personality and one of its
// runners.  Finish creates the project (UnitTestCreators::CreateUnitTestProject).
//
// Proposals: with no active project or a test project active, a fresh
// folder below the host's default project folder named after the engine's
// default project name and numbered from 1; with a source project active,
// its folder plus the engine's default folder, and the project's name with
// the engine's suffix, numbered from 2 when such a project exists there.
//
// Typed characters a name cannot hold are dropped as typed; pasted text
// passes, so Finish checks the name (no separators, "." or "..") and makes
// the location absolute and clean before anything is created.  Finish and
// Next also need a framework: without one the creators would have none.
#pragma once

#include "testwizards/Export.h"
#include "testwizards/TestkitTLB.h"

#include "hostdesign/IDERegularExpression.h"
#include "hostdesign/ProjectIntf.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace TestProjectWizardForm {
inline const QString sWizardCaption = QStringLiteral("Test %1 Wizard - Step %2 of %3");
inline const QString sProject = QStringLiteral("Project");
inline const QString sNone = QStringLiteral("<None>");
inline const QString sConfirmClose = QStringLiteral("Are you sure you want to close the wizard?");
inline const QString sNoFramework = QStringLiteral("Choose a test framework for the new project.");
// Characters dropped as typed: in the project name, and in the location.
inline const QString sNameFilter = QStringLiteral("[\\\\/:\\*\\?<>|]");
inline const QString sLocationFilter = QStringLiteral("[/\\*?<>|]");
inline constexpr int kDetailsHelp = 13535;
inline constexpr int kFrameworkHelp = 13536;
} // namespace TestProjectWizardForm

class TESTWIZARDS_EXPORT TTestProjectWizard : public QDialog {
public:
    explicit TTestProjectWizard(QWidget* Parent = nullptr);
    ~TTestProjectWizard() override;

    // The widgets, by the names a person sees them under.
    QStackedWidget* WizardPages;
    QComboBox* SourceProjectName;
    QLineEdit* TestProjectName;
    QLineEdit* TestProjectLocation;
    QPushButton* BrowseBtn;
    QComboBox* TestPersonality;
    QCheckBox* AddToProjectGroup;
    QComboBox* TestFramework;
    QComboBox* TestRunner;
    QPushButton* PrevButton;
    QPushButton* NextButton;
    QPushButton* FinishButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

    bool InputMade() const { return FInputMade; }
    IPtr<IOTAProject> SourceProject() const { return FSourceProject; }
    // The help context of the page shown.
    int CurrentHelpContext() const;
    // The project Finish made; null before.
    IPtr<IOTAProject> CreatedProject() const { return FCreated; }

    // The action updates (run after every change).
    void UpdateActions();
    // Finish: creates the project and ends the form with OK; a failure is
    // shown and the wizard stays open with its entries.
    void FinishWizardExecute();
    void GenerateTestProject();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void reject() override;

private:
    void InitFromActiveProject();
    void PopulatePersonalities();
    void TestPersonalityChange();
    void PopulateRunners();
    void WizardPagesChange();
    void BrowseForFolder();
    bool CloseQuery();

    bool FInputMade = false;
    bool FClosingAccepted = false;
    std::unique_ptr<TIDERegularExpression> FRegExp;
    IPtr<IOTAProject> FSourceProject;
    IPtr<IOTAProject> FCreated;
};

namespace TestProjectWizardForm {
// Creates the wizard, shows it modally (through the dialog service) and
// frees it.
TESTWIZARDS_EXPORT void TestProjectWizardExecute();
} // namespace TestProjectWizardForm
