/*
 * Exercises the property layer of explorer objects, from definitions and lazy loading through
 * value changes, validation and saving to editors, actions and range checks. A small table node
 * with four differently attributed properties counts its loads, its set hooks and its save hooks,
 * so a test can tell how often a path ran as well as where it ended. Editors and actions register
 * themselves in lists shared by the whole process, which is why the fixture resets the unit around
 * each test. Nodes made with new are given back through Release at the end of a test.
 */
#include "classicdbbrowser/ExploreProperties.h"
#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/ExploreValues.h"

#include "RaisedText.h"
#include "kxtest/QtPrinters.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using namespace DbExplIF;

namespace propertiestest {

using classictest::raised;

QString message(ERuDError* error)
{
    std::unique_ptr<ERuDError> owned(error);
    return owned ? owned->Message() : QStringLiteral("<none>");
}

// A property with a save hook that counts.
class TCountingProperty : public TEProperty {
public:
    using TEProperty::TEProperty;
    // The inherited hook is not called, so a save has no effect here beyond the count.
    void DoSave() override { ++saves; }
    int saves = 0;
};

// A table node: its properties are "Name" (a required, editable string),
// "Rows" (an editable integer), "Kind" (read-only) and "Note" (editable
// only while new); children come from a list of names.
class TTableNode : public TExploreObject {
public:
    static TExploreObjectClass StaticClass()
    {
        // The class value is the address of this object, so it has to be static: repeated calls
        // then yield the same pointer, and it stays good after the call returns.
        static const TExploreClass cls{"TTableNode", TExploreObject::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }

    // The names are kept until DoLoadChildren needs them. Nodes made there get the default empty
    // list, so the tree ends one level below the node that was given names.
    TTableNode(TExploreObject* parent, const QString& name, QStringList childNames = {})
        : TExploreObject(parent), childNames_(std::move(childNames))
    {
        SetName(name);
        // These cover the operations the tests run on the node: creating a child, modifying,
        // saving and cancelling.
        SetStaticAttrs({eaData, eaNew, eaDelete, eaModify, eaRename, eaSave, eaCancel, eaRefresh});
    }
    // Runs on the first read of the properties and again after they were cleared. The counter lets
    // a test tell a reload from a cached answer.
    void DoLoadProperties() override
    {
        ++propertyLoads;
        // The required property goes by the name Title, while its display title is "Table title".
        // Lookups use the name and error messages quote the title; the other three have no title,
        // so their messages quote the name.
        add("Title", ftString, {paEditable, paRequired}, "Table title");
        add("Rows", ftInteger, {paEditable});
        add("Kind", ftString, {});
        // Without paEditable this one is read-only on a loaded object and becomes editable on one
        // made through New.
        add("Note", ftString, {paEditNew});
    }
    void DoLoadChildren() override
    {
        // The pointer is not kept here: passing this as the parent is what puts the new node in
        // the children list.
        for (const QString& n : childNames_) new TTableNode(this, n);
    }
    void DoNew(TExploreObject*& result, const QString& parameter) override
    {
        // The node must exist before the inherited method runs, because that method receives it
        // through the reference parameter.
        result = new TTableNode(this, parameter);
        TExploreObject::DoNew(result, parameter);
    }
    // Records the names in call order and does nothing else, so the list shows which value changes
    // reached the hook and which bypassed it.
    void SetPropertyValue(TEProperty* property) override { setHooks << property->Name(); }
    // Loads the properties if need be. The downcast holds because add, the one place that fills
    // this collection, creates nothing but TCountingProperty.
    TCountingProperty* prop(const char* name) { return static_cast<TCountingProperty*>(Properties()->ByName(name)); }

    int propertyLoads = 0;
    QStringList setHooks;

private:
    void add(const char* name, TFieldType type, TEPropertyAttributes attrs, const char* title = "")
    {
        // Constructing the property with the collection is what adds it; there is no separate
        // insertion.
        auto* p = new TCountingProperty(Properties());
        p->SetName(name);
        p->SetTitle(title);
        p->SetDataType(type);
        // Adding paGetEditor asks for a lookup among the registered editors when the editor is
        // first read.
        p->SetStaticAttrs(attrs + TEPropertyAttributes{paGetEditor});
        // Level 1 for each property gives the title-level test a stored level that can drop to 0.
        p->SetTitleLevel(1);
    }
    QStringList childNames_;
};

// Each test starts with fresh registries.
class ExplorePropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Finalization has to tolerate being run without a preceding initialization: here it comes
        // before the first one of the process, and TearDown repeats it after tests that have
        // already called it themselves.
        DbExplIF::finalization();
        DbExplIF::initialization();
    }
    void TearDown() override { DbExplIF::finalization(); }
};

TEST_F(ExplorePropertiesTest, AttributeLetters)
{
    struct Case {
        const char* code;
        TEPropertyAttributes start;
        TEPropertyAttributes expected;
    };
    // A letter adds its attribute, a minus makes the next letter remove one and a plus returns to
    // adding. With "E-d" on a set holding paGetEditor, E adds paEditable and d takes paGetEditor
    // out, leaving paEditable. An empty code returns the starting set.
    const Case cases[] = {
        {"ENRPASDVCdv",
         {},
         {paEditable, paEditNew, paRequired, paSubProperties, paAutoUpdate, paSortList, paEditor, paValues, paCompare,
          paGetEditor, paGetValue}},
        {"E-d", {paGetEditor}, {paEditable}},
        {"-E+R", {paEditable}, {paRequired}},
        {"e x?V", {}, {paValues}}, // letters are case-sensitive; others ignored
        {"", {paCompare}, {paCompare}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Comparing the bits checks the whole set, so a surplus attribute fails just as a missing
        // one does.
        EXPECT_EQ(GetPropertyAttrs(c.code, c.start).bits(), c.expected.bits());
    }
}

TEST_F(ExplorePropertiesTest, DefinitionsAndTheirCollection)
{
    TEPropertyDefs defs;
    // The constructor enters the definition in the collection, at the end, before it has a name.
    auto* a = new TEPropertyDef(&defs);
    a->SetName("Width");
    auto* b = new TEPropertyDef(&defs);
    b->SetName("Height");
    b->SetTitle("Row height");
    EXPECT_EQ(defs.Count(), 2);
    // A new definition already carries paGetEditor, before any attributes are set.
    EXPECT_EQ(a->StaticAttrs().bits(), TEPropertyAttributes{paGetEditor}.bits());
    // Without a title the name stands in for it, here "Width"; the next definition has a title,
    // which then takes precedence.
    EXPECT_EQ(a->TitleName(), "Width");
    EXPECT_EQ(b->TitleName(), "Row height");
    EXPECT_EQ(defs.ByName("Height"), b);
    EXPECT_EQ(defs.FindByName("height"), nullptr); // names: ordinal, with case
    EXPECT_EQ(defs.FindByTitle("ROW HEIGHT"), b);  // titles: without case
    // ByTitleName strips the surrounding quotes and ignores case, and for a definition without a
    // title it matches the name, as the next line shows with "Width".
    EXPECT_EQ(defs.ByTitleName("\"row height\""), b);
    EXPECT_EQ(defs.ByTitleName("Width"), a);
    EXPECT_EQ(raised([&] { defs.ByName("Depth"); }), "Property Depth does not exist");
    EXPECT_EQ(raised([&] { defs.ByTitle("Depth"); }), "Property Depth does not exist");
    // Moving b from index 1 to 0 pushes a to 1. With two entries the valid targets are 0 and 1, so
    // 2 raises instead of meaning "append".
    defs.MoveTo(b, 0);
    EXPECT_EQ(b->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_THROW(defs.MoveTo(a, 2), EListError);
    delete b; // leaves its collection
    EXPECT_EQ(defs.Count(), 1);

    // Sizes by type when none is stored.
    struct SizeCase {
        TFieldType type;
        int dataSize;
        int size;
    };
    // A stored size other than 0 wins even over a fixed-width type: an integer stored with 3
    // reports 3. With 0 the type decides, and a string, having no natural width, reports 0.
    const SizeCase sizes[] = {
        {ftSmallint, 0, 2}, {ftWord, 0, 2},    {ftBoolean, 0, 2},  {ftInteger, 0, 4},  {ftDate, 0, 4},
        {ftTime, 0, 4},     {ftAutoInc, 0, 4}, {ftFloat, 0, 8},    {ftCurrency, 0, 8}, {ftDateTime, 0, 8},
        {ftBCD, 0, 18},     {ftString, 0, 0},  {ftString, 30, 30}, {ftInteger, 3, 3},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(FieldTypeName(c.type).toStdString());
        // Reuses a, the one definition left after b was deleted. Both setters run for each case,
        // so no size carries over from the previous one.
        a->SetDataType(c.type);
        a->SetDataSize(c.dataSize);
        EXPECT_EQ(a->Size(), c.size);
    }
    a->SetDataType(ftMemo);
    EXPECT_EQ(a->DataClass(), vcString);

    // Assign copies the definition, the level through GetTitleLevel.
    TEPropertyDef copy(nullptr);
    a->SetTitle("Wide");
    a->SetTitleLevel(2);
    // Setting replaces the whole set, so the paGetEditor a new definition starts with is gone and
    // the copy must show paEditable alone.
    a->SetStaticAttrs({paEditable});
    copy.Assign(a);
    EXPECT_EQ(copy.Name(), "Width");
    EXPECT_EQ(copy.Title(), "Wide");
    EXPECT_EQ(copy.TitleLevel(), 2);
    EXPECT_EQ(copy.DataType(), ftMemo);
    EXPECT_EQ(copy.StaticAttrs().bits(), TEPropertyAttributes{paEditable}.bits());
}

TEST_F(ExplorePropertiesTest, FieldInfoAndCompatibility)
{
    struct Case {
        const char* text;
        const char* name;
        TFieldType type;
        int size;
        const char* rest;
    };
    // The form is name=type:size:rest. In "NOTE=ftMemo::more:text" the name ends at the equals
    // sign, the type at the first colon, the empty size reads as 0, and the rest keeps its own
    // colon. An unknown type name yields ftUnknown without stopping the parse, so size 4 and
    // "tail" still come through.
    const Case cases[] = {
        {"NAME=ftString:31", "NAME", ftString, 31, ""},
        {"ID=ftInteger", "ID", ftInteger, 0, ""},
        {"NOTE=ftMemo::more:text", "NOTE", ftMemo, 0, "more:text"},
        {"X=ftNoSuchType:4:tail", "X", ftUnknown, 4, "tail"},
        {"BARE", "BARE", ftUnknown, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TEPropertyDef def(nullptr);
        QString text = c.text;
        // The text is passed by reference and consumed: afterwards it holds what follows the
        // parsed part, which the last check of the loop compares.
        def.GetFieldInfoText(text);
        EXPECT_EQ(def.Name(), c.name);
        EXPECT_EQ(def.DataType(), c.type);
        EXPECT_EQ(def.DataSize(), c.size);
        EXPECT_EQ(text, c.rest);
    }
    TEPropertyDef bad(nullptr);
    // A size that is present but not a number raises, unlike a missing one, which gives 0.
    QString text = "N=ftString:wide";
    EXPECT_THROW(bad.GetFieldInfoText(text), EConvertError);

    TEPropertyDef def(nullptr);
    def.GetFieldInfo(TFieldDef("AMOUNT", ftWord, 0));
    EXPECT_EQ(def.Name(), "AMOUNT");
    // A definition of type Word fits a SmallInt field; size 0 fits any size.
    EXPECT_TRUE(def.IsFieldCompatible(TField("AMOUNT", ftSmallint, 2)));
    // The leniency for Word covers SmallInt but not the wider Integer.
    EXPECT_FALSE(def.IsFieldCompatible(TField("AMOUNT", ftInteger, 4)));
    def.SetDataType(ftTimeStamp);
    def.SetDataSize(8);
    EXPECT_TRUE(def.IsFieldCompatible(TField("T", ftDateTime, 8)));
    // A size of 0 on the field's side is accepted as well: a definition of size 8 takes fields of
    // 0 and 8 and refuses one of 4.
    EXPECT_TRUE(def.IsFieldCompatible(TField("T", ftTimeStamp, 0)));
    EXPECT_FALSE(def.IsFieldCompatible(TField("T", ftDateTime, 4)));
    def.SetTitle("Stamp");
    // The message names the definition by its title and the field by its name, each with type and
    // size.
    EXPECT_EQ(raised([&] { def.CheckField(TField("T", ftString, 20)); }),
              "Field mismatch between Stamp = ftTimeStamp(8) and DB T = ftString(20)");
    // The helper returns this text when the call finishes without an exception, so success and
    // failure can be compared in the same way.
    EXPECT_EQ(raised([&] { def.CheckField(TField("T", ftDateTime, 8)); }), "<nothing raised>");
}

TEST_F(ExplorePropertiesTest, PropertiesLoadOnFirstUseAndFollowTheObject)
{
    auto* table = new TTableNode(nullptr, "Orders");
    QList<TEInfo> loads;
    // The handler is set before anything reads the properties, otherwise the notice of the first
    // load would be missed.
    table->SetOnChange([&](TExploreObject*, TEChangeType c, TEInfo info) {
        if (c == exProperties) loads << info;
    });
    // Properties() hands out the collection without loading it; Count() on the next line is what
    // triggers the load.
    EXPECT_FALSE(table->Properties()->Loaded());
    EXPECT_EQ(table->Properties()->Count(), 4);
    EXPECT_EQ(table->propertyLoads, 1);
    EXPECT_EQ(loads, QList<TEInfo>{1}); // loaded: one notice, from the collection
    EXPECT_EQ(table->prop("Rows")->State(), esOld);
    EXPECT_TRUE(table->prop("Rows")->Value().isNull());

    // Unloading releases them; reading loads again.
    table->Properties()->Clear();
    // Neither Loaded nor RawItems loads anything, so these two checks have to come before
    // NameValue, which does.
    EXPECT_FALSE(table->Properties()->Loaded());
    EXPECT_TRUE(table->Properties()->RawItems().isEmpty());
    EXPECT_EQ(table->NameValue("Kind").isNull(), true);
    EXPECT_EQ(table->propertyLoads, 2);
    // An unknown name raises instead of reading as null, so a mistyped name cannot pass for an
    // empty value.
    EXPECT_EQ(raised([&] { table->NameValue("Nope"); }), "Property Nope does not exist");
    table->Release();
}

TEST_F(ExplorePropertiesTest, SettingValues)
{
    auto* table = new TTableNode(nullptr, "Orders");
    table->Load();

    // An editable value converts to the type's variant type and marks the
    // property and its object modified.
    table->SetNameValue("Rows", Variant("12"));
    EXPECT_EQ(table->NameValue("Rows").varType(), varInteger);
    EXPECT_EQ(table->NameValue("Rows").toInteger(), 12);
    EXPECT_EQ(table->prop("Rows")->State(), esModified);
    EXPECT_EQ(table->State(), esModified);
    EXPECT_EQ(table->Properties()->Modified(), 1);
    EXPECT_EQ(table->setHooks, QStringList{"Rows"});
    // Cancel has to undo each of the three markers, not just the object's state.
    table->Cancel();
    EXPECT_EQ(table->State(), esOld);
    EXPECT_EQ(table->prop("Rows")->State(), esOld);
    EXPECT_EQ(table->Properties()->Modified(), 0);

    // A value that does not convert raises and changes nothing: neither the
    // value nor the property's or the object's state.
    table->ResetValue("Rows", Variant(7), false);
    EXPECT_EQ(raised([&] { table->SetNameValue("Rows", Variant("many")); }), "Rows cannot have a value of many");
    EXPECT_EQ(table->NameValue("Rows").toInteger(), 7);
    EXPECT_EQ(table->prop("Rows")->State(), esOld);
    EXPECT_EQ(table->State(), esOld);
    EXPECT_EQ(table->Properties()->Modified(), 0);

    // Without paEditable: refused, unless the value is the present one.
    table->ResetValue("Kind", Variant("view"), false);
    // Kind has no paEditable, so "table" is refused and "view" stays. Setting "view" again is
    // accepted because nothing would change, and it leaves the state old.
    EXPECT_EQ(raised([&] { table->SetNameValue("Kind", Variant("table")); }), "Cannot edit Kind");
    EXPECT_EQ(table->NameValue("Kind").toString(), "view");
    EXPECT_EQ(table->prop("Kind")->State(), esOld);
    EXPECT_EQ(raised([&] { table->SetNameValue("Kind", Variant("view")); }), "<nothing raised>");
    EXPECT_EQ(table->State(), esOld);

    // paEditNew: editable only while the object is new.
    EXPECT_FALSE(table->prop("Note")->Attributes().contains(paEditable));
    table->Release();
}

TEST_F(ExplorePropertiesTest, RequiredValuesAndTexts)
{
    auto* table = new TTableNode(nullptr, "Orders");
    table->Load();
    TEProperty* title = table->prop("Title");
    table->SetNameDisplayText("Title", "Monthly");
    EXPECT_EQ(table->NameDisplayText("Title"), "Monthly");
    EXPECT_EQ(table->NameDefinitionText("Title"), "Monthly");
    // An empty text stores null; the required check then fails, raised at
    // once when the object is not locked.
    EXPECT_EQ(raised([&] { table->SetNameDisplayText("Title", ""); }), "A value must be specified for Table title");
    EXPECT_TRUE(title->Value().isNull());
    EXPECT_EQ(title->Valid(), vsInvalid);
    EXPECT_EQ(table->Properties()->Valid(), vsInvalid);

    // Inside an edit the check waits for the validation.
    table->Cancel();
    // BeginModifying locks the object, which puts off the required check until EndModifying; the
    // same null that raised above is accepted for now.
    table->BeginModifying();
    table->SetNameValue("Title", Variant("Draft"));
    EXPECT_EQ(raised([&] { table->SetNameValue("Title", Variant::null()); }), "<nothing raised>");
    table->SetNameValue("Rows", Variant(3));
    EXPECT_EQ(raised([&] { table->EndModifying(); }), "A value must be specified for Table title");
    EXPECT_EQ(table->Valid(), vsInvalid);

    // Collected: every property error, with the property attached.
    TStringList errors;
    table->Validate(&errors);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors[0], "A value must be specified for Table title");
    // The list holds untyped pointers. A base class may sit at another address than the whole
    // object, so the expected pointer has to be converted to TEChangeSource first, as the stored
    // one was.
    EXPECT_EQ(errors.Objects(0), static_cast<void*>(static_cast<TEChangeSource*>(title)));
    table->Release();
}

TEST_F(ExplorePropertiesTest, ResetStateAndTitleLevel)
{
    auto* table = new TTableNode(nullptr, "Orders");
    QList<TEInfo> infos;
    table->SetOnChange([&](TExploreObject*, TEChangeType c, TEInfo info) {
        if (c == exProperties) infos << info;
    });
    table->Load();
    // Drops the notice from loading, so that what follows is due to ResetValue alone.
    infos.clear();
    table->ResetValue("Kind", Variant("view"), false);
    EXPECT_EQ(infos, QList<TEInfo>{2});
    EXPECT_TRUE(table->setHooks.isEmpty());
    EXPECT_EQ(table->prop("Kind")->State(), esOld);
    // ResetValue ignores that Kind is read-only, and its last argument decides whether the set
    // hook runs: false left the list empty, true adds "Kind".
    table->ResetValue("Kind", Variant("table"), true);
    EXPECT_EQ(table->setHooks, QStringList{"Kind"});
    EXPECT_EQ(raised([&] { table->ResetValue("Nope", Variant(1), false); }), "Property Nope does not exist");

    // A property's state only goes up, or back to old.
    table->SetPropertyState("Kind", esModified);
    EXPECT_EQ(table->Properties()->Modified(), 1);
    EXPECT_EQ(table->State(), esModified);
    // esChildModified ranks below esModified, so the request has no effect and the property stays
    // modified.
    table->SetPropertyState("Kind", esChildModified);
    EXPECT_EQ(table->prop("Kind")->State(), esModified);
    table->SetPropertyState("Kind", esOld);
    EXPECT_EQ(table->Properties()->Modified(), 0);

    // A shown level drops to 0 for a read-only property without a value or
    // an editor; an editable one keeps it.
    TEProperty* kind = table->prop("Kind");
    // Kind is read-only but holds "table", and a value is enough to keep its level.
    EXPECT_EQ(kind->TitleLevel(), 1);
    kind->ResetValue(Variant::null());
    EXPECT_EQ(kind->TitleLevel(), 0);
    EXPECT_EQ(kind->StoredTitleLevel(), 1);
    EXPECT_EQ(table->prop("Rows")->TitleLevel(), 1);
    // Counts the properties whose level lies in the range, here 1 to 1. The last argument asks for
    // both attributes when true and for either when false: Title has both, giving 1, and Rows has
    // paEditable, giving 2. Kind and Note have neither.
    EXPECT_EQ(table->Properties()->HasAttributes(1, 1, {paEditable, paRequired}, true), 1);
    EXPECT_EQ(table->Properties()->HasAttributes(1, 1, {paEditable, paRequired}, false), 2);
    // The highest level set is 1, so the range 2 to 5 finds nothing.
    EXPECT_EQ(table->Properties()->HasAttributes(2, 5, {paEditable}, false), 0);
    table->Release();
}

TEST_F(ExplorePropertiesTest, SaveRunsTheHooksOfModifiedPropertiesAndNewObjectsEditNew)
{
    auto* root = new TTableNode(nullptr, "Root", {"A", "B"});
    auto* a = static_cast<TTableNode*>(root->Children()->ByName("A"));
    a->SetNameValue("Rows", Variant(5));
    a->SetNameValue("Title", Variant("Alpha"));
    a->Save();
    EXPECT_EQ(a->prop("Rows")->saves, 1);
    EXPECT_EQ(a->prop("Title")->saves, 1);
    // Kind was not changed, so Save passes over its hook.
    EXPECT_EQ(a->prop("Kind")->saves, 0);
    EXPECT_EQ(a->State(), esOld);
    EXPECT_EQ(a->prop("Rows")->State(), esOld);
    // Cancelling runs no hook.
    a->SetNameValue("Rows", Variant(6));
    // The count stays at 1, from the earlier Save, although Rows had been modified again.
    a->Cancel();
    EXPECT_EQ(a->prop("Rows")->saves, 1);

    // A new object's properties start new, and paEditNew makes one editable.
    root->Children()->Clear();
    auto* made = static_cast<TTableNode*>(root->New("C"));
    // An assertion, not an expectation, because the lines below would dereference null.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->prop("Note")->State(), esNew);
    EXPECT_TRUE(made->prop("Note")->Attributes().contains(paEditable));
    made->SetNameValue("Note", Variant("draft"));
    EXPECT_EQ(made->NameValue("Note").toString(), "draft");
    // Title is required, so it must have a value before EndModifying validates the new object.
    made->SetNameValue("Title", Variant("Gamma"));
    made->EndModifying();

    // PropertiesEqual: a missing property counts as null.
    EXPECT_EQ(root->Children()->PropertiesEqual("Title", Variant("Gamma")), 1);
    EXPECT_EQ(root->Children()->PropertiesEqual("Rows", Variant::null()), 3);
    EXPECT_EQ(root->Children()->PropertiesEqual("Missing", Variant::null()), 3);
    EXPECT_EQ(root->Children()->PropertiesEqual("Missing", Variant(1)), 0);
    root->Release();
}

TEST_F(ExplorePropertiesTest, ChoiceListsStepAndList)
{
    auto* table = new TTableNode(nullptr, "Orders");
    // The property keeps a pointer to this local editor, so it has to outlive the table's release
    // at the end.
    TEStringValues values;
    values.SetStrings({"small", "medium", "large"});
    TEProperty* kind = table->prop("Kind");
    // Kind is read-only as loaded; Edit can step its value only once it is editable.
    kind->SetStaticAttrs({paEditable});
    kind->SetEditor(&values);
    // The attribute comes from the editor, as the property itself was just given paEditable alone.
    EXPECT_TRUE(kind->Attributes().contains(paValues));
    QStringList shown;
    kind->GetDisplayTexts([&](const QString& s) { shown << s; });
    EXPECT_EQ(shown, values.Strings());

    struct Case {
        Variant before;
        const char* after;
    };
    // Edit moves to the entry after the present one and wraps: "large" at index 2 goes to "small"
    // at 0.
    const Case cases[] = {
        {Variant("large"), "small"}, // the last steps to the first
        {Variant("small"), "medium"},
        {Variant("other"), "small"}, // not found: the first
        {Variant::null(), "small"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VToS(c.before).toStdString());
        kind->ResetValue(c.before);
        kind->Edit();
        EXPECT_EQ(kind->Value().toString(), c.after);
    }
    EXPECT_EQ(values.IndexOfValue(Variant("medium")), 1);
    EXPECT_EQ(values.IndexOfValue(Variant("huge")), -1);
    // With no choices there is nothing to step to, so Edit leaves the value alone instead of
    // clearing it.
    values.SetStrings({});
    kind->ResetValue(Variant("kept"));
    kind->Edit();
    EXPECT_EQ(kind->Value().toString(), "kept");
    // The editor is shared, never owned: releasing the object leaves it.
    table->Release();
    EXPECT_EQ(values.Attributes().bits(), TEPropertyAttributes{paValues}.bits());
}

TEST_F(ExplorePropertiesTest, RegisteredEditorsMatchAndTheLaterWins)
{
    // A null class and an empty object class match any object; the property name must still fit.
    // Constructing an editor registers it.
    auto* anyRows = new TERegisteredValues(nullptr, "", "Rows");
    auto* tableRows = new TERegisteredEditor(TTableNode::StaticClass(), "TableNode", "Rows");
    auto* otherClass = new TERegisteredEditor(TTableNode::StaticClass(), "View", "Rows");
    ASSERT_EQ(RegisteredPropertyEditors()->size(), 3);

    struct Case {
        TExploreObjectClass cls;
        const char* objectClass;
        const char* name;
        TERegisteredPE* expected;
    };
    // In the first case both anyRows and tableRows match, and tableRows was registered later. For
    // the plain TExploreObject the two editors tied to TTableNode drop out, which leaves anyRows.
    const Case cases[] = {
        {TTableNode::StaticClass(), "TableNode", "Rows", tableRows},
        {TTableNode::StaticClass(), "View", "Rows", otherClass},
        {TExploreObject::StaticClass(), "TableNode", "Rows", anyRows}, // a base class is not the class
        {TTableNode::StaticClass(), "TableNode", "rows", nullptr},     // exact names
        {nullptr, "", "Rows", anyRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectClass);
        EXPECT_EQ(GetRegisteredPropertyEditor(c.cls, c.objectClass, c.name), c.expected);
    }
    // Both match: the one registered later wins.
    auto* later = new TERegisteredValues(TTableNode::StaticClass(), "", "Rows");
    EXPECT_EQ(GetRegisteredPropertyEditor(TTableNode::StaticClass(), "TableNode", "Rows"), later);
    delete later; // leaves the registry
    EXPECT_EQ(GetRegisteredPropertyEditor(TTableNode::StaticClass(), "TableNode", "Rows"), tableRows);

    // A property of an object looks its editor up on first use.
    auto* table = new TTableNode(nullptr, "Orders");
    // The object class is the class name without its leading T, which is why the registrations
    // above say "TableNode".
    EXPECT_EQ(table->GetObjectClass(), "TableNode");
    EXPECT_EQ(table->prop("Rows")->Editor(), tableRows);
    EXPECT_TRUE(table->prop("Rows")->Attributes().contains(paEditor));
    // The lookup replaced the request for an editor with the editor itself, so paGetEditor is gone
    // once Editor has been read.
    EXPECT_FALSE(table->prop("Rows")->Attributes().contains(paGetEditor));
    EXPECT_EQ(table->prop("Kind")->Editor(), nullptr);
    // The table goes first, since its Rows property still refers to an editor that the
    // finalization below frees.
    table->Release();

    // The unit's finalization releases the registered editors.
    DbExplIF::finalization();
    EXPECT_EQ(RegisteredPropertyEditors(), nullptr);
    // A lookup without a registry answers null, so it may be made after the unit has ended.
    EXPECT_EQ(GetRegisteredPropertyEditor(nullptr, "", "Rows"), nullptr);
}

TEST_F(ExplorePropertiesTest, Actions)
{
    // Counts its runs, so that a refused execution can be told from one that went through.
    struct TCounting : TERegisteredAction {
        using TERegisteredAction::TERegisteredAction;
        void DoExecute(TExploreObject*) override { ++runs; }
        int runs = 0;
    };
    auto* forTables = new TCounting(TTableNode::StaticClass(), "", "Analyze");
    auto* forViews = new TCounting(nullptr, "View", "Refresh view");
    auto* table = new TTableNode(nullptr, "Orders");

    TEActions* actions = table->Actions();
    // An object without actions of its own hands out the shared registered list, the same pointer
    // and not a copy.
    EXPECT_EQ(actions, RegisteredActions());
    EXPECT_EQ(actions->Count(), 2);
    EXPECT_EQ(actions->ByText("Analyze"), forTables);
    EXPECT_EQ(actions->FindByText("analyze"), nullptr);
    EXPECT_EQ(raised([&] { actions->ByText("Drop"); }), "Object Drop does not exist");

    // The first action matches by class. The second asks for the object class "View", while this
    // node's is "TableNode", so it is not present at all, which differs from disabled.
    EXPECT_EQ(forTables->EnabledState(table), enEnabled);
    EXPECT_EQ(forViews->EnabledState(table), enNotPresent);
    forTables->Execute(table);
    EXPECT_EQ(forTables->runs, 1);
    EXPECT_EQ(raised([&] { forViews->Execute(table); }), "Operation not supported");
    ExecuteAction(nullptr, table); // nothing for no action
    table->Load();
    // An unsaved change disables the action; executing it then raises before DoExecute, so the run
    // count stays at 1.
    table->SetNameValue("Rows", Variant(1));
    EXPECT_EQ(forTables->EnabledState(table), enDisabled);
    EXPECT_EQ(raised([&] { forTables->Execute(table); }), "Operation not supported");
    EXPECT_EQ(forTables->runs, 1);

    // Another list counts its own actions, then the registered ones.
    TEActions own;
    auto* first = new TEAction(&own, "Own");
    // One own action plus two registered ones make 3: index 0 is the own one, 1 and 2 the
    // registered in their order, and 3 raises.
    ASSERT_EQ(own.Count(), 3);
    EXPECT_EQ(own.Items(0), first);
    EXPECT_EQ(own.Items(1), forTables);
    EXPECT_EQ(own.Items(2), forViews);
    EXPECT_THROW(own.Items(3), EListError);
    // The action made for the other list did not enter the registry.
    EXPECT_EQ(RegisteredActions()->Count(), 2);
    table->Release();
}

TEST_F(ExplorePropertiesTest, ValidRanges)
{
    auto* table = new TTableNode(nullptr, "Orders");
    TEProperty* rows = table->prop("Rows");
    struct CheckCase {
        Variant value, minimum, maximum;
        const char* expected;
    };
    // A null bound leaves that side open, so 10 passes when both are null. A null value is refused
    // against 1 to 9 even though Rows is not a required property.
    const CheckCase checks[] = {
        {Variant::null(), Variant(1), Variant(9), "A value must be specified for Rows"},
        {Variant(0), Variant(1), Variant(9), "Rows must be at least 1"},
        {Variant(10), Variant(1), Variant(9), "Rows must be no greater than 9"},
        {Variant(10), Variant::null(), Variant::null(), "<none>"},
        {Variant(5), Variant(1), Variant(9), "<none>"},
        {Variant("x"), Variant(1), Variant(9), "Rows cannot have a value of x"},
    };
    for (const CheckCase& c : checks) {
        SCOPED_TRACE(VToS(c.value).toStdString());
        // ResetValue stores the value without converting it, which is how the text "x" gets into
        // an integer property.
        rows->ResetValue(c.value);
        // CheckValidRange returns its error instead of raising it, so the caller has to free it,
        // which message does.
        EXPECT_EQ(message(CheckValidRange(rows, c.minimum, c.maximum)), c.expected);
    }
    struct ClampCase {
        Variant value, minimum, maximum;
        Variant expected;
    };
    // A value outside the bounds moves to the nearer one: 12 in 1 to 9 becomes 9. A null or
    // unconvertible value takes the minimum, or the maximum when there is no minimum, and with
    // neither bound null stays null.
    const ClampCase clamps[] = {
        {Variant::null(), Variant(1), Variant(9), Variant(1)},
        {Variant::null(), Variant::null(), Variant(9), Variant(9)},
        {Variant(0), Variant(1), Variant(9), Variant(1)},
        {Variant(12), Variant(1), Variant(9), Variant(9)},
        {Variant(4), Variant(1), Variant(9), Variant(4)},
        {Variant("x"), Variant(1), Variant(9), Variant(1)},
        {Variant("x"), Variant::null(), Variant(9), Variant(9)},
        {Variant::null(), Variant::null(), Variant::null(), Variant::null()},
    };
    for (const ClampCase& c : clamps) {
        SCOPED_TRACE(VToS(c.value).toStdString());
        rows->ResetValue(c.value);
        SetValidRange(rows, c.minimum, c.maximum);
        EXPECT_TRUE(VarEqual(rows->Value(), c.expected)) << VToS(rows->Value()).toStdString();
        // Clamping corrects the value without marking the property as modified by the user.
        EXPECT_EQ(rows->State(), esOld);
    }
    table->Release();
}

TEST_F(ExplorePropertiesTest, ReleasedListsRetireTheirStorageUntilTheUnitEnds)
{
    // The fixture has just initialised the unit; ending it here brings the count to 0, so what is
    // counted below comes from this node alone.
    DbExplIF::finalization();
    EXPECT_EQ(RetiredItemStoreCount(), 0);
    auto* root = new TTableNode(nullptr, "Root", {"A", "B"});
    // Reading the count loads the children, so the release has a filled list to give up.
    EXPECT_EQ(root->Children()->Count(), 2);
    root->Release();
    // A lower bound suffices, as the number of lists a node keeps is not what is tested.
    EXPECT_GE(RetiredItemStoreCount(), 1);
    DbExplIF::finalization();
    EXPECT_EQ(RetiredItemStoreCount(), 0);
}

} // namespace propertiestest
