// The main window's trees: explore objects bound to tree nodes both ways,
// their change notifications keeping the trees in step, the class, overlay
// and state images, expanding, renaming in place, and the shown object.
#include "classicdbbrowser/DbExplFm.h"

#include "classicdbbrowser/DbExplMenus.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDx.h"

#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace DbExplIF;

namespace DbExplFm {

namespace {

// Half of the two-way link between a node and its object. The node keeps the object's address as a
// quintptr under this role, and the object keeps the node in its Data(). ConnectEO sets both
// halves and DisconnectTree clears both.
constexpr int kObjectRole = TDbExplorerForm::ObjectRole;

// The class images this window draws ("RUD_" and the class name without its
// first letter), each with a large picture ("L_RUD_...") but the ODBC one.
struct TClassPicture {
    const char* Resource;
    QColor Colour;
    bool Large;
};
const TClassPicture kPictures[] = {
    {"RUD_DB", QColor(0x2e, 0x6d, 0xb4), true},         {"RUD_DBODBC", QColor(0x5a, 0x8f, 0x29), false},
    {"RUD_DRIVER", QColor(0x8a, 0x5a, 0x2b), true},     {"RUD_EOBJECT", QColor(0x4c, 0x4c, 0x9a), true},
    {"RUD_EOBJECTSET", QColor(0xc0, 0x8a, 0x1e), true}, {"RUD_EXPLOREOBJECT", QColor(0x70, 0x70, 0x70), true},
    {"RUD_SYSTEM", QColor(0x9a, 0x2b, 0x2b), true},
};

// The state images: pending or invalid (1 to 3) and valid (4 to 6) for
// modified, new and deleted.
QColor stateColour(int index)
{
    // The default covers 3 and 6, the two deleted marks. nodePicture calls this for state 0 and
    // up, so the -1 of an unchanged object never reaches it.
    switch (index) {
    case 1:
    case 4: return QColor(0xe0, 0xa0, 0x00);
    case 2:
    case 5: return QColor(0x20, 0x90, 0x20);
    default: return QColor(0xc0, 0x20, 0x20);
    }
}

void beep() { QApplication::beep(); }

} // namespace

// ---- images

int TDbExplorerForm::StateImageIndex(TEValidState valid, TEDirtyState state)
{
    // An unchanged object has no mark, whatever its validity. For the others, validity picks the
    // group of three and the state the place in it: a valid new object gives 2 + 3 = 5, a pending
    // new one gives 2.
    if (state == esOld) return -1;
    const int column = valid == vsValid ? 3 : 0;
    switch (state) {
    case esChildModified:
    case esModified: return 1 + column;
    case esNew: return 2 + column;
    default: return 3 + column;
    }
}

QPixmap TDbExplorerForm::classPicture(const QString& resource, bool large) const
{
    // The null pixmap carries meaning for the callers. ClassImageIndex takes it as "no image for
    // this class, try the parent", and ClassImage takes a null large picture as the cue to use the
    // small one. Case is ignored, so a class named TDb, which gives RUD_Db, matches RUD_DB.
    for (const TClassPicture& p : kPictures) {
        if (resource.compare(QLatin1String(p.Resource), Qt::CaseInsensitive) != 0) continue;
        if (large && !p.Large) return {};
        const int size = large ? 32 : 16;
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(p.Colour);
        painter.setPen(p.Colour.darker());
        painter.drawRoundedRect(QRectF(1.5, 2.5, size - 3, size - 5), size / 6.0, size / 6.0);
        return pm;
    }
    return {};
}

int TDbExplorerForm::ClassImageIndex(TExploreObjectClass cls)
{
    // Climbs from the class to its ancestors until one has a picture, so a subclass without its
    // own shows that of its nearest pictured ancestor. The index is 1-based and follows the order
    // in which classes were first asked for. It holds for the life of classBitmaps_ but is no
    // fixed number for a class; -1 means that no ancestor has a picture.
    for (TExploreObjectClass c = cls; c; c = c->parent) {
        const int known = classBitmaps_.indexOf(c);
        if (known >= 0) return known + 1;
        const QString resource = QStringLiteral("RUD_") + QString::fromLatin1(c->name).mid(1);
        if (!classPicture(resource, false).isNull()) {
            classBitmaps_.append(c);
            return int(classBitmaps_.size());
        }
    }
    return -1;
}

QPixmap TDbExplorerForm::ClassImage(int index, bool large) const
{
    // Indexes count from 1, so index 1 reads classBitmaps_[0]. The -1 of a class without an image
    // falls out here as a null pixmap.
    if (index < 1 || index > classBitmaps_.size()) return {};
    const QString resource = QStringLiteral("RUD_") + QString::fromLatin1(classBitmaps_[index - 1]->name).mid(1);
    // A class without a large picture shows its small one at the small size.
    const QPixmap picture = large ? classPicture(resource, true) : QPixmap();
    return picture.isNull() ? classPicture(resource, false) : picture;
}

// A node's picture at the small (16) or large (32) height: the state mark,
// the class image and the "ACTIVE" overlay on it.
QPixmap TDbExplorerForm::nodePicture(int image, int overlay, int state, bool large) const
{
    const int height = large ? 32 : 16;
    // The 18 extra pixels leave room for the state mark at x 2 to 7 and put the class image at x
    // 12. A small node is thus 34 by 16, a large one 50 by 32.
    QPixmap picture(height + 18, height);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (state >= 0) painter.fillRect(QRect(2, height / 2 - 3, 6, 6), stateColour(state));
    const QPixmap cls = ClassImage(image, large);
    // Aligned to the bottom: a 16 pixel image standing in for a missing large one is drawn at y =
    // 32 - 16 = 16.
    if (!cls.isNull()) painter.drawPixmap(12, height - cls.height(), cls);
    // Overlay 0 means active and -1 means none. The dot sits in the lower right corner of the
    // class image: at the small size d is 7, so it starts at x = 12 + 16 - 7 - 1 = 20 and y = 8.
    if (overlay == 0) {
        const int d = large ? 12 : 7;
        painter.setBrush(QColor(0x20, 0xb0, 0x20));
        painter.setPen(Qt::white);
        painter.drawEllipse(QRect(12 + height - d - 1, height - d - 1, d, d));
    }
    return picture;
}

// Recomputes the three image numbers from the object and keeps them in the node's roles beside the
// icon. On a node already in a tree, setData raises itemChanged, which reaches edited(); that
// returns at once because the label still equals the object's name.
void TDbExplorerForm::updateImages(QTreeWidgetItem* node)
{
    TExploreObject* object = NodeToEO(node);
    if (!object) return;
    const int image = ClassImageIndex(object->ClassType());
    // Active() counts only for objects that can be opened at all, as told by their static
    // attributes.
    const int overlay = object->StaticAttrs().contains(eaOpen) && object->Active() ? 0 : -1;
    const int state = StateImageIndex(object->Valid(), object->State());
    node->setData(0, ImageRole, image);
    node->setData(0, OverlayRole, overlay);
    // Adding 1 to each number turns -1 into 0, so the three parts stay non-negative and don't
    // overlap. Image 2, overlay 0 and state 4 give 3 << 16 | 1 << 8 | 5 = 196869.
    node->setData(0, StateRole, state);
    // Nodes of the same class, overlay and state share one icon.
    const int key = ((image + 1) << 16) | ((overlay + 1) << 8) | (state + 1);
    auto found = nodeIcons_.constFind(key);
    if (found == nodeIcons_.constEnd()) {
        QIcon icon;
        icon.addPixmap(nodePicture(image, overlay, state, false));
        icon.addPixmap(nodePicture(image, overlay, state, true));
        found = nodeIcons_.insert(key, icon);
    }
    node->setIcon(0, *found);
}

// ---- binding

TExploreObject* TDbExplorerForm::NodeToEO(const QTreeWidgetItem* node)
{
    return node ? reinterpret_cast<TExploreObject*>(node->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TDbExplorerForm::EOToNode(TExploreObject* object) const
{
    return object ? static_cast<QTreeWidgetItem*>(object->Data()) : nullptr;
}

// Builds the node for an object and, by recursion, for its loaded children. The tree argument
// matters only for an object whose owner has no node: that one becomes a top-level item. The node
// goes in last among its siblings, so a caller adding to a filled parent must follow with
// SetNodeOrder.
QTreeWidgetItem* TDbExplorerForm::ConnectEO(QTreeWidget* tree, TExploreObject* object)
{
    QTreeWidgetItem* parent = object->Owner() ? EOToNode(object->Owner()) : nullptr;
    // The node is made whole, with the loaded children under it, before it
    // joins the tree: a child indicator set on a node in a tree lays out the
    // whole tree again, which grows with every node shown.
    auto* node = new QTreeWidgetItem();
    node->setText(0, object->Name());
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->setData(0, kObjectRole, QVariant::fromValue(quintptr(object)));
    // Must come before the children are connected: each child finds its parent node through
    // EOToNode(Owner()), which reads this pointer.
    object->SetData(node);
    object->SetOnChange(
        [this](TExploreObject* sender, TEChangeType change, TEInfo info) { ObjectChanged(sender, change, info); });
    SetHasChildren(node);
    updateImages(node);
    // RawItems gives the children there are now. Children already bound to a node are skipped, so
    // none gets a second one.
    const QList<TExploreObject*> children = object->Children()->RawItems();
    for (TExploreObject* child : children)
        if (!EOToNode(child)) ConnectEO(tree, child);
    if (parent) parent->addChild(node);
    else if (tree) tree->addTopLevelItem(node);
    return node;
}

void TDbExplorerForm::ConnectTree(QTreeWidgetItem* node)
{
    TExploreObject* object = NodeToEO(node);
    if (!object) return;
    // The children there are (a load that failed part way leaves some).
    const QList<TExploreObject*> children = object->Children()->RawItems();
    for (TExploreObject* child : children)
        if (!EOToNode(child)) ConnectEO(node->treeWidget(), child);
}

// Unbinds a whole branch, children first, but leaves the items in place. Once it has run, no
// object of the branch points at a node that is about to be deleted.
void TDbExplorerForm::DisconnectTree(QTreeWidgetItem* node)
{
    for (int i = node->childCount() - 1; i >= 0; --i) DisconnectTree(node->child(i));
    if (TExploreObject* object = NodeToEO(node)) {
        // The object is released only if it still names this node; one bound to another node since
        // keeps its binding and its handler.
        if (object->Data() == node) {
            object->SetOnChange(nullptr);
            object->SetData(nullptr);
        }
        node->setData(0, kObjectRole, QVariant());
    }
}

void TDbExplorerForm::FreeNode(QTreeWidgetItem* node)
{
    // Does nothing for a null node, so callers can pass EOToNode's result unchecked, nor while the
    // window is closing.
    if (!node || closing_) return;
    DisconnectTree(node);
    // Deleting the item also takes it out of its tree and deletes the items below it, which is why
    // the whole branch had to be unbound first.
    delete node;
}

void TDbExplorerForm::SetHasChildren(QTreeWidgetItem* node)
{
    TExploreObject* object = NodeToEO(node);
    // The indicator goes away only when the children are known to be loaded and there are none.
    // While they aren't loaded it stays, because opening the node is what loads them, in
    // expanding().
    const bool none = object && object->Children()->Loaded() && object->Children()->RawItems().isEmpty();
    node->setChildIndicatorPolicy(none ? QTreeWidgetItem::DontShowIndicator : QTreeWidgetItem::ShowIndicator);
}

void TDbExplorerForm::SetNodeOrder(QTreeWidgetItem* node)
{
    TExploreObject* object = NodeToEO(node);
    QTreeWidgetItem* parent = node->parent();
    // Top-level nodes have no parent item and keep their place.
    if (!object || !object->Owner() || !parent) return;
    const int current = parent->indexOfChild(node);
    int target = object->Owner()->Children()->RawItems().indexOf(object);
    // A node already in its place stays (a move lays out the whole tree).
    if (target < 0 || target == current) return;
    // The move leaves the selection where it was.
    QTreeWidget* tree = node->treeWidget();
    QTreeWidgetItem* selected = tree ? tree->currentItem() : nullptr;
    // Taking the current item out makes the tree pick another and announce it. With the signals
    // blocked, the move and the restored selection don't set off ShowCurrent.
    const QSignalBlocker blocker(tree);
    const bool expanded = node->isExpanded();
    // Taken out and put back at the place the list gives it (the last place
    // at most): the node ends at the list's index.
    parent->takeChild(current);
    const int count = parent->childCount();
    parent->insertChild(std::clamp(target, 0, count), node);
    node->setExpanded(expanded);
    if (tree && selected) tree->setCurrentItem(selected);
}

// ---- selection

TExploreObject* TDbExplorerForm::ActiveObject() const
{
    // A selected row of the summary list goes before the tree's current node; with nothing
    // selected there, the tree decides.
    if (summaryActive_) {
        const QList<QTreeWidgetItem*> selected = summaryView_->selectedItems();
        if (!selected.isEmpty()) return NodeToEO(selected.first());
    }
    QTreeWidget* tree = CurrentTree();
    return tree ? NodeToEO(tree->currentItem()) : nullptr;
}

void TDbExplorerForm::SetActiveObject(TExploreObject* object)
{
    QTreeWidget* tree = CurrentTree();
    // An object directly under the current node is marked in the summary list, if it has a row
    // there, so the tree stays on its owner. Otherwise its own node becomes current, and without a
    // node nothing happens.
    if (object && tree && object->Owner() == NodeToEO(tree->currentItem())) {
        if (QTreeWidgetItem* item = EOToItem(object)) {
            summaryView_->setCurrentItem(item);
            return;
        }
    }
    if (QTreeWidgetItem* node = EOToNode(object)) node->treeWidget()->setCurrentItem(node);
}

void TDbExplorerForm::Select(TExploreObject* object)
{
    QTreeWidgetItem* node = EOToNode(object);
    if (!node) {
        if (QTreeWidget* tree = CurrentTree()) tree->setCurrentItem(nullptr);
        return;
    }
    // The tab comes first because the handler in makeTreeHandlers ignores a new current item in
    // any tree but the current one.
    for (int i = 0; i < TreeCount(); ++i)
        if (Tree(i).Tree == node->treeWidget()) SetTabIndex(i);
    node->treeWidget()->scrollToItem(node);
    node->treeWidget()->setCurrentItem(node);
}

void TDbExplorerForm::Collapse(TExploreObject* object)
{
    if (QTreeWidgetItem* node = EOToNode(object)) node->setExpanded(false);
}

// Turns an ERuDError, or a class derived from it, into a status bar message and carries on. Other
// exceptions pass through to the caller.
void TDbExplorerForm::ExceptionHint(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const ERuDError& e) {
        statusBar_->showMessage(e.Message());
    }
}

// ---- operations

void TDbExplorerForm::ExecuteOp(const std::function<void()>& operation)
{
    // Override cursors stack. When an outer operation already shows a wait or busy cursor, this
    // one runs under it and leaves the restoring to the outer call.
    const QCursor* shown = QApplication::overrideCursor();
    if (shown && (shown->shape() == Qt::WaitCursor || shown->shape() == Qt::BusyCursor)) {
        operation();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        operation();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

// Runs the operation between BeginUpdate and EndUpdate, on the throwing path too, so the pair
// stays balanced. With show set, the view is marked stale inside the bracket, where ShowCurrent
// would only put its work off.
void TDbExplorerForm::SelectOp(bool show, const std::function<void()>& operation)
{
    BeginUpdate();
    if (show) showingChanged_ = true;
    try {
        ExecuteOp(operation);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TDbExplorerForm::New(TExploreObject* object, const QString& name, bool rename)
{
    // Called on success and again from the catch block. The LockState test makes a second call
    // harmless once the object has left lsModifying.
    auto endModifying = [this, object] {
        if (object->LockState() == lsModifying) ExceptionHint([object] { object->EndModifying(); });
    };
    try {
        // With no name given, an object that can be renamed still has its own name passed through
        // GetValidName, while one that can't keeps its name. A given name is applied either way,
        // by ForceRename where eaRename is missing.
        if (!name.isEmpty() || object->Attributes().contains(eaRename)) {
            const QString valid = object->GetValidName(name.isEmpty() ? object->Name() : name, rename);
            if (valid != object->Name()) {
                if (object->Attributes().contains(eaRename)) object->Rename(valid);
                else object->ForceRename(valid);
            }
        }
        endModifying();
        // Only an object given an explicit name is saved right away, and only after its modifying
        // state has ended.
        if (!name.isEmpty() && object->Attributes().contains(eaSave)) object->Save();
    } catch (...) {
        endModifying();
        SetActiveObject(object);
        throw;
    }
    SetActiveObject(object);
}

void TDbExplorerForm::ExploreList(const QString& names)
{
    const QStringList paths = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Goes through the list backwards: "a;b;c" is handled as c, b, a, so the first name comes
    // last. A failing path is reported and the rest still run.
    for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
        try {
            ExplorePath(*path);
        } catch (...) {
            DbFmMisc::ShowCurrentException();
        }
    }
}

// Exploring a path is not settled: it changes nothing.
void TDbExplorerForm::ExplorePath(const QString&) {}

void TDbExplorerForm::SystemFontChanged()
{
    if (!ParentFont()) return;
    const QString family = QApplication::font().family();
    // Only the family follows the application font; each panel keeps its own size and style.
    for (QWidget* panel : {static_cast<QWidget*>(dataInfoLine_), static_cast<QWidget*>(treeInfoLine_),
                           static_cast<QWidget*>(statusBar_)}) {
        QFont font = panel->font();
        font.setFamily(family);
        panel->setFont(font);
    }
}

// ---- tree events

void TDbExplorerForm::makeTreeHandlers(QTreeWidget* tree)
{
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this, tree] {
        if (tree == CurrentTree() && !renaming_) ShowCurrent();
    });
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* node) { expanding(node); });
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [this](QTreeWidgetItem* node) { edited(node); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [this, tree](QTreeWidgetItem*) {
        // Works on the shown object, not the clicked item. Its path name is looked up from the
        // object itself, and the jump happens only when that leads to a different object;
        // expanding the target's node then loads it through expanding().
        TExploreObject* shown = showingObject_;
        if (!shown) return;
        TExploreObject* found = shown->Find(shown->PathName());
        if (found && found != shown) {
            Select(found);
            if (QTreeWidgetItem* node = EOToNode(found)) node->setExpanded(true);
        }
        (void)tree;
    });
}

void TDbExplorerForm::expanding(QTreeWidgetItem* node)
{
    TExploreObject* object = NodeToEO(node);
    if (!object) return;
    // A deleted object isn't loaded; the node closes again at once.
    if (object->State() == esDeleted) {
        beep();
        node->setExpanded(false);
        return;
    }
    // Runs when properties or children are still missing, so opening a loaded node again costs no
    // load. Nodes made by change notifications during Load are kept, since ConnectTree adds only
    // those lacking.
    if (!object->Properties()->Loaded() || !object->Children()->Loaded()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        try {
            object->Load();
        } catch (...) {
            // What was loaded stays; the node stays expanded.
            DbFmMisc::ShowCurrentException();
        }
        QApplication::restoreOverrideCursor();
        ConnectTree(node);
        SetHasChildren(node);
    }
    // The children are there now, so the shown object's pages and its item count are filled again.
    if (object == showingObject_) ShowCurrent();
}

void TDbExplorerForm::edited(QTreeWidgetItem* node)
{
    TExploreObject* object = NodeToEO(node);
    // itemChanged comes for any change of a node's data, images included. Only a label that
    // differs from the object's name is a user's edit.
    if (!object || renaming_ || node->text(0) == object->Name()) return;
    // Keeps the label changes made below, and by exName during the rename, from being taken for
    // new edits. What the rename throws is handled inside renameInPlace, so the flag is reset and
    // the update ended after a failure as well.
    renaming_ = true;
    BeginUpdate();
    renameInPlace(object, node->text(0));
    // The label shows the object's actual name in every case.
    node->setText(0, object->Name());
    node->treeWidget()->setCurrentItem(node);
    renaming_ = false;
    EndUpdate();
}

void TDbExplorerForm::renameInPlace(TExploreObject* object, QString name)
{
    try {
        // On a refusal, a declined confirmation or an error this simply ends without renaming;
        // edited() then puts the old name back in the label. Without a command set there is no one
        // to ask, and the rename goes ahead.
        if (!object->Attributes().contains(eaRename)) {
            beep();
            return;
        }
        object->ValidateName(name);
        DbExplMenus::TExplorerCommands* commands = DbExplMenus::TExplorerCommands::Of(this);
        if (!commands || commands->ConfirmAction(object, eaRename, {name})) object->Rename(name);
    } catch (...) {
        DbFmMisc::ShowCurrentException();
    }
}

// ---- change notifications

void TDbExplorerForm::refresh(bool reset)
{
    if (reset) propertyBox_->Reset();
    const QString page = CurrentPage();
    // Only marks the view stale within an update. Outside one, the callers that need the page
    // filled again reach ShowCurrent by other ways.
    if ((page == QLatin1String("Definition") || page == QLatin1String("Text")) && updateCount_ > 0)
        showingChanged_ = true;
}

void TDbExplorerForm::refreshButtons(TExploreObject* object)
{
    // No object gives an empty attribute set, which disables all five buttons and leaves the open
    // button unchecked.
    const TExploreAttributes a = object ? object->Attributes() : TExploreAttributes();
    ToolButton(QStringLiteral("SBOpen"))->setEnabled(a.contains(eaOpen));
    ToolButton(QStringLiteral("SBOpen"))->setChecked(object && object->Active());
    ToolButton(QStringLiteral("SBApply"))->setEnabled(a.contains(eaSave));
    ToolButton(QStringLiteral("SBCancel"))->setEnabled(a.contains(eaCancel));
    ToolButton(QStringLiteral("SBDelete"))->setEnabled(a.contains(eaDelete));
}

void TDbExplorerForm::settleSelection(TExploreObject* sender, TEChangeType change)
{
    TExploreObject* active = ActiveObject();
    if (summaryActive_) {
        // With the summary active, ShowCurrent doesn't redraw: it sets showingChanged_ and
        // returns.
        if (active == sender || change == exDestroy) ShowCurrent();
        return;
    }
    const QString page = CurrentPage();
    if (active == sender && (page == QLatin1String("Summary") || page == QLatin1String("Text"))) ShowCurrent();
}

void TDbExplorerForm::ObjectChanged(TExploreObject* sender, TEChangeType change, TEInfo info)
{
    // Both are taken before the switch because some cases free the node, after which neither could
    // be found out.
    QTreeWidgetItem* node = EOToNode(sender);
    const bool active = sender == ActiveObject();
    // The meaning of info depends on the change: an object address or null for exConnect and
    // exDisconnect, an object address for exOrder, a string's address for exName, and a plain
    // number for states and warnings. The cast pointer must be followed only in the first three.
    auto* child = reinterpret_cast<TExploreObject*>(info);
    switch (change) {
    case exAttributes:
        if (active) refreshButtons(sender);
        if (active && !summaryActive_) {
            setPageVisible(QStringLiteral("Data"),
                           sender->Category() == ecDataset && sender->Attributes().contains(eaData));
            setPageVisible(QStringLiteral("Text"), sender->Attributes().contains(eaText));
        }
        break;
    case exProperties:
        if (active) refresh(info < 2);
        break;
    case exActiveChanging:
        if (active) refresh(true);
        break;
    case exActiveChanged:
        if (node) updateImages(node);
        updateSummaryItem(sender, node);
        if (!summaryActive_ && active) ShowCurrent();
        break;
    case exDirtyState:
        if (node) {
            updateImages(node);
            node->setData(0, StateRole, StateImageIndex(sender->Valid(), TEDirtyState(info)));
            SetHasChildren(node);
        }
        updateSummaryItem(sender, node);
        refresh(false);
        break;
    case exValid:
        if (node) {
            updateImages(node);
            node->setData(0, StateRole, StateImageIndex(TEValidState(info), sender->State()));
        }
        updateSummaryItem(sender, node);
        break;
    case exConnect:
        if (active || (child && child == ActiveObject())) refresh(true);
        if (node && child) {
            // ConnectEO appends the new node, and SetNodeOrder then moves it to its index in the
            // owner's list. Without a child in the notification, the whole list is connected
            // instead.
            if (!EOToNode(child)) SetNodeOrder(ConnectEO(node->treeWidget(), child));
        } else if (node) {
            SetHasChildren(node);
            ConnectTree(node);
        }
        settleSelection(sender, change);
        break;
    case exDisconnect:
        if (active || (child && child == ActiveObject())) refresh(true);
        if (node && child) {
            FreeNode(EOToNode(child));
        } else if (node) {
            node->setExpanded(false);
            while (node->childCount() > 0) FreeNode(node->child(0));
            SetHasChildren(node);
        }
        // Cleared after the nodes are freed, not before: removing the current node can run
        // ShowCurrent, which stores the object shown until then in previousObject_.
        previousObject_ = nullptr;
        settleSelection(sender, change);
        break;
    case exName:
        if (node) {
            node->setText(0, *reinterpret_cast<const QString*>(info));
            // A new name can change the object's place in its owner's list; the node moves only if
            // the index differs.
            SetNodeOrder(node);
        }
        if (QTreeWidgetItem* item = EOToItem(sender)) item->setText(0, *reinterpret_cast<const QString*>(info));
        break;
    case exOrder:
        if (QTreeWidgetItem* moved = EOToNode(child)) SetNodeOrder(moved);
        break;
    case exSelect: Select(sender); break;
    case exWarning: {
        // Warnings off, or none to give: the edit goes on.
        if (info == ewNone || !showWarnings_) break;
        QString text =
            QStringLiteral("%1 %2 must be re-created to save your edits.").arg(sender->ObjectClass(), sender->Name());
        if (info == ewDataLoss) text += QStringLiteral(" Data contained within it will be lost.");
        text += QStringLiteral(" Do you want to save?");
        // Yes returns normally, so the save goes on. The other answers leave by exception through
        // the notification to whoever raised it: EAbortOp for No and EAbort for Cancel, which
        // keeps the two apart.
        const TModalResult answer = MessageDlg(text, mtWarning, mbYes | mbNo | mbCancel);
        if (answer == mrNo) throw EAbortOp();
        if (answer != mrYes) throw EAbort();
        break;
    }
    case exDestroy:
        if (active) refresh(true);
        // Must come before FreeNode. Removing the node can run ShowCurrent, which would copy the
        // dying object from here into previousObject_.
        if (showingObject_ == sender) showingObject_ = nullptr;
        FreeNode(node);
        previousObject_ = nullptr;
        settleSelection(sender, change);
        break;
    default: RuDErrorCxt(Res::SErrorInternal, QStringLiteral("Unknown event"));
    }
}

// ---- the shown object

bool TDbExplorerForm::PageVisible(const QString& caption) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->tabText(i) == caption) return pages_->isTabVisible(i);
    return false;
}

QString TDbExplorerForm::CurrentPage() const
{
    return pages_->currentIndex() >= 0 ? pages_->tabText(pages_->currentIndex()) : QString();
}

void TDbExplorerForm::setPageVisible(const QString& caption, bool visible)
{
    for (int i = 0; i < pages_->count(); ++i)
        // Setting a tab's visibility lays out and repaints the whole page
        // control, even when the tab keeps it.
        if (pages_->tabText(i) == caption && pages_->isTabVisible(i) != visible) pages_->setTabVisible(i, visible);
}

// Fills the window from the current node of the current tree. During an update, with the summary
// active or with the window hidden, it only leaves a mark in showingChanged_. Its own BeginUpdate
// makes nested calls do the same, so the filling isn't entered twice.
void TDbExplorerForm::ShowCurrent()
{
    if (updateCount_ > 0 || summaryActive_ || !Widget()->isVisible()) {
        showingChanged_ = true;
        return;
    }
    BeginUpdate();
    try {
        QTreeWidget* tree = CurrentTree();
        TExploreObject* object = tree ? NodeToEO(tree->currentItem()) : nullptr;
        // The open page is kept only when moving between objects of the same class. Otherwise page
        // stays empty and the first visible tab is chosen below.
        QString page = object && object->ClassType() == showingClass_ ? CurrentPage() : QString();
        propertyBox_->Reset();
        // Marks the clearing of the memo as the window's own change, not the user's.
        loadingText_ = true;
        definitionMemo_->clear();
        loadingText_ = false;
        statusBar_->clearMessage();
        ShowTabInfo(QString());
        refreshButtons(object);
        const bool isObject = object && object->InheritsFrom(ExplDx::TEObject::StaticClass());
        const bool isSet = object && object->InheritsFrom(ExplDx::TEObjectSet::StaticClass());
        setPageVisible(QStringLiteral("Definition"), object && (isObject || object->Properties()->Count() > 0));
        setPageVisible(QStringLiteral("Summary"), isSet);
        setPageVisible(QStringLiteral("Text"), object && object->Attributes().contains(eaText));
        setPageVisible(QStringLiteral("Data"),
                       object && object->Category() == ecDataset && object->Attributes().contains(eaData));
        ExplDb::TDb* db = DatabaseOf(object);
        // Entering SQL needs an active database with at least one child.
        const bool sql = db && db->Active() && db->Children()->Count() > 0;
        setPageVisible(QStringLiteral("Enter SQL"), sql);
        SetSBDataEnabled(object);
        // The query follows the shown object's database.
        if (sql && dbQuery_->DatabaseName() != db->Name()) ResetDataset(dbQuery_.get(), object);
        // Set after the page was chosen above, which compares the new object's class with the one
        // shown before.
        showingClass_ = object ? object->ClassType() : nullptr;
        previousObject_ = showingObject_;
        showingObject_ = object;
        if (object) {
            if (QTreeWidgetItem* node = EOToNode(object)) tree->scrollToItem(node);
            // The root of the tree skips its own hint and gets the item count instead.
            const bool isRoot = tree && Tree(tabIndex_).Root == object;
            QString hint = isRoot ? QString() : object->Hint();
            // The count is taken only when the object is active or its loading doesn't open it, so
            // that showing a closed object doesn't open it. A set named Tables with 3 children,
            // owned by Sales, reads "3 Tables in Sales."; any other object reads "3 items in" and
            // its name.
            if (hint.isEmpty() && (object->Active() || !object->LoadOpens())) {
                const int count = object->Children()->Count();
                hint = isSet ? QStringLiteral("%1 %2 in %3.")
                                   .arg(count)
                                   .arg(object->Name(), object->Owner() ? object->Owner()->Name() : QString())
                             : QStringLiteral("%1 items in %2.").arg(count).arg(object->Name());
            }
            statusBar_->showMessage(hint);
        }
        // Runs after the tabs' visibility is settled, because the kept page may just have been
        // hidden. The leftmost visible tab then takes its place.
        if (page.isEmpty() || !PageVisible(page)) {
            page.clear();
            for (int i = 0; i < pages_->count() && page.isEmpty(); ++i)
                if (pages_->isTabVisible(i)) page = pages_->tabText(i);
        }
        for (int i = 0; i < pages_->count(); ++i)
            if (pages_->tabText(i) == page) pages_->setCurrentIndex(i);
        runPageShow(page);
        pages_->setVisible(true);
        // Drops the marks left by notifications while the pages were being filled, as the view is
        // now up to date.
        showingChanged_ = false;
    } catch (...) {
        // Half-filled pages are hidden after a failure; the next successful run shows them again.
        pages_->setVisible(false);
        EndUpdate();
        throw;
    }
    EndUpdate();
}

} // namespace DbExplFm
