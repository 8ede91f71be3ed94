// The translator editor form: the editor of one notes file, a translation
// grid bound to the file type's manager with its tool bar, status bar,
// popup menu (filters, columns, mass edit, repository, fonts, editor
// commands), search and the dock panel of the search results.  Also the
// translator object of a file format and the base of the file-type plug-ins.
//
// A format's editor derives TPolyxTranslatorForm: its constructor stores the
// default column order in FColIds and then calls FormCreate(), which reads
// the stored order, builds the columns and registers the shortcuts (the
// virtual GetTranslator answers by then).  The base destructor runs
// FormDestroy (a derived editor may call it earlier; it runs once).
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxTranslatorCommon.h"
#include "translationkernel/PolyxTranslatorMgr.h"
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxUtils.h"

#include "loom/Actions.h"
#include "loom/Menus.h"
#include "loom/StatusBar.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidgetItem;
class TPolyxGrid;
class TPolyxGridModel;
class TPolyxTranslatorForm;

// ---- the translator of a format -----------------------------------------------------

class TRANSLATIONKERNEL_EXPORT TPolyxTranslator {
public:
    TPolyxTranslator();
    virtual ~TPolyxTranslator();
    TPolyxTranslator(const TPolyxTranslator&) = delete;
    TPolyxTranslator& operator=(const TPolyxTranslator&) = delete;

    // Slots: the class of the format's manager, and its editor form (a
    // derived translator creates it on first use and keeps it).
    virtual TPolyxTranslatorMgrClass GetMgrClass() = 0;
    virtual TPolyxTranslatorForm* GetForm() = 0;

    const IPtr<IPolyxFileType>& PolyxFileType() const { return FPolyxFileType; }
    // Below PolyxBaseRegKey, with its leading backslash ("\RC").
    const QString& TranslatorSubKey() const { return FTranslatorSubKey; }

protected:
    IPtr<IPolyxFileType> FPolyxFileType;
    QString FTranslatorSubKey;
};

// ---- the base of the file types ---------------------------------------------------------

class TRANSLATIONKERNEL_EXPORT TPolyxBaseFileType : public TInterfacedObject, public IPolyxFileType {
public:
    KX_INTERFACES(IPolyxFileType)

    // `ext`: extensions with their dots separated by ";" (kept in upper
    // case).  `instance`: the package's resource folder (a Qt resource
    // path such as ":/resscripttranslator"), where the pictures
    // "FILEBITMAP" and "KINDBITMAP" (".png" or ".bmp") are looked up; a
    // missing picture leaves an empty bitmap.
    TPolyxBaseFileType(const QString& name, const QString& ext, const QString& text, TPolyxTranslator* translator,
                       const QString& instance, const IPtr<IPolyxTranslatorUpdater>& updater);
    ~TPolyxBaseFileType() override;

    // ---- IPolyxFileType ----
    QString GetName() override { return FName; }
    TStringList* GetExts() override { return &FExts; }
    QString GetDesc() override { return FDesc; }
    TPolyxTranslatorForm* GetForm() override;
    QString GetSubKey() override;
    PPolyxBitmap GetFileBitmap(int index) override;
    PPolyxBitmap GetKindBitmap(int index) override;
    // GetColumnCount, GetColumnInfo and GetStats: the derived types answer.
    TSearchSettings* GetSearchSettings() override { return &FSearchSettings; }
    IPtr<IPolyxTranslatorUpdater> GetUpdater() override { return FUpdater; }
    // The updater's GetTranslatorCount with -1 (asks); 0 without updater.
    std::int32_t GetTranslatorCount() override;
    // The updater's GetTranslatorCount with the value (sets).
    void SetTranslatorCount(std::int32_t value) override;
    void ChangeSize(void* sender) override;
    // The form becomes a child of GlobalParentPanel, edits the file and shows.
    void Edit(const QString& fileName) override;
    // "{text}" and a line break.
    QString FormatItem(const QString& text, void* object) override;
    void Idle(void* sender, bool& done) override;
    // A bulk operation over files; an open editor's manager serves its file.
    // The callback gets each file and data->Data; data->UserData points to
    // the operation's record (TPolyxAddToRepositoryData,
    // TPolyxGetFromRepositoryData, TPolyxChangeStatusData), or for
    // leMakeDictionary to the dictionary file's name (a QString).
    void List(TListEventType eventType, const QStringList& files, PPolyxListRequestData data,
              const TCallBackFunc& callBack) override;
    // The form's LoadFromFile (file name, column identifier, manager index).
    void LoadFile(const QString& fileName, int column, int row) override;
    // Searches one file of this type; nothing when its notes file is missing.
    void Search(const TSearchInfo& info, const QString& text, bool caseSensitive, bool wholeWords,
                bool ignorePickLetters, const TSearchFoundEvent& found) override;

    TPolyxTranslator* Translator() const { return FTranslator; }

protected:
    QString FName;
    TStringList FExts;
    QString FDesc;
    TPolyxTranslator* FTranslator; // not owned
    TPolyxBitmap FFileBitmap[3];
    TPolyxBitmap FKindBitmap[3];
    TSearchSettings FSearchSettings;
    IPtr<IPolyxTranslatorUpdater> FUpdater;
};

// ---- the editor form ----------------------------------------------------------------

class TRANSLATIONKERNEL_EXPORT TPolyxTranslatorForm : public QWidget {
public:
    explicit TPolyxTranslatorForm(QWidget* parent = nullptr);
    ~TPolyxTranslatorForm() override;

    // ---- virtual operations ----
    // The identifier cell of the current row; empty when the grid is hidden
    // or the row is filtered out.
    virtual QString GetCurrID();
    virtual TPolyxTranslator* GetTranslator() = 0;
    virtual bool IsSelectionOfOneType(int col);
    // Creates the manager and fills the grid.
    virtual void LoadFile(const QString& fileName);
    // The manager's Save with the translated file.
    virtual void Save();
    // The validation of the translation column.
    virtual bool ValidateText(TPolyxGridModel* grid, int col, int row) = 0;
    // Opens or refreshes the editor and positions it (-1: row 1, column 1).
    virtual void LoadFromFile(const QString& fileName, int colId, int mgrIndex);

    // ---- the file ----
    const TPolyxColIds& ColIds() const { return FColIds; }
    const QString& FileName() const { return FFileName; }
    TPolyxTranslatorMgr* Mgr() const { return FMgr.get(); }
    const TFileStats& FileStats() const { return FFileStats; }
    bool SaveToFile();
    bool IsDirty() const { return FDirtyList.Count() > 0; }
    bool CanQuit(bool isAppEnding);
    void EditFile(const QString& fileName);
    void ChangeSize(void* sender);
    // Closing: `treeNode` is the workspace-tree node that asks, null when
    // another sender asks; `appEnding` when the application ends.
    bool FormCloseQuery(bool appEnding, QTreeWidgetItem* treeNode = nullptr);
    void FormShow();
    void FormHide();
    // Writes the column order and widths, frees the manager, unregisters
    // the shortcuts and the file type; runs once.
    void FormDestroy();

    // ---- idle processing and dirty rows ----
    void Idle(void* sender, bool& done);
    void DoIdle(int row);
    QString BuildRowText(int row) const;
    void ResetDirtyList();
    void UpdateDirty(int row);
    const TPolyxDirtyList& DirtyList() const { return FDirtyList; }

    // ---- columns and rows ----
    TPolyxAllColId ColToEnum(int col) const;
    int EnumToCol(TPolyxAllColId id) const;
    void MoveEnum(int from, int to);
    bool GetItem(int row, IPtr<IPolyxNotesItem>& item) const;
    bool StatusToEnum(int row, TResStatus& status) const;
    // Fills the in-place list with the offered statuses of the current row.
    bool StatusHasLookupValues();
    // The statuses offered for the row's status (display names), in order.
    QStringList StatusLookupValues(int row) const;
    TColInfo GetColInfo(TPolyxAllColId id);
    int TextWidthOf(const QString& text) const;
    // The item becomes TranslatedStatus when its translation was just
    // changed to something else than its original; true when it did.
    bool ProcessStatus(int row);
    bool ValidateStatus(TPolyxGridModel* grid, int col, int row);
    void InitColumns();
    void ResetColumns();
    void ShowDockPanel();
    void HideDockPanel();
    void UpdateStatusBar();
    bool StatusBarSimple() const { return FStatusSimple; }
    QString StatusBarSimpleText() const { return FStatusSimpleText; }

    // ---- grid handlers ----
    void PolyxGridColumnMoved(int from, int to);
    void PolyxGridGetCellValue(int col, int row, QString& value);
    void PolyxGridSetCellValue(int col, int row, const QString& value);
    void PolyxGridCellValueChangedEvent(int col, int row);
    void PolyxGridCompareCellValues(int col, int row1, int row2, int& result);
    void PolyxGridHomeClick();
    void PolyxGridFixedColClick(int index);
    void PolyxGridInplaceComboBoxShowing(bool& canShow);
    void PolyxGridInplaceComboBoxCloseUp();
    void PolyxGridAddedToRepository(bool canceled, bool skipEnabled, int added, int replaced, int skipped, int existed);
    void PolyxGridPulledFromRepository(bool canceled, bool skipEnabled, int pulled, int skipped);

    // ---- commands ----
    void CopyPrevLineExecute();
    void CopyPrevXlatExecute();
    void CopyOrigExecute();
    void ChangeToXlatExecute();
    void FindNextExecute();
    void SelectAllExecute();
    void ShowMultiLineEditExecute();
    void ShowSettingsActionExecute();
    void ToggleTextLabelsExecute();
    void EditResetExecute();
    void FileSaveExecute();
    // The enabled states of the actions.
    void ActionListUpdate();

    // ---- popup menu, filters and search ----
    void InitFilters();
    void AddFilter(const QString& caption, bool checked, int status);
    void ResetFilters();
    bool GetFilterChecked(int index) const;
    void SetFilterChecked(int index, bool checked);
    int GetFilterId(int index) const;
    void SetFilterId(int index, int id);
    int GetFilteredRows() const;
    void DoFilterClick(void* sender, int id, bool checked);
    void ProcessFilterClick(TMenuItem* item);
    void ProcessShowAllFilterClick();
    void ProcessToggleFilterClick();
    void ProcessShowNoneFilterClick();
    void ProcessShowStringFilterClick();
    void ProcessColumnClick(TMenuItem* item);
    void ProcessShowAllColumnClick();
    void ProcessToggleColumnClick();
    void ProcessShowNoneColumnClick();
    void ProcessFontClick(TMenuItem* item);
    void UpdateShowAllMenuItem(TMenuItem* menu);
    void PolyxGridPopupMenuPopup();
    void PolyxGridEditMenuPoping();
    void PolyxGridEditMenuClick(TMenuItem* item);
    void AddStringsToRep();
    void GetStringsFromRep();
    // The filter pass; `sender` is this form during the idle pass.
    void PolyxGridProcessFilters(void* sender, int id, bool checked);
    bool Search();
    void OnSearchStart(void* sender, const QString& pattern, const QString& fileName, bool& canContinue);
    void OnSearchFound(void* sender, const QString& pattern, const QString& templ, const QString& fileName,
                       std::int32_t column, std::int32_t mgrRow, std::int32_t displayRow, std::int32_t position,
                       std::uint32_t origLCID, std::uint32_t xlatLCID, bool& canContinue);
    void OnSearchEnd(void* sender, const QString& pattern, const QString& fileName, std::int32_t count,
                     bool& canContinue);
    void EditFindExecute();
    void EditFindInFilesExecute();

    // A value of an edit-menu column may be taken for a string literal or
    // not (the form-file editor's refinement); `sender` is the form.
    std::function<void(void* sender, const QString& value, bool& isString)> OnIsString;

    // ---- components ----
    TPolyxGrid* PolyxGrid() const { return FGrid; }
    QWidget* GridPanel() const { return FGridPanel; }
    QWidget* SearchResultsPanel() const { return FResultsPanel; }
    QSplitter* Splitter() const { return FSplitter; }
    QToolBar* ToolBar() const { return FToolBar; }
    TStatusBar* StatusBar() const { return FStatusBar; }
    TActionList* ActionList() const { return FActionList; }
    TPopupMenu* PolyxGridPopupMenu() const { return FPopupMenu; }
    TMenuItem* FilterMenu() const { return FFilterMenu; }
    TMenuItem* ColumnMenu() const { return FColumnMenu; }
    TMenuItem* EditMenu() const { return FEditMenu; }
    TMenuItem* RepositoryMenu() const { return FRepositoryMenu; }
    TMenuItem* FontMenu() const { return FFontMenu; }
    TMenuItem* ShowOnlyStringsItem() const { return FShowStringsItem; }
    TAction* Action(const QString& name) const;
    bool ModalDlgFlag = false;

protected:
    // The derived editor's constructor calls it after storing FColIds.
    void FormCreate();
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    TPolyxColIds FColIds{};
    bool FUseObjectDelimiter = false;
    std::unique_ptr<TPolyxTranslatorMgr> FMgr;
    TPolyxDirtyList FDirtyList;
    QString FFileName;
    TDateTime FFileDate = 0;
    TFileStats FFileStats;
    TPolyxStringWideStringList FOrigList;
    bool FForceQuit = false;
    bool FInSaveToFile = false;
    TResStatus FOldStatus = rsUnTranslated;
    QPoint FOldGridCoord{-1, -1};

private:
    struct Impl;
    void buildComponents();
    void buildActions();
    void buildPopupMenu();
    void clearEditor(const QString& message);
    void placeCursor(int colId, int mgrIndex);
    void computeObjectDelimiters();
    void doCopyCommand(const std::function<void(int row)>& perRow);
    QString subKeyPath() const;
    bool headerClickAllowed();
    QStringList offeredStatuses(int row) const;
    bool rowHasStringLiteral(int row) const;
    void filterBracket(const std::function<void()>& body);

    TPolyxGrid* FGrid = nullptr;
    QWidget* FGridPanel = nullptr;
    QWidget* FResultsPanel = nullptr;
    QSplitter* FSplitter = nullptr;
    QToolBar* FToolBar = nullptr;
    QStatusBar* FQtStatusBar = nullptr;
    TStatusBar* FStatusBar = nullptr;
    TActionList* FActionList = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    TPopupMenu* FTextLabelsMenu = nullptr;
    TMenuItem* FFilterMenu = nullptr;
    TMenuItem* FColumnMenu = nullptr;
    TMenuItem* FEditMenu = nullptr;
    TMenuItem* FRepositoryMenu = nullptr;
    TMenuItem* FFontMenu = nullptr;
    TMenuItem* FShowStringsItem = nullptr;
    TPolyxTranslator* FTranslator = nullptr; // cached by FormCreate
    TPolyxShortcuts FPolyxShortcuts;
    int FButtonHeightHold = 0;
    int FResultsHeight = 0;
    bool FStatusSimple = false;
    QString FStatusSimpleText;
    bool FCreated = false;
    bool FDestroyed = false;
    bool FInIdleFilter = false;
    std::unique_ptr<Impl> d;
};

// The revert question's remembered answer (1 Yes, 2 No, 0 Cancel) and its
// don't-ask flag, read when the unit starts and written when it ends.
TRANSLATIONKERNEL_EXPORT extern int PolyxRevertToOrig;
TRANSLATIONKERNEL_EXPORT extern bool PolyxRevertToOrigDontAsk;

namespace PolyxTranslatorForm {
void initialization();
void finalization();
} // namespace PolyxTranslatorForm
