// The repository editor: a grid over the translation repository with one
// column per language and one row per record in the order of the sort
// language, the notifier that keeps it in step with the repository, the
// frame with its file commands, find, region delete and reopen list, and
// the stand-alone window of the workspace.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class TPolyxToolBar;
class TRepositoryFrame;

// The reopen menu: "&0 file" to "&9 file", then "&A file" to "&Z file";
// at most 36 entries.
inline constexpr int PolyxReopenMax = 36;
TRANSLATIONKERNEL_EXPORT QStringList PolyxReopenCaptions(const QStringList& files);

// The grid's table: columns are the repository's languages (one empty
// column without any), rows its records in the sort language's order.
class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryModel : public QAbstractTableModel {
public:
    explicit TPolyxRepositoryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetRepository(const IPtr<IPolyxRepository>& repo);
    const IPtr<IPolyxRepository>& Repository() const { return FRepo; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool Empty() const;
    QString LangTag(int col) const;
    // The record a data row (from 0) shows, and the row of a record (-1).
    IPtr<IPolyxRepositoryRecord> RecordAt(int row) const;
    int RowOf(const IPtr<IPolyxRepositoryRecord>& rec) const;
    int SCol = 0;
    bool Ascending = true;
    bool Changing() const { return FChanging; }
    // Rebuilds; the sort stays with `sortTag` while that language exists.
    void Refresh(const QString& sortTag = QString());

private:
    IPtr<IPolyxRepository> FRepo;
    bool FChanging = false;
};

class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryGrid : public QTableView {
public:
    explicit TPolyxRepositoryGrid(QWidget* parent = nullptr);
    ~TPolyxRepositoryGrid() override;
    TPolyxRepositoryModel* Model() const { return FModel; }
    // Data rows as tall as the tallest language font needs.
    void AdjustRowHeight();
    // Rebuilds from the repository, keeping the current record.
    void Init();
    bool Empty() const { return FModel->Empty(); }
    // Sorts by a column: the sort column again reverses the direction,
    // another one sorts ascending.  The selection stays on its record.
    void SortBy(int col);
    IPtr<IPolyxRepositoryRecord> CurrentRecord() const;
    void SelectRecord(const IPtr<IPolyxRepositoryRecord>& rec, int col = -1);
    // Finds `text` in the current column's language from the current row
    // (the next position with `next`), with the stored search options.
    // Shows "Search string '%s' not found" when there is none.
    bool Find(const QString& text, bool next);
    // Asks "Delete region?" and clears or deletes what the selection holds.
    bool DeleteRegion();
    bool HideColumn(int col);
    bool ShowColumn(int col);
    int ShownColCount() const;
    // Rebuilds and selects the record that was current (or, when that
    // one is gone, the same row).
    void Refresh();
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Commits and closes the in-place editor.
    void LeaveEditor();
    // The open in-place editor; null when none.
    class QLineEdit* Editor() const;
    // The last match of Find (start and length in the cell's text).
    int MatchStart = -1;
    int MatchLength = 0;
    std::function<void()> OnChanged;
    // After every change of the columns (count, order, hidden ones).
    std::function<void()> OnColumnsChanged;
    // A pop-up request at a global position (right button, context-menu
    // key, Alt+F10); never while the grid is empty.
    std::function<void(const QPoint&)> OnPopup;
    // Dragging after a press on a data cell: the current cell goes to the
    // cell under `pos` (viewport coordinates); beyond the right or bottom
    // edge to the last visible column or row, before the left or top edge
    // to the one before the first visible, so that the grid scrolls.
    void DragTo(const QPoint& pos);
    // The column's width becomes its widest text plus 5 pixels and the
    // header height (a double click on its right border).
    void FitColumn(int col);
    // The columns in their shown order (logical indexes).
    QList<int> VisualColumns() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TPolyxRepositoryModel* FModel;
    IPtr<IPolyxRepositoryRecord> FCurrentRec;
    int FCurrentRow = -1;
    int FCurrentCol = 0;
    bool FRefreshing = false;
    int FMouseDownRow = -1;
    int FMouseDownCol = -1;
    // The widths hidden columns had, by language, for showing them again.
    QHash<QString, int> FKeptWidths;
    // The language of each column as last built: the repository has
    // changed already when its notifier asks for a rebuild.
    QStringList FColumnTags;
    void rememberColumnTags();
    void columnsChanged();
    // Widths after a rebuild: kept by language; a first language gets a
    // third of the grid, a later one the average of the others; no
    // language leaves one column as wide as the grid.
    void restoreWidths(const QHash<QString, int>& widths, int oldLangs);
    int gridLineWidth() const;
};

// The repository's notifier: keeps the grid on the record it showed and
// refreshes the status bar of RepositoryFrame.
class TRANSLATIONKERNEL_EXPORT TPolyxRepositoryNotifier : public TInterfacedObject, public IPolyxRepositoryNotifier {
public:
    explicit TPolyxRepositoryNotifier(TPolyxRepositoryGrid* grid) : FGrid(grid) {}
    KX_INTERFACES(IPolyxRepositoryNotifier)
    void RecordAdded(const IPtr<IPolyxRepositoryRecord>& rec) override;
    void RecordDeleted(const IPtr<IPolyxRepositoryRecord>& rec) override;
    void RecordChanging(const IPtr<IPolyxRepositoryRecord>& rec) override;
    void RecordChanged(const IPtr<IPolyxRepositoryRecord>& rec) override;
    void LangAdded(const QString& lang) override;
    void LangDeleted(const QString& lang) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    void refresh(const IPtr<IPolyxRepositoryRecord>& keep, const IPtr<IPolyxRepositoryRecord>& gone = nullptr);
    QPointer<TPolyxRepositoryGrid> FGrid;
    IPtr<IPolyxRepositoryRecord> FPrevRec;
    int FUpdate = 0;
};

class TRANSLATIONKERNEL_EXPORT TRepositoryFrame : public QWidget {
public:
    explicit TRepositoryFrame(QWidget* parent = nullptr);
    ~TRepositoryFrame() override;

    void FrameCreate();
    void FrameShow();
    void FrameHide();
    // Stores position, size and file name, saves a modified repository and
    // takes the frame's notifier off the repository.
    void FrameDestroy();
    void SetFileName(const QString& fileName);
    void Open();
    void UpdateStatusBar();

    // The file commands.
    void NewRepository();
    void OpenRepository();
    void SaveRepository();
    void SaveAsRepository();
    void FindRepository();
    void FindNextRepository();
    // The reopen entries and choosing one (false: nothing opened).
    QStringList ReopenCaptions() const;
    bool Reopen(int index);
    // True when the work may go on (saved, not modified or No).
    bool SaveChangesQuery();
    // Opens another repository file; when it fails to load, the message is
    // shown and the repository, its name and the caption stay as they were.
    bool OpenFile(const QString& fileName);

    // The grid's commands and its pop-up menu.
    void CopyCell();
    void EditRepository();
    void ChangeFont();
    void HideCurrentColumn();
    // Asks "Delete '%s'?" for the language the pop-up remembered.
    void DeleteLang();
    // Captions the Delete item after the current column's language and
    // remembers that language (done before the menu opens).
    void PreparePopup();
    QString PopupLang() const { return FPopupLang; }
    // Rebuilds the language tool bar: one button per column in shown
    // order, down while shown, and "All"; hidden while the grid is empty.
    void RebuildLangToolBar();
    // The language tool bar's button (its index) was clicked.
    void LangButtonClick(int index);
    void SetTextLabels(bool on);

    TPolyxRepositoryGrid* Grid;
    QToolBar* FileToolBar;
    QStatusBar* StatusBar;
    QLabel* Panel0;
    QLabel* Panel1;
    QAction* actNew;
    QAction* actOpen;
    QAction* actSave;
    QAction* actSaveAs;
    QAction* actFind;
    QAction* actFindNext;
    QAction* actExit;
    QAction* actHelp;
    QAction* actCopyCell;
    QAction* actEdit;
    QAction* actChangeFont;
    QAction* actHideColumn;
    QAction* actDeleteLang;
    QAction* actTextLabels;
    QMenu* ClosedFilesPopup;
    QMenu* GridPopupMenu;
    QMenu* TextLabelsPopup;
    TPolyxToolBar* LangToolBar;
    QString Caption() const { return FCaption; }

private:
    void setCaption(const QString& caption);
    void createGridCommands();
    QString FSearchText;
    QString FPopupLang;
    bool FRebuilding = false;
    QString FCaption;
    IPtr<IPolyxRepositoryNotifier> FNotifier;
    bool FCreated = false;
};

// The frame whose status bar the notifier refreshes.
TRANSLATIONKERNEL_EXPORT extern TRepositoryFrame* RepositoryFrame;

// The stand-alone window of the workspace.
class TRANSLATIONKERNEL_EXPORT TfrmRepository : public QDialog {
public:
    explicit TfrmRepository(QWidget* parent = nullptr);
    ~TfrmRepository() override;
    void Open(const QString& fileName);
    TRepositoryFrame* F;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

TRANSLATIONKERNEL_EXPORT extern TfrmRepository* frmRepository;
TRANSLATIONKERNEL_EXPORT void RepositoryExec();
TRANSLATIONKERNEL_EXPORT void RepositoryOpen(const QString& fileName);

// The repository's search dialog.
class TRANSLATIONKERNEL_EXPORT TfrmRepositorySearchForm : public QDialog {
public:
    explicit TfrmRepositorySearchForm(QWidget* parent = nullptr);
    ~TfrmRepositorySearchForm() override;
    class QComboBox* TextToFind;
    class TPropCheckBox* cbCaseSensitive;
    class TPropCheckBox* cbWholeWords;
    class QRadioButton* rbForward;
    class QRadioButton* rbBackward;
};

namespace PolyxRepositoryFrame {
void initialization();
void finalization();
} // namespace PolyxRepositoryFrame
