// The symbol manager: schema selection, the DTD and XSD loads into the tag
// model, the process-wide caches and the file-to-schema mapper.
#include "markupcompletion/MLSymbolManager.h"
#include "markupcompletion/MLParser.h"

#include "MarkupFixture.h"
#include "SymbolFixture.h"

#include "hostcore/MessageView.h"
#include "hostdesign/EditorAPI.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks how a symbol manager picks a schema for a text or file name, loads its elements and
// attributes, and shares parsed files with other managers. Each test starts with a temporary
// schema folder, gives a manager a schema, a text or a file name, then looks at its elements, the
// messages reported or the parse count of a file. The caches outlive a manager, so the fixture
// calls the finalization after each test; its destructor body runs before the folder member is
// destroyed, while the files and the root setting still exist. The later tests open editors to see
// when a schema change makes the parser read the top view, and end with schemas chosen through the
// file-to-schema mapper.
class MLSymbolManagerTest : public ::testing::Test {
protected:
    // No editor is open: a schema change parses the top view again.
    MLSymbolManagerTest()
    {
        // A test that stops at a failed ASSERT skips the closing call at its own end, so editors
        // may still be open here.
        kx::closeAllEditors();
        // These are links, not copies: a test that writes a file under the name of a linked one
        // would write into the build's schema. Subfolders are not linked, which leaves "asp
        // schemas" free for the tests to create.
        folder.linkBuildSchemas();
    }
    ~MLSymbolManagerTest() override { MLSymbolManager::finalization(); }
    void parse(TMLSymbolManager& M, const QByteArray& Text, const QString& FileName) { parseText(M, Text, FileName); }
    SchemaFolder folder;
};

TEST_F(MLSymbolManagerTest, LooseDtdGivesTheVocabulary)
{
    TMLSymbolManager m;
    // The text has no DOCTYPE, and its elements are left open; the loose DTD is what the manager
    // settles on for such a page.
    parse(m, "<html><body><p>", QStringLiteral("a.htm"));
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("loose.dtd"));
    const IPtr<IOTAMLTag> table = m.GetTagFromHashList(QStringLiteral("table"));
    ASSERT_TRUE(table);
    // TBODY's start tag may be left out: TABLE offers TR directly.
    const QStringList children = childNames(table);
    EXPECT_TRUE(children.contains("TBODY", Qt::CaseInsensitive));
    EXPECT_TRUE(children.contains("TR", Qt::CaseInsensitive)) << children.join(' ').toStdString();
    // Exclusions: A may not hold A; inclusions: BODY offers INS.
    EXPECT_FALSE(childNames(m.GetTagFromHashList("A")).contains("A", Qt::CaseInsensitive));
    EXPECT_TRUE(childNames(m.GetTagFromHashList("BODY")).contains("INS", Qt::CaseInsensitive));
    // The hidden root offers what no content model names.
    EXPECT_TRUE(childNames(m.GetHiddenRootNode()).contains("HTML", Qt::CaseInsensitive));
    // TD is named by the content model of TR, so it is reachable from there and is kept out of the
    // root's children.
    EXPECT_FALSE(childNames(m.GetHiddenRootNode()).contains("TD", Qt::CaseInsensitive));
    // Attributes: events, enumerations and booleans with their editors.
    const IPtr<IOTAMLTag> input = m.GetTagFromHashList("INPUT");
    ASSERT_TRUE(input);
    EXPECT_TRUE(Supports<IOTAMLTagAttributeEvent>(input->FindAttribute("onclick")));
    const IPtr<IOTAMLTagAttribute> checked = input->FindAttribute("checked");
    ASSERT_TRUE(checked);
    // The attribute is a boolean: the DTD's single value "checked" is joined by a second one, as
    // the ismap test below shows with "false" in front.
    EXPECT_EQ(checked->GetCount(), 2);
    IPtr<IOTAMLTagAttribute> bound;
    // The call answers the editor and also hands back, through its second argument, the attribute
    // it found; that must be the very object the INPUT element holds.
    const IPtr<IOTAMLEditor> editor = m.GetAttributeEditorFromHashList("type", bound, "INPUT");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetEditorId(), QStringLiteral("default"));
    EXPECT_EQ(bound.get(), input->FindAttribute("type").get());
    // HTML 4 defines 96, 124 and 32 entities in these three sets, 252 in all, so no single set can
    // bring the count above 200.
    EXPECT_GT(m.AsciiCharList().GetCount(), 200) << "the entities of HTMLlat1, HTMLsymbol and HTMLspecial";
}

TEST_F(MLSymbolManagerTest, TwoManagersAndManyThreadsParseAFileOnce)
{
    const QString strict = folder.path() + "strict.dtd";
    {
        // Both managers are alive together, so the second load has to be served from what the
        // first one parsed.
        TMLSymbolManager a, b;
        a.SetSchemaFile(strict);
        b.SetSchemaFile(strict);
        EXPECT_EQ(a.TagCount(), b.TagCount());
        // Without this lower bound, two managers that both loaded nothing would pass the
        // comparison above.
        EXPECT_GT(a.TagCount(), 50);
        EXPECT_NE(a.GetTagFromHashList("P").get(), b.GetTagFromHashList("P").get()) << "each manager its own elements";
    }
    EXPECT_EQ(kx::markup::schemaParseCount(strict), 1);

    // A file this test has not loaded yet, so that the threads compete for its first parse instead
    // of finding it cached.
    const QString frameset = folder.path() + "frameset.dtd";
    // One slot for each thread, written before its thread ends and read only after the joins. The
    // loop index is captured by value, because by reference a thread could see a later index or
    // one that is gone.
    std::atomic<int> counts[6];
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            TMLSymbolManager m;
            m.SetSchemaFile(frameset);
            counts[i] = m.TagCount();
        });
    // The threads use locals of this test by reference, and destroying a joinable std::thread ends
    // the process, so all must be joined before the counts are read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(kx::markup::schemaParseCount(frameset), 1);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(counts[i].load(), counts[0].load());
}

TEST_F(MLSymbolManagerTest, EditorsFromTheDtdsEditorBlock)
{
    // The block in the last comment ties an attribute of an element to an editor: "IMG.src=uri..."
    // makes "uri..." the first value of src, although the DTD declares src as plain CDATA. The
    // attribute ismap has no entry there and shows the default treatment.
    folder.write("ed.dtd", "<!ELEMENT IMG - O EMPTY>\n"
                           "<!ATTLIST IMG src CDATA #REQUIRED color CDATA #IMPLIED ismap (ismap) #IMPLIED>\n"
                           "<!--AttributeEditors\n  IMG.src=uri... IMG.color=color...\n-->\n");
    TMLSymbolManager m;
    m.SetSchemaFile(folder.path() + "ed.dtd");
    const IPtr<IOTAMLTag> img = m.GetTagFromHashList("img");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->FindAttribute("src")->GetValue(0), QStringLiteral("uri..."));
    EXPECT_EQ(img->FindAttribute("color")->GetValue(0), QStringLiteral("color..."));
    const IPtr<IOTAMLTagAttribute> ismap = img->FindAttribute("ismap");
    // The DTD lists the one value "ismap", yet two are expected: an attribute whose only value is
    // its own name is treated as a boolean, and "false" comes first.
    ASSERT_EQ(ismap->GetCount(), 2);
    EXPECT_EQ(ismap->GetValue(0), QStringLiteral("false"));
    IPtr<IOTAMLTagAttribute> attr;
    // No colour or URI editor is registered here: the registry answers a
    // default editor for their ids.
    EXPECT_TRUE(m.GetAttributeEditorFromHashList("color", attr, "IMG"));
    EXPECT_EQ(attr.get(), img->FindAttribute("color").get());
    // The variable still holds the color attribute from the call before, so the next check proves
    // that a failed lookup clears it.
    EXPECT_FALSE(m.GetAttributeEditorFromHashList("nothing", attr, "IMG"));
    EXPECT_FALSE(attr);
}

TEST_F(MLSymbolManagerTest, LineTooLongIsReportedOnceAndCached)
{
    // The comment line is 5 + 20000 + 4 = 20009 characters long and stands between two
    // declarations, so the failure is met in the middle of the file.
    folder.write("long.dtd",
                 "<!ELEMENT a - - EMPTY>\n<!-- " + QByteArray(20000, 'x') + " -->\n<!ELEMENT b - - EMPTY>\n");
    // Counts only the failures about line length, since other loads may put messages of their own
    // in the same view.
    auto failures = [] {
        int n = 0;
        for (const auto& msg : kx::MessageView().Messages(-1))
            if (msg.prefix == u"Failure" && msg.text.contains("Line too long")) ++n;
        return n;
    };
    kx::MessageView().ClearAllMessages();
    TMLSymbolManager m;
    m.SetSchemaFile(folder.path() + "long.dtd");
    EXPECT_EQ(failures(), 1);
    // A file that fails while being read stays the manager's schema file, unlike a missing one,
    // which leaves the name empty.
    EXPECT_EQ(m.GetSchemaFile(), folder.path() + "long.dtd");
    // Moves to another schema first, so that setting long.dtd again is a real change and has to go
    // through the cache.
    m.SetSchemaFile(folder.path() + "loose.dtd");
    // Clearing here makes the next count cover the second load alone.
    kx::MessageView().ClearAllMessages();
    m.SetSchemaFile(folder.path() + "long.dtd");
    EXPECT_EQ(failures(), 0) << "the failed load is not tried again";
    EXPECT_EQ(kx::markup::schemaParseCount(folder.path() + "long.dtd"), 1);
}

TEST_F(MLSymbolManagerTest, MissingSchemaLeavesNoElements)
{
    kx::MessageView().ClearAllMessages();
    TMLSymbolManager m;
    // Nothing creates this file. The manager is expected to end with no name and no elements, and
    // to say so in a message.
    m.SetSchemaFile(folder.path() + "none.dtd");
    EXPECT_EQ(m.GetSchemaFile(), QString());
    EXPECT_EQ(m.TagCount(), 0);
    bool reported = false;
    for (const auto& msg : kx::MessageView().Messages(-1))
        reported |= msg.prefix == u"Code Completion" && msg.text.startsWith("Invalid schema file \"");
    EXPECT_TRUE(reported);
}

TEST_F(MLSymbolManagerTest, ServerPagesAddTheControlsBelowTheParents)
{
    // The folder must exist before the writes below, which open a file but create no directories.
    QDir(folder.path()).mkpath("asp schemas");
    folder.write("asp schemas/asp.xsd",
                 "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">"
                 "<xsd:element name=\"Button\"><xsd:complexType><xsd:attribute name=\"Text\"/>"
                 "<xsd:attribute name=\"BackColor\" editor=\"color\"/></xsd:complexType></xsd:element></xsd:schema>");
    // The htmlequivalent value "%@" marks the element as a directive: "Page" is then expected
    // under the hidden root as "@ Page", while Button from the other schema gets the prefix
    // "asp:".
    folder.write("asp schemas/asp_directives.xsd",
                 "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:vs=\"urn:vs\">"
                 "<xsd:element name=\"Page\" vs:htmlequivalent=\"%@\"/></xsd:schema>");
    TMLSymbolManager m;
    parse(m, "<html><body>", QStringLiteral("a.htm"));
    EXPECT_FALSE(m.GetTagFromHashList("asp:Button"));
    // The same manager and text as before; only the extension differs, and that alone brings in
    // the server-page schemas.
    parse(m, "<html><body>", QStringLiteral("a.aspx"));
    const IPtr<IOTAMLTag> button = m.GetTagFromHashList("asp:Button");
    ASSERT_TRUE(button);
    for (const char* parent : {"BODY", "TD", "DIV", "SPAN"})
        EXPECT_TRUE(m.GetTagFromHashList(parent)->LookupTag("asp:Button")) << parent;
    EXPECT_TRUE(m.GetHiddenRootNode()->LookupTag("@ Page"));
    // The schema says editor="color", and the attribute shows it as the value "color...", the same
    // form the editor block of a DTD uses.
    EXPECT_EQ(button->FindAttribute("BackColor")->GetValue(0), QStringLiteral("color..."));
    // A second manager reuses the elements the cached reader keeps.
    TMLSymbolManager other;
    parse(other, "<html><body>", QStringLiteral("b.aspx"));
    // The pointers are equal here, whereas two managers that load the same DTD get separate
    // elements. A change made to a control through one manager is therefore seen by the other.
    EXPECT_EQ(other.GetTagFromHashList("asp:Button").get(), button.get());
    EXPECT_EQ(kx::markup::schemaParseCount(folder.path() + "asp schemas/asp.xsd"), 1);
}

// Records the names of opened elements in the order the parser reports them, so a test can tell
// whose text reached the callback.
class Counter : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    QStringList opened;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int, int, bool&) override
    {
        if (T == ttOpen) opened << Supports<IOTAMLTag>(E)->GetName();
    }
    void InvalidateElements() override {}
};

// Counts the calls that tell a callback its elements are no longer valid, which the test below
// uses as the sign of a schema change.
class Invalidations : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    int count = 0;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>&, TTagType, int, int, bool&) override {}
    void InvalidateElements() override { ++count; }
};

// The schema is loaded again when the server-page mode differs from the one
// it was loaded in; a mode switched on and back off before the next parse
// (as the designer's format step does for a plain page) changes nothing, so
// the parse is not thrown away and run again.
TEST_F(MLSymbolManagerTest, AServerPageModeSetBackIsNoSchemaChange)
{
    QDir(folder.path()).mkpath("asp schemas");
    folder.write("asp schemas/asp.xsd",
                 "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">"
                 "<xsd:element name=\"Button\"/></xsd:schema>");
    TMLSymbolManager m;
    // Keeps the parsing of a top view out of this test, so the count depends only on the texts
    // parsed here.
    m.SetFollowsTopView(false);
    IPtr<Invalidations> c(new Invalidations);
    m.Parser()->AddCallback(c.get());
    parse(m, "<html><body><p>", QStringLiteral("a.htm"));
    // The first load may itself invalidate elements, so later counts are measured from here:
    // unchanged, +1, +1, then +2.
    const int first = c->count;
    m.SetIsASPEnabled(true);
    parse(m, "<html><body><p>", QStringLiteral("a.htm"));
    EXPECT_EQ(c->count, first) << "on, then off again by the parse of a plain page";
    EXPECT_FALSE(m.GetTagFromHashList(QStringLiteral("asp:Button")));
    parse(m, "<html><body><p>", QStringLiteral("b.aspx"));
    EXPECT_EQ(c->count, first + 1) << "a server page";
    EXPECT_TRUE(m.GetTagFromHashList(QStringLiteral("asp:Button")));
    // The reverse of the first switch: the manager is in server-page mode, the flag goes off, and
    // parsing an .aspx file turns it on again before the schema is chosen.
    m.SetIsASPEnabled(false);
    parse(m, "<html><body><p>", QStringLiteral("c.aspx"));
    EXPECT_EQ(c->count, first + 1) << "off, then on again by the parse of a server page";
    parse(m, "<html><body><p>", QStringLiteral("a.htm"));
    EXPECT_EQ(c->count, first + 2) << "a plain page again";
    EXPECT_FALSE(m.GetTagFromHashList(QStringLiteral("asp:Button")));
    // The callback is declared after the manager and is released before it, so it is taken off the
    // parser while both still exist.
    m.Parser()->RemoveCallback(c.get());
}

TEST_F(MLSymbolManagerTest, ASchemaChangeParsesTheTopViewAfterTheParse)
{
    const QString text = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><body><table>");
    auto top = kx::openEditor(QStringLiteral("/w/top.htm"), text);
    top->GetTopView()->SetCursorPos(TOTAEditPos{20, 2});
    TMLSymbolManager m;
    IPtr<Counter> c(new Counter);
    m.Parser()->AddCallback(c.get());
    // The strict DOCTYPE gives the new manager a schema it did not have, and that change is what
    // triggers the parse of the top view.
    parse(m, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p>", QStringLiteral("a.htm"));
    m.Parser()->RemoveCallback(c.get());
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("strict.dtd"));
    // The caller saw its own text only; the parser's state is the top view's.
    EXPECT_EQ(c->opened, QStringList{"p"});
    ASSERT_NE(m.Parser()->FCurTagStack.Top, nullptr);
    EXPECT_EQ(m.Parser()->FCurTagStack.Top->Tag->GetName().toUpper(), QStringLiteral("TABLE"));
    kx::closeAllEditors();
}

// A parse on a worker thread (of a snapshot) leaves the editor's views,
// which belong to the main thread, alone: its state is its own text's.
TEST_F(MLSymbolManagerTest, ASchemaChangeMetOnAWorkerThreadLeavesTheTopViewAlone)
{
    auto top =
        kx::openEditor(QStringLiteral("/w/top.htm"),
                       QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><body><table>"));
    top->GetTopView()->SetCursorPos(TOTAEditPos{20, 2});
    TMLSymbolManager m;
    std::thread worker(
        [&] { parse(m, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><p>", QStringLiteral("a.htm")); });
    // The manager is read by the main thread below, so the worker must have finished with it.
    worker.join();
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("strict.dtd"));
    ASSERT_NE(m.Parser()->FCurTagStack.Top, nullptr);
    // P comes from the worker's own text; TABLE here would mean that the top view had been parsed,
    // as it is on the main thread.
    EXPECT_EQ(m.Parser()->FCurTagStack.Top->Tag->GetName().toUpper(), QStringLiteral("P"));
    kx::closeAllEditors();
}

// A manager that does not follow the top view keeps the schema and the
// parse state of the text it parsed.
TEST_F(MLSymbolManagerTest, AManagerThatDoesNotFollowTheTopViewKeepsItsOwnSchema)
{
    // The top view asks for the strict DTD while the parsed text has no DOCTYPE, so the schema
    // name, the CENTER element and the open P each tell which of the two was used.
    auto top =
        kx::openEditor(QStringLiteral("/w/top.htm"),
                       QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><body><table>"));
    TMLSymbolManager m;
    m.SetFollowsTopView(false);
    EXPECT_FALSE(m.FollowsTopView());
    parse(m, "<html><body><p>", QStringLiteral("a.htm"));
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("loose.dtd"));
    EXPECT_TRUE(m.GetTagFromHashList(QStringLiteral("center"))) << "the loose vocabulary";
    ASSERT_NE(m.Parser()->FCurTagStack.Top, nullptr);
    EXPECT_EQ(m.Parser()->FCurTagStack.Top->Tag->GetName().toUpper(), QStringLiteral("P"));
    kx::closeAllEditors();
}

// The elements a manager loaded, with their attributes, in the form of
// tests/xsd/xsd_elements.py.
QStringList loadedLines(TMLSymbolManager& M)
{
    // An element "a" with an attribute "b" gives the lines "E a" and "A a b".
    QStringList lines;
    for (int i = 0; i < M.TagCount(); ++i) {
        const IPtr<IOTAMLTag> t = M.GetTag(i);
        lines << QStringLiteral("E ") + t->GetName();
        // Attributes are shown while they are counted and read, and hidden again before the next
        // element.
        t->SetShowAttributes(true);
        for (int a = 0; a < t->GetAttributeCount(); ++a)
            lines << QStringLiteral("A %1 %2").arg(t->GetName(), t->GetAttribute(a)->GetName());
        t->SetShowAttributes(false);
    }
    // Sorting makes the result independent of load order, and elements that share a name fold into
    // one line.
    lines.sort();
    lines.removeDuplicates();
    return lines;
}

// Runs the Python script on the schema and returns its output lines. Callers compare them as lists
// with the sorted, duplicate-free lines of loadedLines, so the script has to print in that same
// order. The checks are EXPECTs because a gtest ASSERT cannot be used in a function that returns a
// value.
QStringList peerElementLines(const QString& Path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KX_MARKUP_TEST_DIR "/xsd/xsd_elements.py"), Path});
    // Five minutes, in milliseconds.
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(MLSymbolManagerTest, MappedSchemasLoadThroughTheSchemaModelAsThePeerSeesThem)
{
    const struct {
        const char* extension;
        const char* source;
    } cases[] = {
        {".xht", "/usr/lib/python3/dist-packages/xmlschema/schemas/XHTML/xhtml1-strict.xsd"},
        {".dbk", "/usr/share/xml/docbook/schema/xsd/5.0/docbook.xsd"},
        // Ours, as the package maps them at start.
        {".config", KX_SCHEMAS_DIR "/DotNetConfig.xsd"},
        {".sitemap", KX_SCHEMAS_DIR "/SiteMapSchema.xsd"},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromLatin1(c.source);
        // GTEST_SKIP returns from the whole test, so the cases after a missing file do not run
        // either.
        if (!QFile::exists(source)) GTEST_SKIP() << source.toStdString() << " is not installed";
        SCOPED_TRACE(c.source);
        // The schema and the files it includes, in the schema folder.
        for (const QFileInfo& f : QDir(QFileInfo(source).path()).entryInfoList({"*.xsd"}, QDir::Files))
            QFile::link(f.absoluteFilePath(), folder.path() + f.fileName());
        // Must come before InitParse, which looks the extension up. Only the bare file name is
        // registered; the mapper resolves it in the schema folder, where the links were just made.
        GetFileToSchemaMapperService()->RegisterXMLFileSchema(c.extension, QFileInfo(source).fileName());
        TMLSymbolManager m;
        // Only the extension of this path matters here; no such document is opened.
        m.InitParse(QStringLiteral("/w/doc") + c.extension);
        ASSERT_EQ(m.GetKibitzMode(), kmXML);
        const QStringList theirs = peerElementLines(source);
        // The conversion to QByteArray compares the text; comparing two const char pointers would
        // compare addresses.
        if (QByteArray(c.extension) == ".dbk" || QByteArray(c.extension) == ".config") {
            // DocBook, and the configuration schema whose "add" has a
            // different type in each section: the elements (the registry
            // answers one element of a name).
            EXPECT_EQ(loadedLines(m).filter(QRegularExpression("^E ")), theirs.filter(QRegularExpression("^E ")));
        } else {
            EXPECT_EQ(loadedLines(m), theirs);
        }
    }
}

TEST_F(MLSymbolManagerTest, IncludesAreReadFromLocalFoldersOnly)
{
    QTemporaryDir outside;
    QFile secret(outside.path() + "/secret.xsd");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"secret\"/></xs:schema>");
    // Closing flushes the data, so the file is complete on disk if a loader reads it.
    secret.close();
    const QByteArray head = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    folder.write("part.xsd", head + "<xs:element name=\"part\"/></xs:schema>");
    // Four includes: part.xsd beside this file, a remote address, an absolute path into the other
    // folder, and a path that climbs out of the schema folder. Only the first may be read, and the
    // element "main" after them shows that the refusals do not stop the load.
    folder.write("main.xsd", head
                                 + "<xs:include schemaLocation=\"part.xsd\"/>"
                                   "<xs:include schemaLocation=\"http://example.invalid/remote.xsd\"/>"
                                   "<xs:include schemaLocation=\""
                                 + secret.fileName().toUtf8()
                                 + "\"/>"
                                   "<xs:include schemaLocation=\"../outside.xsd\"/>"
                                   "<xs:element name=\"main\"/></xs:schema>");
    kx::MessageView().ClearAllMessages();
    GetFileToSchemaMapperService()->RegisterXMLFileSchema(".mx", "main.xsd");
    TMLSymbolManager m;
    m.InitParse("/w/a.mx");
    EXPECT_TRUE(m.GetTagFromHashList("main"));
    EXPECT_TRUE(m.GetTagFromHashList("part"));
    EXPECT_FALSE(m.GetTagFromHashList("secret"));
    int refused = 0;
    for (const auto& msg : kx::MessageView().Messages(-1)) refused += msg.prefix == u"Failure";
    // One failure for each of the three refused includes; part.xsd adds none.
    EXPECT_EQ(refused, 3);
    // A missing mapped schema: no elements, and the mapping stays.
    GetFileToSchemaMapperService()->RegisterXMLFileSchema(".gone", "gone.xsd");
    TMLSymbolManager gone;
    gone.InitParse("/w/a.gone");
    EXPECT_EQ(gone.TagCount(), 0);
    EXPECT_TRUE(GetFileToSchemaMapperService()->HasSchemaForFile("/w/a.gone"));
}

TEST_F(MLSymbolManagerTest, TheMapperKeepsTheFirstRegistration)
{
    IFileToSchemaMapperService* mapper = GetFileToSchemaMapperService();
    EXPECT_TRUE(mapper->RegisterXMLFileSchema(".Conf", "a.xsd"));
    // Extensions are compared without regard to case, so ".conf" is already taken by ".Conf" and
    // the second schema is turned down.
    EXPECT_FALSE(mapper->RegisterXMLFileSchema(".conf", "b.xsd"));
    EXPECT_TRUE(mapper->HasSchemaForFile("/w/x.CONF"));
    EXPECT_EQ(mapper->GetXMLFileSchema("/w/x.conf"), folder.path() + "a.xsd");
    // An empty schema name removes a mapping. It answers false here, as ".none" has none, and true
    // on the next line, where ".conf" is mapped.
    EXPECT_FALSE(mapper->RegisterXMLFileSchema(".none", ""));
    EXPECT_TRUE(mapper->RegisterXMLFileSchema(".conf", ""));
    EXPECT_FALSE(mapper->HasSchemaForFile("/w/x.conf"));
    EXPECT_EQ(mapper->GetXMLFileSchema("/w/x.conf"), QString());
    // Server-page extensions are registered by a separate call, and IsASPFile ignores case as
    // well.
    EXPECT_TRUE(mapper->RegisterASPFileSchema(".aspx", "asp.xsd"));
    EXPECT_TRUE(mapper->IsASPFile("p.ASPX"));
    EXPECT_FALSE(mapper->IsASPFile("p.htm"));
    // A mapped extension puts the manager in XML mode.
    mapper->RegisterXMLFileSchema(".cfg", "nothing.xsd");
    TMLSymbolManager m;
    m.InitParse("/w/app.cfg");
    // No nothing.xsd exists in the folder, so the mode follows from the mapping alone and not from
    // a successful load.
    EXPECT_EQ(m.GetKibitzMode(), kmXML);
}

} // namespace
