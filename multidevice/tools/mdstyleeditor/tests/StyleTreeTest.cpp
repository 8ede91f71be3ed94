// The style's tree in the Structure view: its shape and captions, the
// selection kept in step both ways (an empty tree selection only at idle
// time), the tool bar, the edit state, node drags and palette drops.
#include "mdstyleeditor/ZuvStyleTree.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/ComponentPalette.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/ToolPalette.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Zuv::TRectangle;

// A root designer that also takes edit actions, recording them.
class TEditingDesigner : public TRootDesigner, public IEditHandler {
public:
    KX_INTERFACES(IDesigner, IEditHandler)
    using TRootDesigner::TRootDesigner;
    // Every action is recorded, but eaDelete alone has an effect: it frees the selected objects,
    // so a test can watch the structure follow a real deletion.
    bool EditAction(int action) override
    {
        actions << action;
        if (action == eaDelete) {
            // The selection is fetched into a separate list, so the loop walks that list and not
            // the designer's own selection while objects are being destroyed.
            IPtr<IDesignerSelections> list(new TDesignerSelections);
            GetSelections(list);
            for (int i = 0; i < list->GetCount(); ++i) delete list->Get(i);
        }
        // True reports the action as handled; the tool bar test expects it to come back through
        // EditAction as done.
        return true;
    }
    // With no state of its own here, the copy and paste bits seen in the tool bar test come from
    // the structure and not from this designer.
    TEditState GetEditState() override { return 0; }
    QList<int> actions;
};

// A palette entry of a class that paints its own picture.
class TPaintedItem final : public TInterfacedObject, public IOTAComponentPaletteItem, public INTAPalettePaintIcon {
public:
    KX_INTERFACES(IOTAComponentPaletteItem, INTAPalettePaintIcon)
    explicit TPaintedItem(const QString& className) : name_(className) {}
    // ID, name and class name are the same text, so one constructor argument such as "TCircle"
    // both identifies the entry and ties it to a class.
    QString GetIDString() override { return name_; }
    QString GetName() override { return name_; }
    void SetName(const QString&) override {}
    QString GetHintText() override { return {}; }
    bool GetVisible() override { return true; }
    void SetVisible(bool) override {}
    bool GetEnabled() override { return true; }
    void SetEnabled(bool) override {}
    void Execute() override {}
    QString GetHelpName() override { return {}; }
    bool GetCanDelete() override { return true; }
    void Delete() override {}
    QString GetClassName() override { return name_; }
    QString GetPackageName() override { return {}; }
    // Fills the whole icon square and counts the call, which lets a test tell a cached picture
    // from a repainted one.
    void Paint(QPainter& canvas, int x, int y, TPaletteIconSize size) override
    {
        ++paints;
        canvas.fillRect(x, y, PaletteIconPixels(size), PaletteIconPixels(size), Qt::red);
    }
    int paints = 0;

private:
    QString name_;
};

// Fixture that holds one style, one designer and, after open(), one structure shown in the view.
// Tests build the style objects first and then call open(); objects added later need ReloadData()
// before they have nodes.
class StyleTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::resetEditWindows();
        Zuv::RegisterZuvClasses();
        style = std::make_unique<Zuv::TStyleContainer>();
        designer = IPtr<TEditingDesigner>(new TEditingDesigner(&form));
        // Lock and unlock move one counter up and down, so a final value of 0 means the counted
        // calls were balanced.
        hooks.LockInsertion = [this] { ++locks; };
        hooks.UnlockInsertion = [this] { --locks; };
        // Created objects are named by a running number: the first becomes "made1", the second
        // "made2".
        hooks.ObjectCreated = [this](TZuvObject* o) { o->StyleName = QStringLiteral("made%1").arg(++made); };
        hooks.PasteFromClipboard = [this] { ++pastes; };
    }
    // The structure is released before the edit windows are reset and the unit is finalized, so it
    // does not outlive the state it works with.
    void TearDown() override
    {
        structure = {};
        kx::resetEditWindows();
        ZuvStyleTree::finalization();
    }

    // The object gets no owner; the parent link alone places it in the style. Without a styleName
    // it stays unnamed, and its node shows the class-based caption "Rectangle".
    TRectangle* add(TZuvObject* parent, const QString& styleName = {})
    {
        auto* r = new TRectangle(nullptr);
        r->StyleName = styleName;
        r->SetParent(parent);
        return r;
    }
    // Creates the structure over the current style and makes it the view's context. Hooks a test
    // wants to replace for the structure are set before this call.
    void open()
    {
        structure = IPtr<TStyleStructure>(new TStyleStructure(style.get(), hooks, IPtr<IDesigner>(designer.get())));
        StructureView()->SetStructureContext(
            IPtr<IOTAStructureContext>(static_cast<IOTAStructureContext*>(structure.get())));
    }
    // The tree root is a level above the style: its one child stands for the style container
    // itself.
    TStyleStructureNode* styleNode() { return structure->TreeRoot()->Child(0); }
    // Finds nested nodes as well. Callers dereference the result directly, so the object must be
    // one that has a node in the open structure.
    TStyleStructureNode* node(TZuvObject* o) { return structure->TreeRoot()->Find(o, true); }
    // Wraps the node in a counted interface pointer, the form the view works with. Such a pointer
    // can keep a node beyond the life of its tree.
    IPtr<IOTAStructureNode> iface(TZuvObject* o)
    {
        return IPtr<IOTAStructureNode>(static_cast<IOTAStructureNode*>(node(o)));
    }
    QList<TPersistent*> designerSelection()
    {
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        designer->GetSelections(list);
        QList<TPersistent*> out;
        for (int i = 0; i < list->GetCount(); ++i) out << list->Get(i);
        return out;
    }
    // Sets the designer's selection and then calls SelectionChanged directly, so the structure is
    // told at a known moment with the same list.
    void designerSelects(QList<TPersistent*> objects)
    {
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        for (TPersistent* o : objects) list->Add(o);
        designer->SetSelections(list);
        structure->SelectionChanged(IPtr<IDesigner>(designer.get()), list);
    }
    QList<TZuvObject*> viewSelection()
    {
        // Walks the view's selection by handing each node back to get the next one, until a null
        // pointer ends it.
        QList<TZuvObject*> out;
        const auto v2 = Supports<IOTAStructureView110>(StructureView());
        for (IPtr<IOTAStructureNode> n = v2->GetFirstSelected(); n; n = v2->GetNextSelected(n))
            out << Supports<IStyleStructureNode>(n)->GetStyleObject();
        return out;
    }

    // Members are destroyed in reverse order of declaration, so the structure goes before the
    // hooks, the designer, the style and the form.
    TComponent form;
    std::unique_ptr<Zuv::TStyleContainer> style;
    IPtr<TEditingDesigner> designer;
    TStyleStructureHooks hooks;
    IPtr<TStyleStructure> structure;
    int locks = 0, made = 0, pastes = 0;
};

// The style objects under a parent, by style name.
QStringList names(TZuvObject* parent)
{
    // The order is that of the children in the parent, which is what the move and drag tests
    // compare.
    QStringList out;
    for (int i = 0; i < parent->ChildrenCount(); ++i) out << parent->Children(i)->StyleName;
    return out;
}
// Reads the nodes' side of the same order. For named objects it must equal names() of the parent;
// unnamed ones show a caption made from their class.
QStringList captions(TStyleStructureNode* parent)
{
    QStringList out;
    for (int i = 0; i < parent->ChildCount(); ++i) out << parent->Child(i)->Caption();
    return out;
}

} // namespace

// Checks which objects get a node and how captions change while a style name is set and cleared.
TEST_F(StyleTreeTest, NodesMirrorTheStoredObjectsAndUnnamedOnesAreNumberedOnceTheyLoseAName)
{
    // An object with Stored off gets no node, although it stays a child of the style.
    auto* hidden = add(style.get(), "hidden");
    hidden->Stored = false;
    open();
    ASSERT_EQ(structure->TreeRoot()->ChildCount(), 1);
    EXPECT_EQ(styleNode()->StyleObject(), style.get());
    EXPECT_EQ(styleNode()->ChildCount(), 0) << "a style whose only child is not stored shows the root alone";
    EXPECT_TRUE(styleNode()->GetExpanded());
    int count = 0;
    structure->Get_RootNodeCount(count);
    EXPECT_EQ(count, 1);
    QString type;
    structure->get_StructureType(type);
    EXPECT_EQ(type, "Designer.StructureType");

    // The description gets no node either: the style then has four children, but the expected
    // captions list just the two rectangles.
    auto* description = new Zuv::TStyleDescription(nullptr);
    description->SetParent(style.get());
    TRectangle* first = add(style.get());
    TRectangle* second = add(style.get());
    add(second, "inner");
    // The objects were added after open(), so the tree must be rebuilt before node() can find
    // them.
    structure->ReloadData();
    // Neither rectangle has had a name yet, so both show the plain class caption without a number.
    EXPECT_EQ(captions(styleNode()), (QStringList{"Rectangle", "Rectangle"}));
    EXPECT_EQ(captions(node(second)), QStringList{"inner"});

    first->StyleName = "named";
    EXPECT_EQ(node(first)->GetCaption(), "named");
    // The caption is also read through the call with an out parameter and a result code; both ways
    // must agree.
    QString caption;
    EXPECT_EQ(node(first)->Get_Caption(caption), S_OK);
    EXPECT_EQ(caption, "named");
    first->StyleName.clear();
    EXPECT_EQ(node(first)->GetCaption(), "Rectangle1");
    second->StyleName = "x";
    // The caption is read while the name "x" is set, so the node has seen a name before it is
    // cleared again.
    node(second)->GetCaption();
    second->StyleName.clear();
    EXPECT_EQ(node(second)->GetCaption(), "Rectangle2") << "Rectangle1 is taken by its sibling";

    // Starts as true, so the false expected for the root must really have been written by the
    // call; the second call then has to turn it back to true.
    bool allowed = true;
    styleNode()->DragAllowed(allowed);
    EXPECT_FALSE(allowed) << "the style root is never dragged";
    node(first)->DragAllowed(allowed);
    EXPECT_TRUE(allowed);
}

// Runs one drag per table row on a fresh style with D, A, T and B at the top and t1 inside T.
TEST_F(StyleTreeTest, NodeDragsMoveObjectsAboveOntoAndBelowOthers)
{
    // Objects are given by name, since the style is rebuilt for each row and pointers would not
    // last.
    struct Case {
        const char* dragged;
        const char* target;
        int position;
        QStringList top; // the top-level objects afterwards
        QStringList inT; // the children of T afterwards
        int effect;
    };
    // Places count after the removal. For D below T, D leaves index 0, T moves from 2 to 1, and D
    // goes in at 2, giving A, T, D, B. For B above A nothing before A moves, so B goes in at 1. A
    // drop onto T appends after t1.
    const Case cases[] = {
        // Below a later sibling: the place is taken after the dragged node left.
        {"D", "T", sdpBelow, {"A", "T", "D", "B"}, {"t1"}, sdeCopy},
        {"B", "A", sdpAbove, {"D", "B", "A", "T"}, {"t1"}, sdeCopy},
        {"D", "B", sdpBelow, {"A", "T", "B", "D"}, {"t1"}, sdeCopy},
        {"A", "D", sdpBelow, {"D", "A", "T", "B"}, {"t1"}, sdeCopy},
        {"D", "T", sdpOnto, {"A", "T", "B"}, {"t1", "D"}, sdeCopy},
        {"t1", "A", sdpAbove, {"D", "t1", "A", "T", "B"}, {}, sdeCopy},
        {"D", "D", sdpBelow, {"D", "A", "T", "B"}, {"t1"}, sdeNone},
        {"T", "t1", sdpOnto, {"D", "A", "T", "B"}, {"t1"}, sdeNone}, // onto its own descendant
        {"T", "T", sdpOnto, {"D", "A", "T", "B"}, {"t1"}, sdeNone},
        {"style", "A", sdpAbove, {"D", "A", "T", "B"}, {"t1"}, sdeNone}, // the style root stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.dragged, c.target).arg(c.position).toStdString());
        style = std::make_unique<Zuv::TStyleContainer>();
        style->StyleName = "style";
        for (const char* n : {"D", "A", "T", "B"}) add(style.get(), n);
        add(style->FindStyleResource("T"), "t1");
        open();
        // The container is taken directly when the row names it; the other names are looked up
        // among its style resources.
        TZuvObject* dragged = c.dragged == QString("style") ? style.get() : style->FindStyleResource(c.dragged);
        // GetDataObject takes no node, so what is dragged is decided by the selection made in the
        // view here.
        kx::userSelectStructureNodes({iface(dragged)});
        QMimeData* data = nullptr;
        ASSERT_EQ(structure->GetDataObject(data), S_OK);
        // The caller owns the drag data, and it has to live until DragDrop has returned.
        std::unique_ptr<QMimeData> own(data);
        // The start value -1 is none of the expected effects, so a drop that left the parameter
        // alone would fail.
        int effect = -1;
        TZuvObject* target = style->FindStyleResource(c.target);
        // A refused drop still returns S_OK; the refusal shows only in the effect sdeNone and in
        // the unchanged order.
        ASSERT_EQ(node(target)->DragDrop(data, c.position, effect), S_OK);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(names(style.get()), c.top);
        EXPECT_EQ(names(style->FindStyleResource("T")), c.inT);
        EXPECT_EQ(captions(styleNode()), c.top) << "the nodes follow the objects";
        // The structure is released before the next round replaces the style it was built on.
        structure = {};
        kx::resetEditWindows();
    }
}

// Follows one selection through both directions, with the deferred clearing, a busy view and a
// foreign context; the steps build on each other, so their order matters.
TEST_F(StyleTreeTest, TheDesignersSelectionIsShownAndTheViewsReachesTheDesignerAnEmptyOneOnlyAtIdle)
{
    TRectangle* a = add(style.get(), "a");
    TRectangle* b = add(style.get(), "b");
    TRectangle* inner = add(b, "inner");
    open();

    designerSelects({inner, a});
    // The order is the designer's: in the tree, a would come before inner.
    EXPECT_EQ(viewSelection(), (QList<TZuvObject*>{inner, a}));

    kx::userSelectStructureNodes({iface(b)});
    EXPECT_EQ(designerSelection(), QList<TPersistent*>{b});

    // Nothing, then something within one idle cycle: the designer keeps it.
    kx::userSelectStructureNodes({});
    // An empty view selection is only noted as pending, and the designer still has b.
    EXPECT_TRUE(structure->PendingClearSelection());
    EXPECT_EQ(designerSelection(), QList<TPersistent*>{b});
    kx::userSelectStructureNodes({iface(a)});
    // Choosing a node cancels the pending clear, so the idle run that follows has nothing to
    // empty.
    EXPECT_FALSE(structure->PendingClearSelection());
    kx::runIdleHandlers();
    EXPECT_EQ(designerSelection(), QList<TPersistent*>{a});

    // Nothing that lasts until idle time clears it.
    kx::userSelectStructureNodes({});
    kx::runIdleHandlers();
    EXPECT_TRUE(designerSelection().isEmpty());

    // While the view is busy its selection is not passed on.
    kx::setStructureViewBusy(true);
    kx::userSelectStructureNodes({iface(b)});
    EXPECT_TRUE(designerSelection().isEmpty());
    kx::setStructureViewBusy(false);

    // Another context in the view: the designer's changes are not shown.
    StructureView()->SetStructureContext({});
    designerSelects({a});
    // The view still reports b, the node picked while it was busy, although the designer now has
    // a.
    EXPECT_EQ(viewSelection(), QList<TZuvObject*>{b});
}

// Checks the three buttons by index, the edit state and the edit actions. The later steps depend
// on the child order left by the earlier ones.
TEST_F(StyleTreeTest, TheToolBarDeletesAndMovesInnerObjectsAndTheStyleRootIsNeverCut)
{
    TRectangle* top = add(style.get(), "top");
    TRectangle* x = add(top, "x");
    TRectangle* y = add(top, "y");
    TRectangle* z = add(top, "z");
    open();
    int buttons = 0;
    structure->Get_ButtonCount(buttons);
    ASSERT_EQ(buttons, 3);
    QString hint;
    int image = 0;
    // The buttons' images are consecutive, from 26 to 28, in the order of these hints.
    const QStringList hints{"Delete object", "Bring Forward", "Send Backward"};
    for (int i = 0; i < 3; ++i) {
        structure->Get_ButtonHint(i, hint);
        structure->Get_ButtonImageIndex(i, image);
        EXPECT_EQ(hint, hints[i]);
        EXPECT_EQ(image, 26 + i);
    }
    auto enabled = [&](int i) {
        bool e = false;
        EXPECT_EQ(structure->Get_ButtonEnabled(i, e), S_OK);
        return e;
    };

    // The three flags are the expected enabled states of buttons 0, 1 and 2.
    struct Case {
        TZuvObject* selected;
        bool remove, forward, backward;
    };
    // With x, y and z at indexes 0, 1 and 2 of top, the middle object y is the one with both moves
    // enabled; z has just Bring Forward and x neither.
    const Case cases[] = {
        {top, true, false, false}, // a top-level style stays in place
        {x, true, false, false},   {y, true, true, true},
        {z, true, true, false},    {style.get(), false, false, false}, // the style root: no delete
    };
    for (const Case& c : cases) {
        designerSelects({c.selected});
        EXPECT_EQ(enabled(0), c.remove);
        EXPECT_EQ(enabled(1), c.forward);
        EXPECT_EQ(enabled(2), c.backward);
    }
    // The loop ended with the style root selected, so the state holds copy and paste without cut
    // or delete. With nothing selected it is 0.
    unsigned state = 0;
    structure->GetEditState(state);
    EXPECT_EQ(state, unsigned(esCanCopy | esCanPaste)) << "with the style root selected";
    designerSelects({});
    structure->GetEditState(state);
    EXPECT_EQ(state, 0u);

    designerSelects({y});
    // Bring Forward moves y one place towards the start, from index 1 to 0.
    ASSERT_EQ(structure->Invoke(1), S_OK);
    EXPECT_EQ(names(top), (QStringList{"y", "x", "z"}));
    EXPECT_EQ(captions(node(top)), (QStringList{"y", "x", "z"}));
    // After the first move x is in the middle, and Send Backward takes it from index 1 to 2.
    designerSelects({x});
    ASSERT_EQ(structure->Invoke(2), S_OK);
    EXPECT_EQ(names(top), (QStringList{"y", "z", "x"}));

    // Delete: the designer deletes what its root then owns, under the lock.
    designerSelects({z});
    bool done = false;
    hooks.LockInsertion = nullptr;
    // The structure passes the delete on to the designer, which frees z; afterwards the nodes must
    // match the remaining y and x.
    ASSERT_EQ(structure->EditAction(eaDelete, done), S_OK);
    EXPECT_TRUE(done);
    EXPECT_EQ(designer->actions, QList<int>{eaDelete});
    EXPECT_EQ(names(top), (QStringList{"y", "x"}));
    EXPECT_EQ(captions(node(top)), (QStringList{"y", "x"}));
    EXPECT_EQ(locks, 0);

    designerSelects({style.get()});
    ASSERT_EQ(structure->EditAction(eaCut, done), S_OK);
    // The recorded list is unchanged, which shows that the cut did not reach the designer.
    EXPECT_EQ(designer->actions, QList<int>{eaDelete}) << "the style root is not cut";
    ASSERT_EQ(structure->EditAction(eaPaste, done), S_OK);
    // Paste goes to the PasteFromClipboard hook, and it is available with the style root selected.
    EXPECT_EQ(pastes, 1);
}

TEST_F(StyleTreeTest, PaletteDropsMakeTheClassUnderTheTargetButNoStyleBook)
{
    TRectangle* top = add(style.get(), "top");
    open();
    // The palette entry carries the registered class; the drag data made from it is what a drop
    // receives in place of a dragged node.
    IPtr<IOTABasePaletteItem> circle(new TComponentPaletteItem(Zuv::FindZuvClass("TCircle"), "Shapes", {}));
    std::unique_ptr<QMimeData> drag(kx::NewPaletteDragData(circle));
    int effect = 0;
    ASSERT_EQ(node(top)->DragDrop(drag.get(), sdpOnto, effect), S_OK);
    EXPECT_EQ(effect, sdeCopy);
    ASSERT_EQ(top->ChildrenCount(), 1);
    EXPECT_TRUE(dynamic_cast<Zuv::TCircle*>(top->Children(0)));
    EXPECT_EQ(top->Children(0)->Owner(), nullptr);
    // The caption shows that the ObjectCreated hook named the new object and that the node took
    // the name over.
    EXPECT_EQ(captions(node(top)), QStringList{"made1"});

    IPtr<IOTABasePaletteItem> book(new TComponentPaletteItem(Zuv::FindZuvClass("TStyleBook"), "Shapes", {}));
    std::unique_ptr<QMimeData> bookDrag(kx::NewPaletteDragData(book));
    ASSERT_EQ(node(top)->DragDrop(bookDrag.get(), sdpOnto, effect), S_OK);
    // The effect still held sdeCopy from the first drop, so sdeNone must have been written by this
    // one. The call itself succeeds.
    EXPECT_EQ(effect, sdeNone);
    EXPECT_EQ(top->ChildrenCount(), 1);
}

// An exception thrown while a drop is being carried out must not leave the call: it turns into a
// failing result and a log line, and the half-made object is removed.
TEST_F(StyleTreeTest, AnExceptionInsideAViewCallIsAnErrorResultAndTheTreeStays)
{
    TRectangle* top = add(style.get(), "top");
    hooks.ObjectCreated = [](TZuvObject*) { throw Exception("naming failed"); };
    open();
    IPtr<IOTABasePaletteItem> circle(new TComponentPaletteItem(Zuv::FindZuvClass("TCircle"), "Shapes", {}));
    std::unique_ptr<QMimeData> drag(kx::NewPaletteDragData(circle));
    int effect = -1;
    // The message handler is a plain function pointer, so its lambda cannot capture; a static list
    // can be used without capturing. It is cleared because it keeps its content when the test is
    // repeated in one process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            logged << QString::fromLatin1(context.category) + QLatin1Char(' ') + text;
        });
    const HResult result = node(top)->DragDrop(drag.get(), sdpOnto, effect);
    // The old handler is put back before the expectations run, so just the messages of the drop
    // are collected.
    qInstallMessageHandler(previous);
    EXPECT_NE(result, S_OK);
    EXPECT_EQ(logged, QStringList{"kx.mdstyleeditor DragDrop failed: Exception: naming failed"})
        << "logged under the package's category";
    EXPECT_EQ(effect, sdeNone);
    EXPECT_EQ(node(top)->ChildCount(), 0);
    EXPECT_EQ(top->ChildrenCount(), 0) << "the object made for the drop goes again";
}

// Checks where the entries are inserted, their enabled states and what invoking one does to the
// objects and to the view's update depth.
TEST_F(StyleTreeTest, ThePopupMenuGetsEditAndControlEntriesThatActOnTheSelectedNode)
{
    TRectangle* top = add(style.get(), "top");
    TRectangle* x = add(top, "x");
    add(top, "y");
    add(top, "z");
    open();
    designerSelects({x});
    TMenuItem menu;
    menu.Add(new TMenuItem(&menu)); // the view's own entry stays below
    ASSERT_EQ(structure->InitPopupMenu(iface(x), &menu), S_OK);
    // Two entries are put above the one already there, so Edit is at 0, Control at 1 and the old
    // entry at 2.
    ASSERT_EQ(menu.Count(), 3);
    auto entry = [&](int i) { return IPtr<IOTAStructureNodeMenuItem>(dynamic_cast<TStyleMenuItem*>(menu.Items(i))); };
    QString caption;
    entry(0)->Get_Caption(caption);
    EXPECT_EQ(caption, "Edit");
    entry(1)->Get_Caption(caption);
    EXPECT_EQ(caption, "Control");
    int count = 0;
    entry(0)->Get_Count(count);
    EXPECT_EQ(count, 4);

    // Fetches a subentry through the interface, as the view would; the first index picks Edit or
    // Control.
    auto sub = [&](int menuIndex, int index) {
        IPtr<IOTAStructureNodeMenuItem> item;
        EXPECT_EQ(entry(menuIndex)->Get_Item(index, item), S_OK);
        return item;
    };
    bool enabled = false;
    sub(1, 0)->Get_Enabled(enabled);
    EXPECT_TRUE(enabled) << "Bring To Front: x is first of three";
    sub(1, 1)->Get_Enabled(enabled);
    EXPECT_FALSE(enabled) << "Send To Back: x is first already";
    ASSERT_EQ(sub(1, 0)->Invoke(), S_OK);
    // Bring To Front takes x from index 0 to the end of the list, index 2.
    EXPECT_EQ(names(top), (QStringList{"y", "z", "x"}));
    // A depth of 0 shows that each update begun on the view was also ended.
    EXPECT_EQ(kx::structureUpdateDepth(), 0);

    // With the style root selected the edit entries offer no cut or delete.
    designerSelects({style.get()});
    TMenuItem rootMenu;
    structure->InitPopupMenu(iface(style.get()), &rootMenu);
    QList<bool> states;
    for (int i = 0; i < 4; ++i) {
        IPtr<IOTAStructureNodeMenuItem> item;
        IPtr<IOTAStructureNodeMenuItem>(dynamic_cast<TStyleMenuItem*>(rootMenu.Items(0)))->Get_Item(i, item);
        item->Get_Enabled(enabled);
        states << enabled;
    }
    // The first and last edit entries, cut and delete, are off for the style root; copy and paste
    // between them stay on.
    EXPECT_EQ(states, (QList<bool>{false, true, true, false}));
}

// Two circles share one picture taken from the palette entry of their class, while a class without
// an entry gets none.
TEST_F(StyleTreeTest, NodesShowThePalettePictureOfTheirClassPaintedOnce)
{
    IPtr<TPaintedItem> circle(new TPaintedItem("TCircle"));
    // The palette belongs to the services and not to the fixture, so the entry added here is
    // removed by hand at the end of the test.
    const IPtr<IOTAPaletteGroup> group = kx::PaletteServices()->GetBaseGroup()->AddGroup("Shapes", "ShapesGroup");
    group->AddItem(IPtr<IOTABasePaletteItem>(static_cast<IOTAComponentPaletteItem*>(circle.get())));
    auto* a = new Zuv::TCircle(nullptr);
    a->SetParent(style.get());
    auto* b = new Zuv::TCircle(nullptr);
    b->SetParent(style.get());
    TRectangle* plain = add(style.get(), "plain");
    open();
    EXPECT_GE(node(a)->GetImageIndex(), 0);
    EXPECT_EQ(node(b)->GetImageIndex(), node(a)->GetImageIndex());
    // No palette entry exists here for the rectangle's class, and -1 stands for no picture.
    EXPECT_EQ(node(plain)->GetImageIndex(), -1);
    EXPECT_EQ(circle->paints, 1) << "the picture of a class is painted once";
    // Two nodes but one bitmap: the index found for the first circle is used again for the second.
    EXPECT_EQ(kx::structureBitmapCount(), 1);
    group->RemoveItem("TCircle");
}

// Nodes are counted references, so the view can still call them after the tree or the whole
// structure has gone; they must then give harmless answers.
TEST_F(StyleTreeTest, NodesTheViewStillHoldsAnswerAfterTheirStructureWent)
{
    TRectangle* top = add(style.get(), "top");
    open();
    IPtr<IOTAStructureNode> held = iface(top);
    IPtr<IOTAStructureNode> root = iface(style.get());
    structure->ReloadData(); // the view keeps a node of the old tree
    StructureView()->SetStructureContext({});
    structure = {};
    // The styled object is still alive, and the detached node still gives its caption.
    EXPECT_EQ(held->GetCaption(), "top");
    // The same node reports true while its structure is open.
    EXPECT_FALSE(root->GetExpanded());
    int effect = -1;
    // A detached node accepts the call even with null data and answers that nothing was dropped.
    EXPECT_EQ(Supports<IOTADragStructureNode>(held)->DragDrop(nullptr, sdpOnto, effect), S_OK);
    EXPECT_EQ(effect, sdeNone);
}

// Activating the context again takes the designer's selection as the valid one and drops a clear
// that was still waiting.
TEST_F(StyleTreeTest, WhenTheViewShowsTheStructureAgainItShowsTheDesignersSelection)
{
    TRectangle* a = add(style.get(), "a");
    open();
    // Unlike designerSelects(), this makes no direct SelectionChanged call on the structure.
    designer->SelectComponent(a);
    kx::userSelectStructureNodes({});
    EXPECT_TRUE(structure->PendingClearSelection());
    structure->ContextActivated();
    EXPECT_FALSE(structure->PendingClearSelection()) << "the empty selection of before no longer counts";
    EXPECT_EQ(viewSelection(), QList<TZuvObject*>{a});
    // Running the idle handlers proves that the clear was really cancelled and not just hidden by
    // the flag.
    kx::runIdleHandlers();
    EXPECT_EQ(designerSelection(), QList<TPersistent*>{a});
}
