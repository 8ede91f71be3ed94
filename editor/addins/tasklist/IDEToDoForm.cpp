// The To-Do List window (IDEToDoForm.h).
#include "tasklist/IDEToDoForm.h"

#include "tasklist/IDEToDoAddDlg.h"
#include "tasklist/IDEToDoFilter.h"
#include "tasklist/IDEToDoList.h"
#include "tasklist/IDEToDoTableDlg.h"
#include "tasklist/IDEToDoUtils.h"

#include "hostcontrols/VirtualTrees.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/QtMenus.h"
#include "ornithhostcore/PascalUnitManager.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFiles.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

namespace {

// One name serves as the base form's section, the desktop registration and the section of the
// saved settings. Changing it orphans column widths, sort order and options stored under the old
// name.
const QString tfSection = QStringLiteral("ToDo List");
const QString tfInstance = QStringLiteral("ToDoListWindow");
constexpr int tfImageSize = 16;
constexpr int tfColumns = 5;
// Holds the desktop registration from initialization until finalization resets it.
kx::RegistrationList gToDoFormUnit;

// May yield null, so the callers in this unit test the result before they use it.
IPtr<TToDoList> tfList() { return ToDoList(); }
void tfWakeParseThread() { Pasmgr::ParseThread().Modified(); }

// The pictures of the window's image list: 0 to 3 the check boxes (checked,
// unchecked, and both greyed), 4 the priority symbol, 8 and 9 the sort
// arrows (5 to 7 are not used).
QIcon tfCheckImage(bool Checked, bool Enabled)
{
    QPixmap pm(tfImageSize, tfImageSize);
    // A new QPixmap has undefined contents, so it is cleared first. The transparent ground also
    // lets the row's normal or highlight colour show around the symbol.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QStyleOptionButton o;
    o.rect = QRect(0, 0, tfImageSize, tfImageSize);
    o.state = (Checked ? QStyle::State_On : QStyle::State_Off) | (Enabled ? QStyle::State_Enabled : QStyle::State_None);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p);
    return QIcon(pm);
}

QIcon tfTextImage(const QString& Text)
{
    QPixmap pm(tfImageSize, tfImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, Text);
    return QIcon(pm);
}

QIcon tfArrowImage(QStyle::PrimitiveElement Arrow)
{
    QPixmap pm(tfImageSize, tfImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QStyleOption o;
    // Leaves a margin of 4 pixels on each side, so the 8 pixel arrow sits in the middle of the 16
    // pixel picture.
    o.rect = QRect(4, 4, 8, 8);
    o.state = QStyle::State_Enabled;
    QApplication::style()->drawPrimitive(Arrow, &o, &p);
    return QIcon(pm);
}

// Turns the item's state into an index of the window's ImageList. An item that can be edited and
// is unchecked gives 1; a checked one that cannot be edited gives 2. The order of the Add calls in
// the window's constructor must agree with this.
int tfCheckImageIndex(const IPtr<INTAToDoItem>& Item)
{
    const bool edit = Item->CanEdit();
    const bool checked = Item->GetChecked();
    return edit ? (checked ? 0 : 1) : (checked ? 2 : 3);
}

// Items of a kind other than "$Source" are refused before the current module is looked up. With no
// current module the answer is false, so no item is drawn bold.
bool tfIsActiveModule(const IPtr<INTAToDoItem>& Item)
{
    if (Item->GetKind() != QStringLiteral("$Source")) return false;
    const IPtr<TDocumentModule> m = kx::currentModule();
    return m && m->FileName() == Item->GetModuleName();
}

// The cells: the check box, the item's image and its text in column 0,
// the priority centered, the module shortened in the middle, texts 5
// pixels in, on one line, shortened at the end.
class TToDoGridDelegate : public QStyledItemDelegate {
public:
    TToDoGridDelegate(TToDoListWindow* Window, QObject* Parent) : QStyledItemDelegate(Parent), FWindow(Window) {}

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The highlight follows the window's 1-based SelectedRow and not the selected state in
        // Option. That is why SelectRow repaints the viewport after changing the number.
        const bool selected = Index.row() + 1 == FWindow->SelectedRow();
        const QPalette& pal = Option.palette;
        P->save();
        P->fillRect(Option.rect, selected ? pal.highlight() : pal.base());
        QFont font = Option.font;
        if (const QVariant f = Index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
        P->setFont(font);
        QColor text = selected ? pal.highlightedText().color() : pal.text().color();
        // The model's gray for items that cannot be edited is skipped on the selected row, so the
        // text keeps the palette's contrast with the highlight.
        if (const QVariant c = Index.data(Qt::ForegroundRole); c.isValid() && !selected) text = c.value<QColor>();
        P->setPen(text);
        QRect r = Option.rect;
        const QString value = Index.data(Qt::DisplayRole).toString();
        if (Index.column() == 0) {
            const QVariant check = Index.data(TToDoGridModel::CheckImageRole);
            // The blank row of an empty list has no check image, so it gets no pictures and its
            // text is not moved.
            if (check.isValid()) {
                // The 2 added here is taken off again in both rectangles below. In a row 20 pixels
                // high top is 4 below the cell's edge, and the 16 pixel pictures start at 2, which
                // centers them.
                const int top = r.top() + (r.height() - tfImageSize) / 2 + 2;
                FWindow->ImageList->Image(check.toInt())
                    .paint(P, QRect(r.left() + 2, top - 2, tfImageSize, tfImageSize));
                const QRect box(r.left() + 2 + tfImageSize + 2, top - 2, tfImageSize, tfImageSize);
                if (const IPtr<INTAToDoItem> item = itemOf(Index)) {
                    // The item draws its own picture. An exception from it costs just that
                    // picture: the text is still drawn, and the restore() at the end still matches
                    // the save().
                    try {
                        item->DrawImage(P, box);
                    } catch (const Exception&) {
                    }
                }
                // With the cell at x = 0 the check box covers 2 to 17 and the item's image 20 to
                // 35, so the text starts at 37.
                r.setLeft(box.right() + 2);
            }
            P->drawText(r.adjusted(0, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        P->fontMetrics().elidedText(value, Qt::ElideRight, r.width() - 2));
        } else if (Index.column() == 1) {
            P->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, value);
        } else {
            r.setLeft(r.left() + 5);
            // Cutting a module name in the middle keeps both its beginning and its end readable;
            // the other columns lose the end.
            const Qt::TextElideMode mode = Index.column() == 2 ? Qt::ElideMiddle : Qt::ElideRight;
            P->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        P->fontMetrics().elidedText(value, mode, r.width()));
        }
        P->restore();
    }

    // The hint: the full value when the cell cuts it (in column 0 also
    // when the text has line breaks), at most a third of the screen wide.
    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override
    {
        // Returning true marks the event as handled, so the base delegate does not show a hint of
        // its own when hints are off or the grid lacks the focus.
        if (!FWindow->ShowHints() || !View->hasFocus() || !Index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        const QString full = Index.data(Qt::ToolTipRole).toString();
        const QString shown = Index.data(Qt::DisplayRole).toString();
        // Column 0 gives up 36 pixels to its two pictures. At the initial width of 200 there are
        // 164 left, so with the 5 pixels of slack below a text 160 or more wide counts as clipped.
        const int width = Index.column() == 0 ? Option.rect.width() - 2 * tfImageSize - 4 : Option.rect.width();
        const bool clipped = width < Option.fontMetrics.horizontalAdvance(shown) + 5;
        // Line breaks have to be looked for in the tooltip value, because the display value has
        // gone through TrimText.
        const bool lines = Index.column() == 0 && full.contains(u'\r');
        if (full.isEmpty() || (!clipped && !lines)) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(Event->globalPos(),
                           full.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>")), View,
                           Option.rect);
        return true;
    }

private:
    // Takes the 0-based model row. The result is null for the blank row of an empty list, for a
    // row the list no longer has and when GetItem throws; paint() then leaves out the item's
    // image.
    IPtr<INTAToDoItem> itemOf(const QModelIndex& Index) const
    {
        const IPtr<TToDoList> list = tfList();
        if (!list || Index.row() >= list->GetItemCount()) return {};
        try {
            return list->GetItem(Index.row());
        } catch (const Exception&) {
            return {};
        }
    }
    TToDoListWindow* FWindow;
};

// Mouse and the window's show: the check-box click, the right click that
// selects a row, the hourglass over an item being parsed again.
class TToDoGridWatch : public QObject {
public:
    // The filter belongs to the grid but also watches the window's widget. Mouse events arrive at
    // the viewport, not at the table itself, so that is where it is installed. Tracking is
    // switched on because the cursor must change while no button is down.
    TToDoGridWatch(TToDoListWindow* Window) : QObject(Window->Grid), FWindow(Window)
    {
        Window->Grid->viewport()->installEventFilter(this);
        Window->Grid->viewport()->setMouseTracking(true);
        Window->Widget()->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        QTableView* grid = FWindow->Grid;
        if (Watched == FWindow->Widget()) {
            // While the window is hidden IDEMUpdate does not wake the parse thread. Waking it here
            // lets the parsing that was put off go on once the window appears.
            if (Event->type() == QEvent::Show) {
                if (const IPtr<TToDoList> list = tfList()) list->UpdateDisplayCaption();
                tfWakeParseThread();
            }
            return false;
        }
        if (Event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(Event);
            const QModelIndex i = grid->indexAt(e->position().toPoint());
            // Selecting on the press puts the row in place before the context menu is requested,
            // so UpdateActions judges the item under the mouse.
            if (e->button() == Qt::RightButton && i.isValid()) FWindow->SelectRow(i.row() + 1);
        } else if (Event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(Event);
            const QModelIndex i = grid->indexAt(e->position().toPoint());
            if (e->button() == Qt::LeftButton && i.isValid() && i.column() == 0) {
                const int x = e->position().toPoint().x() - grid->visualRect(i).left();
                // The hit area runs from 0 to 20 pixels from the cell's left edge, a little wider
                // than the check box drawn at 2 to 17. A click further right does not toggle the
                // item.
                if (x >= 0 && x <= tfImageSize + 4) FWindow->CheckBoxClick(i.row() + 1);
            }
        } else if (Event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(Event);
            const QModelIndex i = grid->indexAt(e->position().toPoint());
            // Outside the rows and on the blank row the variant is invalid, which gives the plain
            // arrow. An item must explicitly answer false to get the hourglass.
            const QVariant valid = i.isValid() ? i.data(TToDoGridModel::ItemValidRole) : QVariant();
            grid->viewport()->setCursor(valid.isValid() && !valid.toBool() ? Qt::WaitCursor : Qt::ArrowCursor);
        }
        // Events are watched and passed on, so the table still does its own selecting and emits
        // clicked.
        return false;
    }

private:
    TToDoListWindow* FWindow;
};

} // namespace

// ---- sort orders and columns ------------------------------------------------------------

int ToDoColumnOfSortOrder(TToDoSortOrder Order)
{
    switch (Order) {
    case tdsActionItem: return 0;
    case tdsPriority: return 1;
    case tdsModule: return 2;
    case tdsOwner: return 3;
    case tdsCategory: return 4;
    // Some sort orders have no column. As -1 equals no section, the header shows no arrow for
    // them.
    default: return -1;
    }
}

TToDoSortOrder ToDoSortOrderOfColumn(int Column)
{
    static const TToDoSortOrder orders[tfColumns] = {tdsActionItem, tdsPriority, tdsModule, tdsOwner, tdsCategory};
    return orders[qBound(0, Column, tfColumns - 1)];
}

// ---- the grid's model -----------------------------------------------------------------

TToDoGridModel::TToDoGridModel(TToDoListWindow* Window) : QAbstractTableModel(Window->Grid), FWindow(Window) {}

// An empty list still shows one row. It has no item behind it: data() answers nothing for it and
// SelectRow refuses it. Children are reported as none, as a flat table model must.
int TToDoGridModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : qMax(FCount, 1); }

int TToDoGridModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : tfColumns; }

// Resetting the model also makes the view drop its selection, which IDEMUpdate then sets again
// from FSelectedRow.
void TToDoGridModel::Reset(int Count)
{
    beginResetModel();
    FCount = Count;
    endResetModel();
}

// Reads the list anew on each call and keeps no copy of the items. The row is checked against the
// list's present count, because that may differ from the count given at the last Reset.
QVariant TToDoGridModel::data(const QModelIndex& Index, int Role) const
{
    const IPtr<TToDoList> list = tfList();
    if (!Index.isValid() || !list || Index.row() >= list->GetItemCount()) return {};
    IPtr<INTAToDoItem> item;
    try {
        item = list->GetItem(Index.row());
        switch (Role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            switch (Index.column()) {
            // The cell shows the trimmed text, the tooltip the full one; helpEvent compares the
            // two to decide whether a hint is needed.
            case 0: return Role == Qt::DisplayRole ? TrimText(item->GetText()) : item->GetText();
            // A priority of 0 stands for none and leaves the cell empty.
            case 1: return item->GetPriority() != 0 ? QString::number(item->GetPriority()) : QString();
            case 2: return item->GetModuleName();
            case 3: return item->GetOwner();
            case 4: return item->GetCategory();
            }
            return {};
        case Qt::FontRole: {
            // Starts from the grid's own font, so that just the strike-out of checked items and
            // the bold of the current module differ from it.
            QFont f = FWindow->Grid->font();
            f.setStrikeOut(item->GetChecked());
            f.setBold(tfIsActiveModule(item));
            return f;
        }
        case Qt::ForegroundRole:
            if (!item->CanEdit()) return QColor(Qt::gray);
            return {};
        case CheckImageRole:
            if (Index.column() == 0) return tfCheckImageIndex(item);
            return {};
        case ItemValidRole: return item->IsValid();
        }
    } catch (const Exception&) {
        // The list changed under the paint: the next update repaints.
    }
    return {};
}

QVariant TToDoGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal) return {};
    static const char* titles[tfColumns] = {"Action Item", "", "Module", "Owner", "Category"};
    const IPtr<TToDoList> list = tfList();
    // False without a list, so the branches below may use the list freely once sorted is true.
    const bool sorted = list && ToDoColumnOfSortOrder(list->SortOrder()) == Section;
    switch (Role) {
    case Qt::DisplayRole: return QString::fromLatin1(titles[qBound(0, Section, tfColumns - 1)]);
    case Qt::DecorationRole:
        // The priority column keeps its symbol even when the list is sorted by it; the arrow for
        // that case is available through SortImageRole.
        if (Section == 1) return FWindow->ImageList->Image(4);
        if (sorted) return FWindow->ImageList->Image(list->SortAscending() ? 8 : 9);
        return {};
    case Qt::ToolTipRole:
        if (Section == 1) return QStringLiteral("Priority");
        return {};
    case SortImageRole:
        if (sorted) return list->SortAscending() ? 8 : 9;
        return -1;
    }
    return {};
}

// ---- the window -----------------------------------------------------------------------

TToDoListWindow::TToDoListWindow(TComponent* Owner) : TDockableToolbarForm(Owner, tfSection)
{
    SetName(tfInstance);
    SetCaption(QStringLiteral("To-Do List"));
    ImageList = new TImageList(this);
    ImageList->SetName(QStringLiteral("ImageList"));
    ImageList->Add(tfCheckImage(true, true));
    ImageList->Add(tfCheckImage(false, true));
    ImageList->Add(tfCheckImage(true, false));
    ImageList->Add(tfCheckImage(false, false));
    ImageList->Add(tfTextImage(QStringLiteral("!")));
    // Blank entries keep the places 5 to 7. Without them the arrows would land on 5 and 6, while
    // headerData asks for 8 and 9.
    for (int i = 5; i < 8; ++i) ImageList->Add(QIcon());
    ImageList->Add(tfArrowImage(QStyle::PE_IndicatorArrowUp));
    ImageList->Add(tfArrowImage(QStyle::PE_IndicatorArrowDown));

    Grid = new QTableView(Widget());
    FGrid = Grid;
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("To-Do List"));
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setShowGrid(true);
    Grid->verticalHeader()->hide();
    Grid->setWordWrap(false);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    FModel = new TToDoGridModel(this);
    Grid->setModel(FModel);
    Grid->setItemDelegate(new TToDoGridDelegate(this, Grid));
    // The 16 pixel pictures need at least 20 pixels with 2 above and below. A font 15 high
    // therefore gives rows of 20, one 22 high gives rows of 26.
    const int rowHeight = qMax(Grid->fontMetrics().height() + 4, tfImageSize + 4);
    Grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setHighlightSections(false);
    // The widths add up to 470, the width the window is given below, so at first the columns span
    // the client area.
    const int widths[tfColumns] = {200, 30, 100, 70, 70};
    for (int c = 0; c < tfColumns; ++c) Grid->setColumnWidth(c, widths[c]);
    Widget()->layout()->addWidget(Grid);
    auto* status = new QStatusBar(Widget());
    status->setObjectName(QStringLiteral("Status"));
    status->setSizeGripEnabled(false);
    StatusItems = new QLabel(status);
    StatusItems->setObjectName(QStringLiteral("StatusItems"));
    StatusItems->setMinimumWidth(150);
    StatusPending = new QLabel(status);
    StatusPending->setObjectName(QStringLiteral("StatusPending"));
    StatusPending->setMinimumWidth(50);
    status->addWidget(StatusItems);
    status->addWidget(StatusPending, 1);
    status->setFixedHeight(rowHeight + 4);
    Widget()->layout()->addWidget(status);
    Widget()->resize(470, Widget()->height());

    ActionList = new TActionList(this);
    // Builds the handler for an action on the current item from two member functions, a test and a
    // command. The item is looked up when the action runs, and the test is asked again then, since
    // the selection may have changed after the last UpdateActions.
    auto onItem = [this](bool (INTAToDoItem::*Can)(), void (INTAToDoItem::*Run)()) {
        return [this, Can, Run] {
            if (const IPtr<INTAToDoItem> item = CurrentItem())
                if ((item.get()->*Can)()) (item.get()->*Run)();
        };
    };
    DeleteAction = makeAction("DeleteAction", "Edit", "De&lete", 6002, ShortCut(Qt::Key_Delete),
                              onItem(&INTAToDoItem::CanDelete, &INTAToDoItem::Delete));
    EditAction = makeAction("EditAction", "Edit", "&Edit", 6003, ShortCut(Qt::Key_F2), [this] {
        if (const IPtr<INTAToDoItem> item = CurrentItem())
            if (item->CanEdit()) item->Edit();
    });
    OpenAction =
        makeAction("OpenAction", "Edit", "&Open", 6004, 0, onItem(&INTAToDoItem::CanShow, &INTAToDoItem::Show));
    AddAction = makeAction("AddAction", "Edit", "Add", 6001, ShortCut(Qt::Key_A, Qt::ControlModifier), [] {
        // An empty string from the dialog means there is nothing to add.
        const QString body = AddToDoItemForm()->Add();
        if (!body.isEmpty())
            if (const IPtr<TToDoList> list = tfList()) list->AddItem(body);
    });
    ShowHintsAction = makeAction(
        "ShowHintsAction", "Options", "&Show Hints when Clipped", 6047, 0,
        [this] {
            // The action's check mark is switched first and FShowHints follows it. The delegate
            // reads that setting when it next handles a help event, so no repaint is needed.
            ShowHintsAction->SetChecked(!ShowHintsAction->Checked());
            FShowHints = ShowHintsAction->Checked();
        },
        false);
    ShowHintsAction->SetChecked(true);
    ShowCheckedAction = makeAction(
        "ShowCheckedAction", "Options", "Show Com&pleted Items", 6048, 0, [this] { SetShowChecked(!ShowChecked()); },
        false);
    ShowCheckedAction->SetChecked(true);
    FilterCategoryAction = makeAction(
        "FilterCategoryAction", "Filter", "&Categories...", 0, 0, [this] { FilterCategoryActionExecute(0); }, false);
    FilterOwnersAction = makeAction(
        "FilterOwnersAction", "Filter", "&Owners...", 0, 0, [this] { FilterCategoryActionExecute(1); }, false);
    FilterKindsAction = makeAction(
        "FilterKindsAction", "Filter", "Item &Types...", 0, 0, [this] { FilterCategoryActionExecute(2); }, false);
    // The tags repeat the numbers handed to FilterCategoryActionExecute in the handlers above;
    // keep both in step.
    FilterOwnersAction->Tag = 1;
    FilterKindsAction->Tag = 2;
    CopyAsTextAction =
        makeAction("CopyAsTextAction", "Copy", "Te&xt", 6041, ShortCut(Qt::Key_C, Qt::ControlModifier), [] {
            if (const IPtr<TToDoList> list = tfList()) list->CopyTextToClipboard();
        });
    CopyAsTableAction =
        makeAction("CopyAsTableAction", "Copy", "&HTML Table", 6042, ShortCut(Qt::Key_T, Qt::ControlModifier), [] {
            if (const IPtr<TToDoList> list = tfList()) list->CopyTableToClipboard();
        });
    TableOptionsAction = makeAction(
        "TableOptionsAction", "Copy", "Table &Properties...", 6043, 0, [] { TableOptionsDlg()->Edit(); }, false);
    buildPopup();

    QObject::connect(Grid->horizontalHeader(), &QHeaderView::sectionPressed, this,
                     [this](int c) { FHeaderPressed = c; });
    QObject::connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { HeaderClick(c); });
    // The view counts rows from 0, the window from 1. A click on the blank row of an empty list
    // ends in SelectRow clearing the selection.
    QObject::connect(Grid, &QTableView::clicked, this, [this](const QModelIndex& i) { SelectRow(i.row() + 1); });
    // The first click of the pair has already emitted clicked, so FSelectedRow is the row under
    // the mouse by now.
    QObject::connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
        if (const IPtr<INTAToDoItem> item = itemOfRow(FSelectedRow)) item->DoubleClicked();
    });
    // Update comes before Execute so that the action's state matches the current item; the handler
    // also asks CanShow itself.
    kx::onEnterKey(Grid, [this] { OpenAction->Update(), OpenAction->Execute(); });
    FShowWatch = new TToDoGridWatch(this);

    // These are set before the list is connected, because IDEMUpdate reads FSelectedRow and the
    // list may call it from then on.
    FSelectedRow = -1;
    FShowHints = true;
    FHeaderPressed = -1;
    if (const IPtr<TToDoList> list = tfList()) {
        list->SetDisplayForm(Widget());
        // The list can outlive the window. The guarded pointer turns a late call into nothing, in
        // addition to the destructor taking the callbacks away.
        list->OnUpdateDisplay = [self = QPointer<TToDoListWindow>(this)](int Count) {
            if (self) self->IDEMUpdate(Count);
        };
        list->OnDisplayCaption = [self = QPointer<TToDoListWindow>(this)](const QString& Caption) {
            if (self) self->SetCaption(Caption);
        };
        // Brings the list in line with the check mark given to ShowCheckedAction above;
        // LoadWindowState may change both later.
        list->SetShowChecked(true);
    }
    syncSortItems();
    IDEMUpdate(tfList() ? tfList()->GetItemCount() : 0);
}

TToDoListWindow::~TToDoListWindow()
{
    // The grid and its helpers go first: nothing of them reaches the
    // window while the base takes the client area down.  They may be gone
    // already, with a main window that took the client area along.
    delete FShowWatch.data();
    delete FPopup.data();
    delete FGrid.data();
    // The list is released just when it still displays in this window. Otherwise its callbacks
    // belong to someone else and must stay.
    if (const IPtr<TToDoList> list = tfList(); list && list->DisplayForm() == Widget()) {
        list->SetDisplayForm(nullptr);
        list->OnUpdateDisplay = nullptr;
        list->OnDisplayCaption = nullptr;
    }
    // The accessor returns a reference, so this clears the shared pointer itself, and a later
    // delete through it does nothing.
    if (ToDoListWindow() == this) ToDoListWindow() = nullptr;
}

// Creates an action owned by the window and adds it to ActionList. Update decides whether it takes
// part in UpdateActions; the options, filters and table properties pass false, because
// UpdateActions sets nothing for them.
TAction* TToDoListWindow::makeAction(const char* Name, const char* Category, const char* Caption, int HelpContext,
                                     TShortCut Key, std::function<void()> Execute, bool Update)
{
    auto* a = new TAction(this);
    a->SetName(QString::fromLatin1(Name));
    a->SetCategory(QString::fromLatin1(Category));
    a->SetCaption(QString::fromLatin1(Caption));
    a->SetHelpContext(HelpContext);
    a->SetShortCut(Key);
    a->OnExecute = [Execute](TComponent*) { Execute(); };
    // One call refreshes the whole set of actions, whichever of them asked for it.
    if (Update) a->OnUpdate = [this](TComponent*) { UpdateActions(); };
    ActionList->AddAction(a);
    return a;
}

// The menu exists twice: GridPopup holds the items with their actions, and FPopup is the Qt menu
// shown on screen. The binder fills the second from the first.
void TToDoListWindow::buildPopup()
{
    GridPopup = new TPopupMenu(this);
    GridPopup->SetName(QStringLiteral("GridPopup"));
    // A null Parent puts the item on the top level. The caption is set after the action so that it
    // replaces the action's own, as with "Add", which appears here as "Add...".
    auto add = [this](TMenuItem* Parent, TAction* Action, const QString& Caption = {}) {
        auto* item = new TMenuItem(this);
        if (Action) item->SetAction(Action);
        if (!Caption.isEmpty()) item->SetCaption(Caption);
        (Parent ? Parent : GridPopup->Items())->Add(item);
        return item;
    };
    auto line = [&] {
        TMenuItem* l = add(nullptr, nullptr, QStringLiteral("-"));
        l->SetHelpContext(6005); // the grid's
    };
    add(nullptr, OpenAction);
    add(nullptr, AddAction, QStringLiteral("Add..."));
    add(nullptr, EditAction, QStringLiteral("&Edit..."));
    add(nullptr, DeleteAction);
    line();
    TMenuItem* sort = add(nullptr, nullptr, QStringLiteral("&Sort"));
    sort->SetName(QStringLiteral("SortMenu"));
    sort->SetHelpContext(6049);
    // The position in this table is the item's tag, and SortCategoryClick casts the tag to
    // TToDoSortOrder. The entries must therefore stand in the order of that enum: "&Priority" at
    // position 3 sorts by the order with the value 3.
    const char* sorts[] = {"&Action Item", "&Status", "&Type", "&Priority", "&Module", "&Owner", "&Category"};
    for (int tag = 0; tag < 7; ++tag) {
        TMenuItem* s = add(sort, nullptr, QString::fromLatin1(sorts[tag]));
        s->Tag = tag;
        s->OnClick = [this, tag](TComponent*) { SortCategoryClick(tag); };
        // Kept for syncSortItems, which moves the check mark between these items.
        SortItems << s;
    }
    TMenuItem* filter = add(nullptr, nullptr, QStringLiteral("&Filter"));
    filter->SetHelpContext(6045);
    add(filter, FilterCategoryAction);
    add(filter, FilterOwnersAction);
    add(filter, FilterKindsAction);
    add(nullptr, ShowCheckedAction);
    add(nullptr, ShowHintsAction, QStringLiteral("Show &ToolTips when Clipped"));
    line();
    TMenuItem* copy = add(nullptr, nullptr, QStringLiteral("&Copy As"));
    copy->SetHelpContext(6040);
    add(copy, CopyAsTextAction);
    add(copy, CopyAsTableAction);
    add(nullptr, TableOptionsAction);
    line();
    add(nullptr, StayOnTopCmd());
    add(nullptr, DockableCmd());
    FPopup = new QMenu(Grid);
    FPopup->setObjectName(QStringLiteral("GridPopup"));
    auto* binder = new kx::QtMenuBinder(GridPopup, FPopup);
    // The states are brought up to date first and the Qt menu is rebuilt from them before it
    // opens; in another order it would show the states of an earlier opening. For a scroll area
    // the position is relative to the viewport, hence the mapping through it.
    QObject::connect(Grid, &QTableView::customContextMenuRequested, this, [this, binder](const QPoint& At) {
        UpdateActions();
        syncSortItems();
        binder->Rebuild();
        FPopup->popup(Grid->viewport()->mapToGlobal(At));
    });
}

// The order lives in the list. Without one the window reports tdsModule, which is then also what
// SaveWindowState writes.
TToDoSortOrder TToDoListWindow::SortOrder() const { return tfList() ? tfList()->SortOrder() : tdsModule; }

void TToDoListWindow::SetSortOrder(TToDoSortOrder Order)
{
    if (const IPtr<TToDoList> list = tfList()) list->SetSortOrder(Order);
    // Runs after the list was told, because syncSortItems reads the order back from it.
    syncSortItems();
}

bool TToDoListWindow::ShowChecked() const { return tfList() ? tfList()->ShowChecked() : true; }

void TToDoListWindow::SetShowChecked(bool Value)
{
    if (const IPtr<TToDoList> list = tfList()) list->SetShowChecked(Value);
    ShowCheckedAction->SetChecked(Value);
}

void TToDoListWindow::syncSortItems()
{
    const int order = int(SortOrder());
    // Compares each item's tag with the order in force, so at most one item is checked.
    for (TMenuItem* s : std::as_const(SortItems)) s->SetChecked(s->Tag == order);
}

// Clamped to the seven orders of the sort menu, 0 to 6, before the cast.
void TToDoListWindow::SortCategoryClick(int Tag) { SetSortOrder(TToDoSortOrder(qBound(0, Tag, 6))); }

void TToDoListWindow::HeaderClick(int Column)
{
    FHeaderPressed = -1;
    if (Column < 0 || Column >= tfColumns) return;
    SortCategoryClick(int(ToDoSortOrderOfColumn(Column)));
    // The arrow comes from headerData and the model announces no header change, so the header has
    // to be repainted by hand.
    Grid->horizontalHeader()->viewport()->update();
}

// Row counts from 1. Anything outside the rows, and any row while the list is empty, clears the
// selection and sets FSelectedRow to -1. The field and the view's selection are changed together,
// because the delegate paints from the first and CurrentItem reads the second.
void TToDoListWindow::SelectRow(int Row)
{
    const IPtr<TToDoList> list = tfList();
    if (!list || list->GetItemCount() == 0 || Row < 1 || Row > FModel->Count()) {
        FSelectedRow = -1;
        Grid->clearSelection();
    } else {
        FSelectedRow = Row;
        Grid->selectRow(Row - 1);
    }
    Grid->viewport()->update();
}

void TToDoListWindow::CheckBoxClick(int Row)
{
    const IPtr<INTAToDoItem> item = itemOfRow(Row);
    // An item that is not valid is waiting to be parsed again, so it is left alone just like one
    // that cannot be edited.
    if (!item || !item->CanEdit() || !item->IsValid()) return;
    item->SetChecked(!item->GetChecked());
    Grid->viewport()->update();
}

// Turns the window's 1-based row into the list's 0-based index, so row 1 is GetItem(0). The result
// is null for a row out of range, without a list and when GetItem throws, and callers must test
// it.
IPtr<INTAToDoItem> TToDoListWindow::itemOfRow(int Row) const
{
    const IPtr<TToDoList> list = tfList();
    if (!list || Row < 1 || Row > list->GetItemCount()) return {};
    try {
        return list->GetItem(Row - 1);
    } catch (const Exception&) {
        return {};
    }
}

// Goes by the view's selection and takes its topmost row; the result is null when nothing is
// selected. The item actions and UpdateActions work on this item.
IPtr<INTAToDoItem> TToDoListWindow::CurrentItem() const
{
    const QModelIndexList rows = Grid->selectionModel() ? Grid->selectionModel()->selectedRows() : QModelIndexList();
    int top = -1;
    for (const QModelIndex& i : rows) top = top < 0 ? i.row() : qMin(top, i.row());
    return top < 0 ? IPtr<INTAToDoItem>() : itemOfRow(top + 1);
}

void TToDoListWindow::UpdateActions()
{
    const IPtr<INTAToDoItem> item = CurrentItem();
    // All flags start as false, so if the item throws part way, the questions not yet answered
    // leave their actions disabled.
    bool canDelete = false, canEdit = false, canShow = false, valid = false;
    if (item) {
        try {
            canDelete = item->CanDelete();
            canEdit = item->CanEdit();
            canShow = item->CanShow();
            valid = item->IsValid();
        } catch (const Exception&) {
        }
    }
    // Delete and Edit vanish only when there is no item and are otherwise grayed, while Open
    // vanishes as soon as the item cannot be shown. Edit and Open also wait until the item is
    // valid; Delete does not.
    DeleteAction->SetVisible(bool(item));
    EditAction->SetVisible(bool(item));
    OpenAction->SetVisible(canShow);
    DeleteAction->SetEnabled(canDelete);
    EditAction->SetEnabled(canEdit && valid);
    OpenAction->SetEnabled(canShow && valid);
    // A new item needs an active project to go into.
    AddAction->SetEnabled(ToDoActiveProject() != nullptr);
    const bool hasItems = tfList() && tfList()->GetItemCount() > 0;
    CopyAsTextAction->SetEnabled(hasItems);
    CopyAsTableAction->SetEnabled(hasItems);
}

void TToDoListWindow::FilterCategoryActionExecute(int Tag)
{
    TToDoFilterDlg dlg(Widget());
    // The tag is used as the filter type: 0 for categories, 1 for owners, 2 for item types. Values
    // outside are clamped to this range before the cast.
    dlg.EditFilter(TFilterType(qBound(0, Tag, 2)));
}

// The list calls this through OnUpdateDisplay, and the constructor calls it for the first fill. It
// resets the model, puts the selection back and renews the status texts and the header arrow.
void TToDoListWindow::IDEMUpdate(int Count)
{
    const IPtr<TToDoList> list = tfList();
    const int n = list ? list->GetItemCount() : 0;
    Q_UNUSED(Count); // the grid shows what the list holds now
    FModel->Reset(n);
    // What survives an update is the row number, not the item. With row 5 selected and 3 items
    // left the selection is dropped; row 3 would stay selected.
    if (FSelectedRow > n) FSelectedRow = -1;
    if (FSelectedRow > 0) Grid->selectRow(FSelectedRow - 1);
    StatusItems->setText(
        QStringLiteral("%1 items (%2 hidden)").arg(list ? list->TotalCount() : 0).arg(list ? list->HiddenCount() : 0));
    StatusPending->setText(QStringLiteral("%1 items pending").arg(list ? list->PendingCount() : 0));
    // Fits the label to its new text plus 4 pixels, replacing the width of 150 it was given at
    // first.
    StatusItems->setMinimumWidth(StatusItems->fontMetrics().horizontalAdvance(StatusItems->text()) + 4);
    Grid->horizontalHeader()->viewport()->update();
    // Parsing for a hidden window is put off; TToDoGridWatch wakes the thread when the window is
    // shown.
    if (list && list->NeedsParsing() && list->DisplayFormVisible()) tfWakeParseThread();
}

// Kind numbers the values as the grid numbers its columns, and Index is the list's 0-based index.
// Unlike the cells it gives the text untrimmed and a priority of 0 as "0". If the item cannot be
// read, the exception's message is returned as the value.
QString TToDoListWindow::valueOf(int Kind, int Index) const
{
    const IPtr<TToDoList> list = tfList();
    if (!list) return {};
    try {
        const IPtr<INTAToDoItem> item = list->GetItem(Index);
        switch (Kind) {
        case 0: return item->GetText();
        case 1: return QString::number(item->GetPriority());
        case 2: return item->GetModuleName();
        case 3: return item->GetOwner();
        case 4: return item->GetCategory();
        default: return {};
        }
    } catch (const Exception& e) {
        return e.Message();
    }
}

TToDoQueryAnswer TToDoListWindow::Query(int Message, quint32 Param)
{
    TToDoQueryAnswer a;
    // Param packs two 16-bit numbers. With 0x00020001 low is 1 and high is 2, which for message
    // 1130 asks for the priority of the item at index 2.
    const int low = int(Param & 0xFFFF);
    const int high = int(Param >> 16);
    const IPtr<TToDoList> list = tfList();
    switch (Message) {
    case 1125: a.Result = list ? list->GetItemCount() : 0; break;
    case 1126: {
        const QModelIndexList rows = Grid->selectionModel()->selectedRows();
        // Counts from 1 because grid row 0 is the header. With nothing selected the first item row
        // is reported.
        a.Result = rows.isEmpty() ? 1 : rows.first().row() + 1;
        break;
    }
    case 1127: a.Result = 0; break; // rows are selected whole
    case 1128: {
        // Grid row 0 is the header.
        if (high == 0) {
            const QHeaderView* h = Grid->horizontalHeader();
            a.Rect = QRect(h->sectionViewportPosition(low), 0, h->sectionSize(low), h->height());
        } else {
            const QRect r = Grid->visualRect(FModel->index(high - 1, low));
            // visualRect is relative to the viewport, which begins below the header, so the
            // header's height is added to count from the header's top as in the branch above. A
            // high of 3 means model row 2.
            a.Rect = r.translated(0, Grid->horizontalHeader()->height());
        }
        break;
    }
    // Gives the full length, even where message 1130 would cut the text. In messages 1129 to 1131
    // high is the list's 0-based index, not a grid row.
    case 1129: a.Result = valueOf(low, high).size(); break;
    case 1130:
        // The text is cut to 4095 characters, and Result is the length after the cut.
        a.Text = valueOf(low, high).left(4095);
        a.Result = a.Text.size();
        break;
    case 1131: {
        // Stays 0 for an index out of range, without a list and when the item throws.
        a.Result = 0;
        if (list && high >= 0 && high < list->GetItemCount()) {
            try {
                a.Result = list->GetItem(high)->GetChecked() ? 1 : 0;
            } catch (const Exception&) {
            }
        }
        break;
    }
    default: break;
    }
    return a;
}

// The names written here must match those in LoadWindowState. Sort order and ShowChecked are taken
// from the list, the hint option from the window's own field.
void TToDoListWindow::SaveWindowState(TMemIniFile& Desktop, bool IsProject)
{
    TDockableToolbarForm::SaveWindowState(Desktop, IsProject);
    for (int c = 0; c < tfColumns; ++c)
        Desktop.WriteInteger(tfSection, QStringLiteral("Column%1Width").arg(c), Grid->columnWidth(c));
    Desktop.WriteInteger(tfSection, QStringLiteral("SortOrder"), int(SortOrder()));
    Desktop.WriteBool(tfSection, QStringLiteral("ShowHints"), FShowHints);
    Desktop.WriteBool(tfSection, QStringLiteral("ShowChecked"), ShowChecked());
}

void TToDoListWindow::LoadWindowState(TMemIniFile& Desktop)
{
    TDockableToolbarForm::LoadWindowState(Desktop);
    for (int c = 0; c < tfColumns; ++c) {
        // -1 marks a missing entry, which leaves the column at its present width.
        const int w = Desktop.ReadInteger(tfSection, QStringLiteral("Column%1Width").arg(c), -1);
        if (w >= 0) Grid->setColumnWidth(c, w);
    }
    const int order = Desktop.ReadInteger(tfSection, QStringLiteral("SortOrder"), 0);
    // An order outside 0 to 6 is ignored and the present one stays. A missing entry reads as 0 and
    // is applied.
    if (order >= 0 && order <= 6) SetSortOrder(TToDoSortOrder(order));
    FShowHints = Desktop.ReadBool(tfSection, QStringLiteral("ShowHints"), true);
    // The field is set directly here, so the check mark has to be brought in line by hand;
    // SetShowChecked does this itself for the other option.
    ShowHintsAction->SetChecked(FShowHints);
    SetShowChecked(Desktop.ReadBool(tfSection, QStringLiteral("ShowChecked"), true));
}

// Returns a reference to the one shared pointer, so the window's destructor can set it to null and
// finalization can delete through it. It is null while there is no window.
TToDoListWindow*& ToDoListWindow()
{
    static TToDoListWindow* window = nullptr;
    return window;
}

namespace IDEToDoForm {

// Ties the form's class name to the section and instance name that the window's constructor uses;
// the three must agree with it.
void initialization() { gToDoFormUnit << kx::addDesktopForm(QStringLiteral("TToDoListWindow"), tfSection, tfInstance); }

void finalization()
{
    // The registration goes before the window does. Deleting is harmless without a window, and the
    // destructor clears the shared pointer.
    gToDoFormUnit.reset();
    delete ToDoListWindow();
}

} // namespace IDEToDoForm
