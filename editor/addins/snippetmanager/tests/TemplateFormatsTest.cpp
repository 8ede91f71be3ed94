// The two template file formats: defaults and words of their tables,
// merged "template" elements, namespaces, CDATA sections, recognition, and
// the writers' element and attribute order (checked by xmllint too).
#include "SnippetTestSupport.h"

#include "rtl/Exceptions.h"

using namespace snippettest;

namespace {

// Both formats are registered on a bare service, and the tests call the readers and writers
// directly on files in the test folder. Nothing is loaded or saved through the service, so what is
// checked is the work of the format alone.
class FormatsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        addFormats();
    }
    // An unknown format gives a null pointer. read() and the tests use the result unchecked, so
    // the formats have to be registered by SetUp() first.
    IPtr<IOTATemplateReaderFactory> reader(const QString& format) const
    {
        for (const auto& p : manager->Persistors())
            if (p.FFormat == format) return p.FReader;
        return {};
    }
    IPtr<IOTATemplateWriterFactory> writer(const QString& format) const
    {
        for (const auto& p : manager->Persistors())
            if (p.FFormat == format) return p.FWriter;
        return {};
    }
    // Reads `text` as a file of the format into a new template.
    IPtr<IOTACodeTemplate> read(const QString& format, const QString& text,
                                const QString& name = QStringLiteral("in.xml"))
    {
        // A second read under the same name overwrites the first file. Tests that read a written
        // file back pass a name of their own to keep the two apart.
        const QString file = path(name);
        writeFile(file, text);
        // The service only makes the object here; the template is not filed with it. An exception
        // from Load() passes through to the test, which some tests rely on.
        const auto t = Supports<IOTACodeTemplate>(service->CreateClass(IOTACodeTemplate::IID));
        reader(format)->CreateReader()->Load(file, t);
        return t;
    }
    // Writes the template as a file of the format and answers the text.
    QString write(const QString& format, const IPtr<IOTACodeTemplate>& t,
                  const QString& name = QStringLiteral("out.xml"))
    {
        // The writer takes the path from the template, so the name must be set before Save(). The
        // template keeps this new name afterwards.
        t->SetFileName(path(name));
        writer(format)->CreateWriter()->Save(t);
        const QString lint = xmllintErrors(path(name));
        EXPECT_EQ(lint, QString()) << "xmllint refused what the writer wrote";
        return readText(path(name));
    }
    QString kpxDoc(const QString& body, const QString& ns = KPXTemplates::kNamespace) const
    {
        // Both values are put in by one arg() call, so a percent sign followed by a digit in the
        // body is not taken for another placeholder.
        return QStringLiteral("<?xml version=\"1.0\"?><codetemplate version=\"1.0.0\" xmlns=\"%1\">%2</codetemplate>")
            .arg(ns, body);
    }
    // Gives just the root with its namespace. The body has to bring the CodeTemplate element with
    // its Format, or the reader finds nothing to read.
    QString vsDoc(const QString& body) const
    {
        return QStringLiteral("<?xml version=\"1.0\"?><CodeTemplates xmlns=\"%1\">%2</CodeTemplates>")
            .arg(MSTemplates::kNamespace, body);
    }
};

// These are the names the formats are registered under, so they must match FFormat exactly for
// reader() and writer() to find them.
const QString kKpx = QStringLiteral("KPXTemplate1.0");
const QString kVs = QStringLiteral("VSTemplate1.0");

// The document gives a name, one point and two scripts without a single optional attribute, so
// each value checked below is one the reader puts in by itself.
TEST_F(FormatsTest, KpxDefaultsWhenAttributesAreAbsent)
{
    const auto t =
        read(kKpx, kpxDoc(QStringLiteral("<template name=\"d\"><point name=\"p\"><script>S</script></point>"
                                         "<script>T</script><code language=\"Ornith\">x</code></template>")));
    EXPECT_EQ(t->GetShortcut(), QStringLiteral("d"));
    EXPECT_EQ(t->GetInvokeKind(), ikNone);
    EXPECT_EQ(t->GetTemplateType(), ttInPlace);
    EXPECT_EQ(t->GetDelimiter(), QStringLiteral("$"));
    // This default is the one context the writer leaves out, so a file without the attribute stays
    // without it when it is written again.
    EXPECT_EQ(t->GetKind(), tkAnyNoMemberRef);
    EXPECT_EQ(t->GetEditorOpts(), QStringLiteral("Kestrix.EditOptions.Pascal"));
    EXPECT_EQ(t->GetCode(), QStringLiteral("x")) << "no section: the element's text";
    ASSERT_EQ(t->GetPointsCount(), 1);
    const auto p = t->GetPoints(0);
    EXPECT_TRUE(p->GetEditable());
    EXPECT_FALSE(p->GetMultiLine());
    EXPECT_FALSE(p->GetIsDefault());
    EXPECT_TRUE(Supports<IOTACodeTemplateObject>(p)) << "points are read as object points";
    ASSERT_EQ(p->GetScriptCount(), 1);
    EXPECT_EQ(p->GetScripts(0)->GetExecution(), seEnter);
    // The code element with the language comes after both scripts in the document, so the reader
    // cannot simply use what it has read so far.
    EXPECT_EQ(p->GetScripts(0)->GetScriptLanguage(), QStringLiteral("Ornith")) << "the template's language";
    ASSERT_EQ(t->ScriptCount(), 1);
    EXPECT_EQ(t->GetScript(0)->GetScript(), QStringLiteral("T"));
    EXPECT_TRUE(t->GetIsDirty()) << "the reader alone leaves it marked; the service's loading clears it";
}

// Each word is read and the template then written again, so the tables are checked in both
// directions, including words they do not hold.
TEST_F(FormatsTest, KpxWordsOfTheTables)
{
    struct Context {
        const char* word;
        TOTATemplateKind kind;
        const char* written; // nullptr: the attribute is left out
    };
    // Case is ignored when reading, and the writer uses small letters. An unknown word gives 0,
    // which is written as "any", so it does not come back as it was: "nonsense" is read as 0,
    // written as "any" and would be read the next time as 10.
    const Context contexts[] = {
        {"methodbody", 1, "methodbody"},
        {"METHODBODY", 1, "methodbody"},
        {"methoddecl", 2, "methoddecl"},
        {"memberdecl", 3, "memberdecl"},
        {"decl", 4, "decl"},
        {"typedecl", 5, "typedecl"},
        {"comment", 6, "comment"},
        {"page", 8, "page"},
        {"file", 9, "file"},
        {"any", 10, "any"},
        {"any-no-memberref", 11, nullptr},
        {"memberref", 12, "memberref"},
        {"nonsense", 0, "any"},
    };
    for (const Context& c : contexts) {
        const auto t = read(kKpx, kpxDoc(QStringLiteral("<template name=\"c\"><code context=\"%1\"/></template>")
                                             .arg(QString::fromLatin1(c.word))));
        EXPECT_EQ(t->GetKind(), c.kind) << c.word;
        const QString out = write(kKpx, t);
        if (c.written) {
            EXPECT_TRUE(out.contains(QStringLiteral("context=\"%1\"").arg(QString::fromLatin1(c.written))))
                << out.toStdString();
        } else {
            EXPECT_FALSE(out.contains(QStringLiteral("context="))) << out.toStdString();
        }
    }
    // The kind 7 has no word in the table, so it can only be set in code, and the writer falls
    // back to "any" for it.
    const auto seven = read(kKpx, kpxDoc(QStringLiteral("<template name=\"s\"/>")));
    seven->SetKind(tkUnused7);
    EXPECT_TRUE(write(kKpx, seven).contains(QStringLiteral("context=\"any\"")));

    struct Invoke {
        const char* word;
        TOTATemplateInvokeKind kind;
        const char* written;
    };
    // An unknown word counts as none. Unlike the context, the invoke attribute is written even
    // when it has its default value.
    const Invoke invokes[] = {{"auto", ikAuto, "auto"},
                              {"MANUAL", ikManual, "manual"},
                              {"none", ikNone, "none"},
                              {"sometimes", ikNone, "none"}};
    for (const Invoke& i : invokes) {
        const auto t =
            read(kKpx, kpxDoc(QStringLiteral("<template name=\"i\" invoke=\"%1\"/>").arg(QString::fromLatin1(i.word))));
        EXPECT_EQ(t->GetInvokeKind(), i.kind) << i.word;
        EXPECT_TRUE(write(kKpx, t).contains(QStringLiteral("invoke=\"%1\"").arg(QString::fromLatin1(i.written))));
    }

    struct Flags {
        const char* attributes;
        TOTATemplateType type;
    };
    // The two flags have different defaults: in place is on unless denied, surround is off unless
    // asked for. So surround="True" alone gives both bits, and leaving surround alone set takes
    // inplace="0" as well. The digits and any mix of capitals are accepted.
    const Flags flags[] = {{"", ttInPlace},
                           {"inplace=\"FALSE\"", 0},
                           {"surround=\"True\"", ttInPlace | ttSurround},
                           {"inplace=\"0\" surround=\"1\"", ttSurround}};
    for (const Flags& f : flags) {
        const auto t =
            read(kKpx, kpxDoc(QStringLiteral("<template name=\"f\" %1/>").arg(QString::fromLatin1(f.attributes))));
        EXPECT_EQ(t->GetTemplateType(), f.type) << f.attributes;
    }
    // A Boolean that is no Boolean makes the file unreadable.
    EXPECT_THROW(read(kKpx, kpxDoc(QStringLiteral("<template name=\"b\" inplace=\"maybe\"/>"))), EConvertError);
}

TEST_F(FormatsTest, KpxTemplateElementsMergeAndOneWithoutNameReadsNoChildren)
{
    // Of the two elements, the later one wins where both give a value, as with the shortcut and
    // the code. The description survives because the second element has none, the points add up,
    // and the unrelated element between them is skipped.
    const auto t =
        read(kKpx, kpxDoc(QStringLiteral(
                       "<template name=\"first\" invoke=\"auto\"><description>one</description>"
                       "<point name=\"a\"/><code language=\"C\">a</code></template>"
                       "<other/>"
                       "<template name=\"second\"><point name=\"b\"/><code language=\"Ornith\">b</code></template>")));
    EXPECT_EQ(t->GetShortcut(), QStringLiteral("second"));
    EXPECT_EQ(t->GetDescription(), QStringLiteral("one"));
    EXPECT_EQ(t->GetInvokeKind(), ikNone) << "each template element sets the invoke kind";
    ASSERT_EQ(t->GetPointsCount(), 2);
    EXPECT_EQ(t->GetPoints(0)->GetID(), QStringLiteral("a"));
    EXPECT_EQ(t->GetPoints(1)->GetID(), QStringLiteral("b"));
    EXPECT_EQ(t->GetCode(), QStringLiteral("b"));

    // Without a name the attributes still take effect, here the invoke kind and the surround flag,
    // but the point, the script and the code inside are passed over.
    const auto unnamed =
        read(kKpx, kpxDoc(QStringLiteral("<template invoke=\"manual\" surround=\"true\"><point name=\"a\"/>"
                                         "<script>s</script><code language=\"C\">code</code></template>")));
    EXPECT_EQ(unnamed->GetShortcut(), QString());
    EXPECT_EQ(unnamed->GetCode(), QString());
    EXPECT_EQ(unnamed->GetPointsCount() + unnamed->ScriptCount(), 0);
    EXPECT_EQ(unnamed->GetTemplateType(), ttInPlace | ttSurround);
    EXPECT_EQ(unnamed->GetInvokeKind(), ikManual);
}

TEST_F(FormatsTest, KpxCodeIsTheFirstCDATASection)
{
    struct Case {
        const char* content;
        const char* code;
    };
    // If the element has a section, the first one is taken and the text around it is ignored.
    // Otherwise its plain text counts, with entities resolved. In both cases white space at the
    // ends is cut off, so " \n first \t" becomes "first".
    const Case cases[] = {
        {"before<![CDATA[ \n first \t]]>between<![CDATA[second]]>after", "first"},
        {"<![CDATA[]]>", ""},
        {"  plain text  ", "plain text"},
        {"a &lt;b&gt; c", "a <b> c"},
    };
    for (const Case& c : cases) {
        const auto t = read(
            kKpx,
            kpxDoc(
                QStringLiteral("<template name=\"c\"><code>%1</code></template>").arg(QString::fromUtf8(c.content))));
        EXPECT_EQ(t->GetCode(), QString::fromUtf8(c.code)) << c.content;
    }
}

TEST_F(FormatsTest, KpxRecognitionAndThe2005Namespace)
{
    // Each text goes into the same file, as HandlesFile() works on a path. A file that does not
    // parse makes it raise instead of answering false, so whoever asks has to be ready for that.
    auto handles = [&](const QString& text) {
        writeFile(path(QStringLiteral("h.xml")), text);
        return reader(kKpx)->HandlesFile(path(QStringLiteral("h.xml")));
    };
    EXPECT_TRUE(handles(kpxDoc(QString())));
    EXPECT_TRUE(handles(kpxDoc(QString(), KPXTemplates::kNamespace2005)));
    EXPECT_TRUE(handles(QStringLiteral("<any version=\"1.0.0\" xmlns=\"%1\"/>").arg(KPXTemplates::kNamespace)))
        << "any root name";
    // The version has to be exactly 1.0.0: a later one is refused, and so is a document that gives
    // none.
    EXPECT_FALSE(
        handles(QStringLiteral("<codetemplate version=\"1.0.1\" xmlns=\"%1\"/>").arg(KPXTemplates::kNamespace)));
    EXPECT_FALSE(handles(QStringLiteral("<codetemplate xmlns=\"%1\"/>").arg(KPXTemplates::kNamespace)));
    // The path of this namespace is the usual one and just the host differs, which shows that the
    // whole address is compared and not only its end.
    EXPECT_FALSE(handles(
        QStringLiteral("<codetemplate version=\"1.0.0\" xmlns=\"http://other.example/Ornith/2006/codetemplates\"/>")));
    EXPECT_FALSE(handles(vsText(QStringLiteral("v"))));
    EXPECT_THROW(handles(QStringLiteral("<codetemplate version=\"1.0.0\"")), Exception) << "not well-formed";

    // A wrong version reads nothing.
    const auto none =
        read(kKpx, QStringLiteral("<codetemplate version=\"2\" xmlns=\"%1\"><template name=\"x\"/></codetemplate>")
                       .arg(KPXTemplates::kNamespace));
    // A template element that is read sets at least the in-place bit by default. The 0 therefore
    // shows that the element was not looked at, not merely that its name was lost.
    EXPECT_EQ(none->GetTemplateType(), 0);
    EXPECT_EQ(none->GetShortcut(), QString());

    // Read with the 2005 path, written with the 2006 path.
    const auto old = read(kKpx, kpxDoc(QStringLiteral("<template name=\"o\"><code language=\"C\">c</code></template>"),
                                       KPXTemplates::kNamespace2005));
    EXPECT_EQ(old->GetShortcut(), QStringLiteral("o"));
    const QString out = write(kKpx, old);
    EXPECT_TRUE(out.contains(KPXTemplates::kNamespace)) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("/2005/")));
    EXPECT_TRUE(KPXTemplates::kNamespace.endsWith(QStringLiteral("/Ornith/2006/codetemplates")));

    // An external entity is never loaded: the reference stays unexpanded
    // or the file is refused.
    try {
        const auto ext = read(kKpx, readText(corpus(QStringLiteral("kpx_external_entity.xml"))));
        EXPECT_FALSE(ext->GetShortcut().contains(QStringLiteral("root:")));
        EXPECT_FALSE(ext->GetCode().contains(QStringLiteral("root:")));
    } catch (const Exception&) {
    }
}

// The output is compared as a whole, so a changed order, indent or spelling of a Boolean fails the
// test. A second read then shows that nothing the template holds got lost on the way.
TEST_F(FormatsTest, KpxWriterOrderAndRoundTrip)
{
    const auto t = read(kKpx, readText(corpus(QStringLiteral("kpx_full.xml"))));
    const QString out = write(kKpx, t);
    // The script attributes are written only where they differ from their defaults, which are on
    // for entering and off for leaving and validating. The point's script runs on all three, so it
    // has no onenter; the template's script runs on none, so it has nothing but onenter="False".
    // The hint and type of a point are left out when empty, as with "n".
    const QString expected =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<codetemplate version=\"1.0.0\" xmlns=\"%1\">\n"
            "  <template name=\"forb\" inplace=\"True\" surround=\"True\" invoke=\"auto\">\n"
            "    <description>for loop over a range</description>\n"
            "    <author>Snippet Team</author>\n"
            "    <point name=\"i\" editable=\"True\" multiline=\"False\" default=\"True\">\n"
            "      <hint>the counter</hint>\n"
            "      <text>I</text>\n"
            "      <type>Integer</type>\n"
            "      <script language=\"Ornith\" onleave=\"True\" onvalidate=\"True\">CheckIdent</script>\n"
            "    </point>\n"
            "    <point name=\"n\" editable=\"True\" multiline=\"False\" default=\"False\">\n"
            "      <text>List.Count - 1</text>\n"
            "    </point>\n"
            "    <script language=\"IDE\" onenter=\"False\">Prepare</script>\n"
            "    <code language=\"Ornith\" delimiter=\"|\" context=\"methodbody\"><![CDATA[for |i| := 0 to |n| do\n"
            "begin\n"
            "  |end|\n"
            "end;]]></code>\n"
            "  </template>\n"
            "</codetemplate>\n")
            .arg(KPXTemplates::kNamespace);
    EXPECT_EQ(out, expected);
    const auto again = read(kKpx, out, QStringLiteral("again.xml"));
    // describeTemplate() puts the content of a template into a comparable form, so two separate
    // objects can be checked for equal content.
    EXPECT_EQ(CodeTemp::describeTemplate(again.get()), CodeTemp::describeTemplate(t.get()));

    // Without in place, with an empty description and author.
    const auto bare = read(
        kKpx, kpxDoc(QStringLiteral("<template name=\"b\" inplace=\"false\"><code language=\"SQL\"/></template>")));
    // Shows what is written for unset values: surround disappears, while the empty description and
    // author stay as empty elements and the code keeps an empty section. The default delimiter and
    // context are left out.
    const QString bareOut = write(kKpx, bare);
    EXPECT_TRUE(bareOut.contains(
        QStringLiteral("<template name=\"b\" inplace=\"False\" invoke=\"none\">\n    <description/>\n    <author/>\n"
                       "    <code language=\"SQL\"><![CDATA[]]></code>")))
        << bareOut.toStdString();
    EXPECT_EQ(CodeTemp::describeTemplate(read(kKpx, bareOut, QStringLiteral("b2.xml")).get()),
              CodeTemp::describeTemplate(bare.get()));
}

// A section ends at the first "]]>", so code that contains these characters cannot be put into one
// as it stands. Both writers then write escaped text instead, and both readers take the text of
// the element when it has no section.
TEST_F(FormatsTest, CodeHoldingTheEndOfACDATASectionRoundTripsInBothFormats)
{
    for (const QString& format : {kKpx, kVs}) {
        const auto t = newTemplate(QStringLiteral("x"));
        t->SetLanguage(QStringLiteral("C"));
        // The end mark hides in ordinary code: the two brackets closing b[0] and a, followed by
        // the comparison, make up "]]>". The ampersands and the smaller sign check that the rest
        // is escaped as well.
        t->SetCode(QStringLiteral("a[b[0]]>c && d < e"));
        const QString out = write(format, t);
        EXPECT_TRUE(out.contains(QStringLiteral("a[b[0]]&gt;c &amp;&amp; d &lt; e"))) << out.toStdString();
        const auto back = read(format, out, QStringLiteral("back.xml"));
        EXPECT_EQ(back->GetCode(), t->GetCode()) << format.toStdString();
    }
}

// Reads a file that uses nearly all parts of the format. Where this reader differs from the one
// for KPX files, the checks below show it: in the section it picks, the kinds of points and the
// scripts.
TEST_F(FormatsTest, VsReadsHeaderCodeDeclarationsImportsAndReferences)
{
    const auto t = read(kVs, readText(corpus(QStringLiteral("vs_full.xml"))));
    EXPECT_EQ(t->GetTitle(), QStringLiteral("Property"));
    EXPECT_EQ(t->GetAuthor(), QStringLiteral("Snippet Team"));
    EXPECT_EQ(t->GetDescription(), QStringLiteral("A property with a field"));
    EXPECT_EQ(t->GetHelpUrl(), QStringLiteral("http://help.example/prop"));
    EXPECT_EQ(t->GetShortcut(), QStringLiteral("prop"));
    EXPECT_EQ(t->KeywordCount(), 2);
    EXPECT_EQ(t->GetKeywords(1), QStringLiteral("field"));
    // The in-place bit comes from the type "Expansion" of this format, as the writer's test below
    // shows, and the other one from "Refactoring".
    EXPECT_EQ(t->GetTemplateType(), ttInPlace | ttRefactoring);
    EXPECT_EQ(t->GetKind(), tkTypeDecl);
    EXPECT_EQ(t->GetLanguage(), QStringLiteral("CSharp"));
    EXPECT_EQ(t->GetEditorOpts(), QStringLiteral("Kestrix.EditOptions.C#"));
    // Here the last section wins, whereas the KPX reader takes the first, so the two cannot share
    // this step.
    EXPECT_EQ(t->GetCode(), QStringLiteral("public $type$ $name$ { get; set; }")) << "the last CDATA section";
    ASSERT_EQ(t->GetPointsCount(), 2);
    const auto literal = t->GetPoints(0);
    // A Literal becomes a plain point and an Object one that has a type. The writer needs this
    // difference to choose the element again, so it must not be lost in reading.
    EXPECT_FALSE(Supports<IOTACodeTemplateObject>(literal));
    EXPECT_FALSE(literal->GetEditable());
    EXPECT_EQ(literal->GetID(), QStringLiteral("name"));
    EXPECT_EQ(literal->GetValue(), QStringLiteral("Value"));
    EXPECT_EQ(literal->GetToolTip(), QStringLiteral("the name"));
    ASSERT_EQ(literal->GetScriptCount(), 1);
    EXPECT_EQ(literal->GetScripts(0)->GetScriptLanguage(), QStringLiteral("CSharp"));
    // The Function element is kept as a script of the point so that it can be written back, but
    // with no execution flag set nothing triggers it.
    EXPECT_EQ(literal->GetScripts(0)->GetExecution(), 0) << "a function never runs";
    EXPECT_EQ(literal->GetScripts(0)->GetScript(), QStringLiteral("ClassName()"));
    const auto object = Supports<IOTACodeTemplateObject>(t->GetPoints(1));
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->GetEditable());
    EXPECT_EQ(object->GetType(), QStringLiteral("System.Type"));
    EXPECT_EQ(t->NamespaceCount(), 2);
    EXPECT_EQ(t->GetImportedNamespaces(1), QStringLiteral("System.IO"));
    ASSERT_EQ(t->ReferencesCount(), 2);
    // In the file the address stands before the assembly. Both must land in the same reference,
    // whichever comes first.
    EXPECT_EQ(t->GetReferences(0)->GetReference(), QStringLiteral("System.dll")) << "Url before Assembly keeps both";
    EXPECT_EQ(t->GetReferences(0)->GetUrl(), QStringLiteral("http://ref.example"));
    EXPECT_EQ(t->GetReferences(1)->GetReference(), QString()) << "an empty reference is added too";
}

// Recognition needs the namespace of the format and a CodeTemplate whose Format is exactly 1.0.0.
// A root without any template inside is therefore refused, and so is a document with the right
// elements but no namespace.
TEST_F(FormatsTest, VsRecognitionFormatsAndKindWords)
{
    auto handles = [&](const QString& text) {
        writeFile(path(QStringLiteral("h.xml")), text);
        return reader(kVs)->HandlesFile(path(QStringLiteral("h.xml")));
    };
    EXPECT_TRUE(handles(vsText(QStringLiteral("a"))));
    EXPECT_FALSE(handles(vsDoc(QStringLiteral("<CodeTemplate Format=\"1.0\"/>"))));
    EXPECT_FALSE(handles(vsDoc(QString())));
    EXPECT_FALSE(handles(kpxText(QStringLiteral("k"))));
    EXPECT_FALSE(handles(QStringLiteral("<CodeTemplates><CodeTemplate Format=\"1.0.0\"/></CodeTemplates>")));

    // Only templates of format 1.0.0 are read, in order, into one template.
    const auto t = read(kVs, readText(corpus(QStringLiteral("vs_two_and_wrong_format.xml"))));
    // The templates of a file are merged into one object, so the shortcut left at the end is that
    // of the last one read.
    EXPECT_EQ(t->GetShortcut(), QStringLiteral("b"));
    EXPECT_EQ(t->GetKind(), tkMethodBody);
    EXPECT_EQ(t->GetTemplateType(), ttSurround);
    EXPECT_EQ(t->GetEditorOpts(), QStringLiteral("Kestrix.EditOptions.VisualBasic"));

    struct Kind {
        const char* attribute; // nullptr: absent
        TOTATemplateKind kind;
        const char* written; // nullptr: left out
    };
    // Unlike the contexts of a KPX file, these words are matched with their case: "methodbody" is
    // unknown and gives 0. A kind of 0 is left out when written, where the KPX writer would put
    // "any", so an absent attribute stays absent.
    const Kind kinds[] = {{nullptr, 0, nullptr},
                          {"MethodBody", 1, "MethodBody"},
                          {"Method decl", 2, "Method decl"},
                          {"Type decl", 5, "Type decl"},
                          {"Page", 8, "Page"},
                          {"File", 9, "File"},
                          {"Any", 10, "Any"},
                          {"methodbody", 0, nullptr},
                          {"Nonsense", 0, nullptr}};
    for (const Kind& k : kinds) {
        // The first entry has no word at all. Its attribute is left out of the document entirely,
        // which is not the same as an empty one.
        const QString attr =
            k.attribute ? QStringLiteral(" Kind=\"%1\"").arg(QString::fromLatin1(k.attribute)) : QString();
        const auto r = read(
            kVs,
            vsDoc(QStringLiteral("<CodeTemplate Format=\"1.0.0\"><Template><Code%1>c</Code></Template></CodeTemplate>")
                      .arg(attr)));
        EXPECT_EQ(r->GetKind(), k.kind) << (k.attribute ? k.attribute : "(absent)");
        const QString out = write(kVs, r);
        if (k.written) {
            EXPECT_TRUE(out.contains(QStringLiteral("Kind=\"%1\"").arg(QString::fromLatin1(k.written))));
        } else {
            EXPECT_FALSE(out.contains(QStringLiteral("Kind=")));
        }
    }
    // Comments are a kind this format has no word for. The writer uses "Any" for such a kind, so
    // the template comes back from the file with another kind than it had.
    const auto other = newTemplate(QStringLiteral("o"));
    other->SetKind(tkComment);
    EXPECT_TRUE(write(kVs, other).contains(QStringLiteral("Kind=\"Any\""))) << "kinds outside the list";
}

// As in the KPX test, the text is compared as a whole and then read again. The corpus file is read
// and not written over, since write() gives the template a new file name first.
TEST_F(FormatsTest, VsWriterOrderAndRoundTrip)
{
    const auto t = read(kVs, readText(corpus(QStringLiteral("vs_full.xml"))));
    const QString out = write(kVs, t);
    // The order is the writer's own and not that of the file read: Refactoring comes before
    // Expansion, and Function before Default in a point. The namespaces share a single Import
    // element. The second reference has no address, so its Url is left out, but the empty Assembly
    // stays; without it the reference would have nothing to show for itself.
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<CodeTemplates xmlns=\"%1\">\n"
                       "  <CodeTemplate Format=\"1.0.0\">\n"
                       "    <Header>\n"
                       "      <Title>Property</Title>\n"
                       "      <Author>Snippet Team</Author>\n"
                       "      <Description>A property with a field</Description>\n"
                       "      <HelpUrl>http://help.example/prop</HelpUrl>\n"
                       "      <Shortcut>prop</Shortcut>\n"
                       "      <Keywords>\n"
                       "        <Keyword>property</Keyword>\n"
                       "        <Keyword>field</Keyword>\n"
                       "      </Keywords>\n"
                       "      <TemplateTypes>\n"
                       "        <TemplateType>Refactoring</TemplateType>\n"
                       "        <TemplateType>Expansion</TemplateType>\n"
                       "      </TemplateTypes>\n"
                       "    </Header>\n"
                       "    <Template>\n"
                       "      <Code Delimiter=\"$\" Kind=\"Type decl\" Language=\"CSharp\"><![CDATA[public $type$ "
                       "$name$ { get; set; }]]></Code>\n"
                       "      <Declarations>\n"
                       "        <Literal Editable=\"False\">\n"
                       "          <ID>name</ID>\n"
                       "          <Function>ClassName()</Function>\n"
                       "          <Default>Value</Default>\n"
                       "          <ToolTip>the name</ToolTip>\n"
                       "        </Literal>\n"
                       "        <Object Editable=\"True\">\n"
                       "          <ID>type</ID>\n"
                       "          <Default>int</Default>\n"
                       "          <Type>System.Type</Type>\n"
                       "        </Object>\n"
                       "      </Declarations>\n"
                       "      <Imports>\n"
                       "        <Import>\n"
                       "          <Namespace>System</Namespace>\n"
                       "          <Namespace>System.IO</Namespace>\n"
                       "        </Import>\n"
                       "      </Imports>\n"
                       "      <References>\n"
                       "        <Reference>\n"
                       "          <Url>http://ref.example</Url>\n"
                       "          <Assembly>System.dll</Assembly>\n"
                       "        </Reference>\n"
                       "        <Reference>\n"
                       "          <Assembly/>\n"
                       "        </Reference>\n"
                       "      </References>\n"
                       "    </Template>\n"
                       "  </CodeTemplate>\n"
                       "</CodeTemplates>\n")
            .arg(MSTemplates::kNamespace);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(CodeTemp::describeTemplate(read(kVs, out, QStringLiteral("again.xml")).get()),
              CodeTemp::describeTemplate(t.get()));

    // A bare template: the title always, no other header field, no code.
    const auto bare = newTemplate(QString());
    const QString bareOut = write(kVs, bare);
    EXPECT_TRUE(bareOut.contains(QStringLiteral(
        "<Header>\n      <Title/>\n    </Header>\n    <Template>\n      <Code Language=\"\"/>\n    </Template>")))
        << bareOut.toStdString();
}

} // namespace
