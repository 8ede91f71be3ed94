// The localized-project wizard: the dialog in which the user picks projects
// of the project group, their root directories and base languages, target
// languages with their extensions and directories, misc files and update
// modes.  Other page sequences serve the add-language, remove-language,
// set-active-language and update runs.  The form collects the choices into
// project records (TProj) and checks every page before it is left; the
// cells of its lists are edited in place.
#pragma once

#include "translationstudio/Export.h"

#include "translationkernel/PolyxCommon.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFontMetrics;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTextEdit;
class QTimer;
class QTreeWidgetItem;
class QWidget;
class TOpenDialog;
class TPolyxComboBox;
class TPolyxListView;
class THintListBox;

enum TResDLLMode { rdmNormal, rdmAddLang, rdmRemoveLang, rdmSetActiveLang, rdmUpdateResDLL };
enum TWizPage {
    pgStart,
    pgSelectProjects,
    pgSetActiveLang,
    pgRemoveLangs,
    pgSelectLanguages,
    pgPath,
    pgMiscFiles,
    pgUpdateMode,
    pgFinish,
    pgDone,
    pgNoChange
};
using TWizPages = std::vector<TWizPage>;
enum TMoveDirection { mdPrevious, mdNext, mdNone };
enum TPolyxComboBoxType { cbtLang, cbtExt, cbtRDPPath, cbtPathMustExist, cbtFileType, cbtUpdateMode };
enum TComboStyle { csSimple, csOwnerDrawFixed, csDropDownList };

// The update modes of a language.
TRANSLATIONSTUDIO_EXPORT extern const QString sCreateNew; // "Create new"
TRANSLATIONSTUDIO_EXPORT extern const QString sUpdate;    // "Update"
TRANSLATIONSTUDIO_EXPORT extern const QString sOverwrite; // "Overwrite"

// The pages each run shows: the full wizard, add, remove, set active and
// update (which shows none).
TRANSLATIONSTUDIO_EXPORT TWizPages PolyxWizardPagesFor(TResDLLMode Mode);

// Whether a directory exists or could be created; with Create the missing
// directories are made and kept, otherwise every directory the test made is
// removed again.
TRANSLATIONSTUDIO_EXPORT bool DirectoryUsable(const QString& Dir, bool Create = false);

class TRANSLATIONSTUDIO_EXPORT TfrmLocalizedProjectWizard : public QDialog {
public:
    explicit TfrmLocalizedProjectWizard(QWidget* parent = nullptr);
    ~TfrmLocalizedProjectWizard() override;

    // The run: its mode, its pages (pgDone and pgNoChange are appended, and
    // FMaxPageIndex set, unless the mode is rdmUpdateResDLL) and a caption
    // (empty keeps "Resource DLL Wizard").
    void SetRun(TResDLLMode Mode, const TWizPages& Pages, const QString& Caption = QString());
    // FormShow, then the form modally; the modal result.
    int Execute();

    // What the personality's creator answers; by default the languages of
    // the language table, each "EXT" + char 4 + name with its LCID, and
    // extensions may be edited.
    struct TCreatorLanguage {
        QString Line;
        std::uint32_t LCID = 0;
    };
    std::function<std::vector<TCreatorLanguage>(const QString& ProjName)> CreatorLanguages;
    std::function<bool(const QString& ProjName)> CanEditExtension;

    // Opening and the project records.
    void FormShow();
    TProj* AddToProjList(const QString& Name, const QString& BaseDir, bool ReuseSingle, bool Enabled,
                         std::uint32_t LCID);
    void GetLangsForProject(TProj* Proj);
    int ProjListLoc(const QString& Name) const;
    TProj* GetProj(int Index) const;
    TProj* GetCurrProj() const;
    int HintListBoxToProj(int ListIndex) const;
    int ProjCount() const { return int(FProjList.size()); }
    static void SortLangList(std::vector<std::unique_ptr<TLang>>& List);

    // Pages.
    TWizPage FirstPage() const { return FWizPages.empty() ? pgDone : FWizPages.front(); }
    static TWizPage LastPage() { return pgDone; }
    TWizPage NextPage(TMoveDirection Direction);
    void NextPrevClick(QObject* Sender);
    void RefreshButtons();
    void ShowPage(TWizPage Page);
    void FillProjectList(THintListBox* ListBox, int Tag);
    void UpdateProjNameHintText(QObject* Sender);
    void SetDataToUI(int Tag);
    bool GetDataFromUI(int Tag, int ForceGet);
    void lvLanguagesClick(QObject* Sender);
    void BuildFinishLog();
    QString GetCaption(const TLang& Lang, int P, int L, bool Remove) const;
    bool OkToChange(TMoveDirection Direction);

    // In-place editing: a press on a cell (row, hit column) of a page's list.
    bool DoColClick(QTreeWidgetItem* Row, int HitColumn, TPolyxComboBoxType Kind, int Col, QPushButton* Button,
                    TPolyxComboBox* Editor, TComboStyle Style, TPolyxListView* View);
    void lvProjectsMouseDown(QTreeWidgetItem* Row, int Column);
    void lvLanguagesMouseDown(QTreeWidgetItem* Row, int Column);
    void lvPathMouseDown(QTreeWidgetItem* Row, int Column);
    void lvMiscFilesMouseDown(QTreeWidgetItem* Row, int Column);
    void lvUpdateModeMouseDown(QTreeWidgetItem* Row, int Column);
    void LoadLanguages(const QString& ProjName);
    // The base-language list draws each entry as its LCID, then the name in
    // a column FWidthOfLCIDS + 2 pixels in; dropped down it is wide enough
    // for the widest name.
    int MeasureWidthOfLCIDS(const QFontMetrics& Metrics, bool PascalPersonality);
    int cbBaseLangDroppedWidth();
    void cbBaseLangDropDown();
    void ComboBoxExit();
    bool EditorOpen() const { return FPolyxComboBox != nullptr; }

    // Buttons and commands.
    void btnRootDirClick(QObject* Sender);
    void btnPathsPathClick();
    void btnEditRootDirClick();
    void SelectAll(bool Checked);
    void btnAddFileClick();
    void btnRemoveFileClick();
    void Timer1Timer();
    void ApplicationEvents1Idle();

    // A close with Cancel asks first (unless the form closes by itself).
    void done(int r) override;
    void reject() override { done(2); }
    // The help context of the run's mode (F1).
    int ModeHelpContext() const;

    // The run after OK: every enabled project record with its languages
    // (PolyxLocalizedProjectWizardRun.cpp).
    void ProcessRequest(bool ShowResults, bool SkipORC);
    // One project: false stops the run; a project that is skipped answers true.
    bool RunUpdaters(TProj* Proj, bool ShowStats, bool SkipORC);
    // The choices into the project's translation options.
    void UpdateProjectFile(TProj* Proj);

    // State (read by the run that follows the dialog and by tests).
    TResDLLMode FResDLLMode = rdmNormal;
    TWizPages FWizPages;
    TWizPage FCurrPage = pgStart;
    int FCurrPageIndex = 0;
    int FMaxPageIndex = 0;
    bool FFirstTimeSelecLang = true;
    bool FForceExit = false;
    bool FForceIt = false;
    int FWidthOfLCIDS = -1;      // pixel width of the LCID column of cbBaseLang; -1 until measured
    QStringList FObsoleteQ1Proj; // old-layout resource projects
    std::vector<int> FObsoleteQ1Index;
    std::vector<std::unique_ptr<TProj>> FProjList;
    // For the run that follows the dialog: the saved current directory and the language at work.
    QString FCurrDir;
    TLang* FLang = nullptr;
    // Whether a missing ORC file skips its project without asking (the
    // finish page's choice); the project handlers read it while the run lasts.
    bool FSkipORC = false;

    // Controls.
    QStackedWidget* PageControl = nullptr;
    QLabel* MarkerImage = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TPolyxListView* lvProjects = nullptr;
    QPushButton* btnRootDir = nullptr;
    TPolyxComboBox* cbBaseLang = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnDeselectAll = nullptr;
    QPushButton* btnEditRootDir = nullptr;
    THintListBox* hlbSetActiveLang = nullptr;
    TPolyxListView* lvSetActiveLang = nullptr;
    THintListBox* hlbLangsSelected = nullptr;
    TPolyxListView* lvLangsSelected = nullptr;
    THintListBox* hlbSelectedLanguages = nullptr;
    TPolyxListView* lvLanguages = nullptr;
    TPolyxComboBox* cbExt = nullptr;
    THintListBox* hlbPaths = nullptr;
    TPolyxListView* lvPath = nullptr;
    QPushButton* btnPathsPath = nullptr;
    TPolyxComboBox* cbPath = nullptr;
    THintListBox* hlbMiscFiles = nullptr;
    TPolyxListView* lvMiscFiles = nullptr;
    QPushButton* btnAddFile = nullptr;
    QPushButton* btnRemoveFile = nullptr;
    TPolyxComboBox* cbFileType = nullptr;
    THintListBox* hlbUpdateMode = nullptr;
    TPolyxListView* lvUpdateMode = nullptr;
    TPolyxComboBox* cbUpdateMode = nullptr;
    QTextEdit* WizMsgLog = nullptr; // rich text: each line indented by its kind
    QCheckBox* cbSkipNotFoundDRCs = nullptr;
    QCheckBox* cbStats = nullptr;
    QStatusBar* sbProject[7] = {};
    QTimer* Timer1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildPages();
    QWidget* buildListPage(int Tag, const QString& Text, THintListBox*& List, TPolyxListView*& View,
                           const QStringList& Columns, const QList<int>& Widths);
    TPolyxListView* viewOfTag(int Tag) const;
    bool langChecksFail(bool (*failing)(const TLang&), const QString& Message);

    int FColIndex = 0;
    TPolyxComboBox* FPolyxComboBox = nullptr;
    TPolyxComboBoxType FPolyxComboBoxType = cbtLang;
    QPushButton* FButton = nullptr;
    THintListBox* FHintListBox = nullptr;
    QTreeWidgetItem* FListItem = nullptr;
    TProj* FProj = nullptr;
    bool FFilling = false; // the lists are being rebuilt: their changes store nothing
    int idleCookie_ = 0;
};
