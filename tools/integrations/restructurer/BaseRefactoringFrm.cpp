// The refactoring windows' common base (see BaseRefactoringFrm.h).
#include "restructurer/BaseRefactoringFrm.h"
#include "RestructurerLog.h"

#include "hostdesign/ToolsAPI.h"
#include "loom/QtMenus.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>

namespace {

// Draws a node's text in its three parts, the highlight in bold.
class THighlightDelegate : public QStyledItemDelegate {
public:
    // The form is borrowed and has to outlive the delegate. The view owns the delegate, and the
    // form's destructor deletes the view before anything else of the tree goes.
    THighlightDelegate(TBaseRefactoringForm* Form, QObject* Parent) : QStyledItemDelegate(Parent), FForm(Form) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const TBaseRefactoringForm::TTextParts parts = FForm->TextParts(TBaseVirtualTree::NodeOf(Index));
        // Without a highlight the standard drawing does the whole job, including eliding and the
        // like.
        if (parts.Bold.isEmpty()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem opt = Option;
        initStyleOption(&opt, Index);
        // With the text emptied, the style draws the background, selection and icon only; the
        // three parts are then painted on top. Left in, the text would be drawn twice.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, opt.widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        QFont bold = opt.font;
        bold.setBold(true);
        Painter->save();
        Painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Each part starts where the one before ended. If Before is 30 pixels wide and Bold 20,
        // the parts start at left, left + 30 and left + 50.
        int x = text.left();
        const std::pair<QFont, QString> runs[] = {
            {opt.font, parts.Before}, {bold, parts.Bold}, {opt.font, parts.After}};
        for (const auto& [font, part] : runs) {
            Painter->setFont(font);
            Painter->drawText(QRect(x, text.top(), text.right() - x, text.height()), Qt::AlignVCenter | Qt::AlignLeft,
                              part);
            x += QFontMetrics(font).horizontalAdvance(part);
        }
        Painter->restore();
    }

    // The base class measures the text in the normal font, so the extra width of the bold part is
    // added. A highlight 36 pixels wide in normal and 40 in bold widens the hint by 4; without
    // that the end of the row could be cut off.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        const TBaseRefactoringForm::TTextParts parts = FForm->TextParts(TBaseVirtualTree::NodeOf(Index));
        if (!parts.Bold.isEmpty()) {
            QFont bold = Option.font;
            bold.setBold(true);
            size.rwidth() += QFontMetrics(bold).horizontalAdvance(parts.Bold)
                             - QFontMetrics(Option.font).horizontalAdvance(parts.Bold);
        }
        return size;
    }

private:
    TBaseRefactoringForm* FForm;
};

// What a call answers, or the empty value when it fails (the tree asks
// while it paints).
template <class T, class F>
T quietly(F&& Call)
{
    T value{};
    try {
        // A call may fill value and still fail, so a fresh T is returned rather than whatever was
        // left in it.
        if (Call(value) < 0) return T{};
    } catch (...) {
        return T{};
    }
    return value;
}

// The tree's own node images: 0 a search or refactoring, 1 a file, 2 a
// line of a file.
void fillTreeImages(TImageList* Images)
{
    auto picture = [](auto&& Draw) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Draw(p);
        return QIcon(QPixmap::fromImage(image));
    };
    // The order of these three Add calls fixes the indexes 0, 1 and 2 that the engine's nodes
    // answer with; a new picture belongs at the end.
    Images->Add(picture([](QPainter& p) { // a magnifier
        p.setPen(QPen(QColor(0x20, 0x40, 0x90), 2));
        p.setBrush(QColor(0xd0, 0xe4, 0xff));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(QColor(0x60, 0x40, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
    }));
    Images->Add(picture([](QPainter& p) { // a page with a folded corner
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(3, 1), QPointF(10, 1), QPointF(13, 4), QPointF(13, 15), QPointF(3, 15)}));
        p.drawLine(QPointF(10, 1), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(13, 4));
    }));
    Images->Add(picture([](QPainter& p) { // an arrow to a line
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x80, 0x30));
        p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(9, 8), QPointF(3, 12)}));
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
        p.drawLine(QPointF(10, 8), QPointF(15, 8));
    }));
}

} // namespace

// ---- result lines ----------------------------------------------------------------------------

TFileEntryLine::TFileEntryLine(const IPtr<IRefactoringFileNode>& Line, const QString& FileName)
    : FLine(Line), FFileName(FileName)
{
    // The line buffer list gets this object's bare address, so the object must stay where it is
    // and take itself out again when it goes.
    LineBufferList()->AddLine(this, FileName);
}

// Without this the list would keep the address of a destroyed line.
TFileEntryLine::~TFileEntryLine() { LineBufferList()->RemoveLine(this); }

// Knows the two interfaces named here and answers both with the same pointer; for others Obj is
// set to null. No count is taken here: a line lives as long as the shared pointer in its tree
// node's slots.
HResult TFileEntryLine::QueryInterface(const TGUID& IID, void** Obj)
{
    if (IID == IFileEntryLine::IID || IID == IInterface::IID) {
        *Obj = static_cast<IFileEntryLine*>(this);
        return S_OK;
    }
    *Obj = nullptr;
    return E_NOINTERFACE;
}

// Asks the engine's node on each call instead of keeping a number. A failure gives 0, which
// OpenResult takes as having no position.
int TFileEntryLine::GetLine()
{
    return quietly<int>([&](int& v) { return FLine->Line(v); });
}

int TFileEntryLine::GetColumn()
{
    return quietly<int>([&](int& v) { return FLine->Column(v); });
}

// ---- the window ------------------------------------------------------------------------------

TBaseRefactoringForm::TBaseRefactoringForm(TComponent* Owner, const QString& DeskSection, const QString& Caption)
    : TDockableToolbarForm(Owner, DeskSection)
{
    SetCaption(Caption);
    Actions = new TActionList(this);
    PopupMenu1 = new TPopupMenu(this);
    tlbrMain = new QToolBar(Widget());
    tlbrMain->setObjectName(QStringLiteral("tlbrMain"));
    tlbrMain->setIconSize(QSize(24, 24));
    lblStatus = new QLabel(tlbrMain);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    FStatusAction = tlbrMain->addWidget(lblStatus); // after the buttons
    Widget()->layout()->addWidget(tlbrMain);

    // The tree is the model and holds the nodes, while FView only displays it. Text, hints and
    // images are fetched through these callbacks when needed, and OnFreeNode is where a node's
    // engine objects are released.
    FTree = new TBaseVirtualTree(this);
    FTree->setObjectName(QStringLiteral("refactoringTree"));
    FTree->OnGetText = [this](PVirtualNode n) { return NodeText(n); };
    FTree->OnGetHint = [this](PVirtualNode n) { return NodeHint(n); };
    FTree->OnFreeNode = [this](PVirtualNode n) { freeNode(n); };
    imglstRefactoringTree = new TImageList(this);
    imglstRefactoringTree->SetName(QStringLiteral("imglstRefactoringTree"));
    fillTreeImages(imglstRefactoringTree);
    FTree->OnGetImage = [this](PVirtualNode n) { return imglstRefactoringTree->Image(NodeImage(n)); };
    FView = new QTreeView(Widget());
    FView->setObjectName(QStringLiteral("refactoringTree"));
    FView->setAccessibleName(QStringLiteral("Refactoring Tree"));
    FView->setModel(FTree);
    FView->setHeaderHidden(true);
    FView->header()->setSectionsMovable(true);
    FView->setItemDelegate(new THighlightDelegate(this, FView));
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(FView, &QTreeView::doubleClicked, this, [this](const QModelIndex&) { OpenResult(); });
    // setModel has created this selection model, so the connection can only be made after it. The
    // handler carries the view's current row into the tree's focused node, which is what
    // OpenResult reads.
    QObject::connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        FTree->SetFocusedNode(TBaseVirtualTree::NodeOf(i));
        updateActions();
    });
    kx::onEnterKey(FView, [this] { OpenResult(); });
    // A right click selects the node under the mouse and opens the popup.
    FPopup = new QMenu(FView);
    FPopup->setObjectName(QStringLiteral("PopupMenu1"));
    auto* binder = new kx::QtMenuBinder(PopupMenu1, FPopup);
    QObject::connect(FView, &QTreeView::customContextMenuRequested, this, [this, binder](const QPoint& At) {
        // A click on empty space finds no node and leaves the selection as it was.
        if (const PVirtualNode n = TBaseVirtualTree::NodeOf(FView->indexAt(At))) SelectNode(n);
        // The commands are refreshed before the menu is rebuilt, so it opens with their present
        // state.
        updateActions();
        binder->Rebuild(); // the items the window added since
        FPopup->popup(FView->viewport()->mapToGlobal(At));
    });
    Widget()->layout()->addWidget(FView);
    lblStatus->clear();
}

TBaseRefactoringForm::~TBaseRefactoringForm()
{
    // The registrations go first, so the host's menus and field table no longer lead to a window
    // that is being taken apart.
    FRegistrations.reset();
    FExtension.reset();
    // The view first, then the nodes (each tells its engine node).
    delete FView.data();
    // Clearing here, in the destructor's body, lets the OnFreeNode callback still reach this form
    // and its members.
    FTree->Clear();
}

void TBaseRefactoringForm::addExtension(const IPtr<IInterface>& Face, const QString& Name)
{
    FExtension = kx::addExtension(Face, Name);
}

// Builds one command and puts it in the action list and the popup menu, and on the toolbar if
// asked. An empty Execute or Enabled is simply not hooked up, so such an action keeps the enabled
// state it is given.
TAction* TBaseRefactoringForm::makeAction(const QString& Name, const QString& Caption, const QString& Hint,
                                          TShortCut Key, std::function<void()> Execute, std::function<bool()> Enabled,
                                          bool OnToolBar)
{
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->SetHint(Hint);
    a->SetShortCut(Key);
    if (Execute) a->OnExecute = [Execute](TComponent*) { Execute(); };
    if (Enabled) a->OnUpdate = [a, Enabled](TComponent*) { a->SetEnabled(Enabled()); };
    Actions->AddAction(a);
    auto* item = new TMenuItem(this);
    item->SetAction(a);
    PopupMenu1->Items()->Add(item);
    if (OnToolBar) {
        auto* q = new QAction(Caption, tlbrMain);
        // Inserting before the status label's action keeps the label behind the buttons.
        tlbrMain->insertAction(FStatusAction, q);
        q->setToolTip(Hint);
        q->setObjectName(Name);
        // The toolbar owns the button and may be gone before the action, hence the guarded pointer
        // in the change handler.
        auto sync = [q = QPointer<QAction>(q), a] {
            if (q) q->setEnabled(a->Enabled());
        };
        a->AddChangeHandler(sync);
        // The handler runs on changes only, so the button's first state has to be copied by hand.
        sync();
        QObject::connect(q, &QAction::triggered, this, [a] {
            // The enabled state may date from the last refresh, so it is asked for again just
            // before the command runs.
            a->Update();
            a->Execute();
        });
    }
    return a;
}

// The line and the two window commands are appended at the end of the popup, so this is to be
// called after the window has made its own actions.
void TBaseRefactoringForm::addWindowCommands()
{
    auto* line = new TMenuItem(this);
    line->SetCaption(QStringLiteral("-"));
    PopupMenu1->Items()->Add(line);
    for (TAction* a : {StayOnTopCmd(), DockableCmd()}) {
        auto* item = new TMenuItem(this);
        item->SetName(a->Name() + QStringLiteral("Item"));
        item->SetAction(a);
        PopupMenu1->Items()->Add(item);
    }
}

// The button has no handler and stays invisible; it can still be found on the toolbar by its
// object name.
void TBaseRefactoringForm::addHiddenToolButton(const QString& Name)
{
    auto* q = new QAction(tlbrMain);
    q->setObjectName(Name);
    q->setVisible(false);
    tlbrMain->insertAction(FStatusAction, q);
}

void TBaseRefactoringForm::updateActions()
{
    for (int i = 0; i < Actions->ActionCount(); ++i) Actions->Actions(i)->Update();
}

// Picks the place by what the View menu already contains: next to the tool palette item, else next
// to the project manager item, else in the tool windows submenu, which is made first if it is
// missing. The registrations are collected in FRegistrations, so destroying the window takes the
// entries out again.
void TBaseRefactoringForm::insertViewCommand(TAction* Command, TMenuItem* Item, TMenuItem* ToolWindowsItem,
                                             const QString& AfterName, TImageList* Images)
{
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    if (!nta) throw Exception(QStringLiteral("The host's menu services are not available"));
    if (Images) nta->AddImages(Images);
    auto has = [&](const QString& Name) { return nta->FindMenuItem(Name) != nullptr; };
    if (has(QStringLiteral("ViewToolPaletteItem"))) {
        FRegistrations << kx::addActionMenu(QStringLiteral("ViewToolPaletteItem"), Command, Item, true, false);
    } else if (has(QStringLiteral("ViewPrjMgrItem"))) {
        FRegistrations << kx::addActionMenu(QStringLiteral("ViewPrjMgrItem"), Command, Item, true, false);
    } else {
        if (!has(QStringLiteral("ViewToolWindowsItem")))
            FRegistrations << kx::addActionMenu(QStringLiteral("ViewDesktopsMenu"), nullptr, ToolWindowsItem, false,
                                                false);
        // Inside the submenu the entry follows AfterName when that item exists. Otherwise it goes
        // in as a child of the submenu, which is why the submenu has to be there by now.
        if (has(AfterName)) FRegistrations << kx::addActionMenu(AfterName, Command, Item, true, false);
        else FRegistrations << kx::addActionMenu(QStringLiteral("ViewToolWindowsItem"), Command, Item, true, true);
    }
}

// Takes charge of Form on failure: it is deleted, which also undoes the registrations already
// made, and the exception goes on. A caller must not use Form after that. Field is registered by
// address and has to stay valid as long as the registration does.
void TBaseRefactoringForm::installWindow(TBaseRefactoringForm* Form, TAction* Command, TMenuItem* Item,
                                         TMenuItem* ToolWindowsItem, const QString& AfterName, TImageList* Images,
                                         const QString& FieldName, void* Field)
{
    try {
        Form->insertViewCommand(Command, Item, ToolWindowsItem, AfterName, Images);
        Form->FRegistrations << kx::addFieldAddress(FieldName, Field);
    } catch (...) {
        delete Form;
        throw;
    }
}

TRefactoringNodeSlots* TBaseRefactoringForm::Slots(PVirtualNode Node) const
{
    return Node ? FTree->GetNodeData<TRefactoringNodeSlots>(Node) : nullptr;
}

PVirtualNode TBaseRefactoringForm::TreeNodeOf(const IPtr<IRefactoringNode>& Node) const
{
    // Null also stands for a node that was not found, so callers that treat the two differently
    // must test the argument themselves, as AddChild does.
    if (!Node) return nullptr;
    void* p = nullptr;
    ToolsCheck(Node->TreeNode(p), "TreeNode");
    if (!p) return nullptr;
    // Only a node of this tree that still shows this engine node counts:
    // an engine that holds on to a freed node's place reaches nothing.
    for (PVirtualNode n = FTree->GetFirst(); n; n = FTree->GetNext(n))
        if (n == p) return Slots(n)->Node == Node ? n : nullptr;
    return nullptr;
}

QString TBaseRefactoringForm::NodeText(PVirtualNode Node) const
{
    const TRefactoringNodeSlots* s = Slots(Node);
    if (!s || !s->Node) return {};
    return quietly<QString>([&](QString& v) { return s->Node->Text(v); });
}

QString TBaseRefactoringForm::NodeHint(PVirtualNode Node) const
{
    const TRefactoringNodeSlots* s = Slots(Node);
    if (!s || !s->Node) return {};
    const QString hint = quietly<QString>([&](QString& v) { return s->Node->HintText(v); });
    // A node without a hint, or one that fails to give it, shows its text instead.
    return hint.isEmpty() ? NodeText(Node) : hint;
}

int TBaseRefactoringForm::NodeImage(PVirtualNode Node) const
{
    const TRefactoringNodeSlots* s = Slots(Node);
    // No engine node means -1, no picture. A node that fails when asked gives 0 instead, the first
    // picture.
    if (!s || !s->Node) return -1;
    return quietly<int>([&](int& v) { return s->Node->ImageIndex(v); });
}

// Splits the text at the highlight, with End exclusive. For "int Count = 0" with start 4 and end 9
// the parts are "int ", "Count" and " = 0". Without a highlight, or with start equal to end, the
// whole text stays in Before; that also covers both queries failing, as each then gives 0.
TBaseRefactoringForm::TTextParts TBaseRefactoringForm::TextParts(PVirtualNode Node) const
{
    TTextParts parts;
    parts.Before = NodeText(Node);
    const TRefactoringNodeSlots* s = Slots(Node);
    const auto highlight = s ? Supports<IRefactoringHighlight>(s->Node) : nullptr;
    if (!highlight) return parts;
    const int start = quietly<int>([&](int& v) { return highlight->HighlightStart(v); });
    const int end = quietly<int>([&](int& v) { return highlight->HighlightEnd(v); });
    if (start == end) return parts;
    const QString text = parts.Before;
    // The engine's numbers are not taken on trust. In the same 13-character text an end of 50 is
    // cut to the 9 characters left after position 4, and an end before the start gives an empty
    // Bold. The three parts joined always give the full text.
    const qsizetype from = qBound(qsizetype(0), qsizetype(start), text.size());
    const qsizetype count = qBound(qsizetype(0), qsizetype(end - start), text.size() - from);
    parts.Before = text.left(from);
    parts.Bold = text.mid(from, count);
    parts.After = text.mid(from + count);
    return parts;
}

// Fills the slots first and tells the engine node its place last. A throw halfway leaves a partly
// filled node, so the callers delete the tree node, and freeNode releases whatever had been set.
void TBaseRefactoringForm::initNode(PVirtualNode TreeNode, const IPtr<IRefactoringNode>& Child)
{
    TRefactoringNodeSlots* s = Slots(TreeNode);
    s->Node = Child;
    // A result line for a node that stands for a place in a file.
    if (const auto file = Supports<IRefactoringFileNode>(Child)) {
        QString name;
        ToolsCheck(file->FileName(name), "FileName");
        // Without a file name the node gets no result line, and opening it does nothing.
        if (!name.isEmpty()) s->Line = std::make_shared<TFileEntryLine>(file, name);
    }
    ToolsCheck(Child->SetTreeNode(TreeNode), "SetTreeNode");
}

// Runs through OnFreeNode for a node being deleted, filled or not. Each slot is emptied after its
// release, so a second run finds nothing to do.
void TBaseRefactoringForm::freeNode(PVirtualNode Node)
{
    TRefactoringNodeSlots* s = Slots(Node);
    if (!s) return;
    if (s->Node) {
        // Exceptions stop here because nodes are also freed from the form's destructor, where one
        // getting out would end the program, and because the remaining slots still have to be
        // released.
        try {
            s->Node->SetTreeNode(nullptr);
        } catch (...) {
            qCWarning(lcRestructurer) << "a refactoring tree node failed to let go of its tree node";
        }
        s->Node = nullptr;
    }
    // Only addRoot fills this slot, so a refactoring is closed when its root node is deleted.
    if (s->Refactoring) {
        try {
            s->Refactoring->Close();
        } catch (...) {
            qCWarning(lcRestructurer) << "a refactoring failed to close";
        }
        s->Refactoring = nullptr;
    }
    // Destroying the line also removes it from the line buffer list, unless someone else still
    // shares it.
    s->Line.reset();
}

PVirtualNode TBaseRefactoringForm::addRoot(const IPtr<IRefactoringNode>& Node, const IPtr<IRefactoring>& Refactoring)
{
    if (!Node) throw Exception(QStringLiteral("No node given"));
    PVirtualNode n = FTree->AddChild(nullptr);
    // Stored before initNode, so that if that throws, deleting the node also closes the
    // refactoring. The caller then has nothing left to close.
    Slots(n)->Refactoring = Refactoring;
    try {
        initNode(n, Node);
    } catch (...) {
        FTree->DeleteNode(n);
        throw;
    }
    return n;
}

void TBaseRefactoringForm::AddChild(const IPtr<IRefactoringNode>& Parent, const IPtr<IRefactoringNode>& Child)
{
    if (!Child) throw Exception(QStringLiteral("No node given"));
    // A null Parent means a node at the top level. A parent that was given but is not found is an
    // error, raised before a tree node is made.
    PVirtualNode parent = TreeNodeOf(Parent);
    if (Parent && !parent) throw Exception(QStringLiteral("The parent node is not in the tree"));
    PVirtualNode n = FTree->AddChild(parent);
    try {
        initNode(n, Child);
    } catch (...) {
        FTree->DeleteNode(n);
        throw;
    }
    // The first child of a parent that is itself an only child (or a root)
    // shows at once.
    if (parent && FTree->ChildCount(parent) == 1) {
        // Under a root R the first child A expands R, and A's own first child expands A, as A is
        // R's only child. Once R also has B, B's first child leaves B closed. Later children do
        // not expand the parent again, so one the user has collapsed stays so.
        const PVirtualNode grand = FTree->NodeParent(parent);
        if (!grand || FTree->ChildCount(grand) == 1) {
            // The tree and the view each keep an expanded state, so both are set.
            FTree->SetExpanded(parent, true);
            if (FView) FView->setExpanded(FTree->IndexOf(parent), true);
        }
    }
    FTree->InvalidateNode(n);
}

void TBaseRefactoringForm::InsertChild(const IPtr<IRefactoringNode>& Reference, const IPtr<IRefactoringNode>& Child,
                                       int Position)
{
    if (!Child) throw Exception(QStringLiteral("No node given"));
    // Checked before the cast below, where 0 to 3 become the attach modes with the values 1 to 4.
    if (Position < 0 || Position > 3) throw Exception(QStringLiteral("Invalid position %1").arg(Position));
    PVirtualNode reference = TreeNodeOf(Reference);
    if (Reference && !reference) throw Exception(QStringLiteral("The reference node is not in the tree"));
    PVirtualNode n = FTree->InsertNode(reference, TVTNodeAttachMode(Position + 1));
    // A null result means that no node was made, so there is nothing to delete here, unlike in the
    // failure case below.
    if (!n) throw Exception(QStringLiteral("A node cannot be inserted there"));
    try {
        initNode(n, Child);
    } catch (...) {
        FTree->DeleteNode(n);
        throw;
    }
}

// A node that is not in this tree is ignored without an error, where AddChild would throw for its
// parent.
void TBaseRefactoringForm::RemoveChild(const IPtr<IRefactoringNode>& Node)
{
    if (PVirtualNode n = TreeNodeOf(Node)) FTree->DeleteNode(n);
}

void TBaseRefactoringForm::ClearChildren(const IPtr<IRefactoringNode>& Node)
{
    // Null empties the whole tree, roots and refactorings included. A node that is given but not
    // found clears nothing.
    if (!Node) {
        FTree->Clear();
        return;
    }
    if (PVirtualNode n = TreeNodeOf(Node)) FTree->DeleteChildren(n);
}

// Calls may be nested: only the outermost pair stops and resumes painting, so two BeginUpdate
// calls need two EndUpdate calls before the view repaints.
void TBaseRefactoringForm::BeginUpdate()
{
    if (FUpdateDepth++ == 0 && FView) FView->setUpdatesEnabled(false);
}

void TBaseRefactoringForm::EndUpdate()
{
    // A surplus call is ignored; a negative depth would make the next BeginUpdate miss the zero it
    // looks for.
    if (FUpdateDepth == 0) return;
    if (--FUpdateDepth == 0 && FView) FView->setUpdatesEnabled(true);
}

void TBaseRefactoringForm::ExpandNode(const IPtr<IRefactoringNode>& Node)
{
    if (PVirtualNode n = TreeNodeOf(Node)) {
        FTree->SetExpanded(n, true);
        if (FView) FView->setExpanded(FTree->IndexOf(n), true);
    }
}

void TBaseRefactoringForm::StatusMessage(const QString& Text) { lblStatus->setText(QStringLiteral("  ") + Text); }

// Gives the label's text as shown, so after StatusMessage("Done") it is "  Done" with the two
// blanks in front.
QString TBaseRefactoringForm::Status() const { return lblStatus->text(); }

// Makes Node the only selected and the focused one, in the tree and in the view; null clears both.
// A change of the view's current index also runs the handler connected in the constructor, which
// updates the actions.
void TBaseRefactoringForm::SelectNode(PVirtualNode Node)
{
    FTree->ClearSelection();
    if (!Node) {
        FTree->SetFocusedNode(nullptr);
        if (FView) FView->setCurrentIndex(QModelIndex());
        return;
    }
    FTree->SetSelected(Node, true);
    FTree->SetFocusedNode(Node);
    FTree->ScrollIntoView(Node, false);
    if (FView) {
        const QModelIndex index = FTree->IndexOf(Node);
        FView->setCurrentIndex(index);
        FView->scrollTo(index);
        // The keyboard focus moves to the tree as well, so Enter then opens the selected result.
        FView->setFocus();
    }
}

// A root gives itself and null gives null.
PVirtualNode TBaseRefactoringForm::rootOf(PVirtualNode Node) const
{
    while (Node && FTree->NodeParent(Node)) Node = FTree->NodeParent(Node);
    return Node;
}

// Finds the node to select once Node is gone, so it has to be asked before the deletion. Among the
// siblings A, B and C, B gives C and C gives B; an only child gives null. For a root the parent is
// null, and the search runs over the top level.
PVirtualNode TBaseRefactoringForm::neighbourOf(PVirtualNode Node) const
{
    if (!Node) return nullptr;
    if (PVirtualNode next = FTree->GetNextSibling(Node)) return next;
    const PVirtualNode parent = FTree->NodeParent(Node);
    PVirtualNode previous = nullptr;
    for (PVirtualNode n = FTree->GetFirstChild(parent); n && n != Node; n = FTree->GetNextSibling(n)) previous = n;
    return previous;
}

void TBaseRefactoringForm::OpenResult()
{
    const TRefactoringNodeSlots* s = Slots(FTree->FocusedNode());
    // Covers no focused node as well as a node without a place in a file, such as a heading.
    if (!s || !s->Line) return;
    TFileEntryLine* line = s->Line.get();
    // With a file entry attached to the line, the position comes from its TrackPos; without one,
    // it is the line and column the engine's node reports.
    const QPair<int, int> place =
        line->GetFileEntry() ? line->GetFileEntry()->TrackPos(line) : qMakePair(line->GetLine(), line->GetColumn());
    // Lines count from 1, so anything lower means that the position is unknown, and the file is
    // opened at its first line.
    if (place.first < 1) ShowInEditor(line->FileName(), 1);
    else ShowError(line->FileName(), place.first, place.second, QString());
}
