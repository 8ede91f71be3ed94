// The classic explorer's main window and the root that owns it: the runner
// creates the root, then the window (which reads the command line and
// applies the registered add-ons), binds them and shows the window.  The
// window keeps its state (bounds, splits, view options, the query
// scanner's settings) in the settings store under FormStateKey.
#pragma once

#include "classicdbbrowser/ExplDb.h"
#include "classicdbbrowser/Export.h"
#include "classicdbbrowser/PropExpl.h"
#include "classicdbbrowser/RudCtrl.h"

#include "loom/Controls.h"
#include "loom/Menus.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QLabel;
class QListView;
class QMimeData;
class QStackedWidget;
class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TDBGrid;
class TDBNavigator;
class TTable;
class TDatabase;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPixmap;
class QWidget;
class TRegistryIniFile;

namespace ExplDb {
class TDb;
}

namespace DbExplFm {

using DbExplIF::TExploreObject;
using DbExplIF::TExploreObjectClass;

class TDbExplorerForm;

// Summary list styles, as stored: large icons, small icons, list, details.
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

using TNotifyFn = std::function<bool(TExploreObject* object)>;
using TEditEvent = std::function<void(TExploreObject* object)>;
using TTreeChangeEvent = std::function<void(TDbExplorerForm* sender, TExploreObject* object)>;

inline const QString SSaveAllEdits = QStringLiteral("Save all edits to %s?");
inline const QString SDefaultTextFont = QStringLiteral("1:Courier New:0:8");
inline const QString SExecutionComplete = QStringLiteral("Execution complete");
inline const QString SRowsAffected = QStringLiteral("%d rows were affected");
// The query history keeps at most this many texts.
inline constexpr int QueryHistoryLimit = 10;

// The explorer root that owns the main window.
class CLASSICDBBROWSER_EXPORT TRuDForm : public RudCtrl::TRuDRoot {
public:
    TRuDForm();
    static DbExplIF::TExploreObjectClass StaticClass();
    DbExplIF::TExploreObjectClass ClassType() const override { return StaticClass(); }

    TDbExplorerForm* Form() const { return form_; }
    // Detaches the window it has, then attaches the new one.
    void SetForm(TDbExplorerForm* form);

protected:
    // The window goes first, while the root's children are there.
    void BeforeDestroy() override;

private:
    friend class TDbExplorerForm;
    TDbExplorerForm* form_ = nullptr;
};

// What a drag out of a tree or the Summary list carries: the view it
// started from and the dragged object.
class CLASSICDBBROWSER_EXPORT TRuDDataDragObject {
public:
    TRuDDataDragObject(QAbstractItemView* control, TExploreObject* object) : Control(control), ExploreObject(object) {}
    QAbstractItemView* Control;
    TExploreObject* ExploreObject;
};
// The drag's data kind: drops are taken only from this window's own views.
inline const QString SRuDDragFormat = QStringLiteral("application/x-rud-explore-object");

// One tree tab: the tree of a child of the root.
struct TTreeTab {
    TExploreObject* Root = nullptr;
    QTreeWidget* Tree = nullptr;
};

class CLASSICDBBROWSER_EXPORT TDbExplorerForm : public TCustomForm {
public:
    // Reads the command line (the arguments after the program name), makes
    // the controls and applies the registered add-ons.
    explicit TDbExplorerForm(const QStringList& arguments, TComponent* owner = nullptr);
    ~TDbExplorerForm() override;

    TRuDForm* RuDRoot() const { return root_; }
    // Binds the window to a root (one tree per child, the state restored)
    // or, with none, saves the state and frees the trees.
    void SetRuDRoot(TRuDForm* root);
    void Show();
    // Asks for the close: true when the window may close.
    bool FormCloseQuery();
    // Closes the window: it is freed (and detached from its root).
    void Close();

    bool EnableAllEdits() const { return enableAllEdits_; }
    TQueryScript* DbQuery() const { return dbQuery_.get(); }
    PropExpl::TPropExplBox* PropertyList() const { return propertyBox_; }
    QList<QStringList>& QueryHistory() { return queryHistory_; }
    const TExceptActionEvent& DbQueryException() const { return dbQueryException_; }
    QTreeWidget* CurrentTree() const;
    int TreeCount() const { return int(trees_.size()); }
    const TTreeTab& Tree(int index) const { return trees_[std::size_t(index)]; }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    // The class of the current tab's root, or none.
    TExploreObjectClass ViewRoot() const;
    bool TabsVisible() const;
    QWidget* TreePanel() const { return treePanel_; }
    QToolButton* ShowAllAttrsButton() const { return showAllAttrs_; }
    TMenuItem* MenuItem(const QString& name) const;
    QStatusBar* StatusBar() const { return statusBar_; }
    // The caption line above the trees (the current root's hint).
    QLabel* TreeInfoLine() const { return treeInfoLine_; }
    QLabel* DataInfoLine() const { return dataInfoLine_; }

    // The view options; each setter checks its menu item.
    bool ShowToolBar() const { return showToolBar_; }
    void SetShowToolBar(bool v);
    bool ShowStatusBar() const { return showStatusBar_; }
    void SetShowStatusBar(bool v);
    TViewStyle ViewStyle() const { return viewStyle_; }
    // The Summary list's style: details in columns, or the names alone as
    // large icons, small icons or a list.
    void SetViewStyle(TViewStyle v);
    // The view that shows the Summary list in the styles other than details.
    QListView* SummaryIcons() const { return summaryIcons_; }
    bool AutoArrange() const { return autoArrange_; }
    void SetAutoArrange(bool v) { autoArrange_ = v; }
    QFont TextFont() const { return textFont_; }
    void SetTextFont(const QFont& font);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowConfirms() const { return showConfirms_; }
    void SetShowConfirms(bool v) { showConfirms_ = v; }
    bool ShowWarnings() const { return showWarnings_; }
    void SetShowWarnings(bool v) { showWarnings_ = v; }
    bool KeepTreeSync() const { return keepTreeSync_; }
    void SetKeepTreeSync(bool v) { keepTreeSync_ = v; }
    bool ShowAllAttrs() const { return showAllAttrsOn_; }
    bool ViewingBlobs() const { return viewingBlobs_; }
    void SetViewingBlobs(bool v) { viewingBlobs_ = v; }
    bool ObjectView() const { return objectView_; }
    void SetObjectView(bool v) { objectView_ = v; }
    bool ViewSystemData() const;
    void SetViewSystemData(bool v);
    bool ViewEditText() const { return viewEditText_; }
    void SetViewEditText(bool v);
    bool ViewCompleteText() const { return viewCompleteText_; }
    void SetViewCompleteText(bool v) { viewCompleteText_ = v; }
    // The splits the state keeps.
    int MainSplit() const;
    void SetMainSplit(int width);
    int QuerySplit() const;
    void SetQuerySplit(int height);
    int EditsSplit() const;
    void SetEditsSplit(int height);

    // ---- trees, selection and the shown object
    // The selected object of the current tree.
    TExploreObject* ActiveObject() const;
    // Selects the object's node in the tree that holds it.
    void SetActiveObject(TExploreObject* object);
    TExploreObject* ShowingObject() const { return showingObject_; }
    TExploreObject* PreviousObject() const { return previousObject_; }
    // Shows the active object on the pages; within an update, or while the
    // window is hidden, it is only marked for when the update ends.
    void ShowCurrent();
    QTreeWidgetItem* EOToNode(TExploreObject* object) const;
    static TExploreObject* NodeToEO(const QTreeWidgetItem* node);
    // Adds the object's node under its owner's node (a root object's node
    // at the top), binds both ways and connects its loaded children.
    QTreeWidgetItem* ConnectEO(QTreeWidget* tree, TExploreObject* object);
    void ConnectTree(QTreeWidgetItem* node);
    // Unbinds every object below the node, deepest first.
    void DisconnectTree(QTreeWidgetItem* node);
    void FreeNode(QTreeWidgetItem* node);
    void SetHasChildren(QTreeWidgetItem* node);
    // Moves the node to the position of its object among its owner's children.
    void SetNodeOrder(QTreeWidgetItem* node);
    // Switches to the tree that holds the object's node and selects it.
    void Select(TExploreObject* object);
    void Collapse(TExploreObject* object);
    // Runs an object operation under the hourglass, or as it is when an
    // hourglass or the SQL wait cursor already shows.
    void ExecuteOp(const std::function<void()>& operation);
    // Runs an operation within an update; with `show` the current object is
    // shown again when the update ends.
    void SelectOp(bool show, const std::function<void()>& operation);
    // Gives a new object its valid name (from `name`, or its own), ends its
    // modifying, saves it when a name was given, and makes it active.
    void New(TExploreObject* object, const QString& name = QString(), bool rename = false);
    // Explores each path of a ';'-separated list, the last first; a path's
    // error is shown and the next one tried.
    void ExploreList(const QString& names);
    void ExplorePath(const QString& path);
    // After the system font changed: with the parent's font, the caption
    // lines and the status bar take the new font's name.
    void SystemFontChanged();

    // ---- drag and drop (the trees and the Summary list alike)
    // Whether an object may be dragged: unchanged, and a database no open
    // database component has, or a data set, column, column reference or
    // data-giving executable that is neither a set nor a reference.
    static bool CanDrag(TExploreObject* object);
    // Starts a drag of the view's selected object; none when it may not be
    // dragged.  The window keeps the drag object until EndDrag.
    TRuDDataDragObject* StartDrag(QAbstractItemView* source);
    TRuDDataDragObject* DragObject() const { return dragObject_.get(); }
    // Whether the item under the mouse takes the dragged object.
    bool DragOver(QTreeWidgetItem* target) const;
    // Drops the dragged object on the item's object: moved (columns within
    // their table) or copied; the result is named after the dragged object.
    TExploreObject* DragDrop(QTreeWidgetItem* target);
    void EndDrag();
    // The data a drag of this window carries, and whether data is that of
    // the drag it has under way.
    QMimeData* DragMimeData() const;
    bool IsOwnDrag(const QMimeData* data) const;
    // The item the drop highlight marks, or none.
    QTreeWidgetItem* DropHighlight() const;
    void SetDropHighlight(QTreeWidgetItem* item);

    // The window's handler of the bound objects' changes.
    void ObjectChanged(TExploreObject* sender, DbExplIF::TEChangeType change, DbExplIF::TEInfo info);
    // Runs an operation; the explorer's own errors go to the status bar.
    void ExceptionHint(const std::function<void()>& operation);
    // The image of a class: its position in the loaded class images plus
    // one (0 is the overlay "ACTIVE"); the nearest ancestor's when the class
    // has no picture of its own.
    int ClassImageIndex(TExploreObjectClass cls);
    QList<TExploreObjectClass> ClassBitmaps() const { return classBitmaps_; }
    // The picture of a class image index in the small or the large list (a
    // class without a large picture has its small one there).
    QPixmap ClassImage(int index, bool large) const;
    // The size of a node's picture (state mark, class image, overlay).
    static QSize NodePictureSize(bool large) { return large ? QSize(50, 32) : QSize(34, 16); }
    // The state image of a validity and dirty state, -1 for none.
    static int StateImageIndex(DbExplIF::TEValidState valid, DbExplIF::TEDirtyState state);
    // Image indexes a node shows (item data roles).
    static constexpr int ObjectRole = Qt::UserRole + 1;
    static constexpr int ImageRole = Qt::UserRole + 3;
    static constexpr int OverlayRole = Qt::UserRole + 4;
    static constexpr int StateRole = Qt::UserRole + 5;
    // The pages by caption: "Definition", "Summary", "Text", "Data", "Enter SQL".
    bool PageVisible(const QString& caption) const;
    QString CurrentPage() const;
    QToolButton* ToolButton(const QString& name) const;

    TNotifyFn IsEditingFn;
    TEditEvent OnEdit;
    TTreeChangeEvent OnTreeChange;
    // The runner assigns OnEdit: the Text item shows and About hides.
    void SetOnEdit(TEditEvent handler);

    // ---- the pages
    // Activates the page and runs its show handler.
    void ShowPage(const QString& caption);
    // The caption line above the pages.
    QString DataInfo() const;
    void ShowTabInfo(const QString& text);
    QPlainTextEdit* QueryMemo() const { return queryText_; }
    TDBGrid* QueryGrid() const { return queryGrid_; }
    QPushButton* QueryButton(const QString& name) const;
    // The Text page's memo of the object's text and the Change Text memo.
    QPlainTextEdit* DefinitionMemo() const { return definitionMemo_; }
    QPlainTextEdit* EditsMemo() const { return editsMemo_; }
    // Leaving the text memo after a change writes its text to the object.
    void DefinitionMemoExit();
    TTable* DbTable() const { return dbTable_.get(); }
    TDBGrid* TableGrid() const { return tableGrid_; }
    TDBNavigator* Navigator() const { return navigator_; }
    // The grid the navigator follows, or none.
    TDBGrid* CurrentGrid() const { return currentGrid_; }
    // Runs the query memo's text through the query script: the status bar
    // tells "Execution complete" or how many rows were affected; rows show
    // in the query grid.
    void ExecuteQuery();
    // Keeps the modified memo text in the history: in place (with a
    // position inside it) a text replaces its entry and a blank one deletes
    // it; else the text is appended and the oldest goes past the limit.
    void CacheQuery(bool inPlace);
    void LoadCachedQuery(int position);
    void PreviousQuery();
    void NextQuery();
    // "Load from File...": the chosen file's text becomes a new, modified query.
    void LoadQueryFromFile();
    // "Save to File...": the memo's lines to the chosen file.
    void SaveQueryToFile();
    // The memo's position in the history; its length stands for a new query.
    int QueryPosition() const { return queryPosition_; }
    // Posts, closes and clears the data set and the data view; below a
    // database, points it at the object's database.
    void ResetDataset(TDataSet* dataSet, TExploreObject* object);
    // The Summary list: one item per child of the shown set, with a column
    // per property its type shows.
    QTreeWidget* SummaryView() const { return summaryView_; }
    void GetSummary(TExploreObject* object);
    // Whether the Summary list has the focus (its selection is the active object).
    bool SummaryActive() const { return summaryActive_; }
    void SetSummaryActive(bool active);
    // The Summary item of an object: only while the Summary page shows the
    // object's owner.
    QTreeWidgetItem* EOToItem(TExploreObject* object) const;
    // ---- transactions on the shown object's database
    // The data panel shows, and its buttons follow, the connected database
    // of the object's root while the Enter SQL page is visible.
    void SetSBDataEnabled(TExploreObject* object);
    // The checked item of "&Transaction Isolation": 0 dirty read, 1
    // committed read (also when none is checked), 2 repeatable read.
    int Isolation() const;
    void SetIsolation(int level);
    // Commits when the active object's database is in a transaction, else
    // begins one at the window's isolation.
    void BeginOrCommit();
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // The isolation submenu as it opens: in a transaction only the
    // database's level is enabled.
    void IsolationPopup();
    // The database the object lies in, or none.
    static ExplDb::TDb* DatabaseOf(TExploreObject* object);

    int UpdateCount() const { return updateCount_; }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    // "RuD.TextFont": "charset:name:pitch:size", each number 0 when it is
    // not one.  The character set and pitch read are kept for writing back.
    QString TextFontText() const;
    void SetTextFontText(const QString& text);
    // The default: "1:Courier New:0:8", or the application's font under a
    // Japanese locale.
    static QString DefaultTextFontText();

    void RestoreState();
    void SaveState();
    bool HaveState() const { return haveState_; }

private:
    void readCommandLine(const QStringList& arguments);
    void makeMenus();
    void makeControls();
    void addTree(TExploreObject* root);
    void freeTrees();
    void restoreFrom(TRegistryIniFile& state);
    void checkItem(const QString& name, bool checked);
    void makeTreeHandlers(QTreeWidget* tree);
    void refresh(bool reset);
    void refreshButtons(TExploreObject* object);
    void settleSelection(TExploreObject* sender, DbExplIF::TEChangeType change);
    void updateImages(QTreeWidgetItem* node);
    void expanding(QTreeWidgetItem* node);
    void edited(QTreeWidgetItem* node);
    // A name typed into a label (a tree's or the Summary list's): refused
    // with a beep where the object cannot be renamed, else checked, asked
    // where the object's class asks, and given; errors are shown.
    void renameInPlace(TExploreObject* object, QString name);
    void setPageVisible(const QString& caption, bool visible);
    void makeQueryPage();
    void makeTextPage();
    void makeDataPage(QWidget* page);
    void showDefinitionPage(TExploreObject* object);
    void showTextPage(TExploreObject* object);
    void showDataPage(TExploreObject* object);
    void definitionTextChanged();
    void releaseDataViews();
    // The Summary views' focus watches call the form: they go with it,
    // before its window loses focus while being destroyed.
    void releaseFocusWatches();
    void makeSummaryHandlers();
    void updateSummaryItem(TExploreObject* object, QTreeWidgetItem* node);
    void makeTransactionControls(QWidget* panel);
    void transact(const std::function<void(TDatabase*)>& action);
    void runPageShow(const QString& caption);
    void showSqlPage();
    void setDataView(TDBGrid* grid);
    void enablePrevious();
    QPixmap classPicture(const QString& resource, bool large) const;
    QPixmap nodePicture(int image, int overlay, int state, bool large) const;
    QTreeWidget* makeView(QWidget* parent);
    QListView* makeIconView(QWidget* parent);
    void applyViewStyle();
    void summaryDoubleClick(QTreeWidgetItem* item);
    int splitOf(const QSplitter* splitter, int index, int stored) const;
    void applySplit(QSplitter* splitter, int index, int size);

    TRuDForm* root_ = nullptr;
    TExploreObject* showingObject_ = nullptr;
    TExploreObject* previousObject_ = nullptr;
    TExploreObjectClass showingClass_ = nullptr;
    QList<TExploreObjectClass> classBitmaps_;
    QHash<int, QIcon> nodeIcons_;
    bool summaryActive_ = false;
    bool renaming_ = false;
    PropExpl::TPropExplBox* propertyBox_ = nullptr;
    std::unique_ptr<TQueryScript> dbQuery_;
    QList<QStringList> queryHistory_;
    TExceptActionEvent dbQueryException_;
    std::vector<TTreeTab> trees_;
    bool haveState_ = false;
    bool enableAllEdits_ = false;
    bool showRaw_ = false;
    bool wordWrap_ = false;
    bool showConfirms_ = true;
    bool showWarnings_ = true;
    bool keepTreeSync_ = true;
    bool showToolBar_ = true;
    bool showStatusBar_ = true;
    bool autoArrange_ = false;
    bool viewEditText_ = true;
    bool viewCompleteText_ = false;
    bool viewingBlobs_ = false;
    bool showAllAttrsOn_ = false;
    bool objectView_ = true;
    bool showingChanged_ = false;
    int tabIndex_ = 0;
    int mainSplit_ = 200;
    int querySplit_ = 120;
    int editsSplit_ = 100;
    int updateCount_ = 0;
    TViewStyle viewStyle_ = vsReport;
    QFont textFont_;
    int textFontCharset_ = 1;
    int textFontPitch_ = 0;
    TMainMenu* mainMenu_ = nullptr;
    TPopupMenu* basePopup_ = nullptr;
    QWidget* toolBar_ = nullptr;
    QToolButton* showAllAttrs_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QWidget* treePanel_ = nullptr;
    QTabBar* treeTabs_ = nullptr;
    QWidget* treeHost_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QSplitter* querySplitter_ = nullptr;
    QPlainTextEdit* queryText_ = nullptr;
    QSplitter* textSplitter_ = nullptr;
    QPlainTextEdit* definitionMemo_ = nullptr;
    QPlainTextEdit* editsMemo_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* dataInfoLine_ = nullptr;
    QLabel* treeInfoLine_ = nullptr;
    QStackedWidget* summaryStack_ = nullptr;
    QListView* summaryIcons_ = nullptr;
    std::unique_ptr<TRuDDataDragObject> dragObject_;
    QPersistentModelIndex dropHighlight_;
    TDBGrid* queryGrid_ = nullptr;
    QTreeWidget* summaryView_ = nullptr;
    std::unique_ptr<TTable> dbTable_;
    TDBGrid* tableGrid_ = nullptr;
    TDBNavigator* navigator_ = nullptr;
    QWidget* dataPanel_ = nullptr;
    bool loadingText_ = false;
    TDBGrid* currentGrid_ = nullptr;
    int queryPosition_ = 0;
    bool closing_ = false;
    bool laidOut_ = false;
};

} // namespace DbExplFm
