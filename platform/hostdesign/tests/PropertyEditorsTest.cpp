// Property editors over published properties, registered editors taking
// their place, component and selection editors, and the plain root designer.
#include "hostdesign/PropertyEditors.h"
#include "hostdesign/PropertyFrameworks.h"

#include "GaugeFixture.h"
#include "hostcore/RegistrationList.h"

#include <gtest/gtest.h>

namespace {

using namespace designtest;

class PropertyEditors : public ::testing::Test {
protected:
    // The gauge classes are registered before the designer creates components of them.
    // ResetModified comes last, so a test that finds the designer modified knows its own steps did
    // it.
    void SetUp() override
    {
        classes = std::make_unique<GaugeClasses>();
        form = new TComponent;
        form->SetName("Form1");
        designer = IPtr<TRootDesigner>(new TRootDesigner(form));
        a = static_cast<TPeGauge*>(designer->CreateComponent(&gGauge));
        b = static_cast<TPeGauge*>(designer->CreateComponent(&gGauge));
        designer->ResetModified();
    }
    // The form is deleted while its classes are still registered, the reverse of SetUp. The
    // designer is a member released with the fixture, so it outlives its root here and has to cope
    // with that.
    void TearDown() override
    {
        delete form;
        classes.reset();
    }
    // Collects the rows in the order they are reported. The returned pointers keep the rows alive
    // after the selection list is gone, which the test of a freed component relies on.
    std::vector<IPtr<IProperty>> rows(std::initializer_list<TPersistent*> selected)
    {
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        for (TPersistent* p : selected) sel->Add(p);
        std::vector<IPtr<IProperty>> out;
        GetComponentProperties(sel, designer, [&](const IPtr<IProperty>& p) { out.push_back(p); });
        return out;
    }
    // The name is compared exactly, case included. A missing row gives a null pointer, which tests
    // use to show that a row was left out; using the result unchecked would crash if it is
    // missing.
    static IPtr<IProperty> row(const std::vector<IPtr<IProperty>>& rows, const char* name)
    {
        for (const auto& r : rows)
            if (r->GetName() == QLatin1String(name)) return r;
        return {};
    }

    std::unique_ptr<GaugeClasses> classes;
    TComponent* form = nullptr;
    IPtr<TRootDesigner> designer;
    // Plain pointers that keep nothing alive. A test that frees one sets it to null.
    TPeGauge* a = nullptr;
    TPeGauge* b = nullptr;
};

TEST_F(PropertyEditors, TheRootDesignerNamesCreatesAndSelects)
{
    // A new name is the class name without its T and a number not yet taken: the two gauges get 1
    // and 2, and TForm gets 2 because the root is already called Form1.
    EXPECT_EQ(a->Name(), QStringLiteral("PeGauge1"));
    EXPECT_EQ(b->Name(), QStringLiteral("PeGauge2"));
    EXPECT_EQ(designer->UniqueName("TForm"), QStringLiteral("Form2")); // the root's own name counts
    // Component names are looked up ignoring case.
    EXPECT_EQ(designer->GetComponent("pegauge2"), b);
    EXPECT_THROW(designer->CreateComponent(nullptr), Exception);
    int changes = 0;
    // Adds exactly 1 for each call. The product with 0 changes nothing in the sum but uses the
    // list, so a null selection would be noticed.
    designer->OnSelectionChanged = [&](const IPtr<IDesignerSelections>& s) { changes += 1 + 0 * s->GetCount(); };
    designer->SelectComponent(a);
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    // GetSelections fills a list supplied by the caller; it does not return one.
    designer->GetSelections(sel);
    ASSERT_EQ(sel->GetCount(), 1);
    EXPECT_EQ(sel->Get(0), a);
    // Adding a listed object again returns its present index, here 0, and the list does not grow.
    EXPECT_EQ(sel->Add(a), 0); // once only
    designer->ClearSelection();
    IPtr<IDesignerSelections> none(new TDesignerSelections);
    designer->GetSelections(none);
    EXPECT_EQ(none->GetCount(), 0);
    // One change for selecting and one for clearing. Reading the selection reports none.
    EXPECT_EQ(changes, 2);
    // Selecting is not an edit, and neither is the refused CreateComponent(nullptr) above.
    EXPECT_FALSE(designer->IsModified());
}

TEST(DesignerSelections, AnObjectIsListedOnceShortOrLongAndCopiedAsItIs)
{
    // Short lists are scanned and long ones indexed: each object keeps
    // its first place either way, across the change.
    std::vector<TPersistent> objects(40);
    TDesignerSelections list;
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(list.Add(&objects[i]), int(i)) << i;
        // After each addition the first, a middle and the newest object are added again; at i = 10
        // these are 0, 5 and 10. Each must give its old index, also at the step where the list
        // turns from scanning to indexing.
        for (const size_t again : {size_t(0), i / 2, i})
            EXPECT_EQ(list.Add(&objects[again]), int(again)) << i << " then " << again;
    }
    EXPECT_EQ(list.GetCount(), 40);
    // A null object is refused with -1, which cannot be mistaken for an index.
    EXPECT_EQ(list.Add(nullptr), -1);
    // The bulk append starts from an empty list, from 5 entries and from 20, so it adds 40, 35 or
    // 20 objects. It must end in the same order as adding them singly.
    for (const size_t start : {size_t(0), size_t(5), size_t(20)}) {
        TDesignerSelections copy;
        for (size_t i = 0; i < start; ++i) copy.Add(&objects[i]);
        std::vector<TPersistent*> rest;
        for (size_t i = start; i < objects.size(); ++i) rest.push_back(&objects[i]);
        copy.AppendDistinct(rest);
        ASSERT_EQ(copy.GetCount(), 40) << start;
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(copy.Get(int(i)), &objects[i]) << start;
            // Adding again after a bulk append shows that the appended objects can be found too,
            // not just the ones added one by one.
            EXPECT_EQ(copy.Add(&objects[i]), int(i)) << start;
        }
        EXPECT_EQ(copy.GetCount(), 40) << start;
    }
}

TEST_F(PropertyEditors, RowsShowValuesListsAndAttributesByKind)
{
    // Set before the rows are read so that they have something to show: ordinal 1 of gsBar,
    // gsDial, gsText reads as "gsDial".
    a->Style = 1;
    a->Position = 42;
    const auto list = rows({a});
    QStringList names;
    for (const auto& r : list) names << r->GetName();
    // The rows are not sorted by name; callers get them in this fixed order.
    EXPECT_EQ(names, (QStringList{"Caption", "Position", "Style", "Active", "OnChange", "OnClick", "Scale"}));
    struct Case {
        const char* name;
        const char* value;
        const char* type;
        TPropertyAttributes attrs;
        TTypeKind kind;
    } cases[] = {
        {"Caption", "", "string", {paMultiSelect, paRevertable}, tkString},
        {"Position", "42", "Integer", {paMultiSelect, paRevertable}, tkInteger},
        {"Style", "gsDial", "TGaugeStyle", {paMultiSelect, paRevertable, paValueList, paSortList}, tkEnumeration},
        {"Active", "False", "Boolean", {paMultiSelect, paRevertable, paValueList, paSortList}, tkEnumeration},
        {"Scale", "(TPeScale)", "TPeScale", {paMultiSelect, paSubProperties, paReadOnly}, tkClass},
    };
    // The two enumerated kinds add a sorted value list. The sub-object shows its class name in
    // brackets, is read-only as text and offers sub-properties instead; it is also the one row
    // here that cannot be reverted.
    for (const Case& c : cases) {
        IPtr<IProperty> r = row(list, c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->GetValue(), QLatin1String(c.value)) << c.name;
        EXPECT_EQ(r->GetPropType(), QLatin1String(c.type)) << c.name;
        EXPECT_EQ(r->GetAttributes(), c.attrs) << c.name;
        EXPECT_EQ(Supports<IPropertyKind>(r)->GetKind(), c.kind) << c.name;
    }
    QStringList values;
    row(list, "Style")->GetValues([&](const QString& v) { values << v; });
    EXPECT_EQ(values, (QStringList{"gsBar", "gsDial", "gsText"}));
    // Style holds 1, which is not its default.
    EXPECT_FALSE(Supports<IProperty70>(row(list, "Style"))->GetIsDefault());
    EXPECT_TRUE(row(list, "Style")->HasInstance(a));
    EXPECT_FALSE(row(list, "Style")->HasInstance(b));
    // The attribute set keeps the members' ordinals.
    EXPECT_EQ((TPropertyAttributes{paValueList, paReadOnly, paNotNestable, paValueEditable}).bits(),
              (1u << 0) | (1u << 6) | (1u << 11) | (1u << 14));
}

TEST_F(PropertyEditors, SetValueEditAndRefusedTexts)
{
    const auto list = rows({a});
    row(list, "Position")->SetValue("7");
    EXPECT_EQ(a->Position, 7);
    EXPECT_TRUE(designer->IsModified());
    // Cleared so that the check after the refused text tells whether that attempt alone marked the
    // designer.
    designer->ResetModified();
    // A text the property refuses: the editor's error reaches the caller, the value stays.
    try {
        // Written with try and catch because the message is checked as well as the type.
        // ADD_FAILURE reports the case where nothing is thrown.
        row(list, "Position")->SetValue("seven");
        ADD_FAILURE() << "not refused";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid property value"));
    }
    EXPECT_EQ(a->Position, 7);
    EXPECT_FALSE(designer->IsModified());
    // A name outside the enumeration is refused and the old ordinal stays.
    EXPECT_THROW(row(list, "Style")->SetValue("gsNone"), EPropertyError);
    EXPECT_EQ(a->Style, 0);
    EXPECT_THROW(row(list, "Scale")->SetValue("x"), EPropertyError);
    // Edit on a value list takes the next value, round.
    row(list, "Style")->Edit();
    // From 0 to 1, and below from the last value, 2, back to 0. Style is set directly on the
    // component in between, so Edit must start from its present value.
    EXPECT_EQ(a->Style, 1);
    a->Style = 2;
    row(list, "Style")->Edit();
    EXPECT_EQ(a->Style, 0);
    QString edit;
    EXPECT_TRUE(row(list, "Active")->GetEditValue(edit));
    EXPECT_EQ(edit, QStringLiteral("False"));
    // Sub-rows of a sub-object carry their path.
    std::vector<IPtr<IProperty>> subs;
    row(list, "Scale")->GetProperties([&](const IPtr<IProperty>& p) { subs.push_back(p); });
    ASSERT_EQ(subs.size(), 2u);
    // The second sub-row is Max. Its value lands in the Scale object inside the gauge, not in a
    // copy of it.
    subs[1]->SetValue("50");
    EXPECT_EQ(a->Scale.Max, 50);
}

TEST_F(PropertyEditors, ARowWhoseComponentWasFreedShowsNothingAndRefusesValues)
{
    a->Caption = "Gone soon";
    // The rows are made while the component lives and used after it is gone, as happens when an
    // inspector still shows a component that has just been freed.
    const auto list = rows({a});
    designer->SelectComponent(a);
    // Freed directly, without telling the designer, which must still drop it from its selection.
    delete a;
    a = nullptr;
    IPtr<IDesignerSelections> selected(new TDesignerSelections);
    designer->GetSelections(selected);
    EXPECT_EQ(selected->GetCount(), 0);
    // The caption was "Gone soon", so empty text shows that no old value is handed out. The row is
    // still found by name, so GetName works after the component is gone.
    EXPECT_EQ(row(list, "Caption")->GetValue(), QString());
    // Reading gives an empty answer, but writing throws: a lost edit has to reach the caller.
    EXPECT_THROW(row(list, "Caption")->SetValue("x"), EPropertyError);
    EXPECT_FALSE(Supports<IProperty70>(row(list, "Style"))->GetIsDefault());
    std::vector<IPtr<IProperty>> subs;
    row(list, "Scale")->GetProperties([&](const IPtr<IProperty>& p) { subs.push_back(p); });
    EXPECT_TRUE(subs.empty());
}

TEST_F(PropertyEditors, SeveralInstancesShareRowsAndBlankDifferentValues)
{
    a->Position = 1;
    b->Position = 2;
    a->Caption = b->Caption = "Same";
    const auto list = rows({a, b});
    // Positions 1 and 2 differ, so the shared row shows nothing, while the equal captions are
    // shown.
    EXPECT_EQ(row(list, "Position")->GetValue(), QString());
    EXPECT_FALSE(row(list, "Position")->AllEqual());
    EXPECT_EQ(row(list, "Caption")->GetValue(), QStringLiteral("Same"));
    // One write goes to both gauges, replacing 1 and 2 with 5.
    row(list, "Position")->SetValue("5");
    EXPECT_EQ(a->Position, 5);
    EXPECT_EQ(b->Position, 5);
}

// A registered editor that answers without multi-select and records edits.
class TRecordingProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    // Static because the editors are made inside the library and the test never holds one. The
    // count therefore carries over between tests and is set to 0 before use.
    static inline int edits = 0;
    static inline QString lastEdited;
    void Edit() override
    {
        ++edits;
        lastEdited = GetName();
    }
    // paMultiSelect is left out on purpose: that alone takes the row away when two components are
    // selected.
    TPropertyAttributes GetAttributes() override { return {paDialog}; }
};
// Registered by address, so it sits at namespace scope, where it outlives the registrations that
// point to it.
const TPropertyEditorClassInfo gRecording{
    "TRecordingProperty",
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TRecordingProperty(d, n); }};

TEST_F(PropertyEditors, RegisteredEditorsTakeTheirRowsAndTheDefaultEditorEditsTheBestEvent)
{
    // The registrations end with this list, so at the end of the test the plain editors are back.
    kx::RegistrationList regs;
    // An entry is narrowed by type name, class and property name together, so Caption, also of
    // type "string", keeps its plain editor.
    regs << kx::addPropertyEditor("string", &gGauge, "OnClick", &gRecording)
         << kx::addPropertyEditor("string", &gGauge, "OnChange", &gRecording);
    auto list = rows({a});
    EXPECT_EQ(row(list, "OnClick")->GetAttributes(), TPropertyAttributes{paDialog});
    EXPECT_EQ(row(list, "Caption")->GetAttributes(), (TPropertyAttributes{paMultiSelect, paRevertable}));
    // Without multi-select the row leaves a selection of two.
    EXPECT_FALSE(row(rows({a, b}), "OnClick"));

    // No component editor registered: the default one edits OnChange before OnClick.
    IPtr<IComponentEditor> editor = GetComponentEditor(a, designer);
    // The default editor is a real object with no verbs; its Edit passes the work on to a
    // property's editor.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetVerbCount(), 0);
    EXPECT_EQ(editor->GetComponent(), a);
    TRecordingProperty::edits = 0;
    editor->Edit();
    // Both events have the recording editor, so a count of 1 shows that just one of them was
    // edited.
    EXPECT_EQ(TRecordingProperty::edits, 1);
    EXPECT_EQ(TRecordingProperty::lastEdited, QStringLiteral("OnChange"));
}

// An editor that works in Loom designers only.
class TLoomOnlyProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override { return {paDialog, paReadOnly, paLoomOnly}; }
};
const TPropertyEditorClassInfo gLoomOnly{
    "TLoomOnlyProperty",
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TLoomOnlyProperty(d, n); }};

// A root of another framework: its class starts a class group of its own.
class TPeOtherRoot : public TComponent {
public:
    using TComponent::TComponent;
};

TEST_F(PropertyEditors, ALoomOnlyEditorsRowIsLeftOutInAnotherFrameworksDesigner)
{
    kx::RegistrationList regs;
    regs << kx::addPropertyEditor("string", &gGauge, "Caption", &gLoomOnly);
    // A Loom root (the base group): the row is there with the editor's attributes.
    ASSERT_TRUE(IsLoomDesigner(designer));
    // The unfiltered case comes first, so that the missing row further down can be put down to the
    // other designer and not to the registration.
    ASSERT_TRUE(row(rows({a}), "Caption"));
    EXPECT_TRUE(row(rows({a}), "Caption")->GetAttributes().contains(paLoomOnly));
    // No designer at all counts as a Loom one.
    EXPECT_TRUE(IsLoomDesigner({}));

    // A local object whose address goes into the class registry, so it must be unregistered before
    // the test returns.
    TPersistentClassInfo otherClass;
    otherClass.ClassName = "TPeOtherRoot";
    RegisterClass<TPeOtherRoot>(&otherClass);
    StartClassGroup(&otherClass);
    {
        auto* other = new TPeOtherRoot;
        other->SetName("Other1");
        IPtr<TRootDesigner> otherDesigner(new TRootDesigner(other));
        // The gauge is of the same class as in the Loom designer. What differs is the root, and
        // the root's class group decides which framework the designer belongs to.
        auto* g = static_cast<TPeGauge*>(otherDesigner->CreateComponent(&gGauge));
        EXPECT_FALSE(IsLoomDesigner(otherDesigner));
        EXPECT_FALSE(PropertyServesDesigner({paLoomOnly}, otherDesigner));
        EXPECT_TRUE(PropertyServesDesigner({paDialog}, otherDesigner));
        IPtr<IDesignerSelections> sel(new TDesignerSelections);
        sel->Add(g);
        QStringList names;
        GetComponentProperties(sel, otherDesigner, [&](const IPtr<IProperty>& p) { names << p->GetName(); });
        EXPECT_FALSE(names.contains(QStringLiteral("Caption")));
        // Only that row: the others stay.
        EXPECT_TRUE(names.contains(QStringLiteral("Position")));
        EXPECT_TRUE(names.contains(QStringLiteral("OnClick")));
        // The form is freed before otherDesigner and the selection leave the block, the same order
        // as in TearDown.
        delete other;
    }
    UnRegisterClass(&otherClass);
    // The editor without its registration: the plain row is back in the Loom designer.
    regs.reset();
    // The row must exist again for this to run; its attributes then show that the plain editor is
    // back.
    EXPECT_FALSE(row(rows({a}), "Caption")->GetAttributes().contains(paLoomOnly));
    EXPECT_TRUE(PropertyServesDesigner({paLoomOnly}, designer));
}

TEST_F(PropertyEditors, AnEditorOfAClassTypeServesTheClassesDerivedFromIt)
{
    // The sub-object's class derives from a base that has an editor.
    TPersistentClassInfo base;
    // The base is not registered as a class here. It is reached through the Parent pointer of the
    // derived one.
    base.ClassName = "TPeScaleBase";
    TPersistentClassInfo derived = scaleClass();
    derived.Parent = &base;
    // The two descriptions stand for the same C++ class, so the fixture's one is taken out before
    // the one with a parent goes in.
    UnRegisterClass(&gScale);
    RegisterClass<TPeScale>(&derived);
    // Kept as the yardstick for the plain editor. The next line makes sure it differs from the
    // recording editor's attributes, or the later comparisons would prove nothing.
    const TPropertyAttributes plain = row(rows({a}), "Scale")->GetAttributes();
    EXPECT_NE(plain, TPropertyAttributes{paDialog});
    {
        kx::RegistrationList regs;
        regs << kx::addPropertyEditor("TPeScaleBase", nullptr, "", &gRecording);
        EXPECT_EQ(row(rows({a}), "Scale")->GetAttributes(), TPropertyAttributes{paDialog});
        // An editor of the exact type comes first.
        regs << kx::addPropertyEditor("TPeScale", nullptr, "", TPropertyEditor::ClassOfKind(pkClass));
        EXPECT_EQ(row(rows({a}), "Scale")->GetAttributes(), plain);
    }
    EXPECT_EQ(row(rows({a}), "Scale")->GetAttributes(), plain);
    // derived and base are locals, so the registry has to point at the fixture's description again
    // before they go.
    UnRegisterClass(&derived);
    RegisterClass<TPeScale>(&gScale);
}

class TVerbEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    QString GetVerb(int) override { return QStringLiteral("Reset Position"); }
    void ExecuteVerb(int) override
    {
        // The cast holds because this editor is registered for the gauge class. Writing the field
        // tells the designer nothing, so Modified is called right after it.
        static_cast<TPeGauge*>(GetComponent())->Position = 0;
        designer_->Modified();
    }
};
const TComponentEditorClassInfo gVerbEditor{
    "TVerbEditor",
    [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new TVerbEditor(c, d); }};

TEST_F(PropertyEditors, RegisteredComponentAndSelectionEditorsAreMadeForTheirClasses)
{
    kx::RegistrationList regs;
    regs << kx::addComponentEditor(&gGauge, &gVerbEditor) << kx::addSelectionEditor(&gGauge, &gNoEvents);
    a->Position = 9;
    IPtr<IComponentEditor> editor = GetComponentEditor(a, designer);
    ASSERT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), QStringLiteral("Reset Position"));
    editor->ExecuteVerb(0);
    EXPECT_EQ(a->Position, 0);
    EXPECT_TRUE(designer->IsModified());

    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    sel->Add(a);
    sel->Add(b);
    const auto editors = GetSelectionEditors(sel, designer);
    // Two gauges selected still give one selection editor: it is made for the class, not for each
    // component.
    ASSERT_EQ(editors.size(), 1u);
    QStringList units;
    editors[0]->RequiresUnits([&](const QString& u) { units << u; });
    EXPECT_EQ(units, QStringList{"Gauges"});
    TPropertyList props = rows({a, b});
    // The filter changes the list it is given: OnChange is taken out and Caption stays.
    Supports<ISelectionPropertyFilter>(editors[0])->FilterProperties(sel, props);
    EXPECT_FALSE(row(props, "OnChange"));
    EXPECT_TRUE(row(props, "Caption"));
}

} // namespace

namespace {

TEST(PossibleStreamTest, StartsOfFormText)
{
    struct Case {
        const char* text;
        bool possible;
    };
    // Leading blanks and line breaks are skipped and case is ignored, but the text must begin with
    // one of the keywords and go on after it. "object" alone has nothing following, and in
    // "objects" and "inheritedX" the word does not end where the keyword does.
    for (const Case& c : {Case{"object Form1: TForm", true}, Case{"  \r\n\tOBJECT A: TB", true},
                          Case{"inherited Form2: TForm2\r\n", true}, Case{"Inline Frame1: TFrame1 ", true},
                          Case{"object", false}, Case{"objects are here", false}, Case{"the object A: TB", false},
                          Case{"", false}, Case{"\r\n", false}, Case{"inheritedX: T", false}}) {
        EXPECT_EQ(PossibleStream(QString::fromLatin1(c.text)), c.possible) << c.text;
    }
}

} // namespace
