// The Code Explorer frame: a tree over a graph model with its actions,
// in-place editing and incremental search.
#include "workbenchextras/ModExplorerForm.h"

#include "hostdesign/IDEEvents.h"
#include "hostdesign/ModExplorerOptions.h"
#include "hostdesign/Parsernodes.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ModExplorerForm {

namespace {

// Trees deeper than this are not walked (a model's cycle cannot hang the frame).
constexpr int kMaxTreeDepth = 64;

// Passes the tree's keys to the frame before the tree acts on them.
class TExplorerKeyFilter : public QObject {
public:
    TExplorerKeyFilter(TPasModExpFrame* Frame, QObject* Parent) : QObject(Parent), FFrame(Frame) {}
    // Returning true keeps a key from the tree. While an item is being edited Enter, Escape and
    // text pass through, so they keep their usual meaning there.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (!FFrame->Editing()) {
                    FFrame->ExplorerActionPerformed();
                    return true;
                }
            } else if (key->key() == Qt::Key_Escape || !key->text().isEmpty()) {
                if (!FFrame->Editing()) {
                    FFrame->ExplorerKeyPressed(key->key(), key->text());
                    // Keys whose text is not printable, such as Tab, still reach the tree. The
                    // text is not empty when at(0) is evaluated, because an empty one gets here
                    // with Escape alone, which the first test catches.
                    return key->key() == Qt::Key_Escape || key->text().at(0).isPrint();
                }
            }
        } else if (Event->type() == QEvent::FocusOut) {
            FFrame->ExplorerExit();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TPasModExpFrame* FFrame;
};

// The item data role that carries a tree item's location.
constexpr int kLocationRole = Qt::UserRole + 1;

// The innermost painter: the style's item look with the text it is given.
class TSelectableTextPainter : public TInterfacedObject, public IItemPainter {
public:
    KX_INTERFACES(IItemPainter)
    void PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option, const IPtr<IInterface>&,
                   const QString& Text) override
    {
        // The option is const, so a copy takes the text handed down by the outer painter; the
        // style then draws it with the usual selection and focus look.
        QStyleOptionViewItem o(Option);
        o.text = Text;
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, Painter, w);
    }
    QSize MeasureItem(const QStyleOptionViewItem& Option, const IPtr<IInterface>&, const QString& Text) override
    {
        QStyleOptionViewItem o(Option);
        o.text = Text;
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), w);
    }
};

// Hands each item of the tree to the frame's painter chain.
class TExplorerItemDelegate : public QStyledItemDelegate {
public:
    TExplorerItemDelegate(TPasModExpFrame* Frame, QObject* Parent) : QStyledItemDelegate(Parent), FFrame(Frame) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyleOptionViewItem o(Option);
        initStyleOption(&o, Index);
        // The painter is looked up on each call, so it may be replaced or missing; without one the
        // standard delegate does the work.
        if (!FFrame->ItemPainter) return QStyledItemDelegate::paint(Painter, Option, Index);
        FFrame->ItemPainter->PaintItem(Painter, o, itemOf(Index), o.text);
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyleOptionViewItem o(Option);
        initStyleOption(&o, Index);
        if (!FFrame->ItemPainter) return QStyledItemDelegate::sizeHint(Option, Index);
        return FFrame->ItemPainter->MeasureItem(o, itemOf(Index), o.text);
    }

private:
    // The frame keeps each shown location while its item exists.
    static IPtr<IInterface> itemOf(const QModelIndex& Index)
    {
        // The role holds a bare address. Wrapping it in a counted pointer holds the location for
        // the length of the paint or measure call.
        auto* location = reinterpret_cast<IGraphLocation*>(Index.data(kLocationRole).value<quintptr>());
        return location ? IPtr<IInterface>(location) : IPtr<IInterface>();
    }
    TPasModExpFrame* FFrame;
};

} // namespace

// Passes the call on to the inner painter with the text changed by ShownText. Without an inner
// painter nothing is drawn.
void TExplorerItemPainter::PaintItem(QPainter* Painter, const QStyleOptionViewItem& Option,
                                     const IPtr<IInterface>& Item, const QString& Text)
{
    if (FPainter) FPainter->PaintItem(Painter, Option, Item, ShownText(Item, Text));
}

QSize TExplorerItemPainter::MeasureItem(const QStyleOptionViewItem& Option, const IPtr<IInterface>& Item,
                                        const QString& Text)
{
    // Must measure the same converted text that PaintItem draws, or the row width would not fit
    // it.
    return FPainter ? FPainter->MeasureItem(Option, Item, ShownText(Item, Text)) : QSize();
}

// The text is converted when the item supports IDeclarationTextItem and the DeclarationSyntax
// option is on; in other cases it is returned unchanged.
QString TExplorerItemPainter::ShownText(const IPtr<IInterface>& Item, const QString& Text)
{
    const auto declaration = Supports<IDeclarationTextItem>(Item);
    if (!declaration || !ModExplorerOpts() || !ModExplorerOpts()->Bool(QStringLiteral("DeclarationSyntax")))
        return Text;
    return declaration->ConvertTextSource(Text);
}

// Builds the tree with its key filter and painter chain, then the actions and the popup menu. The
// widget starts without a parent and hidden; SetParent places it in a form.
TPasModExpFrame::TPasModExpFrame(TComponent* Owner) : TComponent(Owner), FWidget(new QWidget)
{
    SetName(QStringLiteral("PasModExpFrame"));
    FWidget->setObjectName(QStringLiteral("PasModExpFrame"));
    auto* layout = new QVBoxLayout(FWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    Explorer = new QTreeWidget(FWidget);
    Explorer->setObjectName(QStringLiteral("Explorer"));
    Explorer->setHeaderHidden(true);
    Explorer->setRootIsDecorated(true);
    Explorer->setIndentation(19);
    Explorer->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree does not open an editor by itself; editing starts through BeginEdit, which keeps
    // FEditing correct.
    Explorer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(Explorer);
    Explorer->installEventFilter(new TExplorerKeyFilter(this, Explorer));
    auto* delegate = new TExplorerItemDelegate(this, Explorer);
    Explorer->setItemDelegate(delegate);
    // The outer painter converts the text and the inner one draws it.
    ItemPainter = IPtr<IItemPainter>(new TExplorerItemPainter(IPtr<IItemPainter>(new TSelectableTextPainter)));
    QObject::connect(Explorer, &QTreeWidget::currentItemChanged, FWidget,
                     [this](QTreeWidgetItem* Item) { currentChanged(Item); });
    QObject::connect(Explorer, &QTreeWidget::itemDoubleClicked, FWidget, [this] { ExplorerActionPerformed(); });
    // The signal also fires when items are filled or changed by code, so a commit needs an open
    // edit and no running fill.
    QObject::connect(Explorer, &QTreeWidget::itemChanged, FWidget, [this](QTreeWidgetItem* Item) {
        if (FEditing && !FFilling) CommitEdit(Item->text(0));
    });
    // Clears the flag when the editor closes without a change, for instance after Escape, where no
    // itemChanged arrives.
    QObject::connect(Explorer->itemDelegate(), &QAbstractItemDelegate::closeEditor, FWidget,
                     [this] { FEditing = false; });

    Actions = new TActionList(this);
    auto action = [this](const char* Name, const char* Caption, TShortCut Key) {
        auto* a = new TAction(this);
        a->SetName(QString::fromLatin1(Name));
        a->SetCaption(QString::fromLatin1(Caption));
        a->SetShortCut(Key);
        Actions->AddAction(a);
        return a;
    };
    NewAction = action("NewAction", "&New", ShortCut(Qt::Key_Insert));
    NewAction->OnUpdate = [this](TComponent*) { NewActionUpdate(); };
    NewAction->OnExecute = [this](TComponent*) { NewActionExecute(); };
    RenameAction = action("RenameAction", "&Rename", ShortCut(Qt::Key_R, Qt::ControlModifier));
    RenameAction->OnUpdate = [this](TComponent*) { RenameActionUpdate(); };
    RenameAction->OnExecute = [this](TComponent*) { RenameActionExecute(); };
    PropertiesAction = action("PropertiesAction", "Properties", 0);
    ViewEditorCmd = action("ViewEditorCmd", "View &Editor", 0);

    PopupMenu1 = new TPopupMenu(this);
    // Entries without an action carry a caption alone; a caption of "-" makes a separator line.
    auto item = [this](const char* Name, TAction* Action, const char* Caption = nullptr) {
        auto* m = new TMenuItem(this);
        m->SetName(QString::fromLatin1(Name));
        if (Action) m->SetAction(Action);
        if (Caption) m->SetCaption(QString::fromLatin1(Caption));
        PopupMenu1->Items()->Add(m);
        return m;
    };
    item("New1", NewAction);
    item("Rename1", RenameAction);
    item("N1", nullptr, "-");
    ViewEditorMenuItem = item("ViewEditorMenuItem", nullptr, "View &Editor");
    item("N2", nullptr, "-");
    StayOnTopItem = item("StayOnTopItem", nullptr, "Stay on &Top");
    DockableItem = item("DockableItem", nullptr, "&Dockable");
    item("N3", nullptr, "-");
    item("Properties1", PropertiesAction);
    FWidget->hide();
    FBeforeCompileCookie = kx::CompilerBeforeCompile().Add([this] { BeforeCompile(); });
}

TPasModExpFrame::~TPasModExpFrame()
{
    // The handler captures this frame, so it is removed before anything else is taken down.
    kx::CompilerBeforeCompile().Remove(FBeforeCompileCookie);
    // Cleared before the widget is deleted, so signals sent while the tree goes down cannot reach
    // the owner. The tree, its filter and its delegate are deleted with FWidget.
    OnLocation = {};
    OnAction = {};
    delete FWidget;
}

// Moves the frame into a form, or out of one when Form is null. The three window entries first
// lose the actions of the former window, since those belong to that window's list.
void TPasModExpFrame::SetParent(TDockableForm* Form)
{
    for (TMenuItem* m : {DockableItem, ViewEditorMenuItem, StayOnTopItem}) m->SetAction(nullptr);
    FParent = Form;
    if (!Form) {
        // Without a parent the widget is not deleted along with the form, and the frame can be
        // placed elsewhere.
        FWidget->setParent(nullptr);
        return;
    }
    if (!Form->Widget()->layout()) {
        auto* l = new QVBoxLayout(Form->Widget());
        l->setContentsMargins(0, 0, 0, 0);
    }
    Form->Widget()->layout()->addWidget(FWidget);
    TActionList* windowActions = Form->EditWindow() ? Form->EditWindow()->WindowActions() : nullptr;
    if (!windowActions) return;
    DockableItem->SetAction(windowActions->FindAction(QStringLiteral("DockableCmd")));
    ViewEditorMenuItem->SetAction(windowActions->FindAction(QStringLiteral("ViewEditorCmd")));
    StayOnTopItem->SetAction(windowActions->FindAction(QStringLiteral("StayOnTopCmd")));
}

void TPasModExpFrame::addItems(QTreeWidgetItem* Parent, const IPtr<IGraphLocation>& Location, int Depth)
{
    // The root has depth 0, so items down to depth 64 are made and one at 65 is skipped together
    // with its children.
    if (!Location || Depth > kMaxTreeDepth) return;
    auto* it = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Explorer);
    it->setText(0, Location->GetText());
    // The raw address in the item and the counted reference in FLocations belong together: the
    // second keeps the first valid while the item exists.
    it->setData(0, kLocationRole, QVariant::fromValue(quintptr(Location.get())));
    // The editable flag is needed for editItem to open an editor at all.
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    FLocations.insert(it, Location);
    const int n = Location->GetChildCount();
    for (int i = 0; i < n; ++i) addItems(it, Location->GetChild(i), Depth + 1);
}

// Rebuilds the tree from the model and returns to the focused location if it is still there.
// FFilling keeps currentChanged from clearing FFocused when the old items go.
void TPasModExpFrame::Refresh()
{
    FFilling = true;
    const IPtr<IGraphLocation> focused = FFocused;
    Explorer->clear();
    FLocations.clear();
    if (FModel) {
        // The model's refresh may run on the parse thread: read under its lock.
        auto sync = Supports<IOTAStructureUpdateSynchronizer>(FModel);
        // Not every model offers the synchronizer; one without it is read unlocked. The catch
        // block releases the lock and ends the fill before passing the exception on.
        if (sync) sync->Lock();
        try {
            addItems(nullptr, FModel->GetRoot(), 0);
        } catch (...) {
            if (sync) sync->UnLock();
            FFilling = false;
            throw;
        }
        if (sync) sync->UnLock();
        Explorer->expandToDepth(1);
    }
    FFilling = false;
    // Runs with FFilling already off, so selecting the item reports the location through
    // OnLocation again. This works if the model returns the same location object as before.
    if (QTreeWidgetItem* again = ItemOf(focused)) Explorer->setCurrentItem(again);
    else FFocused = {};
}

// Compares object identity, not text, by a walk over all shown locations. A new object for the
// same node is therefore not found.
QTreeWidgetItem* TPasModExpFrame::ItemOf(const IPtr<IGraphLocation>& Location) const
{
    if (!Location) return nullptr;
    for (auto it = FLocations.cbegin(); it != FLocations.cend(); ++it)
        if (it.value().get() == Location.get()) return it.key();
    return nullptr;
}

IPtr<IGraphLocation> TPasModExpFrame::LocationOf(QTreeWidgetItem* Item) const { return FLocations.value(Item); }

// When the selection is lost FFocused becomes empty, but OnLocation is not called for that.
void TPasModExpFrame::currentChanged(QTreeWidgetItem* Item)
{
    if (FFilling) return;
    FFocused = LocationOf(Item);
    if (OnLocation && FFocused) OnLocation(FFocused, FModel);
}

void TPasModExpFrame::FocusNode(const IPtr<IGraphLocation>& Location)
{
    if (QTreeWidgetItem* it = ItemOf(Location)) {
        // The selection is made silently, so FFocused has to be set by hand and OnLocation is not
        // called. A location that is not in the tree changes nothing.
        FFilling = true;
        Explorer->setCurrentItem(it);
        Explorer->scrollToItem(it);
        FFilling = false;
        FFocused = Location;
    }
}

void TPasModExpFrame::NewModel(const QString& Name, const IPtr<IGraphModel>& Model)
{
    FWidget->setWindowTitle(Name);
    // A refresh with the same model keeps the focus; a location of another model would mean
    // nothing here.
    if (Model.get() != FModel.get()) FFocused = {};
    FModel = Model;
    Refresh();
}

void TPasModExpFrame::Disable()
{
    Explorer->setEnabled(false);
    // The update handlers of the New and Rename actions read this flag, so they are switched off
    // along with the tree.
    Disabled = true;
}

void TPasModExpFrame::Enable()
{
    Explorer->setEnabled(true);
    Disabled = false;
}

void TPasModExpFrame::ExplorerKeyPressed(int Key, const QString& Text)
{
    if (Key == Qt::Key_Escape) {
        // Escape closes a floating form, while a docked one stays open and just loses its search
        // text.
        if (FParent && !FParent->Docked) FParent->Close();
        ClearSearch();
        return;
    }
    if (Text.isEmpty() || !Text.at(0).isPrint()) return;
    // Incremental search: the first shown node whose text starts with what was typed.
    const QString wanted = FSearch + Text;
    for (auto it = FLocations.cbegin(); it != FLocations.cend(); ++it) {
        if (!it.key()->text(0).startsWith(wanted, Qt::CaseInsensitive)) continue;
        // The search text grows on a match alone: with "Ge" typed, an "x" that fits no node leaves
        // it at "Ge", and the next key is tried from there.
        FSearch = wanted;
        Explorer->setCurrentItem(it.key());
        return;
    }
}

void TPasModExpFrame::ExplorerActionPerformed()
{
    if (OnAction) OnAction();
}

void TPasModExpFrame::BeforeCompile()
{
    if (!FEditing) return;
    // The flag falls before the editor closes, so a change reported during the closing is not
    // written to the model.
    FEditing = false;
    if (QTreeWidgetItem* it = Explorer->currentItem()) Explorer->closePersistentEditor(it);
}

void TPasModExpFrame::BeginEdit()
{
    QTreeWidgetItem* it = ItemOf(FFocused);
    if (!it) return;
    // Set before the editor opens, so that the key filter leaves typed keys to it from the start.
    FEditing = true;
    Explorer->editItem(it);
}

// Writes the edited text to the model. Empty or unchanged text is dropped, as is any edit on a
// model that cannot be written.
void TPasModExpFrame::CommitEdit(const QString& Text)
{
    FEditing = false;
    auto writable = Supports<IWritableGraphModel>(FModel);
    if (!writable || !FFocused) return;
    const QString old = FFocused->GetText();
    if (Text.isEmpty() || Text == old) return;
    writable->Put(FFocused, MakeStringObject(Text));
}

void TPasModExpFrame::NewActionUpdate()
{
    auto explorer = Supports<IModuleExplorer>(FModel);
    NewAction->SetEnabled(!Disabled && explorer && explorer->CanNew(FFocused));
}

void TPasModExpFrame::NewActionExecute()
{
    auto explorer = Supports<IModuleExplorer>(FModel);
    if (!explorer) return;
    // The order matters: Refresh creates the tree item for the new location, FocusNode makes it
    // the current one, and BeginEdit then opens the editor on FFocused.
    IPtr<IGraphLocation> made = explorer->RequestNew(FFocused);
    if (!made) return;
    Refresh();
    FocusNode(made);
    BeginEdit();
}

void TPasModExpFrame::RenameActionUpdate()
{
    auto writable = Supports<IWritableGraphModel>(FModel);
    // An open edit blocks a second rename; the null check must come before CanModify is asked.
    RenameAction->SetEnabled(!Disabled && writable && !FEditing && writable->CanModify(FFocused));
}

void TPasModExpFrame::RenameActionExecute()
{
    auto writable = Supports<IWritableGraphModel>(FModel);
    if (writable && writable->CanModify(FFocused)) BeginEdit();
}

} // namespace ModExplorerForm
