// The "Templates" tool window (see TemplateViewForm.h).
#include "snippetmanager/TemplateViewForm.h"

#include "snippetmanager/CodeTemp.h"
#include "snippetmanager/CodeTemplateCmds.h"
#include "snippetmanager/IDETemplate.h"

#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QToolBar>
#include <QTreeView>

namespace TemplateViewForm {

namespace {

// Asks the host anew on each call and may return null, so callers test the result before using it.
IPtr<IOTACodeTemplateServices> services() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }

// For display and for matching node names only; LanguageArray keeps the language as the templates
// give it, so "C" stays "C" there.
QString displayLanguage(const QString& Language)
{
    return Language == QLatin1String("C") ? QStringLiteral("C/C++") : Language;
}

// The service holds this object; it reaches the window while the window lives.
class TViewNotifier : public TInterfacedObject, public IOTATemplateChangeNotifier {
public:
    KX_INTERFACES(IOTATemplateChangeNotifier)
    explicit TViewNotifier(TTemplateView* View) : FView(View) {}
    // Forwards the service's call to the window, or does nothing once the window has gone.
    void ChangeNotification(TOTATemplateNotificationType Kind, const IPtr<IOTACodeTemplate>& Template) override
    {
        if (FView) FView->ChangeNotification(Kind, Template);
    }
    // A guarded pointer, because the service may keep this object longer than the window lives.
    // The window's destructor also clears it by hand.
    QPointer<TTemplateView> FView;
};

} // namespace

// Returns the template's position plus one, so the first template gives 1 and zero stays free for
// a node without a value. Templates are compared by identity, searching from the end. Null input
// or an unlisted template gives -1; callers test for a value above zero.
int TemplateNodeValue(const IPtr<IOTACodeTemplateServices>& Services, const IPtr<IOTACodeTemplate>& Template)
{
    if (!Services || !Template) return -1;
    for (int i = Services->GetCodeObjectCount() - 1; i >= 0; --i)
        if (Services->GetCodeObjects(i).get() == Template.get()) return i + 1;
    return -1;
}

// ---- the view's model -------------------------------------------------------------------------------

TTemplateSortModel::TTemplateSortModel(TCompare Compare, QObject* Parent)
    : QSortFilterProxyModel(Parent), FCompare(std::move(Compare))
{
    setDynamicSortFilter(true);
}

// A row is shown when its node is marked Visible. The proxy hides the children of a rejected row
// too, so hiding a language node takes its templates with it.
bool TTemplateSortModel::filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const
{
    const QModelIndex i = sourceModel()->index(SourceRow, 0, SourceParent);
    const PVirtualNode n = TBaseVirtualTree::NodeOf(i);
    return n && n->Visible;
}

bool TTemplateSortModel::lessThan(const QModelIndex& Left, const QModelIndex& Right) const
{
    // The compare function returns a three-way result; zero means equal and must give false in
    // both directions for the sort to be consistent.
    return FCompare(TBaseVirtualTree::NodeOf(Left), TBaseVirtualTree::NodeOf(Right), Left.column()) < 0;
}

// With two columns, clicking column 1 while column 0 sorts gives column 1 ascending, a second
// click on it makes it descending, and a click on column 0 starts ascending again. An index
// outside the columns ends the sorting.
void THeaderSort::Click(int Clicked, int ColumnCount)
{
    if (Clicked < 0 || Clicked >= ColumnCount) {
        Column = -1;
    } else if (Clicked == Column) {
        Direction = Direction == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        Column = Clicked;
        Direction = Qt::AscendingOrder;
    }
}

void THeaderSort::Apply(TTemplateSortModel* Model, QTreeView* View) const
{
    // Makes the proxy run its filter again, so changes to the nodes' Visible marks show up before
    // the sort.
    Model->invalidate();
    // With Column at -1 the proxy goes back to the order of the source tree.
    Model->sort(Column, Direction);
    View->header()->setSortIndicator(Column, Direction);
}

// ---- the window -------------------------------------------------------------------------------------

TTemplateView::TTemplateView(TComponent* Owner) : TDockableToolbarForm(Owner, sTemplateViewSection)
{
    SetName(QStringLiteral("TemplateView"));
    SetCaption(sTemplatesCaption);
    HelpContext = HelpContextId;
    FNotifier = IPtr<IOTATemplateChangeNotifier>(new TViewNotifier(this));

    // Must exist before the first makeAction call, which puts each action into this list.
    FActions = new TActionList(this);
    NewTemplateCmd = makeAction(
        QStringLiteral("NewTemplateCmd"), QStringLiteral("New"), QStringLiteral("New Code Template"), 0,
        [this](TComponent*) { NewTemplateExecute(); }, nullptr);
    RemoveTemplateCmd = makeAction(
        QStringLiteral("RemoveTemplateCmd"), QStringLiteral("Remove"), QStringLiteral("Remove Code Template"), 1,
        [this](TComponent*) { RemoveTemplateExecute(); },
        [this](TComponent*) { RemoveTemplateCmd->SetEnabled(FocusedTemplateNode() != nullptr); });
    EditTemplateCmd = makeAction(
        QStringLiteral("EditTemplateCmd"), QStringLiteral("Edit"), QStringLiteral("Edit code template"), 2,
        [this](TComponent*) { EditTemplateExecute(); },
        [this](TComponent*) { EditTemplateCmd->SetEnabled(FocusedTemplateNode() != nullptr); });
    PersonalityFilterCmd = makeAction(
        QStringLiteral("PersonalityFilterCmd"), QStringLiteral("Filter"),
        QStringLiteral("Filter code templates by language"), 3,
        [this](TComponent*) {
            // The command flips its own check first, because PersonalityFilter reads it to choose
            // between showing all languages and showing one.
            PersonalityFilterCmd->SetChecked(!PersonalityFilterCmd->Checked());
            PersonalityFilter();
        },
        nullptr);
    PersonalityFilterCmd->SetChecked(true);
    InsertCodeCmd = makeAction(
        QStringLiteral("InsertCodeCmd"), QStringLiteral("Execute"),
        QStringLiteral("Insert code template into the code editor"), 4, [this](TComponent*) { InsertCodeExecute(); },
        [this](TComponent*) {
            // Needs a focused template, an open source editor and a view that EditorViewChanged
            // found to be source code.
            InsertCodeCmd->SetEnabled(FocusedTemplateNode() && kx::currentSourceEditor() && FValidView);
        });

    PopupMenu = new TPopupMenu(this);
    for (TAction* a : {NewTemplateCmd, RemoveTemplateCmd, EditTemplateCmd, InsertCodeCmd, PersonalityFilterCmd}) {
        auto* item = new TMenuItem(this);
        item->SetAction(a);
        PopupMenu->Items()->Add(item);
    }

    // The tool bar: New, Remove, Edit, Execute, a separator and Filter.
    FToolBar = new QToolBar(Widget());
    auto addButton = [this](TAction* a) {
        QAction* q = FToolBar->addAction(a->Caption());
        q->setToolTip(a->Hint());
        q->setObjectName(a->Name());
        q->setCheckable(a == PersonalityFilterCmd);
        // Copies the command's state to its button. The action can outlive the button, so the
        // button is held by a guarded pointer that turns null when it is deleted.
        auto sync = [q = QPointer<QAction>(q), a] {
            if (!q) return; // the tool bar went with the main window
            q->setEnabled(a->Enabled());
            q->setChecked(a->Checked());
        };
        a->AddChangeHandler(sync);
        // Called once by hand for the starting state, since the handler otherwise waits for a
        // change.
        sync();
        // Update runs first so that the command's state fits the present focus and editor. For the
        // Filter button, Qt has already flipped the button's check by now; the command flips its
        // own, and sync brings the two together.
        QObject::connect(q, &QAction::triggered, this, [a] {
            a->Update();
            a->Execute();
        });
    };
    addButton(NewTemplateCmd);
    addButton(RemoveTemplateCmd);
    addButton(EditTemplateCmd);
    addButton(InsertCodeCmd);
    FToolBar->addSeparator();
    addButton(PersonalityFilterCmd);
    Widget()->layout()->addWidget(FToolBar);

    // The tree: a virtual tree under a sorting view of its visible nodes.
    FTree = new TBaseVirtualTree(this);
    FTree->setObjectName(QStringLiteral("CodeList"));
    // Nodes store just a number; the text is looked up each time a cell is drawn, so a changed
    // description needs no copy in the tree.
    FTree->OnGetCellText = [this](PVirtualNode n, int column) { return CellText(n, column); };
    // The hint of a template is its code; a language node has no template and gets an empty hint.
    FTree->OnGetHint = [this](PVirtualNode n) {
        const auto t = TemplateOf(n);
        return t ? t->GetCode() : QString();
    };
    // Stands between tree and view, so an index from the view must go through mapToSource before
    // it can be turned into a node.
    FSortModel = new TTemplateSortModel(
        [this](PVirtualNode a, PVirtualNode b, int column) { return CompareNodes(a, b, column); }, this);
    FSortModel->setSourceModel(FTree);
    FView = new QTreeView(Widget());
    FView->setObjectName(QStringLiteral("CodeList"));
    FView->setAccessibleName(QStringLiteral("Templates Tree"));
    FView->setModel(FSortModel);
    FView->setRootIsDecorated(true);
    FView->setUniformRowHeights(true);
    FView->header()->setSectionsMovable(true);
    FView->header()->setSectionsClickable(true);
    FView->header()->setSortIndicatorShown(true);
    QObject::connect(FView->header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });
    // Works on the focused template, not on the index it is given, so on a language row
    // InsertCodeExecute finds no template and returns.
    QObject::connect(FView, &QTreeView::doubleClicked, this, [this](const QModelIndex&) {
        InsertCodeCmd->Update();
        InsertCodeCmd->Execute();
    });
    // The selection model belongs to the view's current model, so this connection has to come
    // after setModel; a later setModel would bring a new selection model without it.
    QObject::connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        FTree->SetFocusedNode(TBaseVirtualTree::NodeOf(FSortModel->mapToSource(i)));
        UpdateActions();
    });
    kx::onEnterKey(FView, [this] {
        InsertCodeCmd->Update();
        InsertCodeCmd->Execute();
    });
    Widget()->layout()->addWidget(FView);

    // Needs the tree, the sort model and the view, so it comes after all three are built. The
    // editor event is hooked up last, when its handler can rely on the whole window.
    InitDialog();
    FViewsChangedCookie = evEditorViewsChangedEvent().Add([this](int index) { EditorViewChanged(index); });
}

TTemplateView::~TTemplateView()
{
    // The tree's view goes first: nothing it sends reaches a window half gone.
    delete FView.data();
    RemoveEditorHook();
    // The guarded pointer turns null by itself only in the QObject base destructor, which runs
    // after this body. Clearing it here keeps a late notification from reaching a window that is
    // partly destroyed.
    if (auto* n = dynamic_cast<TViewNotifier*>(FNotifier.get())) n->FView = nullptr;
    if (const auto s = services(); s && CodeTemplateCmds::NotifierIndex() >= 0)
        s->RemoveNotifier(CodeTemplateCmds::NotifierIndex());
}

// Update may be null, as it is for New and Filter; their enabled state is then not tied to the
// focused node.
TAction* TTemplateView::makeAction(const QString& Name, const QString& Caption, const QString& Hint, int Image,
                                   TNotifyEvent Execute, TNotifyEvent Update)
{
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    a->SetHint(Hint);
    a->SetImageIndex(Image);
    a->OnExecute = std::move(Execute);
    a->OnUpdate = std::move(Update);
    a->SetActionList(FActions);
    return a;
}

// Takes sizes from the application's settings and then builds the first view. Without a settings
// file, the members and the window size stay as they were.
void TTemplateView::InitDialog()
{
    TRegistryIniFile* ini = AppIniFile();
    if (ini) {
        const QString section = QStringLiteral("Repository");
        TemplateColumnWidths[0] = ini->ReadInteger(section, QStringLiteral("CodeName"), 60);
        TemplateColumnWidths[1] = ini->ReadInteger(section, QStringLiteral("CodeDescription"), 185);
        TopPanelHeight = ini->ReadInteger(section, QStringLiteral("CodeTopPanelHeight"), 130);
        Widget()->resize(ini->ReadInteger(section, QStringLiteral("CodeTemplateWidth"), 440),
                         ini->ReadInteger(section, QStringLiteral("CodeTemplateHeight"), 430));
    }
    FTree->Header = {sObjectName, sObjectDescription};
    FView->setColumnWidth(0, TemplateColumnWidths[0]);
    const int rest = FView->viewport()->width() - FView->columnWidth(0) - FView->columnWidth(1);
    // Takes the larger of the stored width and what both columns leave free in the viewport. With
    // a viewport of 440 and columns now 60 and 100 wide, rest is 280, which beats a stored 185.
    FView->setColumnWidth(1, TemplateColumnWidths[1] < rest ? rest : TemplateColumnWidths[1]);
    FSort = THeaderSort();
    FView->setIconSize(QSize(qMax(20, LineHeight()), qMax(20, LineHeight())));
    RefreshTree();
}

// Filters before choosing a focus, because the filter decides which language nodes are visible and
// may itself bring back a remembered focus. Only if there is still none does the first visible
// language node get it.
void TTemplateView::FormShow()
{
    Filter(false);
    if (!FTree->FocusedNode() && !LanguageNodeArray.isEmpty()) {
        PVirtualNode first = nullptr;
        for (PVirtualNode n = FTree->GetFirst(); n; n = FTree->GetNextSibling(n))
            if (n->Visible) {
                first = n;
                break;
            }
        // When the filter hides every language, the first one is still selected, so the tree has a
        // focused node.
        if (!first) first = LanguageNodeArray.first();
        FTree->ClearSelection();
        FTree->SetSelected(first, true);
        FTree->SetFocusedNode(first);
    }
    UpdateActions();
}

// ---- nodes ----

int TTemplateView::NodeValue(PVirtualNode Node) const
{
    // A node's number tells what it is: above zero a template at position number minus one, below
    // zero a language at index minus number minus one, zero nothing. So 3 is template 2 and -1 is
    // language 0.
    if (!Node || !Node->Data.has_value()) return 0;
    const int* v = std::any_cast<int>(&Node->Data);
    return v ? *v : 0;
}

IPtr<IOTACodeTemplate> TTemplateView::TemplateOf(PVirtualNode Node) const
{
    const int value = NodeValue(Node);
    const auto s = services();
    // Language nodes, nodes without a value and numbers past the end of the service's list all
    // give an empty pointer, which callers must test for.
    if (value <= 0 || !s || value > s->GetCodeObjectCount()) return {};
    return s->GetCodeObjects(value - 1);
}

int TTemplateView::TemplateValue(const IPtr<IOTACodeTemplate>& Template) const
{
    return TemplateNodeValue(services(), Template);
}

// Finds the top node by its displayed name, ignoring case, and creates it if there is none. As "C"
// is displayed as "C/C++", languages with either name share one node.
PVirtualNode TTemplateView::GetLanguageNode(const QString& Language)
{
    const QString name = displayLanguage(Language);
    if (FTree->columnCount() > 0)
        for (PVirtualNode n = FTree->GetFirst(); n; n = FTree->GetNextSibling(n))
            if (CellText(n, 0).compare(name, Qt::CaseInsensitive) == 0) return n;
    // LanguageArray and the three node arrays below grow together and share one index, so each new
    // language must add to all four. The append comes before the number is taken from the size:
    // the first language gets -1, which CellText turns back into index 0.
    LanguageArray.append(Language);
    PVirtualNode node = FTree->AddChild(nullptr);
    *FTree->GetNodeData<int>(node) = -int(LanguageArray.size());
    LanguageNodeArray.append(node);
    LanguageTopNodeArray.append(nullptr);
    LanguageFocusedNodeArray.append(nullptr);
    return node;
}

PVirtualNode TTemplateView::FindTemplateNode(const IPtr<IOTACodeTemplate>& Template)
{
    const int value = TemplateValue(Template);
    if (value <= 0) return nullptr;
    // This creates the language node if it is missing, so even a search that finds nothing can add
    // a node to the tree.
    PVirtualNode language = GetLanguageNode(Template->GetLanguage());
    for (PVirtualNode n = FTree->GetFirstChild(language); n; n = FTree->GetNextSibling(n))
        if (NodeValue(n) == value) return n;
    return nullptr;
}

void TTemplateView::ChangeNotification(TOTATemplateNotificationType Kind, const IPtr<IOTACodeTemplate>& Template)
{
    if (!Template) return;
    switch (Kind) {
    case ntTemplateAdded: {
        const int value = TemplateValue(Template);
        // Ignores a template the service does not list and one that already has a node, so a
        // repeated notification makes no second entry.
        if (value <= 0 || FindTemplateNode(Template)) break;
        PVirtualNode node = FTree->AddChild(GetLanguageNode(Template->GetLanguage()));
        *FTree->GetNodeData<int>(node) = value;
        break;
    }
    case ntTemplateRemoved:
        // The node is found through the template's position in the service's list, so this works
        // only while the template is still listed there.
        if (PVirtualNode node = FindTemplateNode(Template)) FTree->DeleteNode(node);
        break;
    case ntTemplateReloaded:
        if (PVirtualNode node = FindTemplateNode(Template)) FTree->InvalidateNode(node);
        break;
    }
    // Reached for every kind, also after an ignored addition, so the view's filter, order and
    // expansion are brought up to date each time.
    RefreshTree();
}

QString TTemplateView::CellText(PVirtualNode Node, int Column) const
{
    const int value = NodeValue(Node);
    if (value < 0) {
        // Undoes the numbering of GetLanguageNode: -1 gives index 0 and -2 gives index 1. Language
        // rows have text in the first column only.
        const int i = -value - 1;
        return Column == 0 && i < LanguageArray.size() ? displayLanguage(LanguageArray.at(i)) : QString();
    }
    const auto t = TemplateOf(Node);
    if (!t) return {};
    return Column == 0 ? t->GetShortcut() : Column == 1 ? t->GetDescription() : QString();
}

// Orders nodes under the same parent only; others count as equal, as do templates that cannot be
// found. Language nodes go by displayed name whichever column is sorted.
int TTemplateView::CompareNodes(PVirtualNode A, PVirtualNode B, int Column) const
{
    if (!A || !B || FTree->NodeParent(A) != FTree->NodeParent(B)) return 0;
    if (NodeValue(A) < 0 || NodeValue(B) < 0)
        return QString::compare(CellText(A, 0), CellText(B, 0), Qt::CaseSensitive);
    const auto a = TemplateOf(A);
    const auto b = TemplateOf(B);
    if (!a || !b) return 0;
    if (Column == 0) {
        // Nodes under one parent can still differ in language, because the parent is matched by
        // displayed name and without case; the language then decides before the shortcut.
        if (a->GetLanguage() != b->GetLanguage())
            return QString::compare(a->GetLanguage(), b->GetLanguage(), Qt::CaseSensitive);
        return QString::compare(a->GetShortcut(), b->GetShortcut(), Qt::CaseSensitive);
    }
    if (Column == 1) return QString::compare(a->GetDescription(), b->GetDescription(), Qt::CaseSensitive);
    return 0;
}

void TTemplateView::HeaderClick(int Column)
{
    FSort.Click(Column, FTree->columnCount());
    RefreshTree();
}

PVirtualNode TTemplateView::FocusedTemplateNode() const
{
    PVirtualNode n = FTree->FocusedNode();
    // Language nodes have negative numbers and a null node gives zero, so only a template passes.
    return NodeValue(n) > 0 ? n : nullptr;
}

void TTemplateView::RefreshTree()
{
    if (!FView) return;
    FSort.Apply(FSortModel, FView);
    // Rebuilding the proxy can lose the view's open branches, so they are set again from the
    // nodes' own marks. A hidden node maps to an invalid index, which the view ignores.
    for (PVirtualNode n = FTree->GetFirst(); n; n = FTree->GetNextSibling(n))
        FView->setExpanded(FSortModel->mapFromSource(FTree->IndexOf(n)), n->Expanded);
}

// ---- the language filter ----

void TTemplateView::Filter(bool ForceHide)
{
    if (ForceHide) {
        for (PVirtualNode n : LanguageNodeArray) FTree->SetVisible(n, false);
        RefreshTree();
        return;
    }
    PersonalityFilter();
}

void TTemplateView::PersonalityFilter()
{
    // A hidden window is not filtered; FormShow comes through here again when it appears.
    if (!Visible()) return;
    if (!PersonalityFilterCmd->Checked()) {
        // Forgets the last option ID, so that switching the filter on again with the same editor
        // is not taken for no change.
        FCurEdOpts.clear();
        for (PVirtualNode n : LanguageNodeArray) FTree->SetVisible(n, true);
        RefreshTree();
        return;
    }
    QString current;
    if (const auto editor = kx::currentSourceEditor())
        if (const auto es = Supports<IOTAEditorServices>(KestrixIDEServices()))
            current = es->GetEditOptionsIDForFile(editor->GetFileName());
    // Also holds when both are empty: with no source editor and no earlier filter, the tree stays
    // as it is.
    if (current == FCurEdOpts) return;
    const auto s = services();
    // Before the switch, the top and focused nodes are stored under the language being left, so
    // that returning to it restores the same place. With no earlier filter there is nothing to
    // store.
    if (!FCurEdOpts.isEmpty() && s) {
        for (int i = 0; i < LanguageArray.size(); ++i) {
            if (s->LanguageToOptionID(LanguageArray.at(i)).compare(FCurEdOpts, Qt::CaseInsensitive) != 0) continue;
            LanguageTopNodeArray[i] = FTree->TopNode();
            LanguageFocusedNodeArray[i] = FTree->FocusedNode();
            break;
        }
    }
    // Cleared after they were stored and before the nodes are hidden, so neither stays on a node
    // that is no longer shown.
    FTree->SetTopNode(nullptr);
    FTree->SetFocusedNode(nullptr);
    for (PVirtualNode n : LanguageNodeArray) FTree->SetVisible(n, false);
    for (int i = 0; i < LanguageNodeArray.size(); ++i) {
        PVirtualNode language = LanguageNodeArray.at(i);
        // A language is judged by the editor options of its first template. A node without
        // templates gives an empty pointer here and stays hidden.
        const auto first = TemplateOf(FTree->GetFirstChild(language));
        if (!first || first->GetEditorOpts().compare(current, Qt::CaseInsensitive) != 0) continue;
        FTree->SetVisible(language, true);
        FTree->SetExpanded(language, true);
        // Null until this language has been left once with the filter on; then the cleared values
        // from above remain.
        if (LanguageTopNodeArray.at(i)) FTree->SetTopNode(LanguageTopNodeArray.at(i));
        if (LanguageFocusedNodeArray.at(i)) FTree->SetFocusedNode(LanguageFocusedNodeArray.at(i));
        break;
    }
    RefreshTree();
    // Set last, because the storing step above still needs the ID of the language being left.
    FCurEdOpts = current;
}

void TTemplateView::RemoveEditorHook()
{
    // Clearing the cookie afterwards makes a second call harmless, so the destructor can call this
    // whatever happened before.
    if (FViewsChangedCookie) evEditorViewsChangedEvent().Remove(FViewsChangedCookie);
    FViewsChangedCookie = 0;
}

void TTemplateView::EditorViewChanged(int ViewIndex)
{
    // With no edit window left there is no view to ask about, so FValidView keeps its last value.
    if (EditWindowList().isEmpty()) return;
    FValidView = EditWindowStructureType(ViewIndex) == QLatin1String("SourceCode.StructureType");
    UpdateActions();
}

void TTemplateView::UpdateActions()
{
    for (TAction* a : {NewTemplateCmd, RemoveTemplateCmd, EditTemplateCmd, PersonalityFilterCmd, InsertCodeCmd})
        a->Update();
}

// ---- commands ----

void TTemplateView::NewTemplateExecute()
{
    // Stays empty unless the editor's first view has a valid block; the new template file is then
    // created from empty text.
    QString selected;
    if (const auto editor = kx::currentSourceEditor())
        if (const auto view =
                Supports<IOTAEditView140>(editor->GetEditViewCount() > 0 ? editor->GetEditView(0) : nullptr))
            if (const auto block = view->GetBlock(); block && block->GetIsValid())
                selected = block->GetText().trimmed();
    IDETemplate::CreateTemplateFile(selected);
}

void TTemplateView::RemoveTemplateExecute()
{
    PVirtualNode node = FocusedTemplateNode();
    const auto t = TemplateOf(node);
    if (!t) return;
    QString text = sConfirmDelete;
    // Each replace fills the first "%s" still left, so the language goes to the first place and
    // the shortcut to the second. The message must keep two placeholders in that order.
    text.replace(text.indexOf(QLatin1String("%s")), 2, t->GetLanguage());
    text.replace(text.indexOf(QLatin1String("%s")), 2, t->GetShortcut());
    if (MessageDlg(text, mtConfirmation, mbYesNo) != mrYes) return;
    // The template was fetched before this, because the node that gives its position is gone
    // afterwards while the file name is still needed.
    FTree->DeleteNode(node);
    QFile::remove(t->GetFileName());
    RefreshTree();
}

void TTemplateView::EditTemplateExecute()
{
    const auto t = TemplateOf(FocusedTemplateNode());
    if (t) kx::showModule(t->GetFileName());
}

void TTemplateView::InsertCodeExecute()
{
    const int value = NodeValue(FocusedTemplateNode());
    const auto s = services();
    const auto editor = kx::currentSourceEditor();
    // Checks again what the command's enabled state already covers, since a double click or the
    // Enter key also leads here.
    if (value <= 0 || !s || !editor || !FValidView || editor->GetEditViewCount() == 0) return;
    // The node's number is one more than the position in the service's list, so it is taken back
    // by one.
    s->InsertCode(value - 1, editor->GetEditView(0), false, nullptr);
}

// ---- window state ----

void TTemplateView::SaveWindowState(TMemIniFile& Desktop, bool IsProject)
{
    TDockableToolbarForm::SaveWindowState(Desktop, IsProject);
    Desktop.WriteBool(DeskSection(), QStringLiteral("filter"), PersonalityFilterCmd->Checked());
    // The view can be deleted before the window; the filter state is then still saved and only the
    // widths are left out.
    if (!FView) return;
    Desktop.WriteInteger(DeskSection(), QStringLiteral("Name"), FView->columnWidth(0));
    Desktop.WriteInteger(DeskSection(), QStringLiteral("Description"), FView->columnWidth(1));
}

void TTemplateView::LoadWindowState(TMemIniFile& Desktop)
{
    TDockableToolbarForm::LoadWindowState(Desktop);
    // Without a stored value the filter is on, as in the constructor. This sets the check only;
    // the tree follows when PersonalityFilter next runs.
    PersonalityFilterCmd->SetChecked(Desktop.ReadBool(DeskSection(), QStringLiteral("filter"), true));
    if (!FView) return;
    // A width missing from the file gives the column its stored default.
    FView->setColumnWidth(0, Desktop.ReadInteger(DeskSection(), QStringLiteral("Name"), 60));
    // The defaults 60 and 185 are the same as in InitDialog, but widths from the desktop file
    // replace those set there, including the widened second column.
    FView->setColumnWidth(1, Desktop.ReadInteger(DeskSection(), QStringLiteral("Description"), 185));
}

} // namespace TemplateViewForm
