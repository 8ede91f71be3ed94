// The workspace's "Project" page: the open translation projects, the
// selected project's root directory, base language, target languages with
// their extensions and translation directories, and its source files with
// their kinds; the checks before the updaters run; and opening a file for
// viewing in the external editor (forms as readable text copies).
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxProjectFile.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Columns of the two lists.
enum { lcLanguage = 0, lcLocaleID = 1, lcExtension = 2, lcXlatPath = 3 };
enum { fcFileName = 0, fcPath = 1, fcKind = 2 };

class TRANSLATIONKERNEL_EXPORT TPolyxProjectPage : public QWidget {
public:
    explicit TPolyxProjectPage(QWidget* parent = nullptr);

    // The open projects and the folder of the opened file (not owned).
    void SetProjects(TPolyxBaseProjectFileList* projects, const QString& baseDir);
    // Shows a project of the list (lvProjectSelectItem).
    void SelectProject(int index);
    int ProjectIndex() const { return FProjectIndex; }
    // Writes the page into the shown project (not a read-only one).
    void SaveData();
    // The checks before the updaters run; without `showErrors` the first
    // failure becomes ProblemText.
    bool AllFieldsEntered(bool showErrors);
    QString ProblemText;
    void UpdateXlatPaths();
    void LoadLanguages();

    // Committing an in-place edit of a language row; false (with the
    // message shown) when the text is refused and the cell keeps its value.
    bool CommitExtension(int row, const QString& text);
    bool CommitXlatPath(int row, const QString& text);
    // The Kind cell from a drop-down entry ("text|..." keeps the part after
    // the first "|").
    void CommitKind(int row, const QString& text);
    // Checks or unchecks a language row.
    void SetLanguageChecked(int row, bool checked);
    int LanguageRow(std::uint32_t lcid) const;
    // A target language of the shown project: a checked row, or any row of
    // a read-only project (its list holds only its own languages, shown
    // without check boxes).
    bool IsTargetRow(int row) const;

    QTreeWidgetItem* AddItemToListView(const QString& fileName, bool skipUnknown);
    void AddFileListToListView(QStringList files);
    // Adds every file of a registered kind below `dir` (recursively).
    void AddFromDirectory(const QString& dir);
    // The command: asks for the folder unless run from the command line.
    void ProjectAddFromDirectoryExecute(bool fromCommandLine);
    void ProjectAddFilesExecute();
    void RemoveFilesExecute();
    void SortFiles(int col);
    // The file row's full name (root + path + name).
    QString GetFullName(int row) const;
    // Opens a file row in the external editor; forms go as readable copies.
    bool ViewFile(int row);
    // Choosing the translation directory of the edited language row.
    void ChooseXlatPath();

    // In-place editing (DoColClick): with x = -1 the selected row, else the
    // row under the point (list viewport coordinates) when the point lies in
    // `col`.  Language rows only while checked; nothing on an empty list or
    // a read-only form.  True when the editor opened over the cell.
    bool DoColClick(int x, int y, QTreeWidget* list, bool dropDown, QComboBox* editor, QPushButton* button, int col);
    // Commits the open in-place editor (ComboBoxExit); skipped while the
    // focus is on the editor or its button unless forced.  False when the
    // text was refused (the cell keeps its value).
    bool ComboBoxExit(bool forced);
    // The row and column the in-place editor edits (-1 when none is open).
    int EditRow() const { return FEditRow; }
    int EditCol() const { return FEditCol; }

    // The workspace's page control: leaving this page runs the checks and
    // `closeQuery` (refused: the page stays); after a change the open
    // editor is committed and the page written back.
    void AttachPageControl(QTabWidget* pages, std::function<bool()> closeQuery);
    // The checks before the Project page may be left (pcExternalTMChanging).
    bool PageChanging();
    // After the page control changed (pcExternalTMChange).
    void PageChanged();
    // Enables the file commands and "Run updaters" (its hint: the problem).
    void UpdateActions();
    // Runs the updaters (the workspace sets it).
    std::function<void()> OnRunUpdaters;
    // Shown in the second panel of the status bar.
    void SetUpdaterStatus(const QString& text);

    bool ReadOnly = false;
    // The change flags of the workspace (set by edits, cleared by its owner).
    bool FModified = false;
    bool FFilesAddedButNotUpdated = false;

    QTreeWidget* lvProject;
    QLineEdit* ebRootPath;
    QPushButton* Button1;
    QComboBox* cbBaseLang;
    QTabWidget* pcProject;
    QTreeWidget* lvEnv;
    QTreeWidget* lvFiles;
    QStatusBar* sbFiles;
    QLabel* sbFilesPanel0;
    QLabel* sbFilesPanel1;
    QComboBox* cbExt_XlatPath;
    QPushButton* btnXlatPath;
    QComboBox* cbKind;
    QToolBar* FilesToolBar;
    QAction* ProjectAddFile;
    QAction* ProjectAddFromDirectory;
    QAction* ProjectRemoveFiles;
    QAction* ProjectRunUpdaters;
    // The folder the add-files dialog starts in (empty: the root).
    QString AddFilesDir;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createEditors();
    void hideEditor();
    QTreeWidget* FEditList = nullptr;
    QComboBox* FEditor = nullptr;
    QPushButton* FEditButton = nullptr;
    int FEditRow = -1;
    int FEditCol = -1;
    bool FCommitting = false;
    bool FReverting = false;
    QTabWidget* FPages = nullptr;
    std::function<bool()> FCloseQuery;
    int FPrevPage = -1;
    void setChanged();
    void updateFileStatus();
    QString kindOf(const QString& fileName, const QString& storedKind) const;
    TPolyxBaseProjectFileList* FProjects = nullptr;
    QString FBaseDir;
    int FProjectIndex = -1;
    // The shown project is read-only: its language rows have no check box.
    bool FShownReadOnly = false;
    bool anyTargetRow() const;
    int FSortCol = -1;
    bool FSortDescending = false;
    QString FImportDir;
};

// A readable text copy of a form file in the private temporary folder
// (binary forms converted, quoted strings and "#"-codes decoded), created
// exclusively, read-only and removed at exit; empty when it cannot be made.
TRANSLATIONKERNEL_EXPORT QString PolyxMakeReadableFormCopy(const QString& fileName);
// Starts the external editor (the program, then the file; "notepad.exe"
// runs the desktop's opener); false when it cannot start.
TRANSLATIONKERNEL_EXPORT bool PolyxStartEditor(const QString& fileName);
// Decodes runs of quoted strings and "#"-codes of form text and writes them
// again: printable characters quoted, others as "#" codes, in 8-bit text.
TRANSLATIONKERNEL_EXPORT QByteArray PolyxDecodeFormStrings(const QByteArray& text);
