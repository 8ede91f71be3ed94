// Tests of the HTML table of to-do items: the table and cell tags byte for
// byte, hidden columns, escaping, the options as a component stream (the
// 44-byte font included) and a damaged stored value, and the preview file
// checked by Debian's tidy, iconv and python's html.parser.
#include "tasklist/IDEToDoTable.h"

#include "hostcore/Settings.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Compares the HTML that THTMLTable makes from to-do items with exact strings, then takes the
// table through its stored options and through outside programs. The items are TFakeItem objects
// made by item(), whose answers are fixed at construction, so the expected text depends only on
// the arguments and the table's settings. The fixture brings the table unit up before each test
// and takes it down after. The test of stored values goes through the shared table and one
// settings entry, while the others build their own tables. The preview test needs iconv, tidy and
// python3 to be installed.
class TFakeItem : public TInterfacedObject, public INTAToDoItem {
public:
    KX_INTERFACES(INTAToDoItem)
    TFakeItem(QString Text, int Priority, bool Checked, QString Owner = {}, QString Category = {}, QString Module = {})
        : FText(std::move(Text)), FPriority(Priority), FChecked(Checked), FOwner(std::move(Owner)),
          FCategory(std::move(Category)), FModule(std::move(Module))
    {}
    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }
    bool CanShow() override { return false; }
    void Delete() override {}
    void DrawImage(QPainter*, const QRect&) override {}
    void DoubleClicked() override {}
    bool Edit() override { return false; }
    QString GetText() override { return FText; }
    // The number is cast without a range check. In the expected tables 0 is printed as a dash and
    // 2 as the digit.
    TOTAToDoPriority GetPriority() override { return TOTAToDoPriority(FPriority); }
    QString GetCategory() override { return FCategory; }
    bool GetChecked() override { return FChecked; }
    QString GetModuleName() override { return FModule; }
    // The kind has no column in the table, so this text must not turn up in any expected string.
    QString GetKind() override { return u"Test"_s; }
    int GetData() override { return 0; }
    QString GetOwner() override { return FOwner; }
    bool IsValid() override { return true; }
    void SetChecked(bool) override {}
    void Show() override {}

private:
    QString FText;
    int FPriority;
    bool FChecked;
    QString FOwner, FCategory, FModule;
};

// The new object goes straight into an IPtr, so a test neither keeps a raw pointer nor deletes an
// item. Arguments left out are null strings, which a cell shows as a dash.
IPtr<INTAToDoItem> item(const QString& Text, int Priority, bool Checked, const QString& Owner = {},
                        const QString& Category = {}, const QString& Module = {})
{
    return IPtr<INTAToDoItem>(new TFakeItem(Text, Priority, Checked, Owner, Category, Module));
}

class ToDoTableTest : public ::testing::Test {
protected:
    // GoogleTest calls TearDown even after a fatal assertion in the body, so each initialization
    // gets its finalization.
    void SetUp() override { IDEToDoTable::initialization(); }
    void TearDown() override { IDEToDoTable::finalization(); }
};

} // namespace

// Pins the output of a table on which nothing was set. The six default widths, 45, 5, 5, 15, 15
// and 15, add up to 100 percent.
TEST_F(ToDoTableTest, TheDefaultTableByteForByte)
{
    THTMLTable t;
    // One item covers several rules: the leading space of the text is kept, a checked item reads
    // Completed, and priority 0 and the missing category each become a dash.
    const QString html = t.GenerateTable({item(u" draw"_s, 0, true, u"Ann"_s, {}, u"/src/Shapes.pas"_s)});
    // The u prefix of the first literal and the _s suffix of the last hold for the whole
    // concatenation, so the lines between need neither. The two spaces after TABLE are part of the
    // expected bytes.
    EXPECT_EQ(html, u"<TABLE  BGCOLOR=\"#FFFFFF\" BORDER=1 WIDTH=\"100%\">\r\n"
                    "<TR>\r\n"
                    "  <TH ALIGN=LEFT WIDTH=\"45%\">Action Item</TH>\r\n"
                    "  <TH ALIGN=CENTER WIDTH=\"5%\">Status</TH>\r\n"
                    "  <TH ALIGN=CENTER WIDTH=\"5%\">Priority</TH>\r\n"
                    "  <TH ALIGN=CENTER WIDTH=\"15%\">Owner</TH>\r\n"
                    "  <TH ALIGN=CENTER WIDTH=\"15%\">Category</TH>\r\n"
                    "  <TH ALIGN=LEFT WIDTH=\"15%\">Module</TH>\r\n"
                    "</TR>\r\n"
                    "<TR>\r\n"
                    "  <TD ALIGN=LEFT WIDTH=\"45%\"> draw</TD>\r\n"
                    "  <TD ALIGN=CENTER WIDTH=\"5%\">Completed</TD>\r\n"
                    "  <TD ALIGN=CENTER WIDTH=\"5%\">-</TD>\r\n"
                    "  <TD ALIGN=CENTER WIDTH=\"15%\">Ann</TD>\r\n"
                    "  <TD ALIGN=CENTER WIDTH=\"15%\">-</TD>\r\n"
                    "  <TD ALIGN=LEFT WIDTH=\"15%\">/src/Shapes.pas</TD>\r\n"
                    "</TR>\r\n"
                    "</TABLE>\r\n"_s);
    // The table keeps what it generated last, and HTML() has to return that same text.
    EXPECT_EQ(t.HTML(), html);
}

TEST_F(ToDoTableTest, CellTemplatesFollowTheColumnSettings)
{
    // A case holds a change to a fresh column and the cell expected from it. The tags leave out
    // the two-space indent and the line end, which the comparison adds.
    struct Case {
        const char* what;
        std::function<void(THTMLColumn&)> set;
        QString tags;
    };
    const Case cases[] = {
        {"defaults", [](THTMLColumn&) {}, u"<TD ALIGN=CENTER WIDTH=\"0%\">v</TD>"_s},
        {"top, no wrap, height",
         [](THTMLColumn& c) {
             c.SetVAlign(vaTop);
             c.SetWrap(false);
             c.SetHeight(12);
         },
         u"<TD ALIGN=CENTER VALIGN=TOP NOWRAP HEIGHT=12 WIDTH=\"0%\">v</TD>"_s},
        {"bottom and baseline",
         [](THTMLColumn& c) {
             c.SetVAlign(vaBaseline);
             c.SetAlign(taRightJustify);
         },
         u"<TD ALIGN=RIGHT VALIGN=BASELINE WIDTH=\"0%\">v</TD>"_s},
        {"bold without a font tag",
         [](THTMLColumn& c) {
             // Only Bold differs from a default font here, so the cell gets its B tag with no FONT
             // tag around it.
             THTMLFont f;
             f.Bold = true;
             c.SetFont(f);
         },
         u"<TD ALIGN=CENTER WIDTH=\"0%\"><B>v</B></TD>"_s},
        {"size, face, colour, italic",
         [](THTMLColumn& c) {
             THTMLFont f;
             f.Size = 5;
             // The quotes have to be escaped inside the attribute, and the percent sign has to
             // come through unchanged rather than be taken for a format specifier.
             f.Face = "Sans \"A\" 100%";
             f.Color = 0x0000FF; // red in the class library's byte order
             f.Italic = true;
             f.Bold = true;
             c.SetFont(f);
         },
         u"<TD ALIGN=CENTER WIDTH=\"0%\"><FONT SIZE=5 FACE=\"Sans &quot;A&quot; 100%\" COLOR=\"#FF0000\"><B><I>v</I></B></FONT></TD>"_s},
    };
    for (const Case& c : cases) {
        // A column made on its own starts with width 0, hence the 0% in every expected cell.
        THTMLColumn col(nullptr, u"T"_s);
        c.set(col);
        EXPECT_EQ(col.CellTags(item(u"v"_s, 0, false)), u"  "_s + c.tags + u"\r\n"_s) << c.what;
    }
}

TEST_F(ToDoTableTest, HiddenColumnsAndEscapedValues)
{
    THTMLTable t;
    t.Caption = u"A<B>&\"C\""_s;
    // Hiding these four leaves column 0, Action Item, and column 2, Priority, in both the title
    // row and the item rows.
    for (int i : {1, 3, 4, 5}) t.Column(i)->SetVisible(false);
    t.Column(0)->SetTitle(u"<script>"_s);
    t.Align = taCenter;
    // Zero is not treated alike everywhere: a Border or Width of 0 drops its attribute, while a
    // CellSpacing of 0 is written out. The unset spacing, which the default table omits, must
    // therefore be some other value.
    t.CellSpacing = 0;
    t.CellPadding = 3;
    t.Border = 0;
    t.Width = 0;
    const QString html = t.GenerateTable({item(u"a < b && \"c\" %s %%"_s, 2, false)});
    EXPECT_EQ(html, u"<TABLE  ALIGN=CENTER BGCOLOR=\"#FFFFFF\" CELLSPACING=0 CELLPADDING=3>\r\n"
                    "<CAPTION>A&lt;B&gt;&amp;&quot;C&quot;</CAPTION>\r\n"
                    "<TR>\r\n"
                    "  <TH ALIGN=LEFT WIDTH=\"45%\">&lt;script&gt;</TH>\r\n"
                    "  <TH ALIGN=CENTER WIDTH=\"5%\">Priority</TH>\r\n"
                    "</TR>\r\n"
                    "<TR>\r\n"
                    "  <TD ALIGN=LEFT WIDTH=\"45%\">a &lt; b &amp;&amp; &quot;c&quot; %s %%</TD>\r\n"
                    "  <TD ALIGN=CENTER WIDTH=\"5%\">2</TD>\r\n"
                    "</TR>\r\n"
                    "</TABLE>\r\n"_s);
}

TEST_F(ToDoTableTest, OptionsStreamReadsBackWithTheFont)
{
    THTMLTable t;
    t.Caption = u"Proj1.oproj"_s;
    t.BColor = 0x80FF00;
    t.Border = 3;
    THTMLFont f;
    f.Size = 2;
    f.Face = "Courier";
    f.Bold = true;
    f.Color = 0x123456;
    t.Column(5)->SetFont(f);
    t.Column(5)->SetTitle(u"Datei"_s);
    t.Column(4)->SetTitle({}); // an empty title stays empty
    t.Column(2)->SetVisible(false);
    t.Column(1)->SetVAlign(vaBottom);
    const QByteArray stream = t.WriteOptions();

    // The font streams as 44 raw bytes right after its name.
    const QByteArray fontBytes = f.ToBytes();
    ASSERT_EQ(fontBytes.size(), 44);
    // The literal is split because F is a hex digit, and \x04F would be read as one escape. The 5
    // counts the length byte and the four letters of the name.
    EXPECT_TRUE(stream.contains(QByteArray("\x04"
                                           "Font",
                                           5)
                                + fontBytes));
    EXPECT_EQ(THTMLFont::FromBytes(fontBytes), f);

    THTMLTable back;
    back.ReadOptions(stream);
    // Comparing the whole stream covers each stored setting at once. The checks below look at the
    // values themselves, since a setting lost on both sides would still give equal streams.
    EXPECT_EQ(back.WriteOptions(), stream);
    EXPECT_EQ(back.Column(5)->Font(), f);
    EXPECT_EQ(back.Column(5)->Title(), u"Datei"_s);
    // This column's default title is Category, so a title dropped from the stream would show up
    // here as that word.
    EXPECT_EQ(back.Column(4)->Title(), QString());
    EXPECT_FALSE(back.Column(2)->Visible());
    EXPECT_EQ(back.Column(1)->VAlign(), vaBottom);
    EXPECT_EQ(back.Caption, u"Proj1.oproj"_s);
    EXPECT_EQ(back.BColor, 0x80FF00u);
    EXPECT_EQ(back.GenerateTable({item(u"x"_s, 1, false)}), t.GenerateTable({item(u"x"_s, 1, false)}));
}

TEST_F(ToDoTableTest, ADamagedStoredValueIsIgnored)
{
    const QByteArray good = THTMLTable().WriteOptions();
    // The name has seven letters, so adding 7 to its position lands on the byte just after it.
    const qsizetype columns = good.indexOf("Columns") + 7; // its binary value's type byte
    // The damage is a foreign text, two truncations, two unknown names and an overwritten number.
    // The replaced names keep their length, so the rest of the stream stays in place and only the
    // name is wrong. The last entry puts FF FF FF 7F after the type byte, which read little-endian
    // is 2147483647, far more than the stream holds.
    const QByteArray damaged[] = {
        QByteArray("not a stream"),
        good.left(good.size() / 2),
        good.left(good.size() - 1),
        QByteArray(good).replace("ctOwner", "ctOwnex"),
        QByteArray(good).replace(QByteArray("\x04"
                                            "Font"),
                                 QByteArray("\x04"
                                            "Fonx")),
        QByteArray(good).replace(columns + 1, 4, QByteArray("\xFF\xFF\xFF\x7F", 4)),
    };
    // Confirms the offset before the damaged values are used, as the last of them patches the
    // bytes that follow it.
    ASSERT_EQ(good.at(columns), char(10)) << "a binary value";
    CreateSharedTable();
    // A caption other than the default shows the difference between a table left alone and one
    // reset to its defaults.
    Table()->Caption = u"kept"_s;
    const QByteArray before = Table()->WriteOptions();
    for (const QByteArray& value : damaged) {
        AppIniFile()->WriteBinaryData(u"ToDo List"_s, u"HTMLTableOptions"_s, value);
        ReadTableOptions();
        // The message shows 40 hex digits, the first 20 bytes of the value that failed.
        EXPECT_EQ(Table()->WriteOptions(), before) << value.toHex().left(40).constData();
    }
    // A good value is read.
    THTMLTable other;
    // The default border is 1, so a 7 in the shared table can only have come from the stored
    // value.
    other.Border = 7;
    AppIniFile()->WriteBinaryData(u"ToDo List"_s, u"HTMLTableOptions"_s, other.WriteOptions());
    ReadTableOptions();
    EXPECT_EQ(Table()->Border, 7);
    WriteTableOptions();
    EXPECT_EQ(AppIniFile()->ReadBinaryData(u"ToDo List"_s, u"HTMLTableOptions"_s), Table()->WriteOptions());
    // Empties the entry so that later tests do not read this table from the settings.
    AppIniFile()->WriteBinaryData(u"ToDo List"_s, u"HTMLTableOptions"_s, {});
}

TEST_F(ToDoTableTest, ThePreviewFileIsWellFormedUtf16Html)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"ToDoTable.html"_s);
    THTMLTable t;
    t.Caption = u"Ünits & <more>"_s;
    t.Column(3)->SetVisible(false);
    // The first text holds a line break and the second tries to close its cell and start a script,
    // so both would upset the markup if written raw.
    const QList<IPtr<INTAToDoItem>> items{item(u" first\r\nsecond"_s, 1, false, u"Ann"_s, u"UI"_s, u"/a/B.pas"_s),
                                          item(u"x</TD><script>alert(1)</script>"_s, 0, true)};
    t.GenerateTable(items);
    // Copied now because SaveToFile generates anew and replaces what HTML() returns. The later
    // checks of the two-item table need this copy.
    const QString html = t.HTML();
    // SaveToFile generates from the to-do list; with none it is the title row only.
    t.SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GE(bytes.size(), 2);
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));

    QProcess iconv;
    // Given plain UTF-16, iconv takes the byte order from the mark and leaves the mark out of its
    // output, so the result can be compared with HTML() directly.
    iconv.start(u"iconv"_s, {u"-f"_s, u"UTF-16"_s, u"-t"_s, u"UTF-8"_s, file});
    // The wait also fails when the program could not be started, so a missing tool fails the test
    // instead of passing unnoticed.
    ASSERT_TRUE(iconv.waitForFinished(30000));
    EXPECT_EQ(iconv.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), t.HTML());

    // The table over two items: tidy finds no error, html.parser one row per
    // item (and the title row) with one cell per visible column.
    const QString page = dir.filePath(u"page.html"_s);
    QFile p(page);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // The table is only a fragment, so it gets a minimal page around it before tidy judges it.
    p.write("<!DOCTYPE html><html><head><title>t</title></head><body>\n" + html.toUtf8() + "</body></html>\n");
    p.close();
    QProcess tidy;
    tidy.start(u"tidy"_s, {u"-q"_s, u"-e"_s, page});
    ASSERT_TRUE(tidy.waitForFinished(30000));
    // Tidy exits with 1 for warnings and 2 for errors, so warnings are let through.
    EXPECT_LT(tidy.exitCode(), 2) << tidy.readAllStandardError().constData();

    QProcess py;
    py.start(u"python3"_s, {u"-c"_s, uR"(
import sys, html.parser
class P(html.parser.HTMLParser):
    rows = []; scripts = 0
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append(0)
        if tag in ('td', 'th'): self.rows[-1] += 1
        if tag == 'script': self.scripts += 1
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
print(' '.join(map(str, p.rows)), p.scripts)
)"_s,
                            page});
    ASSERT_TRUE(py.waitForFinished(30000));
    // Six columns less the hidden one give 5 cells in the title row and in each of the two item
    // rows. The final 0 says that the script text stayed text.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), u"5 5 5 0"_s)
        << py.readAllStandardError().constData();
}
