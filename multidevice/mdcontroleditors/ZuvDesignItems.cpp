// The items designer's window: the tree of designed items and its buttons.
#include "mdcontroleditors/ZuvDesignItems.h"

#include "hostdesign/AncestorDesigner.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>

// Edits the items of one container through a tree whose rows each hold the pointer of the item
// they stand for. SetItemClasses binds the container and fills the tree; from then on button
// clicks and drags change the item objects, and the rows are either patched to match or rebuilt by
// UpdateTree. The updating_ flag mutes the tree's selection handler while code changes rows, so
// methods that move the current row under it must select in the designer themselves. The container
// may die or its designer may close first; both paths drop the pointer and end in CloseForm.
// DesignItemsForm names the one live window and is cleared before or during its destruction.
TDesignItemsForm* DesignItemsForm = nullptr;

// Passes the container's free notification on to the form. The form owns this object through
// watcher_, so the counting methods return -1 and never delete: a holder that drops its last
// reference must not free it.
struct TDesignItemsForm::Watcher final : IFreeNotification {
    explicit Watcher(TDesignItemsForm& form) : form_(form) {}
    HResult QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    void FreeNotification(TZuvObject* object) override { form_.FreeNotification(object); }
    TDesignItemsForm& form_;
};

// Prefers the visible text, then the component name, then SUnnamed. A text control with empty Text
// and the name "Item1" is shown as "Item1".
QString ItemCaption(TZuvObject* item)
{
    if (!item) return SUnnamed;
    if (auto* t = dynamic_cast<Zuv::TTextControl*>(item); t && !t->Text.isEmpty()) return t->Text;
    if (!item->Name().isEmpty()) return item->Name();
    return SUnnamed;
}

namespace {
// The parameter type matters: ItemOf casts the void pointer straight back to TZuvObject, so the
// address stored must be that of the TZuvObject part and not of a derived class.
QVariant tagOf(TZuvObject* item) { return QVariant::fromValue<void*>(item); }

// The items tree: a drag of one of its rows onto a row (or below the last
// one) asks the form what the drop does; the form moves the designed items
// and fills the tree again, so the tree never moves rows itself.  The data
// of its drags carries the tree's mark; drops without it come from
// elsewhere and are refused.
class TItemsTreeWidget : public QTreeWidget {
public:
    TItemsTreeWidget(QWidget* parent, std::function<void(QTreeWidgetItem*, QTreeWidgetItem*)> dragChange)
        : QTreeWidget(parent), dragChange_(std::move(dragChange))
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::InternalMove);
        setDropIndicatorShown(true);
    }
    static QString markFormat() { return QStringLiteral("application/x-zuv-items-tree"); }

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        QMimeData* data = QTreeWidget::mimeData(items);
        // The base class returns null when there is nothing to drag, hence the check.
        if (data) data->setData(markFormat(), mark());
        return data;
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (ours(e)) e->acceptProposedAction();
        else e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (!ours(e)) return e->ignore();
        // The base call keeps the drop indicator and auto-scrolling going but may ignore the event
        // by its own rules, so the acceptance has to come after it.
        QTreeWidget::dragMoveEvent(e);
        e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        if (!ours(e)) return e->ignore();
        QTreeWidgetItem* source = selectedItems().value(0, currentItem());
        QTreeWidgetItem* dest = itemAt(e->position().toPoint());
        // Reporting IgnoreAction keeps the view that started the drag from removing the dragged
        // row, which it does after a finished move. The form has its own way of updating the rows.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        // The base dropEvent would normally end the dragging state and repaint, but it is not
        // called here.
        setState(QAbstractItemView::NoState);
        viewport()->update();
        // This stays last: the callback may rebuild the tree, which deletes both rows. A null dest
        // means the drop landed below the last row.
        if (source) dragChange_(source, dest);
    }

private:
    // The process id tells apart trees of two processes that happen to share an address, and the
    // address tells apart two trees of one process. Process 4120 with a tree at address 65536
    // gives "4120:65536".
    QByteArray mark() const
    {
        return QByteArray::number(QCoreApplication::applicationPid()) + ':'
               + QByteArray::number(reinterpret_cast<quintptr>(this));
    }
    // A missing format yields an empty array, which cannot equal the mark because the mark has at
    // least its colon.
    bool ours(const QDropEvent* e) const { return e->mimeData() && e->mimeData()->data(markFormat()) == mark(); }

    std::function<void(QTreeWidgetItem*, QTreeWidgetItem*)> dragChange_;
};
} // namespace

TDesignItemsForm::TDesignItemsForm(TComponent* owner)
    : TZuvDesignWindow(owner), watcher_(std::make_unique<Watcher>(*this))
{
    Caption = QStringLiteral("Items Designer");
    SetClientSize(400, 320);
    QWidget& w = Window();
    auto* row = new QHBoxLayout(&w);
    ItemsTree = new TItemsTreeWidget(
        &w, [this](QTreeWidgetItem* source, QTreeWidgetItem* dest) { ItemsTreeDragChange(source, dest); });
    ItemsTree->setObjectName(QStringLiteral("ItemsTree"));
    ItemsTree->setHeaderHidden(true);
    row->addWidget(ItemsTree, 1);
    auto* column = new QVBoxLayout;
    ItemsClasses = new QComboBox(&w);
    ItemsClasses->setObjectName(QStringLiteral("ItemsClasses"));
    column->addWidget(ItemsClasses);
    // Adds the button to the column at once, so the order of these calls is the order on screen.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, &w);
        b->setObjectName(QString::fromLatin1(name));
        column->addWidget(b);
    };
    button(btnAdd, "btnAdd", QStringLiteral("Add Item"));
    button(btnAddChild, "btnAddChild", QStringLiteral("Add Child Item"));
    auto* moves = new QHBoxLayout;
    btnUp = new QPushButton(QStringLiteral("\u25B2"), &w);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnDown = new QPushButton(QStringLiteral("\u25BC"), &w);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    moves->addWidget(btnUp);
    moves->addWidget(btnDown);
    column->addLayout(moves);
    button(btnDelete, "btnDelete", QStringLiteral("Delete"));
    column->addStretch();
    // The button column: wide enough for the widest caption.
    const int m = 8;
    const QFontMetrics fm = btnAdd->fontMetrics();
    // With captions of 60 and 90 pixels w1 is 90 + 16 = 106. With arrow hints of 24 each and a
    // Delete caption of 40, w2 is 24 + 8 + 24 + 8 + 40 + 16 = 120. The column then gets 120 + 16 =
    // 136.
    const int w1 = std::max(fm.horizontalAdvance(btnAdd->text()), fm.horizontalAdvance(btnAddChild->text())) + 2 * m;
    const int w2 = btnUp->sizeHint().width() + m + btnDown->sizeHint().width() + m
                   + fm.horizontalAdvance(btnDelete->text()) + 2 * m;
    auto* controls = new QWidget(&w);
    controls->setObjectName(QStringLiteral("ControlsLayout"));
    controls->setLayout(column);
    controls->setFixedWidth(std::max(w1, w2) + 2 * m);
    row->addWidget(controls);

    QObject::connect(btnAdd, &QPushButton::clicked, btnAdd, [this] { btnAddClick(); });
    QObject::connect(btnAddChild, &QPushButton::clicked, btnAddChild, [this] { btnAddChildClick(); });
    QObject::connect(btnDelete, &QPushButton::clicked, btnDelete, [this] { btnDeleteClick(); });
    QObject::connect(btnUp, &QPushButton::clicked, btnUp, [this] { btnUpClick(); });
    QObject::connect(btnDown, &QPushButton::clicked, btnDown, [this] { btnDownClick(); });
    QObject::connect(ItemsTree, &QTreeWidget::currentItemChanged, ItemsTree, [this] {
        // Clearing, filling and moving rows also change the current row; without this check the
        // designer's selection would follow those passing states.
        if (updating_) return;
        selectInDesigner();
        UpdateStates();
    });
}

TDesignItemsForm::~TDesignItemsForm()
{
    // The container holds a plain pointer to the watcher, which dies with this form, so it must be
    // unregistered first.
    if (FContainer) FContainer->RemoveFreeNotify(watcher_.get());
    if (DesignItemsForm == this) DesignItemsForm = nullptr;
}

void TDesignItemsForm::SetItemClasses(TZuvObject* container, const QList<TItemClassDesc>& descriptions)
{
    ItemsClasses->clear();
    FItemsDescription.clear();
    // The full list is kept for the tree, so items of menu-only classes are still shown although
    // they cannot be picked in the combo box.
    FShownClasses = descriptions;
    for (const TItemClassDesc& d : descriptions)
        if (!d.ShowOnlyInMenu && d.ItemClass) {
            // The combo box and FItemsDescription grow together, because addItem uses the combo's
            // index to look up the class. From A, B (menu only) and C both hold A at 0 and C at 1.
            ItemsClasses->addItem(QString::fromUtf8(d.ItemClass->ClassName));
            FItemsDescription << d;
        }
    ItemsClasses->setCurrentIndex(ItemsClasses->count() > 0 ? 0 : -1);
    // Removing before adding leaves a single registration even when the same container is passed
    // again.
    if (FContainer) FContainer->RemoveFreeNotify(watcher_.get());
    FContainer = container;
    if (FContainer) FContainer->AddFreeNotify(watcher_.get());
    UpdateTree();
}

QStringList TDesignItemsForm::OfferedClasses() const
{
    QStringList out;
    for (int i = 0; i < ItemsClasses->count(); ++i) out << ItemsClasses->itemText(i);
    return out;
}

// Null stands for the container itself, which takes children. Otherwise the class must match
// exactly, unlike in shown(), where derived classes count too; menu-only classes are not in this
// list and so do not accept children.
bool TDesignItemsForm::AcceptsChildItem(TZuvObject* item) const
{
    if (!item) return true;
    TPersistentClass cls = ClassOf(*item);
    for (const TItemClassDesc& d : FItemsDescription)
        if (d.ItemClass == cls && d.CanContainSimilarItem) return true;
    return false;
}

// An item needs an owner and a class that is, or derives from, one of the described classes. Items
// that fail are left out of the tree together with everything below them, since fill does not
// descend into them.
bool TDesignItemsForm::shown(TZuvObject* item) const
{
    if (!item || !item->Owner()) return false;
    TPersistentClass cls = ClassOf(*item);
    for (const TItemClassDesc& d : FShownClasses)
        if (cls && d.ItemClass && cls->InheritsFrom(d.ItemClass)) return true;
    return false;
}

TZuvObject* TDesignItemsForm::ItemOf(QTreeWidgetItem* node)
{
    return node ? static_cast<TZuvObject*>(node->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// Compares addresses only and never touches the item itself. The search walks the whole tree,
// collapsed branches included.
QTreeWidgetItem* TDesignItemsForm::NodeOf(TZuvObject* item) const
{
    for (QTreeWidgetItemIterator it(ItemsTree); *it; ++it)
        if (ItemOf(*it) == item) return *it;
    return nullptr;
}

// Adds a row for each shown child and recurses into it; the recursion ends at objects that have no
// items container. A null parentNode means top-level rows.
void TDesignItemsForm::fill(QTreeWidgetItem* parentNode, TZuvObject* parent)
{
    std::unique_ptr<Zuv::IItemsContainer> items = Zuv::ItemsContainerOf(parent);
    if (!items) return;
    for (int i = 0; i < items->GetItemsCount(); ++i) {
        TZuvObject* item = items->GetItem(i);
        if (!shown(item)) continue;
        auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(ItemsTree);
        node->setText(0, ItemCaption(item));
        node->setData(0, Qt::UserRole, tagOf(item));
        fill(node, item);
    }
}

// Deletes every row, so no QTreeWidgetItem pointer taken earlier may be used afterwards. The
// button states are refreshed by hand because the selection handler is muted during the rebuild.
void TDesignItemsForm::UpdateTree()
{
    if (!FContainer) return;
    updating_ = true;
    ItemsTree->clear();
    fill(nullptr, FContainer);
    ItemsTree->expandAll();
    updating_ = false;
    UpdateStates();
}

void TDesignItemsForm::UpdateStates()
{
    // A single item that is not Stored disables all the buttons, not just those for its own row.
    bool allStored = true;
    for (QTreeWidgetItemIterator it(ItemsTree); *it; ++it)
        if (TZuvObject* item = ItemOf(*it); item && !item->Stored) allStored = false;
    QTreeWidgetItem* node = ItemsTree->currentItem();
    const bool selected = node != nullptr;
    btnAdd->setEnabled(allStored);
    btnAddChild->setEnabled(allStored && selected);
    // Up is decided by the row's position, Down by the item's Index among all children of its
    // parent object. With three children, Index 2 turns Down off, since 2 < 2 is false.
    int index = -1, count = 0;
    if (node) {
        TZuvObject* item = ItemOf(node);
        TZuvObject* parent = item ? item->Parent() : nullptr;
        index = item ? item->Index() : -1;
        count = parent ? parent->ChildrenCount() : 0;
    }
    const int nodeIndex =
        node ? (node->parent() ? node->parent()->indexOfChild(node) : ItemsTree->indexOfTopLevelItem(node)) : -1;
    btnUp->setEnabled(allStored && selected && nodeIndex > 0);
    btnDown->setEnabled(allStored && selected && index < count - 1);
    // An inherited root's items came with its ancestor: they stay.
    btnDelete->setEnabled(allStored && selected && !AncestorDesignerOf(Designer()));
}

// Moves run with the selection handler muted, so the designer's selection is set again here. A
// container that is not a control, or is already gone, is just not realigned.
void TDesignItemsForm::RealignItems()
{
    if (auto* control = dynamic_cast<Zuv::TControl*>(FContainer.data())) control->Realign();
    selectInDesigner();
}

void TDesignItemsForm::selectInDesigner()
{
    if (Designer()) Designer()->SelectComponent(ItemOf(ItemsTree->currentItem()));
}

void TDesignItemsForm::addItem(bool asChild)
{
    if (!FContainer || !Designer() || ItemsClasses->currentIndex() < 0) return;
    QTreeWidgetItem* selected = ItemsTree->currentItem();
    // Add makes a sibling of the selected row and Add Child a child of it. Without a parent row,
    // as for a top-level selection with Add, the container becomes the parent.
    QTreeWidgetItem* parentNode = asChild ? selected : (selected ? selected->parent() : nullptr);
    TZuvObject* parent = parentNode ? ItemOf(parentNode) : FContainer.data();
    TPersistentClass cls = FItemsDescription[ItemsClasses->currentIndex()].ItemClass;
    auto* item = dynamic_cast<TZuvObject*>(Designer()->CreateComponent(cls));
    if (!item) return;
    item->SetParent(parent);
    updating_ = true;
    auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(ItemsTree);
    node->setText(0, ItemCaption(item));
    node->setData(0, Qt::UserRole, tagOf(item));
    updating_ = false;
    // After Add Child the parent row stays current, so repeated clicks keep adding to the same
    // parent. After Add the new row becomes current; updating_ is already off, so the handler
    // selects the new item in the designer.
    if (asChild && selected) {
        ItemsTree->setCurrentItem(selected);
        selected->setExpanded(true);
    } else {
        ItemsTree->setCurrentItem(node);
    }
    UpdateStates();
}

void TDesignItemsForm::btnAddClick() { addItem(false); }
void TDesignItemsForm::btnAddChildClick() { addItem(true); }

void TDesignItemsForm::btnDeleteClick()
{
    QTreeWidgetItem* node = ItemsTree->currentItem();
    if (!node || !Designer() || AncestorDesignerOf(Designer())) return;
    int index = 0;
    // Counts the rows ahead of the deleted one in display order, to choose the next current row
    // below.
    for (QTreeWidgetItemIterator it(ItemsTree); *it && *it != node; ++it) ++index;
    TZuvObject* item = ItemOf(node);
    // The designer deletes its selection: the designed item.
    Designer()->SelectComponent(nullptr);
    // The item pointer was read from the row above, so the row can go first. Its object is then
    // deleted with no row left for ItemDeleted to find, and the row cannot be deleted twice.
    delete node;
    delete item;
    Designer()->Modified();
    QList<QTreeWidgetItem*> all;
    for (QTreeWidgetItemIterator it(ItemsTree); *it; ++it) all << *it;
    // Selects the row just before the deleted one: index 3 gives row 2, and deleting the first row
    // gives -1, clamped to 0. That earlier row still exists even when the deleted row took child
    // rows with it.
    if (!all.isEmpty()) ItemsTree->setCurrentItem(all[std::clamp(index - 1, 0, int(all.size()) - 1)]);
    UpdateStates();
}

// Moves the row and its object by delta among their siblings. The result tells whether the
// object's Index changed, not whether the row moved, and callers use it to decide on Modified().
bool TDesignItemsForm::moveOne(QTreeWidgetItem* node, int delta)
{
    TZuvObject* item = ItemOf(node);
    QTreeWidgetItem* parentNode = node->parent();
    const int at = parentNode ? parentNode->indexOfChild(node) : ItemsTree->indexOfTopLevelItem(node);
    const int count = parentNode ? parentNode->childCount() : ItemsTree->topLevelItemCount();
    const int to = at + delta;
    if (to < 0 || to >= count) return false;
    updating_ = true;
    // A row loses its expanded state when taken out of the tree, so it is saved and put back.
    const bool expanded = node->isExpanded();
    if (parentNode) {
        // The target needs no correction after the removal: in A B C, moving A by 1 leaves B C,
        // and inserting at 1 gives B A C.
        parentNode->takeChild(at);
        parentNode->insertChild(to, node);
    } else {
        ItemsTree->takeTopLevelItem(at);
        ItemsTree->insertTopLevelItem(to, node);
    }
    node->setExpanded(expanded);
    ItemsTree->setCurrentItem(node);
    updating_ = false;
    const int old = item ? item->Index() : -1;
    if (item && item->Parent()) item->SetIndex(std::clamp(old + delta, 0, item->Parent()->ChildrenCount() - 1));
    return item && item->Index() != old;
}

void TDesignItemsForm::btnUpClick()
{
    if (QTreeWidgetItem* node = ItemsTree->currentItem()) {
        const bool changed = moveOne(node, -1);
        RealignItems();
        UpdateStates();
        // Modified() is sent only for a real change of order, so a click that moves nothing does
        // not mark the design as changed.
        if (changed && Designer()) Designer()->Modified();
    }
}

void TDesignItemsForm::btnDownClick()
{
    if (QTreeWidgetItem* node = ItemsTree->currentItem()) {
        const bool changed = moveOne(node, 1);
        RealignItems();
        UpdateStates();
        if (changed && Designer()) Designer()->Modified();
    }
}

bool TDesignItemsForm::ItemsTreeDragChange(QTreeWidgetItem* source, QTreeWidgetItem* dest)
{
    // Hiding the Add Child button also turns off rearranging by drag; a disabled button does not.
    const bool allow = !btnAddChild->isHidden();
    if (!allow || !source) return allow;
    bool changed = false;
    TZuvObject* item = ItemOf(source);
    // Walks from a row up to the root looking for source. Dropping an item onto itself or one of
    // its descendants would make it its own ancestor.
    auto inside = [&](QTreeWidgetItem* n) {
        for (; n; n = n->parent())
            if (n == source) return true;
        return false;
    };
    if (dest && AcceptsChildItem(ItemOf(dest))) {
        if (!inside(dest)) {
            item->SetParent(ItemOf(dest));
            changed = true;
        }
    } else if (dest) {
        QTreeWidgetItem* parentNode = source->parent();
        auto indexOf = [&](QTreeWidgetItem* n) {
            return n->parent() ? n->parent()->indexOfChild(n) : ItemsTree->indexOfTopLevelItem(n);
        };
        // A target that takes no children only gives a position, and only among siblings; a drop
        // on a row under another parent changes nothing. From row 1 onto row 4, three single steps
        // down put the source at row 4.
        if (dest->parent() == parentNode) {
            const int s = indexOf(source), d = indexOf(dest);
            for (int i = 0; i < std::abs(d - s); ++i) changed |= moveOne(source, d > s ? 1 : -1);
        }
    } else if (!source->parent()) {
        while (moveOne(source, 1)) changed = true;
    } else {
        // A nested item dropped below the last row moves out to become a direct child of the
        // container; a top-level one was stepped to the end above.
        item->SetParent(FContainer);
        changed = true;
    }
    // The rebuild deletes source and dest, so neither may be used from here on.
    if (changed) UpdateTree();
    UpdateStates();
    RealignItems();
    if (changed && Designer()) Designer()->Modified();
    return allow;
}

// The pointer is cleared before closing, so that the destructor does not try to unregister from an
// object that is being destroyed.
void TDesignItemsForm::FreeNotification(TZuvObject* object)
{
    if (object != FContainer) return;
    FContainer.clear();
    CloseForm();
}

// Objects that are not TZuvObject cast to null, which matches no row. Deleting a row takes its
// child rows with it.
void TDesignItemsForm::ItemDeleted(const IPtr<IDesigner>&, TPersistent* item)
{
    if (QTreeWidgetItem* node = NodeOf(dynamic_cast<TZuvObject*>(item))) delete node;
}

// Reads again only the captions of the items now selected in the designer; it neither adds nor
// reorders rows.
void TDesignItemsForm::ItemsModified(const IPtr<IDesigner>&)
{
    if (!Designer()) return;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    Designer()->GetSelections(selection);
    for (int i = 0; i < selection->GetCount(); ++i)
        if (auto* item = dynamic_cast<TZuvObject*>(selection->Get(i)))
            if (QTreeWidgetItem* node = NodeOf(item)) node->setText(0, ItemCaption(item));
}

void TDesignItemsForm::DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant)
{
    // Unregistering must precede the clear, which drops the only way to reach the container.
    if (FContainer) FContainer->RemoveFreeNotify(watcher_.get());
    FContainer.clear();
    TZuvDesignWindow::DesignerClosed(designer, goingDormant);
    CloseForm();
}

// Deletion is put off with deleteLater because callers are still running inside this object.
// Clearing the global first makes a second call only hide the window, so it is scheduled for
// deletion once.
void TDesignItemsForm::CloseForm()
{
    Hide();
    // The close handler frees the one items designer.
    if (DesignItemsForm == this) {
        DesignItemsForm = nullptr;
        deleteLater();
    }
}

void ZuvDesignItems::finalization()
{
    // A form already handed to deleteLater is no longer in the global and so is not deleted twice;
    // deleting null does nothing.
    delete DesignItemsForm;
    DesignItemsForm = nullptr;
}
