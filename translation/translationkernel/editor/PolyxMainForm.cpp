// The workspace's main window: pages, file commands, history, close query
// and messages.
#include "translationkernel/PolyxMainForm.h"
#include "PolyxLog.h"

#include "translationkernel/PolyxCmdLine.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxDialogs.h"
#include "translationkernel/PolyxExtOptionPage.h"
#include "translationkernel/PolyxProjectPage.h"
#include "translationkernel/PolyxRepositoryFrame.h"
#include "translationkernel/PolyxSearchResults.h"
#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxTranslatorForm.h"
#include "translationkernel/PolyxWorkspace.h"

#include "hostcore/HostEvents.h"
#include "loom/Dialogs.h"
#include "loom/Hints.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <exception>

// Runs the workspace window and owns the open project list, the file history and the batch command
// line. Creating and opening pass through CloseQuery, renew the list and call showProjects, which
// hands it to the Project page; saving goes the other way, from page to list to file. The changed
// flag is kept on that page. Errors go to the log in a batch run, are dropped inside the host, and
// open a dialog otherwise. Free functions reach the window through this pointer and must test it
// for null.
TPolyxfrmMain* PolyxfrmMain = nullptr;

namespace {
QStringList gStartupArgs;
} // namespace

// Must run before the window is constructed, because the constructor looks for the batch switch in
// these arguments.
void TPolyxfrmMain::SetStartupArguments(const QStringList& args) { gStartupArgs = args; }

// The order of construction matters: the pages exist before the actions that call them, the
// command line exists before FileNewExecute reaches BatchMode through CloseQuery, and
// FileNewExecute follows the page, workspace and actions it refreshes.
TPolyxfrmMain::TPolyxfrmMain(QWidget* parent)
    : QMainWindow(parent), FBaseProjectFileList(std::make_unique<TPolyxBaseProjectFileList>())
{
    setWindowTitle(InIDE ? QStringLiteral("Translation Manager") : QStringLiteral("Polyxdesk"));
    // Kept without a file name, since SetCurrFileName builds each later title from it.
    FOrigCaption = windowTitle();
    // The pages above the bottom dock area, which stays 3 pixels high with
    // its handle hidden until search results dock into it.
    auto* mainPanel = new QSplitter(Qt::Vertical, this);
    mainPanel->setObjectName(QStringLiteral("MainPanel"));
    mainPanel->setChildrenCollapsible(false);
    mainPanel->setHandleWidth(3);
    MainPanel = mainPanel;
    pcExternalTM = new QTabWidget(mainPanel);
    tsEnv = new TPolyxProjectPage;
    tsWorkspace = new QWidget;
    pcExternalTM->addTab(tsEnv, QStringLiteral("Project"));
    pcExternalTM->addTab(tsWorkspace, QStringLiteral("Workspace"));
    pnlDock = new QWidget(mainPanel);
    pnlDock->setObjectName(QStringLiteral("pnlDock"));
    pnlDock->setMaximumHeight(3);
    mainPanel->addWidget(pcExternalTM);
    mainPanel->addWidget(pnlDock);
    mainPanel->setStretchFactor(0, 1);
    // Handle 1 lies between the first and the second widget, so both must be in the splitter
    // before it is fetched.
    DockSplitter = mainPanel->handle(1);
    DockSplitter->setObjectName(QStringLiteral("DockSplitter"));
    DockSplitter->hide();
    setCentralWidget(mainPanel);
    // These globals point into this window; the destructor takes them back.
    GlobalParentForm = this;
    GlobalParentDockPanel = pnlDock;
    GlobalParentDockSplitter = DockSplitter;
    // Leaving the Project page runs its checks and the close query (asking
    // the editor forms only); the page is written back after every change.
    tsEnv->AttachPageControl(pcExternalTM, [this] { return CloseQuery(false); });
    auto* workspaceLayout = new QVBoxLayout(tsWorkspace);
    workspaceLayout->setContentsMargins(0, 0, 0, 0);
    Workspace = new TPolyxWorkspace(this, tsWorkspace);
    workspaceLayout->addWidget(Workspace);
    // The callback holds this and uses Workspace, so it is set once Workspace exists and cleared
    // in the destructor.
    GlobalConfigureChildForm = [this](QWidget* form, bool docked) { ConfigureChildForm(form, docked); };
    connect(pcExternalTM, &QTabWidget::currentChanged, this, [this](int) {
        if (pcExternalTM->currentWidget() == tsWorkspace) Workspace->EnterPage();
    });
    // A failing updater run ends here as a reported error; in a batch run ShowQDKError also counts
    // it.
    tsEnv->OnRunUpdaters = [this] {
        try {
            Workspace->ProjectRunUpdatersExecute(BatchMode());
        } catch (const Exception& e) {
            ShowQDKError(e.Message());
        }
    };
    // The actions become children of the window, which deletes them. An empty key leaves the
    // action without a shortcut.
    auto make = [this](const QString& caption, const QString& hint, const QKeySequence& key, auto slot) {
        auto* a = new QAction(caption, this);
        a->setToolTip(hint);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    FileNew = make(QStringLiteral("&New"), QStringLiteral("New"), QKeySequence(QStringLiteral("Ctrl+Shift+N")),
                   [this] { FileNewExecute(); });
    FileOpen = make(QStringLiteral("&Open"), QStringLiteral("Open"), QKeySequence(QStringLiteral("Ctrl+Shift+O")),
                    [this] { FileOpenExecute(); });
    FileSave = make(QStringLiteral("&Save Project"), QStringLiteral("Save Project"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+S")), [this] { FileSaveExecute(); });
    FileSaveAs = make(QStringLiteral("Save Project &As..."), QStringLiteral("Save Project As"), {},
                      [this] { FileSaveAsExecute(); });
    // close() leads to closeEvent, so Exit asks the same questions as the window's close button.
    FileExit = make(QStringLiteral("E&xit"), QStringLiteral("Exit"), {}, [this] { close(); });
    OptionsOptions = make(QStringLiteral("&Options..."), QStringLiteral("Options"), {}, [this] {
        TfrmPolyxExtOptionPage dlg(this);
        ShowModalForm(&dlg);
    });
    Repository = make(QStringLiteral("Translation Repository"), QStringLiteral("Translation Repository"), {},
                      [] { RepositoryExec(); });
    OptionsMakeDictionary =
        make(QStringLiteral("&Make Dictionary"), QStringLiteral("Make Dictionary"),
             QKeySequence(QStringLiteral("Ctrl+Shift+M")), [this] { Workspace->MakeDictionaryExecute(); });
    // The Project page's file commands, with the captions, hints and keys
    // of the window's own actions.
    struct {
        QAction* action;
        const char* caption;
        const char* hint;
        const char* key;
    } projectActions[] = {
        {tsEnv->ProjectAddFile, "&Add Files", "Add file(s) to project", "Ctrl+Shift+A"},
        {tsEnv->ProjectAddFromDirectory, "Add from &directory", "Add from directory", "Ctrl+Shift+D"},
        {tsEnv->ProjectRemoveFiles, "&Remove Files", "Remove file(s) from project", "Ctrl+Shift+R"},
        {tsEnv->ProjectRunUpdaters, "Run updaters", "Run updaters", "F9"},
    };
    for (const auto& p : projectActions) {
        p.action->setText(QString::fromLatin1(p.caption));
        p.action->setToolTip(QString::fromLatin1(p.hint));
        p.action->setShortcut(QKeySequence(QString::fromLatin1(p.key)));
    }
    // These are the page's own action objects, not copies, so a state set on the page shows in the
    // window's menu too.
    ProjectAddFile = tsEnv->ProjectAddFile;
    ProjectAddFromDirectory = tsEnv->ProjectAddFromDirectory;
    ProjectRemoveFile = tsEnv->ProjectRemoveFiles;
    ProjectRunUpdaters = tsEnv->ProjectRunUpdaters;
    // Read after the loop above, which has only just set this hint and shortcut.
    FOrigHint = ProjectRunUpdaters->toolTip();
    FOrigShortcut = ProjectRunUpdaters->shortcut();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(FileNew);
    file->addAction(FileOpen);
    file->addSeparator();
    ReopenMenu = file->addMenu(QStringLiteral("&Reopen"));
    file->addSeparator();
    file->addAction(FileSave);
    file->addAction(FileSaveAs);
    file->addSeparator();
    file->addAction(FileExit);
    // The submenu is rebuilt at each opening, so the index captured by an entry fits the history
    // as it is at that moment.
    connect(file, &QMenu::aboutToShow, this, [this] {
        ReopenMenu->clear();
        const QStringList captions = ReopenCaptions();
        for (int i = 0; i < captions.size(); ++i) {
            QAction* a = ReopenMenu->addAction(captions[i], this, [this, i] { Reopen(i); });
            a->setObjectName(QStringLiteral("File%1").arg(i));
        }
        ReopenMenu->setEnabled(!captions.isEmpty() && !InIDE);
        updateEnabling();
    });
    ProjectMenu = menuBar()->addMenu(QStringLiteral("&Project"));
    ProjectMenu->addAction(ProjectAddFile);
    ProjectMenu->addAction(ProjectAddFromDirectory);
    ProjectMenu->addAction(ProjectRemoveFile);
    ProjectMenu->addSeparator();
    ProjectMenu->addAction(ProjectRunUpdaters);
    connect(ProjectMenu, &QMenu::aboutToShow, this, [this] { tsEnv->UpdateActions(); });
    TranslatorsMenu = menuBar()->addMenu(QStringLiteral("&Translators"));
    FileTypeAdd = TranslatorsMenu->addAction(QStringLiteral("&Add..."), this, [this] { FileTypeAddExecute(); });
    RemoveMenu = TranslatorsMenu->addMenu(QStringLiteral("&Remove"));
    RemoveMenu->setEnabled(false);
    TranslatorsMenu->menuAction()->setVisible(IsTranslatorMode());
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(OptionsOptions);
    tools->addAction(OptionsMakeDictionary);
    OptionsMakeDictionary->setVisible(IsTranslatorMode());
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    HelpContents = make(QStringLiteral("&Contents"), QStringLiteral("Help"), QKeySequence(Qt::Key_F1),
                        [this] { HelpContentsExecute(); });
    HelpAbout = make(QStringLiteral("&About..."), QStringLiteral("About"), {}, [] { ShowPolyxAbout(); });
    help->addAction(HelpContents);
    help->addSeparator();
    help->addAction(HelpAbout);
    MainToolBar = addToolBar(QStringLiteral("MainToolBar"));
    MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    // The file commands and their separators belong to the stand-alone
    // workspace; inside the host only Options, Translation Repository and
    // Exit stay, and no menu.
    QList<QAction*> standAloneOnly;
    for (QAction* a : {FileNew, FileOpen}) MainToolBar->addAction(a);
    standAloneOnly << MainToolBar->addSeparator();
    for (QAction* a : {FileSave, FileSaveAs}) MainToolBar->addAction(a);
    standAloneOnly << MainToolBar->addSeparator();
    for (QAction* a : {OptionsOptions, Repository}) MainToolBar->addAction(a);
    MainToolBar->addSeparator();
    MainToolBar->addAction(FileExit);
    if (InIDE) {
        tsEnv->FilesToolBar->hide();
        for (QAction* a : menuBar()->actions()) a->setVisible(false);
        // An action hidden here disappears from toolbar and menu alike, as both show the same
        // object.
        standAloneOnly << FileNew << FileOpen << FileSave << FileSaveAs;
        for (QAction* a : standAloneOnly) a->setVisible(false);
    }
    FileNew->setEnabled(!InIDE);
    FileOpen->setEnabled(!InIDE);
    // The command line object is created only for a batch run. The reporting methods use it
    // without a null test once BatchMode() is true, so the two must go together.
    if (TQDKCommandLine::HasBatchSwitch(gStartupArgs)) {
        FCmdLine = std::make_unique<TQDKCommandLine>();
        FCmdLine->SetBatchMode(true);
    }
    if (!InIDE) {
        FHelpFile = PolyxHelpFileName(PolyxHostRootDir());
        kx::SetHintPause(50);
        kx::SetHintHidePause(10000);
    }
    // The callback holds this, so the cookie is kept for the destructor to remove it.
    FIdleCookie = kx::HostIdle().Add([this] {
        bool done = true;
        ApplicationEventsIdle(done);
    });
    LoadSettings();
    FileNewExecute();
    if (qApp) qApp->installEventFilter(this);
    // Errors of the whole subsystem reach the window that is PolyxfrmMain.
    ShowErrorFunc = [](const QString& message) {
        // The pointer is looked up at each call instead of capturing this, so the function stays
        // usable after the window is gone: the destructor sets the pointer to null and a plain
        // dialog takes over.
        if (PolyxfrmMain) PolyxfrmMain->ShowQDKError(message);
        else MessageDlg(message, mtError, mbOK);
    };
}

// The idle callback goes first, so that it cannot run on a window being taken apart. Settings are
// saved and the command line finished while the child widgets still exist.
TPolyxfrmMain::~TPolyxfrmMain()
{
    kx::HostIdle().Remove(FIdleCookie);
    SaveSettings();
    FinishCmdLine();
    // The search results window lives for the process: it leaves the dock
    // area before the window's widgets go.
    if (frmPolyxSearchResults && isAncestorOf(frmPolyxSearchResults)) {
        frmPolyxSearchResults->hide();
        // Left as a child, it would be deleted together with the window's other widgets.
        frmPolyxSearchResults->setParent(nullptr);
    }
    GlobalConfigureChildForm = nullptr;
    // Each pointer is cleared only if it still names this window's object, so a window that has
    // taken over in the meantime keeps its own.
    if (GlobalParentForm == this) GlobalParentForm = nullptr;
    if (GlobalParentDockPanel == pnlDock) GlobalParentDockPanel = nullptr;
    if (GlobalParentDockSplitter == DockSplitter) GlobalParentDockSplitter = nullptr;
    if (PolyxfrmMain == this) PolyxfrmMain = nullptr;
}

// An empty name stands for a project without a file yet and gives the plain caption.
void TPolyxfrmMain::SetCurrFileName(const QString& fileName)
{
    FCurrFileName = fileName;
    setWindowTitle(fileName.isEmpty() ? FOrigCaption : FOrigCaption + QStringLiteral(" - ") + fileName);
}

bool TPolyxfrmMain::Modified() const { return tsEnv->FModified; }
void TPolyxfrmMain::SetModified(bool value) { tsEnv->FModified = value; }

// Only a list of exactly one project can be writable; an empty list or a group counts as read-only
// whatever its projects say. Testing the count first also keeps GetProject(0) from being reached
// on an empty list.
bool TPolyxfrmMain::ReadOnly() const
{
    return FBaseProjectFileList->GetCount() != 1 || FBaseProjectFileList->GetProject(0)->ReadOnly();
}

void TPolyxfrmMain::updateEnabling()
{
    FileSave->setEnabled(!ReadOnly());
    // A read-only .qdk file can still be saved under another name, for which FileSaveAsExecute
    // proposes a .kpxproj beside it.
    FileSaveAs->setEnabled(QFileInfo(FCurrFileName).suffix().compare(QStringLiteral("qdk"), Qt::CaseInsensitive) == 0
                           || !ReadOnly());
}

// The page receives a raw pointer to the list this window owns, so this must run again after each
// replacement of FBaseProjectFileList. The current file name has to be set before, because its
// folder is passed along.
void TPolyxfrmMain::showProjects()
{
    tsEnv->SetProjects(FBaseProjectFileList.get(), QFileInfo(FCurrFileName).path());
    tsEnv->ReadOnly = ReadOnly();
    tsEnv->UpdateActions();
    if (FBaseProjectFileList->GetCount() > 0) tsEnv->lvProject->setCurrentItem(tsEnv->lvProject->topLevelItem(0));
    tsEnv->SelectProject(0);
    pcExternalTM->setCurrentWidget(tsEnv);
    updateEnabling();
}

void TPolyxfrmMain::FileNewExecute()
{
    if (!CloseQuery(true)) return;
    FBaseProjectFileList->Clear();
    // One unnamed project is added instead of leaving the list empty, since ReadOnly() would
    // otherwise be true and Save disabled.
    FBaseProjectFileList->Add(QString());
    SetCurrFileName(QString());
    showProjects();
    hideWorkspaceViews();
    // Cleared after the page has been filled, so that nothing done on the way counts as a change
    // by the user.
    tsEnv->FModified = false;
    tsEnv->FFilesAddedButNotUpdated = false;
    ClearSearchResults();
}

// Puts away the views of the previous project before another one is shown. The registry, a type
// and its form may each be null, so each is tested.
void TPolyxfrmMain::hideWorkspaceViews()
{
    {
        // Dropping the selection must not run the handlers of the tree's signals. The inner scope
        // ends the blocking before the remaining steps.
        const QSignalBlocker block(Workspace->tvWorkspace);
        Workspace->tvWorkspace->setCurrentItem(nullptr);
    }
    for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i)
        if (const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(i))
            if (TPolyxTranslatorForm* form = type->GetForm()) form->hide();
    Workspace->ShowThisForm(nullptr);
    Workspace->ClearTree();
}

// With docked false the form is hidden and moved into the workspace panel unless it is there
// already; with docked true it keeps its parent and visibility and is only fitted to the panel's
// size.
void TPolyxfrmMain::ConfigureChildForm(QWidget* form, bool docked)
{
    if (!form) return;
    QWidget* panel = Workspace->pnlWorkspace;
    if (!docked) {
        form->hide();
        if (form->parentWidget() != panel) form->setParent(panel);
    }
    form->setGeometry(panel->rect());
}

void TPolyxfrmMain::UpdateTreeViewImages(QObject*) { Workspace->UpdateTreeViewImages(); }

// Keeps the history newest first, with one entry per file regardless of case and at most
// PolyxFileHistoryMax entries. With a, b, c stored, adding B gives B, a, c.
void TPolyxfrmMain::AddReopenItem(const QString& fileName)
{
    // Runs from the end, so that removeAt does not shift entries still to be visited.
    for (int i = FFileHistoryList.size() - 1; i >= 0; --i)
        if (FFileHistoryList[i].compare(fileName, Qt::CaseInsensitive) == 0) FFileHistoryList.removeAt(i);
    FFileHistoryList.prepend(fileName);
    while (FFileHistoryList.size() > PolyxFileHistoryMax) FFileHistoryList.removeLast();
}

QStringList TPolyxfrmMain::ReopenCaptions() const { return PolyxReopenCaptions(FFileHistoryList); }

// Returns true only if the file was opened. A missing file is reported before the close query, so
// the user is not asked to save for nothing.
bool TPolyxfrmMain::Reopen(int index)
{
    if (index < 0 || index >= FFileHistoryList.size()) return false;
    // Held as a separate string, because OpenFile rearranges the history this entry comes from.
    const QString name = FFileHistoryList[index];
    if (!QFileInfo::exists(name)) {
        ShowError(QStringLiteral("File not found: \"%1\"").arg(name));
        return false;
    }
    if (!CloseQuery(true)) return false;
    try {
        OpenFile(name);
    } catch (const Exception& e) {
        ShowQDKError(e.Message());
        return false;
    }
    return true;
}

// Reports failure by throwing, so callers run CloseQuery first and catch Exception around the
// call. The new list is filled on the side and takes the place of the old one only when it holds
// at least one project.
void TPolyxfrmMain::OpenFile(const QString& fileName)
{
    ClearSearchResults();
    // Added before loading, so a file that fails to load is in the history too.
    AddReopenItem(fileName);
    auto list = std::make_unique<TPolyxBaseProjectFileList>();
    // suffix() comes without its dot, so one is put in front: "Demo.KPXPROJ" gives ".kpxproj".
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    if (ext == QStringLiteral(".kpxproj")) list->LoadFromProjectFile(fileName);
    else if (ext == QStringLiteral(".kpxgroup")) list->LoadFromProjectGroup(fileName);
    else if (ext == QStringLiteral(".qdk")) list->LoadFromQDKFile(fileName);
    else if (ext == QStringLiteral(".oproj") || ext == QStringLiteral(".cvproj"))
        list->LoadFromMSBuildProjectFile(fileName);
    else if (ext == QStringLiteral(".groupproj")) list->LoadFromMSBProjectGroup(fileName);
    else throw EQDKException(QStringLiteral("Unknown file extension: %1").arg(ext));
    if (list->GetCount() == 0)
        throw EQDKException(QStringLiteral("The project doesn't have any translation projects: %1").arg(fileName));
    // Only a file that loaded becomes the current one, so a later Save
    // never writes the old projects over a file that failed.
    FBaseProjectFileList = std::move(list);
    SetCurrFileName(fileName);
    hideWorkspaceViews();
    showProjects();
    tsEnv->FModified = false;
    tsEnv->FFilesAddedButNotUpdated = false;
}

void TPolyxfrmMain::FileOpenExecute()
{
    // Read before CloseQuery, because answering No there clears the flag. If the dialog is
    // cancelled, the project stays open and the value is put back.
    const bool modified = Modified();
    if (!CloseQuery(true)) return;
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open");
    dlg.Filter = QStringLiteral(
        "Project files (*.kpxproj)|*.kpxproj|Project groups (*.kpxgroup)|*.kpxgroup|Translation projects (*.qdk)|*.qdk|"
        "MSBuild projects (*.oproj;*.cvproj)|*.oproj;*.cvproj|Project groups (*.groupproj)|*.groupproj");
    if (!dlg.Execute()) {
        SetModified(modified);
        return;
    }
    try {
        OpenFile(dlg.FileName);
    } catch (const Exception& e) {
        // The open project stays, and with it whether it has changed.
        SetModified(modified);
        ShowQDKError(e.Message());
    }
}

// The page's edits go into the list first, then the list goes to FCurrFileName, so the name must
// be set beforehand. Exceptions pass through to the callers, which clear the changed flag only
// after this returns.
void TPolyxfrmMain::Save()
{
    tsEnv->SaveData();
    FBaseProjectFileList->SaveAs(FCurrFileName);
}

void TPolyxfrmMain::FileSaveExecute()
{
    // A project without a file name needs the dialog first; FileSaveAsExecute then saves it.
    if (FCurrFileName.isEmpty()) {
        FileSaveAsExecute();
        return;
    }
    try {
        Save();
        SetModified(false);
    } catch (const Exception& e) {
        ShowQDKError(e.Message());
    }
}

void TPolyxfrmMain::FileSaveAsExecute()
{
    TSaveDialog dlg;
    dlg.Title = QStringLiteral("Save As");
    dlg.DefaultExt = QStringLiteral("kpxproj");
    dlg.Filter = QStringLiteral("Project files (*.kpxproj)|*.kpxproj");
    // The dialog's own question is off because the loop below asks about replacing a file.
    dlg.OverwritePrompt = false;
    dlg.FileName = FCurrFileName;
    // Only the last suffix is exchanged: "demo.v2.qdk" is proposed as "demo.v2.kpxproj" in the
    // same folder.
    if (QFileInfo(FCurrFileName).suffix().compare(QStringLiteral("qdk"), Qt::CaseInsensitive) == 0)
        dlg.FileName = QFileInfo(FCurrFileName).path() + QLatin1Char('/') + QFileInfo(FCurrFileName).completeBaseName()
                       + QStringLiteral(".kpxproj");
    for (;;) {
        if (!dlg.Execute()) return;
        if (QFileInfo::exists(dlg.FileName)) {
            const TModalResult r =
                MessageDlg(QStringLiteral("Replace file: \"%1\"?").arg(dlg.FileName), mtConfirmation, mbYesNo);
            if (r == mrNo) return;
            // Yes goes on to save and No gives up; any other answer returns to the file dialog.
            if (r != mrYes) continue;
        }
        // Save writes to FCurrFileName, so the name is switched before the call.
        SetCurrFileName(dlg.FileName);
        try {
            Save();
            SetModified(false);
        } catch (const Exception& e) {
            ShowQDKError(e.Message());
        }
        return;
    }
}

// Returns true when the caller may go on; creating, opening and closing stop at false. With
// `asking` true a changed project is also offered for saving, and that can itself end in a
// refusal.
bool TPolyxfrmMain::CloseQuery(bool asking)
{
    // A batch run asks nothing.
    if (BatchMode()) return true;
    // Each file type's editor first, in registry order; the first refusal
    // ends the query.  Without a sender (`asking` false) the editors answer
    // as when the application ends.
    for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i) {
        const IPtr<IPolyxFileType> type = PolyxFileTypes->GetPolyxFileType(i);
        TPolyxTranslatorForm* form = type ? type->GetForm() : nullptr;
        if (form && !form->FormCloseQuery(!asking)) return false;
    }
    // Only a changed project in the stand-alone window, with `asking` true, gets past this line.
    if (InIDE || !Modified() || !asking) return true;
    const TModalResult r = MessageDlg(QStringLiteral("Project has changed. Save?"), mtConfirmation, mbYesNoCancel);
    if (r == mrNo) {
        // The changes are given up, so the flag is cleared and a later query does not ask about
        // them again.
        SetModified(false);
        return true;
    }
    if (r != mrYes) return false;
    TSaveDialog dlg;
    dlg.Title = QStringLiteral("Save As");
    dlg.OverwritePrompt = false;
    dlg.DefaultExt = QStringLiteral("kpxproj");
    dlg.FileName = FCurrFileName.isEmpty() ? QStringLiteral("Project1.kpxproj") : FCurrFileName;
    QString name = FCurrFileName;
    // The dialog appears only for a project without a name. Cancelling it leaves name empty, which
    // counts as a refusal.
    if (FCurrFileName.isEmpty()) name = dlg.Execute() ? dlg.FileName : QString();
    if (name.isEmpty()) return false;
    if (QFileInfo::exists(name)
        && MessageDlg(QStringLiteral("Replace file: \"%1\"?").arg(name), mtConfirmation, mbYesNo) != mrYes)
        return false;
    SetCurrFileName(name);
    try {
        Save();
    } catch (const Exception& e) {
        ShowQDKError(e.Message());
        // A failed save refuses the query, so the window stays open and the changes are not lost
        // with it.
        return false;
    }
    SetModified(false);
    return true;
}

// An ignored event keeps the window open, which is how a refusal from CloseQuery takes effect.
void TPolyxfrmMain::closeEvent(QCloseEvent* event)
{
    if (!CloseQuery(true)) {
        event->ignore();
        return;
    }
    event->accept();
    // Docked results go with the window; floating ones close now and come
    // back when the window is shown again.
    ClearSearchResults();
    if (frmPolyxSearchResults) {
        FPolyxSearchResultsNeedsShowing = !frmPolyxSearchResults->Docked();
        if (FPolyxSearchResultsNeedsShowing) frmPolyxSearchResults->close();
    }
}

// The flag works once. It is cleared at each show, so hiding and showing the window later does not
// bring back results the user has closed.
void TPolyxfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FPolyxSearchResultsNeedsShowing && frmPolyxSearchResults) frmPolyxSearchResults->show();
    FPolyxSearchResultsNeedsShowing = false;
}

// Follows the path of FileOpenExecute without the file dialog, for a name the caller already has.
void TPolyxfrmMain::SetOpenExecute(const QString& fileName)
{
    if (!CloseQuery(true)) return;
    try {
        OpenFile(fileName);
    } catch (const Exception& e) {
        ShowQDKError(e.Message());
    }
}

// The batch case is tested first, so a batch run inside the host is still logged. Each error adds
// two entries, the marked message and an empty line, and raises the error count by one.
void TPolyxfrmMain::ShowQDKError(const QString& message)
{
    if (BatchMode()) {
        FCmdLine->LogStrings() << QStringLiteral("** ") + message << QString();
        FCmdLine->SetErrorCount(FCmdLine->ErrorCount() + 1);
        return;
    }
    if (InIDE) return;
    MessageDlg(message, mtError, mbOK);
}

namespace {

// The exception being handled (called from a catch block): its message and
// help context.
struct CaughtException {
    QString message;
    int helpContext = 0;
};

// Rethrows the exception in flight to sort it by type. With none in flight the bare throw would
// end the process. Exception is caught first, as it carries the help context; the other cases
// leave that at 0.
CaughtException caughtException()
{
    try {
        throw;
    } catch (const Exception& e) {
        return {e.Message(), e.HelpContext()};
    } catch (const std::exception& e) {
        return {QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {QStringLiteral("Unknown exception")};
    }
}

} // namespace

// Reads the exception in flight, so it has to be called while one is being handled, as
// PolyxDeliverEvent does.
void TPolyxfrmMain::ApplicationEventsException()
{
    if (InIDE) return;
    const CaughtException e = caughtException();
    // A dialog would hold up the run, so the message goes to the log and is counted as an error.
    if (BatchMode()) {
        ShowQDKError(e.message);
        return;
    }
    // The Help button is offered only when the exception brings a help context other than 0.
    MessageDlg(e.message, mtError, e.helpContext != 0 ? TMsgDlgButtons(mbOK | mbHelp) : TMsgDlgButtons(mbOK),
               e.helpContext);
}

// In a batch run the text is logged as it is, without raising the error count. Unlike an error, a
// message is shown inside the host as well.
void TPolyxfrmMain::ShowQDKMessage(const QString& message)
{
    if (BatchMode()) {
        FCmdLine->LogStrings() << message;
        return;
    }
    ShowMessage(message);
}

// Wraps the delivery of an event, because Qt does not support exceptions that pass through its
// event loop. A handler that throws is logged, reported through the window if there is one, and
// answered with false in place of its own result.
bool PolyxDeliverEvent(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        // Logged before the window is asked, since the window drops the exception inside the host.
        qWarning().noquote() << "Exception in an event handler:" << caughtException().message;
        if (PolyxfrmMain) PolyxfrmMain->ApplicationEventsException();
        return false;
    }
}

// Has the form of a terminate handler: it takes nothing and does not return. If an uncaught
// exception brought the process here, it is still current and caughtException can read it;
// otherwise only a plain line is printed.
void PolyxTerminate()
{
    if (std::current_exception()) {
        // An exception leaving a terminate handler would cut the report short, so whatever the
        // reporting throws is caught here.
        try {
            const QString message = caughtException().message;
            fprintf(stderr, "Terminated by an exception: %s\n", message.toLocal8Bit().constData());
            if (PolyxfrmMain && PolyxfrmMain->BatchMode()) {
                PolyxfrmMain->ShowQDKError(QStringLiteral("Exception:%1").arg(message));
                // abort runs no destructors, so the FinishCmdLine call in the window's destructor
                // would not happen and has to be made here.
                PolyxfrmMain->FinishCmdLine();
            }
        } catch (...) {
            // Reporting it failed as well: the log is what is left.
            qCCritical(lcTranslationKernel) << "reporting an exception failed:" << currentExceptionText();
        }
    } else {
        fputs("Terminated\n", stderr);
    }
    // abort need not flush open streams, so the last lines are pushed out first.
    fflush(stderr);
    std::abort();
}
