// The markup completion provider: its names and tables, when the list
// opens, the settings, the keys, the lists and their texts, the files it
// handles, and accepting entries.
#include "CompletionFixture.h"

#include "markupcompletion/MLParserTags.h"

#include <QImage>
#include <QPainter>

namespace {
// Walks the codes 0 to 255 upwards, so the expected strings below have to be in code order. That
// is why "<" (60) stands between ":" (58) and "A" (65) in the second one.
QString setChars(const THintwiseCharSet& Set)
{
    QString s;
    for (int c = 0; c < 256; ++c)
        if (Set.test(size_t(c))) s += QChar(c);
    return s;
}
} // namespace

TEST_F(CompletionRun, NamesTokenCharactersAndFixedAnswers)
{
    auto* m = provider();
    EXPECT_EQ(m->GetName(), QStringLiteral("Markup Language"));
    EXPECT_EQ(m->GetIDString(), QStringLiteral("Kestrix.Hintwise.HTML"));
    EXPECT_EQ(m->GetOptionSetName(), QStringLiteral("Kestrix.EditOptions.HTML"));
    // The accented range runs from 192 up to and including 254; 255 is not a token character.
    QString upper;
    for (int c = 192; c <= 254; ++c) upper += QChar(c);
    EXPECT_EQ(setChars(m->EditorTokenValidChars(false)),
              QStringLiteral("#-.0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz") + upper);
    EXPECT_EQ(setChars(m->EditorTokenValidChars(true)),
              QStringLiteral("#-.0123456789:<ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz") + upper);
    EXPECT_TRUE(m->PreValidateHintwise(QStringLiteral("x")));
    EXPECT_FALSE(m->GetMultiSelect());
    EXPECT_EQ(m->ParameterHintwiseParamIndex({}), -1);
    EXPECT_EQ(m->GetViewerVisibilityFlags(0), 2);
    QString file;
    // Starts at a value the provider has no reason to write, so the check after the refused jump
    // shows that line was left alone.
    int line = 7;
    EXPECT_FALSE(m->GotoDefinition(file, line, -1));
    EXPECT_EQ(line, 7);
    // Starts as true so that Done has to clear it for the check to pass.
    bool params = true;
    m->Done(false, params);
    EXPECT_FALSE(params) << "no parameter hints follow";
}

TEST_F(CompletionRun, HintwiseTypeByCharacterAndSyntaxElement)
{
    // Each row gives a key and a syntax element, then the expected type, invoke and remembered
    // character. Key 0 stands for no typed character. In element 0 the keys "<", "&", "=" and ">"
    // give 1 and 2 and are remembered, while a letter gives 0 and 1. Element 22 gives type 1
    // without a key but 0 for "<", and element 1 gives 0 and -1 either way.
    struct Case {
        char16_t key;
        int element;
        int type, invoke;
        char16_t kibitz;
    } cases[] = {
        {0, 0, 1, 1, 0},       {u'<', 0, 1, 2, u'<'}, {u'&', 0, 1, 2, u'&'}, {u'=', 0, 1, 2, u'='},
        {u'>', 0, 1, 2, u'>'}, {u'a', 0, 0, 1, 0},    {u'<', 1, 0, -1, 0},   {u'<', 5, 0, -1, 0},
        {0, 1, 0, -1, 0},      {u'<', 22, 0, 1, 0},   {0, 22, 1, 1, 0},      {u'<', 14, 1, 2, u'<'},
    };
    for (const Case& c : cases) {
        int type = -1, invoke = -1;
        provider()->GetHintwiseType(QChar(c.key), c.element, type, invoke);
        EXPECT_EQ(type, c.type) << int(c.key) << " in " << c.element;
        EXPECT_EQ(invoke, c.invoke) << int(c.key) << " in " << c.element;
        // The remembered character belongs to the latest call. The row for "a" comes straight
        // after the one for ">", so a character left over from the call before would show up here.
        EXPECT_EQ(provider()->KibitzChar(), QChar(c.kibitz)) << int(c.key) << " in " << c.element;
    }
}

TEST_F(CompletionRun, HtmlSyntaxElements)
{
    const QString t = QStringLiteral("<p a=\"x\">t<!-- c --><% s %><?php q ?>e");
    // Gives the offset just behind the first character of the marker. For "x", which stands at
    // offset 6, that is 7, still inside the quotes; for "t<" it is 10, between the text and the
    // comment, which counts as plain content.
    const auto at = [&](const char* marker) { return kx::htmlSyntaxElement(t, t.indexOf(QLatin1String(marker)) + 1); };
    EXPECT_EQ(kx::htmlSyntaxElement(t, 1), 0);
    EXPECT_EQ(at("x"), kx::heString);
    EXPECT_EQ(at("t<"), 0);
    EXPECT_EQ(at(" c "), kx::heComment);
    EXPECT_EQ(at(" s "), kx::heServerCode);
    EXPECT_EQ(at("php"), kx::heServerCode);
    EXPECT_EQ(kx::htmlSyntaxElement(t, t.size()), 0);
    EXPECT_EQ(kx::syntaxElementAt(QStringLiteral("HIGHLITE.HTML"), t, t.indexOf(QLatin1Char('x'))), kx::heString);
    EXPECT_EQ(kx::editOptionsIDForFile(QStringLiteral("a.ASPX")), QStringLiteral("Kestrix.EditOptions.HTML"));
    EXPECT_EQ(kx::editOptionsIDForFile(QStringLiteral("a.css")), QStringLiteral("Kestrix.EditOptions.StyleSheet"));
    // Stays false both when the option set is absent and when it lacks "htm", so the one check
    // below covers both.
    bool highlite = false;
    for (const auto& set : kx::editOptionsSets())
        if (set.id == QLatin1String("HIGHLITE.HTML")) highlite = set.extensions.contains(QStringLiteral("htm"));
    EXPECT_TRUE(highlite);
}

TEST_F(CompletionRun, AutoCodeCompletionsIsOffOnlyForFalse)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>|</body></html>"));
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"False", false}, {"FALSE", false}, {"0", true}, {"", true}, {"true", true}, {nullptr, true}};
    // The page stays open while the stored value changes, and a request is made for each row
    // before the flag is read, so a change has to take effect without reopening the editor. Only
    // the word "False", in either case shown, turns completion off: "0", an empty string and a
    // missing value leave it on.
    for (const Case& c : cases) {
        auto& store = kx::SettingsStore::instance();
        const QString key = rkBaseRegKey + QStringLiteral("\\Hintwise");
        // A null value stands for a missing setting and is deleted, not stored as an empty string,
        // which is a row of its own. SetUp writes "True" again before the next test.
        if (c.value) store.setValue(key, QStringLiteral("Auto Code Completions"), kx::SettingsValue::string(c.value));
        else store.deleteValue(key, QStringLiteral("Auto Code Completions"));
        kx::hintwiseRequest(view);
        kx::hintwiseCancel();
        EXPECT_EQ(provider()->AutoComplete(), c.on) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(CompletionRun, WhereTheListOpensAndWhereNot)
{
    // Each row types its keys at the bar and says whether a list shows. "=" after a blank in <p |>
    // opens nothing because no attribute name stands before it; compare the "align=" cases further
    // down. Script, style, comments and quoted values keep "<" from opening a list.
    struct Case {
        const char* page;
        const char* keys;
        bool visible;
        int context;
    } cases[] = {
        {"<html><body>|</body></html>", "<", true, kcInTag},
        {"<html><body><p |></p></body></html>", "=", false, kcInTag},
        {"<html><body><p>|</p></body></html>", "&", true, kcInTag},
        {"<html><body><p |></p></body></html>", "&", true, kcInTag},
        {"<html><head><script>|</script></head></html>", "<", false, kcMarkup},
        {"<html><head><style>|</style></head></html>", "<", false, kcMarkup},
        {"<html><body><!-- | --></body></html>", "<", false, kcMarkup},
        {"<html><body><p title=\"|\"></p></body></html>", "<", false, kcMarkup},
        {"<html><body>|</body></html>", ">", false, kcInTag},
    };
    for (const Case& c : cases) {
        open(QStringLiteral("/w/page.html"), kLoose + QString::fromLatin1(c.page));
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(kx::hintwiseListVisible(), c.visible) << c.page << " + " << c.keys;
        // The context is compared only for rows whose list shows.
        if (c.visible) {
            EXPECT_EQ(provider()->GetContext(), c.context) << c.page << " + " << c.keys;
        }
        kx::hintwiseCancel();
        kx::closeAllEditors();
    }
    // "&" inside a tag answers true but leaves entity mode off ("&" works
    // on the state of the parse before it).
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p |></p></body></html>"));
    // This request is made for its parse: cancelling closes the list, but the provider keeps the
    // state of a caret inside a tag, and the "&" typed next works from that.
    kx::hintwiseRequest(view);
    kx::hintwiseCancel();
    type(QStringLiteral("&"));
    EXPECT_TRUE(kx::hintwiseListVisible());
    EXPECT_FALSE(provider()->ShowEntities());
}

TEST_F(CompletionRun, ExplicitRequestWithAmpersandListsEntities)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p>&eu|</p></body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    EXPECT_TRUE(provider()->ShowEntities());
    EXPECT_EQ(kx::hintwiseSelectedText().toLower(), QStringLiteral("euml")) << "the first entity at or after the word";
    int index = 0;
    // "euro" is an entity of HTML 4.01, and the answer is still false. Callers get the position
    // through index, not through the return value.
    EXPECT_FALSE(provider()->FindSymIndex(QStringLiteral("euro"), index)) << "never an exact match";
    EXPECT_GE(index, 0);
    // Entity mode has its own column texts: two blanks as the longest item and no class text,
    // where element lists give "Attribute Value  " and "Element  ".
    EXPECT_EQ(provider()->GetLongestItem(), QStringLiteral("  "));
    EXPECT_EQ(provider()->GetSymbolClassText(0), QString());
    EXPECT_EQ(provider()->GetViewerSymbolFlags(0), 3);
}

TEST_F(CompletionRun, NoSchemaGivesNoList)
{
    // Maps the extension to a schema that cannot be loaded. The mapping is not taken back here, so
    // the extension is one that no other case uses. HandlesFile goes by the mapping alone and
    // answers true, yet no list comes up and the typed "<" simply stays in the text.
    GetFileToSchemaMapperService()->RegisterXMLFileSchema(QStringLiteral(".noschema"), QStringLiteral("missing.xsd"));
    open(QStringLiteral("/w/a.noschema"), QStringLiteral("<a>|</a>"));
    EXPECT_TRUE(provider()->HandlesFile(QStringLiteral("/w/a.noschema")));
    type(QStringLiteral("<"));
    EXPECT_FALSE(kx::hintwiseListVisible());
    EXPECT_EQ(buffer->Text(), QStringLiteral("<a><</a>"));
}

TEST_F(CompletionRun, EndTagOnlyWhenNotClosedFurtherDown)
{
    // In the first row nothing closes the new p, so its end tag is written behind the caret. In
    // the second a </p> already follows, and adding another would leave two. In the third br is an
    // empty element, which gets neither an end tag nor, in HTML, a slash.
    struct Case {
        const char* page;
        const char* result;
    } cases[] = {
        {"<html><body>|</body></html>", "<html><body><p>|</p></body></html>"},
        {"<html><body>|</p></body></html>", "<html><body><p>|</p></body></html>"},
        {"<html><body>|</body></html>!<br>", "<html><body><br>|</body></html>"},
    };
    for (const Case& c : cases) {
        QString page = QString::fromLatin1(c.page);
        QString keys = QStringLiteral("<p>");
        // A "!" in a row splits page from keys: "...</html>!<br>" opens the part before it and
        // types "<br>". The split comes before the prologue is added, because the doctype has a
        // "!" of its own.
        if (const qsizetype bang = page.indexOf(QLatin1Char('!')); bang >= 0) {
            keys = page.mid(bang + 1);
            page.truncate(bang);
        }
        open(QStringLiteral("/w/page.html"), kLoose + page);
        type(keys);
        EXPECT_EQ(body(kLoose), QString::fromLatin1(c.result)) << c.page;
        kx::closeAllEditors();
    }
}

TEST_F(CompletionRun, ListTextsFollowTheListSource)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n<div>\n<p>\n|\n</body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    const QStringList entries = kx::hintwiseEntries();
    const qsizetype closeP = entries.indexOf(QStringLiteral("</p>"));
    const qsizetype closeDiv = entries.indexOf(QStringLiteral("</div>"));
    ASSERT_GE(closeP, 0) << entries.join(' ').toStdString();
    ASSERT_GE(closeDiv, 0);
    auto* m = provider();
    // For an end tag the type text names the line of the start tag it closes, and GotoDefinition
    // below jumps to that same line: 4 for p, 3 for div.
    EXPECT_EQ(m->GetSymbolTypeText(int(closeP)), QStringLiteral("line 4"));
    EXPECT_EQ(m->GetSymbolTypeText(int(closeDiv)), QStringLiteral("line 3"));
    EXPECT_TRUE(m->GetSymbolIsAbstract(int(closeP)));
    EXPECT_EQ(m->GetSymbolClassText(int(closeP)), QStringLiteral("Element  "));
    EXPECT_EQ(m->GetViewerSymbolFlags(int(closeP)), 2);
    QString file;
    int line = 0;
    EXPECT_TRUE(m->GotoDefinition(file, line, int(closeP)));
    EXPECT_EQ(line, 4);
    EXPECT_EQ(file, QStringLiteral("/w/page.html"));
    // An ordinary child element for contrast: it has no line text and is not abstract, the mark
    // that sets the end tags apart.
    const qsizetype em = entries.indexOf(QStringLiteral("em"));
    ASSERT_GE(em, 0);
    EXPECT_FALSE(m->GetSymbolIsAbstract(int(em)));
    EXPECT_EQ(m->GetSymbolTypeText(int(em)), QString());
    EXPECT_EQ(m->GetLongestItem(), QStringLiteral("Attribute Value  "));
    // Accepting the end tag after a typed "<" gives one whole end tag.
    kx::hintwiseCancel();
    type(QStringLiteral("<"));
    ASSERT_TRUE(kx::hintwiseListVisible());
    // The position is looked up again because this is a new list, opened by the typed "<"; closeP
    // belongs to the cancelled one.
    kx::hintwiseSelect(int(kx::hintwiseEntries().indexOf(QStringLiteral("</p>"))));
    type(QStringLiteral("\r"));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body>\n<div>\n<p>\n</p>|\n</body></html>"));

    // Attributes and values.
    kx::closeAllEditors();
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p al|></p></body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    EXPECT_EQ(kx::hintwiseSelectedText(), QStringLiteral("align"));
    const int align = kx::hintwiseSelectedIndex();
    EXPECT_EQ(m->GetSymbolClassText(align), QStringLiteral("Attribute  "));
    EXPECT_EQ(m->GetSymbolTypeText(align), QStringLiteral(" "));
    EXPECT_EQ(m->GetViewerSymbolFlags(align), 3);
    EXPECT_EQ(m->GetContext(), kcInTag);
    kx::closeAllEditors();
    // Values: "=" opens them (inside a quoted value the syntax element is a
    // string, where no list opens, not even on request).
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p align=\"|\"></p></body></html>"));
    EXPECT_FALSE(kx::hintwiseRequest(view));
    kx::closeAllEditors();
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p align|></p></body></html>"));
    // Quoting is off here, as SetUp leaves it, so "=" opens the values without writing quotes.
    type(QStringLiteral("="));
    ASSERT_TRUE(kx::hintwiseListVisible());
    // Values are laid out differently from elements and attributes: the symbol text is empty and
    // the value stands in the type text behind a blank, " center". Code that reads just
    // GetSymbolText gets nothing for them.
    EXPECT_EQ(m->GetSymbolText(0), QString());
    EXPECT_EQ(m->GetSymbolTypeText(0), QStringLiteral(" center"));
    EXPECT_EQ(m->GetSymbolClassText(0), QStringLiteral("Attribute Value  "));
    EXPECT_EQ(m->GetContext(), kcInAttribute);
}

TEST_F(CompletionRun, KeysWhileTheListShows)
{
    struct Case {
        char16_t key;
        bool close, accept;
    } cases[] = {
        {u'\t', true, true}, {u' ', true, true},   {u'&', true, true},   {u';', true, true},  {u'=', true, true},
        {u'>', true, true},  {13, true, true},     {27, true, false},    {u'!', true, false}, {u'%', true, false},
        {u'<', true, false}, {u'a', false, false}, {u'"', false, false},
    };
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>|</body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    for (const Case& c : cases) {
        bool close = false, accept = false;
        // Calls the provider directly and not through the loop, so no key reaches the text and the
        // same list serves all the rows. Both flags start as false for each row. Enter (13)
        // accepts, Escape (27), "!", "%" and "<" close without accepting, and a letter or a quote
        // in element content leaves the list open.
        provider()->OnEditorKey(QChar(c.key), close, accept);
        EXPECT_EQ(close, c.close) << int(c.key);
        EXPECT_EQ(accept, c.accept) << int(c.key);
    }
    // Inside a tag a quote closes and accepts.
    kx::closeAllEditors();
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p |></p></body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    bool close = false, accept = false;
    provider()->OnEditorKey(QChar(u'\''), close, accept);
    EXPECT_TRUE(close && accept);
    // The quote that closed the list is kept as the closing character, and it is the single quote
    // as typed, not turned into a double one.
    EXPECT_EQ(provider()->CloseWithLiteral(), QChar(u'\''));
}

TEST_F(CompletionRun, ClosingCharactersAreTypedAndGreaterThanCompletesTheName)
{
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n|\n</body></html>"));
    type(QStringLiteral("<"));
    ASSERT_TRUE(kx::hintwiseListVisible());
    // "!" closes the list without accepting, so the selected element must not be written: what was
    // typed stays as "<!", the start of a comment or declaration.
    type(QStringLiteral("!"));
    EXPECT_FALSE(kx::hintwiseListVisible());
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body>\n<!|\n</body></html>"));
    kx::closeAllEditors();
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n|\n</body></html>"));
    type(QStringLiteral("<blockq"));
    EXPECT_EQ(kx::hintwiseSelectedText(), QStringLiteral("blockquote"));
    // ">" does two things here: it accepts the selected name, turning "<blockq" into
    // "<blockquote", and is then typed itself, which adds the end tag behind the caret.
    type(QStringLiteral(">"));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body>\n<blockquote>|</blockquote>\n</body></html>"));
}

TEST_F(CompletionRun, AcceptingElementsWritesTheirRequiredAttributes)
{
    struct Case {
        const char* element;
        bool quoting;
        const char* written;
    } cases[] = {
        // map requires name, textarea rows and cols: no values (the
        // attributes keep the element's sorted order).
        {"map", false, "<map name"},
        {"map", true, "<map name"},
        {"textarea", true, "<textarea cols rows"},
        // bdo requires dir, which takes the values ltr and rtl.
        {"bdo", false, "<bdo dir="},
        {"bdo", true, "<bdo dir=\"\""},
    };
    for (const Case& c : cases) {
        // Set for each row because the provider object outlives a single test; SetUp puts the
        // setting back to false for the next one.
        provider()->SetQuoteAttributeValues(c.quoting);
        open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><form>\n|\n</form></body></html>"));
        ASSERT_TRUE(kx::hintwiseRequest(view));
        // The list is requested with no "<" typed, so accepting an entry has to write the "<"
        // itself, as the expected texts show.
        const qsizetype at = kx::hintwiseEntries().indexOf(QString::fromLatin1(c.element));
        ASSERT_GE(at, 0) << c.element;
        kx::hintwiseSelect(int(at));
        type(QStringLiteral("\r"));
        // The caret ends behind everything written, and no ">" is added. With quoting on, bdo
        // gives <bdo dir=""| with the caret after both quotes, unlike a single accepted attribute,
        // where it stands between them.
        EXPECT_EQ(body(kLoose), QStringLiteral("<html><body><form>\n") + QString::fromLatin1(c.written)
                                    + QStringLiteral("|\n</form></body></html>"))
            << c.element << " " << c.quoting;
        kx::closeAllEditors();
    }
}

TEST_F(CompletionRun, AcceptingAttributes)
{
    // A blank accepts: the name and "=", the blank, and the next list.
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p al|></p></body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    // "al" becomes "align=" and the accepting blank is typed behind it, which gives "align= " with
    // the caret at the end.
    type(QStringLiteral(" "));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body><p align= |></p></body></html>"));
    kx::hintwiseCancel();
    kx::closeAllEditors();
    // An "=" already after the word: the name alone.
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p al|=\"left\"></p></body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    // Writing a second "=" here would give align==\"left\", so only the name is completed and the
    // caret stops before the sign that is already there.
    type(QStringLiteral("\r"));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body><p align|=\"left\"></p></body></html>"));
    kx::closeAllEditors();
    // Quoting on: an empty quoted value with the caret between the quotes.
    provider()->SetQuoteAttributeValues(true);
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p al|></p></body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    type(QStringLiteral("\r"));
    EXPECT_EQ(body(kLoose), QStringLiteral("<html><body><p align=\"|\"></p></body></html>"));
}

TEST_F(CompletionRun, FilesTheProviderHandles)
{
    auto* m = provider();
    // Extensions are matched without regard to case: "HTML" and "ASCX" count as well as "htm".
    for (const char* name : {"page.HTML", "x.xslt", "a.htm", "c.ASCX", "d.master", "e.resx", "f.wml", "g.aspx"})
        EXPECT_TRUE(m->HandlesFile(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(m->HandlesFile(QStringLiteral("a.foo")));
    EXPECT_FALSE(m->HandlesFile(QStringLiteral("noext")));
    // The list of extra extensions is split at ";", and both the blank before "FOO" and its case
    // are ignored, so "a.foo", refused a few lines above, is now handled. Whole extensions are
    // compared: "a.fo" is still refused.
    kx::SettingsStore::instance().setValue(rkBaseRegKey + QStringLiteral("\\Internet\\File Options\\HTML"),
                                           QStringLiteral("Extensions"),
                                           kx::SettingsValue::string(QStringLiteral("bar; FOO;baz")));
    EXPECT_TRUE(m->HandlesFile(QStringLiteral("a.foo")));
    EXPECT_FALSE(m->HandlesFile(QStringLiteral("a.fo")));
    // A schema mapping is another way for a file to be handled; ".config" is in neither the names
    // tried above nor the setting.
    GetFileToSchemaMapperService()->RegisterXMLFileSchema(QStringLiteral(".config"),
                                                          QStringLiteral("DotNetConfig.xsd"));
    EXPECT_TRUE(m->HandlesFile(QStringLiteral("/w/web.config")));
}

TEST_F(CompletionRun, WebConfigCompletesFromTheMappedSchema)
{
    GetFileToSchemaMapperService()->RegisterXMLFileSchema(QStringLiteral(".config"),
                                                          QStringLiteral("DotNetConfig.xsd"));
    open(QStringLiteral("/w/web.config"),
         QStringLiteral("<?xml version=\"1.0\"?>\n<configuration>\n|\n</configuration>\n"));
    type(QStringLiteral("<"));
    ASSERT_TRUE(kx::hintwiseListVisible());
    const QStringList entries = kx::hintwiseEntries();
    EXPECT_TRUE(entries.contains(QStringLiteral("appSettings"))) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("connectionStrings")));
    type(QStringLiteral("appS\t"));
    // Checks the start of the tag only, since what the element gets behind its name depends on the
    // schema.
    EXPECT_TRUE(buffer->Text().contains(QStringLiteral("<configuration>\n<appSettings")));
}

TEST_F(CompletionRun, EntityLinesAreDrawnByTheProvider)
{
    // The provider is out of entity mode after a list of elements, whatever
    // an earlier case in this process left it in.
    open(QStringLiteral("/w/other.html"), kLoose + QStringLiteral("<html><body>|</body></html>"));
    ASSERT_TRUE(kx::hintwiseRequest(view));
    ASSERT_FALSE(provider()->ShowEntities());
    kx::hintwiseCancel();
    kx::closeAllEditors();
    open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body><p>&am|</p></body></html>"));
    QImage image(300, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QRect rect(2, 0, 200, 20);
    bool defaultDraw = false;
    // defaultDraw starts as false, so the provider has to set it to true itself. The entity page
    // is open by now, but no list has been requested on it, so the provider is still in the mode
    // of the earlier page.
    provider()->DrawLine(0, &painter, rect, false, true, defaultDraw);
    EXPECT_TRUE(defaultDraw) << "outside entity mode the host draws";
    ASSERT_TRUE(kx::hintwiseRequest(view));
    ASSERT_TRUE(provider()->ShowEntities());
    // DrawLine takes the rectangle by reference and moves its left edge, so it is set afresh;
    // otherwise the check on rect.left() could be met by an earlier call.
    rect = QRect(2, 0, 200, 20);
    provider()->DrawLine(kx::hintwiseSelectedIndex(), &painter, rect, false, true, defaultDraw);
    EXPECT_FALSE(defaultDraw);
    EXPECT_GT(rect.left(), 30) << "the name is drawn after the character's column";
    EXPECT_FALSE(painter.font().bold()) << "the font is plain again";
    // Searches the 30 columns left of the name for one clearly blue pixel. The white background
    // also has a high blue value, so the red limit is what tells the two apart; the loose limits
    // allow for softened edges of the character.
    bool blue = false;
    for (int x = 0; x < 30 && !blue; ++x)
        for (int y = 0; y < 20 && !blue; ++y)
            blue = image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 100;
    EXPECT_TRUE(blue) << "the entity's character is drawn in blue";
}

namespace {
// An element editor: answers Execute as told and writes a fixed text.
class TableEditor : public TMLAttributeEditor {
public:
    bool accept = true;
    int executed = 0;
    bool Execute(const IPtr<IInterface>&, int) override
    {
        ++executed;
        // The text is set even when the editor is about to decline, so the declined round shows
        // that the return value, and not the presence of a text, decides what is written.
        FValue = QStringLiteral("<table></table>");
        return accept;
    }
    // Counts back from the end of the written text: "</table>" has 8 characters, so -8 puts the
    // caret between the start tag and the end tag.
    int RelativeMoveCaretPos() override { return -8; }
    QString GetEditorId() override { return QStringLiteral("table"); }
};
} // namespace

TEST_F(CompletionRun, TagEditorsWriteAcceptedElementsAndDeclinedOnesFallBack)
{
    // This reference keeps the editor alive across both rounds, past each UnRegisterEditor, so
    // that executed can add up.
    IPtr<TableEditor> editor(new TableEditor);
    for (const bool accept : {true, false}) {
        editor->accept = accept;
        open(QStringLiteral("/w/page.html"), kLoose + QStringLiteral("<html><body>\n|\n</body></html>"));
        ASSERT_TRUE(kx::hintwiseRequest(view));
        TMLSymbolManager* m = SharedMLSymbolManager();
        // The editor hangs on the tag in the shared symbol manager, which other tests use too. It
        // is therefore taken off again at the end of each round, and the lookup after that
        // confirms it is gone.
        m->RegisterEditor(m->GetTagFromHashList(QStringLiteral("table")), IPtr<IOTAMLEditor>(editor.get()));
        kx::hintwiseSelect(int(kx::hintwiseEntries().indexOf(QStringLiteral("table"))));
        type(QStringLiteral("\r"));
        // An accepted editor supplies the whole element in place of the entry. A declined one
        // leaves the usual completion, "<table" with the caret behind the name.
        EXPECT_EQ(body(kLoose), accept ? QStringLiteral("<html><body>\n<table>|</table>\n</body></html>")
                                       : QStringLiteral("<html><body>\n<table|\n</body></html>"))
            << accept;
        m->UnRegisterEditor(IPtr<IOTAMLEditor>(editor.get()));
        EXPECT_FALSE(m->GetTagEditorFromHashList(QStringLiteral("table")));
        kx::closeAllEditors();
    }
    // One call for each round: the editor is asked in the declined round too, before the usual
    // completion takes over.
    EXPECT_EQ(editor->executed, 2);
}
