// The region parser on files open in the host's editor: folding regions
// from element pairs and comments, error marks from the builder's reports,
// the whole-file errors, the error cap, and when nothing is parsed.  The
// error manager's message group, queue, clearing and tab.  The way to a
// file's code editor.
#include "webpagedesigner/HtmlRegions.h"
#include "webpagedesigner/HTMLErrorManager.h"
#include "webpagedesigner/HTMLModule.h"

#include "hostcore/MessageView.h"
#include "hostcore/Settings.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolPalette.h"

#include "MarkupFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString pos(const TOTACharPos& P) { return QStringLiteral("%1:%2").arg(P.Line).arg(P.CharIndex); }

QStringList describe(const TOTARegions& Regions)
{
    QStringList l;
    for (const TOTARegion& r : Regions) {
        EXPECT_EQ(r.RegionKind, 0);
        EXPECT_TRUE(r.Valid);
        l << pos(r.Start) + u'-' + pos(r.Stop) + (r.Name.isEmpty() ? QString() : u' ' + r.Name);
    }
    return l;
}

class RegionParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.linkBuildSchemas();
        parser = IPtr<THtmlRegionParser>(new THtmlRegionParser);
    }
    void TearDown() override
    {
        kx::closeAllModules();
        kx::SettingsStore::instance().deleteValue(kOptions, QStringLiteral("MaxFaultwiseErrors"));
        kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, false);
    }
    // Opens the text as a module of the host.
    QString open(const QByteArray& Text, const QString& Name = QStringLiteral("page.html"))
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        f.close();
        kx::openModule(path);
        return path;
    }
    QStringList regions(const QByteArray& Text) { return describe(parser->GetRegions(open(Text))); }
    QStringList errors(const QByteArray& Text)
    {
        QStringList l;
        for (const TOTAError& e : parser->GetErrors(open(Text))) l << pos(e.Start) + u'-' + pos(e.Stop) + u' ' + e.Text;
        return l;
    }

    const QString kOptions = rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General");
    SchemaFolder folder;
    QTemporaryDir dir;
    IPtr<THtmlRegionParser> parser;
};

TEST_F(RegionParserTest, RegionsRunFromAfterTheStartTagToBeforeTheEndTag)
{
    struct Case {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"<div>\n text\n</div>", {"1:5-3:0"}},
        // The two ends at the same index of different lines still fold.
        {"<p>\nab\n   </p>", {"1:3-3:3"}},
        {"<b>x</b>", {"1:3-1:4"}},
        {"<!-- one line -->", {"1:0-1:17 Comment"}},
        {"<!--\n two\n-->", {"1:0-3:3 Comment"}},
        // Same names close in stack order; regions come in the order of their starts.
        {"<div>\n<div>\n</div>\n</div>", {"1:5-4:0", "2:5-3:0"}},
        {"<P>\n</p>", {"1:3-2:0"}},
        // A stray end tag is ignored; an element never closed gives nothing.
        {"<div>\n</span>\n</div>", {"1:5-3:0"}},
        {"<div>\n<span>\n</div>", {"1:5-3:0"}},
        {"<ul>\n<li>one\n<li>two\n</ul>", {"1:4-4:0"}},
        // Single-line tags, empty elements and server script never fold.
        {"<br>\n<img src=a.png>\n<hr/>", {}},
        {"", {}},
        // Byte indexes: the line's UTF-8 form before the position.
        {"<p>\xc3\xa9\xc3\xa9</p>", {"1:3-1:7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(regions(c.text), c.expected);
        kx::closeAllModules();
    }
}

TEST_F(RegionParserTest, NothingIsParsedWhileTheDesignViewShowsOrWithoutAnEditor)
{
    const QString path = open("<div>\n</div>");
    kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, true);
    EXPECT_TRUE(parser->GetRegions(path).isEmpty());
    EXPECT_TRUE(parser->GetErrors(open("<foo>\n</foo>", QStringLiteral("b.html"))).isEmpty());
    kx::PaletteServices()->SetPaletteState(sHTMLDesignerActive, false);
    EXPECT_EQ(describe(parser->GetRegions(path)), QStringList{"1:5-2:0"});
    EXPECT_TRUE(parser->GetRegions(dir.filePath(QStringLiteral("not-open.html"))).isEmpty());
    EXPECT_TRUE(parser->GetErrors(dir.filePath(QStringLiteral("not-open.html"))).isEmpty());
    // Each question starts afresh: an earlier file leaves nothing behind.
    EXPECT_EQ(describe(parser->GetRegions(path)), QStringList{"1:5-2:0"});
}

TEST_F(RegionParserTest, ErrorsUnderlineTheTagName)
{
    EXPECT_EQ(errors("<p>\n  <foo>x</foo>\n</p>"),
              QStringList{"2:3-2:6 The element <foo> is not supported within the active schema"});
    kx::closeAllModules();
    // A close tag's mark covers its "/" too.
    EXPECT_EQ(errors("<p>\n</foo>\n</p>"),
              (QStringList{"2:1-2:5 The element </foo> is not supported within the active schema",
                           "2:1-2:5 Unexpected </foo> tag found"}));
    kx::closeAllModules();
    EXPECT_EQ(errors("<p>fine</p>"), QStringList());
}

TEST_F(RegionParserTest, AParseEndingInAStringOrATagGivesOneWholeFileError)
{
    // A string is always inside a tag, so the tag's error is the one left;
    // the line is the builder's current element's.
    EXPECT_EQ(errors("<p>\n<foo>\n<a href=\"x>\n<p>text"), QStringList{"2:0-2:0 Incomplete tag found"});
    kx::closeAllModules();
    EXPECT_EQ(errors("<p>text</p>\n<foo>\n<div class=a"), QStringList{"2:0-2:0 Incomplete tag found"});
    kx::closeAllModules();
    EXPECT_EQ(errors("<p title=\"x>\nabc"), QStringList{"0:0-0:0 Incomplete tag found"});
}

TEST_F(RegionParserTest, TheErrorsStopAtMaxFaultwiseErrors)
{
    QByteArray many;
    for (int i = 0; i < 300; ++i) many += "<foo" + QByteArray::number(i) + "></foo" + QByteArray::number(i) + ">\n";
    // The default, 100, on a file with 600 faults.
    EXPECT_EQ(errors(many).size(), 100);
    kx::closeAllModules();
    kx::SettingsStore::instance().setValue(kOptions, QStringLiteral("MaxFaultwiseErrors"),
                                           kx::SettingsValue::integerValue(7));
    EXPECT_EQ(errors(many).size(), 7);
    kx::closeAllModules();
    // A value of the wrong type is the default.
    kx::SettingsStore::instance().setValue(kOptions, QStringLiteral("MaxFaultwiseErrors"),
                                           kx::SettingsValue::string("x"));
    EXPECT_EQ(DesignerMaxFaultwiseErrors(), 100);
}

TEST_F(RegionParserTest, TheSharedParserIsMadeOnce)
{
    const IPtr<IHtmlRegionParser> a = HtmlRegionParser();
    EXPECT_EQ(a.get(), HtmlRegionParser().get());
    EXPECT_EQ(describe(a->GetRegions(open("<div>\n</div>"))), QStringList{"1:5-2:0"});
}

// ---- the way to a file's code editor ----------------------------------------------------

TEST_F(RegionParserTest, TheCodeEditorOfAnOpenModule)
{
    const QString path = open("<p>x</p>");
    const IPtr<IOTASourceEditor> editor = GetMarkupOTAEditor(path);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetFileName(), path);
    EXPECT_EQ(editor->GetEditViewCount(), 1);
    EXPECT_FALSE(GetMarkupOTAEditor(dir.filePath(QStringLiteral("other.html"))));
    kx::setHostServiceHidden(IOTAModuleServices::IID, true);
    EXPECT_FALSE(GetMarkupOTAEditor(path));
    kx::setHostServiceHidden(IOTAModuleServices::IID, false);
}

// ---- the error manager --------------------------------------------------------------

class ErrorMgrTest : public ::testing::Test {
protected:
    void TearDown() override { HTMLErrorManager::finalization(); }
    static QStringList shown()
    {
        QStringList l;
        const int group = kx::MessageView().GetMessageGroup(sHTMLViewErrors);
        if (group < 0) return l;
        for (const kx::HostMessage& m : kx::MessageView().Messages(group)) l << kx::TMessageView::Format(m);
        return l;
    }
};

TEST_F(ErrorMgrTest, FormatterErrorsArePostedInOrderAndTwiceWhenPostedTwice)
{
    THTMLErrorMgr* mgr = HTMLErrorMgr();
    EXPECT_EQ(mgr, HTMLErrorMgr());
    EXPECT_EQ(mgr->MessageGroup(), -1);
    mgr->AddFormatterError(QStringLiteral("a.html"), QStringLiteral("Error"), 3, 7, QStringLiteral("  first  "));
    mgr->AddFormatterError(QStringLiteral("a.html"), QStringLiteral("Warning"), 1, 2, QStringLiteral("second"));
    EXPECT_TRUE(shown().isEmpty());
    mgr->PostFormatterErrors();
    EXPECT_EQ(mgr->QueuedErrorCount(), 0);
    EXPECT_TRUE(mgr->HasErrors());
    const QStringList once{"Error a.html(3,7): first", "Warning a.html(1,2): second"};
    EXPECT_EQ(shown(), once);
    EXPECT_EQ(kx::MessageView().CurrentGroup(), mgr->MessageGroup());
    mgr->PostFormatterErrors(); // nothing queued any more
    EXPECT_EQ(shown(), once);
    mgr->AddFormatterError(QStringLiteral("a.html"), QStringLiteral("Error"), 3, 7, QStringLiteral("first"));
    mgr->PostFormatterErrors();
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(ErrorMgrTest, ClearingAndClosingTheTab)
{
    ClearHTMLErrorMgr(); // none yet: nothing happens
    THTMLErrorMgr* mgr = HTMLErrorMgr();
    mgr->AddToolMessage(QStringLiteral("b.html"), QStringLiteral("bad"), QStringLiteral("Error"), 1, 1);
    mgr->AddFormatterError(QStringLiteral("b.html"), QStringLiteral("Error"), 2, 2, QStringLiteral("queued"));
    ClearHTMLErrorMgr();
    EXPECT_FALSE(mgr->HasErrors());
    EXPECT_EQ(mgr->QueuedErrorCount(), 0);
    EXPECT_TRUE(shown().isEmpty());
    const int group = mgr->MessageGroup();
    EXPECT_GE(group, 0);
    mgr->CloseErrorTab();
    EXPECT_EQ(kx::MessageView().GetMessageGroup(sHTMLViewErrors), -1);
    // The host's deletion is heard: the next message makes the group again.
    EXPECT_EQ(mgr->MessageGroup(), -1);
    mgr->AddToolMessage(QStringLiteral("b.html"), QStringLiteral("again"), QStringLiteral("Error"), 4, 5);
    EXPECT_EQ(shown(), QStringList{"Error b.html(4,5): again"});
}

} // namespace
