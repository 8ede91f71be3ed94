// Markup snippets on the tool palette: the snippet file's rules and
// numbering, registration from the template folder, the icon painters and
// drag cursor, visibility by palette state, executing into the designer or
// the code editor, dragging over the code editor, and the states the
// manager keeps.
#include "webpagedesigner/HtmlPalette.h"
#include "webpagedesigner/HtmlRegions.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorWidget.h"
#include "loom/Menus.h"
#include "rtl/Exceptions.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

IPtr<IOTAPaletteServices> palette() { return kx::PaletteServices(); }

// The palette is shared by the whole process, so a state left set by one test would change what
// the next one sees. clearStates goes through this list, and a state missing from it would
// survive.
const QStringList kStates{sCodeEditorActive, sHTMLEditorActive, sHTMLDesignerActive, sHTMLDesignerReadOnly,
                          sHTMLDesignerViewFrameShowing};

void clearStates()
{
    for (const QString& s : kStates) palette()->RemovePaletteState(s);
}

// The number is fixed at 1, so the identifier of such an item is HtmlItem1. Without an Image there
// is no painter to find, and without a Title the name is made from the text.
IPtr<TSnippletItem> item(const QString& Text, const QString& Image = QString(), const QString& Title = QString())
{
    return IPtr<TSnippletItem>(new TSnippletItem(Image, Title, QString(), Text, QString(), 1, sHTMLEditOptions));
}

class HtmlPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(templates.isValid());
        // Registration looks for the snippet file in this folder, which starts out empty; a test
        // that needs snippets writes its own file first.
        qputenv("KPX_TEMPLATE_DIR", templates.path().toLocal8Bit());
        clearStates();
        HtmlPalette::initialization();
    }
    void TearDown() override
    {
        // The snippets go first, so that their manager no longer follows the focus and the editors
        // while those are closed below.
        UnRegisterHTMLCodeSnipplets();
        HtmlPalette::finalization();
        kx::closeAllModules();
        kx::closeAllEditors();
        clearStates();
        qunsetenv("KPX_TEMPLATE_DIR");
    }
    // WriteOnly truncates, so a second call replaces the file of the same name. The file is
    // closed, and so written out, when f goes at the end.
    void writeSnippets(const QByteArray& Xml, const QString& Name = QStringLiteral("HtmlSnippets.xml"))
    {
        QFile f(templates.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Xml);
    }
    IPtr<IOTAPaletteGroup> group() { return palette()->GetBaseGroup()->FindItemGroupByIDString("HtmlSnippletsGroup"); }
    QTemporaryDir templates;
};

// A number given in the file is kept when it is above the last one; otherwise the entry gets the
// last number plus one. So 5 is followed by 6, and the 3 after it becomes 7. The empty entry and
// the one with empty options are left out without using up a number: the second 10 still comes out
// as 10, and the last entry as 11.
TEST(SnippletFile, EntriesAreNumberedNamedAndSkippedByTheFilesRules)
{
    const QList<TSnippletEntry> e = ReadSnippletFile(R"(<CodeSnipplets>
        <Snipplet ID="5" Title="Five" Image="Button" Hint="The fifth">&lt;b&gt;</Snipplet>
        <Snipplet>six</Snipplet>
        <Other>ignored</Other>
        <Snipplet ID="3" Action="Act">seven</Snipplet>
        <Snipplet ID="9"></Snipplet>
        <Snipplet ID="10" EditorOptions="">skipped: empty options</Snipplet>
        <Snipplet ID="10" EditorOptions="Kestrix.EditOptions.StyleSheet"><![CDATA[<i>ten</i>]]></Snipplet>
        <Snipplet>eleven</Snipplet>
    </CodeSnipplets>)");
    ASSERT_EQ(e.size(), 5);
    QList<int> ids;
    for (const TSnippletEntry& s : e) ids << s.ID;
    EXPECT_EQ(ids, (QList<int>{5, 6, 7, 10, 11}));
    EXPECT_EQ(e[0].Text, QStringLiteral("<b>"));
    EXPECT_EQ(e[0].Hint, QStringLiteral("The fifth"));
    // A missing EditorOptions attribute means the HTML options, unlike the empty one above, which
    // drops the entry.
    EXPECT_EQ(e[1].EditorOptions, sHTMLEditOptions);
    EXPECT_EQ(e[2].Action, QStringLiteral("Act"));
    EXPECT_EQ(e[3].Text, QStringLiteral("<i>ten</i>"));
    EXPECT_EQ(e[3].EditorOptions, QStringLiteral("Kestrix.EditOptions.StyleSheet"));

    EXPECT_TRUE(ReadSnippletFile("<Snippets><Snipplet>a</Snipplet></Snippets>").isEmpty());
    EXPECT_TRUE(ReadSnippletFile("<codesnipplets><Snipplet>a</Snipplet></codesnipplets>").isEmpty());
    // A number that cannot be read fails the whole file rather than skipping one entry.
    EXPECT_THROW(ReadSnippletFile(R"(<CodeSnipplets><Snipplet ID="x1">a</Snipplet></CodeSnipplets>)"), EConvertError);
    EXPECT_THROW(ReadSnippletFile("<CodeSnipplets><Snipplet>a</CodeSnipplets>"), Exception);
    // No number follows the largest one.
    EXPECT_EQ(ReadSnippletFile(R"(<CodeSnipplets><Snipplet ID="2147483647">a</Snipplet></CodeSnipplets>)").first().ID,
              2147483647);
    // 2147483647 is the largest 32-bit int; the entry after it would need a number one higher, so
    // the read fails instead of wrapping to a negative one.
    EXPECT_THROW(ReadSnippletFile(R"(<CodeSnipplets><Snipplet ID="2147483647">a</Snipplet><Snipplet>b</Snipplet>
                                     </CodeSnipplets>)"),
                 EConvertError);
}

TEST(SnippletFile, AnItemIsNamedHintedAndIdentifiedFromItsSnippet)
{
    const IPtr<TSnippletItem> untitled = item(QStringLiteral("a\r\nb\tc "));
    // The line break and the tab each become one space and the space at the end is trimmed,
    // whereas the hint below keeps the text as it is.
    EXPECT_EQ(untitled->GetName(), QStringLiteral("a b c"));
    EXPECT_EQ(untitled->GetHintText(), QStringLiteral("a\r\nb\tc "));
    EXPECT_EQ(untitled->GetIDString(), QStringLiteral("HtmlItem1"));
    EXPECT_EQ(untitled->GetHelpName(), QStringLiteral("SnippletItem"));
    EXPECT_FALSE(untitled->GetCanDelete());
    const IPtr<TSnippletItem> titled = item(QStringLiteral("<p>"), QString(), QStringLiteral("Paragraph"));
    EXPECT_EQ(titled->GetName(), QStringLiteral("Paragraph"));
    EXPECT_EQ(titled->GetHintText(), QStringLiteral("Paragraph"));
}

TEST_F(HtmlPaletteTest, RegistrationFillsTheGroupFromTheTemplateFolderAndUnregistrationTakesItAway)
{
    writeSnippets(R"(<CodeSnipplets><Snipplet ID="2" Title="Bold">&lt;b&gt;&lt;/b&gt;</Snipplet>
                     <Snipplet Title="Rule" Image="HorizontalRule">&lt;hr&gt;</Snipplet></CodeSnipplets>)");
    RegisterHTMLCodeSnipplets();
    ASSERT_TRUE(group());
    EXPECT_EQ(group()->GetName(), QStringLiteral("HTML Elements"));
    ASSERT_EQ(group()->GetCount(), 2);
    // The file gives 2 for the first entry and nothing for the second, which therefore gets 3.
    EXPECT_EQ(group()->GetItem(0)->GetIDString(), QStringLiteral("HtmlItem2"));
    EXPECT_EQ(group()->GetItem(1)->GetIDString(), QStringLiteral("HtmlItem3"));
    EXPECT_FALSE(palette()->IsUpdating());
    ASSERT_TRUE(HtmlElementImages());
    EXPECT_EQ(HtmlElementImages()->Count(), 38);

    UnRegisterHTMLCodeSnipplets();
    EXPECT_FALSE(group());
    EXPECT_FALSE(HtmlElementImages());
}

TEST_F(HtmlPaletteTest, RegisteringAgainReplacesTheGroupAndLeavesOnlyTheNewSnippets)
{
    writeSnippets(
        R"(<CodeSnipplets><Snipplet Title="Bold">&lt;b&gt;</Snipplet><Snipplet>two</Snipplet></CodeSnipplets>)");
    RegisterHTMLCodeSnipplets();
    // Holding the old group keeps it alive, so the new one cannot get its address and the
    // comparison of pointers below means something.
    const IPtr<IOTAPaletteGroup> first = group();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetCount(), 2);

    writeSnippets(R"(<CodeSnipplets><Snipplet Title="Italic">&lt;i&gt;</Snipplet></CodeSnipplets>)");
    RegisterHTMLCodeSnipplets();
    ASSERT_TRUE(group());
    EXPECT_NE(group().get(), first.get());
    ASSERT_EQ(group()->GetCount(), 1);
    EXPECT_EQ(group()->GetItem(0)->GetName(), QStringLiteral("Italic"));
    ASSERT_TRUE(HtmlElementImages());

    UnRegisterHTMLCodeSnipplets();
    EXPECT_FALSE(group());
    EXPECT_FALSE(HtmlElementImages());
    // A second unregistration finds nothing to take away.
    UnRegisterHTMLCodeSnipplets();
    EXPECT_FALSE(group());
}

TEST_F(HtmlPaletteTest, AGroupOfTheSameIdentifierMadeByAnotherStaysWhenTheSnippetsGo)
{
    writeSnippets(R"(<CodeSnipplets><Snipplet>one</Snipplet></CodeSnipplets>)");
    RegisterHTMLCodeSnipplets();
    ASSERT_TRUE(group());
    // Someone else's group under the identifier, made after ours went.
    palette()->GetBaseGroup()->RemoveItem(QStringLiteral("HtmlSnippletsGroup"));
    // Same identifier, different object: the unregistration has to go by the group itself and not
    // by its identifier, or it would remove this one.
    const IPtr<IOTAPaletteGroup> other =
        palette()->GetBaseGroup()->AddGroup(QStringLiteral("Other"), QStringLiteral("HtmlSnippletsGroup"));
    UnRegisterHTMLCodeSnipplets();
    EXPECT_EQ(group().get(), other.get());
    palette()->GetBaseGroup()->RemoveItem(QStringLiteral("HtmlSnippletsGroup"));
}

// Snippets still registered when the process exits (a program that never
// finalizes the package): the handle takes the group away from its
// destructor, against the host's palette, which is still there.
TEST_F(HtmlPaletteTest, SnippetsLeftRegisteredAtExitGoWithoutACrash)
{
    writeSnippets(R"(<CodeSnipplets><Snipplet>one</Snipplet></CodeSnipplets>)");
    // Threadsafe style runs the test anew in a fresh child process, which suits a program that may
    // already have threads, as one with Qt may.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 3 tells a failed registration from a crash, and _Exit ends the child without
    // destructors. exit does run the static ones, which is the path under test. The snippets are
    // registered in the child alone, so the parent has nothing to take away.
    EXPECT_EXIT(
        {
            RegisterHTMLCodeSnipplets();
            if (!group()) std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HtmlPaletteTest, TheShippedFileGivesAnItemForEachBuiltInIcon)
{
    QFile shipped(QStringLiteral(WEBPAGEDESIGNER_SOURCE_DIR "/ObjRepos/Templates/HtmlSnippets.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    writeSnippets(shipped.readAll());
    RegisterHTMLCodeSnipplets();
    ASSERT_TRUE(group());
    ASSERT_EQ(group()->GetCount(), 22);
    for (int i = 0; i < group()->GetCount(); ++i) {
        auto* s = dynamic_cast<TSnippletItem*>(group()->GetItem(i).get());
        ASSERT_TRUE(s);
        EXPECT_TRUE(SnippletIconPainter(s->SnippletImage())) << s->SnippletImage().toStdString();
        // The numbers equal the positions, so the shipped file has to count from 0 without gaps.
        EXPECT_EQ(s->GetSnippletID(), i);
    }
}

TEST_F(HtmlPaletteTest, ALocalizedFileIsPreferredAndAMissingFileGivesNoGroup)
{
    // No file has been written yet: registration must return without an exception and without a
    // group.
    RegisterHTMLCodeSnipplets();
    EXPECT_FALSE(group());
    UnRegisterHTMLCodeSnipplets();

    writeSnippets("<CodeSnipplets><Snipplet>plain</Snipplet></CodeSnipplets>");
    writeSnippets("<CodeSnipplets><Snipplet>lokal</Snipplet><Snipplet>zwei</Snipplet></CodeSnipplets>",
                  QStringLiteral("HtmlSnippets.xml.DE"));
    // A default-constructed QLocale is a copy of the current default. It is put back right after
    // the registration, before any check that could leave the test early.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RegisterHTMLCodeSnipplets();
    QLocale::setDefault(before);
    ASSERT_TRUE(group());
    EXPECT_EQ(group()->GetCount(), 2);
}

TEST_F(HtmlPaletteTest, TenThousandSnippetsAndEmptyOnesAreReadInOnePaletteUpdate)
{
    QByteArray xml = "<CodeSnipplets>";
    // Each round adds an empty entry, to be skipped, and a titled one, to be kept. As skipped
    // entries use up no number and counting starts at 0, the last kept one is HtmlItem9999.
    for (int i = 0; i < 10000; ++i)
        xml += "<Snipplet></Snipplet><Snipplet Title=\"T" + QByteArray::number(i) + "\">x</Snipplet>";
    writeSnippets(xml + "</CodeSnipplets>");
    // Counts what the palette reports. The other methods are empty because the interface requires
    // them.
    struct TCount : TInterfacedObject, IOTAPaletteNotifier {
        KX_INTERFACES(IOTAPaletteNotifier)
        int added = 0, modified = 0;
        void AfterSave() override {}
        void BeforeSave() override {}
        void Destroyed() override {}
        void Modified() override { ++modified; }
        void ItemAdded(const IPtr<IOTAPaletteGroup>&, const IPtr<IOTABasePaletteItem>&) override { ++added; }
        void ItemRemoved(const IPtr<IOTAPaletteGroup>&, const IPtr<IOTABasePaletteItem>&) override {}
    };
    const IPtr<TCount> count(new TCount);
    const int index = palette()->AddNotifier(count);
    RegisterHTMLCodeSnipplets();
    palette()->RemoveNotifier(index);
    ASSERT_TRUE(group());
    EXPECT_EQ(group()->GetCount(), 10000);
    EXPECT_EQ(group()->GetItem(9999)->GetIDString(), QStringLiteral("HtmlItem9999"));
    EXPECT_EQ(count->added, 10001); // the group and its items
    EXPECT_EQ(count->modified, 1);
}

TEST_F(HtmlPaletteTest, AFileThatFailsToLoadClosesTheBracketAndLeavesNothingBehind)
{
    // The first entry is good and the second fails, so a group with half the file would show if it
    // were left behind.
    writeSnippets(R"(<CodeSnipplets><Snipplet>first</Snipplet><Snipplet ID="two">x</Snipplet></CodeSnipplets>)");
    EXPECT_THROW(RegisterHTMLCodeSnipplets(), EConvertError);
    EXPECT_FALSE(palette()->IsUpdating());
    EXPECT_FALSE(group());
    EXPECT_FALSE(HtmlElementImages());
}

TEST_F(HtmlPaletteTest, PaintersAreKeptByNameAndTheFirstStays)
{
    const IPtr<INTAPalettePaintIcon> a(new TSnippletImageListIconPainter(nullptr, 0));
    const IPtr<INTAPalettePaintIcon> b(new TSnippletImageListIconPainter(nullptr, 1));
    EXPECT_EQ(RegisterSnippletIconPainter("Mine", a), 0);
    // The name differs in case alone, and names are compared without it. The call is no error, but
    // the lookup still gives the first painter.
    EXPECT_EQ(RegisterSnippletIconPainter("MINE", b), 1);
    EXPECT_EQ(SnippletIconPainter("mine"), a);
    UnregisterSnippletIconPainter("mine");
    EXPECT_FALSE(SnippletIconPainter("Mine"));
    EXPECT_THROW(UnregisterSnippletIconPainter("Mine"), EStringListError);

    // No painter: no icon and the host's default drag cursor.
    const IPtr<TSnippletItem> bare = item("<p>", "NoSuchImage");
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        bare->Paint(p, 0, 0, TPaletteIconSize::pisSmall);
    }
    EXPECT_EQ(canvas, [] {
        QImage c(16, 16, QImage::Format_ARGB32);
        c.fill(Qt::transparent);
        return c;
    }());
    EXPECT_FALSE(bare->SetCursor());
}

TEST_F(HtmlPaletteTest, BuiltInPaintersDrawTheElementIconOnATransparentGroundAtEachSize)
{
    // No snippet file is there, so no group is made, but the images and the built-in painters are
    // registered all the same.
    RegisterHTMLCodeSnipplets();
    const QImage icon = HtmlElementImages()->Picture(34).convertToFormat(QImage::Format_ARGB32); // Table
    // The temporary reference ends with this line; the pointer stays good as long as the painter
    // is registered.
    auto* table = dynamic_cast<TSnippletImageListIconPainter*>(SnippletIconPainter("table").get());
    ASSERT_TRUE(table);
    const QImage small = table->Picture(TPaletteIconSize::pisSmall).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(small.size(), QSize(16, 16));
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb want = icon.pixel(x, y);
            const bool ground = qAlpha(want) == 0;
            // The picture knows only full opacity or none: where the icon is transparent the alpha
            // is 0, elsewhere it is 255 with the icon's own colour.
            EXPECT_EQ(qAlpha(small.pixel(x, y)), ground ? 0 : 255) << x << "," << y;
            if (!ground) {
                EXPECT_EQ(small.pixel(x, y), want) << x << "," << y;
                ++drawn;
            }
        }
    EXPECT_GT(drawn, 40);
    EXPECT_EQ(table->Picture(TPaletteIconSize::pisMedium).size(), QSize(24, 24));
    const QImage large = table->Picture(TPaletteIconSize::pisLarge).toImage();
    ASSERT_EQ(large.size(), QSize(32, 32));
    // Twice the size, pixel for pixel.
    EXPECT_EQ(large.pixel(2 * 7, 2 * 1), small.pixel(7, 1));
    EXPECT_EQ(qAlpha(large.pixel(31, 31)), 0);

    // The drag cursor: a cross at the centre, the icon beside it, the rest
    // transparent.
    const IPtr<TSnippletItem> t = item("<table></table>", "Table");
    ASSERT_TRUE(t->SetCursor());
    const QCursor* cursor = kx::PaletteDragCursor();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotSpot(), QPoint(16, 16));
    const QImage c = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(c.pixel(16, 8), qRgba(0, 0, 0, 255));
    EXPECT_EQ(c.pixel(8, 16), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(c.pixel(0, 0)), 0);
    // The icon starts one pixel right of and below the hot spot, at 17, 17, so its pixel 7, 1 is
    // found at 24, 18.
    EXPECT_EQ(c.pixel(17 + 7, 17 + 1), small.pixel(7, 1));
    kx::SetPaletteDragCursor(nullptr);
}

// An item shows when the code editor is active and holds HTML, or when a designer is active or its
// view frame is showing and it is not read-only. Being read-only bars the designer side alone,
// which is why the last row is visible again.
TEST_F(HtmlPaletteTest, ItemsShowInAnHtmlCodeEditorOrAnEditableDesigner)
{
    struct Row {
        QStringList states;
        bool visible;
    };
    const Row rows[] = {
        {{}, false},
        {{sCodeEditorActive}, false},
        {{sHTMLEditorActive}, false},
        {{sCodeEditorActive, sHTMLEditorActive}, true},
        {{sHTMLDesignerViewFrameShowing}, true},
        {{sHTMLDesignerViewFrameShowing, sHTMLDesignerReadOnly}, false},
        {{sHTMLDesignerActive}, true},
        {{sHTMLDesignerActive, sHTMLDesignerReadOnly}, false},
        {{sHTMLDesignerActive, sHTMLDesignerReadOnly, sCodeEditorActive, sHTMLEditorActive}, true},
    };
    const IPtr<TSnippletItem> i = item("<p>");
    for (const Row& r : rows) {
        clearStates();
        for (const QString& s : r.states) palette()->SetPaletteState(s, true);
        EXPECT_EQ(i->GetVisible(), r.visible) << r.states.join(',').toStdString();
    }
}

class TRecordingHandler : public TInterfacedObject, public IOTAExecutePaletteItem {
public:
    KX_INTERFACES(IOTAExecutePaletteItem)
    void ExecutePaletteItem(const IPtr<IOTABasePaletteItem>& Item) override { executed << Item->GetIDString(); }
    QStringList executed;
};

TEST_F(HtmlPaletteTest, ExecutingGoesToTheDesignersHandlerOrTheFirstCodeEditor)
{
    const QString page = templates.filePath("page.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<body>\n</body>\n");
    }
    const IPtr<TDocumentModule> module = kx::showModule(page);
    const IPtr<TRecordingHandler> handler(new TRecordingHandler);
    module->AddModuleHandler(IPtr<IOTAExecutePaletteItem>(handler));
    TEditorWidget editor(IPtr<TEditView>(module->Buffer()->View(0)));
    // Columns and lines count from 1; column 7 is just behind the 6 characters of the body tag.
    module->Buffer()->View(0)->SetCursorPos(TOTAEditPos{7, 1});
    const IPtr<TSnippletItem> i = item("<b>\r\nx</b>");

    palette()->SetPaletteState(sHTMLDesignerActive, true);
    i->Execute();
    EXPECT_EQ(handler->executed, QStringList{"HtmlItem1"});
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("<body>\n</body>\n"));

    // A read-only designer: the code editor takes it when HTML is edited there.
    palette()->SetPaletteState(sHTMLDesignerReadOnly, true);
    // The designer is read-only and the HTML editor state is not set, so neither side takes the
    // snippet.
    i->Execute();
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("<body>\n</body>\n"));
    palette()->SetPaletteState(sHTMLEditorActive, true);
    ASSERT_FALSE(kx::EditControlList().isEmpty());
    EXPECT_EQ(kx::EditControlList().first(), editor.Control());
    i->Execute();
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("<body><b>\nx</b>\n</body>\n"));
    EXPECT_EQ(module->Buffer()->View(0)->GetCursorPos(), (TOTAEditPos{6, 2}));
    EXPECT_TRUE(editor.Control()->Focused());
    EXPECT_EQ(handler->executed.size(), 1);

    // A read-only buffer takes nothing.
    module->Buffer()->SetIsReadOnly(true);
    i->Execute();
    EXPECT_EQ(module->Buffer()->Text(), QStringLiteral("<body><b>\nx</b>\n</body>\n"));
}

class TWidgetAcceptor : public TInterfacedObject, public IOTAPaletteDragAcceptor {
public:
    KX_INTERFACES(IOTAPaletteDragAcceptor)
    explicit TWidgetAcceptor(QWidget* W) : w(W) {}
    QWidget* GetHandle() override { return w; }
    QWidget* w;
};

TEST_F(HtmlPaletteTest, DraggingOverTheCodeEditorMovesTheCaretAndLeavingPutsItBack)
{
    const IPtr<TEditBuffer> buffer = kx::openEditor("/site/drag.html", "<p>one</p>\n<p>two</p>\n<p>three</p>\n");
    TEditorWidget editor(IPtr<TEditView>(buffer->View(0)));
    // The caret rectangle and the screen position taken from it below need a widget with a size,
    // shown and laid out.
    editor.resize(400, 200);
    editor.show();
    buffer->View(0)->SetCursorPos(TOTAEditPos{2, 1});
    const IPtr<TSnippletItem> i = item("<hr>");
    const IPtr<IOTAPaletteDragAcceptor> target(new TWidgetAcceptor(&editor));
    const QRect line2 = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(1)));
    const QPoint over = editor.viewport()->mapToGlobal(line2.center());

    bool accept = false;
    i->DragOver(target, over.x(), over.y(), accept, IOTAPaletteDragDropOp::DragEnter);
    EXPECT_TRUE(accept);
    EXPECT_TRUE(editor.Control()->PaletteDragTarget);
    EXPECT_EQ(buffer->View(0)->GetCursorPos().Line, 2);
    i->DragOver(target, over.x(), over.y(), accept, IOTAPaletteDragDropOp::DragLeave);
    // Leaving restores the position from before the drag, column included, so it must have been
    // saved when the drag came in.
    EXPECT_EQ(buffer->View(0)->GetCursorPos(), (TOTAEditPos{2, 1}));
    EXPECT_FALSE(editor.Control()->PaletteDragTarget);

    i->DragOver(target, over.x(), over.y(), accept, IOTAPaletteDragDropOp::DragEnter);
    i->DragDrop(target, over.x(), over.y());
    EXPECT_EQ(buffer->Text(), QStringLiteral("<p>one</p>\n<hr><p>two</p>\n<p>three</p>\n"));
    EXPECT_FALSE(editor.Control()->PaletteDragTarget);

    // Anything but an edit control refuses the drag.
    QWidget other;
    // accept may still be true from the drag before, so the refusal has to write false into it.
    i->DragOver(IPtr<IOTAPaletteDragAcceptor>(new TWidgetAcceptor(&other)), 0, 0, accept,
                IOTAPaletteDragDropOp::DragEnter);
    EXPECT_FALSE(accept);

    // Any other drop target gets the markup as text.
    std::unique_ptr<QMimeData> data(kx::NewPaletteDragData(IPtr<IOTABasePaletteItem>(i)));
    EXPECT_EQ(data->data("text/html"), QByteArray("<hr>"));
    EXPECT_EQ(data->text(), QStringLiteral("<hr>"));
    EXPECT_EQ(kx::PaletteDragItem(data.get()), IPtr<IOTABasePaletteItem>(i));
}

// Answering false marks the control that returns it as a designer's, which is what sets the
// designer state when that control gets the focus.
class TTagDesigner : public TInterfacedObject, public IDesignerEditControl {
public:
    KX_INTERFACES(IDesignerEditControl)
    bool GetIsCodeEditor() override { return false; }
};

// The tag editor's control: a designer's own, not a code editor.
class TTagEditorControl : public TCustomEditControl {
public:
    TTagEditorControl() : TCustomEditControl(nullptr) {}
    IPtr<IDesignerEditControl> DesignerEditControl() override { return designer; }
    IPtr<IDesignerEditControl> designer{new TTagDesigner};
};

TEST_F(HtmlPaletteTest, TheManagerKeepsTheEditorAndDesignerStatesFromTheFocusAndTheTopBuffer)
{
    // No snippets are needed; the call also installs the manager that keeps the states.
    RegisterHTMLCodeSnipplets();
    const IPtr<TEditBuffer> pas = kx::openEditor("/src/Main.pas", "begin end.");
    TEditControl code(nullptr, IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(pas->View(0))));
    code.SetFocus();
    EXPECT_FALSE(palette()->GetPaletteState(sHTMLEditorActive));
    const IPtr<TEditBuffer> html = kx::openEditor("/site/index.HTML", "<p>");
    // The control was made for the view of Main.pas. It is the buffer on top, opened last, that
    // decides, and its extension counts in upper case too.
    code.SetFocus();
    EXPECT_TRUE(palette()->GetPaletteState(sHTMLEditorActive));
    EXPECT_FALSE(palette()->GetPaletteState(sHTMLDesignerActive));

    kx::bringEditorToFront(pas);
    // Bringing a buffer to the front is followed by this call, on which the manager reads the top
    // buffer anew.
    SwitchEditorViews(nullptr);
    EXPECT_FALSE(palette()->GetPaletteState(sHTMLEditorActive));

    TTagEditorControl tag;
    tag.SetFocus();
    EXPECT_TRUE(palette()->GetPaletteState(sHTMLDesignerActive));

    // Unregistered, the manager hears nothing more.
    UnRegisterHTMLCodeSnipplets();
    kx::bringEditorToFront(html);
    // An HTML buffer is on top again, so a manager still listening would set the state that is
    // checked as unset.
    SwitchEditorViews(nullptr);
    EXPECT_FALSE(palette()->GetPaletteState(sHTMLEditorActive));
}

} // namespace
