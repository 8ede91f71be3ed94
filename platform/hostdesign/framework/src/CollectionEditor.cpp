// The host's collection editor window (CollectionEditor.h).
#include "hostdesign/CollectionEditor.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/ObjectInspector.h"
#include "loom/Classes.h"
#include "loom/Component.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A dialog lists the items of one TCollection by index and class and adds, deletes or moves them
// from a tool bar, a popup menu or keys. An edit changes the collection first, then calls
// DesignerModified, whose notification comes back through the listener and refills the list, and
// last selects the affected row. The selected items are also shown in the object inspector, which
// is handed back to the component when no row is selected or the window goes. Open windows are
// kept in a shared list, so a second request for the same component and property raises the
// existing one. Setup must run before the window is used.
QList<QPointer<TCollectionEditor>>& openEditors()
{
    static QList<QPointer<TCollectionEditor>> editors;
    return editors;
}

} // namespace

// Hands the designer's notifications to the window.
class TCollectionEditorListener : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    explicit TCollectionEditorListener(TCollectionEditor* editor) : editor_(editor) {}
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>& designer) override
    {
        // The listener can hear designers other than the window's own, so those are filtered out
        // by identity.
        if (!editor_ || designer.get() != editor_->designer_.get()) return;
        // Tells DesignerModified that the notification arrived, so it does not refill the list a
        // second time.
        editor_->heard_ = true;
        editor_->ItemsModified(designer);
    }
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>&, bool) override {}
    void DesignerClosed(const IPtr<IDesigner>& designer, bool goingDormant) override
    {
        // A designer going dormant keeps its window. Deletion is deferred because this call runs
        // inside the listener, which the window's destructor releases.
        if (editor_ && !goingDormant && designer.get() == editor_->designer_.get()) editor_->deleteLater();
    }

private:
    // Becomes null when the window is destroyed, so a late notification does nothing.
    QPointer<TCollectionEditor> editor_;
};

TCollectionEditor::TCollectionEditor()
{
    setObjectName(QStringLiteral("CollectionEditor"));
    // Closing the window deletes it, so the destructor is the place where the inspector is given
    // back.
    setAttribute(Qt::WA_DeleteOnClose);
    MainLayout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    MainLayout->addWidget(ToolBar);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // One action serves both the tool bar and the menu, so its visibility and enabled state are
    // set in one place.
    auto action = [this](const QString& text, const char* name, const QString& hint) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        ToolBar->addAction(a);
        PopupMenu->addAction(a);
        return a;
    };
    AddCmd = action(QStringLiteral("&Add New"), "AddCmd", QStringLiteral("Add New"));
    DeleteCmd = action(QStringLiteral("&Delete Selected"), "DeleteCmd", QStringLiteral("Delete Selected"));
    MoveUpCmd = action(QStringLiteral("Move &Up"), "MoveUpCmd", QStringLiteral("Move Up"));
    MoveDownCmd = action(QStringLiteral("Move Do&wn"), "MoveDownCmd", QStringLiteral("Move Down"));
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ListView = new QListWidget(Splitter1);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    MainLayout->addWidget(Splitter1, 1);
    connect(ListView, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(ListView->viewport()->mapToGlobal(p)); });
    // This covers selections made by the user. Code that blocks the list's signals has to call
    // these two itself.
    connect(ListView, &QListWidget::itemSelectionChanged, this, [this] {
        SelectionUpdate();
        inspectSelection();
    });
    connect(AddCmd, &QAction::triggered, this, [this] { addItem(); });
    connect(DeleteCmd, &QAction::triggered, this, [this] { deleteItems(); });
    connect(MoveUpCmd, &QAction::triggered, this, [this] { moveItem(-1); });
    connect(MoveDownCmd, &QAction::triggered, this, [this] { moveItem(1); });
}

TCollectionEditor::~TCollectionEditor()
{
    openEditors().removeAll(QPointer<TCollectionEditor>(this));
    listener_.reset();
    giveBackInspector();
}

// Shows the selected rows' items in the inspector and keeps the resulting selection object in
// inspected_. That object's identity later tells whether the inspector still shows what this
// window gave it.
void TCollectionEditor::inspectSelection()
{
    IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    if (!insp) return;
    IPtr<IDesignerSelections> items(new TDesignerSelections);
    if (collection_)
        for (int row : GetSelection())
            if (row < collection_->Count()) items->Add(collection_->Items(row));
    if (items->GetCount() == 0) return giveBackInspector();
    insp->SelectObjects(designer_, items);
    inspected_ = insp->GetSelection();
}

void TCollectionEditor::giveBackInspector()
{
    if (!inspected_) return;
    // Taken out of the field first, so a repeated call, such as the destructor's after the
    // component was destroyed, ends at the check above.
    IPtr<IOTAPropInspSelection> given = std::move(inspected_);
    IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    if (!insp) return;
    // What the window gave is still shown, or its designer has since shown
    // an empty selection of its own (another editor of the designer closed
    // meanwhile): nothing else took the inspector, so the component is
    // shown again.
    const IPtr<IOTAPropInspSelection> shown = insp->GetSelection();
    const auto* own = dynamic_cast<TComponentPropInspSelection*>(shown.get());
    const bool emptiedByDesigner = own && designer_ && own->Designer().get() == designer_.get()
                                   && (!own->Objects() || own->Objects()->GetCount() == 0);
    // Something else is being inspected by now, and it is left alone.
    if (shown.get() != given.get() && !emptiedByDesigner) return;
    if (component_) {
        IPtr<IDesignerSelections> owner(new TDesignerSelections);
        owner->Add(component_.data());
        insp->SelectObjects(designer_, owner);
    } else {
        insp->SetSelection({});
    }
}

void TCollectionEditor::Setup(const IPtr<IDesigner>& designer, TComponent* component, TCollection* collection,
                              const QString& propertyName, TColOptions options)
{
    designer_ = designer;
    component_ = component;
    collection_ = collection;
    propertyName_ = propertyName;
    options_ = options;
    AddCmd->setVisible(options & coAdd);
    DeleteCmd->setVisible(options & coDelete);
    MoveUpCmd->setVisible(options & coMove);
    MoveDownCmd->setVisible(options & coMove);
    // Component Panel1 with property Items gives "Editing Panel1.Items"; without a component the
    // title is "Editing Items".
    setWindowTitle(QStringLiteral("Editing %1%2").arg(component ? component->Name() + u'.' : QString(), propertyName));
    if (component)
        connect(component, &QObject::destroyed, this, [this] {
            // The pointers are cleared before the inspector is given back, so it gets an empty
            // selection and not the component that is being destroyed.
            collection_ = nullptr;
            component_ = nullptr;
            giveBackInspector();
            deleteLater();
        });
    listener_ = kx::addDesignNotification(IPtr<IDesignNotification>(new TCollectionEditorListener(this)));
    openEditors().append(this);
    UpdateListbox();
    FormCreate();
}

// Item 2 of class TFoo reads "2 - TFoo". The collection is not checked here, so callers must know
// it is there.
QString TCollectionEditor::ItemCaption(int index)
{
    TPersistentClass cls = nullptr;
    if (TCollectionItem* item = collection_->Items(index)) cls = ClassOf(*item);
    return QStringLiteral("%1 - %2").arg(index).arg(cls ? QString::fromUtf8(cls->ClassName)
                                                        : QStringLiteral("TCollectionItem"));
}

// Refills the rows and restores the selection by row number, not by item. That is why the edit
// methods clear the selection before the refill and select the right row after it.
void TCollectionEditor::UpdateListbox()
{
    const QList<int> selected = GetSelection();
    // Without the block, clearing the list would report an empty selection and give the inspector
    // back in the middle of the refill.
    const QSignalBlocker block(ListView);
    ListView->clear();
    if (collection_)
        for (int i = 0; i < collection_->Count(); ++i) ListView->addItem(ItemCaption(i));
    // Keeps SetSelection from touching the inspector; the check below decides whether it may.
    refilling_ = true;
    SetSelection(selected);
    refilling_ = false;
    SelectionUpdate();
    // The inspector shows the items as they are now.
    if (inspected_) {
        IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
        // The inspector is refreshed only while it still shows this window's items. Otherwise the
        // window forgets its claim and does not take the inspector back.
        if (insp && insp->GetSelection().get() == inspected_.get()) inspectSelection();
        else inspected_ = nullptr;
    }
}

// Rows come in ascending order, which deleteItems relies on.
QList<int> TCollectionEditor::GetSelection() const
{
    QList<int> rows;
    for (int i = 0; i < ListView->count(); ++i)
        if (ListView->item(i)->isSelected()) rows << i;
    return rows;
}

// Rows outside the list are skipped. Signals are blocked so that the commands and the inspector
// are updated once at the end, not for each row.
void TCollectionEditor::SetSelection(const QList<int>& rows)
{
    {
        const QSignalBlocker block(ListView);
        ListView->clearSelection();
        for (int r : rows)
            if (r >= 0 && r < ListView->count()) {
                ListView->item(r)->setSelected(true);
                // The explicit Select flag adds the row; the plain call would replace the rows
                // selected so far.
                ListView->setCurrentRow(r, QItemSelectionModel::Select);
            }
    }
    SelectionUpdate();
    if (!refilling_) inspectSelection();
}

// With three rows and only row 0 selected, Move Up is off and Move Down is on, as 0 < 2. With two
// rows selected both are off.
void TCollectionEditor::SelectionUpdate()
{
    const QList<int> rows = GetSelection();
    AddCmd->setEnabled(collection_ && CanAdd(collection_->Count()));
    DeleteCmd->setEnabled(collection_ && (options_ & coDelete) && !rows.isEmpty());
    MoveUpCmd->setEnabled(collection_ && (options_ & coMove) && rows.size() == 1 && rows[0] > 0);
    MoveDownCmd->setEnabled(collection_ && (options_ & coMove) && rows.size() == 1 && rows[0] < ListView->count() - 1);
}

void TCollectionEditor::ItemsModified(const IPtr<IDesigner>&)
{
    if (!Locked()) UpdateListbox();
}

// A designer that notifies during Modified() reaches the listener, which sets heard_ and refills
// the list. With no designer, or one that stays silent, the list is refilled here.
void TCollectionEditor::DesignerModified()
{
    heard_ = false;
    if (designer_) designer_->Modified();
    if (!heard_) ItemsModified(designer_);
}

bool TCollectionEditor::CanAdd(int) const { return options_ & coAdd; }

void TCollectionEditor::AddItem()
{
    if (collection_) collection_->Add();
}

// Wraps AddItem, which only appends, with the checks, the notification and the new selection. The
// Insert key comes here without passing through the action, hence the isEnabled test.
void TCollectionEditor::addItem()
{
    if (!collection_ || !CanAdd(collection_->Count()) || !AddCmd->isEnabled()) return;
    AddItem();
    const int last = collection_->Count() - 1;
    {
        const QSignalBlocker block(ListView);
        ListView->clearSelection();
    }
    DesignerModified();
    SetSelection({last});
}

void TCollectionEditor::deleteItems()
{
    if (!collection_ || !(options_ & coDelete) || !DeleteCmd->isEnabled()) return;
    const QList<int> rows = GetSelection();
    if (rows.isEmpty()) return;
    // Goes from the highest row down: deleting row 1 of {1, 3} first would shift the other item to
    // row 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) collection_->Delete(*it);
    {
        const QSignalBlocker block(ListView);
        ListView->clearSelection();
    }
    // Deleting rows 3 and 4 of five leaves three items, so row 2 is selected. An emptied
    // collection gives -1 and selects nothing.
    const int next = qMin(rows.first(), collection_->Count() - 1);
    DesignerModified();
    if (next >= 0) SetSelection({next});
}

void TCollectionEditor::moveItem(int by)
{
    const QList<int> rows = GetSelection();
    if (!collection_ || !(options_ & coMove) || rows.size() != 1) return;
    const int to = rows[0] + by;
    // Moving row 0 up gives -1 and stops here, as does moving the last row down.
    if (to < 0 || to >= collection_->Count() || !(by < 0 ? MoveUpCmd : MoveDownCmd)->isEnabled()) return;
    collection_->Move(rows[0], to);
    {
        const QSignalBlocker block(ListView);
        ListView->clearSelection();
    }
    DesignerModified();
    SetSelection({to});
}

// Insert works wherever the focus is in the dialog, Delete only while the list has it.
void TCollectionEditor::CollectionKeyPress(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Insert) addItem();
    else if (key->key() == Qt::Key_Delete && ListView->hasFocus()) deleteItems();
    else QDialog::keyPressEvent(key);
}

void TCollectionEditor::keyPressEvent(QKeyEvent* e) { CollectionKeyPress(e); }

void TCollectionEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TCollectionEditor::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // The event comes on gaining and on losing activation; only the loss counts here.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
}

TCollectionEditor* FindCollectionEditor(TComponent* component, const QString& propertyName)
{
    for (const QPointer<TCollectionEditor>& e : openEditors())
        if (e && e->Component() == component && e->PropertyName().compare(propertyName, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

TCollectionEditor* ShowCollectionEditorClass(const IPtr<IDesigner>& designer,
                                             const std::function<TCollectionEditor*()>& make, TComponent* component,
                                             TCollection* collection, const QString& propertyName, TColOptions options)
{
    // An open window keeps the collection and options it was set up with; the ones passed now are
    // not used.
    if (TCollectionEditor* open = FindCollectionEditor(component, propertyName)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    TCollectionEditor* editor = make();
    try {
        editor->Setup(designer, component, collection, propertyName, options);
    } catch (...) {
        // A window that could not be made is not left behind.
        delete editor;
        throw;
    }
    editor->show();
    return editor;
}

const TPropertyEditorClassInfo TCollectionWindowProperty::Class{
    QStringLiteral("TCollectionWindowProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TCollectionWindowProperty(d, n); }};

// Does nothing unless the value is a TCollection. Only the first selected object is taken as the
// owner, and it is null if that is not a component.
void TCollectionWindowProperty::Edit()
{
    auto* collection = dynamic_cast<TCollection*>(EditedObject());
    if (!collection) return;
    ShowCollectionEditorClass(
        Designer(), [] { return new TCollectionEditor; }, dynamic_cast<TComponent*>(GetComponent(0)), collection,
        GetName(), GetColOptions());
}
