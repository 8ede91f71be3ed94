// The schemas we ship (web/markupcompletion/schemas) as completion uses them: the WML
// and XSL DTDs chosen by the file's extension, the server controls and
// directives below a server page, and the resource-file schema.
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include "MarkupFixture.h"
#include "SymbolFixture.h"

#include "hostcore/MessageView.h"
#include "hostdesign/EditorAPI.h"

#include <QBuffer>

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <gtest/gtest.h>

namespace {

QStringList values(const IPtr<IOTAMLTagAttribute>& Attr)
{
    QStringList v;
    for (int i = 0; Attr && i < Attr->GetCount(); ++i) v << Attr->GetValue(i);
    return v;
}

QByteArray readPage(const char* Name)
{
    QFile f(QStringLiteral(KX_MARKUP_TEST_DIR "/pages/") + QLatin1String(Name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
    return f.readAll();
}

class ShippedSchemasTest : public ::testing::Test {
protected:
    ShippedSchemasTest()
    {
        kx::closeAllEditors();
        folder.linkBuildSchemas();
        QFile::link(QStringLiteral(KX_SCHEMAS_DIR "/asp schemas"), folder.path() + QStringLiteral("asp schemas"));
        kx::MessageView().ClearAllMessages();
    }
    ~ShippedSchemasTest() override { MLSymbolManager::finalization(); }
    void parse(TMLSymbolManager& M, const QByteArray& Text, const QString& FileName) { parseText(M, Text, FileName); }
    // The messages the loads reported.
    static QStringList messages()
    {
        QStringList texts;
        for (const auto& msg : kx::MessageView().Messages(-1)) texts << msg.prefix + QStringLiteral(": ") + msg.text;
        return texts;
    }
    SchemaFolder folder;
};

// A valid deck, as libxml2 confirms against our DTD, offers what it uses.
TEST_F(ShippedSchemasTest, WmlDecksUseOurDtd)
{
    const QByteArray deck = readPage("deck.wml");
    xmlDocPtr doc = xmlReadMemory(deck.constData(), int(deck.size()), "deck.wml", nullptr, XML_PARSE_NONET);
    ASSERT_TRUE(doc);
    xmlDtdPtr dtd =
        xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(QByteArray(KX_SCHEMAS_DIR "/wml12.dtd").constData()));
    ASSERT_TRUE(dtd);
    xmlValidCtxtPtr valid = xmlNewValidCtxt();
    EXPECT_EQ(xmlValidateDtd(valid, doc, dtd), 1) << "libxml2 finds the deck valid";
    xmlFreeValidCtxt(valid);
    xmlFreeDtd(dtd);
    xmlFreeDoc(doc);

    TMLSymbolManager m;
    parse(m, deck, QStringLiteral("/w/deck.wml"));
    EXPECT_EQ(m.GetKibitzMode(), kmWML);
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("wml12.dtd"));
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(childNames(m.GetHiddenRootNode()), QStringList{"wml"});
    const QStringList card = childNames(m.GetTagFromHashList("card"));
    for (const char* child : {"onevent", "timer", "do", "p", "pre"}) EXPECT_TRUE(card.contains(child)) << child;
    EXPECT_FALSE(card.contains("card"));
    const IPtr<IOTAMLTag> go = m.GetTagFromHashList("go");
    ASSERT_TRUE(go);
    go->SetShowAttributes(true);
    EXPECT_EQ(go->FindAttribute("href")->GetValue(0), QStringLiteral("uri..."));
    EXPECT_EQ(values(go->FindAttribute("method")), (QStringList{"get", "post"}));
}

// Style sheets: the XSL elements, and the output's HTML inside a template.
TEST_F(ShippedSchemasTest, StyleSheetsUseOurDtdWithTheOutputBelowTemplates)
{
    TMLSymbolManager m;
    parse(m, readPage("style.xsl"), QStringLiteral("/w/style.xsl"));
    EXPECT_EQ(m.GetKibitzMode(), kmXSL);
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("xsl.dtd"));
    EXPECT_EQ(messages(), QStringList());
    const QStringList root = childNames(m.GetHiddenRootNode());
    EXPECT_TRUE(root.contains("xsl:stylesheet") && root.contains("xsl:transform")) << root.join(' ').toStdString();
    const QStringList templ = childNames(m.GetTagFromHashList("xsl:template"));
    // The output DTD (HTML) is loaded below the template: its top element.
    for (const char* child : {"xsl:value-of", "xsl:for-each", "xsl:param", "HTML"})
        EXPECT_TRUE(templ.contains(child)) << child << " " << templ.join(' ').toStdString();
    EXPECT_TRUE(m.GetTagFromHashList("HTML")->LookupTag("BODY"));
    const IPtr<IOTAMLTag> include = m.GetTagFromHashList("xsl:include");
    include->SetShowAttributes(true);
    EXPECT_EQ(include->FindAttribute("href")->GetValue(0), QStringLiteral("uri..."));
}

// A server page: the directives at the top, the "asp:" controls below the
// body's elements, with their colour, address and event attributes.
TEST_F(ShippedSchemasTest, ServerPagesOfferOurControlsAndDirectives)
{
    TMLSymbolManager m;
    parse(m, "<%@ Page Language=\"C#\" %>\n<html><body><form runat=\"server\"></form></body></html>",
          QStringLiteral("/w/a.aspx"));
    EXPECT_TRUE(m.GetIsASPEnabled());
    EXPECT_EQ(messages(), QStringList());
    const IPtr<IOTAMLTag> root = m.GetHiddenRootNode();
    for (const char* directive : {"@ Page", "@ Control", "@ Register", "@ Import", "@ OutputCache"})
        EXPECT_TRUE(root->LookupTag(directive)) << directive;
    const IPtr<IOTAMLTag> page = m.GetTagFromHashList("@ Page");
    page->SetShowAttributes(true);
    EXPECT_EQ(page->FindAttribute("MasterPageFile")->GetValue(0), QStringLiteral("uri..."));
    EXPECT_TRUE(values(page->FindAttribute("EnableSessionState")).contains("ReadOnly"));
    for (const char* parent : {"BODY", "FORM", "TD", "DIV"})
        for (const char* control : {"asp:Button", "asp:TextBox", "asp:DropDownList", "asp:Table"})
            EXPECT_TRUE(m.GetTagFromHashList(parent)->LookupTag(control)) << parent << " " << control;
    EXPECT_EQ(childNames(m.GetTagFromHashList("asp:DropDownList")), QStringList{"asp:ListItem"});
    EXPECT_EQ(childNames(m.GetTagFromHashList("asp:Table")), QStringList{"asp:TableRow"});
    EXPECT_FALSE(m.GetTagFromHashList("BODY")->LookupTag("asp:ListItem")) << "only inside the lists";
    const IPtr<IOTAMLTag> button = m.GetTagFromHashList("asp:Button");
    button->SetShowAttributes(true);
    EXPECT_EQ(button->FindAttribute("BackColor")->GetValue(0), QStringLiteral("color..."));
    EXPECT_EQ(button->FindAttribute("PostBackUrl")->GetValue(0), QStringLiteral("uri..."));
    EXPECT_EQ(values(button->FindAttribute("runat")), QStringList{"server"});
    EXPECT_TRUE(Supports<IOTAMLTagAttributeEvent>(button->FindAttribute("OnClick")));
    EXPECT_FALSE(Supports<IOTAMLTagAttributeEvent>(button->FindAttribute("Text")));
}

// The parser finds the shipped directives under the names the schema
// loader gives them, however the "@" and the name are spaced, once the
// server-page schemas are loaded (at the end of a fresh manager's first
// parse, which therefore meets them as directives no schema knows).  Such a
// directive stays server script with its "@" and name.
TEST_F(ShippedSchemasTest, ServerPagesReportTheShippedDirectivesByName)
{
    class Directives : public TInterfacedObject, public IOTAMLElementCallback {
    public:
        KX_INTERFACES(IOTAMLElementCallback)
        QStringList seen;
        void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int, int, bool&) override
        {
            if (T == ttDirective) seen << QStringLiteral("@:") + Supports<IOTAMLTag>(E)->GetName();
            else if (T == ttServerScript) seen << QStringLiteral("%:") + Supports<IOTAMLTextNode>(E)->GetText();
        }
        void InvalidateElements() override {}
    };
    TMLSymbolManager m;
    const QByteArray page = "<%@ Page Language=\"C#\" %>\n<%@Register tagprefix=x %><%@\n  Import Namespace=\"N\" %>"
                            "<%@\tOutputCache Duration=1 %><%@ Bogus a=1 %><% x %>";
    IPtr<Directives> rec(new Directives);
    m.Parser()->AddCallback(rec.get());
    parse(m, page, QStringLiteral("/w/a.aspx"));
    EXPECT_EQ(rec->seen,
              (QStringList{"%:@ Page Language=\"C#\" ", "%:@Register tagprefix=x ", "%:@\n  Import Namespace=\"N\" ",
                           "%:@\tOutputCache Duration=1 ", "%:@ Bogus a=1 ", "%: x "}));
    rec->seen.clear();
    parse(m, page, QStringLiteral("/w/a.aspx"));
    m.Parser()->RemoveCallback(rec.get());
    EXPECT_EQ(rec->seen,
              (QStringList{"@:@ Page", "@:@ Register", "@:@ Import", "@:@ OutputCache", "%:@ Bogus a=1 ", "%: x "}));
}

// Resource files: the resource-file schema read by the XSD reader, its
// elements without a prefix.
TEST_F(ShippedSchemasTest, ResourceFilesUseOurSchema)
{
    TMLSymbolManager m;
    parse(m, "<root><data name=\"a\"><value>x</value></data></root>", QStringLiteral("/w/Strings.resx"));
    EXPECT_EQ(m.GetKibitzMode(), kmResX);
    EXPECT_EQ(QFileInfo(m.GetSchemaFile()).fileName(), QStringLiteral("resxschema.xsd"));
    EXPECT_EQ(messages(), QStringList());
    QStringList children = childNames(m.GetTagFromHashList("root"));
    children.sort();
    EXPECT_EQ(children, (QStringList{"assembly", "data", "metadata", "resheader"}));
    const IPtr<IOTAMLTag> data = m.GetTagFromHashList("data");
    data->SetShowAttributes(true);
    for (const char* attr : {"name", "type", "mimetype"}) EXPECT_TRUE(data->FindAttribute(attr)) << attr;
    const IPtr<IOTAMLTag> header = m.GetTagFromHashList("resheader");
    header->SetShowAttributes(true);
    EXPECT_EQ(values(header->FindAttribute("name")), (QStringList{"reader", "resmimetype", "version", "writer"}));
}

} // namespace
