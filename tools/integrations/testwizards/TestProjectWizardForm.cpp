/*
 * Runs a two-page dialog that collects the name, folder, personality, framework and runner of a
 * new test project and then has it created. Choices flow down a chain: the personality fills the
 * framework list, the framework fills the runner list, and UpdateActions then decides which
 * buttons are on. The constructor connects the signals first and fills the fields afterwards, so
 * the same handlers serve both set-up and user input. Finish hands the collected values to
 * UnitTestCreators::CreateUnitTestProject and closes the dialog only on success. FInputMade
 * remembers whether leaving needs a confirmation.
 */
#include "testwizards/TestProjectWizardForm.h"

#include "WizardLayout.h"
#include "testwizards/UnitTestCreators.h"
#include "testwizards/UnitTestUtils.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/GalleryIntf.h"
#include "hostdesign/NewTemplates.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "ornithhostcore/ProjectTraits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace TestProjectWizardForm;
using namespace UnitTestUtils;

namespace {

// Gives a null pointer when the host offers no module services, so callers need only one test for
// having no project to work from.
IPtr<IOTAProject> activeProject()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    return services ? services->GetActiveProject() : IPtr<IOTAProject>();
}

QString withSeparator(const QString& Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// An empty name gives null without asking the engine; that is the state of the combo box when no
// personality is chosen. Callers must test the result: PopulateRunners then leaves its list empty,
// while GenerateTestProject throws.
IPtr<IUnitTestFramework> findFramework(const QString& Name)
{
    IPtr<IUnitTestFramework> framework;
    if (Name.isEmpty()) return framework;
    UTCheck(UnitTestManager()->FindFramework(Name, framework), "FindFramework");
    return framework;
}

// Whether one of the engine's frameworks is for that personality.
bool engineHasFrameworkFor(const QString& Personality)
{
    IPtr<IUnitTestFrameworks> frameworks;
    UTCheck(UnitTestManager()->Get_Frameworks(frameworks), "Get_Frameworks");
    int count = 0;
    UTCheck(frameworks->Get_Count(count), "Get_Count");
    for (int i = 0; i < count; ++i) {
        IPtr<IUnitTestFramework> f;
        UTCheck(frameworks->Get_Item(i, f), "Get_Item");
        QString personality;
        UTCheck(f->Get_Personality(personality), "Get_Personality");
        // The comparison is exact and case-sensitive, so Personality has to be the full name as
        // the engine spells it.
        if (personality == Personality) return true;
    }
    return false;
}

} // namespace

// The order is widgets, then signals, then values. The handlers read widgets of both pages, so all
// of them must exist before the first setText or addItem that can fire a signal.
TTestProjectWizard::TTestProjectWizard(QWidget* Parent) : QDialog(Parent), FRegExp(new TIDERegularExpression)
{
    setObjectName(QStringLiteral("TestProjectWizard"));
    const WizardLayout::Frame frame = WizardLayout::buildFrame(this, 636, 379);
    WizardPages = frame.pages;
    PrevButton = frame.prev;
    NextButton = frame.next;
    FinishButton = frame.finish;
    CancelButton = frame.cancel;
    HelpButton = frame.help;

    QVBoxLayout* rows = nullptr;
    QWidget* details = WizardLayout::addPage(
        WizardPages, QStringLiteral("SpecifyTestDetails"), QStringLiteral("Specify Test Project Details"),
        QStringLiteral("Fill in the fields below to specify the test project name, the type of project to create"),
        &rows);
    SourceProjectName = new QComboBox(details);
    SourceProjectName->setObjectName(QStringLiteral("SourceProjectName"));
    SourceProjectName->setEditable(true);
    WizardLayout::addRow(rows, QStringLiteral("&Source Project:"), SourceProjectName,
                         QStringLiteral("Name of the project containing the units to be tested"));
    TestProjectName = new QLineEdit(details);
    TestProjectName->setObjectName(QStringLiteral("TestProjectName"));
    WizardLayout::addRow(rows, QStringLiteral("&Project Name:"), TestProjectName,
                         QStringLiteral("Name of the new test project to create"));
    TestProjectLocation = new QLineEdit(details);
    TestProjectLocation->setObjectName(QStringLiteral("TestProjectLocation"));
    WizardLayout::addRow(rows, QStringLiteral("&Location:"), TestProjectLocation,
                         QStringLiteral("Folder where new test project should be created"));
    BrowseBtn = new QPushButton(QStringLiteral("..."), details);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    rows->addWidget(BrowseBtn, 0, Qt::AlignRight);
    TestPersonality = new QComboBox(details);
    TestPersonality->setObjectName(QStringLiteral("TestPersonality"));
    WizardLayout::addRow(
        rows, QStringLiteral("P&ersonality:"), TestPersonality,
        QStringLiteral("The personality of the new test project.  Must match source project when specified."));
    AddToProjectGroup = new QCheckBox(QStringLiteral("&Add to project group"), details);
    AddToProjectGroup->setObjectName(QStringLiteral("AddToProjectGroup"));
    AddToProjectGroup->setChecked(true);
    AddToProjectGroup->setToolTip(
        QStringLiteral("After creating the new project, add it to the current opened project group."));
    rows->addWidget(AddToProjectGroup);
    rows->addStretch(1);

    QWidget* frameworks = WizardLayout::addPage(WizardPages, QStringLiteral("FrameworkSelectionPage"),
                                                QStringLiteral("Specify Test Framework Options"),
                                                QStringLiteral("Select the test framework and test runner"), &rows);
    TestFramework = new QComboBox(frameworks);
    TestFramework->setObjectName(QStringLiteral("TestFramework"));
    WizardLayout::addRow(rows, QStringLiteral("Test Fr&amework:"), TestFramework);
    TestRunner = new QComboBox(frameworks);
    TestRunner->setObjectName(QStringLiteral("TestRunner"));
    WizardLayout::addRow(rows, QStringLiteral("Test &Runner:"), TestRunner);
    rows->addStretch(1);

    // Key presses in these two fields pass through eventFilter first, which can swallow a
    // character before the line edit sees it.
    TestProjectName->installEventFilter(this);
    TestProjectLocation->installEventFilter(this);
    connect(PrevButton, &QPushButton::clicked, this, [this] {
        if (WizardPages->currentIndex() > 0) WizardPages->setCurrentIndex(WizardPages->currentIndex() - 1);
    });
    // The button state is worked out anew at the click, so the index moves on only while the
    // fields are complete and a later page exists.
    connect(NextButton, &QPushButton::clicked, this, [this] {
        UpdateActions();
        if (NextButton->isEnabled()) WizardPages->setCurrentIndex(WizardPages->currentIndex() + 1);
    });
    connect(FinishButton, &QPushButton::clicked, this, [this] {
        UpdateActions();
        if (FinishButton->isEnabled()) FinishWizardExecute();
    });
    connect(CancelButton, &QPushButton::clicked, this, &TTestProjectWizard::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { WizardLayout::showHelp(CurrentHelpContext()); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseForFolder(); });
    connect(WizardPages, &QStackedWidget::currentChanged, this, [this] { WizardPagesChange(); });
    connect(TestProjectName, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    connect(TestProjectLocation, &QLineEdit::textChanged, this, [this](const QString& Text) {
        TestProjectLocation->setToolTip(Text);
        UpdateActions();
    });
    connect(TestPersonality, &QComboBox::currentTextChanged, this, [this] { TestPersonalityChange(); });
    connect(TestFramework, &QComboBox::currentTextChanged, this, [this] {
        PopulateRunners();
        UpdateActions();
    });

    // Creation.
    WizardPages->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits currentChanged only when the index really
    // changes, and the first page may already be the current one.
    WizardPagesChange();
    SourceProjectName->addItem(sNone);
    QStringList names;
    GetProjectNames(names, utBit(ptNone) | utBit(ptSource));
    SourceProjectName->addItems(names);
    // Adding the first item to an empty combo box selects it, so the selection and the edit text
    // are both cleared. InitFromActiveProject has to come after this, since it may write the
    // active project's name into the same field.
    SourceProjectName->setCurrentIndex(-1);
    SourceProjectName->setEditText(QString());
    InitFromActiveProject();
    PopulatePersonalities();
    TestProjectName->setFocus();
    // PopulatePersonalities ends in TestPersonalityChange, which sets this flag. Clearing it after
    // all the filling lets an untouched dialog close without a question.
    FInputMade = false;
    UpdateActions();
}

TTestProjectWizard::~TTestProjectWizard() = default;

// Proposes a folder and a name. With no active project, or when the active one is itself a test
// project, there is nothing to test, so the engine's default name is used and FSourceProject stays
// null. Otherwise the proposal is derived from the active project, which becomes the source.
void TTestProjectWizard::InitFromActiveProject()
{
    const auto active = activeProject();
    if (!active || IsUnitTestProject(active)) {
        IPtr<IUnitTestProjectSettings> settings;
        UTCheck(UnitTestManager()->Get_ProjectSettings(settings), "Get_ProjectSettings");
        QString name;
        UTCheck(settings->Get_DefaultProjectName(name), "Get_DefaultProjectName");
        const QString location = MakeUniqueDirectoryName(DefaultProjectDirectory(), name, true);
        TestProjectLocation->setText(location);
        // The project takes the name of its folder, including whatever was done to make that
        // unique: a location of /work/Project2 gives the name Project2.
        TestProjectName->setText(QFileInfo(location).fileName());
        FSourceProject = nullptr;
        return;
    }
    IPtr<IUnitTestProjectSettings> settings;
    UTCheck(UnitTestManager()->Get_ProjectSettings(settings), "Get_ProjectSettings");
    QString folder, suffix;
    UTCheck(settings->Get_DefaultFolder(folder), "Get_DefaultFolder");
    UTCheck(settings->Get_ProjectNameSuffix(suffix), "Get_ProjectNameSuffix");
    const QString base = ExtractBaseName(active->GetFileName());
    SourceProjectName->setEditText(base);
    // The tests go into a subfolder next to the source project. With /work/Calc/Calc.kpxproj
    // active, a default folder of Test and a suffix of Tests, the location is /work/Calc/Test and
    // the name asked for is CalcTests.
    const QString location = withSeparator(QFileInfo(active->GetFileName()).absolutePath()) + folder;
    TestProjectLocation->setText(location);
    TestProjectName->setText(MakeUniqueProjectName(location, base + suffix));
    FSourceProject = active;
}

// Offers the personalities that have a project creation trait, in the fixed order below and not in
// the order the host reports them. Signals are blocked during the filling so that
// TestPersonalityChange runs once at the end instead of at each added item.
void TTestProjectWizard::PopulatePersonalities()
{
    TestPersonality->blockSignals(true);
    TestPersonality->clear();
    QStringList collected;
    if (const auto services = PersonalityServices())
        for (const QString& p : services->Personalities())
            if (services->GetTrait(p, IProjectCreationTrait::IID)) collected << p;
    for (const char* p : {"Ornith.Personality", "OrnithDotNet.Personality", "CSharp.Personality"})
        if (collected.contains(QLatin1String(p)))
            TestPersonality->addItem(ExtractBasePersonalityName(QLatin1String(p)));
    const bool cppService = bool(Supports<IOTACppProjectCreatorService>(KestrixIDEServices()));
    // C++ is listed only if three things hold: the host has the C++ creator service, the engine
    // has a framework for that personality, and the personality can create projects.
    if (cppService && engineHasFrameworkFor(sCppPersonality) && collected.contains(sCppPersonality))
        TestPersonality->addItem(QStringLiteral("C++"));
    if (TestPersonality->count() > 0) {
        // findText gives -1 when the active project's personality is not on offer; the first entry
        // is then chosen.
        const int active = TestPersonality->findText(GetActiveProjectPersonality(true));
        TestPersonality->setCurrentIndex(active >= 0 ? active : 0);
    }
    TestPersonality->blockSignals(false);
    TestPersonalityChange();
}

// Refills everything that depends on the personality. The framework box is silent meanwhile, so
// PopulateRunners is called by hand, once and after the list is final. With no personality the
// framework text is empty, which empties the runners and turns Finish off.
void TTestProjectWizard::TestPersonalityChange()
{
    const QString personality = TestPersonality->currentText();
    TestFramework->blockSignals(true);
    if (personality.isEmpty()) {
        TestFramework->clear();
        TestFramework->setEnabled(false);
    } else {
        PopulateFrameworkList(TestFramework, GetPersonalityFullName(personality), QString());
    }
    TestFramework->blockSignals(false);
    PopulateRunners();
    FInputMade = true;
    UpdateActions();
}

void TTestProjectWizard::PopulateRunners()
{
    TestRunner->clear();
    const auto framework = findFramework(TestFramework->currentText());
    if (!framework) return;
    IPtr<IUnitTestRunners> runners;
    UTCheck(framework->Get_Runners(runners), "Get_Runners");
    int count = 0;
    // A framework may hand back no runner collection; count then stays 0 and the loop is skipped.
    if (runners) UTCheck(runners->Get_Count(count), "Get_Count");
    for (int i = 0; i < count; ++i) {
        IPtr<IUnitTestRunner> runner;
        UTCheck(runners->Get_Item(i, runner), "Get_Item");
        QString name;
        UTCheck(runner->Get_Name(name), "Get_Name");
        TestRunner->addItem(name);
    }
    if (TestRunner->count() > 0) TestRunner->setCurrentIndex(0);
}

int TTestProjectWizard::CurrentHelpContext() const
{
    return WizardPages->currentIndex() == 0 ? kDetailsHelp : kFrameworkHelp;
}

// Looks at the fields of both pages whichever is showing, so Finish can already be on at the first
// page. The runner is not required. Next also needs a page to go to: with two pages, index 0 is
// below 1 and passes, index 1 does not.
void TTestProjectWizard::UpdateActions()
{
    const bool finish = !TestProjectName->text().isEmpty() && !TestProjectLocation->text().isEmpty()
                        && !TestPersonality->currentText().isEmpty() && !TestFramework->currentText().isEmpty();
    FinishButton->setEnabled(finish);
    NextButton->setEnabled(finish && WizardPages->currentIndex() < WizardPages->count() - 1);
}

void TTestProjectWizard::WizardPagesChange()
{
    // The initialisation is positional, so the widgets must stand in the order in which Frame
    // declares its members.
    WizardLayout::Frame f{WizardPages, PrevButton, NextButton, FinishButton, CancelButton, HelpButton};
    WizardLayout::showStep(this, f, sProject);
    UpdateActions();
}

// The dialog starts in the active project's folder if there is one, otherwise in the folder typed
// so far. Cancelling leaves the field alone; a new text reaches UpdateActions through textChanged.
void TTestProjectWizard::BrowseForFolder()
{
    QString folder = TestProjectLocation->text();
    if (const auto active = activeProject()) folder = QFileInfo(active->GetFileName()).absolutePath();
    if (SelectDirectory(QStringLiteral("Select project location:"), QString(), folder))
        TestProjectLocation->setText(folder);
}

// Checks the input again before anything is created, because the button state only tests for empty
// text: a location of blanks enables Finish but is empty once trimmed. Errors leave as exceptions
// for FinishWizardExecute to show.
void TTestProjectWizard::GenerateTestProject()
{
    const QString name = TestProjectName->text();
    CheckPlainName(name);
    QString location = TestProjectLocation->text().trimmed();
    if (location.isEmpty()) throw EUnitTestNameError(QStringLiteral("Choose a folder for the new project."));
    // A relative folder is taken from the default project directory, an absolute one is kept. With
    // /work as default, sub/../T1 becomes /work/T1.
    location = QDir::cleanPath(QDir(DefaultProjectDirectory()).absoluteFilePath(location));
    const auto framework = findFramework(TestFramework->currentText());
    if (!framework) throw EUnitTestNameError(sNoFramework);
    FCreated = UnitTestCreators::CreateUnitTestProject(FSourceProject, name, location, AddToProjectGroup->isChecked(),
                                                       framework, TestRunner->currentText());
}

// A failure is reported and the dialog stays open with its input, so the user can correct it and
// try again. Success calls done directly and so skips the question in CloseQuery.
void TTestProjectWizard::FinishWizardExecute()
{
    try {
        GenerateTestProject();
    } catch (const std::exception& e) {
        kx::HandleException(e);
        return;
    }
    done(mrOk);
}

bool TTestProjectWizard::CloseQuery() { return !FInputMade || ConfirmDlg(sConfirmClose); }

// Cancel, the Escape key and closing the window all end up here in a QDialog, so this one override
// is enough to guard the user's input.
void TTestProjectWizard::reject()
{
    if (CloseQuery()) done(mrCancel);
}

// Each printable key is matched alone against the pattern of its field, and a match means the
// character is dropped. Pasted text does not come through here, which is why GenerateTestProject
// still checks the name.
bool TTestProjectWizard::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && (Watched == TestProjectName || Watched == TestProjectLocation)) {
        FInputMade = true;
        const QString text = static_cast<QKeyEvent*>(Event)->text();
        // Arrow keys have no text and Backspace yields a control character; both must get through
        // or the field could not be edited.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            FRegExp->SetPattern(Watched == TestProjectName ? sNameFilter : sLocationFilter);
            if (FRegExp->Match(text)) return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

namespace TestProjectWizardForm {

// The try block also covers the constructor, whose engine calls can throw before the dialog is
// ever shown. The help context passed on is that of the first page; the Help button asks for the
// current one at each click.
void TestProjectWizardExecute()
{
    try {
        TTestProjectWizard wizard(kx::hostMainWindow()); // owned by the main window while it runs
        ShowModalForm(&wizard, wizard.CurrentHelpContext());
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
}

} // namespace TestProjectWizardForm
