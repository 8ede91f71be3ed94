// Registration of the two completion providers with the host.
#include "MarkupFixture.h"

#include "markupcompletion/CSSCodCmplt.h"
#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/HTMReg.h"
#include "markupcompletion/MLParserInit.h"
#include "markupcompletion/MLSymbolManager.h"

#include "rtl/Exceptions.h"

#include "hostdesign/HintwiseLoop.h"

namespace {
// The host's managers that answer an id string.
int managersNamed(const QString& Id)
{
    int n = 0;
    for (const IPtr<IOTAHintwiseManager>& m : kx::hintwiseServices()->Managers()) n += m && m->GetIDString() == Id;
    return n;
}
} // namespace

TEST(HTMRegTest, RegistersBothProvidersAndFinalizationRemovesThoseAdded)
{
    EXPECT_EQ(HTMReg::MarkupProviderIndex(), -1);
    EXPECT_EQ(HTMReg::StyleSheetProviderIndex(), -1);
    HTMReg::finalization(); // never registered: removes nothing
    {
        // A malformed css.xml: the markup provider is added, the
        // style-sheet provider never made, and its index stays -1.
        SchemaFolder folder;
        folder.write("css.xml", "<css><property");
        EXPECT_THROW(HTMReg::IDERegister(), Exception);
        EXPECT_NE(HTMReg::MarkupProviderIndex(), -1);
        EXPECT_EQ(HTMReg::StyleSheetProviderIndex(), -1);
        EXPECT_EQ(managersNamed("Kestrix.Hintwise.HTML"), 1);
        HTMReg::finalization();
        EXPECT_EQ(managersNamed("Kestrix.Hintwise.HTML"), 0);
    }
    SchemaFolder folder;
    folder.linkBuildSchemas();
    HTMReg::IDERegister();
    EXPECT_NE(HTMReg::MarkupProviderIndex(), -1);
    EXPECT_NE(HTMReg::StyleSheetProviderIndex(), -1);
    EXPECT_NE(HTMReg::MarkupProviderIndex(), HTMReg::StyleSheetProviderIndex());
    EXPECT_EQ(managersNamed("Kestrix.Hintwise.HTML"), 1);
    EXPECT_EQ(managersNamed("Kestrix.Hintwise.CSS"), 1);
    EXPECT_EQ(CSSLanguageManager().get(), CSSLanguageManager().get()) << "one instance";
    HTMReg::finalization();
    EXPECT_EQ(managersNamed("Kestrix.Hintwise.HTML"), 0);
    EXPECT_EQ(managersNamed("Kestrix.Hintwise.CSS"), 0);
    EXPECT_NE(HTMReg::StyleSheetProviderIndex(), -1) << "the indexes are not reset";
    CSSCodCmplt::finalization();
}

TEST(HTMRegTest, StartUpMapsTheSevenSchemas)
{
    MLParser::initialization();
    IFileToSchemaMapperService* mapper = GetFileToSchemaMapperService();
    EXPECT_TRUE(mapper->HasSchemaForFile("/w/web.config"));
    EXPECT_TRUE(mapper->HasSchemaForFile("/w/Web.sitemap"));
    for (const char* f : {"/w/a.aspx", "/w/c.ascx", "/w/global.asax", "/w/h.ashx", "/w/m.master"}) {
        EXPECT_TRUE(mapper->IsASPFile(f)) << f;
        EXPECT_FALSE(mapper->HasSchemaForFile(f)) << f << ": server pages are not XML mappings";
    }
    EXPECT_TRUE(mapper->GetASPFileSchema("/w/global.asax").endsWith("asax_directives.xsd"));
    MLSymbolManager::finalization();
}
