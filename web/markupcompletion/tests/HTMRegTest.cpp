// Registration of the two completion providers with the host.
#include "MarkupFixture.h"

#include "markupcompletion/CSSCodCmplt.h"
#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/HTMReg.h"
#include "markupcompletion/MLParserInit.h"
#include "markupcompletion/MLSymbolManager.h"

#include "rtl/Exceptions.h"

#include "hostdesign/HintwiseLoop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    // The indexes are never reset, so what they are before any registration
    // and after one that fails is asked in a fresh process (the test
    // program run again for this case alone): a malformed css.xml adds the
    // markup provider and never makes the style-sheet provider, whose index
    // stays -1.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int markup = HTMReg::MarkupProviderIndex();
            const int sheet = HTMReg::StyleSheetProviderIndex();
            HTMReg::finalization(); // never registered: removes nothing
            SchemaFolder folder;
            folder.write("css.xml", "<css><property");
            bool raised = false;
            try {
                HTMReg::IDERegister();
            } catch (const Exception&) {
                raised = true;
            }
            std::fprintf(stderr, "before %d %d, malformed: raised %d markup %d sheet %d managers %d", markup, sheet,
                         int(raised), int(HTMReg::MarkupProviderIndex() != -1), HTMReg::StyleSheetProviderIndex(),
                         managersNamed(QStringLiteral("Kestrix.Hintwise.HTML")));
            HTMReg::finalization();
            std::fprintf(stderr, ", after %d\n", managersNamed(QStringLiteral("Kestrix.Hintwise.HTML")));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "before -1 -1, malformed: raised 1 markup 1 sheet -1 managers 1, after 0\n");
    GTEST_FLAG_SET(death_test_style, style);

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
