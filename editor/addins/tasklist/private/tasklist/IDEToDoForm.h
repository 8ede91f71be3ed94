// The To-Do List window: the listed items of the to-do list in a grid (a
// check box, the item's image and text, priority, module, owner and
// category), sorted by a click on a column header, ticked off with a click
// on the check box, opened, added, edited, deleted, filtered and copied as
// text or an HTML table through its actions and popup menu.  Its column
// widths, sort order and switches are kept in the desktop section
// "ToDo List".  Another part of the IDE reads the list through Query.
//
//     auto* w = new TToDoListWindow(Application());
//     w->BringToFront();
#pragma once

#include "tasklist/Export.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/Idetodointf.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QRect>

class QLabel;
class QMenu;
class QTableView;
class TToDoGridModel;

// What the window's query answers (the window-message protocol of the
// to-do window, as an in-process call): a number, and for the copy
// queries the cell rectangle or the value.
struct TToDoQueryAnswer {
    qint64 Result = 0;
    QRect Rect;
    QString Text;
};

class TASKLIST_EXPORT TToDoListWindow : public TDockableToolbarForm {
public:
    explicit TToDoListWindow(TComponent* Owner = nullptr);
    ~TToDoListWindow() override;

    TToDoSortOrder SortOrder() const;
    void SetSortOrder(TToDoSortOrder Order);
    bool ShowChecked() const;
    void SetShowChecked(bool Value);
    bool ShowHints() const { return FShowHints; }
    int SelectedRow() const { return FSelectedRow; }

    void SaveWindowState(TMemIniFile& Desktop, bool IsProject) override;
    void LoadWindowState(TMemIniFile& Desktop) override;
    // The edit commands the window offers the host: none.
    int GetEditState() const { return 0; }

    // The list's repaint with its item count (the update message).
    void IDEMUpdate(int Count);
    // Queries 1125 to 1131: Param packs a column or value kind (low 16
    // bits) and a grid row or item index (high 16 bits) where they take one.
    TToDoQueryAnswer Query(int Message, quint32 Param);

    // The item of the selection's top row; null without one.
    IPtr<INTAToDoItem> CurrentItem() const;
    // Selects a grid row (1 = the first item), as a click does.
    void SelectRow(int Row);
    // A click on a header (columns 0 to 4), as the mouse gives it.
    void HeaderClick(int Column);
    // A click on the check box of a grid row.
    void CheckBoxClick(int Row);
    void UpdateActions();

    QTableView* Grid = nullptr;
    QLabel* StatusItems = nullptr;
    QLabel* StatusPending = nullptr;
    TActionList* ActionList = nullptr;
    TPopupMenu* GridPopup = nullptr;
    TAction *DeleteAction, *EditAction, *OpenAction, *AddAction, *ShowHintsAction, *ShowCheckedAction;
    TAction *FilterCategoryAction, *FilterOwnersAction, *FilterKindsAction;
    TAction *CopyAsTextAction, *CopyAsTableAction, *TableOptionsAction;
    // The Sort menu's radio items, tags 0 to 6.
    QList<TMenuItem*> SortItems;
    TImageList* ImageList = nullptr;

private:
    TAction* makeAction(const char* Name, const char* Category, const char* Caption, int HelpContext, TShortCut Key,
                        std::function<void()> Execute, bool Update = true);
    void buildPopup();
    void FilterCategoryActionExecute(int Tag);
    void SortCategoryClick(int Tag);
    void syncSortItems();
    // Item r - 1 of grid row r; null for another row or an error.
    IPtr<INTAToDoItem> itemOfRow(int Row) const;
    QString valueOf(int Kind, int Index) const;

    bool FShowHints = true;
    int FSelectedRow = -1;
    int FHeaderPressed = -1;
    TToDoGridModel* FModel = nullptr;
    QPointer<QMenu> FPopup;
    QPointer<QObject> FShowWatch;
    QPointer<QTableView> FGrid;
};

// The grid's model: one row per listed item (one empty row when there are
// none), five columns.  Roles: display (the cell's text), tool tip (the
// full value), font (struck out when checked, bold for the active module),
// foreground (grey when the item cannot be edited), and CheckImageRole (the
// check image, 0 to 3) in column 0.  The header's SortImageRole is 8 or 9
// on the column of the sort order, -1 elsewhere; its decoration in column 1
// is the priority image (4).
class TASKLIST_EXPORT TToDoGridModel : public QAbstractTableModel {
public:
    enum { CheckImageRole = Qt::UserRole + 1, SortImageRole, ItemValidRole };
    explicit TToDoGridModel(TToDoListWindow* Window);
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    void Reset(int Count);
    int Count() const { return FCount; }

private:
    TToDoListWindow* FWindow;
    int FCount = 0;
};

// The column of the grid for a sort order, and back.
TASKLIST_EXPORT int ToDoColumnOfSortOrder(TToDoSortOrder Order);
TASKLIST_EXPORT TToDoSortOrder ToDoSortOrderOfColumn(int Column);

// The one window (the host's "ToDoListWindow"); null while there is none.
TASKLIST_EXPORT TToDoListWindow*& ToDoListWindow();

namespace IDEToDoForm {
// Registers the window class with the host's desktop.
TASKLIST_EXPORT void initialization();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoForm
