/*
 * Runs a two-page dialog that makes a unit test file for a source file: the first page shows the
 * classes and methods found in it, the second takes the test project, file name, framework and
 * base class. Choices are written at once into a shared properties object and into the code
 * objects of the parsed unit, which the final step hands to the generator. A change runs down a
 * chain, from source file to tree and project list, from project to framework and from there to
 * the base class. Blocked signals and FUpdatingTree keep changes made by code from starting that
 * chain again.
 */
#include "testwizards/TestCaseWizardForm.h"

#include "WizardLayout.h"
#include "testwizards/CppParser.h"
#include "testwizards/TestProjectWizardForm.h"
#include "testwizards/UnitTestCreators.h"
#include "testwizards/UnitTestUtils.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ModuleCreationIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace TestCaseWizardForm;
using namespace UnitTestUtils;

namespace {

// The one C++ unit parser of every run, made on first need.
IPtr<ICppUnitParser> gCppParser;

// Kept between runs of the dialog and made again if it is asked for after finalization().
IPtr<ICppUnitParser> cppParser()
{
    if (!gCppParser) gCppParser = CppParser::GetCppUnitParser();
    return gCppParser;
}

// Decides which parser reads the file. Only the part after the last dot counts, in any case:
// Unit.Main.CPP is a C++ file, while a name ending in .cc is not and goes to the unit test
// manager.
bool isCppFile(const QString& File)
{
    const QString ext = QFileInfo(File).suffix().toLower();
    return ext == QLatin1String("h") || ext == QLatin1String("hpp") || ext == QLatin1String("cpp");
}

// Null when the service or the group is missing, so callers test the result before use.
IPtr<IOTAProjectGroup> mainGroup()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    return services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
}

IPtr<IOTAProject> activeProject()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    return services ? services->GetActiveProject() : IPtr<IOTAProject>();
}

QString personalityOf(const IPtr<IOTAProject>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    return custom ? custom->GetPersonality() : QString();
}

// Turns a getter with an out parameter into a plain return value, and passes its result code with
// the getter's name to UTCheck. Object is dereferenced without a test, so it must not be null.
template <typename T, typename O>
T get(const IPtr<O>& Object, HResult (O::*Getter)(T&), const char* Name)
{
    T value{};
    UTCheck(((*Object).*Getter)(value), Name);
    return value;
}

// The name relative to the folder of the test project (as it is when the
// test project is empty).
QString relativeTo(const QString& FileName, const QString& TestProject)
{
    // With the project /w/Test/T.proj, the file /w/Test/TestA.cpp becomes TestA.cpp and
    // /w/Src/TestA.cpp becomes ../Src/TestA.cpp. If either name is empty there is nothing to
    // relate, and the file name comes back unchanged.
    if (FileName.isEmpty() || TestProject.isEmpty()) return FileName;
    return QDir(QFileInfo(TestProject).absolutePath()).relativeFilePath(FileName);
}

} // namespace

// The order matters: widgets first, then the signal connections, then the properties object, and
// only then the initial contents. Several handlers use FUnitTestProperties, so no field may be
// filled before it has been created.
TTestCaseWizard::TTestCaseWizard(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TestCaseWizard"));
    const WizardLayout::Frame frame = WizardLayout::buildFrame(this, 617, 378);
    WizardPages = frame.pages;
    PrevButton = frame.prev;
    NextButton = frame.next;
    FinishButton = frame.finish;
    CancelButton = frame.cancel;
    HelpButton = frame.help;

    QVBoxLayout* rows = nullptr;
    QWidget* source =
        WizardLayout::addPage(WizardPages, QStringLiteral("SourcePage"), QStringLiteral("Select methods to test"),
                              QStringLiteral("Select the methods you want to be tested.  If no methods are checked, a "
                                             "skeleton test case will be generated."),
                              &rows);
    SourceFileName = new QComboBox(source);
    SourceFileName->setObjectName(QStringLiteral("SourceFileName"));
    SourceFileName->setEditable(true);
    WizardLayout::addRow(rows, QStringLiteral("&Source file:"), SourceFileName);
    SelectSourceFileButton = new QPushButton(QStringLiteral("..."), source);
    SelectSourceFileButton->setObjectName(QStringLiteral("SelectSourceFileButton"));
    SelectSourceFileButton->setToolTip(QStringLiteral("Browse for a file to test"));
    SelectSourceFileButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    rows->addWidget(SelectSourceFileButton, 0, Qt::AlignRight);
    ItemTree = new QTreeWidget(source);
    ItemTree->setObjectName(QStringLiteral("ItemTree"));
    ItemTree->setHeaderHidden(true);
    ItemTree->setIndentation(19);
    ItemTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WizardLayout::addRow(rows, QStringLiteral("&Available classes and methods:"), ItemTree);

    QWidget* details = WizardLayout::addPage(
        WizardPages, QStringLiteral("SpecifyTestDetails"), QStringLiteral("Specify Test Case details"),
        QStringLiteral(
            "Fill in the fields below to specify which project to add the test to, the name of the file, the test "
            "framework to use, and the base class to use for the test cases."),
        &rows);
    TestProjectName = new QComboBox(details);
    TestProjectName->setObjectName(QStringLiteral("TestProjectName"));
    WizardLayout::addRow(rows, QStringLiteral("Test &Project:"), TestProjectName);
    UnitTestFileName = new QLineEdit(details);
    UnitTestFileName->setObjectName(QStringLiteral("UnitTestFileName"));
    WizardLayout::addRow(rows, QStringLiteral("File n&ame:"), UnitTestFileName);
    TestFramework = new QComboBox(details);
    TestFramework->setObjectName(QStringLiteral("TestFramework"));
    WizardLayout::addRow(rows, QStringLiteral("Test Fra&mework:"), TestFramework);
    TestCaseBaseClassName = new QComboBox(details);
    TestCaseBaseClassName->setObjectName(QStringLiteral("TestCaseBaseClassName"));
    TestCaseBaseClassName->setEditable(true);
    WizardLayout::addRow(rows, QStringLiteral("Base &class:"), TestCaseBaseClassName);
    rows->addStretch(1);

    // The unique pointer owns the dialog; FileOpenDialog is just a plain pointer to the same
    // object.
    FFileOpenDialog = std::make_unique<TOpenDialog>();
    FileOpenDialog = FFileOpenDialog.get();
    FileOpenDialog->Filter = sSourceFiles;

    connect(PrevButton, &QPushButton::clicked, this, [this] {
        if (WizardPages->currentIndex() > 0) WizardPages->setCurrentIndex(WizardPages->currentIndex() - 1);
    });
    // The button state is worked out afresh before it is trusted. It is also what keeps the page
    // index from running past the last page.
    connect(NextButton, &QPushButton::clicked, this, [this] {
        UpdateActions();
        if (NextButton->isEnabled()) WizardPages->setCurrentIndex(WizardPages->currentIndex() + 1);
    });
    connect(FinishButton, &QPushButton::clicked, this, [this] {
        UpdateActions();
        if (FinishButton->isEnabled()) FinishWizardExecute();
    });
    connect(CancelButton, &QPushButton::clicked, this, &TTestCaseWizard::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { WizardLayout::showHelp(CurrentHelpContext()); });
    connect(SelectSourceFileButton, &QPushButton::clicked, this, [this] { guarded([this] { FileOpenExecute(); }); });
    connect(WizardPages, &QStackedWidget::currentChanged, this, [this] { WizardPagesChange(); });
    // Fires for each typed letter. A pick from the list can reach SourceFileSelected through this
    // signal and the next one; the second call sees the same text and returns.
    connect(SourceFileName, &QComboBox::editTextChanged, this, [this] { guarded([this] { SourceFileSelected(); }); });
    connect(SourceFileName, qOverload<int>(&QComboBox::activated), this,
            [this] { guarded([this] { SourceFileSelected(); }); });
    // Qt sends itemChanged also when code sets a check mark or item data. Without the flag,
    // building the tree would toggle the items it has just added.
    connect(ItemTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* Node, int) {
        if (!FUpdatingTree) guarded([this, Node] { ClickedOnStateIcon(Node); });
    });
    connect(TestProjectName, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { TestProjectNameChange(); }); });
    connect(TestFramework, &QComboBox::currentTextChanged, this,
            [this] { guarded([this] { TestFrameworkChange(); }); });
    // textChanged also fires for setText from code, so the names that other handlers compute reach
    // the properties by this way too.
    connect(UnitTestFileName, &QLineEdit::textChanged, this, [this](const QString& Text) {
        guarded([this, Text] { UTCheck(FUnitTestProperties->Set_FileName(Text), "Set_FileName"); });
    });
    connect(TestCaseBaseClassName, &QComboBox::editTextChanged, this, [this](const QString& Text) {
        guarded([this, Text] {
            IPtr<IUnitTestCodeGenOptions> options;
            UTCheck(FUnitTestProperties->Get_CodeGenOptions(options), "Get_CodeGenOptions");
            UTCheck(options->Set_TestCaseBaseClass(Text), "Set_TestCaseBaseClass");
        });
    });

    // Creation.
    WizardPages->setCurrentIndex(0);
    // Called directly because selecting page 0 sends no signal when it is already the current one.
    WizardPagesChange();
    UTCheck(UnitTestManager()->CreateTestProperties(FUnitTestProperties), "CreateTestProperties");
    QString current;
    // Looks for a source file to start with: the current module, unless it is a project document.
    // A module without IOTAModuleFiles is taken only if its name is that of a code module.
    if (const auto module = kx::currentModule()) {
        const IPtr<IInterface> face(module.get());
        const auto document = Supports<IOTADocumentModule>(face);
        if (!document || !document->GetIsProject())
            current = Supports<IOTAModuleFiles>(face)
                          ? GetCodeFileNameForModule(face)
                          : (IsCodeModule(module->FileName()) ? module->FileName() : QString());
    }
    if (!current.isEmpty()) {
        // The signal is held back and the handler called directly, so it runs once and outside
        // guarded(): an error here leaves the constructor and is reported by
        // TestCaseWizardExecute.
        SourceFileName->blockSignals(true);
        SourceFileName->setEditText(current);
        SourceFileName->blockSignals(false);
        SourceFileSelected();
        // The prefilled name does not count as the user's input, so reject() closes without a
        // question.
        FInputMade = false;
    } else {
        PopulateProjectList();
    }
    // Comes after the source file is set, because it reads that text to add the modules of the
    // file's own project.
    PopulateFileList();
    if (UnitTestUtils::IsCppProject(activeProject())) {
        // Makes GenerateTestCase leave out the generator and the changes to the test project.
        FIsCppProject = true;
        FileOpenDialog->Filter = sCppSourceFiles;
    }
    UpdateActions();
}

// The flag goes up first and stays up, so that item signals are ignored during teardown. The map
// of code objects is emptied before the unit they came from is let go.
TTestCaseWizard::~TTestCaseWizard()
{
    FUpdatingTree = true;
    ClearItemTree();
    FUnitTestUnit = nullptr;
    FUnitTestProperties = nullptr;
}

// Wraps the body of a slot: exceptions must not travel through Qt's signal delivery, so they are
// reported here. The buttons are updated after success and failure alike.
template <typename F>
void TTestCaseWizard::guarded(F&& Body)
{
    try {
        Body();
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
    UpdateActions();
}

int TTestCaseWizard::CurrentHelpContext() const
{
    return WizardPages->currentIndex() == 0 ? kSourceHelp : kDetailsHelp;
}

void TTestCaseWizard::PopulateFileList()
{
    QStringList files;
    const auto active = activeProject();
    GetProjectCodeModules(active, files);
    const QString text = SourceFileName->currentText();
    if (!text.isEmpty() && QFileInfo::exists(text)) {
        // The source file may belong to another project of the group; then that project's modules
        // are listed too. The pointer comparison keeps the active project from being listed twice.
        const auto owner = GetProjectForFile(text);
        if (owner && owner.get() != active.get()) GetProjectCodeModules(owner, files);
    }
    files.sort();
    // Refilling the box changes its edit text, which would look like a newly chosen file. The text
    // is put back last, since setting the index to -1 clears it.
    SourceFileName->blockSignals(true);
    SourceFileName->clear();
    SourceFileName->addItems(files);
    SourceFileName->setCurrentIndex(-1);
    SourceFileName->setEditText(text);
    SourceFileName->blockSignals(false);
}

void TTestCaseWizard::SourceFileSelected()
{
    const QString text = SourceFileName->currentText();
    // Stops repeated signals for the same text from parsing the file again.
    if (text == FSelectedSourceFile) return;
    PopulateItemTree();
    SourceFileName->setToolTip(text);
    QString file, project;
    UTCheck(FUnitTestProperties->Get_FileName(file), "Get_FileName");
    UTCheck(FUnitTestProperties->Get_TestProject(project), "Get_TestProject");
    UnitTestFileName->setText(relativeTo(file, project));
    PopulateProjectList();
    // Recorded only at the end: if a step above throws, the text does not count as handled and the
    // next signal tries it again.
    FSelectedSourceFile = text;
}

void TTestCaseWizard::PopulateItemTree()
{
    ++FTreeBuilds;
    FUpdatingTree = true;
    ItemTree->setUpdatesEnabled(false);
    // Its destructor turns painting back on and lowers the flag on each way out, including the
    // early returns and exceptions from UTCheck.
    struct Done {
        TTestCaseWizard* w;
        ~Done()
        {
            w->ItemTree->setUpdatesEnabled(true);
            w->FUpdatingTree = false;
        }
    } done{this};
    // FItems holds references to classes and methods of the old unit, so it is emptied before the
    // unit itself is released.
    ClearItemTree();
    // Let the previous unit go before the next parse: the structure parser
    // holds one result at a time.
    FUnitTestUnit = nullptr;
    // A text that names no file yet (typed letter by letter) gives an empty tree.
    const QString file = SourceFileName->currentText();
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    if (isCppFile(file)) {
        FUnitTestUnit = cppParser()->ParseUnit(file);
    } else {
        UTCheck(UnitTestManager()->CreateUnitTestUnit(file, FUnitTestUnit), "CreateUnitTestUnit");
    }
    if (!FUnitTestUnit) return;
    UTCheck(FUnitTestProperties->Set_UnitUnderTest(file), "Set_UnitUnderTest");
    const auto classes = get(FUnitTestUnit, &IUnitTestUnit::Get_Classes, "Get_Classes");
    const int count = classes ? get(classes, &IClassDeclCollection::Get_Count, "Get_Count") : 0;
    for (int i = 0; i < count; ++i) {
        IPtr<IClassDecl> c;
        UTCheck(classes->Get_Item(i, c), "Get_Item");
        const auto testable = Supports<ITestableCodeObject>(c);
        // A class that cannot be tested is skipped together with its methods.
        if (!testable) continue;
        // The tree owns the node. FItems only uses its address as a key, so the tree and the map
        // must be cleared together.
        auto* node = new QTreeWidgetItem(ItemTree, {get(testable, &ITestableCodeObject::Get_Name, "Get_Name")});
        FItems[node] = testable;
        node->setData(0, ImageRole, 0);
        // The class gets its state before its methods are added, because UpdateNodeImage reads the
        // parent's stored state to decide how a method looks.
        UpdateNodeState(node);
        const auto methods = get(c, &IClassDecl::Get_Methods, "Get_Methods");
        const int methodCount = methods ? get(methods, &IMethodDeclCollection::Get_Count, "Get_Count") : 0;
        for (int j = 0; j < methodCount; ++j) {
            IPtr<IMethodDecl> m;
            UTCheck(methods->Get_Item(j, m), "Get_Item");
            const auto item = Supports<ITestableCodeObject>(m);
            if (!item) continue;
            auto* child = new QTreeWidgetItem(node, {get(m, &IMethodDecl::Get_Signature, "Get_Signature")});
            FItems[child] = item;
            child->setData(0, ImageRole, 1);
            UpdateNodeState(child);
        }
    }
    // Opens only the first class that has methods and leaves the others folded.
    for (int i = 0; i < ItemTree->topLevelItemCount(); ++i)
        if (ItemTree->topLevelItem(i)->childCount() > 0) {
            ItemTree->expandItem(ItemTree->topLevelItem(i));
            break;
        }
}

IPtr<ITestableCodeObject> TTestCaseWizard::GetCodeObject(QTreeWidgetItem* Node) const
{
    const auto it = FItems.find(Node);
    return it == FItems.end() ? IPtr<ITestableCodeObject>() : it->second;
}

// Flips the state stored in the code object and ignores what Qt has just put in the box. An
// enabled method under a disabled class shows a partial mark; a click on it disables it, and
// UpdateNodeImage then sets the matching mark.
void TTestCaseWizard::ClickedOnStateIcon(QTreeWidgetItem* Node)
{
    const auto item = GetCodeObject(Node);
    if (!item) return;
    SetNodeState(Node, !get(item, &ITestableCodeObject::Get_Enabled, "Get_Enabled"));
}

// Enabling a node also enables its disabled ancestors. Disabling changes only the node itself, so
// its children keep their own setting for when it is enabled again.
void TTestCaseWizard::SetNodeState(QTreeWidgetItem* Node, bool Value)
{
    const auto item = GetCodeObject(Node);
    if (!item) return;
    UTCheck(item->Set_Enabled(Value), "Set_Enabled");
    QTreeWidgetItem* refresh = Node;
    if (Value)
        for (QTreeWidgetItem* p = Node->parent(); p; p = p->parent()) {
            const auto parent = GetCodeObject(p);
            if (parent && !get(parent, &ITestableCodeObject::Get_Enabled, "Get_Enabled")) {
                UTCheck(parent->Set_Enabled(true), "Set_Enabled");
                // Ends up as the topmost ancestor that changed, so the redraw covers the siblings
                // as well: enabling one method of a disabled class turns the partial marks of its
                // other enabled methods into full ones.
                refresh = p;
            }
        }
    // The old value is restored instead of plain false, since the call may come while an outer
    // update still needs the flag.
    const bool updating = FUpdatingTree;
    FUpdatingTree = true;
    UpdateNodeState(refresh);
    FUpdatingTree = updating;
}

// Parent before children: a child's mark depends on the state its parent has just been given.
void TTestCaseWizard::UpdateNodeState(QTreeWidgetItem* Node)
{
    UpdateNodeImage(Node);
    for (int i = 0; i < Node->childCount(); ++i) UpdateNodeState(Node->child(i));
}

// A node's own disabled state wins. An enabled node under a parent that is not fully enabled gets
// the partial mark, and any other node the full one. The state is stored in StateRole for its
// children to read.
void TTestCaseWizard::UpdateNodeImage(QTreeWidgetItem* Node)
{
    const auto item = GetCodeObject(Node);
    int state = siEnabled;
    if (!item || !get(item, &ITestableCodeObject::Get_Enabled, "Get_Enabled")) state = siDisabled;
    else if (QTreeWidgetItem* p = Node->parent(); p && p->data(0, StateRole).toInt() != siEnabled)
        state = siParentDisabled;
    const bool updating = FUpdatingTree;
    FUpdatingTree = true;
    Node->setData(0, StateRole, state);
    Node->setCheckState(0, state == siDisabled         ? Qt::Unchecked
                           : state == siParentDisabled ? Qt::PartiallyChecked
                                                       : Qt::Checked);
    FUpdatingTree = updating;
}

void TTestCaseWizard::ClearItemTree()
{
    const bool updating = FUpdatingTree;
    FUpdatingTree = true;
    ItemTree->clear();
    FItems.clear();
    FUpdatingTree = updating;
}

IPtr<IOTAProject> TTestCaseWizard::GetUnitUnderTestProject() const
{
    const QString file = SourceFileName->currentText();
    return file.isEmpty() ? IPtr<IOTAProject>() : GetProjectForFile(file);
}

// Lists the source file's own project and the unit test projects of the main group. The
// preselected one is the first test project with the same personality as the source's project,
// else the source's project itself, else the first test project found.
void TTestCaseWizard::PopulateProjectList()
{
    TestProjectName->blockSignals(true);
    TestProjectName->clear();
    const auto underTest = GetUnitUnderTestProject();
    const QString personality = personalityOf(underTest);
    QString choice, firstTest;
    if (const auto group = mainGroup())
        for (int i = 0; i < group->GetProjectCount(); ++i) {
            const auto project = group->GetProject(i);
            if (!project) continue;
            const bool isUnderTest = project.get() == underTest.get();
            const bool isTest = IsUnitTestProject(project);
            if (!isUnderTest && !isTest) continue;
            const QString name = ExtractBaseName(project->GetFileName());
            // The group index goes along as item data because skipped projects shift the rows: if
            // project 1 of three is skipped, row 1 stands for project 2.
            TestProjectName->addItem(name, i);
            if (choice.isEmpty() && underTest && !isUnderTest && personalityOf(project) == personality) choice = name;
            if (firstTest.isEmpty() && isTest) firstTest = name;
        }
    if (choice.isEmpty() && underTest) choice = ExtractBaseName(underTest->GetFileName());
    if (choice.isEmpty()) choice = firstTest;
    // No match gives -1, which leaves the box without a selection.
    TestProjectName->setCurrentIndex(TestProjectName->findText(choice));
    TestProjectName->blockSignals(false);
    // The signals were blocked, so the follow-up is run by hand, exactly once and even if the
    // index did not change.
    TestProjectNameChange();
}

void TTestCaseWizard::TestProjectNameChange()
{
    // Without a selection the properties keep the test project they had, and the fields below are
    // filled from that.
    if (TestProjectName->currentIndex() >= 0)
        if (const auto group = mainGroup())
            if (const auto project = group->GetProject(TestProjectName->currentData().toInt()))
                UTCheck(FUnitTestProperties->Set_TestProject(project->GetFileName()), "Set_TestProject");
    const QString file = get(FUnitTestProperties, &IUnitTestProperties::Get_FileName, "Get_FileName");
    const QString project = get(FUnitTestProperties, &IUnitTestProperties::Get_TestProject, "Get_TestProject");
    UnitTestFileName->setText(relativeTo(file, project));
    // Filling the list would otherwise run TestFrameworkChange for passing selections; it is
    // called once at the end instead.
    TestFramework->blockSignals(true);
    PopulateFrameworkList(
        TestFramework, get(FUnitTestProperties, &IUnitTestProperties::Get_OutputPersonality, "Get_OutputPersonality"),
        get(FUnitTestProperties, &IUnitTestProperties::Get_TestFramework, "Get_TestFramework"));
    if (TestProjectName->currentIndex() >= 0 && !project.isEmpty()) {
        // A framework recorded in the test project takes precedence: if the list offers it, it is
        // selected and the box locked. An empty or unlisted name leaves the selection as it was
        // filled.
        const QString stored = GetProjectTestFramework(GetOTAProject(project));
        if (const int at = stored.isEmpty() ? -1 : TestFramework->findText(stored); at >= 0) {
            TestFramework->setCurrentIndex(at);
            TestFramework->setEnabled(false);
        }
    }
    TestFramework->blockSignals(false);
    TestFrameworkChange();
}

// Reached by the box's signal and directly from TestProjectNameChange, so the properties learn the
// framework in both cases.
void TTestCaseWizard::TestFrameworkChange()
{
    UTCheck(FUnitTestProperties->Set_TestFramework(TestFramework->currentText()), "Set_TestFramework");
    TestCaseBaseClassName->clear();
    IPtr<IUnitTestCodeGenOptions> options;
    UTCheck(FUnitTestProperties->Get_CodeGenOptions(options), "Get_CodeGenOptions");
    const QString base = get(options, &IUnitTestCodeGenOptions::Get_TestCaseBaseClass, "Get_TestCaseBaseClass");
    if (!base.isEmpty()) TestCaseBaseClassName->addItem(base);
    TestCaseBaseClassName->setEditText(base);
}

// Finish needs a filled tree and a framework, but no checked method; Next needs a filled tree and
// a further page. An unreadable or half-typed file name empties the tree and so disables both.
void TTestCaseWizard::UpdateActions()
{
    const bool nodes = ItemTree->topLevelItemCount() > 0;
    FinishButton->setEnabled(nodes && !TestFramework->currentText().isEmpty());
    NextButton->setEnabled(nodes && WizardPages->currentIndex() < WizardPages->count() - 1);
}

void TTestCaseWizard::WizardPagesChange()
{
    WizardLayout::Frame f{WizardPages, PrevButton, NextButton, FinishButton, CancelButton, HelpButton};
    WizardLayout::showStep(this, f, sCase);
    UpdateActions();
}

void TTestCaseWizard::FileOpenExecute()
{
    const QString text = SourceFileName->currentText();
    if (!text.isEmpty()) {
        FileOpenDialog->InitialDir = QFileInfo(text).absolutePath();
        FileOpenDialog->FileName = text;
    }
    if (!FileOpenDialog->Execute()) return;
    // One direct call replaces the signal, so the chosen file is handled once. Errors reach the
    // guarded() of the browse button.
    SourceFileName->blockSignals(true);
    SourceFileName->setEditText(FileOpenDialog->FileName);
    SourceFileName->blockSignals(false);
    SourceFileSelected();
}

QString TTestCaseWizard::RelativeTestFileName() const { return UnitTestFileName->text().trimmed(); }

// Checks the input, settles the file's path, opens or creates the test file and, outside a C++
// project, generates the tests. It throws on bad input, before anything is opened or created, and
// FinishWizardExecute reports that.
void TTestCaseWizard::GenerateTestCase()
{
    const QString name = RelativeTestFileName();
    if (name.isEmpty()) throw EUnitTestNameError(sNoTestUnit);
    if (TestFramework->currentText().isEmpty()) throw EUnitTestNameError(sNoFramework);
    const QString project = get(FUnitTestProperties, &IUnitTestProperties::Get_TestProject, "Get_TestProject");
    // Without a test project the file goes next to the source file.
    const QString base =
        project.isEmpty() ? QFileInfo(SourceFileName->currentText()).absolutePath() : QFileInfo(project).absolutePath();
    const QString folder = QDir::cleanPath(base);
    // Cleaning resolves the dots before the folder is compared: in /w/Test, sub/T.cpp gives
    // /w/Test/sub/T.cpp and passes, while ../Other/T.cpp gives /w/Other/T.cpp and is refused. An
    // absolute name stays as it is and must pass the same test.
    const QString file = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    // The added slash matters: /w/Test2/T.cpp starts with /w/Test but does not lie in it.
    if (!file.startsWith(folder + QLatin1Char('/')) || QFileInfo(file).fileName().isEmpty())
        throw EUnitTestNameError(sOutsideFolder.arg(name, folder));
    // Replaces the relative name from the edit field, since the steps below work with the full
    // path.
    UTCheck(FUnitTestProperties->Set_FileName(file), "Set_FileName");

    const auto creation = Supports<IOTAModuleCreation>(KestrixIDEServices());
    bool open = (creation && creation->FindModule(file)) || kx::findModule(file);
    IPtr<IInterface> created;
    // A file already on disk is opened and not created anew; a new module is made only when the
    // file is neither open nor present.
    if (!open && QFileInfo::exists(file)) {
        kx::openModule(file);
        open = true;
    }
    if (!open) {
        IPtr<IClassDeclCollection> classes;
        if (FUnitTestUnit) UTCheck(FUnitTestUnit->Get_Classes(classes), "Get_Classes");
        created = UnitTestCreators::CreateUnitTestCaseModule(FUnitTestProperties, classes);
    }
    if (!FIsCppProject) {
        IPtr<IUnitTestGenerator> generator;
        UTCheck(UnitTestManager()->Get_Generator(generator), "Get_Generator");
        UTCheck(generator->Generate(FUnitTestUnit, FUnitTestProperties), "Generate");
        AddUnitUnderTestToProject();
    }
    // Only a module created above is shown through its own interface; a file that was open or on
    // disk before is shown by name.
    if (const auto files = Supports<IOTAModuleFiles>(created)) files->Show();
    else if (QFileInfo::exists(file) || kx::findModule(file)) kx::showModule(file);
}

// Adds the tested unit, and what the framework needs, to the test project. It does nothing when no
// test project is chosen or GetOTAProject finds none.
void TTestCaseWizard::AddUnitUnderTestToProject()
{
    const QString name = get(FUnitTestProperties, &IUnitTestProperties::Get_TestProject, "Get_TestProject");
    if (name.isEmpty()) return;
    const auto project = GetOTAProject(name);
    if (!project) return;
    const QString unit = get(FUnitTestProperties, &IUnitTestProperties::Get_UnitUnderTest, "Get_UnitUnderTest");
    // Other kinds of project don't get the file added, but still receive the references and search
    // paths below.
    if (auto* configurable = dynamic_cast<TConfigurableProject*>(project.get())) configurable->AddFile(unit);
    IPtr<IUnitTestFramework> framework;
    UTCheck(UnitTestManager()->FindFramework(
                get(FUnitTestProperties, &IUnitTestProperties::Get_TestFramework, "Get_TestFramework"), framework),
            "FindFramework");
    const IPtr<IInterface> target(project.get());
    if (framework) {
        AddReferencesToProject(target, framework);
        AddSearchPathToProject(target, framework);
    }
    // The tested unit depends on what its own project refers to, so those references are carried
    // over, with or without a framework.
    CopyProjectReferences(IPtr<IInterface>(GetProjectForFile(unit).get()), target);
}

void TTestCaseWizard::FinishWizardExecute()
{
    try {
        GenerateTestCase();
    } catch (const std::exception& e) {
        kx::HandleException(e);
        // Leaves the dialog open with its entries after a failure, so the user can correct them
        // and finish again.
        return;
    }
    done(mrOk);
}

// Cancel, the Escape key and closing the window all arrive here. It ends through done() to give
// mrCancel as the result, and a refused confirmation keeps the dialog open.
void TTestCaseWizard::reject()
{
    if (!FInputMade || ConfirmDlg(TestProjectWizardForm::sConfirmClose)) done(mrCancel);
}

namespace TestCaseWizardForm {

void TestCaseWizardExecute()
{
    // Also catches errors from the wizard's constructor, which parses the current file before the
    // dialog is shown.
    try {
        TTestCaseWizard wizard(kx::hostMainWindow()); // owned by the main window while it runs
        ShowModalForm(&wizard, wizard.CurrentHelpContext());
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
}

void finalization() { gCppParser = nullptr; }

} // namespace TestCaseWizardForm
