// The main window of the stand-alone translation workspace: the Project
// page and the Workspace page, opening and saving the project kinds, the
// history of opened files, the close query and the error routing; the
// translator packages it loads and its settings.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxProjectFile.h"
#include "translationkernel/PolyxQDKException.h"

#include "hostcore/PackageLoader.h"

#include "translationkernel/PolyxOTA.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class TPolyxProjectPage;
class TPolyxWorkspace;
class TQDKCommandLine;

inline constexpr int PolyxFileHistoryMax = 30;

class TRANSLATIONKERNEL_EXPORT TPolyxfrmMain : public QMainWindow {
public:
    explicit TPolyxfrmMain(QWidget* parent = nullptr);
    ~TPolyxfrmMain() override;

    // Loads a project file of one of the six kinds; on an error the open
    // projects, the current file name and the caption stay as they were.
    void OpenFile(const QString& fileName);
    void FileNewExecute();
    void FileOpenExecute();
    void FileSaveExecute();
    void FileSaveAsExecute();
    void Save();
    // The close query; `asking` false asks the editor forms only.
    bool CloseQuery(bool asking);
    // Puts a file first in the history (at most 30, no duplicates ignoring case).
    void AddReopenItem(const QString& fileName);
    QStringList ReopenCaptions() const;
    // Opens a history entry; false when it is gone or the query refused.
    bool Reopen(int index);
    // Opens a file after the close query; errors are shown.
    void SetOpenExecute(const QString& fileName);
    // Empties the search results window (persistent results too).
    void ClearSearchResults();
    // Docks a view into the workspace panel (installed as
    // GlobalConfigureChildForm): unless already docked it is hidden and
    // parented to the panel; in every case it fills the panel.
    void ConfigureChildForm(QWidget* form, bool docked);
    // Fresh icons for every node of the workspace tree.
    void UpdateTreeViewImages(QObject* sender = nullptr);

    // ---- idle processing ----
    // While the Files tab of the Project page is shown: the problem that
    // keeps "Run updaters" disabled becomes its hint and takes its shortcut
    // away (no problem: the original hint and F9), and the status bar tells
    // whether the updaters need to run.  Then every registered file type's
    // Idle runs.  Called from the host's idle event.
    void ApplicationEventsIdle(bool& done);

    // ---- help ----
    // "&Contents": opens the application help file with the desktop's
    // viewer; a file that is not there gets a message naming it.
    void HelpContentsExecute();
    // The application help file found at creation (see PolyxHelpFileName).
    QString HelpFile() const { return FHelpFile; }
    static constexpr int HelpContext = 7104;

    // ---- translators and settings ----
    // At creation: the translators named in the settings ("TranslatorCount",
    // "Translator%d" under PolyxBaseRegKey, root macros expanded; a missing
    // file is skipped), or, with no count stored, "formfiletranslator.kpl"
    // and "resscripttranslator.kpl" of the host's package folder (those that
    // exist); then the history ("FileHistoryCount", "FileHistory%d").
    // Translators load through the host's package loader
    // (kx::PackageLoader::host()); a process without one loads none.
    void LoadSettings();
    // At destruction (once): placement into the option set, every
    // translator unloaded (last first; the paths stay listed), then the
    // translator paths (root macros collapsed) and the history written.
    void SaveSettings();
    // Loads one translator package ("Library is already loaded: \"%s\""
    // for a path already listed; "Translator load failed. LoadPackage can
    // not load %s" when the loader refuses it) and adds its "Remove" item.
    void ProcessLoadTranslator(const QString& path);
    // "Add...": the translator dialog, each chosen file that exists loaded.
    void FileTypeAddExecute();
    // A "Remove" item: unloads the translator with this handle.
    void RemoveFileTypeClick(kx::PackageHandle handle);
    const QStringList& TranslatorList() const { return FTranslatorList; }
    // 0 once unloaded.
    kx::PackageHandle TranslatorHandle(int index) const { return FTranslatorHandles.value(index); }
    // The cause the loader gave for the last translator it refused.
    QString LastTranslatorError() const { return FLastTranslatorError; }

    // In a batch run both go to the log (an error as "** " and the message,
    // counted); otherwise into a box.
    void ShowQDKError(const QString& message);
    void ShowQDKMessage(const QString& message);
    // An exception no handler caught (the one being handled, called from a
    // catch block): nothing inside the IDE; in a batch run ShowQDKError of
    // its message; otherwise an error box with OK, and Help when the
    // exception carries a help context.  The program goes on.
    void ApplicationEventsException();

    // ---- command line and batch runs ----
    // Parses the command line (without the program name), opens the project
    // it names and, for -I or -E, runs the integration and closes the window.
    // With -I or -E on the line, an invalid line or a project that fails to
    // open is logged and closes the window too.
    void ExecuteCmdLine(const QStringList& args);
    // The command line the next window will be given: with -I or -E on it,
    // the window logs from its creation on (translator load failures too).
    static void SetStartupArguments(const QStringList& args);
    void ProcessIntegration();
    void ProcessEggIntegration();
    // Writes the log of a batch run and sets ExitCode to its error count
    // (once; also at destruction).
    void FinishCmdLine();
    bool BatchMode() const;
    TQDKCommandLine* CmdLine() const { return FCmdLine.get(); }
    TPolyxWorkspace* Workspace = nullptr;

    // ---- key dispatch ----
    // The window sees every key of its widgets first (key preview) and
    // dispatches it through PolyxShortcuts for the view shown in the
    // workspace panel (CurrForm).  Each phase sets the key to 0 when it
    // consumed it.  Key down: the first record for the view with the same
    // key and shift state runs (or, without a handler, the view's own key
    // handler); else F11 toggles maximized and F6 moves the focus between
    // the workspace tree and the view.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    // Swallowed after a consumed key down; else the first kePress record
    // for the view with the character runs.
    void FormKeyPress(QChar& key);
    // Swallowed after a consumed key down; else the first keUp record.
    void FormKeyUp(int& key, Qt::KeyboardModifiers shift);
    QWidget* CurrForm() const { return FCurrForm; }
    void SetCurrForm(QWidget* form) { FCurrForm = form; }

    QString CurrFileName() const { return FCurrFileName; }
    void SetCurrFileName(const QString& fileName);
    bool Modified() const;
    void SetModified(bool value);
    bool ReadOnly() const;
    TPolyxBaseProjectFileList& Projects() { return *FBaseProjectFileList; }
    const QStringList& FileHistory() const { return FFileHistoryList; }
    // The process's exit code (set by batch runs).
    int ExitCode = 0;

    QTabWidget* pcExternalTM;
    TPolyxProjectPage* tsEnv;
    QWidget* tsWorkspace;
    QAction* FileNew;
    QAction* FileOpen;
    QAction* FileSave;
    QAction* FileSaveAs;
    QAction* FileExit;
    QAction* OptionsOptions;
    // "&Make Dictionary" in the Tools menu (shown in translator mode).
    QAction* OptionsMakeDictionary;
    QAction* Repository;
    QMenu* ReopenMenu;
    QMenu* TranslatorsMenu;
    QMenu* RemoveMenu;
    QAction* FileTypeAdd;
    QAction* HelpAbout;
    QAction* HelpContents;
    // The Project page's commands, also in the "&Project" menu.
    QAction* ProjectAddFile;
    QAction* ProjectAddFromDirectory;
    QAction* ProjectRemoveFile;
    QAction* ProjectRunUpdaters;
    QMenu* ProjectMenu;
    QToolBar* MainToolBar;
    // The page control above the bottom dock area (pnlDock) that takes the
    // docked search results; DockSplitter is the handle between them.
    QWidget* MainPanel;
    QWidget* pnlDock;
    QWidget* DockSplitter;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void processIntegration(bool egg);
    std::unique_ptr<TQDKCommandLine> FCmdLine;
    bool FCmdLineFinished = false;
    void showProjects();
    // New and open: the views and the editor forms hidden, the tree cleared.
    void hideWorkspaceViews();
    void updateEnabling();
    std::unique_ptr<TPolyxBaseProjectFileList> FBaseProjectFileList;
    QStringList FFileHistoryList;
    QString FCurrFileName;
    QString FOrigCaption;
    QStringList FTranslatorList;
    QList<kx::PackageHandle> FTranslatorHandles;
    QString FLastTranslatorError;
    bool FSettingsSaved = false;
    QString FHelpFile;
    QString FOrigHint;
    QKeySequence FOrigShortcut;
    bool FPolyxSearchResultsNeedsShowing = false;
    int FIdleCookie = 0;
    TPolyxKeyEvent FQDKKeyEvent = keNone;
    bool FQDKKeyHandled = false;
    QPointer<QWidget> FCurrForm;
    bool FForwardingKey = false; // a key sent on to the view's own handler
    // The first record of the phase for the current view, or null.
    const TPolyxShortcut* findShortcut(TPolyxKeyEvent phase, int key, Qt::KeyboardModifiers shift) const;
    void runShortcut(const TPolyxShortcut& s, TPolyxKeyEvent phase, int key, Qt::KeyboardModifiers shift);
};

TRANSLATIONKERNEL_EXPORT extern TPolyxfrmMain* PolyxfrmMain;

// The workspace's help file: with a root directory, "qdkhelp.hlp" in its
// folder "Help/Win32/", first in the sub-folder named after the extension
// of a localized resource module (`resourceModuleExt`, without the dot;
// empty when none is selected); the first that exists wins.  Otherwise, or
// without a root directory, the bare name "qdkhelp.hlp".
TRANSLATIONKERNEL_EXPORT QString PolyxHelpFileName(const QString& rootDir,
                                                   const QString& resourceModuleExt = QString());
// The host's root directory ("RootDir" under the host's base key), empty
// when it is not stored.
TRANSLATIONKERNEL_EXPORT QString PolyxHostRootDir();

// The stand-alone workspace's guard around the delivery of one event (its
// application's notify): an exception that escapes goes to the main
// window's ApplicationEventsException (to standard error when there is no
// window), the event counts as not handled and the program goes on.
TRANSLATIONKERNEL_EXPORT bool PolyxDeliverEvent(const std::function<bool()>& deliver);
// The stand-alone workspace's terminate handler: the exception that ended
// the program, if any, goes to standard error and, in a batch run, to the
// log, which is written before the program aborts.
[[noreturn]] TRANSLATIONKERNEL_EXPORT void PolyxTerminate();
