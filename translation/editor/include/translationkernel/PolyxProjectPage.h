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

class QComboBox;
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

private:
    void setChanged();
    void updateFileStatus();
    QString kindOf(const QString& fileName, const QString& storedKind) const;
    TPolyxBaseProjectFileList* FProjects = nullptr;
    QString FBaseDir;
    int FProjectIndex = -1;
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
