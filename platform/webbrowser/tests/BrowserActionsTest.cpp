// The command updater and the browser actions: states from the updater,
// the table actions on a table of the Python documentation (read back
// with libxml2, one undo giving the markup back), controls, z-order,
// locking, inserting tags, and the edit-time helpers.
#include "webbrowser/BrowserActions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/HTMLWriter.h"

#include "WebBrowserTestSupport.h"

#include "loom/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace kx::web;

namespace {

// Rows and cells of the index-th table, as libxml2 reads the markup.
std::pair<int, int> libxmlTableShape(const QString& markup, int index)
{
    // Kept in a variable because constData() points into it and must stay valid while libxml2
    // reads.
    const QByteArray bytes = markup.toUtf8();
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // A pair of -1 means that the markup gave no document or has no table at that index.
    std::pair<int, int> shape{-1, -1};
    if (!doc) return shape;
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    xmlNodePtr table = nullptr;
    while (!stack.empty() && !table) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        // The decrement runs for tables only, as the tests before it fail for other nodes. For
        // index 1, the first table compares 1 with 0 and leaves 0, and the second one matches.
        if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST "table") == 0 && index-- == 0) table = n;
        std::vector<xmlNodePtr> kids;
        for (xmlNodePtr c = n->children; c; c = c->next) kids.push_back(c);
        // Children are pushed in reverse so that the first is popped first. This keeps document
        // order, which the index depends on.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    if (table) {
        shape = {0, 0};
        std::vector<xmlNodePtr> walk{table};
        while (!walk.empty()) {
            xmlNodePtr n = walk.back();
            walk.pop_back();
            if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST "tr") == 0) ++shape.first;
            if (n->type == XML_ELEMENT_NODE
                && (xmlStrcasecmp(n->name, BAD_CAST "td") == 0 || xmlStrcasecmp(n->name, BAD_CAST "th") == 0))
                ++shape.second;
            // Order does not matter for counting. Nested tables are walked as well, so their rows
            // and cells are included in the totals.
            for (xmlNodePtr c = n->children; c; c = c->next) walk.push_back(c);
        }
    }
    xmlFreeDoc(doc);
    return shape;
}

// One table action with its expected effect. Make builds a new action for each run, and Rows and
// Cells are differences from the shape before it, so zeros mean that only the order or the content
// changes.
struct TTableCase {
    const char* Name;
    std::function<TWebBrowserAction*(TComponent*)> Make;
    int Rows;  // change of the table's rows
    int Cells; // change of its cells (per row count known from the page)
};

} // namespace

// Each case edits the same table, compares the shape that libxml2 reads with the expected one, and
// undoes the edit, so that the next case starts from the same markup.
TEST(BrowserActions, TableActionsOnADocumentationTableAndOneUndoGivesTheMarkupBack)
{
    QFile f(QStringLiteral("/usr/share/doc/python3.11/html/library/stdtypes.html"));
    if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "python3.11-doc is not installed (scripts/install-deps.sh)";
    TWebBrowserEx b;
    ASSERT_EQ(b.LoadFromBytes(f.readAll()), S_OK);
    QDeadlineTimer deadline(20000);
    // Completion comes from a timer on a later turn, so the event loop has to be run until then,
    // for 20 seconds at most.
    while (b.ReadyState() != READYSTATE_COMPLETE && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    TWebBrowserCommandUpdater updater;
    updater.SetWebBrowser(&b);
    // The first table with three rows or more.
    int index = 0;
    const auto tables = b.Document()->getElementsByTagName("table");
    // The second row must also have two cells or more, since the cell cases work on that row and
    // one of them deletes a cell.
    while (index < int(tables.size())
           && (tables[index]->rows().size() < 3 || tables[index]->rows()[1]->cells().size() < 2))
        ++index;
    ASSERT_LT(index, int(tables.size()));
    THTMLElement* table = tables[index];
    const auto rows = table->rows();
    const int perRow = int(rows[1]->cells().size());
    const QString before = controlMarkup(b);
    const auto shape = libxmlTableShape(before, index);
    // Checks that the index picks the same table in the control's document and in libxml2's; the
    // comparisons below rely on this.
    ASSERT_EQ(shape.first, int(rows.size()));
    const TTableCase cases[] = {
        {"insert row below", [](TComponent* o) { return new TWebBrowserTableInsertRow(o); }, 1, perRow},
        {"insert row above",
         [](TComponent* o) {
             auto* a = new TWebBrowserTableInsertRow(o);
             a->InsertAbove = true;
             return a;
         },
         1, perRow},
        {"delete row", [](TComponent* o) { return new TWebBrowserTableDeleteRow(o); }, -1, -perRow},
        {"move row up",
         [](TComponent* o) {
             auto* a = new TWebBrowserTableMoveRow(o);
             a->MoveUp = true;
             return a;
         },
         0, 0},
        {"move row down", [](TComponent* o) { return new TWebBrowserTableMoveRow(o); }, 0, 0},
        {"insert cell", [](TComponent* o) { return new TWebBrowserTableInsertCell(o); }, 0, 1},
        {"delete cell", [](TComponent* o) { return new TWebBrowserTableDeleteCell(o); }, 0, -1},
        {"insert column", [](TComponent* o) { return new TWebBrowserTableInsertColumn(o); }, 0, int(rows.size())},
        {"delete column", [](TComponent* o) { return new TWebBrowserTableDeleteColumn(o); }, 0, -int(rows.size())},
        {"delete table", [](TComponent* o) { return new TWebBrowserTableDelete(o); }, 0, 0},
    };
    for (const TTableCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Looked up again in each round, so that no element pointer from before an edit and its
        // undo is relied on.
        THTMLElement* t = b.Document()->getElementsByTagName("table").at(index);
        THTMLElement* cell = t->rows().at(1)->cells().at(0);
        auto p = b.MarkupServices().CreateMarkupPointer();
        // The caret goes into the first cell of the second row, which has a row above and a row
        // below, so both moves are possible.
        p->MoveAdjacentToElement(cell, ELEM_ADJ_AfterBegin);
        b.MoveCaretToPointer(p.get());
        TComponent owner;
        TWebBrowserAction* a = c.Make(&owner);
        a->SetCommandUpdater(&updater);
        a->Update();
        ASSERT_TRUE(a->Enabled());
        const int units = b.UndoManager().UndoCount();
        ASSERT_TRUE(a->Execute());
        // However many changes the action makes to the document, they must form a single undo
        // unit.
        EXPECT_EQ(b.UndoManager().UndoCount(), units + 1);
        const QString after = controlMarkup(b);
        // For the two row moves, whose shape stays the same, this is the check that something
        // happened.
        EXPECT_NE(after, before);
        if (std::string(c.Name) == "delete table") {
            // With the table gone, the index finds the next one or none, so the row count is
            // expected to differ and no exact change can be given.
            EXPECT_NE(libxmlTableShape(after, index).first, shape.first) << "that table now is another";
        } else {
            const auto now = libxmlTableShape(after, index);
            EXPECT_EQ(now.first, shape.first + c.Rows);
            EXPECT_EQ(now.second, shape.second + c.Cells);
        }
        ASSERT_EQ(b.Exec(IDM_UNDO), S_OK);
        // Compares the whole markup, so an attribute or a space lost in the round trip would fail
        // as well.
        EXPECT_EQ(controlMarkup(b), before);
    }
    // Outside a table the table actions disable.
    b.MoveCaretToPointer([&] {
        // The pointer returned by the lambda is a temporary that lives to the end of the full
        // expression, so the raw pointer from get() is valid during the call.
        auto p = b.MarkupServices().CreateMarkupPointer();
        p->MoveAdjacentToElement(b.Document()->body(), ELEM_ADJ_AfterBegin);
        return p;
    }()
                             .get());
    TWebBrowserTableDeleteRow outside;
    outside.SetCommandUpdater(&updater);
    outside.Update();
    EXPECT_FALSE(outside.Enabled());
}

// Follows one action from having no browser, through a command and its events, to handlers that
// override the state, and back to having no browser.
TEST(BrowserActions, CommandActionsTakeTheirStatesFromTheUpdaterAndItsEvents)
{
    TWebBrowserEx b;
    loadComplete(b, "<body><p id=p>Some words</p></body>");
    TWebBrowserCommandUpdater updater;
    QStringList events;
    // The three handlers write to one list, so the order of the events can be checked as well as
    // their number.
    updater.OnBrowserChanged = [&](TComponent*) { events << "browser"; };
    updater.OnAfterCommand = [&](TWebBrowserCommandUpdater*, int command) { events << QString::number(command); };
    updater.OnSaveState = [&](TWebBrowserCommandUpdater*, int command, unsigned) {
        events << "save" + QString::number(command);
    };
    TWebBrowserBold bold;
    bold.SetCommandUpdater(&updater);
    bold.Update();
    EXPECT_FALSE(bold.Enabled()) << "no browser";
    updater.SetWebBrowser(&b);
    updater.RegisterCommand(IDM_BOLD);
    updater.UpdateCommands();
    auto r = b.CreateTextRange();
    // Bold needs text to work on, so the whole paragraph is selected before the state is read.
    r->moveToElementText(elementById(b.Document(), "p"));
    r->select();
    bold.Update();
    EXPECT_TRUE(bold.Enabled());
    EXPECT_FALSE(bold.Checked());
    ASSERT_TRUE(bold.Execute());
    bold.Update();
    EXPECT_TRUE(bold.Checked()) << "the updater's cache follows the command";
    // SetWebBrowser gives the first entry. The rest carry the number of IDM_BOLD, the one command
    // used so far: its state is saved twice, and the after-command event comes last.
    EXPECT_EQ(events, QStringList({"browser", "save52", "save52", "52"}));
    // The filter and get-state events have the last word.
    updater.OnFilterCommand = [](TWebBrowserCommandUpdater*, int, unsigned& state) { state &= ~OLECMDF_ENABLED; };
    bold.Update();
    EXPECT_FALSE(bold.Enabled());
    // Removed so that the next check depends on OnGetState alone.
    updater.OnFilterCommand = nullptr;
    updater.OnGetState = [](TWebBrowserCommandUpdater*, int command, unsigned& state, bool& handled) {
        if (command == IDM_ITALIC) {
            // Supported without the enabled bit has to read as disabled. Setting handled makes
            // this answer the final one.
            state = OLECMDF_SUPPORTED;
            handled = true;
        }
    };
    TWebBrowserItalic italic;
    italic.SetCommandUpdater(&updater);
    italic.Update();
    EXPECT_FALSE(italic.Enabled());
    // A failing command raises through the check.
    TWebBrowserCreateURL link;
    link.SetCommandUpdater(&updater);
    kx::DialogScript::clear();
    // The answer is queued before Execute, which takes it from the script in place of asking a
    // user.
    kx::DialogScript::pushText(QStringLiteral("page.html"));
    ASSERT_TRUE(link.Execute());
    EXPECT_EQ(b.Document()->getElementsByTagName("a").size(), 1u);
    EXPECT_THROW(updater.DoCommand(IDM_FONTSIZE, QStringLiteral("12")), EOleSysError);
    // Drops whatever is left in the script, which is shared and would otherwise reach later
    // dialogs.
    kx::DialogScript::clear();
    updater.SetWebBrowser(nullptr);
    bold.Update();
    EXPECT_FALSE(bold.Enabled());
}

TEST(BrowserActions, ControlsZOrderLockAndInsertedTags)
{
    TWebBrowserEx b;
    // The inputs differ in left edge, size and z-index, so each action has something to change.
    // Only the first has a z-index, which makes 3 the highest in use.
    loadComplete(b, "<body><p id=p>x</p>"
                    "<input id=a style='position:absolute;left:10px;top:20px;width:50px;height:10px;z-index:3'>"
                    "<input id=c style='position:absolute;left:40px;top:70px;width:30px;height:30px'></body>");
    TWebBrowserCommandUpdater updater;
    updater.SetWebBrowser(&b);
    auto* a = elementById(b.Document(), "a");
    auto* c = elementById(b.Document(), "c");
    // The first control is the model for the others: the second takes its left edge, and its size
    // goes from 30 by 30 to 50 by 10.
    b.SetControlSelection({a, c});
    TWebBrowserAlignControlsLeft lefts;
    TWebBrowserMakeSameSize size;
    TWebBrowserBringToFront front;
    TWebBrowserSendToBack back;
    TWebBrowserDesignTimeLock lock;
    for (TWebBrowserAction* x : std::initializer_list<TWebBrowserAction*>{&lefts, &size, &front, &back, &lock}) {
        x->SetCommandUpdater(&updater);
        x->Update();
        EXPECT_TRUE(x->Enabled());
    }
    ASSERT_TRUE(lefts.Execute());
    EXPECT_EQ(c->style().pixelLeft(), b.Layout().rectOf(a).left());
    ASSERT_TRUE(size.Execute());
    EXPECT_EQ(c->style().pixelWidth(), a->style().pixelWidth());
    EXPECT_EQ(c->style().pixelHeight(), a->style().pixelHeight());
    int asked = 0;
    // The handler is given the highest z-index in use, 3, and raises it to 10; the action then
    // goes one above, to 11. It is asked once for the action, not once for each control.
    front.OnGetZIndex = [&](TWebBrowserZOrderAction*, int& z) {
        ++asked;
        EXPECT_EQ(z, 3);
        z = 10;
    };
    ASSERT_TRUE(front.Execute());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->style().zIndex(), 11);
    ASSERT_TRUE(back.Execute());
    EXPECT_EQ(c->style().zIndex(), 10) << "one below the lowest in use (now 11 for both)";
    // The next-z-index request answers each control's value itself.
    int next = 40;
    // Returns 40 for the first control and 39 for the second, which leaves next at 38, that is 40
    // less the two controls.
    back.OnGetNextZIndex = [&](TWebBrowserZOrderAction*) { return next--; };
    ASSERT_TRUE(back.Execute());
    EXPECT_EQ(next, 40 - int(b.SelectionControls()->length()));
    EXPECT_EQ(b.SelectionControls()->item(0)->style().zIndex(), 40);
    // The action is a toggle. The first run sets the attribute and the second removes it; one
    // check looks at the first control and the other at the second.
    ASSERT_TRUE(lock.Execute());
    EXPECT_TRUE(a->hasAttribute(TWebBrowserDesignTimeLock::LockAttribute()));
    lock.Update();
    EXPECT_TRUE(lock.Checked());
    EXPECT_FALSE(GetIsEditableElement(a)) << "a locked element";
    ASSERT_TRUE(lock.Execute());
    EXPECT_FALSE(c->hasAttribute(TWebBrowserDesignTimeLock::LockAttribute()));

    // A DIV inserted at the caret, its created event inside the one unit.
    auto p = b.MarkupServices().CreateMarkupPointer();
    // Puts the caret between the paragraph and the first input, so the DIV does not land inside
    // the paragraph.
    p->MoveAdjacentToElement(elementById(b.Document(), "p"), ELEM_ADJ_AfterEnd);
    b.MoveCaretToPointer(p.get());
    TWebBrowserInsertTag div;
    div.Tag = "DIV";
    div.SetCommandUpdater(&updater);
    div.OnElementCreated = [](TWebBrowserInsertTag*, THTMLElement* e) { e->setInnerText("Div"); };
    // Taken after the edits above, so the undo at the end must give back this state and not the
    // page as loaded.
    const QString before = controlMarkup(b);
    const int units = b.UndoManager().UndoCount();
    ASSERT_TRUE(div.Execute());
    EXPECT_EQ(b.UndoManager().UndoCount(), units + 1);
    ASSERT_EQ(b.Document()->getElementsByTagName("div").size(), 1u);
    EXPECT_EQ(b.Document()->getElementsByTagName("div")[0]->innerText(), "Div");
    ASSERT_EQ(b.Exec(IDM_UNDO), S_OK);
    EXPECT_EQ(controlMarkup(b), before);
}

TEST(BrowserActions, EditTimeHelpers)
{
    TWebBrowserEx b;
    loadComplete(b, "<body ms_positioning=GridLayout><p id=p>x</p><input id=i><iframe src=none.html></iframe></body>");
    // The helper takes the attribute's value as it is read, so an empty variant, as in the third
    // check, must count as no grid.
    EXPECT_TRUE(IsGridPositioning(b.Document()->body()->getAttribute("ms_positioning")));
    EXPECT_FALSE(IsGridPositioning(QStringLiteral("FlowLayout")));
    EXPECT_FALSE(IsGridPositioning(QVariant()));
    EXPECT_TRUE(GetIsEditableElement(elementById(b.Document(), "p")));
    // The body is an element but is not editable as one, and null is answered with false.
    EXPECT_FALSE(GetIsEditableElement(b.Document()->body()));
    EXPECT_FALSE(GetIsEditableElement(nullptr));
    EXPECT_TRUE(CanInsertControlAtCurrentPosition(&b));
    b.SetControlSelection({elementById(b.Document(), "i")});
    EXPECT_TRUE(CanInsertControlAtCurrentPosition(&b)) << "after a selected control";
    // In user mode the document is not in design mode, so nothing can be inserted even though the
    // control is still selected.
    b.SetUserMode(true);
    EXPECT_FALSE(CanInsertControlAtCurrentPosition(&b));
    EXPECT_FALSE(CanInsertControlAtCurrentPosition(nullptr));
    {
        QTemporaryDir dir;
        QFile inner(dir.filePath("inner.html"));
        ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
        inner.write("<body><p>inner page</p></body>");
        // Closing writes out the buffered bytes; the frame's load would otherwise find the file
        // empty.
        inner.close();
        TWebBrowserEx framed;
        // Must come before the load, because the relative frame source is resolved against the
        // base while the page loads.
        framed.SetBaseURL(QUrl::fromLocalFile(dir.path() + "/").toString());
        loadComplete(framed, "<body><iframe src=inner.html></iframe></body>");
        const auto docs = GetViewLinkDocuments(&framed);
        ASSERT_EQ(docs.size(), 1u);
        ASSERT_TRUE(docs[0]->body());
        EXPECT_TRUE(docs[0]->body()->innerText().contains("inner page"));
        EXPECT_TRUE(GetViewLinkDocuments(nullptr).empty());
    }

    TGlyphTable glyphs;
    glyphs.AddGlyph("a", ":/GIFS/ANCHOR", 0, 3, 3, 0, 20, 15);
    glyphs.AddGlyph("div", ":/GIFS/DIVEND", 1, 3, 3, 0, 43, 15);
    // Each entry stands between double percent signs, with a caret after each of its eight fields.
    // Two entries in a row therefore meet in four percent signs.
    EXPECT_EQ(glyphs.Text(), "%%a^:/GIFS/ANCHOR^0^3^3^0^20^15^%%%%div^:/GIFS/DIVEND^1^3^3^0^43^15^%%");
    // Back to design mode, which was left for the insertion checks above.
    b.SetUserMode(false);
    ASSERT_EQ(b.Exec(IDM_ADDTOGLYPHTABLE, glyphs.Text()), S_OK);
    EXPECT_EQ(b.GlyphEntries().size(), 2);

    THTMLEditHost host;
    host.GridSizeX = 8;
    host.GridSizeY = 10;
    EXPECT_EQ(host.Snap({13, 14}), QPoint(13, 14));
    host.SnapToGrid = true;
    // Each coordinate goes to the nearest grid line: 13 / 8 is about 1.6 and rounds to 2, giving
    // 16, while 14 / 10 is 1.4 and rounds to 1, giving 10.
    EXPECT_EQ(host.Snap({13, 14}), QPoint(16, 10));

    TBehaviorWrapper wrapper;
    // The factory is used when no OnCreateBehavior handler supplies a behavior; the handler set
    // further down takes precedence over it.
    wrapper.BehaviorClass = [] { return new TCustomBodyGridBehavior; };
    TElementBehavior* created = nullptr;
    wrapper.OnBehaviorCreated = [&](TBehaviorWrapper*, TElementBehavior* x) { created = x; };
    int destroyed = 0;
    wrapper.OnBehaviorDestroy = [&](TBehaviorWrapper*, TElementBehavior*) { ++destroyed; };
    TElementBehavior* grid = wrapper.AddBehavior(b.Document()->body());
    ASSERT_TRUE(grid);
    EXPECT_EQ(created, grid);
    EXPECT_EQ(grid->Element(), b.Document()->body());
    ASSERT_TRUE(dynamic_cast<TCustomBodyGridBehavior*>(grid));
    wrapper.OnCreateBehavior = [grid](TBehaviorWrapper*) { return grid; };
    EXPECT_EQ(wrapper.AddBehavior(b.Document()->body()), grid) << "the handler's own is handed back";
    wrapper.RemoveBehavior(grid);
    // The same behavior was added twice, yet one removal gives one destroy event and leaves the
    // count at zero.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(wrapper.BehaviorCount(), 0);

    TSelectionDesigner selection;
    selection.SetWebBrowser(&b);
    selection.SetActive(true);
    EXPECT_TRUE(selection.Active());
    // The load completes on a later turn of the event loop, and none is run here, so the document
    // is still loading when SetActive is called.
    ASSERT_EQ(b.LoadFromString("<p>y</p>"), S_OK);
    selection.SetActive(true);
    EXPECT_FALSE(selection.Active()) << "a document still loading";
}
