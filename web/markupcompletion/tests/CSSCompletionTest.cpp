// The style-sheet completion provider: its fixed answers, the keys, and
// scripted completion runs over real buffers with the shipped css.xml.
#include "CSSFixture.h"
#include "MarkupFixture.h"

#include "markupcompletion/CSSCodCmplt.h"

#include "hostdesign/HintwiseLoop.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// Drives the style-sheet provider both by direct calls and through the host's completion loop,
// over editor buffers opened from marked text. A typical run goes from open() to a request or a
// typed key, then to choose() and an accepting key, after which text() shows what the buffer holds
// and where the caret stands. The provider is registered with the global manager before each test
// and removed after it, so no session, buffer or registration passes from one test to the next.
class CSSCompletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The schema folder is linked before the manager is made: FixedAnswers expects a fresh
        // manager to hold more than 80 properties from css.xml.
        schemas.linkBuildSchemas();
        manager = new TCSSKibitzManager;
        // manager is a plain pointer to the object held by ref, so it is good only as long as ref
        // is.
        ref = IPtr<IOTAHintwiseManager>(static_cast<IOTAHintwiseManager140*>(manager));
        index = kx::GlobalKibitzManager().Add(ref);
    }
    void TearDown() override
    {
        // An open session is ended while its provider is still registered and its buffer still
        // exists; only then do both go.
        kx::hintwiseCancel();
        kx::GlobalKibitzManager().Remove(index);
        kx::closeAllEditors();
    }
    void open(QString Text, const QString& FileName = QStringLiteral("/w/site/main.css"))
    {
        // Only the first bar is the caret and is taken out: "h1 { col|" opens as "h1 { col" with
        // the caret at offset 8. Without a bar the caret goes to the end.
        qsizetype caret = Text.indexOf(QLatin1Char('|'));
        if (caret < 0) caret = Text.size();
        else Text.remove(caret, 1);
        buffer = kx::openEditor(FileName, Text);
        view = buffer->View(0);
        view->SetCursorPos(view->OffsetToEditPos(caret));
    }
    QString text() const
    {
        QString t = buffer->Text();
        // The bar goes back in at the caret, so a single string comparison checks the text and the
        // caret together.
        t.insert(kx::caretOffset(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view))), QLatin1Char('|'));
        return t;
    }
    void choose(const QString& Entry)
    {
        const qsizetype i = kx::hintwiseEntries().indexOf(Entry);
        // A failed ASSERT returns from choose() only; the calling test is marked as failed but
        // runs on with whatever entry was selected before.
        ASSERT_GE(i, 0) << Entry.toStdString() << " not in " << kx::hintwiseEntries().join(',').toStdString();
        kx::hintwiseSelect(int(i));
    }
    SchemaFolder schemas;
    TCSSKibitzManager* manager = nullptr;
    IPtr<IOTAHintwiseManager> ref;
    int index = -1;
    IPtr<TEditBuffer> buffer;
    TEditView* view = nullptr;
};
} // namespace

TEST_F(CSSCompletion, FixedAnswers)
{
    EXPECT_EQ(manager->GetName(), "Style Sheet");
    EXPECT_EQ(manager->GetIDString(), "Kestrix.Hintwise.CSS");
    EXPECT_EQ(manager->GetOptionSetName(), "Kestrix.EditOptions.StyleSheet");
    EXPECT_EQ(manager->GetLongestItem(), "property ");
    EXPECT_TRUE(manager->GetEnabled());
    const THintwiseCharSet chars = manager->EditorTokenValidChars(false);
    for (char c : {'-', '0', 'Z', 'a', '\\'}) EXPECT_TRUE(chars.test(size_t(c))) << c;
    for (char c : {'_', ':', ';', ' '}) EXPECT_FALSE(chars.test(size_t(c))) << c;
    EXPECT_TRUE(chars.test(200));
    EXPECT_GT(manager->Parser()->SymbolTable()->PropCount(), 80) << "css.xml of the schema folder";
    EXPECT_EQ(manager->GetSymbolClassText(0), "none");
    EXPECT_EQ(manager->GetCount(), 0);
    QString file = "x";
    int line = 3;
    // The file name is emptied even though the call reports failure, so a caller must not count on
    // its old value.
    EXPECT_FALSE(manager->GotoDefinition(file, line, 0));
    EXPECT_TRUE(file.isEmpty());
}

TEST_F(CSSCompletion, HandlesStyleSheetFilesByTheirEditOptions)
{
    EXPECT_TRUE(manager->HandlesFile("/w/a.css"));
    EXPECT_TRUE(manager->HandlesFile("C:\\w\\A.CSS"));
    EXPECT_FALSE(manager->HandlesFile("/w/a.html"));
    EXPECT_FALSE(manager->HandlesFile("/w/css"));
}

TEST_F(CSSCompletion, HintwiseTypeAndKeys)
{
    const struct {
        QChar c;
        int element;
        int type, invoke;
    } cases[] = {
        {u':', 0, 1, 2}, {u';', 14, 1, 2}, {QChar(), 0, 1, 1}, {u'a', 0, 0, 1}, {u':', 1, 0, -7}, {u':', 5, 0, -7},
    };
    // Both results start at -7 to show which ones are written. After ':' in element 1 or 5 the
    // type becomes 0 while invoke keeps its -7, so invoke means nothing there.
    for (const auto& c : cases) {
        int type = -7, invoke = -7;
        manager->GetHintwiseType(c.c, c.element, type, invoke);
        EXPECT_EQ(type, c.type) << int(c.c.unicode()) << " " << c.element;
        EXPECT_EQ(invoke, c.invoke) << int(c.c.unicode()) << " " << c.element;
    }
    open("h1 { |");
    QString s;
    // The order of the keys below matters, as the manager remembers them. Escape closes for that
    // key alone, since the next 'a' leaves the list open; ';' closes and accepts, and from then on
    // even 'a' closes, until InvokeCodeCompletion starts afresh.
    ASSERT_TRUE(kx::hintwiseRequest(view));
    kx::hintwiseCancel();
    bool close = false, accept = false;
    manager->OnEditorKey(QChar(27), close, accept);
    EXPECT_TRUE(close);
    EXPECT_FALSE(accept);
    manager->OnEditorKey(u'a', close, accept);
    EXPECT_FALSE(close);
    manager->OnEditorKey(u';', close, accept);
    EXPECT_TRUE(close && accept);
    manager->OnEditorKey(u'a', close, accept);
    EXPECT_TRUE(close) << "after ';' every key closes";
    EXPECT_FALSE(accept);
    manager->InvokeCodeCompletion(1, s);
    manager->OnEditorKey(u'a', close, accept);
    EXPECT_FALSE(close) << "until the next invocation";
}

TEST_F(CSSCompletion, ContextsOfARequestByHand)
{
    const struct {
        const char* text;
        int context;
        const char* classText;
    } cases[] = {
        {"h1 { |", ccProperty, "property"},
        {"h1 { color: |", ccExpr, "value"},
        {"h1 |", ccRule, "rule"},
        {"h1 {}\n|", ccNone, "comment"},
    };
    for (const auto& c : cases) {
        open(c.text);
        QString s;
        kx::hintwiseServices(); // the loop's services answer the view below
        // The result is not looked at, because the rule and none rows have no entries to list;
        // what counts is the context the request leaves in the manager.
        kx::hintwiseRequest(view);
        EXPECT_EQ(manager->GetContext(), c.context) << c.text;
        EXPECT_EQ(manager->GetSymbolClassText(0), c.classText) << c.text;
        if (c.context == ccRule || c.context == ccNone) {
            EXPECT_EQ(manager->GetCount(), 0) << c.text;
        }
        // Each row opens the same default file name, so the session and the buffer of one row are
        // gone before the next begins.
        kx::hintwiseCancel();
        kx::closeAllEditors();
    }
}

TEST_F(CSSCompletion, AcceptingAPropertyAddsTheColon)
{
    open("h1 { col|");
    ASSERT_TRUE(kx::hintwiseRequest(view));
    ASSERT_TRUE(kx::hintwiseListVisible());
    EXPECT_EQ(kx::hintwiseSelectedText(), "color");
    // Tab replaces the typed "col" instead of adding to it, and the caret ends after the new
    // colon, ready for the value.
    kx::hintwiseKey(view, u'\t');
    EXPECT_EQ(text(), "h1 { color:|");
}

TEST_F(CSSCompletion, AcceptingAPropertyBeforeAColonInsertsOnlyTheName)
{
    // The colon is found although a blank separates it from the caret; that blank stays as it is.
    open("h1 { co| : red }");
    ASSERT_TRUE(kx::hintwiseRequest(view));
    choose("color");
    kx::hintwiseKey(view, u'\t');
    EXPECT_EQ(text(), "h1 { color| : red }");
}

TEST_F(CSSCompletion, TypingAColonListsTheValues)
{
    open("h1 { color|");
    // No request is made here: the typed colon alone must bring up the list.
    kx::hintwiseKey(view, u':');
    ASSERT_TRUE(kx::hintwiseListVisible());
    EXPECT_EQ(manager->GetContext(), ccExpr);
    const QStringList entries = kx::hintwiseEntries();
    EXPECT_TRUE(entries.contains("red"));
    EXPECT_TRUE(entries.contains("color..."));
    for (const QChar c : QStringLiteral("re")) kx::hintwiseKey(view, c);
    choose("red");
    kx::hintwiseKey(view, u'\t');
    EXPECT_EQ(text(), "h1 { color:red;|");
    // A blank accepts the selected entry too.
    kx::hintwiseCancel();
    // The text is set without a marker, so the caret is placed by hand: 10 is the length of "h1 {
    // color".
    buffer->SetText("h1 { color");
    view->SetCursorPos(view->OffsetToEditPos(10));
    kx::hintwiseKey(view, u':');
    for (const QChar c : QStringLiteral("bl")) kx::hintwiseKey(view, c);
    choose("blue");
    kx::hintwiseKey(view, u' ');
    EXPECT_EQ(text(), "h1 { color:blue;|");
}

TEST_F(CSSCompletion, TheLengthEntryRunsTheUnitDialog)
{
    open("h1 { margin-top: |");
    ASSERT_TRUE(kx::hintwiseRequest(view));
    choose("length...");
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) {
        form->findChild<QLineEdit*>("ValueEdit")->setText("12");
        auto* units = form->findChild<QComboBox*>("UnitCombo");
        units->setCurrentIndex(units->findText("px"));
    };
    // The answer must be queued before the key is sent, because the dialog runs while the key is
    // being handled. The number and the unit come back joined, and the closing ';' is added as for
    // a plain value.
    kx::DialogScript::push(a);
    kx::hintwiseKey(view, u'\t');
    EXPECT_EQ(text(), "h1 { margin-top: 12px;|");
}

TEST_F(CSSCompletion, ACancelledEditorInsertsNothing)
{
    open("h1 { margin-top: le|");
    ASSERT_TRUE(kx::hintwiseRequest(view));
    choose("length...");
    kx::DialogScript::push(mrCancel);
    kx::hintwiseKey(view, u'\t');
    // The typed "le" survives too: it is replaced only once the dialog has delivered a value.
    EXPECT_EQ(text(), "h1 { margin-top: le|");
}

TEST_F(CSSCompletion, NoListInCommentsAndStrings)
{
    // The host reports element codes 1 and 5 for these; the style-sheet set
    // has no classifier, so the manager is asked directly.
    int type = -1, invoke = -1;
    manager->GetHintwiseType(u':', 1, type, invoke);
    EXPECT_EQ(type, 0);
    open("h1 |");
    kx::hintwiseRequest(view);
    EXPECT_EQ(manager->GetContext(), ccRule);
    EXPECT_FALSE(kx::hintwiseListVisible()) << "a selector lists nothing";
}
