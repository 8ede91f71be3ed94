// Expression-driven explorer items: building, image inheritance, scopes
// along the item chain, the enabled test, commands and component streams.
#include "ExplorerFakes.h"

#include "dbviewservices/StructureViewServices.h"

#include "bindwise/Expression.h"

#include "hostdesign/DataExplorerAPI.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace explorertest;

namespace {

// The scopes given here sit on the root, so items added below it find them through the item chain.
// The two name texts are quoted literals, so they evaluate without any scope.
IPtr<TExprRootItem> makeRoot(const TScopeArray& scopes = {}, const QString& identity = QStringLiteral("Objects"))
{
    return IPtr<TExprRootItem>(
        new TExprRootItem(identity, QStringLiteral("\"Main\""), QStringLiteral("\"Main\""), scopes));
}

// Evaluates through the item interface. The scopes passed are the caller's, separate from those
// stored on the item and its ancestors, and an exception from the evaluation is left to reach the
// test.
TValue eval(const IPtr<IOTADataExplorerItem>& item, const QString& text, const TScopeArray& scopes = {})
{
    return item->EvaluateValueRec(TDEValueRec(text), scopes);
}

} // namespace

// Building only stores texts and links: the fake root object has no GetDriverNodes or
// DiscardDriverNodes, so evaluating these expressions while the tree is built would fail.
TEST(ExprItems, BuildingGivesTheItemsTheirExpressionsAndTheRootIsARoot)
{
    FakeObject objects(QStringLiteral("objects"));
    const auto root = makeRoot({{QStringLiteral("Objects"), &objects}});
    EXPECT_TRUE(root->IsRoot());
    EXPECT_TRUE(Supports<IOTADataExplorerRootItem>(root->AsItem()));
    EXPECT_EQ(root->GetObjectValue().Text, QStringLiteral("Objects"));
    EXPECT_EQ(root->GetDisplayNameValue().Text, QStringLiteral("\"Main\""));
    ASSERT_EQ(root->GetScopesArray().size(), 1);
    // The scope holds the object's address, so a scoped object has to live as long as evaluations
    // may use it.
    EXPECT_EQ(root->GetScopesArray()[0].Object, &objects);
    EXPECT_EQ(makeRoot({}, QString())->GetObjectValue().Text, QString()) << "no identity, no object expression";

    // The first argument is the scope name for the enumerated element, the second the expression
    // that yields the elements. That is why the static item below can speak of "Driver".
    const auto drivers = root->AddCollectionItem(QStringLiteral("Driver"), QStringLiteral("Objects.GetDriverNodes()"));
    EXPECT_FALSE(drivers->IsRoot());
    EXPECT_EQ(drivers->GetEnumeratorScopeName(), QStringLiteral("Driver"));
    EXPECT_EQ(drivers->GetEnumeratorValue().Text, QStringLiteral("Objects.GetDriverNodes()"));
    EXPECT_EQ(drivers->GetRefreshValue().Text, QString());
    drivers->SetRefreshValue(TDEValueRec(QStringLiteral("Objects.DiscardDriverNodes()")));
    const auto driver = drivers->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"),
                                               QStringLiteral("Driver.DisplayName"));
    // The first argument of AddStaticItem serves twice, as the identity and as the object
    // expression.
    EXPECT_EQ(driver->GetIdentityValue().Text, QStringLiteral("Driver"));
    EXPECT_EQ(driver->GetObjectValue().Text, QStringLiteral("Driver"));
    EXPECT_EQ(driver->GetNameValue().Text, QStringLiteral("Driver.Name"));
    EXPECT_EQ(driver->GetParent(), drivers.get());
    EXPECT_EQ(drivers->GetParent(), root.get());
    EXPECT_EQ(root->GetItemCount(), 1);
    // The kind of an item is told by the interface it supports: the root's child answers as a
    // collection, the collection's child as a static node, and the collection does not answer as a
    // static node.
    EXPECT_TRUE(Supports<IOTADataExplorerNodeCollectionItem>(root->GetItemsArray()[0]));
    EXPECT_TRUE(Supports<IOTADataExplorerStaticNodeItem>(drivers->GetItemsArray()[0]));
    EXPECT_FALSE(Supports<IOTADataExplorerStaticNodeItem>(root->GetItemsArray()[0]));

    driver->AddCommand(QStringLiteral("\"&Refresh\""), QStringLiteral("Commands.Refresh(Driver, _Item)"));
    // The arguments run caption, execute, enabled, visible. Each has a different text here, so a
    // swapped pair would show up below.
    driver->AddCommand(QStringLiteral("\"&Add\""), QStringLiteral("x"), QStringLiteral("True"),
                       QStringLiteral("False"));
    ASSERT_EQ(driver->GetCommandsArray().size(), 2);
    const auto second = Supports<IExprCommand>(driver->GetCommandsArray()[1]);
    // Stops the test before a null command would be dereferenced.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetCaptionExpression(), QStringLiteral("\"&Add\""));
    EXPECT_EQ(second->GetExecuteExpression(), QStringLiteral("x"));
    EXPECT_EQ(second->GetEnabledExpression(), QStringLiteral("True"));
    EXPECT_EQ(second->GetVisibleExpression(), QStringLiteral("False"));
    EXPECT_EQ(Supports<IExprCommand>(driver->GetCommandsArray()[0])->GetVisibleExpression(), QString());
}

TEST(ExprItems, ListsRefuseIndexesOutsideTheirRange)
{
    const auto root = makeRoot();
    // One child makes 0 the only valid item index, while the command, scope and stream lists stay
    // empty.
    root->AddStaticItem(QString(), QStringLiteral("\"a\""), QStringLiteral("\"a\""));
    // For the items, -1 lies below the range, 1 equals the count and 100 is far past it.
    for (int index : {-1, 1, 100}) {
        EXPECT_THROW(root->GetItems()->GetItem(index), EArgumentOutOfRangeException) << index;
        EXPECT_THROW(root->GetCommands()->GetItem(index), EArgumentOutOfRangeException) << index;
        // The shift tries 0, 2 and 101, so index 0 is shown to be refused by an empty list.
        EXPECT_THROW(root->GetScopes()->GetItem(index + 1), EArgumentOutOfRangeException) << index;
        EXPECT_THROW(root->GetComponentStreams()->GetItem(index), EArgumentOutOfRangeException) << index;
    }
    // The valid index still works, so the refusals above come from the range check and not from a
    // list that always throws.
    EXPECT_TRUE(root->GetItems()->GetItem(0));
}

TEST(ExprItems, AChildTakesItsNearestStaticAncestorsImageWhenAdded)
{
    const auto root = makeRoot();
    // Has to come before the child is added, because the image is copied at that moment and not
    // looked up later.
    root->SetImageIndex(7);
    const auto fixed = root->AddStaticItem(QString(), QStringLiteral("\"a\""), QStringLiteral("\"a\""));
    EXPECT_EQ(fixed->GetImageIndex(), 7);
    EXPECT_EQ(fixed->GetImageIndexValue().Text, QString());

    // Index and expression exclude each other: setting one resets the other, the index to -1 and
    // the expression to empty text.
    fixed->SetImageIndexValue(TDEValueRec(QStringLiteral("IfThen(True, 2, 6)")));
    EXPECT_EQ(fixed->GetImageIndex(), -1) << "an expression clears the index";
    // The search for an image passes over the collection in between and reaches "fixed". As that
    // item now has an expression instead of an index, the expression is what gets copied.
    const auto underCollection = fixed->AddCollectionItem(QStringLiteral("X"), QStringLiteral("Y"))
                                     ->AddStaticItem(QString(), QStringLiteral("\"b\""), QStringLiteral("\"b\""));
    EXPECT_EQ(underCollection->GetImageIndexValue().Text, QStringLiteral("IfThen(True, 2, 6)"));
    EXPECT_EQ(underCollection->GetImageIndex(), -1);

    fixed->SetImageIndex(3);
    EXPECT_EQ(fixed->GetImageIndexValue().Text, QString()) << "an index clears the expression";
    EXPECT_EQ(underCollection->GetImageIndexValue().Text, QStringLiteral("IfThen(True, 2, 6)"))
        << "a later change of the ancestor is not passed on";

    IPtr<TExprItem> bare(new TExprItem);
    EXPECT_EQ(bare->AddStaticItem(QString(), QString(), QString())->GetImageIndex(), -1) << "no static ancestor";
}

// Names are bound in a fixed order: "_Item" first, then the scopes of the item and its ancestors,
// then those caller scopes whose names are still free. Each fake object carries its own name, so a
// result tells which scope supplied it.
TEST(ExprItems, EvaluationBindsTheItemThenTheChainThenUnboundCallerScopes)
{
    FakeObject objects(QStringLiteral("objects")), driver(QStringLiteral("driver")), other(QStringLiteral("other")),
        caller(QStringLiteral("caller"));
    FakeCommands commands;
    commands.setObjectName(QStringLiteral("commands"));
    const auto root = makeRoot({{QStringLiteral("Objects"), &objects}, {QStringLiteral("Commands"), &commands}});
    const auto child =
        root->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"), QStringLiteral("Driver.Name"));
    child->setObjectName(QStringLiteral("child"));
    const IPtr<IOTADataExplorerItem> item = child->AsItem();

    EXPECT_TRUE(eval(item, QString()).IsEmpty()) << "an empty expression touches nothing";
    EXPECT_EQ(eval(item, QStringLiteral("Objects.Name")), TValue(QStringLiteral("objects")));
    // No item in the chain has a scope called Driver, so the caller's is used.
    EXPECT_EQ(eval(item, QStringLiteral("Driver.Name"), {{QStringLiteral("Driver"), &driver}}),
              TValue(QStringLiteral("driver")));
    EXPECT_EQ(eval(item, QStringLiteral("Objects.Name"), {{QStringLiteral("Objects"), &other}}),
              TValue(QStringLiteral("objects")))
        << "a caller scope never shadows the chain's";
    // Is compares addresses. The caller binds "_Item" to "other" and Caller to the child, so the
    // answer is true only if the caller's "_Item" was ignored.
    EXPECT_EQ(eval(item, QStringLiteral("Commands.Is(_Item, Caller)"),
                   {{QStringLiteral("_Item"), &other}, {QStringLiteral("Caller"), child.get()}}),
              TValue(true))
        << "\"_Item\" is the evaluating item, whatever the caller binds";
    // Refresh returns nothing, which arrives as an empty value. Driver comes from the caller,
    // Commands from the root and "_Item" from the child.
    EXPECT_TRUE(
        eval(item, QStringLiteral("Commands.Refresh(Driver, _Item)"), {{QStringLiteral("Driver"), &driver}}).IsEmpty());
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("Refresh(driver,child)")});

    // A scope named along the chain twice, or named "_Item", fails every
    // evaluation at or below it, naming the expression.
    child->GetScopes()->Add({QStringLiteral("Objects"), &caller});
    // Caught by hand rather than with EXPECT_THROW because the message has to be examined too.
    try {
        eval(item, QStringLiteral("Objects.Name"));
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Objects.Name\""))) << e.Message().toStdString();
    }
    // The chain runs upwards only, so the root never meets the duplicate on its child.
    EXPECT_EQ(eval(root->AsItem(), QStringLiteral("Objects.Name")), TValue(QStringLiteral("objects")))
        << "above it all is well";
    const auto grandChild = child->AddStaticItem(QString(), QString(), QString());
    // The expression "1" reads no scope at all, so the error must come from binding the chain and
    // not from looking up a name.
    EXPECT_THROW(eval(grandChild->AsItem(), QStringLiteral("1")), EListError);
    const auto selfNamed = root->AddStaticItem(QString(), QString(), QString());
    selfNamed->GetScopes()->Add({QStringLiteral("_Item"), &caller});
    EXPECT_THROW(eval(selfNamed->AsItem(), QStringLiteral("1")), EListError);

    // The engine's errors reach the caller.
    EXPECT_THROW(eval(root->AsItem(), QStringLiteral("Nobody.Name")), bindwise::EBindingError);
    EXPECT_THROW(eval(root->AsItem(), QStringLiteral("Objects.")), bindwise::EBindingError);
}

// The result's type decides, not its truth: the string "False", the number 0 and nil all leave the
// item enabled.
TEST(ExprItems, OnlyABooleanFalseDisablesAStaticItem)
{
    FakeObject flags(QStringLiteral("flags"));
    const auto root = makeRoot({{QStringLiteral("F"), &flags}});
    const auto item = root->AddStaticItem(QString(), QString(), QString());
    const struct {
        const char* expression;
        bool enabled;
    } cases[] = {{"", true},  {"True", true}, {"False", false}, {"\"False\"", true},
                 {"0", true}, {"nil", true},  {"F.Flag", true}, {"F.Flag = False", false}};
    for (const auto& c : cases) {
        item->SetEnabledValue(TDEValueRec(QString::fromLatin1(c.expression)));
        // No caller scopes are passed, so F is found on the root.
        EXPECT_EQ(item->AsItem()->GetEnabled({}), c.enabled) << c.expression;
    }
    // The caller's scopes when given, else the item's own.
    FakeObject off(QStringLiteral("off"));
    off.Flag = false;
    item->SetEnabledValue(TDEValueRec(QStringLiteral("G.Flag")));
    EXPECT_FALSE(item->AsItem()->GetEnabled({{QStringLiteral("G"), &off}}));
    // G was known only through the caller. Without it the evaluation fails, and the error is
    // passed on instead of being taken as enabled or disabled.
    EXPECT_THROW(item->AsItem()->GetEnabled({}), bindwise::EBindingError);

    // Plain and collection items are always enabled; nothing is evaluated.
    const auto collection = root->AddCollectionItem(QStringLiteral("X"), QStringLiteral("Y"));
    // "Nobody" is bound nowhere, so evaluating it would throw. A plain true shows that the
    // expression was left alone.
    collection->SetEnabledValue(TDEValueRec(QStringLiteral("Nobody")));
    EXPECT_TRUE(collection->AsItem()->GetEnabled({}));
}

// Update evaluates the caption, enabled and visible expressions against the item and scopes it is
// given, and the getters are read afterwards. Execute evaluates its own expression separately.
TEST(ExprItems, CommandsUpdateAndExecuteThroughTheNodesItem)
{
    FakeObject driver(QStringLiteral("driver"));
    FakeCommands commands;
    const auto root = makeRoot({{QStringLiteral("Commands"), &commands}});
    const auto node = root->AddStaticItem(QString(), QString(), QString());
    node->setObjectName(QStringLiteral("node"));
    node->AddCommand(QStringLiteral("\"&Refresh\""), QStringLiteral("Commands.Refresh(Driver, _Item)"));
    // The driver is named "driver", so the visible expression gives false while the enabled one
    // follows Flag.
    node->AddCommand(QStringLiteral("Driver.Name"), QString(), QStringLiteral("Driver.Flag"),
                     QStringLiteral("Driver.Name <> \"driver\""));
    // The enabled expression yields a string. Unlike GetEnabled on an item, a command does not
    // accept a result that is not a boolean.
    node->AddCommand(QStringLiteral("1"), QString(), QStringLiteral("Driver.Name"), QString());
    const auto cmds = node->GetCommandsArray();
    const TScopeArray scopes{{QStringLiteral("Driver"), &driver}};

    cmds[0]->Update(node->AsItem(), scopes);
    EXPECT_EQ(cmds[0]->GetCaption(), QStringLiteral("&Refresh"));
    EXPECT_TRUE(cmds[0]->GetEnabled());
    EXPECT_TRUE(cmds[0]->GetVisible()) << "caption and execute only: stays enabled and visible";
    cmds[0]->Execute(node->AsItem(), scopes);
    EXPECT_EQ(commands.calls, QStringList{QStringLiteral("Refresh(driver,node)")});

    cmds[1]->Update(node->AsItem(), scopes);
    EXPECT_EQ(cmds[1]->GetCaption(), QStringLiteral("driver"));
    EXPECT_TRUE(cmds[1]->GetEnabled());
    EXPECT_FALSE(cmds[1]->GetVisible());
    driver.Flag = false;
    // The changed Flag is picked up by running Update again with the same scopes.
    cmds[1]->Update(node->AsItem(), scopes);
    EXPECT_FALSE(cmds[1]->GetEnabled());
    cmds[1]->Execute(node->AsItem(), scopes); // no execute expression: nothing

    try {
        cmds[2]->Update(node->AsItem(), scopes);
        ADD_FAILURE() << "a string enabled result";
    } catch (const EInvalidCast& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Driver.Name\""))) << e.Message().toStdString();
    }
    // A failed Update can leave a command half renewed, with the new caption already in place. The
    // number 1 is turned into text.
    EXPECT_EQ(cmds[2]->GetCaption(), QStringLiteral("1")) << "the caption was taken before the enabled test failed";
}

namespace {
// Overrides only the step that writes one object. The inherited GetStream finds and checks the
// object first, so "written" lists exactly the objects that passed.
class RecordingStream : public TExprComponentStreamForObject {
public:
    QList<QObject*> written;
    bool GetStreamForObject(QObject* Object, QIODevice* Stream) override
    {
        written << Object;
        Stream->write("object");
        return true;
    }
};
} // namespace

// GetStream evaluates the item's object expression with the caller's scopes and hands the result
// to GetStreamForObject only if it is a persistent object of a static item.
TEST(ExprItems, ComponentStreamsWriteOnlyPersistentObjectsOfStaticItems)
{
    StructureViewServices::initialization();
    EXPECT_EQ(kx::clipboardFormatName(CF_COMPONENTS), QStringLiteral("Ornith Components"));
    // Initialising a second time must leave CF_COMPONENTS with the number registered for the name.
    StructureViewServices::initialization();
    EXPECT_EQ(kx::registerClipboardFormat(QStringLiteral("Ornith Components")), CF_COMPONENTS) << "one number per name";

    // The two fakes differ only in the TPersistent base, so that alone decides between them.
    FakePersistent table(QStringLiteral("table"));
    FakeObject plain(QStringLiteral("plain"));
    const auto root = makeRoot();
    const auto node =
        root->AddStaticItem(QStringLiteral("Obj"), QStringLiteral("Obj.Name"), QStringLiteral("Obj.Name"));
    IPtr<RecordingStream> stream(new RecordingStream);
    node->GetComponentStreams()->Add(Supports<IOTADataExplorerComponentStream>(
        static_cast<IOTADataExplorerComponentStreamForObject*>(stream.get())));
    EXPECT_EQ(stream->GetFormat(), CF_COMPONENTS);
    EXPECT_EQ(stream->GetCaption(), QString());
    EXPECT_TRUE(stream->GetEnabled() && stream->GetVisible());

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(stream->GetStream(node->AsItem(), {{QStringLiteral("Obj"), &table}}, &out));
    EXPECT_EQ(out.data(), QByteArray("object"));
    EXPECT_FALSE(stream->GetStream(node->AsItem(), {{QStringLiteral("Obj"), &plain}}, &out)) << "not persistent";
    EXPECT_FALSE(stream->GetStream(node->AsItem(), {{QStringLiteral("Obj"), nullptr}}, &out)) << "nil";
    const auto collection = root->AddCollectionItem(QStringLiteral("Obj"), QStringLiteral("x"));
    // The table would be accepted on a static item, so the refusal is due to the kind of item.
    EXPECT_FALSE(stream->GetStream(collection->AsItem(), {{QStringLiteral("Obj"), &table}}, &out))
        << "a collection item";
    // One entry after four calls: the three refusals happened before the write step was reached.
    EXPECT_EQ(stream->written, QList<QObject*>{&table});

    IPtr<TDEComponentStreamForObject> base(new TDEComponentStreamForObject);
    // The base class writes nothing by default, even for a persistent object, so a subclass has to
    // override this step.
    EXPECT_FALSE(base->GetStreamForObject(&table, &out));
}

// Parents hold their children by counted references. A counted reference back to the parent would
// keep both alive after the root is released.
TEST(ExprItems, TheTreeHasNoReferenceCycle)
{
    // A QPointer does not own its object and turns null when the object is destroyed, so it can
    // watch the item without prolonging its life.
    QPointer<QObject> child;
    {
        const auto root = makeRoot();
        child = root->AddCollectionItem(QStringLiteral("X"), QStringLiteral("Y"))
                    ->AddStaticItem(QString(), QString(), QString())
                    .get();
        // The temporary references from the building calls are gone by now, so the item lives only
        // through the tree. Without this check the last one could pass on an item that never
        // survived.
        ASSERT_TRUE(child);
    }
    EXPECT_FALSE(child) << "releasing the root frees the whole tree";
}

TEST(DataExplorerAPI, TheEnumerableWrapperStepsThroughAListObject)
{
    FakeObject a(QStringLiteral("a")), b(QStringLiteral("b"));
    auto* list = new FakeList;
    // The null in the middle must be delivered like any other element: the end is decided by the
    // count, not by a null.
    list->items = {&a, nullptr, &b};
    TDEEnumerableWrapper e(list);
    QList<QObject*> seen;
    while (e.MoveNext()) seen << e.Current();
    EXPECT_EQ(seen, (QList<QObject*>{&a, nullptr, &b}));
    EXPECT_FALSE(e.MoveNext()) << "stays at the end";
    // The wrapper "e" is still in scope here, so it must not be stepped again after this.
    delete list;
    // A null list acts as an empty one.
    EXPECT_FALSE(TDEEnumerableWrapper(nullptr).MoveNext());
    EXPECT_FALSE(TDEEnumerableWrapper(&a).MoveNext()) << "an object without Count and Item has no elements";
}
