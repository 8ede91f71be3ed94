// The style-sheet schema: css.xml read into the symbol table, resolution,
// the completion lists with their filter, and the value editors.
#include "CSSFixture.h"
#include "MarkupFixture.h"

#include "rtl/Exceptions.h"

#include "loom/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// Gives the names in the order the list holds at that moment, so comparisons with it also check
// the order. That order changes once the property's values have been sorted for completion.
QList<QByteArray> valueNames(const TCSSProperty* P)
{
    QList<QByteArray> out;
    for (const TCSSValue* v : P->ValueList) out << v->Name;
    return out;
}

// Gives each test a freshly loaded schema and a parser that owns the symbol table. A test first
// calls at() with a text holding a caret bar, which sets the parser's context, and then reads the
// active completion list through props() or values(), narrowed by SetFilter where wanted.
class CSSSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TCSSReader(table()).LoadFromFile(kSmallCss);
        // Loading leaves the sorting to the caller. The property tests below expect the sorted
        // order, both for the whole list and for the filtered ones.
        table()->AlphaSort();
    }
    TCSSSymbolTable* table() { return parser.SymbolTable(); }
    // Parses Text so that the parser's context selects the active list.
    void at(const QByteArray& Text) { parse = std::make_unique<CSSParse>(Text, &parser); }
    QList<QByteArray> props()
    {
        QList<QByteArray> out;
        // Count and index refer to the filtered list, not to the whole table, so the same loop
        // serves every filter.
        for (int i = 0; i < table()->KibitzPropCount(); ++i) out << table()->GetKibitzProp(i);
        return out;
    }
    QList<QByteArray> values()
    {
        QList<QByteArray> out;
        for (int i = 0; i < table()->KibitzValueCount(); ++i) out << table()->GetKibitzValue(i);
        return out;
    }
    // Declared before parse, so it is destroyed after it: the CSSParse object was given a pointer
    // to this parser.
    TStyleSheetParser parser;
    std::unique_ptr<CSSParse> parse;
};
} // namespace

TEST_F(CSSSchemaTest, PropertiesTypesAndValuesAreRead)
{
    EXPECT_EQ(table()->PropCount(), 8) << "the property without a name is skipped";
    // Asked for in capitals on purpose: the lookup ignores case.
    const TCSSProperty* color = table()->LookupProperty("COLOR");
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->IsInherited);
    EXPECT_EQ(color->MediaCount(), 2);
    EXPECT_FALSE(table()->LookupProperty("background")->IsInherited);
    EXPECT_EQ(valueNames(table()->LookupProperty("background")),
              (QList<QByteArray>{"fixed", "scroll", "repeat", "none"}))
        << "optional and sequence groups give their members once each";
    EXPECT_TRUE(table()->LookupType("length")->Editable);
    EXPECT_EQ(table()->LookupType("length")->IntrinsicTypeList.Count(), 2);
    // Compares pointers: there is one value object for a name, whatever the case it is asked for
    // in.
    EXPECT_EQ(table()->LookupValue("auto"), table()->LookupValue("AUTO"));
    EXPECT_EQ(table()->LookupProperty("ignored"), nullptr);
}

TEST_F(CSSSchemaTest, ResolutionFollowsReferencesAndEditableTypes)
{
    // color: the type's names, its reference's names, and the editor entry.
    EXPECT_EQ(valueNames(table()->LookupProperty("color")), (QList<QByteArray>{"red", "ButtonFace", "color"}));
    // The entry that stands for the editable type, unlike the plain names "red" and "ButtonFace"
    // beside it.
    EXPECT_EQ(table()->LookupValue("color")->Kind, cssVkType);
    // A type named like a property brings that property's values.
    EXPECT_EQ(valueNames(table()->LookupProperty("border-top")), valueNames(table()->LookupProperty("border-color")));
    // Cyclic references end.
    EXPECT_EQ(table()->LookupType("loop-a")->ValueList.Count(), 2);
    // Members of a cycle must be marked as resolved too.
    EXPECT_TRUE(table()->LookupType("loop-b")->Resolved);
}

TEST_F(CSSSchemaTest, EditorsInOrderWithTheirUnits)
{
    QList<QByteArray> names;
    for (int i = 0; i < table()->EditorCount(); ++i) names << table()->GetEditor(i)->Name;
    // An editor is named after its type with three dots added, and the index order is fixed, not
    // alphabetical.
    EXPECT_EQ(names, (QList<QByteArray>{"color...", "uri...", "angle...", "length...", "percentage...", "time...",
                                        "frequency...", "family-name..."}));
    // The dynamic cast also checks the class, giving null for any other. The static casts below
    // don't check, so those entries have to stay TCSSUnitEditor or a class derived from it.
    auto* length = dynamic_cast<TCSSLengthEditor*>(table()->LookupEditor("length..."));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->UnitList.GetItem(0), "px");
    EXPECT_EQ(static_cast<TCSSUnitEditor*>(table()->LookupEditor("angle..."))->UnitList.Count(), 1);
    EXPECT_EQ(static_cast<TCSSUnitEditor*>(table()->LookupEditor("time..."))->UnitList.Count(), 0);
    EXPECT_EQ(static_cast<TCSSUnitEditor*>(table()->LookupEditor("percentage..."))->UnitList.GetItem(0), "%");
    EXPECT_FALSE(table()->LookupEditor("family-name...")->Execute()) << "the family-name entry inserts nothing";
}

TEST_F(CSSSchemaTest, FontTypeListsTheInstalledFamilies)
{
    const QList<QByteArray> families = CSSFontFamilies();
    const TCSSProperty* ff = table()->LookupProperty("font-family");
    // The set removes families reported twice, since a name appears only once in the value list.
    // The list holds one entry more: families A, B, B give 2 + 1 = 3.
    EXPECT_EQ(ff->ValueCount(), int(QSet<QByteArray>(families.begin(), families.end()).size()) + 1);
    // The limit is in bytes, as size() counts them for a QByteArray, not in letters.
    for (const QByteArray& f : families) EXPECT_LE(f.size(), 64);
}

TEST_F(CSSSchemaTest, PropertyListFilters)
{
    at("h1 { |");
    ASSERT_EQ(parser.KibitzPos(), kpProperty);
    EXPECT_EQ(props().first(), "background") << "sorted";
    table()->SetFilter("co");
    EXPECT_EQ(props(), (QList<QByteArray>{"color", "content"}));
    table()->SetFilter("col");
    EXPECT_EQ(props(), (QList<QByteArray>{"color"}));
    // Widening the filter again brings back "cursor", so each SetFilter has to search the whole
    // list and not just the range left by the previous one.
    table()->SetFilter("c");
    EXPECT_EQ(props(), (QList<QByteArray>{"color", "content", "cursor"}));
    // The index is relative to the filtered list: color is 0, content 1, cursor 2. A prefix is
    // enough for a match.
    EXPECT_EQ(table()->FindIdent("cu"), 2);
    EXPECT_EQ(table()->FindIdent("zz"), -1);
    table()->SetFilter("zz");
    EXPECT_EQ(props(), QList<QByteArray>());
    EXPECT_EQ(table()->FindIdent("a"), -1) << "an empty range";
    table()->SetFilter("");
    // An empty filter restores the full list, the same eight properties that PropCount gives.
    EXPECT_EQ(props().size(), 8);
}

TEST_F(CSSSchemaTest, AFilterEndingInZMatchesEitherCase)
{
    // Properties named with z in either case after a prefix.
    TStyleSheetParser p;
    // Added out of order, with "ba" and "bb" as neighbours that sort just before and just behind
    // the matching names and must stay out of the range.
    for (const char* n : {"baz", "baZa", "bazb", "bb", "ba"}) p.SymbolTable()->NewProperty(n);
    p.SymbolTable()->AlphaSort();
    CSSParse c("a { |", &p);
    p.SymbolTable()->SetFilter("baz");
    QList<QByteArray> out;
    for (int i = 0; i < p.SymbolTable()->KibitzPropCount(); ++i) out << p.SymbolTable()->GetKibitzProp(i);
    EXPECT_EQ(out, (QList<QByteArray>{"baz", "baZa", "bazb"}));
    // Filter() gives back the stored form, whose last letter is now a capital, and not the text
    // that was passed in.
    EXPECT_EQ(p.SymbolTable()->Filter(), "baZ");
}

TEST_F(CSSSchemaTest, ValueListIsSortedWhenItBecomesTheKibitzProperty)
{
    at("h1 { background: |");
    ASSERT_EQ(parser.KibitzPos(), kpExpr);
    // Read from the schema as fixed, scroll, repeat, none; the order here comes from the sorting
    // done when the caret enters this property's value.
    EXPECT_EQ(values(), (QList<QByteArray>{"fixed", "none", "repeat", "scroll"}));
    EXPECT_TRUE(table()->LookupProperty("background")->Sorted);
    at("h1 { margin-top: |");
    // Editable types show up under their editor's name, with the dots, so a chosen entry can be
    // passed to LookupEditor.
    EXPECT_EQ(values(), (QList<QByteArray>{"auto", "length...", "percentage..."}));
    table()->SetFilter("l");
    EXPECT_EQ(values(), (QList<QByteArray>{"length..."}));
    at("h1 |");
    EXPECT_EQ(table()->KibitzValueCount(), 0);
    EXPECT_EQ(table()->FindIdent("a"), -1) << "no active list in a selector";
}

TEST_F(CSSSchemaTest, SharedValuesTakeTheKindSetLast)
{
    TStyleSheetParser p;
    SchemaFolder folder;
    // Property a refers to the type named length, while b has a literal value of the same name.
    // Both end in one shared value object.
    folder.write("kinds.xml", "<css><property name='a'><value type='length'/></property>"
                              "<property name='b'><value name='length'/></property>"
                              "<type name='length' editable='true'/></css>");
    TCSSReader(p.SymbolTable()).LoadFromFile(folder.path() + "kinds.xml");
    // b's literal value was read before resolution gave a the editor entry.
    EXPECT_EQ(p.SymbolTable()->LookupValue("length")->Kind, cssVkType);
    // Same pointer, so the kind that resolution set on behalf of a holds for b as well.
    EXPECT_EQ(p.SymbolTable()->LookupProperty("b")->ValueList.first(), p.SymbolTable()->LookupValue("length"));
}

TEST(CSSReaderTest, MissingMalformedAndForeignFiles)
{
    SchemaFolder folder;
    {
        TStyleSheetParser p;
        // This name was never written to the folder. Loading returns quietly, without an
        // exception.
        TCSSReader(p.SymbolTable()).LoadFromFile(folder.path() + "none.xml");
        EXPECT_EQ(p.SymbolTable()->PropCount(), 0);
        EXPECT_EQ(p.SymbolTable()->EditorCount(), 0) << "a missing file makes no editors";
    }
    {
        folder.write("bad.xml", "<css><property name='a'>");
        TStyleSheetParser p;
        try {
            TCSSReader(p.SymbolTable()).LoadFromFile(folder.path() + "bad.xml");
            // Reached only if loading didn't raise; it ends the test at once.
            FAIL() << "a malformed file raises";
        } catch (const Exception& e) {
            // The message has to name the file, so that the user can tell which schema is broken.
            EXPECT_TRUE(e.Message().contains("bad.xml")) << e.Message().toStdString();
        }
    }
    {
        folder.write("other.xml", "<schema><property name='a'/></schema>");
        TStyleSheetParser p;
        // Well-formed XML with a different root element: no error and no symbols, yet the editors
        // are made, unlike for a missing file.
        TCSSReader(p.SymbolTable()).LoadFromFile(folder.path() + "other.xml");
        EXPECT_EQ(p.SymbolTable()->PropCount(), 0);
        EXPECT_EQ(p.SymbolTable()->EditorCount(), 8) << "editors follow even without symbols";
    }
    {
        // No external entity is read.
        folder.write("secret.txt", "leak");
        folder.write("ent.xml", "<!DOCTYPE css [<!ENTITY x SYSTEM 'secret.txt'>]><css><property name='a'>"
                                "<value name='&x;'/></property></css>");
        TStyleSheetParser p;
        // Raising and reading on are both accepted, as XML forbids a reference to an external
        // entity in an attribute value. What counts is that the file's content never becomes a
        // value.
        try {
            TCSSReader(p.SymbolTable()).LoadFromFile(folder.path() + "ent.xml");
        } catch (const Exception&) {
        }
        EXPECT_EQ(p.SymbolTable()->LookupValue("leak"), nullptr);
    }
}

TEST(CSSEditorTest, UnitDialogGivesNumberAndUnit)
{
    TCSSLengthEditor e("length...");
    e.UnitList.Add("em");
    e.UnitList.Add("px");
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) {
        // The fields are found by their object names, so renaming ValueEdit or UnitCombo in the
        // form makes findChild return null here.
        form->findChild<QLineEdit*>("ValueEdit")->setText("12");
        auto* units = form->findChild<QComboBox*>("UnitCombo");
        EXPECT_EQ(units->currentText(), "em") << "the first unit is selected";
        units->setCurrentIndex(1);
    };
    // The answer has to be queued before Execute, which runs the dialog and returns only when it
    // is closed.
    kx::DialogScript::push(a);
    ASSERT_TRUE(e.Execute());
    // Number and unit are joined without a blank, as a CSS dimension needs: "12" and "px".
    EXPECT_EQ(e.Value, "12px");
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(e.Execute());
    // Built without any units, like the "time..." editor of the test schema.
    TCSSUnitEditor bare("x...");
    kx::DialogAnswer b;
    b.onForm = [](QWidget* form) { form->findChild<QLineEdit*>("ValueEdit")->setText("7"); };
    kx::DialogScript::push(b);
    ASSERT_TRUE(bare.Execute());
    EXPECT_EQ(bare.Value, "7") << "no unit: the bare number";
}

TEST(CSSEditorTest, ColourEditorRunsTheWebColourDialog)
{
    TCSSColorEditor e("color...");
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) { form->findChild<QLineEdit*>("ColorEdit")->setText("#102030"); };
    kx::DialogScript::push(a);
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.Value, "#102030");
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(e.Execute());
    // Cancelling also clears Value, so the colour of the earlier run can't be taken for a new
    // choice.
    EXPECT_EQ(e.Value, QByteArray());
}
