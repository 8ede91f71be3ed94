// Tests of the Code Explorer of the editor windows (offscreen): one
// explorer per window, the caption with and without a controller, the tree
// over the model and its refresh, caret following, Enter to the source,
// the window commands, Escape and the search, the New and Rename actions,
// a compile cancelling in-place edits, the item painter with declaration
// texts, and the Structure view's context cleared when a window closes.
#include "workbenchextras/ModExplorerForm.h"

#include "hostdesign/IDEEvents.h"
#include "hostdesign/ModExplorerOptions.h"
#include "hostdesign/Parsernodes.h"
#include "kxtest/QtPrinters.h"
#include "rtl/Format.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace ModExplorerForm;

namespace {

// A node of the test model: a text, a source range and children.
class MefNode : public TInterfacedObject, public IGraphLocation, public Parsernodes::IPositioning {
public:
    KX_INTERFACES(IGraphLocation, Parsernodes::IPositioning)
    MefNode(QString Text, int Start, MefNode* Parent = nullptr) : text(std::move(Text)), start(Start), parent(Parent)
    {
        // A child adds itself to its parent's list, and the list holds the counted reference. That
        // is why the tests can write a bare `new MefNode(..., parent)` and drop the result. A node
        // made without a parent needs an IPtr from its creator.
        if (Parent) Parent->children.append(IPtr<MefNode>(this));
    }
    QString GetText() override { return text; }
    int GetImageIndex() override { return 0; }
    bool HasChildren() override { return !children.isEmpty(); }
    int GetChildCount() override { return int(children.size()); }
    // QList::value gives a default entry for an index out of range, so a bad index yields a null
    // location instead of an assertion.
    IPtr<IGraphLocation> GetChild(int Index) override { return IPtr<IGraphLocation>(children.value(Index).get()); }
    IPtr<IGraphLocation> GetParent() override { return IPtr<IGraphLocation>(parent); }
    void GetPosition(int& Start, int& End) override
    {
        // Start and end are the same offset: a node marks a point in the source, not a span.
        Start = start;
        End = start;
    }
    QString text;
    int start;
    // Plain back pointer without a reference. The parent already holds its children, and a counted
    // pointer here would close a cycle that never frees.
    MefNode* parent;
    QList<IPtr<MefNode>> children;
};

// One object plays three parts: the graph model behind the tree, the explorer that the controller
// hands out, and the context of the Structure view. The tests rely on this when they ask a frame's
// model for IOTAStructureContext and compare the pointers. Most mutators do nothing; Put and
// RequestNew do the work the tests need, and changed() tells the listeners.
class MefModel : public TInterfacedObject,
                 public IWritableGraphModel,
                 public IModuleExplorer,
                 public IOTAStructureContext {
public:
    KX_INTERFACES(IWritableGraphModel, IModuleExplorer, IOTAStructureContext)
    MefModel()
    {
        // The offsets 0, 30 and 60 are fixed numbers that the caret assertions below repeat.
        // Children must stay in ascending order of offset, because LocationFromPos takes the last
        // one that fits.
        root = IPtr<MefNode>(new MefNode(QStringLiteral("Unit1"), 0));
        new MefNode(QStringLiteral("TShape"), 30, root.get());
        new MefNode(QStringLiteral("TCircle"), 60, root.get());
    }
    IPtr<IGraphLocation> GetRoot() override { return IPtr<IGraphLocation>(root.get()); }
    IPtr<IGraphLocation> Get(const IPtr<IGraphLocation>& L) override { return L; }
    IPtr<IGraphLocation> Find(const IPtr<IInterface>& O) override { return Supports<IGraphLocation>(O); }
    void AddModelListener(const IPtr<IGraphModelListener>& L) override { listeners.append(L); }
    void RemoveModelListener(const IPtr<IGraphModelListener>& L) override { listeners.removeAll(L); }
    // Null is tested first, so an empty location is refused. The root is refused too, which
    // matches the Rename action being disabled on it in NewAndRename.
    bool CanModify(const IPtr<IGraphLocation>& L) override { return L && L.get() != GetRoot().get(); }
    void Put(const IPtr<IGraphLocation>& L, const IPtr<IInterface>& V) override
    {
        auto s = Supports<IStringObject>(V);
        // The text changes when the location is a MefNode and the value offers IStringObject.
        // Otherwise the node keeps its text, though the listeners are still told.
        if (auto* n = dynamic_cast<MefNode*>(L.get()); n && s) n->text = s->GetString();
        changed();
    }
    // From here to EnableModelEvents the calls leave the tree untouched and send no notification;
    // the two that return a location return null.
    void SetRoot(const IPtr<IGraphLocation>&) override {}
    void Touched(const IPtr<IGraphLocation>&) override {}
    bool IsVariableSize() override { return true; }
    IPtr<IGraphLocation> AddChild(const IPtr<IGraphLocation>&, const IPtr<IInterface>&) override { return {}; }
    IPtr<IGraphLocation> InsertChild(const IPtr<IGraphLocation>&, int, const IPtr<IInterface>&) override { return {}; }
    void RemoveChildren(const IPtr<IGraphLocation>&) override {}
    void Remove(const IPtr<IGraphLocation>&) override {}
    void RemoveAll() override {}
    void EnableModelEvents(bool) override {}
    // Counts how often the model is attached to a module;
    // AViewTabSwitchedRefreshesTheWindowsExplorer compares the count before and after a switch.
    void NewModule(const IPtr<IInterface>&) override { ++attached; }
    IPtr<IGraphLocation> LocationFromPos(int Pos) override
    {
        IPtr<IGraphLocation> best;
        // Later matches overwrite earlier ones. Position 65 first takes TShape (30), then TCircle
        // (60), and returns TCircle; position 10 matches no child and returns null, not the root.
        for (const auto& c : root->children)
            if (c->start <= Pos) best = IPtr<IGraphLocation>(c.get());
        return best;
    }
    void Navigate(int, int& Target, int& Second) override
    {
        // Fixed answers whatever position is passed in, so WindowCommands can expect the caret at
        // exactly 60 and then 30.
        Target = 60;
        Second = 30;
    }
    void CompleteClassAt(int, int& B, int& C) override { B = C = 0; }
    IPtr<IInterface> GetUpdater() override { return {}; }
    // New is offered on the root alone; a null location compares unequal and is refused.
    bool CanNew(const IPtr<IGraphLocation>& L) override { return L.get() == GetRoot().get(); }
    IPtr<IGraphLocation> RequestNew(const IPtr<IGraphLocation>&) override
    {
        // The location passed in is ignored and the node always goes under the root. Offset 90
        // lies beyond the other children, which keeps the ascending order.
        auto* n = new MefNode(QStringLiteral("NewClass"), 90, root.get());
        // Listeners are told before the node is returned, so the tree can already hold it when the
        // caller wants to focus and edit it.
        changed();
        return IPtr<IGraphLocation>(n);
    }
    HResult get_ContextIdent(QString& V) override
    {
        V = QStringLiteral("Code Explorer");
        return S_OK;
    }
    HResult get_StructureType(QString& V) override
    {
        // The same string that SetUp passes to kx::setStructureType; change both together.
        V = QStringLiteral("SourceCode.StructureType");
        return S_OK;
    }
    HResult get_ViewOptions(int& V) override
    {
        V = 0;
        return S_OK;
    }
    HResult Get_RootNodeCount(int& V) override
    {
        V = 1;
        return S_OK;
    }
    HResult GetRootStructureNode(int, IPtr<IOTAStructureNode>& N) override
    {
        N = {};
        return S_OK;
    }
    HResult NodeFocused(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult NodeSelected(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult DefaultNodeAction(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult NodeEdited(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    HResult SameContext(const IPtr<IOTAStructureContext>& O, bool& Same) override
    {
        // Identity decides: two models with equal content are still different contexts.
        Same = O.get() == this;
        return S_OK;
    }
    HResult InitPopupMenu(const IPtr<IOTAStructureNode>&, TMenuItem*) override { return S_OK; }
    HResult AddRootNode(const IPtr<IOTAStructureNode>&, int) override { return S_OK; }
    HResult RemoveRootNode(const IPtr<IOTAStructureNode>&) override { return S_OK; }
    void changed()
    {
        // Iterates over a copy, so a listener that adds or removes itself during the update does
        // not disturb the loop.
        const auto ls = listeners;
        for (const auto& l : ls) {
            // The empty begin/end pair is the whole notification: it carries no detail of what
            // changed, so a listener has to read the model again.
            l->BeginUpdate();
            l->EndUpdate();
        }
    }
    IPtr<MefNode> root;
    QList<IPtr<IGraphModelListener>> listeners;
    int attached = 0;
};

// Makes a new model for every request and counts the requests. The tests read `made` to see
// whether an explorer was refreshed: a rise means it asked for another model.
class MefController : public TModuleExplorer {
public:
    IPtr<IModuleExplorer> CreateExplorer() override
    {
        ++made;
        // Keeps a reference to the newest model, so that model outlives its release by an explorer
        // and can still be inspected. With two windows open, `last` belongs to the one that asked
        // later.
        last = IPtr<MefModel>(new MefModel);
        return IPtr<IModuleExplorer>(last.get());
    }
    int made = 0;
    IPtr<MefModel> last;
};

// The least a source module needs to offer an explorer: it hands out the controller it was given
// and has no edit buffer of its own.
class MefModule : public TInterfacedObject, public IExplorerEditModule {
public:
    KX_INTERFACES(IExplorerEditModule)
    explicit MefModule(IPtr<IExplorerController> C) : controller(std::move(C)) {}
    IPtr<IExplorerController> GetExplorerController() override { return controller; }
    IPtr<IOTAEditBuffer> GetEditBuffer() override { return {}; }
    IPtr<IExplorerController> controller;
};

// The text is 100 characters long, so every node offset used here lies inside it. TShape's line
// covers offsets 27 to 47 and TCircle's 49 to 78, which puts 30 and 60 on the lines of their
// declarations, though not on the first letter of the names.
const QString kUnitText = QStringLiteral(
    "unit Unit1;\ninterface\ntype\n  TShape = class end;\n  TCircle = class(TShape) end;\nimplementation\nend.\n");

// Windows, modules, options and hooks are global, so the fixture resets them around each case. The
// controller is made anew as well, which lets its counts start at zero.
class ModExplorerFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetEditWindows();
        kx::clearSourceModules();
        kx::setStructureType(QStringLiteral("SourceCode.StructureType"));
        if (!ModExplorerOpts()) kx::createModExplorerOpts();
        // The hooks must be in place before a test opens a window, since the explorer data of a
        // window is looked up through them.
        InitializeEditorWindowHooks();
        controller = IPtr<MefController>(new MefController);
    }
    void TearDown() override
    {
        // Windows close while the hooks still exist, so the explorers can let go of their models;
        // the hooks go afterwards. One test calls finalization itself, so this may be the second
        // call in a case.
        kx::closeAllEditWindows();
        ModExplorerForm::finalization();
        kx::closeAllEditors();
        kx::clearSourceModules();
        kx::resetEditWindows();
    }
    // A window showing a unit; with a module that hands out the controller when asked.
    TEditWindow* openWindow(const QString& File, bool WithModule)
    {
        // The module is registered before the window gets its view, so the controller can be found
        // when the explorer looks for it. The cast picks the interface base through which the
        // object becomes an IInterface.
        if (WithModule)
            RegisterSourceModule(File, IPtr<IInterface>(static_cast<IExplorerEditModule*>(
                                           new MefModule(IPtr<IExplorerController>(controller.get())))));
        TEditWindow* w = kx::newEditWindow();
        // The member holds the buffer of the latest call; opening a second window replaces the
        // first one's buffer here.
        buffer = kx::openEditor(File, kUnitText);
        w->SetCurrentView(IPtr<TEditView>(buffer->View(0)));
        return w;
    }
    TExplorerData* dataOf(TEditWindow* W) { return EditorWindowHooks()->DataOf(W); }
    // Flattens the tree into one list, with children indented by two spaces. It reads two levels,
    // so a grandchild would not appear.
    static QStringList topTexts(QTreeWidget* Tree)
    {
        QStringList t;
        for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = Tree->topLevelItem(i);
            t << it->text(0);
            for (int j = 0; j < it->childCount(); ++j) t << QStringLiteral("  ") + it->child(j)->text(0);
        }
        return t;
    }
    IPtr<MefController> controller;
    IPtr<TEditBuffer> buffer;
};

TEST_F(ModExplorerFormTest, WithoutControllerTheExplorerIsEmpty)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Notes.txt"), false);
    TExplorerData* d = dataOf(w);
    ASSERT_NE(d, nullptr);
    // The form in the explorer data must be the very form docked in the window, not a second one.
    EXPECT_EQ(d->ExplorerForm(), w->FindDockForm(sCodeExplorerFormName));
    EXPECT_EQ(d->ExplorerForm()->Caption(), QStringLiteral("Code Explorer"));
    EXPECT_EQ(d->ExplorerFrame()->Explorer->topLevelItemCount(), 0);
    EXPECT_FALSE(d->ExplorerController);
}

TEST_F(ModExplorerFormTest, OneExplorerPerWindowShowsTheModelAndFollowsIt)
{
    TEditWindow* a = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    TEditWindow* b = openWindow(QStringLiteral("/tmp/mef/Unit2.pas"), true);
    ASSERT_NE(dataOf(a), dataOf(b));
    EXPECT_EQ(controller->made, 2) << "one model per explorer";
    TExplorerData* d = dataOf(a);
    // The caption takes the file name without its folder.
    EXPECT_EQ(d->ExplorerForm()->Caption(), Format(sModExpTitle, {TVarRec(QStringLiteral("Unit1.pas"))}));
    QTreeWidget* tree = d->ExplorerFrame()->Explorer;
    EXPECT_EQ(topTexts(tree),
              (QStringList{QStringLiteral("Unit1"), QStringLiteral("  TShape"), QStringLiteral("  TCircle")}));

    // A model change reaches the tree through the listener.
    auto* model = dynamic_cast<MefModel*>(d->ExplorerFrame()->GetModel().get());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->listeners.size(), 1);
    // Adding the node sends nothing. The tree may show it only after changed() below, which is
    // what proves that the listener works.
    new MefNode(QStringLiteral("TSquare"), 80, model->root.get());
    // The counter is global and has already moved while the windows opened, so the test compares
    // it with a value taken just before the change.
    const int before = kx::structureChangedCount();
    model->changed();
    EXPECT_EQ(topTexts(tree).last(), QStringLiteral("  TSquare"));
    EXPECT_GT(kx::structureChangedCount(), before) << "the Structure view is told";

    // The tree follows the caret.
    buffer = IPtr<TEditBuffer>(dynamic_cast<TEditBuffer*>(a->CurrentView()->GetBuffer().get()));
    // Offset 65 lies past TCircle's 60 and before TSquare's 80, so LocationFromPos answers
    // TCircle.
    a->CurrentView()->SetCursorPos(a->CurrentView()->OffsetToPos(65));
    a->Editor()->ViewLineChanged.Send(5);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("TCircle"));

    // Enter on a node goes to its source.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    d->ExplorerFrame()->ExplorerActionPerformed();
    EXPECT_EQ(a->CurrentView()->PosToOffset(a->CurrentView()->GetCursorPos()), 30);
}

TEST_F(ModExplorerFormTest, WindowCommands)
{
    TEditWindow* plain = openWindow(QStringLiteral("/tmp/mef/Notes.txt"), false);
    EXPECT_FALSE(kx::sendWindowCommand(plain, 56, 0)) << "no controller";
    // Without a controller this command still succeeds: it shows and focuses the empty explorer,
    // while 56 is refused.
    EXPECT_TRUE(kx::sendWindowCommand(plain, 59, 0));
    EXPECT_TRUE(dataOf(plain)->ExplorerForm()->Visible());
    EXPECT_TRUE(dataOf(plain)->ExplorerForm()->Focused());
    EXPECT_FALSE(kx::sendWindowCommand(plain, 58, 0));

    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    EXPECT_TRUE(kx::sendWindowCommand(w, 56, 0));
    // The expected 60 and 30 are the Target and Second that the model's Navigate always returns.
    EXPECT_EQ(w->CurrentView()->PosToOffset(w->CurrentView()->GetCursorPos()), 60);
    EXPECT_TRUE(kx::sendWindowCommand(w, 57, 0));
    EXPECT_EQ(w->CurrentView()->PosToOffset(w->CurrentView()->GetCursorPos()), 30);
}

TEST_F(ModExplorerFormTest, EscapeAndSearch)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    TExplorerData* d = dataOf(w);
    TPasModExpFrame* f = d->ExplorerFrame();
    d->ExplorerForm()->BringToFront();
    f->ExplorerKeyPressed(0, QStringLiteral("t"));
    // Matching ignores case and works on the start of the text: "t" fits both classes, "tc" leaves
    // TCircle. A further "z" would make "tcz", which fits nothing and is dropped.
    f->ExplorerKeyPressed(0, QStringLiteral("c"));
    EXPECT_EQ(f->SearchText(), QStringLiteral("tc"));
    ASSERT_NE(f->Explorer->currentItem(), nullptr);
    EXPECT_EQ(f->Explorer->currentItem()->text(0), QStringLiteral("TCircle"));
    f->ExplorerKeyPressed(0, QStringLiteral("z"));
    EXPECT_EQ(f->SearchText(), QStringLiteral("tc")) << "no node starts so: the search stays";

    f->ExplorerKeyPressed(Qt::Key_Escape, QString());
    EXPECT_EQ(f->SearchText(), QString());
    EXPECT_TRUE(d->ExplorerForm()->Visible()) << "a docked explorer stays";
    d->ExplorerForm()->Docked = false;
    // Gives the search some text again, so the next Escape shows that a single press both clears
    // the search and hides an undocked form.
    f->ExplorerKeyPressed(0, QStringLiteral("u"));
    f->ExplorerKeyPressed(Qt::Key_Escape, QString());
    EXPECT_FALSE(d->ExplorerForm()->Visible()) << "an undocked one closes";
    EXPECT_EQ(f->SearchText(), QString());
}

TEST_F(ModExplorerFormTest, NewAndRename)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    TPasModExpFrame* f = dataOf(w)->ExplorerFrame();
    f->FocusNode(f->GetModel()->GetRoot());
    // Enabled is worked out in Update, so the test calls Update after every change of focus, state
    // or edit before reading it.
    f->NewAction->Update();
    f->RenameAction->Update();
    EXPECT_TRUE(f->NewAction->Enabled());
    EXPECT_FALSE(f->RenameAction->Enabled()) << "the root cannot be renamed";
    f->Disable();
    f->NewAction->Update();
    EXPECT_FALSE(f->NewAction->Enabled()) << "disabled frame";
    f->Enable();
    f->NewAction->Update();
    ASSERT_TRUE(f->NewAction->Execute());
    ASSERT_NE(f->GetFocusedLocation(), nullptr);
    EXPECT_EQ(f->GetFocusedLocation()->GetText(), QStringLiteral("NewClass"));
    EXPECT_TRUE(f->Editing());
    f->RenameAction->Update();
    EXPECT_FALSE(f->RenameAction->Enabled()) << "while an in-place edit runs";
    // The new text travels through the model's Put, which renames the node and notifies the
    // listeners; the tree is then checked for the result.
    f->CommitEdit(QStringLiteral("TTriangle"));
    EXPECT_FALSE(f->Editing());
    EXPECT_TRUE(topTexts(f->Explorer).contains(QStringLiteral("  TTriangle")));
    f->RenameAction->Update();
    EXPECT_TRUE(f->RenameAction->Enabled());
    f->Disable();
    f->RenameAction->Update();
    EXPECT_FALSE(f->RenameAction->Enabled());
}

TEST_F(ModExplorerFormTest, ACompileCancelsTheInPlaceEditOfEveryExplorer)
{
    TEditWindow* a = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    TEditWindow* b = openWindow(QStringLiteral("/tmp/mef/Unit2.pas"), true);
    TPasModExpFrame* f = dataOf(a)->ExplorerFrame();
    TPasModExpFrame* g = dataOf(b)->ExplorerFrame();
    f->FocusNode(f->GetModel()->GetRoot()->GetChild(0));
    f->BeginEdit();
    g->FocusNode(g->GetModel()->GetRoot()->GetChild(1));
    g->BeginEdit();
    ASSERT_TRUE(f->Editing() && g->Editing());
    kx::CompilerBeforeCompile().Send();
    EXPECT_FALSE(f->Editing());
    EXPECT_FALSE(g->Editing());
    EXPECT_EQ(topTexts(f->Explorer),
              (QStringList{QStringLiteral("Unit1"), QStringLiteral("  TShape"), QStringLiteral("  TCircle")}))
        << "nothing renamed";
    // A closed window's frame no longer listens; the other one still does.
    kx::closeEditWindow(a);
    // The node focused earlier is still current, so no second FocusNode is needed.
    g->BeginEdit();
    kx::CompilerBeforeCompile().Send();
    EXPECT_FALSE(g->Editing());
}

// Records what a wrapped painter is asked to paint and measure.
class MefRecordingPainter : public TInterfacedObject, public IItemPainter {
public:
    KX_INTERFACES(IItemPainter)
    void PaintItem(QPainter*, const QStyleOptionViewItem&, const IPtr<IInterface>& Item, const QString& Text) override
    {
        // A bare pointer with no reference, kept for comparing identity; it must not be used after
        // the item is gone.
        items << Item.get();
        texts << Text;
    }
    QSize MeasureItem(const QStyleOptionViewItem&, const IPtr<IInterface>&, const QString& Text) override
    {
        texts << Text;
        // The width equals the number of characters, so a caller can tell from the size which text
        // was measured.
        return QSize(int(Text.size()), 1);
    }
    QList<IInterface*> items;
    QStringList texts;
};

// An item with a declaration form.
class MefDeclItem : public TInterfacedObject, public IDeclarationTextItem {
public:
    KX_INTERFACES(IDeclarationTextItem)
    QString ConvertTextSource(const QString& Text) override { return Text + QStringLiteral("(TObject)"); }
};

TEST_F(ModExplorerFormTest, TheItemPainterShowsTheDeclarationFormWhenTheOptionAsks)
{
    const IPtr<MefRecordingPainter> inner(new MefRecordingPainter);
    const IPtr<TExplorerItemPainter> painter(new TExplorerItemPainter(IPtr<IItemPainter>(inner.get())));
    const IPtr<IInterface> declared(static_cast<IDeclarationTextItem*>(new MefDeclItem));
    const IPtr<IInterface> plain(static_cast<IGraphLocation*>(new MefNode(QStringLiteral("TFoo"), 0)));
    QImage image(60, 20, QImage::Format_ARGB32);
    // Declared after the image, so the painter is destroyed first; a QPainter must not outlive its
    // device.
    QPainter p(&image);
    const QStyleOptionViewItem o;
    struct Case {
        bool option, declaration;
        const char* shown;
    };
    // The longer form needs both the option and an item that offers IDeclarationTextItem. Either
    // one missing leaves "TFoo".
    for (const Case& c : {Case{true, true, "TFoo(TObject)"}, Case{false, true, "TFoo"}, Case{true, false, "TFoo"}}) {
        ModExplorerOpts()->SetBool(QStringLiteral("DeclarationSyntax"), c.option);
        inner->texts.clear();
        const IPtr<IInterface>& item = c.declaration ? declared : plain;
        painter->PaintItem(&p, o, item, QStringLiteral("TFoo"));
        // Width 13 for "TFoo(TObject)" and 4 for "TFoo". The inner painter then has two equal
        // entries, one from painting and one from measuring.
        EXPECT_EQ(painter->MeasureItem(o, item, QStringLiteral("TFoo")).width(), int(qstrlen(c.shown))) << c.shown;
        EXPECT_EQ(inner->texts, (QStringList{QString::fromLatin1(c.shown), QString::fromLatin1(c.shown)}));
    }
    // The options are global, so the changed setting is put back for the cases that follow.
    ModExplorerOpts()->Reset();
}

TEST_F(ModExplorerFormTest, TheTreePaintsEachItemThroughThePainterWithItsLocation)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    TPasModExpFrame* f = dataOf(w)->ExplorerFrame();
    QAbstractItemModel* model = f->Explorer->model();
    // The inner index is the root row, the outer one its first child: TShape.
    const QModelIndex shape = model->index(0, 0, model->index(0, 0));
    ASSERT_TRUE(shape.isValid());
    QImage image(200, 20, QImage::Format_ARGB32);
    QPainter p(&image);
    QStyleOptionViewItem o;
    o.rect = QRect(0, 0, 200, 20);
    // The frame's own chain paints and measures.
    ASSERT_TRUE(f->ItemPainter);
    f->Explorer->itemDelegate()->paint(&p, o, shape);
    EXPECT_GT(f->Explorer->itemDelegate()->sizeHint(o, shape).height(), 0);
    // Each item reaches the painter with its location.
    const IPtr<MefRecordingPainter> inner(new MefRecordingPainter);
    // Swapped in after the delegate exists, so the delegate has to look up ItemPainter at each
    // paint. The recorder sees just the one call below.
    f->ItemPainter = IPtr<IItemPainter>(new TExplorerItemPainter(IPtr<IItemPainter>(inner.get())));
    f->Explorer->itemDelegate()->paint(&p, o, shape);
    ASSERT_EQ(inner->items.size(), 1);
    const IPtr<IGraphLocation> location = f->LocationOf(f->Explorer->topLevelItem(0)->child(0));
    // Both sides are compared as IInterface pointers, since an object with several interfaces has
    // different addresses for them.
    EXPECT_EQ(inner->items[0], static_cast<IInterface*>(location.get()));
    EXPECT_EQ(inner->texts, QStringList{QStringLiteral("TShape")});
}

TEST_F(ModExplorerFormTest, ClosingTheWindowClearsTheStructureContextQuietly)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    auto model = dataOf(w)->ExplorerFrame()->GetModel();
    ASSERT_EQ(StructureView()->GetStructureContext().get(), Supports<IOTAStructureContext>(model).get());
    const int made = controller->made;
    kx::closeEditWindow(w);
    EXPECT_FALSE(StructureView()->GetStructureContext());
    EXPECT_TRUE(EditorWindowHooks()->ExplorerViews().isEmpty());
    EXPECT_EQ(controller->made, made) << "no refresh while the context is cleared";
    // The controller's `last` still holds the model, so the count falls because the model was
    // released, not because it was destroyed.
    EXPECT_EQ(controller->ModelCount(), 0) << "the controller released the editor";
}

// The controller's package withdraws it: every explorer that shows one of
// its models lets it go, the Structure view too, and the windows of other
// controllers keep theirs.
TEST_F(ModExplorerFormTest, AWithdrawnControllerIsLetGoByTheExplorersAndTheStructureView)
{
    TEditWindow* a = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    TEditWindow* b = openWindow(QStringLiteral("/tmp/mef/Unit2.pas"), true);
    const IPtr<MefController> other(new MefController);
    TEditWindow* kept = kx::newEditWindow();
    // Built by hand because openWindow always registers the fixture's controller, and this window
    // needs the other one.
    RegisterSourceModule(
        QStringLiteral("/tmp/mef/Other.pas"),
        IPtr<IInterface>(static_cast<IExplorerEditModule*>(new MefModule(IPtr<IExplorerController>(other.get())))));
    const IPtr<TEditBuffer> otherBuffer = kx::openEditor(QStringLiteral("/tmp/mef/Other.pas"), kUnitText);
    kept->SetCurrentView(IPtr<TEditView>(otherBuffer->View(0)));
    ASSERT_EQ(StructureView()->GetStructureContext().get(),
              Supports<IOTAStructureContext>(dataOf(a)->ExplorerFrame()->GetModel()).get())
        << "the first window's explorer is in the view";
    ASSERT_EQ(controller->ModelCount(), 2);

    kx::withdrawExplorerController(controller.get());
    for (TEditWindow* w : {a, b}) {
        EXPECT_FALSE(dataOf(w)->ExplorerController);
        EXPECT_FALSE(dataOf(w)->ExplorerFrame()->GetModel());
    }
    EXPECT_EQ(controller->ModelCount(), 0) << "every editor released";
    EXPECT_FALSE(StructureView()->GetStructureContext());
    EXPECT_EQ(dataOf(kept)->ExplorerController.get(), static_cast<IExplorerController*>(other.get()));
    EXPECT_EQ(other->ModelCount(), 1);
    // Closed here, while the local references to its controller and buffer still exist; TearDown
    // runs after they are gone.
    kx::closeEditWindow(kept);
}

// Another view tab of a window comes to the front: the window's explorer
// attaches its model to the module again.
TEST_F(ModExplorerFormTest, AViewTabSwitchedRefreshesTheWindowsExplorer)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    const int attached = controller->last->attached;
    SwitchEditorViews(w);
    EXPECT_EQ(controller->last->attached, attached + 1);
    // Removes the hooks early, so the second switch must leave the count where it was.
    ModExplorerForm::finalization();
    SwitchEditorViews(w);
    EXPECT_EQ(controller->last->attached, attached + 1) << "the hooks went with their handler";
}

TEST_F(ModExplorerFormTest, OptionsChangeRefreshesEveryExplorer)
{
    TEditWindow* w = openWindow(QStringLiteral("/tmp/mef/Unit1.pas"), true);
    const int made = controller->made;
    // Flips the current value instead of setting a fixed one, so the option really changes
    // whatever it was before.
    ModExplorerOpts()->SetBool(QStringLiteral("DeclarationSyntax"),
                               !ModExplorerOpts()->Bool(QStringLiteral("DeclarationSyntax")));
    EXPECT_EQ(controller->made, made + 1) << "released and asked again";
    ModExplorerOpts()->Reset();
    // Compared with `last`, which follows every new request, so the check holds even if Reset
    // caused another refresh.
    EXPECT_EQ(dataOf(w)->ExplorerFrame()->GetModel().get(), static_cast<IGraphModel*>(controller->last.get()));
}

} // namespace
