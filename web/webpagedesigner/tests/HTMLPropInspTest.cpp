// The inspector bridge: what the inspector shows for an element selected
// on the design surface (rows, names, instance list), the read and write
// rules of its rows, the hand-over by the selection manager, the tag
// editor's element, the arrangement option, the code editor's caret tag
// and the region frame.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"
#include "webpagedesigner/HTMLElementRegions.h"
#include "webpagedesigner/HTMLPropInsp.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "markupcompletion/HTMLCodCmplt.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/MarkupServices.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <tuple>

namespace propinsp_test {

// This page comes from a system package. Where it is missing, the tests that read it skip their
// real-page part.
const QString kPythonAbout = QStringLiteral("/usr/share/doc/python3.11/html/about.html");

QStringList rowNames(IPropListBoxSelection& S)
{
    QStringList names;
    const int n = S.GetCount();
    for (int i = 0; i < n; ++i) names << S.GetItem(i)->GetName();
    return names;
}

// Finds the first row with this name, ignoring case, and gives null when there is none. Callers
// that use the result directly rely on the row being there.
IPtr<IProperty> row(IPropListBoxSelection& S, const QString& Name)
{
    const int n = S.GetCount();
    for (int i = 0; i < n; ++i)
        if (S.GetItem(i)->GetName().compare(Name, Qt::CaseInsensitive) == 0) return S.GetItem(i);
    return nullptr;
}

// A row whose write fails half way.
class TRaisingProperty : public THTMLProperty {
public:
    using THTMLProperty::THTMLProperty;

protected:
    // The base class writes first and the exception follows, so the caller is left with a change
    // already made. That is the harder case for closing the undo unit.
    void SetAttributeValue(const QString& Value) override
    {
        THTMLProperty::SetAttributeValue(Value);
        throw Exception(QStringLiteral("the element went away"));
    }
};

// A schema attribute with its listed values.
class TListedAttribute : public TInterfacedObject, public IOTAMLTagAttribute {
public:
    // A stand-alone attribute for building a row without the schema. Its name and its list of
    // values carry the information; the offsets and flags answer zero, false or empty.
    KX_INTERFACES(IOTAMLTagAttribute)
    TListedAttribute(QString Name, QStringList Values) : name(std::move(Name)), values(std::move(Values)) {}
    int GetID() override { return 0; }
    int GetOffsetEnd() override { return 0; }
    int GetOffsetStart() override { return 0; }
    void SetOffsetEnd(int) override {}
    void SetOffsetStart(int) override {}
    int GetAttributeValueStartOffset() override { return 0; }
    void SetAttributeValueStartOffset(int) override {}
    QString GetName() override { return name; }
    bool GetRequired() override { return false; }
    bool GetFixed() override { return false; }
    void SetFixed(bool) override {}
    QString GetFixedValue() override { return {}; }
    void SetFixedValue(const QString&) override {}
    void SetRequired(bool) override {}
    int GetCount() override { return int(values.size()); }
    // An index out of range gives an empty string here, while SetValue needs an index that already
    // exists.
    QString GetValue(int Index) override { return values.value(Index); }
    void SetValue(int Index, const QString& Value) override { values[Index] = Value; }
    void AddValue(const QString& Value) override { values << Value; }
    void SetFilter(const QString&) override {}
    int FindSymbol(const QString&) override { return -1; }
    QString GetFilter() override { return {}; }
    QString name;
    QStringList values;
};

} // namespace propinsp_test

// Names of the test's own keep this unit out of the batches of units that
// see the markup parser.
using namespace propinsp_test;

// Each test opens a page in a design frame, attaches its browser to the designer commands and then
// asks a THTMLSelection of its own. That object is not told what is selected: tests change the
// browser's selection, the tag editor's source or the code caret, and it answers for whatever is
// current.
class HTMLPropInspTest : public DesignFrameTest {
protected:
    // The tag editor source, the inspector's selection, the manager and the attached browser are
    // shared by the whole process, so they are reset before the base class takes the frame down.
    // Otherwise the next test would start with callbacks and elements of this one.
    void TearDown() override
    {
        SetTagEditorElementSource(nullptr);
        kx::PropInspServices()->SetSelection(nullptr);
        HTMLDesignerCommands()->SetHTMLSelectionManager(nullptr);
        HTMLDesignerCommands()->DetachBrowser();
        kx::DialogScript::clear();
        // The page reference is released before the base teardown, so that this fixture does not
        // keep the page alive past it.
        page = nullptr;
        DesignFrameTest::TearDown();
    }
    // Detaching first makes the call repeatable within a test. The page is kept in a member so it
    // stays alive while the raw browser pointer is in use.
    TWebBrowserEx* attach(const QByteArray& Page)
    {
        HTMLDesignerCommands()->DetachBrowser();
        page = open(Page);
        browser = load(page)->GetWebBrowserEx1();
        HTMLDesignerCommands()->AttachBrowser(browser);
        return browser;
    }
    // Searches the document that is current at the time of the call and returns null when no
    // element has the id.
    THTMLElement* byId(const QString& Id)
    {
        for (THTMLElement* e : browser->Document()->all())
            if (e->id() == Id) return e;
        return nullptr;
    }
    // The element becomes the designer's current element.
    void select(THTMLElement* E) { browser->SetControlSelection({E}); }
    QString outer(const QString& Id) { return byId(Id)->outerHTML(); }

    IPtr<TPageContext> page;
    // Set by attach. It stays null in the tests that work without a page, such as those for the
    // arrangement option and the code editor.
    TWebBrowserEx* browser = nullptr;
    IPtr<THTMLSelection> selection{new THTMLSelection};
};

TEST_F(HTMLPropInspTest, TheBodyOfARealPageShowsDocumentAndPageLayoutAndNoTitle)
{
    QFile page(kPythonAbout);
    if (!page.open(QIODevice::ReadOnly)) GTEST_SKIP() << "python3.11-doc is not installed (scripts/install-deps.sh)";
    attach(page.readAll());
    HTMLDesignerCommands()->SelectDocument();
    ASSERT_TRUE(selection->GetElement());
    EXPECT_TRUE(selection->IsDocumentSelected());
    // The page itself is shown under a fixed name with no value, and the instance list then holds
    // that single entry.
    EXPECT_EQ(selection->GetActiveName(), "DOCUMENT");
    EXPECT_EQ(selection->GetActiveValue(), "");
    EXPECT_EQ(selection->GetDropDownCount(), 1);

    const QStringList names = rowNames(*selection);
    EXPECT_TRUE(names.contains("PageLayout"));
    EXPECT_FALSE(names.contains("title", Qt::CaseInsensitive)) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("class")) << names.join(' ').toStdString();
    QStringList sorted = names;
    // The rows are compared with a sorted copy of themselves, so the order is checked without
    // fixing which attributes the schema offers.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);

    const IPtr<IProperty> layout = row(*selection, "PageLayout");
    ASSERT_TRUE(layout);
    QStringList values;
    layout->GetValues([&](const QString& v) { values << v; });
    EXPECT_EQ(values, QStringList({"FlowLayout", "GridLayout"}));
    // The body has no positioning attribute yet, so the row reads empty although it lists two
    // values. Writing the row creates ms_positioning on the body.
    EXPECT_EQ(layout->GetValue(), "");
    layout->SetValue("GridLayout");
    EXPECT_EQ(browser->Document()->body()->attributeText("ms_positioning"), "GridLayout");
    EXPECT_EQ(layout->GetValue(), "GridLayout");
    EXPECT_TRUE(browser->Modified());
    // This row names its undo unit differently from the attribute rows, whose units are called
    // SetValue.
    EXPECT_EQ(browser->UndoManager().UndoTitle(), "Edit");

    // The page's relative links show as written, not resolved.
    int links = 0;
    for (THTMLElement* a : browser->Document()->getElementsByTagName("a")) {
        const QString written = a->attributeText("href");
        // Links with a scheme, such as http:, and links that are just a fragment would not show
        // whether a relative address had been resolved, so they are passed over.
        if (written.isEmpty() || written.contains(':') || written.startsWith('#')) continue;
        select(a);
        EXPECT_EQ(row(*selection, "href")->GetValue(), written);
        ++links;
    }
    // Without this count the loop could skip every link and the test would still pass.
    EXPECT_GT(links, 5);
}

TEST_F(HTMLPropInspTest, AnElementsIdAndTagNameAndTheInstanceList)
{
    attach("<html><body><p><a id=\"Link1\" href=\"x.html\">a</a><a href=\"y.html\">b</a></p></body></html>");
    struct Case {
        THTMLElement* element;
        QString name, value;
    };
    THTMLElement* second = browser->Document()->getElementsByTagName("a").at(1);
    // With an id, the name is the id and the value is the tag in angle brackets: Link1 and <A>.
    // Without an id, the tag itself becomes the name and the value is empty.
    for (const Case& c : {Case{byId("Link1"), "Link1", "<A>"}, Case{second, "A", ""}}) {
        select(c.element);
        EXPECT_EQ(selection->GetActiveName(), c.name);
        EXPECT_EQ(selection->GetActiveValue(), c.value);
        EXPECT_EQ(selection->GetActiveValueW(), c.value);
        EXPECT_GT(selection->GetCount(), 0);
        // The list holds the document first and then the current element, not all elements of the
        // page: the other link is missing from it.
        EXPECT_EQ(selection->GetDropDownCount(), 2);
        EXPECT_EQ(selection->GetDropDownItem(0), "DOCUMENT=");
        EXPECT_EQ(selection->GetDropDownName(1).toUpper(), "A");
        // Entries have the form name=value with an empty value, so the equals sign ends the text.
        EXPECT_EQ(selection->GetDropDownItem(1), selection->GetDropDownName(1) + "=");
    }
    // Picking "DOCUMENT" selects the page.
    selection->SetItemIndex(0);
    EXPECT_TRUE(selection->IsDocumentSelected());
    EXPECT_EQ(selection->GetActiveName(), "DOCUMENT");
}

TEST_F(HTMLPropInspTest, ValuesAreReadAsWrittenAndByTheElementsKind)
{
    attach("<html><body>"
           "<a id=\"q\" href='../docs/it\"s.html' class=\"nav  big\">a</a>"
           "<a id=\"u\" href=pages/one.html>b</a>"
           "<img id=\"i\" src='img/logo.png' style=\"COLOR: red\" width=\"20\">"
           "<table><tr><td id=\"c\" align=\"right\">x</td></tr></table>"
           "<input id=\"k\" type=\"checkbox\" checked>"
           "<applet id=\"ap\" object=\"obj.ser\"></applet>"
           "<button id=\"b\" value=\"a &amp; b\">go</button>"
           "</body></html>");
    struct Case {
        const char* id;
        const char* attribute;
        const char* value;
    };
    // Each case is a rule of reading. Quotes are stripped but the text inside is kept, double
    // blanks included; an absent alt reads as empty; a bare checked reads as true; entities are
    // decoded, so a &amp; b gives a & b. The object attribute of an applet reads as empty although
    // it is written in the page.
    const Case cases[] = {
        {"q", "href", "../docs/it\"s.html"}, // single quotes with a double quote inside
        {"u", "href", "pages/one.html"},     // unquoted
        {"q", "class", "nav  big"},
        {"i", "src", "img/logo.png"},
        {"i", "width", "20"},
        {"i", "alt", ""},
        {"c", "align", "right"},
        {"k", "checked", "true"},
        {"ap", "object", ""},
        {"b", "value", "a & b"},
    };
    for (const Case& c : cases) {
        select(byId(c.id));
        const IPtr<IProperty> p = row(*selection, c.attribute);
        ASSERT_TRUE(p) << c.id << " " << c.attribute;
        EXPECT_EQ(p->GetValue(), c.value) << c.id << " " << c.attribute;
        QString edit;
        // The edit text must equal the displayed value, so opening a row for editing and leaving
        // it does not change the attribute.
        EXPECT_TRUE(p->GetEditValue(edit));
        EXPECT_EQ(edit, c.value);
    }
    select(byId("i"));
    EXPECT_EQ(row(*selection, "style")->GetValue().toLower(), byId("i")->style().cssText().toLower());
    // The comparison above would also hold if both sides were empty, so the value is checked to
    // contain something.
    EXPECT_FALSE(row(*selection, "style")->GetValue().isEmpty());
}

TEST_F(HTMLPropInspTest, WritesGoToTheElementInOneUndoUnitEach)
{
    attach("<html><body><p id=\"p\" class=\"a\" title=\"t\">x</p>"
           "<input id=\"k\" type=\"checkbox\"><select id=\"s\" disabled><option>1</option></select>"
           "<table><tr><td id=\"c\">x</td></tr></table></body></html>");
    struct Case {
        const char* id;
        const char* attribute;
        const char* value;
        const char* attributeAfter; // null: absent
    };
    // The cases run in order on one page and build on each other. Checked is set to true and then
    // removed by false, and align on the cell is set to left and then removed by an empty value. A
    // word that is neither true nor false leaves checked absent.
    const Case cases[] = {
        {"p", "class", "b c", "b c"},       {"p", "title", "", nullptr}, // empty removes
        {"p", "align", "center", "center"}, {"p", "dir", "rtl", "rtl"},         {"k", "checked", "true", "true"},
        {"k", "checked", "false", nullptr}, {"k", "checked", "maybe", nullptr}, {"s", "disabled", "false", nullptr},
        {"c", "align", "left", "left"},     {"c", "align", "", nullptr},
    };
    for (const Case& c : cases) {
        THTMLElement* e = byId(c.id);
        select(e);
        const IPtr<IProperty> p = row(*selection, c.attribute);
        ASSERT_TRUE(p) << c.id << " " << c.attribute;
        // Clearing the flag makes the later check speak for this write and not for an earlier
        // case.
        browser->SetModified(false);
        const int units = browser->UndoManager().UndoCount();
        const QString before = e->outerHTML();
        p->SetValue(c.value);
        EXPECT_EQ(e->hasAttribute(c.attribute), c.attributeAfter != nullptr)
            << c.id << " " << c.attribute << "=" << c.value;
        if (c.attributeAfter) {
            EXPECT_EQ(e->attributeText(c.attribute), c.attributeAfter);
        }
        // The page counts as modified even when the write leaves the markup as it was, as with
        // maybe on a checkbox that is already unchecked.
        EXPECT_TRUE(browser->Modified());
        EXPECT_TRUE(HTMLDesignerCommands()->HTMLSelectionManager()->GetAllowUpdates());
        EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);
        // A write that changes nothing has no unit to check, so the undo part runs just for real
        // changes.
        if (e->outerHTML() != before) {
            EXPECT_EQ(browser->UndoManager().UndoCount(), units + 1) << c.id << " " << c.attribute;
            EXPECT_EQ(browser->UndoManager().UndoTitle(), "SetValue");
            browser->UndoManager().Undo();
            EXPECT_EQ(e->outerHTML(), before);
            // The redo puts the written value back, which the next case may need as its starting
            // point.
            browser->UndoManager().Redo();
        }
    }
    // The style text goes to the inline style.
    select(byId("p"));
    row(*selection, "style")->SetValue("color: blue");
    EXPECT_EQ(byId("p")->style().cssText().toLower().remove(' '), "color:blue");
}

TEST_F(HTMLPropInspTest, ARejectedDirectionShowsInvalidPropertyValueAndKeepsTheOldOne)
{
    attach("<html><body><p id=\"p\" dir=\"ltr\">x</p></body></html>");
    select(byId("p"));
    // Clearing the record first means the single dialog expected below comes from this write.
    kx::DialogScript::clearAsked();
    // The rejected value does not reach the caller as an exception. The message box reports it,
    // the old attribute stays and no unit is left open.
    row(*selection, "dir")->SetValue("sideways");
    EXPECT_EQ(byId("p")->attributeText("dir"), "ltr");
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, "Invalid property value");
    EXPECT_EQ(asked.first().buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);
}

TEST_F(HTMLPropInspTest, ReadOnlyRulesOfInputsAndValueListsAndDialogs)
{
    attach("<html><body><input id=\"text\" type=\"text\"><input id=\"pw\" type=\"password\">"
           "<input id=\"img\" type=\"image\"><input id=\"cb\" type=\"checkbox\"><input id=\"rd\" type=\"radio\">"
           "<p id=\"p\">x</p></body></html>");
    struct Case {
        const char* id;
        const char* attribute;
        bool readOnly;
    };
    // For inputs the answer depends on the type: checked can be edited on a checkbox and a radio
    // button but not on a text field, and align can be edited on an image input but not on a text
    // field. The type row is read-only, and so is src even on an image. The paragraph shows that
    // align outside inputs stays editable.
    const Case cases[] = {
        {"text", "checked", true}, {"cb", "checked", false}, {"rd", "checked", false}, {"cb", "type", true},
        {"text", "align", true},   {"img", "align", false},  {"text", "usemap", true}, {"pw", "src", true},
        {"pw", "size", true},      {"img", "src", true},     {"text", "name", false},  {"p", "align", false},
    };
    for (const Case& c : cases) {
        select(byId(c.id));
        const IPtr<IProperty> p = row(*selection, c.attribute);
        ASSERT_TRUE(p) << c.id << " " << c.attribute;
        const TPropertyAttributes a = p->GetAttributes();
        // Both flags are checked because they must go together: a row that refuses edits must also
        // be displayed as refusing them.
        EXPECT_EQ(a.contains(paReadOnly), c.readOnly) << c.id << " " << c.attribute;
        EXPECT_EQ(a.contains(paDisplayReadOnly), c.readOnly) << c.id << " " << c.attribute;
    }
    // A listed attribute offers its values in schema order; a colour opens
    // its editor.
    select(byId("p"));
    const IPtr<IProperty> align = row(*selection, "align");
    EXPECT_TRUE(align->GetAttributes().contains(paValueList));
    QStringList values;
    align->GetValues([&](const QString& v) { values << v; });
    EXPECT_TRUE(values.contains("center")) << values.join(' ').toStdString();
    // One value that names an attribute editor: the ellipsis button.
    for (const auto& [values, dialog, list] :
         {std::tuple{QStringList{"color..."}, true, false}, std::tuple{QStringList{"uri..."}, true, false},
          std::tuple{QStringList{"uri...", "x"}, false, true}, std::tuple{QStringList{}, false, false}}) {
        IPtr<IOTAMLTagAttribute> attribute(new TListedAttribute("bgcolor", values));
        IPtr<THTMLProperty> p(new THTMLProperty(byId("p"), selection->GetMLTag(), attribute));
        EXPECT_EQ(p->GetAttributes().contains(paDialog), dialog) << values.join(' ').toStdString();
        EXPECT_EQ(p->GetAttributes().contains(paValueList), list) << values.join(' ').toStdString();
    }
}

TEST_F(HTMLPropInspTest, TheSelectionManagerHandsTheSelectionToTheInspectorsGrid)
{
    attach("<html><body><p id=\"p\" align=\"left\">x</p></body></html>");
    select(byId("p"));
    // The inspector is created before the timer runs, so it is there to receive the selection when
    // the manager hands it over.
    TObjectInspector inspector;
    // Calling the timer's handler directly makes the hand-over happen at once instead of after a
    // wait.
    HTMLDesignerCommands()->SelectionTimerTimer();
    const IPtr<IOTAPropInspSelection> given = kx::PropInspServices()->GetSelection();
    ASSERT_TRUE(given);
    EXPECT_TRUE(Supports<IHTMLSelection>(given));
    EXPECT_TRUE(Supports<IOTAPropInspInstanceList>(given));
    TInspectorRows& rows = inspector.Rows();
    const int align = rows.Find("align");
    ASSERT_GE(align, 0);
    EXPECT_EQ(rows.Value(align), "left");
    // The write goes from the grid through the row to the element in the page, the opposite
    // direction of the read above.
    rows.SetValue(align, "right");
    EXPECT_EQ(byId("p")->attributeText("align"), "right");
    // While updates are off the inspector keeps what it has.
    kx::PropInspServices()->SetSelection(nullptr);
    HTMLDesignerCommands()->HTMLSelectionManager()->SetAllowUpdates(false);
    HTMLDesignerCommands()->SelectionTimerTimer();
    EXPECT_FALSE(kx::PropInspServices()->GetSelection());
    HTMLDesignerCommands()->HTMLSelectionManager()->SetAllowUpdates(true);
    HTMLDesignerCommands()->HTMLSelectionManager()->ClearPropertyInspector();
    EXPECT_FALSE(kx::PropInspServices()->GetSelection());
}

TEST_F(HTMLPropInspTest, AWriteThatRaisesStillClosesItsUnitAndAllowsUpdates)
{
    attach("<html><body><p id=\"p\">x</p></body></html>");
    select(byId("p"));
    selection->GetCount();
    IPtr<IOTAMLTagAttribute> title;
    // Finds the row called title and takes the schema attribute of the same name, which is what a
    // row needs to be built by hand.
    for (int i = 0; i < selection->GetCount(); ++i)
        if (selection->GetItem(i)->GetName() == "title") title = selection->GetMLTag()->FindAttribute("title");
    ASSERT_TRUE(title);
    IPtr<THTMLProperty> p(new TRaisingProperty(byId("p"), selection->GetMLTag(), title));
    browser->SetModified(false);
    // The exception passes through to the caller, but on the way out the undo unit must be closed,
    // the modified flag set and updates allowed again. Leaving updates off would freeze the
    // inspector for the rest of the session.
    EXPECT_ANY_THROW(p->SetValue("new"));
    EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);
    EXPECT_TRUE(browser->Modified());
    EXPECT_TRUE(HTMLDesignerCommands()->HTMLSelectionManager()->GetAllowUpdates());
    // The attribute was written before the exception, so the unit stays on the list and the user
    // can undo that change.
    EXPECT_EQ(browser->UndoManager().UndoTitle(), "SetValue");
}

TEST_F(HTMLPropInspTest, AWriteToAnElementTakenOffThePageOrToAPageInUserModeLeavesThePageConsistent)
{
    attach("<html><body><p id=\"p\">x</p><p id=\"q\">y</p></body></html>");
    select(byId("p"));
    // The row is fetched while p is selected and kept after the selection moves to q. A row
    // belongs to its element, not to whatever is selected when it is written.
    const IPtr<IProperty> gone = row(*selection, "align");
    select(byId("q"));
    const IPtr<IProperty> shown = row(*selection, "align");
    ASSERT_TRUE(gone && shown);
    // The row keeps its element alive after the page lets it go.
    THTMLElement* p = byId("p");
    // The element goes while the inspector could still be showing its row, as when a script or an
    // undo removes it.
    p->parentNode()->removeChild(p);
    const int units = browser->UndoManager().UndoCount();
    const QString page = THTMLWriter::write(browser->Document().get(), browser->Document()->dialect(), true);
    EXPECT_NO_THROW(gone->SetValue("right"));
    // The detached element still takes the value, while the page's own markup must not change.
    EXPECT_EQ(gone->GetValue(), "right");
    EXPECT_EQ(THTMLWriter::write(browser->Document().get(), browser->Document()->dialect(), true), page);
    EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);
    // Whether such a write leaves a unit on the list is left open. The test requires just that
    // there is no more than one.
    EXPECT_LE(browser->UndoManager().UndoCount(), units + 1);
    EXPECT_TRUE(HTMLDesignerCommands()->HTMLSelectionManager()->GetAllowUpdates());

    browser->SetUserMode(true);
    EXPECT_NO_THROW(shown->SetValue("center"));
    EXPECT_EQ(browser->UndoManager().OpenUnits(), 0);
    EXPECT_TRUE(HTMLDesignerCommands()->HTMLSelectionManager()->GetAllowUpdates());
    // The outcome in user mode is not fixed either: written or ignored, the row has to show what
    // the element really holds.
    EXPECT_EQ(shown->GetValue(), byId("q")->attributeText("align"));
    browser->SetUserMode(false);
}

TEST_F(HTMLPropInspTest, TheTagEditorsElementIsShownWhileItHasTheFocus)
{
    attach("<html><body><p id=\"p\">x</p><h1 id=\"h\">y</h1></body></html>");
    select(byId("p"));
    THTMLElement* focused = nullptr;
    // The callback captures a local variable, which is why TearDown clears the source. While it
    // returns null, the element selected on the design surface is shown.
    SetTagEditorElementSource([&] { return focused; });
    EXPECT_EQ(selection->GetElement(), byId("p"));
    // Changing the variable is enough, with no notification, so the source must be asked on every
    // call rather than cached.
    focused = byId("h");
    EXPECT_EQ(selection->GetElement(), byId("h"));
    EXPECT_EQ(selection->GetActiveName(), "h");
    EXPECT_EQ(selection->GetTagName().toUpper(), "H1");
}

TEST_F(HTMLPropInspTest, TheArrangementFollowsTheInspectorsOption)
{
    const IPtr<IOTAServices> services = Supports<IOTAServices>(KestrixIDEServices());
    ASSERT_TRUE(services);
    const QString option = QLatin1String(kx::InspectorArrangeOption);
    int heard = 0;
    // The handler counts notifications in a local variable, so it is removed by its cookie before
    // the test ends.
    const int cookie = kx::InspectorOptionsChanged().Add([&] { ++heard; });
    selection->SetArrangeMode(iamByName);
    EXPECT_EQ(services->GetEnvironmentOptions()->GetOptionValue(option).toInt(), int(iamByName));
    EXPECT_EQ(heard, 1);
    selection->SetArrangeMode(iamByName); // unchanged: nothing saved, nobody told
    EXPECT_EQ(heard, 1);
    // The option is changed here without going through the selection object. Both the existing
    // object and a new one must follow, so the option holds the mode and not the object.
    kx::SetInspectorArrangeMode(iamByCategory);
    EXPECT_EQ(selection->GetArrangeMode(), iamByCategory);
    IPtr<THTMLSelection> fresh(new THTMLSelection);
    EXPECT_EQ(fresh->GetArrangeMode(), iamByCategory);
    kx::InspectorOptionsChanged().Remove(cookie);
    // The constant answers.
    EXPECT_EQ(selection->GetPageCount(), 1);
    EXPECT_EQ(selection->GetPageCaption(0), kx::InspectorPropertiesCaption());
    EXPECT_EQ(selection->GetHotCommandCount(), 0);
    EXPECT_TRUE(selection->GetShowDescriptionPane());
    EXPECT_FALSE(selection->GetShowHotCommands());
    EXPECT_TRUE(selection->GetExpandAll());
    selection->SetActiveItem("align");
    EXPECT_EQ(selection->GetActiveItem(), "align");
}

TEST_F(HTMLPropInspTest, InTheCodeEditorAWriteRewritesOnlyThatAttribute)
{
    // The three attributes use double quotes, single quotes and no quotes, so a write that
    // normalised the tag would change more than its own attribute.
    const QString text = QStringLiteral("<html><body>\n<p id=\"para\" align='left' title=x>text</p>\n</body></html>\n");
    const IPtr<TEditBuffer> buffer = kx::openEditor(dir.filePath("code.html"), text);
    TEditView* view = buffer->View(0);
    const IPtr<IOTAEditView> top(static_cast<IOTAEditView140*>(view));
    // The caret is put inside the paragraph's start tag, because the tag around the caret is the
    // one the inspector shows.
    view->SetCursorPos(view->OffsetToEditPos(text.indexOf("align")));
    // The caret timer's parse.
    MarkupLanguageManager()->Reparse(top->GetCursorPos(), IPtr<IMLBufferProducer>(new TMLBufferProducer(top, 0)),
                                     nullptr);
    ASSERT_TRUE(MarkupLanguageManager()->GetCurrentTag());
    // With no browser attached, the selection has no element and answers from the parsed tag under
    // the caret instead. Its name and value follow the same pattern as for an element: para and
    // <P>.
    ASSERT_FALSE(HTMLDesignerCommands()->WebBrowser());
    EXPECT_EQ(selection->GetTagName().toLower(), "p");
    EXPECT_EQ(selection->GetActiveName(), "para");
    EXPECT_EQ(selection->GetActiveValue(), "<P>");
    EXPECT_FALSE(selection->GetElement());
    const IPtr<IProperty> align = row(*selection, "align");
    ASSERT_TRUE(align);
    EXPECT_EQ(align->GetValue(), "left");
    align->SetValue("right");
    QString expected = text;
    // The value changes from left to right inside the single quotes it had, and the rest of the
    // text stays as typed.
    expected.replace("'left'", "'right'");
    EXPECT_EQ(buffer->Text(), expected);
    // The caret's tag is still the one shown, and reads the new value.
    EXPECT_EQ(selection->GetActiveName(), "para");
    EXPECT_EQ(row(*selection, "align")->GetValue(), "right");
    row(*selection, "title")->SetValue("");
    // Clearing the value removes title=x but leaves the blank before it, so the tag now ends with
    // a blank and the bracket.
    expected.replace(" title=x", " ");
    EXPECT_EQ(buffer->Text(), expected);
    kx::closeAllEditors();

    // A real page: a link's address rewritten, every other byte kept.
    QFile about(kPythonAbout);
    // This returns instead of skipping, because the first half has already been checked and should
    // count as a result.
    if (!about.open(QIODevice::ReadOnly)) return;
    const QString original = QString::fromUtf8(about.readAll());
    const QString link = QStringLiteral("<a href=\"contents.html\"");
    ASSERT_GE(original.indexOf(link), 0);
    const IPtr<TEditBuffer> page = kx::openEditor(dir.filePath("about.html"), original);
    TEditView* pageView = page->View(0);
    const IPtr<IOTAEditView> pageTop(static_cast<IOTAEditView140*>(pageView));
    // Three characters past the start, after the bracket, the a and the blank, the caret stands on
    // the h of href.
    pageView->SetCursorPos(pageView->OffsetToEditPos(original.indexOf(link) + 3));
    MarkupLanguageManager()->Reparse(pageTop->GetCursorPos(),
                                     IPtr<IMLBufferProducer>(new TMLBufferProducer(pageTop, 0)), nullptr);
    const IPtr<IProperty> href = row(*selection, "href");
    ASSERT_TRUE(href);
    EXPECT_EQ(href->GetValue(), "contents.html");
    href->SetValue("index.html");
    QString rewritten = original;
    // Replaces just the first occurrence, the one the caret is in. Other links to the same address
    // must stay as they are.
    rewritten.replace(original.indexOf(link), link.size(), QStringLiteral("<a href=\"index.html\""));
    EXPECT_EQ(page->Text(), rewritten);
    kx::closeAllEditors();
}

TEST(HTMLElementRegions, TheFrameIsDrawnOnlyAroundSelectedRegions)
{
    THTMLDocument::Ptr doc = THTMLDocument::create();
    // The three regions cover the marker set to true, set to false and absent. Only the first
    // counts as selected.
    ASSERT_EQ(doc->loadHTML("<html><body><div id=a kpx:selected=true>x</div><div id=b kpx:selected=false>y</div>"
                            "<div id=c>z</div></body></html>"),
              kx::web::S_OK);
    for (THTMLElement* e : doc->body()->children()) {
        TRegionBehavior behaviour;
        behaviour.Attach(e);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        // This call prepares the canvas for the frame with a black pen two pixels wide and no
        // brush. It has to come before DoDraw, which uses that canvas.
        behaviour.DoCanvasCreated(canvas);
        EXPECT_EQ(canvas.pen().width(), 2);
        EXPECT_EQ(canvas.pen().color(), QColor(Qt::black));
        EXPECT_EQ(canvas.brush().style(), Qt::NoBrush);
        const bool drew = behaviour.DoDraw(canvas, QRect(5, 5, 30, 30));
        // Painting is ended before the pixels are read, so the image holds everything that was
        // drawn.
        canvas.end();
        const bool selected = e->id() == "a";
        EXPECT_EQ(behaviour.IsSelected(), selected) << e->id().toStdString();
        EXPECT_EQ(drew, selected);
        // With the rectangle at (5,5) and 30 by 30 in size, (5,20) lies on its left edge and
        // (20,20) at its centre. The edge is black for a selected region, and the centre stays
        // white because the frame is not filled.
        EXPECT_EQ(image.pixelColor(5, 20) == QColor(Qt::black), selected) << e->id().toStdString();
        EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    }
    // The hooks' base answers.
    THTMLRegionHandler handler;
    // The first flag starts as true so that the handler has to set it to false. The second starts
    // as false, so the base handler must not claim the click.
    bool can = true, handled = false;
    THTMLEventObj event{};
    handler.RegionCanClick(nullptr, event, can, doc->body());
    EXPECT_FALSE(can);
    handler.NonEditableClick(nullptr, event, handled);
    EXPECT_FALSE(handled);
}
