// The designer frame's two roads through a real page module: what loads
// into the browser (valid pages, fragments, rejected sources), what goes
// back into the code editor (the prefix, the edit, one undoable replace,
// the caret), and the failures that must leave the buffer as it was.
#include "DesignFrameFixture.h"

#include "webpagedesigner/HTMLDesignerCommands.h"

#include "HTMLFormatMarkup.h"

#include "hostdesign/ModuleProjects.h"
#include "hostdesign/ProjectModel.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"
#include "webbrowser/MarkupServices.h"

#include <QBuffer>

// A using-directive of its own keeps this unit out of the parser tests'
// unity batches (cmake/KxUnity.cmake): the browser control and the markup
// parser share type names.
using namespace Qt::Literals::StringLiterals;

namespace {

THTMLElement* byId(TWebBrowserEx* B, const QString& Id)
{
    for (THTMLElement* e : B->Document()->all())
        if (e->id() == Id) return e;
    return nullptr;
}

// An edit through the control's markup services: text at the end of the
// element.
void appendText(TWebBrowserEx* B, THTMLElement* E, const QString& Text)
{
    ASSERT_TRUE(E);
    THTMLMarkupServices& services = B->MarkupServices();
    TMarkupPointer::Ptr p = services.CreateMarkupPointer();
    ASSERT_EQ(p->MoveAdjacentToElement(E, ELEM_ADJ_BeforeEnd), kx::web::S_OK);
    ASSERT_EQ(services.InsertText(Text, p.get()), kx::web::S_OK);
}

// Collects what the application's exception handler is given.
struct ExceptionCatcher {
    ExceptionCatcher()
    {
        kx::applicationExceptionHandler() = [this](const std::exception& E) {
            messages << QString::fromUtf8(E.what());
        };
    }
    ~ExceptionCatcher() { kx::applicationExceptionHandler() = nullptr; }
    QStringList messages;
};

// The module's context as the host hands it: the page context's answers,
// then the module's own (the project it belongs to).
class TModuleContext : public TPageContext {
public:
    using TPageContext::TPageContext;
    HResult QueryInterface(const TGUID& Iid, void** Obj) override
    {
        if (TPageContext::QueryInterface(Iid, Obj) == S_OK) return S_OK;
        return module->QueryInterface(Iid, Obj);
    }
};

// What a project a web server serves answers (a handler of the project).
class TServerBase : public TInterfacedObject, public IOTAProjectServerBase {
public:
    KX_INTERFACES(IOTAProjectServerBase)
    explicit TServerBase(QString Url) : url(std::move(Url)) {}
    QString GetServerBaseURL() override { return url; }
    QString url;
};

class RaisingFrame : public THTMLEditorFrame {
public:
    QString GetBrowserHTML(bool) override { throw Exception(u"the markup cannot be taken"_s); }
};

// A frame whose load road hands the control text it refuses (an unpaired
// surrogate).
class RefusedFrame : public THTMLEditorFrame {
public:
    QString PrepareHTML(const IPtr<IOTASourceEditor>&, bool& IsFragment, bool& IsValid, int,
                        const THTMLErrorCallback&) override
    {
        IsFragment = false;
        IsValid = true;
        return u"<html><body><p>"_s + QChar(0xD800) + u"</p></body></html>"_s;
    }
};

} // namespace

TEST_F(DesignFrameTest, TheDesignerStreamIsUtf16AfterItsByteOrderMark)
{
    const QString html = u"<p>\u00e9"_s + QString::fromUcs4(U"\U0001D11E") + u"</p>"_s;
    const std::unique_ptr<QBuffer> s = THTMLBaseFrameWindow::CreateDesignerStream(html);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->pos(), 0);
    const QByteArray bytes = s->data();
    ASSERT_EQ(bytes.size(), 2 + 2 * html.size());
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), html.size()), html);
}

TEST_F(DesignFrameTest, WhatTheLoadRoadAcceptsAndWhatItShowsReadOnly)
{
    const struct {
        const char* source;
        const char* file;
        bool valid;
        bool fragment;
    } cases[] = {
        {"<html><head><title>t</title></head><body><p id=\"a\">x</p></body></html>", "page.html", true, false},
        {"<p id=\"a\">only a paragraph</p>", "page.html", true, true},
        {"", "page.html", true, true},
        {"<html><body><p>x</p><!-- never closed", "page.html", false, false},
        {"<html><body><script>var a = 1;", "page.html", false, false},
        {"<html><body><p title=\"open>x</p></body></html>", "page.html", false, false},
        {"<html><body><p", "page.html", false, false},
        {"<html><body><asp:Label runat=\"server\" id=\"l\"><p>x</p></body></html>", "page.aspx", false, false},
        {"<html><body><asp:Label runat=\"server\" id=\"l\">x</asp:Label></body></html>", "page.aspx", true, false},
        // A page writing the designer's own marker names would lose its
        // text to them: it is shown read-only.  Text naming them is text.
        {"<html><body><p kest_wsp=\"%0A%ZZ+\" kest_tagcase>x<KEST_ENCODED42 "
         "KEST_ENCODEDNAME42=*%\">y</p></body></html>",
         "page.html", false, false},
        {"<html><body><p id=\"a\">x<kest_whitespace kest_wsp='%'>y</p></body></html>", "page.html", false, false},
        {"<html><body><p id=\"a\" title=\"kest_wsp\">kest_tagcase</p></body></html>", "page.html", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const IPtr<TPageContext> ctx = open(c.source, QString::fromUtf8(c.file));
        THTMLBaseFrameWindow* frame = load(ctx);
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        EXPECT_EQ(frame->IsValidHTML(), c.valid);
        EXPECT_EQ(frame->IsFragment(), c.fragment);
        EXPECT_EQ(b->UserMode(), !c.valid) << "an invalid source is shown read-only";
        THTMLElement* body = b->Document()->body();
        ASSERT_TRUE(body);
        if (!c.valid) {
            EXPECT_EQ(body->innerHTML(), QString());
        }
        if (c.fragment) {
            EXPECT_EQ(body->attributeText(u"ms_positioning"_s), u"flowlayout"_s)
                << "the fragment is a flow-layout body";
        }
        if (c.valid && QByteArray(c.source).contains("id=\"a\"")) {
            EXPECT_TRUE(byId(b, u"a"_s));
        }
        EXPECT_FALSE(b->Modified()) << "a load changes nothing";
        // Switching away writes nothing; even a forced write-back leaves
        // an invalid source alone.
        frame->ViewClosed(nullptr, context(ctx), nullptr);
        EXPECT_EQ(ctx->writers, 0);
        EXPECT_EQ(text(ctx), QString::fromUtf8(c.source));
        frame->LoadHTMLIntoCodeEditor(context(ctx), true, 0);
        EXPECT_EQ(ctx->writers, c.valid ? 1 : 0);
        if (!c.valid) {
            EXPECT_EQ(text(ctx), QString::fromUtf8(c.source));
        }
        kx::closeAllModules();
    }
}

TEST_F(DesignFrameTest, TheWriteBacksFragmentTestAnswersAsTheWholeParse)
{
    // The write-back's test ends its parse at the first html start tag:
    // the answer and the html tag's offset are those of the whole parse.
    const struct {
        const char* source;
        bool fragment;
        int htmlAt;
    } cases[] = {
        {"<p id=\"a\">x</p>", true, 0},
        {"", true, 0},
        {"<html><head></head><body><p>x</p></body></html>", false, 0},
        {"<!DOCTYPE html>\n<html><body><p>x</p></body></html>", false, 16},
        {"<body><p>x</p></body>", false, 0},
        {"<frameset><frame src=\"a.html\"></frameset>", false, 0},
        {"<p>x</p>\n<HTML><body>y</body></HTML><html></html>", false, 9},
        {"<!-- <html> --><p>x</p>", true, 0},
        {"<p title=\"<html>\">x</p><Html>", false, 23},
        {"<html><body><p>x</p><!-- never closed", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const IPtr<TPageContext> ctx = open(c.source);
        THTMLBaseFrameWindow* frame = load(ctx);
        const IPtr<IHtmUpdater> updater(static_cast<IHtmUpdater*>(ctx.get()));
        bool parseOK = false;
        EXPECT_EQ(frame->IsDocumentFragment(updater, parseOK), c.fragment);
        EXPECT_EQ(frame->HTMLTagOffset(), c.htmlAt);
        EXPECT_EQ(frame->IsDocumentFragment(updater), c.fragment);
        EXPECT_EQ(frame->HTMLTagOffset(), c.htmlAt);
        // The whole parse is still whole after a test that stopped early.
        const bool wasOK = parseOK;
        EXPECT_EQ(frame->IsDocumentFragment(updater, parseOK), c.fragment);
        EXPECT_EQ(parseOK, wasOK);
        kx::closeAllModules();
    }
}

TEST_F(DesignFrameTest, TheTitlesAttributesComeBackAfterTheLoad)
{
    const IPtr<TPageContext> ctx =
        open("<html><head><title lang=\"en\" dir='ltr'>T</title></head><body><p>x</p></body></html>");
    const int freed = kx::designer::treesFreedApart();
    TWebBrowserEx* b = load(ctx)->GetWebBrowserEx1();
    EXPECT_EQ(kx::designer::treesFreedApart(), freed + 1) << "the load's tree goes once its title is read";
    const std::vector<THTMLElement*> titles = b->Document()->getElementsByTagName(u"title"_s);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->attributeText(u"lang"_s), u"en"_s);
    EXPECT_EQ(titles[0]->attributeText(u"dir"_s), u"ltr"_s);
    EXPECT_FALSE(b->Modified());
    EXPECT_FALSE(b->UndoManager().CanUndo()) << "putting them back is no edit of the person's";
    // The control's markup leaves them out; the write-back keeps them.
    appendText(b, b->Document()->body()->children().front(), u"y"_s);
    ctx->frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    EXPECT_TRUE(text(ctx).startsWith(u"<html><head><title lang=\"en\" dir=\"ltr\">T</title></head>"_s))
        << qPrintable(text(ctx));
    EXPECT_EQ(kx::designer::treesFreedApart(), freed + 2) << "and the write-back's once it is written";
}

TEST_F(DesignFrameTest, AWriteBackKeepsThePrefixAndTheEditInOneUndoableReplace)
{
    const QByteArray prefix =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<%@ Page Language=\"C#\" %>";
    const QByteArray source =
        prefix + "  \n\n<html>\n<head><title>t</title></head>\n<body>\n<p id=\"a\">one</p>\n</body>\n</html>\n";
    const IPtr<TPageContext> ctx = open(source);
    THTMLBaseFrameWindow* frame = load(ctx);
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    appendText(b, byId(b, u"a"_s), u" two"_s);
    ASSERT_TRUE(b->Modified());
    frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    const QString written = text(ctx);
    ASSERT_TRUE(written.startsWith(QString::fromUtf8(prefix))) << qPrintable(written);
    EXPECT_TRUE(written.mid(prefix.size()).trimmed().startsWith(u"<html>"_s)) << qPrintable(written);
    EXPECT_TRUE(written.contains(u"<p id=\"a\">one two</p>"_s)) << qPrintable(written);
    EXPECT_EQ(ctx->writers, 1);
    EXPECT_TRUE(ctx->module->Buffer()->Undo());
    EXPECT_EQ(text(ctx), QString::fromUtf8(source)) << "one undo takes the whole write-back back";
}

TEST_F(DesignFrameTest, AFragmentGoesBackAsTheBodysContentAndAnUnchangedPageNotAtAll)
{
    const IPtr<TPageContext> ctx = open("<p id=\"a\">one</p>");
    THTMLBaseFrameWindow* frame = load(ctx);
    frame->ViewClosed(nullptr, context(ctx), nullptr);
    EXPECT_EQ(ctx->writers, 0) << "an unchanged page is not written back";
    appendText(frame->GetWebBrowserEx1(), byId(frame->GetWebBrowserEx1(), u"a"_s), u" two"_s);
    frame->ViewClosed(nullptr, context(ctx), nullptr);
    EXPECT_EQ(ctx->writers, 1);
    EXPECT_EQ(text(ctx).trimmed(), u"<p id=\"a\">one two</p>"_s);
    const QString once = text(ctx);
    frame->ViewClosed(nullptr, context(ctx), nullptr);
    EXPECT_EQ(ctx->writers, 1) << "a second write-back without an edit writes nothing";
    EXPECT_EQ(text(ctx), once);
}

TEST_F(DesignFrameTest, AReadOnlyBufferIsWrittenOnlyAfterYes)
{
    for (const TModalResult answer : {mrNo, mrYes}) {
        const QByteArray source = "<html><body><p id=\"a\">one</p></body></html>";
        const IPtr<TPageContext> ctx = open(source);
        THTMLBaseFrameWindow* frame = load(ctx);
        ctx->module->Buffer()->SetIsReadOnly(true);
        appendText(frame->GetWebBrowserEx1(), byId(frame->GetWebBrowserEx1(), u"a"_s), u" two"_s);
        ExceptionCatcher errors;
        kx::DialogScript::clear();
        kx::DialogScript::push(answer);
        frame->ViewClosed(nullptr, context(ctx), nullptr);
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_EQ(kx::DialogScript::asked()[0].type, mtConfirmation);
        if (answer == mrNo) {
            EXPECT_EQ(errors.messages, QStringList{kx::designer::noFileWriterMessage(ctx->module->FileName())});
            EXPECT_EQ(text(ctx), QString::fromUtf8(source));
            EXPECT_TRUE(ctx->module->Buffer()->GetIsReadOnly());
            EXPECT_TRUE(frame->LastWriteBackFailed());
            EXPECT_TRUE(frame->BrowserModified()) << "the edit waits for the next write-back";
        } else {
            EXPECT_EQ(errors.messages, QStringList());
            EXPECT_TRUE(text(ctx).contains(u"one two"_s));
            EXPECT_FALSE(ctx->module->Buffer()->GetIsReadOnly());
        }
        kx::closeAllModules();
    }
}

// The buffer is replaced only once the whole new text exists: a failure
// while the text is made, or no writer, leaves it as it was and is
// reported.
TEST_F(DesignFrameTest, AFailedWriteBackLeavesTheBufferUntouched)
{
    for (const bool noWriter : {false, true}) {
        const QByteArray source = "<html><body><p id=\"a\">one</p></body></html>";
        const IPtr<TPageContext> ctx = open(source);
        if (!noWriter) ctx->makeFrame = [] { return std::make_unique<RaisingFrame>(); };
        ctx->refuseWriter = noWriter;
        THTMLBaseFrameWindow* frame = load(ctx);
        appendText(frame->GetWebBrowserEx1(), byId(frame->GetWebBrowserEx1(), u"a"_s), u" two"_s);
        ExceptionCatcher errors;
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        EXPECT_EQ(errors.messages.size(), 1);
        EXPECT_EQ(text(ctx), QString::fromUtf8(source));
        EXPECT_FALSE(ctx->module->Buffer()->Undo()) << "nothing was written";
        EXPECT_TRUE(frame->LastWriteBackFailed());
        kx::closeAllModules();
    }
}

TEST_F(DesignFrameTest, TextTypedIntoATextAreaGoesBackAsText)
{
    const struct {
        QByteArray Source;
        QString Typed, Written;
    } cases[] = {
        {"old", u"a < b & </textarea><p>x"_s, u">a &lt; b &amp; &lt;/textarea>&lt;p>x</textarea>"_s},
        // A text that starts with a line break keeps it: a reader drops
        // the first line break after the start tag.
        {"old", u"\nsecond line"_s, u">\n\nsecond line</textarea>"_s},
        // Blanks alone in the source before the end tag are no part of
        // what was typed.
        {"\n", u"typed"_s, u">typed</textarea>"_s},
        {"\n\n  ", u"typed"_s, u">typed</textarea>"_s},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        const IPtr<TPageContext> ctx =
            open("<html><body><form><textarea id=\"t\">" + c.Source + "</textarea></form></body></html>",
                 QStringLiteral("typed%1.html").arg(n++));
        THTMLBaseFrameWindow* frame = load(ctx);
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        byId(b, u"t"_s)->setInnerText(c.Typed);
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        EXPECT_TRUE(text(ctx).contains(c.Written)) << qPrintable(text(ctx));
        // Loaded again, the text area holds what was typed, and nothing
        // else became markup.
        THTMLBaseFrameWindow* again = load(ctx);
        EXPECT_EQ(byId(again->GetWebBrowserEx1(), u"t"_s)->innerText(), c.Typed);
        EXPECT_TRUE(again->GetWebBrowserEx1()->Document()->getElementsByTagName(u"p"_s).empty());
        kx::closeAllModules();
    }
}

// A text area's text runs to its end tag: one the source left out is
// written, or the markup written after it (the body's and the page's end
// tags) would become its text, and grow by that on every round trip.
TEST_F(DesignFrameTest, ATextAreaTheSourceLeftOpenIsWrittenWithItsEndTag)
{
    const IPtr<TPageContext> ctx = open("<html><body><form><b><textarea id=\"t\">old");
    THTMLBaseFrameWindow* frame = load(ctx);
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    ASSERT_TRUE(byId(b, u"t"_s));
    const QString typed = u"new < text"_s;
    byId(b, u"t"_s)->setInnerText(typed);
    frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    EXPECT_TRUE(text(ctx).contains(u">new &lt; text</textarea>"_s)) << qPrintable(text(ctx));
    const QString written = text(ctx);
    THTMLBaseFrameWindow* again = load(ctx);
    EXPECT_EQ(byId(again->GetWebBrowserEx1(), u"t"_s)->innerText(), typed);
    again->LoadHTMLIntoCodeEditor(context(ctx), true, 0);
    EXPECT_EQ(text(ctx), written) << "a second round trip";
}

// Relative links resolve on the project's server when its project names
// one, below the page's folder in the project; otherwise in the file's folder.
TEST_F(DesignFrameTest, TheBaseUrlIsTheProjectsServerOrTheFilesFolder)
{
    QDir(dir.path()).mkpath(u"site/pages"_s);
    const QString site = dir.filePath(u"site"_s);
    struct Case {
        const char* page;        // below the temporary folder
        bool installed;          // the host's modules answer their project
        const char* projectFile; // "" for no project
        const char* server;      // the project's server base; null: none
        QString expected;        // "@" stands for the page's folder
    } cases[] = {
        {"site/pages/a.html", false, "site/p.kxproj", "http://srv/app", u"@/"_s},
        {"site/pages/a.html", true, "", "http://srv/app", u"@/"_s},
        {"site/pages/a.html", true, "site/p.kxproj", nullptr, u"@/"_s},
        {"site/pages/a.html", true, "site/p.kxproj", "", u"@/"_s},
        {"site/pages/a.html", true, "site/p.kxproj", "http://srv/app", u"http://srv/app/pages/"_s},
        {"site/b.html", true, "site/p.kxproj", "http://srv/app/", u"http://srv/app/"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        kx::RegistrationHandle installed = c.installed ? kx::installModuleProjects() : kx::RegistrationHandle();
        const IPtr<TPageContext> ctx(new TModuleContext(kx::openModule([&] {
            QFile f(dir.filePath(QString::fromLatin1(c.page)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            return f.fileName();
        }())));
        if (*c.projectFile) {
            IPtr<TConfigurableProject> project(new TConfigurableProject(u"p"_s));
            project->SetFileName(dir.filePath(QString::fromLatin1(c.projectFile)));
            project->AddFile(ctx->module->FileName());
            if (c.server) project->AddModuleHandler(IPtr<IInterface>(new TServerBase(QString::fromLatin1(c.server))));
            kx::openProject(IPtr<IOTAProject>(project.get()));
        }
        EXPECT_EQ(bool(Supports<IModuleProjectDesigner>(context(ctx))), c.installed);
        THTMLBaseFrameWindow* frame = ctx->GetHTMLEditor();
        frame->SetBrowserBaseURL(context(ctx));
        QString expected = c.expected;
        expected.replace(u'@', QFileInfo(ctx->module->FileName()).absolutePath());
        EXPECT_EQ(frame->GetWebBrowserEx1()->BaseURL(), expected);
        kx::closeAllProjects();
        kx::closeAllModules();
    }
    EXPECT_FALSE(kx::projectOfFile(site + u"/b.html"_s)) << "no project is open";
}

TEST_F(DesignFrameTest, TheModuleHearsOfChangesOncePerRun)
{
    const IPtr<TPageContext> ctx = open("<html><body><p id=\"a\">one</p></body></html>");
    THTMLBaseFrameWindow* frame = load(ctx);
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    appendText(b, byId(b, u"a"_s), u" two"_s);
    appendText(b, byId(b, u"a"_s), u" three"_s);
    ASSERT_TRUE(waitFor([&] { return ctx->modified > 0; }));
    appendText(b, byId(b, u"a"_s), u" four"_s);
    waitFor([] { return false; }, 100);
    EXPECT_EQ(ctx->modified, 1);
    frame->ViewClosed(nullptr, context(ctx), nullptr);
    appendText(b, byId(b, u"a"_s), u" five"_s);
    EXPECT_TRUE(waitFor([&] { return ctx->modified == 2; })) << "a new run after the write-back";
}

// The first hand-over never moves the caret; later ones move it where the
// browser's caret stood when the Design view was displayed since.
TEST_F(DesignFrameTest, TheCaretGoesWhereTheBrowsersCaretStood)
{
    const IPtr<TPageContext> ctx = open("<html>\n<body>\n<p id=\"a\">one</p>\n<p id=\"b\">two</p>\n</body>\n</html>\n");
    THTMLBaseFrameWindow* frame = load(ctx);
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    IPtr<TEditView> view(ctx->module->Buffer()->View(0));
    view->SetCursorPos({1, 1});
    const auto caretInto = [&](const QString& Id) {
        TMarkupPointer::Ptr p = b->MarkupServices().CreateMarkupPointer();
        ASSERT_EQ(p->MoveAdjacentToElement(byId(b, Id), ELEM_ADJ_BeforeEnd), kx::web::S_OK);
        ASSERT_EQ(b->MoveCaretToPointer(p.get()), kx::web::S_OK);
    };
    frame->Display(nullptr, context(ctx), nullptr);
    caretInto(u"b"_s);
    appendText(b, byId(b, u"a"_s), u"!"_s);
    frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    EXPECT_EQ(frame->UpdateCount(), 1);
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{1, 1})) << "the first hand-over";
    frame->ClearModified();

    frame->Display(nullptr, context(ctx), nullptr);
    caretInto(u"b"_s);
    appendText(b, byId(b, u"a"_s), u"?"_s);
    frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    const QString written = text(ctx);
    const qsizetype at = written.indexOf(u"two</p>"_s) + 3;
    const qsizetype lineStart = written.lastIndexOf(u'\n', at - 1) + 1;
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{int(at - lineStart) + 1, int(written.left(at).count(u'\n')) + 1}))
        << qPrintable(written);
    EXPECT_FALSE(written.contains(u"kest_caretpos"_s));
    EXPECT_FALSE(b->Document()->body()->innerHTML().contains(u"kest_caretpos"_s)) << "the marker went again";

    // Without a display since, the caret stays.
    view->SetCursorPos({1, 1});
    appendText(b, byId(b, u"a"_s), u"."_s);
    frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{1, 1}));
}

TEST_F(DesignFrameTest, APageTheControlRefusesLoadsTheEmptyReadOnlyPage)
{
    const QByteArray source = "<html><body><p>x</p></body></html>";
    const IPtr<TPageContext> ctx = open(source);
    ctx->makeFrame = [] { return std::make_unique<RefusedFrame>(); };
    THTMLBaseFrameWindow* frame = load(ctx);
    EXPECT_FALSE(frame->IsValidHTML());
    EXPECT_TRUE(frame->GetWebBrowserEx1()->UserMode());
    frame->LoadHTMLIntoCodeEditor(context(ctx), true, 0);
    EXPECT_EQ(ctx->writers, 0);
    EXPECT_EQ(text(ctx), QString::fromUtf8(source));
}

TEST_F(DesignFrameTest, InvalidUtf8LoadsAndIsLeftAsReadUntilAnEdit)
{
    const QByteArray source = "<html><body><p id=\"a\">a\xC3(b</p></body></html>";
    const IPtr<TPageContext> ctx = open(source);
    const QString before = text(ctx);
    THTMLBaseFrameWindow* frame = load(ctx);
    EXPECT_TRUE(frame->IsValidHTML());
    frame->ViewClosed(nullptr, context(ctx), nullptr);
    EXPECT_EQ(text(ctx), before);
}

TEST_F(DesignFrameTest, TheEditSurvivesTheBrowserWindowBeingMadeAnew)
{
    const IPtr<TPageContext> ctx = open("<html><body><p id=\"a\">one</p></body></html>");
    THTMLBaseFrameWindow* frame = load(ctx);
    TWebBrowserEx* b = frame->GetWebBrowserEx1();
    appendText(b, byId(b, u"a"_s), u" two"_s);
    b->RecreateWnd();
    ASSERT_TRUE(
        waitFor([&] { return byId(b, u"a"_s) && !frame->Loading() && b->ReadyState() == READYSTATE_COMPLETE; }));
    EXPECT_EQ(byId(b, u"a"_s)->innerText(), u"one two"_s);
    EXPECT_TRUE(frame->BrowserModified());
    frame->ViewClosed(nullptr, context(ctx), nullptr);
    EXPECT_TRUE(text(ctx).contains(u"one two"_s)) << qPrintable(text(ctx));
}

TEST_F(DesignFrameTest, DestructionTellsTheModuleAndLetsGoOfTheCommands)
{
    const IPtr<TPageContext> ctx = open("<html><body><p>x</p></body></html>");
    THTMLBaseFrameWindow* frame = load(ctx);
    HTMLDesignerCommands()->AttachBrowser(frame->GetWebBrowserEx1());
    ctx->frame.reset();
    EXPECT_EQ(ctx->destroyed, 1);
    EXPECT_EQ(HTMLDesignerCommands()->WebBrowser(), nullptr);
}

// A strict page formats and goes back like any other: the designer's own
// symbol manager builds the strict schema's elements also when the shared
// one took that schema first.
TEST_F(DesignFrameTest, AStrictPageIsFormattedAndWrittenBack)
{
    const QByteArray source =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><body><p id=\"a\">one</p></body></html>\n";
    const IPtr<TPageContext> ctx = open(source);
    THTMLBaseFrameWindow* frame = load(ctx);
    appendText(frame->GetWebBrowserEx1(), byId(frame->GetWebBrowserEx1(), u"a"_s), u" two"_s);
    ExceptionCatcher errors;
    frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
    EXPECT_EQ(errors.messages, QStringList());
    EXPECT_FALSE(frame->LastWriteBackFailed());
    EXPECT_TRUE(text(ctx).startsWith(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html"_s))
        << qPrintable(text(ctx));
    EXPECT_TRUE(text(ctx).contains(u"one two"_s)) << qPrintable(text(ctx));
}

// A server block runs to its first "%>", whatever a directive, a tag or a
// quote inside it seems to start, and an attribute name runs to a blank,
// "/", ">" or "=", whatever quote or "<" it holds: the block or tag goes
// back as it was read, and the text around it with it.
TEST_F(DesignFrameTest, MalformedServerBlocksGoBackWithoutLosingText)
{
    // Each snippet, and how it is written back when that differs.
    const struct {
        const char* block;
        const char* back;
    } cases[] = {
        {"x<%@ Page Language=\"C#\" %run <p <x <a href=\"o <% z %>t", nullptr},
        {"x<%@ Page Language=\"C#\" <b>bold</b> %>t", nullptr},
        {"x<%@ Page Language=\"C#\" > y %>t", nullptr},
        {"x<%@ Page Title=\"a %>t", nullptr},
        {"x<%@ Page Language=\"C#\" %>t", nullptr},
        {"x<% a <p <b <a href=\"o\" %>t", nullptr},
        {"x<%@ Foo <p %>t", nullptr},
        {"x<%= \"<\" %>y <%-- <p --%>t", nullptr},
        // A quote or "<" inside an attribute name belongs to the name.
        // A blank goes between an attribute value and the name glued to it.
        {"x<b title=\"c\" href=\"s\"1.0\"?t<i match=\"/\">y</b>t",
         "x<b title=\"c\" href=\"s\" 1.0\"?t<i match=\"/\">y</b>t"},
        {"x<b a\"b,c'%d+ e=\"f\">y</b>t", nullptr},
        // So does a quote that starts a name: the text after the tag up to
        // the next quote is not read as its value.
        {"x<b \"c d>y \"z\" w</b>t", nullptr},
        {"x<b 'c>y<textarea>'z'</textarea></b>t", nullptr},
    };
    for (const auto& c : cases) {
        const char* block = c.block;
        const QByteArray source = QByteArray("<html><body>") + block + "<p id=\"e\">e</p></body></html>";
        const IPtr<TPageContext> ctx = open(source, u"page.aspx"_s);
        THTMLBaseFrameWindow* frame = load(ctx);
        if (frame->GetWebBrowserEx1()->Document()->getElementsByTagName(u"p"_s).empty()) {
            ADD_FAILURE() << "loaded read-only: " << block;
            kx::closeAllModules();
            continue;
        }
        appendText(frame->GetWebBrowserEx1(), byId(frame->GetWebBrowserEx1(), u"e"_s), u" two"_s);
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        const QString written = text(ctx);
        EXPECT_TRUE(written.contains(QString::fromUtf8(c.back ? c.back : block))) << block << "\n"
                                                                                  << qPrintable(written);
        EXPECT_TRUE(written.contains(u"e two"_s)) << block;
        // Nothing more changes on the next round trip.
        load(ctx)->LoadHTMLIntoCodeEditor(context(ctx), true, 0);
        EXPECT_EQ(text(ctx), written) << block;
        kx::closeAllModules();
    }
}

// Markup the designer would otherwise read apart from the browser control
// comes back as it was, after an edit elsewhere: attribute names that start
// with a mark or "<", a tag name holding "<", a server comment up to its
// "--%>" (with what looks like a tag and a comment's end inside), an
// xsl:template element's content with a quote, a template tag closed in
// itself.
TEST_F(DesignFrameTest, MarkupReadAsTheControlReadsItComesBackAsItWas)
{
    const char* bodies[] = {
        "<p>a<#each c=\"d\" />e</p>",
        "<div *showIf=\"x\" (click)=\"f()\" @submit=\"g\" :href=\"u\" [a]=\"b\">t</div>",
        "<b <i>x</b>",
        "<p>a<v<?>x</v<?>y</p>",
        "<p><%--%><i>--%>x</p>",
        "<p><xsl:template t>a=\"b</xsl:template><i>x</i>\"</p>",
    };
    int n = 0;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        const QByteArray source = QByteArray("<html><body>") + body + "<p id=\"a\">one</p></body></html>";
        const IPtr<TPageContext> ctx = open(source, QStringLiteral("read%1.aspx").arg(n++));
        THTMLBaseFrameWindow* frame = load(ctx);
        ASSERT_TRUE(frame->IsValidHTML());
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        ASSERT_TRUE(byId(b, u"a"_s));
        appendText(b, byId(b, u"a"_s), u" two"_s);
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        EXPECT_TRUE(text(ctx).contains(QString::fromUtf8(body))) << qPrintable(text(ctx));
        EXPECT_TRUE(text(ctx).contains(u"one two"_s)) << qPrintable(text(ctx));
        EXPECT_FALSE(text(ctx).contains(u"kest_"_s)) << qPrintable(text(ctx));
    }
}

// Markup the browser control reads as text or as a comment is read so by
// the designer too: a "<" before anything but a letter, "/", "!", "?" (or
// the designer's own "<%" and "<#"), "</" before anything but a letter, "<!"
// before anything but a comment's dashes or a document type, a script's or
// text area's end tag with a blank or "/" after its name, and a raw-text
// element's "/>" (its content still runs to its end tag), a comment's end
// with one dash ("->" ends none but "<!--->").  The design
// view shows what the browser shows, and no marker the designer adds shows
// as text or reaches the page.
TEST_F(DesignFrameTest, MarkupTheControlReadsAsTextIsTextToTheDesignerAndNoMarkerShows)
{
    const struct {
        const char* Body;
        const char* Shown;
    } cases[] = {
        {"<p>a<\xC3\xA9moi b=\"1\">t</\xC3\xA9moi>c</p>", "a<\xC3\xA9moi b=\"1\">tc"},
        {"<p>a<1x b=\"1\">t<i>u</i></1x>c</p>", "a<1x b=\"1\">tuc"},
        {"<p>a<_x b=\"1\"/>c</p>", "a<_x b=\"1\"/>c"},
        {"<p>a<!-x>b<i>c</i></p>", "abc"},
        {"<p>a<script>x</script y>b<i>c</i></p>", "abc"},
        {"<p>a<textarea>t</textarea/>b<i>c</i></p>", "atbc"},
        {"<p>a<xmp/>t<b>u</b></xmp>c<i>d</i></p>", "t<b>u</b>"},
        {"<p>a<!--x->y-->b<!-->c<i>d</i></p>", "abcd"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        const QByteArray source = QByteArray("<html><body>") + c.Body + "<p id=\"a\">one</p></body></html>";
        const IPtr<TPageContext> ctx = open(source, QStringLiteral("text%1.html").arg(n++));
        THTMLBaseFrameWindow* frame = load(ctx);
        ASSERT_TRUE(frame->IsValidHTML());
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        ASSERT_TRUE(byId(b, u"a"_s));
        const QString shown = b->Document()->body()->innerText();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.Shown))) << qPrintable(shown);
        EXPECT_FALSE(shown.contains(u"kest_"_s, Qt::CaseInsensitive)) << qPrintable(shown);
        appendText(b, byId(b, u"a"_s), u" two"_s);
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        EXPECT_FALSE(text(ctx).contains(u"kest_"_s, Qt::CaseInsensitive)) << qPrintable(text(ctx));
        EXPECT_TRUE(text(ctx).contains(u"one two"_s)) << qPrintable(text(ctx));
        // The page written shows the same text when it is designed again.
        THTMLBaseFrameWindow* again = load(ctx);
        ASSERT_TRUE(again->IsValidHTML());
        EXPECT_EQ(again->GetWebBrowserEx1()->Document()->body()->innerText(),
                  QString(shown).replace(u"one"_s, u"one two"_s));
        kx::closeAllModules();
    }
}

// A tag name that holds a NUL or another character the markup scan's names
// stop at is one name to the designer as to the control: what follows it is
// no raw text of a "style" or "script", and the page comes back byte for
// byte after an edit elsewhere.
TEST_F(DesignFrameTest, TagNamesHoldingOddCharactersAreOneNameAndComeBackAsTheyWere)
{
    const QByteArray bodies[] = {
        QByteArray("<p>a<style") + '\0' + "x>b<i id=\"i\">c</i>d</style" + '\0' + "x>e</p>",
        QByteArray("<p><script") + '\0' + ">x<i id=\"i\">y</i></script" + '\0' + "></p>",
        "<p><Ab=c>x<i id=\"i\">y</i></Ab=c></p>",
        "<p><a&amp;b>x</a&amp;b><i id=\"i\">y</i></p>",
        "<p><q%41 t=\"1\">x</q%41><i id=\"i\">y</i></p>",
        "<p><B\\r>x</B\\r><i id=\"i\">y</i></p>",
        QByteArray("<p><m") + '\x01' + "n>x</m" + '\x01' + "n><i id=\"i\">y</i></p>",
    };
    int n = 0;
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toPercentEncoding("<>/=\"!&%").toStdString());
        const QByteArray source = "<html><body>" + body + "<p id=\"a\">one</p></body></html>";
        const IPtr<TPageContext> ctx = open(source, QStringLiteral("odd%1.html").arg(n++));
        ASSERT_EQ(text(ctx).toUtf8(), source) << "the buffer holds the page";
        THTMLBaseFrameWindow* frame = load(ctx);
        ASSERT_TRUE(frame->IsValidHTML());
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        ASSERT_TRUE(byId(b, u"a"_s));
        // The control reads the element after the odd one as an element.
        EXPECT_TRUE(byId(b, u"i"_s)) << qPrintable(b->Document()->body()->innerHTML());
        appendText(b, byId(b, u"a"_s), u" two"_s);
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        const QByteArray written = text(ctx).toUtf8();
        EXPECT_TRUE(written.contains(body)) << written.toPercentEncoding("<>/=\"!&\r\n").toStdString();
        EXPECT_TRUE(written.contains("one two")) << written.toPercentEncoding("<>/=\"!&\r\n").toStdString();
        EXPECT_FALSE(written.contains("kest_")) << written.toPercentEncoding("<>/=\"!&\r\n").toStdString();
    }
}

// A server block inside a tag (between its attributes, or as an unquoted
// value, or right after its name) ends the tag at its "<" for the parser, and the rest of the tag
// would be lost on the way back: such a page loads read-only and is never
// written back.  A block in a quoted value or in content is designed.
TEST_F(DesignFrameTest, AServerBlockInsideATagLoadsReadOnlyAndIsNeverWrittenBack)
{
    const struct {
        const char* Body;
        bool Designed;
    } pages[] = {
        {"<input type=\"text\" <% if (x) { %>checked<% } %> />", false},
        {"<a <%%> href=1>x</a>", false},
        {"<a href=<%= url %>>x</a>", false},
        // Right after the tag's name too, where a "<" of anything else
        // would be part of the name.
        {"<a<% if (x) { %> href=1>x</a>", false},
        // A server comment is a server block too.
        {"<a <%-- c --%> href=1>x</a>", false},
        {"<div *s<%--%><textarea>--%>x</div>", false},
        {"<b<c>x</b<c>", true},
        {"<a href=\"<%= url %>\">x</a>", true},
        {"<p><%= x %></p>", true},
    };
    int n = 0;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Body);
        const QByteArray source = QByteArray("<html><body>") + page.Body + "<p id=\"a\">one</p></body></html>";
        const IPtr<TPageContext> ctx = open(source, QStringLiteral("page%1.aspx").arg(n++));
        THTMLBaseFrameWindow* frame = load(ctx);
        EXPECT_EQ(frame->IsValidHTML(), page.Designed);
        TWebBrowserEx* b = frame->GetWebBrowserEx1();
        if (page.Designed) {
            ASSERT_TRUE(byId(b, u"a"_s));
            appendText(b, byId(b, u"a"_s), u" two"_s);
        }
        frame->LoadHTMLIntoCodeEditor(context(ctx), false, 0);
        if (page.Designed) {
            EXPECT_TRUE(text(ctx).contains(QString::fromUtf8(page.Body))) << qPrintable(text(ctx));
            EXPECT_TRUE(text(ctx).contains(u"one two"_s)) << qPrintable(text(ctx));
        } else {
            EXPECT_EQ(text(ctx), QString::fromUtf8(source));
        }
    }
}
