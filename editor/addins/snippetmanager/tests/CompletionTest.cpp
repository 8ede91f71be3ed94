// The code templates in the completion list (fixed answers, context kinds,
// sorted list and filter, help page, accepting) and the template command
// with its popup list (exact matches, the seeded narrowing list, accepting,
// the stored list size), and the editor widget that forwards keys to it.
#include "SnippetTestSupport.h"

#include "snippetmanager/CodeTempListBox.h"

#include "hostdesign/EditorWidget.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"

#include <QKeyEvent>

namespace {

// A hint context that answers one fixed number from GetContext. Assigned to CurrentContext, it
// lets a test pick the context kind directly, without any source text that would lead to that
// kind.
class TContext : public TInterfacedObject, public IOTAHintwiseContext {
public:
    KX_INTERFACES(IOTAHintwiseContext)
    explicit TContext(int value) : value_(value) {}
    int GetContext() override { return value_; }

private:
    int value_;
};

// Implements IOTANotifier and not IOTAHintwiseContext, so a query for the context interface fails
// on an object that does exist. That keeps this case apart from a null context, for which the list
// is not empty.
class TPlainObject : public TInterfacedObject, public IOTANotifier {
public:
    KX_INTERFACES(IOTANotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
};

// A viewer whose selected row and owning manager are plain fields that the test sets. GetManagerIs
// compares addresses, so the pointer stored here must be the same interface pointer that the
// completion manager passes in for itself.
class TViewer : public TInterfacedObject, public IOTAHintwiseViewer {
public:
    KX_INTERFACES(IOTAHintwiseViewer)
    int GetSelectedIndex() override { return selected; }
    bool GetManagerIs(const IPtr<IOTAHintwiseManager>& m) override { return m.get() == manager; }
    int selected = -1;
    // Not owned. While it is null the viewer belongs to no existing manager, which is the state
    // the first help page check relies on.
    IOTAHintwiseManager* manager = nullptr;
};

class CompletionTest : public snippettest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        completion = IPtr<TCodeTemplateCompletionManager>(new TCodeTemplateCompletionManager);
    }
    // The three Current values live in a service shared by the whole process, so they are cleared
    // here or the next test would start with this one's view and viewer. They go before the
    // editors are closed, so the service does not hold on to a view of a closed editor.
    void TearDown() override
    {
        auto* hs = kx::hintwiseServices();
        hs->CurrentContext = nullptr;
        hs->CurrentEditView = nullptr;
        hs->CurrentViewer = nullptr;
        kx::closeAllEditors();
        ServiceTest::TearDown();
    }
    // Adds a template whose description is the shortcut plus " text" and whose code is "x" unless
    // given. The template is returned so that a test can still change it after it is in the store.
    IPtr<IOTACodeTemplate> add(const QString& shortcut, TOTATemplateKind kind = tkAny,
                               const QString& opts = snippettest::kPascal, const QString& code = QStringLiteral("x"))
    {
        auto t = newTemplate(shortcut, opts);
        t->SetKind(kind);
        t->SetCode(code);
        t->SetDescription(shortcut + QStringLiteral(" text"));
        manager->AddTemplate(t);
        return t;
    }
    // Reads the list through the manager's own count and text calls, so the result shows the
    // current filter and the sort order, not the contents of the store.
    QStringList listed()
    {
        QStringList out;
        for (int i = 0; i < completion->GetCount(); ++i) out << completion->GetSymbolText(i);
        return out;
    }
    // Positions are column, then line, both counted from 1, so {1, 1} is the start of the text.
    // The buffer member is replaced on each call and refers to the editor opened last.
    IPtr<TEditView> open(const QString& text, TOTAEditPos caret, const QString& name = QStringLiteral("/src/u.pas"))
    {
        buffer = kx::openEditor(name, text);
        IPtr<TEditView> v(buffer->View(0));
        v->SetCursorPos(caret);
        return v;
    }
    // The upcast names IOTAEditView140 as the way to the base interface, so all callers pass on
    // the same interface pointer for one view.
    static IPtr<IOTAEditView> intf(const IPtr<TEditView>& v)
    {
        return IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(v.get()));
    }
    IPtr<TCodeTemplateCompletionManager> completion;
    IPtr<TEditBuffer> buffer;
};

} // namespace

// These answers need neither an open editor nor an invoked list: the row arguments of 0 are given
// while nothing has been listed yet.
TEST_F(CompletionTest, FixedAnswersAndEditorKeys)
{
    EXPECT_EQ(completion->GetName(), QStringLiteral("Code Templates"));
    EXPECT_EQ(completion->GetIDString(), QStringLiteral("Kestrix.Hintwise.CodeTemplates"));
    EXPECT_EQ(completion->GetLongestItem(), QStringLiteral("template "));
    EXPECT_EQ(completion->GetSymbolClassText(0), QStringLiteral("template"));
    EXPECT_EQ(completion->GetViewerSymbolFlags(0), 1);
    EXPECT_EQ(completion->GetViewerVisibilityFlags(0), 2);
    EXPECT_EQ(completion->GetParamTextSyntaxCode(0), 1);
    EXPECT_EQ(completion->ParameterHintwiseParamIndex({}), -1);
    EXPECT_TRUE(completion->GetEnabled());
    completion->SetEnabled(false);
    EXPECT_FALSE(completion->GetEnabled());
    completion->SetSortOrder(soScope);
    EXPECT_EQ(completion->GetSortOrder(), soScope);
    // Starts at false so that a true afterwards proves that the call wrote it.
    bool allow = false;
    completion->AllowHintwise(allow, QLatin1Char('x'));
    EXPECT_TRUE(allow);
    // GotoDefinition answers true and empties the file name but leaves the line alone. Both
    // variables start with recognisable values, so a written one can be told from an untouched
    // one.
    QString file = QStringLiteral("kept");
    int line = 7;
    EXPECT_TRUE(completion->GotoDefinition(file, line, 0));
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(line, 7);

    struct Key {
        char16_t key;
        bool close, accept;
    };
    // Tab (9), Enter (13) and the blank close the list and accept the row, Escape (27) closes it
    // without accepting, and a letter does neither, so typing can go on narrowing.
    const Key keys[] = {{9, true, true}, {13, true, true}, {' ', true, true}, {27, true, false}, {'a', false, false}};
    for (const Key& k : keys) {
        bool close = false, accept = false;
        completion->OnEditorKey(QChar(k.key), close, accept);
        EXPECT_EQ(close, k.close) << int(k.key);
        EXPECT_EQ(accept, k.accept) << int(k.key);
    }
}

// One Pascal template stands for each kind, and "other" belongs to the C options. As the open file
// is a .pas file, "other" must be missing from every result, even in the context that lists all
// four kinds.
TEST_F(CompletionTest, TheContextKindChoosesTheTemplates)
{
    add(QStringLiteral("any"), tkAny);
    add(QStringLiteral("nomember"), tkAnyNoMemberRef);
    add(QStringLiteral("member"), tkMemberRef);
    add(QStringLiteral("body"), tkMethodBody);
    add(QStringLiteral("other"), tkAny, QStringLiteral("Kestrix.EditOptions.C"));
    auto v = open(QString(), {1, 1});
    auto* hs = kx::hintwiseServices();
    struct Case {
        const char* name;
        IPtr<IInterface> context;
        QStringList expected;
    };
    // No context object still lists the templates that need neither a member reference nor a
    // method body. An object lacking the interface and context 0 both list nothing, so null must
    // not be treated like an unusable context.
    const Case cases[] = {
        {"no context object", nullptr, {"any", "nomember"}},
        {"an object without a context", IPtr<IInterface>(new TPlainObject), {}},
        {"context 0", IPtr<IInterface>(new TContext(0)), {}},
        {"context 1 (any)", IPtr<IInterface>(new TContext(1)), {"any", "body", "member", "nomember"}},
        {"context 2 (member reference)", IPtr<IInterface>(new TContext(2)), {"any", "member"}},
    };
    // The view stays open through the loop and just the context changes, so each invocation has to
    // rebuild the list instead of keeping the rows of the case before.
    for (const Case& c : cases) {
        hs->CurrentContext = c.context;
        QString typed;
        // With no typed text the answer is true exactly when something is listed. With typed text
        // the two can differ, as the end of the next test shows.
        EXPECT_EQ(completion->InvokeCodeCompletion(0, typed), !c.expected.isEmpty()) << c.name;
        EXPECT_EQ(listed(), c.expected) << c.name;
        // The edit options are taken from the file even when the context leaves the list empty.
        EXPECT_EQ(completion->EdOpts(), snippettest::kPascal) << c.name;
    }
}

// Order and matching ignore case. "a_x" comes after "azure" because letters compare in upper case:
// the underscore is 95, above Z at 90 but below z at 122. A comparison in lower case would put
// "a_x" before "az" and break the expected rows.
TEST_F(CompletionTest, TheSortedListNarrowsAsTheTextGrowsAndResetsAsItShrinks)
{
    for (const char* s : {"b1", "azure", "Apple", "az", "AZ2", "a_x", "bz"}) add(QString::fromLatin1(s));
    auto v = open(QString(), {1, 1});
    // The typed text is the first filter, so the list is already narrowed when the invocation
    // returns.
    QString typed = QStringLiteral("az");
    ASSERT_TRUE(completion->InvokeCodeCompletion(0, typed));
    EXPECT_EQ(listed(), (QStringList{"az", "AZ2", "azure"})) << "the filter az lists azure and nothing from b";
    completion->SetFilter(QStringLiteral("azu"));
    EXPECT_EQ(listed(), (QStringList{"azure"}));
    completion->SetFilter(QStringLiteral("a"));
    EXPECT_EQ(listed(), (QStringList{"Apple", "az", "AZ2", "azure", "a_x"}))
        << "a shorter filter starts from the whole list";
    // "b" is as long as the filter "a" before it, so the search stays within the five rows that
    // matched "a" and finds neither "b1" nor "bz".
    completion->SetFilter(QStringLiteral("b"));
    EXPECT_EQ(listed(), QStringList()) << "a filter as long searches within the current range";
    // The empty filter is shorter than "b" and so brings back all seven templates, which also
    // undoes the empty result just before.
    completion->SetFilter(QString());
    EXPECT_EQ(listed().size(), 7);
    EXPECT_EQ(listed().first(), QStringLiteral("Apple"));
    // Leaves az, AZ2 and azure in rows 0, 1 and 2. The indexes found next are rows of this
    // narrowed list, not positions in the store.
    completion->SetFilter(QStringLiteral("AZ"));
    EXPECT_EQ(completion->FindIdent(QStringLiteral("AZ2")), 1);
    // A hit gives the row, here 2 for "AZURE" although the template is spelled "azure". A miss
    // answers false and leaves a negative index, so callers can test either one.
    int index = 0;
    EXPECT_TRUE(completion->FindSymIndex(QStringLiteral("AZURE"), index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(completion->FindSymIndex(QStringLiteral("azz"), index));
    EXPECT_LT(index, 0);

    typed = QStringLiteral("zz");
    EXPECT_TRUE(completion->InvokeCodeCompletion(0, typed)) << "templates exist, though none matches";
    EXPECT_EQ(completion->GetCount(), 0);
}

TEST_F(CompletionTest, TheHelpPageIsEscapedAndAcceptingInsertsWithTheShortcutRemoved)
{
    // Shortcut, description and code each hold characters that HTML reserves, so the title, the
    // caption and the code block are each shown to be escaped on their own.
    auto t = add(QStringLiteral("a<b"), tkAny, snippettest::kPascal, QStringLiteral("if (a > b && c) s := \"q\";"));
    t->SetDescription(QStringLiteral("less & \"more\""));
    // "x a<b" fills columns 1 to 5, so the caret at 6 stands right behind the shortcut.
    auto v = open(QStringLiteral("x a<b\n"), {6, 1});
    auto* hs = kx::hintwiseServices();
    IPtr<TViewer> viewer(new TViewer);
    hs->CurrentViewer = IPtr<IOTAHintwiseViewer>(viewer.get());
    hs->CurrentEditView = intf(v);
    QString typed;
    ASSERT_TRUE(completion->InvokeCodeCompletion(0, typed));
    EXPECT_TRUE(completion->GetHelpwiseHtml().isEmpty()) << "the viewer shows another manager's list";
    // The same cast as the manager's own interface is needed because the viewer compares
    // addresses. The selected row is set as well, since its default of -1 names no row.
    viewer->manager = static_cast<IOTAHintwiseManager140*>(completion.get());
    viewer->selected = 0;
    const QString page = completion->GetHelpwiseHtml();
    EXPECT_TRUE(page.contains(QLatin1String("<title>a&lt;b</title>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("class=\"maincaption\">less &amp; &quot;more&quot;</td>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("<pre>if (a &gt; b &amp;&amp; c) s := &quot;q&quot;;</pre>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QLatin1String("width=\"100%\""))) << page.toStdString();

    EXPECT_TRUE(completion->HandlesFile(QStringLiteral("/src/u.pas")));
    EXPECT_FALSE(completion->HandlesFile(QStringLiteral("/src/u.c"))) << "no C templates";

    // Starts at true so that the false afterwards is known to come from Done.
    bool display = true;
    // The refusal comes first, while the buffer is still as opened. After an accepted row the text
    // would have changed, and "nothing inserted" could no longer be seen.
    completion->Done(false, display);
    EXPECT_FALSE(display);
    EXPECT_EQ(buffer->Text(), QStringLiteral("x a<b\n")) << "Escape inserts nothing";
    completion->Done(true, display);
    // The three characters before the caret are replaced although the list was invoked with no
    // typed text. The code goes in as plain text, without the escapes of the help page.
    EXPECT_EQ(buffer->Text(), QStringLiteral("x if (a > b && c) s := \"q\";\n"));
    hs->CurrentEditView = nullptr;
    EXPECT_FALSE(completion->HandlesFile(QStringLiteral("/src/u.pas"))) << "no current view";
}

namespace {

// Adds the template command to the completion fixture. The initialization call installs the two
// hooks InvokeCodeTemplate and CodeTemplateBoxActive, and finalization clears them again, so
// commands work just between the two.
class TemplateCommandTest : public CompletionTest {
protected:
    void SetUp() override
    {
        CompletionTest::SetUp();
        CodeTempListBox::initialization();
    }
    // The list is taken down first, while the editors it may still be hooked to exist. The base
    // class closes those afterwards.
    void TearDown() override
    {
        CodeTempListBox::finalization();
        CompletionTest::TearDown();
    }
    // Runs the command the way the host does, with an edit control as the sender. The control
    // lasts for this call alone, while a list that the command opens stays open after it. A failed
    // ASSERT here leaves this helper but not the calling test.
    void command(const IPtr<TEditView>& v)
    {
        TEditControl control(nullptr, intf(v));
        ASSERT_TRUE(kx::InvokeCodeTemplate());
        kx::InvokeCodeTemplate()(&control);
    }
    TCodeTemplateBox* box() { return CodeTempListBox::CodeTemplateBox(); }
    // Gives an empty list when there is no box, so a test can compare rows without checking for
    // the box first.
    QStringList rows()
    {
        QStringList out;
        for (int r = 0; box() && r < box()->ListCount(); ++r) out << box()->GetItemClassText(r);
        return out;
    }
};

} // namespace

// "xyz" is no start of "for", yet the template goes in, because it is the single one for Pascal
// and there is nothing to choose. The word stays, as it is not the shortcut.
TEST_F(TemplateCommandTest, OneTemplateOfTheFileGoesInAtOnceWhateverTheWord)
{
    add(QStringLiteral("for"), tkAny, snippettest::kPascal, QStringLiteral("for;"));
    add(QStringLiteral("cfor"), tkAny, QStringLiteral("Kestrix.EditOptions.C"));
    auto v = open(QStringLiteral("  xyz"), {6, 1});
    command(v);
    EXPECT_EQ(buffer->Text(), QStringLiteral("  xyzfor;"));
    EXPECT_FALSE(kx::CodeTemplateBoxActive()());
}

TEST_F(TemplateCommandTest, AnExactWordInsertsOtherwiseTheSeededListNarrows)
{
    // "dup" is added twice on purpose: two templates may share a shortcut, and then an exact word
    // does not settle which is meant.
    for (const char* s : {"for", "forin", "fore", "if", "dup", "dup"}) add(QString::fromLatin1(s));
    struct Case {
        const char* name;
        const char* line;
        const char* after; // nullptr: the list opens
        QStringList rows;
    };
    // The exact match respects case while the narrowing does not, so "FOR" opens a list that
    // starts with "for". An exact single match wins over longer shortcuts: "for" goes in at once
    // although "fore" and "forin" begin with it.
    const Case cases[] = {
        {"exactly one, same case", "  for", "  x", {}},
        {"another case", "  FOR", nullptr, {"for", "fore", "forin"}},
        {"two equal shortcuts", "  dup", nullptr, {"dup", "dup"}},
        {"a prefix", "  fo", nullptr, {"for", "fore", "forin"}},
        {"no match: the whole list", "  zz", nullptr, {"dup", "dup", "for", "fore", "forin", "if"}},
    };
    for (const Case& c : cases) {
        kx::closeAllEditors();
        // A list left open by the case before has to be closed, because a command given while it
        // shows would just clear the typed text instead of looking at the new line.
        if (box() && box()->isVisible()) box()->CloseUp(false);
        // One past the length puts the caret behind the last character: "  for" has 5 characters,
        // so the column is 6.
        auto v = open(QString::fromLatin1(c.line), {int(strlen(c.line)) + 1, 1});
        command(v);
        if (c.after) {
            EXPECT_EQ(buffer->Text(), QString::fromLatin1(c.after)) << c.name;
            EXPECT_FALSE(kx::CodeTemplateBoxActive()()) << c.name;
            continue;
        }
        EXPECT_EQ(buffer->Text(), QString::fromLatin1(c.line)) << c.name;
        ASSERT_TRUE(kx::CodeTemplateBoxActive()()) << c.name;
        EXPECT_EQ(rows(), c.rows) << c.name;
        EXPECT_TRUE(box()->EditorHooked) << c.name;
    }

    // Typing narrows; a command while the list shows only clears the typed
    // text; Enter accepts the current row with the typed shortcut removed.
    kx::closeAllEditors();
    // Closes the list that the last case left open, for the same reason as inside the loop.
    box()->CloseUp(false);
    auto v = open(QStringLiteral("  fo"), {5, 1});
    command(v);
    ASSERT_TRUE(box()->isVisible());
    // The typed text begins with the word before the caret, "fo", so these two keys make it "fori"
    // and leave one row.
    box()->EditorKey(QLatin1Char('r'));
    box()->EditorKey(QLatin1Char('i'));
    EXPECT_EQ(box()->TypedText(), QStringLiteral("fori"));
    EXPECT_EQ(rows(), QStringList{"forin"});
    command(v);
    EXPECT_TRUE(box()->TypedText().isEmpty());
    EXPECT_TRUE(box()->isVisible());
    // After the clearing the whole word has to be typed again. "fore" leaves one row, which Enter
    // then takes. The keys went to the list, so the buffer still reads "  fo", and it is this "fo"
    // that the code replaces.
    box()->EditorKey(QLatin1Char('f'));
    box()->EditorKey(QLatin1Char('o'));
    box()->EditorKey(QLatin1Char('r'));
    box()->EditorKey(QLatin1Char('e'));
    box()->EditorKey(QChar(13));
    EXPECT_FALSE(box()->isVisible());
    EXPECT_EQ(buffer->Text(), QStringLiteral("  x"));
}

// "zz" starts no shortcut, so the list opens unfiltered with alpha in row 0 and beta in row 1, and
// its typed text is empty.
TEST_F(TemplateCommandTest, AcceptingWithoutTypedTextKeepsTheWordAndTheListSizeIsStored)
{
    add(QStringLiteral("alpha"), tkAny, snippettest::kPascal, QStringLiteral("A"));
    add(QStringLiteral("beta"), tkAny, snippettest::kPascal, QStringLiteral("B"));
    auto v = open(QStringLiteral("zz"), {3, 1});
    command(v);
    ASSERT_TRUE(box()->isVisible());
    box()->SetItemIndex(1);
    // Closing stores the size with each side raised to at least 100: 60 by 300 becomes 100 by 300.
    box()->resize(60, 300);
    box()->EditorKey(QLatin1Char('\t'));
    EXPECT_EQ(buffer->Text(), QStringLiteral("zzB")) << "nothing typed: Remove is false";
    EXPECT_EQ(kx::completionListSize(), QSize(100, 300));
    EXPECT_FALSE(box()->EditorHooked);

    command(v);
    // Both sides are below the limit, so 40 by 50 is stored as 100 by 100. Escape stores the size
    // too, though it inserts nothing.
    box()->resize(40, 50);
    box()->EditorKey(QChar(27));
    EXPECT_EQ(buffer->Text(), QStringLiteral("zzB")) << "Escape inserts nothing";
    EXPECT_EQ(kx::completionListSize(), QSize(100, 100));
}

TEST_F(TemplateCommandTest, AFileWithoutTemplatesShowsNothingAndOtherSendersAreRefused)
{
    add(QStringLiteral("cfor"), tkAny, QStringLiteral("Kestrix.EditOptions.C"));
    auto v = open(QStringLiteral("x"), {2, 1});
    command(v);
    EXPECT_FALSE(kx::CodeTemplateBoxActive()());
    EXPECT_FALSE(box()->EditorHooked);
    EXPECT_EQ(buffer->Text(), QStringLiteral("x"));
    // The command casts its sender to an edit control, so any other object raises EInvalidCast
    // instead of being ignored.
    QObject other;
    EXPECT_THROW(kx::InvokeCodeTemplate()(&other), EInvalidCast);
    // Finalization empties both hooks. Initialization follows at the end so that TearDown finds
    // the state that its own finalization expects.
    CodeTempListBox::finalization();
    EXPECT_FALSE(kx::InvokeCodeTemplate());
    EXPECT_FALSE(kx::CodeTemplateBoxActive());
    CodeTempListBox::initialization();
}

// The editor widget as a person uses it: typed keys go into the buffer,
// Ctrl+J gives the template command, and while the list shows, the keys go
// to the list until Enter accepts.
TEST_F(TemplateCommandTest, TheEditorWidgetForwardsKeysToTheTemplateList)
{
    // The two codes differ, so the final text tells which row was accepted.
    add(QStringLiteral("forin"), tkAny, snippettest::kPascal, QStringLiteral("x"));
    add(QStringLiteral("fordown"), tkAny, snippettest::kPascal, QStringLiteral("y"));
    auto v = open(QString(), {1, 1});
    TEditorWidget widget(v);
    // The event is sent, not posted, so the widget has handled the key when this returns. No focus
    // and no running event loop are needed.
    auto press = [&](int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(&widget, &event);
    };
    press(Qt::Key_F, QStringLiteral("f"));
    press(Qt::Key_O, QStringLiteral("o"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("fo"));
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("fo"));

    press(Qt::Key_J, QString(), Qt::ControlModifier);
    ASSERT_TRUE(box() && box()->isVisible()) << "two templates start with the word: the list opens";
    // The hook is looked up by the view's interface pointer, which is how the widget can find the
    // list that takes its keys.
    EXPECT_EQ(kx::hookedListBox(intf(v).get()), box());
    // Both shortcuts go on with "r", so it is the "d" that leaves "fordown" alone. The buffer must
    // not receive either letter.
    press(Qt::Key_R, QStringLiteral("r"));
    press(Qt::Key_D, QStringLiteral("d"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("fo")) << "keys go to the list while it shows";
    EXPECT_EQ(rows(), QStringList{QStringLiteral("fordown")});
    press(Qt::Key_Return);
    EXPECT_FALSE(box()->isVisible());
    EXPECT_EQ(buffer->Text(), QStringLiteral("y"));
    EXPECT_EQ(widget.toPlainText(), QStringLiteral("y"));
    EXPECT_EQ(kx::hookedListBox(intf(v).get()), nullptr);

    // With the hook gone, keys reach the buffer again. The caret is put behind the "y" so that
    // Backspace has that one character to delete.
    v->SetCursorPos({2, 1});
    press(Qt::Key_Backspace);
    EXPECT_TRUE(buffer->Text().isEmpty());
    EXPECT_TRUE(widget.toPlainText().isEmpty());
}
