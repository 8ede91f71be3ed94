// Dragging explore objects between the main window's trees and its Summary
// list: which objects may be dragged, which targets take them, and the drop
// that copies or moves them and names the result.
#include "classicdbbrowser/DbExplFm.h"

#include "classicdbbrowser/BandScroll.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDx.h"

#include "vqe/Session.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QTreeWidget>

using namespace DbExplIF;

namespace DbExplFm {

namespace {

// Runs the drags and drops of the window's views through the form. A view asks the form to start a
// drag, the form keeps one drag object and puts its address into the mime data, and the view then
// runs the drag loop and tells the form to end it. During the loop, move and drop events turn the
// cursor position into a tree item and ask the form whether that item's object accepts the dragged
// one. The loop blocks until the drop is handled, so the drag object must stay alive until
// EndDrag.
QTreeWidget* treeOf(const QTreeWidget* view) { return const_cast<QTreeWidget*>(view); }
// A list view has no tree items of its own, so it needs an items tree from its creator; without
// one targetOf finds no target.
QTreeWidget* treeOf(const QListView*) { return nullptr; }

// A tree or list view whose drags and drops go through the window.  The
// item of a position is the Summary or tree item of the index there.  Its
// scroll bars repaint only where a scroll moved their handles.
template <class View>
class TDragView : public View {
public:
    TDragView(TDbExplorerForm* form, QTreeWidget* items, QWidget* parent) : View(parent), form_(form), items_(items)
    {
        this->setDragEnabled(true);
        this->setAcceptDrops(true);
        this->viewport()->setAcceptDrops(true);
        this->setDragDropMode(QAbstractItemView::DragDrop);
        // The target is marked by the background of its item through SetDropHighlight instead.
        this->setDropIndicatorShown(false);
        this->setVerticalScrollBar(new TBandScrollBar(Qt::Vertical, this));
        this->setHorizontalScrollBar(new TBandScrollBar(Qt::Horizontal, this));
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        if (!form_->StartDrag(this)) return;
        auto* drag = new QDrag(this);
        // The mime data carries the address of the object StartDrag has just made, so this must
        // come after it. The QDrag takes ownership of the data.
        drag->setMimeData(form_->DragMimeData());
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        // Reached after a drop and after a cancelled drag alike, so neither leaves a highlight or
        // a drag object behind.
        form_->EndDrag();
    }
    // Entering asks just whether the drag is the window's own; whether a target takes it is
    // decided on each move.
    void dragEnterEvent(QDragEnterEvent* event) override { event->setAccepted(form_->IsOwnDrag(event->mimeData())); }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        QTreeWidgetItem* target = targetOf(event);
        const bool accepted = target && form_->DragOver(target);
        form_->SetDropHighlight(accepted ? target : nullptr);
        if (accepted) event->acceptProposedAction();
        else event->ignore();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { form_->SetDropHighlight(nullptr); }
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* target = targetOf(event);
        // The target is tested again at the drop position. On refusal the highlight is cleared
        // here, otherwise DragDrop clears it.
        if (!target || !form_->DragOver(target)) {
            form_->SetDropHighlight(nullptr);
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // An exception must not pass out of a Qt event handler, so a failed copy or move is shown
        // to the user here.
        try {
            form_->DragDrop(target);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    }

private:
    QTreeWidgetItem* targetOf(const QDropEvent* event) const
    {
        if (!form_->IsOwnDrag(event->mimeData())) return nullptr;
        const QModelIndex index = this->indexAt(event->position().toPoint());
        QTreeWidget* items = items_ ? items_ : treeOf(this);
        // Any column of a row counts as the row's item. For the icon list the index is looked up
        // in the Summary tree, which relies on both views sharing one model.
        return index.isValid() && items ? items->itemFromIndex(index.siblingAtColumn(0)) : nullptr;
    }

    TDbExplorerForm* form_;
    QTreeWidget* items_;
};

bool isSetOrReference(TExploreObject* object)
{
    return object->InheritsFrom(ExplDx::TEObjectSet::StaticClass())
           || object->InheritsFrom(ExplDx::TERefObject::StaticClass());
}

} // namespace

QTreeWidget* TDbExplorerForm::makeView(QWidget* parent) { return new TDragView<QTreeWidget>(this, nullptr, parent); }

QListView* TDbExplorerForm::makeIconView(QWidget* parent)
{
    // The view copies the pointer when it is built, so the Summary tree must exist before this
    // call.
    return new TDragView<QListView>(this, summaryView_, parent);
}

// ---- the drag

bool TDbExplorerForm::CanDrag(TExploreObject* object)
{
    if (!object || object->State() != esOld) return false;
    const TECategory category = object->Category();
    // An alias nothing has open may be copied.
    if (category == ecDatabase && !Session().FindDatabase(object->Name())) return true;
    const bool kind = category == ecDataset || category == ecColumn || category == ecColumnReference
                      || (category == ecExecutable && object->Attributes().contains(eaData));
    // The category alone is not enough: a set or a reference of a fitting category is still
    // refused. The unopened alias above has already returned and skips this test.
    return kind && !isSetOrReference(object);
}

TRuDDataDragObject* TDbExplorerForm::StartDrag(QAbstractItemView* source)
{
    // Dropped first, so that a refused start leaves no earlier object for IsOwnDrag to match.
    dragObject_.reset();
    TExploreObject* object = nullptr;
    if (source == summaryView_ || source == summaryIcons_) {
        // The icon list also takes its object from the Summary tree's selection, and of several
        // selected items just the first is dragged.
        const QList<QTreeWidgetItem*> selected = summaryView_->selectedItems();
        object = selected.isEmpty() ? nullptr : NodeToEO(selected.first());
    } else if (auto* tree = qobject_cast<QTreeWidget*>(source)) {
        object = NodeToEO(tree->currentItem());
    }
    if (!CanDrag(object)) return nullptr;
    dragObject_ = std::make_unique<TRuDDataDragObject>(source, object);
    // The form keeps ownership; the pointer holds until EndDrag or the next StartDrag.
    return dragObject_.get();
}

QMimeData* TDbExplorerForm::DragMimeData() const
{
    auto* data = new QMimeData;
    data->setData(SRuDDragFormat, QByteArray::number(quintptr(dragObject_.get())));
    return data;
}

bool TDbExplorerForm::IsOwnDrag(const QMimeData* data) const
{
    // The format alone does not suffice: the address, compared as decimal text, must be that of
    // the object held now, so nothing matches after EndDrag.
    return dragObject_ && data && data->hasFormat(SRuDDragFormat)
           && data->data(SRuDDragFormat) == QByteArray::number(quintptr(dragObject_.get()));
}

void TDbExplorerForm::EndDrag()
{
    SetDropHighlight(nullptr);
    dragObject_.reset();
}

// ---- over and drop

bool TDbExplorerForm::DragOver(QTreeWidgetItem* target) const
{
    TExploreObject* object = NodeToEO(target);
    TExploreObject* dragged = dragObject_ ? dragObject_->ExploreObject : nullptr;
    return object && dragged && !object->CanAcceptObject(dragged).isEmpty();
}

TExploreObject* TDbExplorerForm::DragDrop(QTreeWidgetItem* target)
{
    SetDropHighlight(nullptr);
    TExploreObject* object = NodeToEO(target);
    TExploreObject* dragged = dragObject_ ? dragObject_->ExploreObject : nullptr;
    if (!object || !dragged) return nullptr;
    QAbstractItemView* source = dragObject_->Control;
    // The dragged object may go with a move; its name is taken first.
    const QString name = dragged->Name();
    TExploreObject* made = nullptr;
    BeginUpdate();
    try {
        // Columns move within their table; everything else is copied.
        const TECategory category = dragged->Category();
        const bool column = category == ecColumn || category == ecColumnReference;
        // True when the target is the column's owner or another child of that owner. Two objects
        // without an owner do not count as related.
        const bool related = object == dragged->Owner() || (object->Owner() && object->Owner() == dragged->Owner());
        // A column dropped on a sibling that accepts atMove is moved; the same column dropped on
        // an object under another owner is copied.
        const TEAcceptType type =
            column && related && object->CanAcceptObject(dragged).contains(atMove) ? atMove : atCopy;
        made = object->Accept(dragged, type);
        // Accept may give no object; then nothing is named and the caller gets null.
        if (made) New(made, name, true);
        if (source == summaryView_ || source == summaryIcons_) summaryView_->clearSelection();
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, also when Accept or New throws.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return made;
}

QTreeWidgetItem* TDbExplorerForm::DropHighlight() const
{
    // The persistent index turns invalid when its row is removed, where a stored item pointer
    // would dangle.
    if (!dropHighlight_.isValid()) return nullptr;
    for (const TTreeTab& tab : trees_)
        if (dropHighlight_.model() == tab.Tree->model()) return tab.Tree->itemFromIndex(dropHighlight_);
    return dropHighlight_.model() == summaryView_->model() ? summaryView_->itemFromIndex(dropHighlight_) : nullptr;
}

void TDbExplorerForm::SetDropHighlight(QTreeWidgetItem* item)
{
    QTreeWidgetItem* old = DropHighlight();
    // Moves within one item end here without touching its background again.
    if (old == item) return;
    if (old) old->setData(0, Qt::BackgroundRole, QVariant());
    // Reset before the test below, so a null item or one outside a tree leaves no highlight
    // recorded.
    dropHighlight_ = QPersistentModelIndex();
    if (!item || !item->treeWidget()) return;
    item->setData(0, Qt::BackgroundRole, item->treeWidget()->palette().highlight().color().lighter(160));
    dropHighlight_ = item->treeWidget()->indexFromItem(item);
}

} // namespace DbExplFm
