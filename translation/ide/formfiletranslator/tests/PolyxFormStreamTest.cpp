// TPolyxFormStream: the three layouts in and out, the items GetData lists
// with their markers, the root-property operations, the quoting of form
// text and what bad forms give.
#include "formfiletranslator/PolyxFormUtils.h"

#include "rtl/ObjectStream.h"

#include <QBuffer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// Takes form files through their three layouts, form text, bare binary and binary behind a
// resource header, and checks that they convert into each other without change. Most tests write a
// form as text, load it and compare the items GetData lists, which pair a path and a value text
// with the markers around the value. Others patch the binary bytes to reach codes and names that
// form text cannot spell, and expect a decoded value or a read error. A stream has to be loaded
// before it is walked; many faults in the data show up in the walk, not in the load.
const QByteArray kSmallForm = "object Form1: TForm1\r\n"
                              "  Caption = 'Hello'\r\n"
                              "  Width = 300\r\n"
                              "  object Button1: TButton\r\n"
                              "    Caption = 'OK'\r\n"
                              "  end\r\n"
                              "end\r\n";

// Owns copies of what the list holds for one item, so the results stay usable after the list and
// the stream are gone.
struct Item {
    QString name;
    QString text;
    QString objClass;
    QString open;
    QString close;
};

// Loads a form and copies its items in walk order, which is the order the expected tables are
// written in.
std::vector<Item> itemsOf(const QByteArray& formText)
{
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(formText);
    TPolyxFormDataList list;
    fs.GetData(list);
    std::vector<Item> r;
    for (int i = 0; i < list.Count(); ++i) {
        const TPolyxFormDataString* d = list.Data(i);
        // GetData does not number the items; the order stays at -1.
        EXPECT_EQ(d->Order, -1);
        r.push_back({list.Strings(i), d->OrigText, d->ObjClass, d->Open, d->Close});
    }
    return r;
}

TEST(PolyxFormStream, LayoutsLoadAndSave)
{
    TPolyxFormStream text(1033);
    text.LoadFromBytes(kSmallForm);
    EXPECT_EQ(text.OrigFormat(), fsText);
    // fsSame writes the layout that was loaded, and text has to come back byte for byte, line ends
    // included.
    EXPECT_EQ(text.SaveToBytes(fsSame), kSmallForm);
    const QByteArray binary = text.SaveToBytes(fsBinary);
    ASSERT_TRUE(binary.startsWith("TPF0"));
    EXPECT_EQ(binary, ObjectTextToBinary(kSmallForm));
    // The resource layout is the bare stream with a header in front that states the class name and
    // the size of the stream.
    EXPECT_EQ(text.SaveToBytes(fsResource), WriteResourceHeader("TForm1", binary.size()) + binary);
    // Content gives the resource layout although the form came in as text.
    EXPECT_EQ(text.Content(), text.SaveToBytes(fsResource));

    // A bare stream stays bare with fsSame and gets a header naming the root class.
    TPolyxFormStream bare(1033);
    bare.LoadFromBytes(binary);
    EXPECT_EQ(bare.OrigFormat(), fsBinary);
    EXPECT_EQ(bare.SaveToBytes(fsSame), binary);
    // Three bytes, the six capitals of the class name and its closing zero make ten. The length is
    // given because the literal holds zero bytes, and a conversion without one would stop at the
    // first.
    EXPECT_TRUE(bare.SaveToBytes(fsResource).startsWith(QByteArray("\xFF\x0A\x00TFORM1\x00", 10)));
    EXPECT_EQ(bare.SaveToBytes(fsText), kSmallForm);

    TPolyxFormStream res(1033);
    res.LoadFromBytes(text.SaveToBytes(fsResource));
    EXPECT_EQ(res.OrigFormat(), fsResource);
    EXPECT_EQ(res.SaveToBytes(fsSame), text.SaveToBytes(fsResource));
    // The mixed case shows that the name is read from the form data, since the header spells it in
    // capitals.
    EXPECT_EQ(res.FormClassName(), QStringLiteral("TForm1"));
    EXPECT_EQ(res.FormObjectName(), QStringLiteral("Form1"));

    // Saving a stream that was never loaded gives empty bytes in both layouts tried, not an error.
    TPolyxFormStream never(1033);
    EXPECT_TRUE(never.SaveToBytes(fsSame).isEmpty());
    EXPECT_TRUE(never.SaveToBytes(fsText).isEmpty());
}

TEST(PolyxFormStream, FilesAndDevices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString src = dir.filePath(QStringLiteral("Unit1.ofm"));
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSmallForm);
    }
    TPolyxFormStream fs(1033);
    fs.LoadFromFile(src);
    const QString out = dir.filePath(QStringLiteral("out.ofm"));
    fs.SaveToFile(out, fsBinary);
    // Read back as raw bytes, so the file is compared with the conversion itself and not with a
    // second load.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ObjectTextToBinary(kSmallForm));

    QBuffer buf;
    // The caller opens the device; SaveToStream writes to it as it stands.
    buf.open(QIODevice::WriteOnly);
    fs.SaveToStream(buf, fsText);
    EXPECT_EQ(buf.data(), kSmallForm);

    EXPECT_THROW(fs.LoadFromFile(dir.filePath(QStringLiteral("missing.ofm"))), EFOpenError);
    // The missing directories are not created, so the save fails, with another error type than a
    // failed load.
    EXPECT_THROW(fs.SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.ofm")), fsText), EFCreateError);
}

TEST(PolyxFormStream, ItemNamesAndMarkers)
{
    // Covers many shapes of value in one form. The character #20013 is U+4E2D and is listed as the
    // character itself, while #39, #13 and #10 stay codes. The [2] behind TButton is a child
    // position and comes back with the class, not in the path.
    const QByteArray form = "object Form1: TForm1\r\n"
                            "  Caption = 'It'#39's'#13#10'fine'\r\n"
                            "  Glyph.Data = {0A0B}\r\n"
                            "  Tag = 5\r\n"
                            "  Anchors = [akLeft, akTop]\r\n"
                            "  Visible = True\r\n"
                            "  Color = clRed\r\n"
                            "  Ratio = 1.5\r\n"
                            "  Wide = #20013'x'\r\n"
                            "  object Button1: TButton [2]\r\n"
                            "    Caption = 'OK'\r\n"
                            "  end\r\n"
                            "  object Empty1: TPanel\r\n"
                            "  end\r\n"
                            "  object TMenuItem\r\n"
                            "    Caption = '-'\r\n"
                            "  end\r\n"
                            "  inherited Base1: TBase\r\n"
                            "    Hint = 'h'\r\n"
                            "  end\r\n"
                            "  inline Frame1: TFrame1\r\n"
                            "    Tag = 1\r\n"
                            "  end\r\n"
                            "  object ListBox1: TListBox\r\n"
                            "    Items.Strings = (\r\n"
                            "      'a'\r\n"
                            "      'b'\r\n"
                            "      'c')\r\n"
                            "    Lines.Strings = ()\r\n"
                            "  end\r\n"
                            "  object ListView1: TListView\r\n"
                            "    Columns = <\r\n"
                            "      item [3]\r\n"
                            "        Caption = 'one'\r\n"
                            "      end\r\n"
                            "      item [5]\r\n"
                            "        Caption = 'two'\r\n"
                            "      end>\r\n"
                            "    Groups = <>\r\n"
                            "    Panels = <\r\n"
                            "      item\r\n"
                            "      end>\r\n"
                            "  end\r\n"
                            "end\r\n";
    const std::vector<Item> items = itemsOf(form);
    struct Expect {
        // The path joins the owners: O: for an object, I: for an inherited and L: for an inline
        // one. A component without a name gets its place among its siblings, so TMenuItem, after
        // Button1 and Empty1, is [2]TMenuItem. An object with no properties still gives one item,
        // whose path ends in a dot.
        const char* name;
        // The bare value. The braces of binary data go to the markers, but an empty list or
        // collection has no element to carry its brackets and keeps them here.
        const char* text;
        const char* objClass;
        // What stands in front of the value. Of the three list strings the first has the opening
        // bracket, and the middle one has no marker at all.
        const char* open;
        const char* close;
    };
    // A collection item with an order value uses up two indexes: item [3] gives Columns[0] with
    // the text 3 and Columns[1] for its properties, so item [5] goes on with Columns[2] and
    // Columns[3].
    const Expect expected[] = {
        {"O:Form1.Caption", "'It'#39's'#13#10'fine'", "TForm1", "", ""},
        {"O:Form1.Glyph.Data", "0A0B", "TForm1", "{", "}"},
        {"O:Form1.Tag", "5", "TForm1", "", ""},
        {"O:Form1.Anchors", "[akLeft, akTop]", "TForm1", "", ""},
        {"O:Form1.Visible", "True", "TForm1", "", ""},
        {"O:Form1.Color", "clRed", "TForm1", "", ""},
        {"O:Form1.Ratio", "1.5", "TForm1", "", ""},
        {"O:Form1.Wide", "'\u4E2Dx'", "TForm1", "", ""},
        {"O:Form1.O:Button1.Caption", "'OK'", "TButton [2]", "", ""},
        {"O:Form1.O:Empty1.", "", "TPanel", "", ""},
        {"O:Form1.O:[2]TMenuItem.Caption", "'-'", "TMenuItem", "", ""},
        {"O:Form1.I:Base1.Hint", "'h'", "TBase", "", ""},
        {"O:Form1.L:Frame1.Tag", "1", "TFrame1", "", ""},
        {"O:Form1.O:ListBox1.Items.Strings[0]", "'a'", "TListBox", "(", ""},
        {"O:Form1.O:ListBox1.Items.Strings[1]", "'b'", "TListBox", "", ""},
        {"O:Form1.O:ListBox1.Items.Strings[2]", "'c'", "TListBox", "", ")"},
        {"O:Form1.O:ListBox1.Lines.Strings", "()", "TListBox", "", ""},
        // An order value takes the Open pending before its item's "item";
        // the "<" is not given away, so the first property lists it again.
        {"O:Form1.O:ListView1.Columns[0]", "3", "TListView", "<", ""},
        {"O:Form1.O:ListView1.Columns[1].Caption", "'one'", "C:TListView", "<item", "end"},
        {"O:Form1.O:ListView1.Columns[2]", "5", "C:TListView", "", ""},
        {"O:Form1.O:ListView1.Columns[3].Caption", "'two'", "C:TListView", "item", "end>"},
        {"O:Form1.O:ListView1.Groups", "<>", "TListView", "", ""},
        {"O:Form1.O:ListView1.Panels[0]", "", "C:TListView", "<item", "end>"},
    };
    // Fatal on a different count, because the loop reads both arrays by one index.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        // Both sides are read as UTF-8, since one row holds a character outside ASCII.
        EXPECT_EQ(items[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(items[i].text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(items[i].objClass, QString::fromUtf8(expected[i].objClass));
        EXPECT_EQ(items[i].open, QString::fromUtf8(expected[i].open));
        EXPECT_EQ(items[i].close, QString::fromUtf8(expected[i].close));
    }
}

// The listed markers of nested shapes: an opening replaces the Open
// pending before it (the list's "(" before a collection, the "<item" before
// a list), a list's ")" replaces its last value's Close, and the "item" an
// order value leaves pending goes on to the next value of its collection
// (PolyxFormMarkersTest has the spelled form of this form).
TEST(PolyxFormStream, MarkersOfCollectionsInListsAndListsInCollections)
{
    // A list of two collections. In L[0][0].S[0] the indexes are the list element, the item in
    // that collection and the element of the inner list.
    const QByteArray form = "object F: TF\r\n"
                            "  L = (\r\n"
                            "    <\r\n"
                            "      item\r\n"
                            "        S = (\r\n"
                            "          1)\r\n"
                            "        C = <\r\n"
                            "          item [2]\r\n"
                            "          end>\r\n"
                            "      end>\r\n"
                            "    <\r\n"
                            "      item [7]\r\n"
                            "      end\r\n"
                            "      item\r\n"
                            "        T = 3\r\n"
                            "      end>)\r\n"
                            "end\r\n";
    const std::vector<Item> items = itemsOf(form);
    // Name, text, open and close. The 7 lists "<" without using it up, so T opens with that "<",
    // the "item" of the entry numbered 7 and its own "item". In the first collection the end of
    // the inner and of the outer one both fall to the 2, giving "end>" twice.
    const std::array<const char*, 4> expected[] = {
        {"O:F.L[0][0].S[0]", "1", "(", ")"},
        {"O:F.L[0][0].C[0]", "2", "<", "end>end>"},
        {"O:F.L[1][0]", "7", "<", "end"},
        {"O:F.L[1][2].T", "3", "<itemitem", ")"},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(items[i].name, QString::fromUtf8(expected[i][0]));
        EXPECT_EQ(items[i].text, QString::fromUtf8(expected[i][1]));
        EXPECT_EQ(items[i].open, QString::fromUtf8(expected[i][2]));
        EXPECT_EQ(items[i].close, QString::fromUtf8(expected[i][3]));
    }
}

TEST(PolyxFormStream, ValueKinds)
{
    // The integers need different widths: -128 is the lowest value of one byte, 100000 needs more
    // than two bytes and 10000000000 more than four. The suffixes s, c and d mark single, currency
    // and date values and have to stay in the listed text.
    const QByteArray form = "object F: TF\r\n"
                            "  A = -128\r\n"
                            "  B = 100000\r\n"
                            "  C = 10000000000\r\n"
                            "  D = 2.5s\r\n"
                            "  E = 12.5c\r\n"
                            "  G = 45000.25d\r\n"
                            "  H = nil\r\n"
                            "  I = Null\r\n"
                            "  J = ''\r\n"
                            "  K = []\r\n"
                            "  L = {}\r\n"
                            "end\r\n";
    const std::vector<Item> items = itemsOf(form);
    // Empty binary data lists an empty text, while an empty string keeps its quotes and an empty
    // set its brackets.
    const std::pair<const char*, const char*> expected[] = {
        {"O:F.A", "-128"},      {"O:F.B", "100000"}, {"O:F.C", "10000000000"}, {"O:F.D", "2.5s"}, {"O:F.E", "12.5c"},
        {"O:F.G", "45000.25d"}, {"O:F.H", "nil"},    {"O:F.I", "Null"},        {"O:F.J", "''"},   {"O:F.K", "[]"},
        {"O:F.L", ""},
    };
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].name, QString::fromLatin1(expected[i].first));
        EXPECT_EQ(items[i].text, QString::fromUtf8(expected[i].second)) << expected[i].first;
    }
}

TEST(PolyxFormStream, LaterValueCodesAreDecoded)
{
    // Code 22 (unsigned 64-bit) and 21 (a UTF-16 string), which form text
    // cannot spell; the walk stays in step and reads the next property.
    QByteArray bin("TPF0\x02TF\x01"
                   "F",
                   9);
    // Length 1, the name A, code 22 and eight bytes of 0xFF, which is 2 to the power of 64 less 1.
    // The literal is split because A would be read as part of the hex escape.
    bin += QByteArray("\x01"
                      "A\x16",
                      3)
           + QByteArray(8, '\xFF');
    // Code 21 is followed by a four-byte length, low byte first, that counts characters: 2 means
    // the four bytes of "hi".
    bin += QByteArray("\x01"
                      "B\x15\x02\x00\x00\x00h\x00i\x00",
                      11);
    // A plain one-byte integer 7. It is read correctly only if the walk has skipped the right
    // number of bytes for the two values before it.
    bin += QByteArray("\x01"
                      "C\x02\x07",
                      4);
    // One zero ends the property list and one ends the list of children.
    bin += QByteArray(2, '\0');
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(bin);
    TPolyxFormDataList list;
    fs.GetData(list);
    ASSERT_EQ(list.Count(), 3);
    // As a signed number the same bytes would read -1.
    EXPECT_EQ(list.Data(0)->OrigText, QStringLiteral("18446744073709551615"));
    EXPECT_EQ(list.Data(1)->OrigText, QStringLiteral("'hi'"));
    EXPECT_EQ(list.Strings(2), QStringLiteral("O:F.C"));
    EXPECT_EQ(list.Data(2)->OrigText, QStringLiteral("7"));
    // The search for a root property passes both codes as well, because C stands behind them.
    EXPECT_TRUE(fs.RootPropExists(QStringLiteral("C")));
}

TEST(PolyxFormStream, RootProperties)
{
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(kSmallForm);
    // Property names are matched without regard to case, here and when one is removed.
    EXPECT_TRUE(fs.RootPropExists(QStringLiteral("caption")));
    EXPECT_TRUE(fs.RootPropExists(QStringLiteral("WIDTH")));
    EXPECT_FALSE(fs.RootPropExists(QStringLiteral("Height")));

    fs.RemoveRootProp(QStringLiteral("caption"));
    EXPECT_FALSE(fs.RootPropExists(QStringLiteral("Caption")));
    EXPECT_TRUE(fs.RootPropExists(QStringLiteral("Width")));
    fs.RemoveRootProp(QStringLiteral("Height")); // absent: nothing changes
    const QByteArray expectedText = "object Form1: TForm1\r\n"
                                    "  Width = 300\r\n"
                                    "  object Button1: TButton\r\n"
                                    "    Caption = 'OK'\r\n"
                                    "  end\r\n"
                                    "end\r\n";
    // Button1 keeps its Caption, because the removal looks at the root's own properties and not at
    // those of its children.
    EXPECT_EQ(fs.SaveToBytes(fsText), expectedText);
    // The resource header still states the size of the stream behind it.
    const QByteArray res = fs.SaveToBytes(fsResource);
    qsizetype pos = 0;
    std::uint32_t size = 0;
    // Moves pos to the first byte behind the header and gives the size stated there, so what is
    // left of the data has to be exactly that long.
    ReadResHeader(res, pos, &size);
    EXPECT_EQ(qsizetype(size), res.size() - pos);
    EXPECT_EQ(res.mid(pos), ObjectTextToBinary(expectedText));
}

TEST(PolyxFormStream, EncodeFormString)
{
    // The input is a quoted string with inner quotes doubled. Characters outside plain ASCII and
    // control characters become codes outside the quotes, so the a-tab-b case closes its quotes,
    // writes #9 and opens them again. No empty quotes are left beside a code. In the last case the
    // euro sign becomes #8364, and the quote left over is a string of its own, four quote
    // characters long.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("''"), QStringLiteral("''")},
        {QStringLiteral("'abc'"), QStringLiteral("'abc'")},
        {QStringLiteral("'Gr\u00F6\u00DFe'"), QStringLiteral("'Gr'#246#223'e'")},
        {QStringLiteral("'\u00F6\u00DF'"), QStringLiteral("#246#223")},
        {QStringLiteral("'It''s'#13#10'x'"), QStringLiteral("'It''s'#13#10'x'")},
        {QStringLiteral("'a\tb'"), QStringLiteral("'a'#9'b'")},
        {QStringLiteral("'\u20AC'''"), QStringLiteral("#8364''''")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PolyxEncodeFormString(in), out) << in.toStdString();
}

TEST(PolyxFormStream, BadInput)
{
    TPolyxFormStream fs(1033);
    // Neither binary layout nor form text: the conversion's error.
    EXPECT_THROW(fs.LoadFromBytes("this is no form"), Exception);
    // A failed load leaves the stream as if nothing had been loaded.
    EXPECT_TRUE(fs.SaveToBytes(fsSame).isEmpty());

    // A value code the format does not know stops the walk with a read error.
    QByteArray bin = ObjectTextToBinary("object F: TF\r\n  A = 1\r\nend\r\n");
    // Looks for the length byte and the name A, then steps over both to the value code.
    const qsizetype at = bin.indexOf(QByteArray("\x01"
                                                "A",
                                                2))
                         + 2; // the value code of A
    // Makes sure the byte about to be overwritten is the value code and not some other part of the
    // form.
    ASSERT_EQ(bin[at], char(vaInt8));
    bin[at] = char(40);
    // The load takes the bytes as they are; the unknown code comes to light when the values are
    // walked.
    fs.LoadFromBytes(bin);
    TPolyxFormDataList list;
    EXPECT_THROW(fs.GetData(list), EReadError);
    // B is not in the form, so the search has to go past the damaged value of A and fails there.
    EXPECT_THROW(fs.RootPropExists(QStringLiteral("B")), EReadError);

    // A class, component or property name that form text cannot hold (a
    // ":" or "[" would break the item paths): a read error, as in the
    // conversion to text.
    for (const char* bad : {"A:B", "A[0]", "1A", ""}) {
        SCOPED_TRACE(bad);
        // The three names in the stream, each with its length byte: the property A, the component
        // F and the class TF. Literals are split where the name starts with a hex digit.
        for (const char* where : {"\x01"
                                  "A",
                                  "\x01"
                                  "F",
                                  "\x02"
                                  "TF"}) {
            QByteArray b = ObjectTextToBinary("object F: TF\r\n  A = 1\r\nend\r\n");
            const QByteArray name(bad);
            // Length byte and name are replaced together, so the stream stays in step and the name
            // itself is at fault: A[0] goes in as a length of 4 and four characters.
            b.replace(QByteArray(where), char(name.size()) + name);
            TPolyxFormStream named(1033);
            named.LoadFromBytes(b);
            // The second byte tells the patterns apart, and F is the component name. Form text
            // allows a component without a name, so this one pairing must load.
            if (where[1] == 'F' && name.isEmpty()) {
                EXPECT_NO_THROW(named.GetData(list)); // a component without a name
                continue;
            }
            EXPECT_THROW(named.GetData(list), EReadError) << where;
            // The conversion to text has to refuse the same bytes, so the two readers agree on
            // what a name is.
            EXPECT_THROW(ObjectBinaryToText(b), EReadError) << where;
        }
    }

    // An identifier value that form text cannot hold (an empty one would
    // leave a list element without a text).
    for (const char* bad : {"", "a b", "9x"}) {
        SCOPED_TRACE(bad);
        QByteArray b = ObjectTextToBinary("object F: TF\r\n  L = (\r\n    abc)\r\nend\r\n");
        // The identifier in the list is stored with a length byte as well. For the empty case a
        // single zero byte takes the place of all four.
        b.replace("\x03"
                  "abc",
                  char(std::strlen(bad)) + QByteArray(bad));
        TPolyxFormStream ident(1033);
        ident.LoadFromBytes(b);
        EXPECT_THROW(ident.GetData(list), EReadError);
        EXPECT_THROW(ObjectBinaryToText(b), EReadError);
    }

    // Cut short: a read error, never a read past the end.
    const QByteArray good = ObjectTextToBinary(kSmallForm);
    // The cuts start behind the four signature bytes, so the data is still taken for the binary
    // layout, and move on in steps of three.
    for (qsizetype n = 5; n < good.size(); n += 3) {
        TPolyxFormStream cut(1033);
        // Load and walk are tested as one statement, because either of them may be the one that
        // meets the end.
        EXPECT_THROW(
            {
                cut.LoadFromBytes(good.left(n));
                cut.GetData(list);
            },
            EReadError)
            << n;
    }

    // Deep nesting stops with a clear error.
    QByteArray deep = "TPF0";
    const int levels = 400;
    // A level is the class TX, a two-character name from x0 to x9 and a zero that ends its
    // properties. The next level follows directly and so becomes its child.
    for (int i = 0; i < levels; ++i) deep += QByteArray("\x02TX\x02x") + char('0' + i % 10) + char(0);
    // One zero for each level closes its list of children. The form is complete, so its depth is
    // the one thing left to object to.
    for (int i = 0; i < levels; ++i) deep += QByteArray(1, char(0));
    TPolyxFormStream deepStream(1033);
    deepStream.LoadFromBytes(deep);
    // The exception is caught by hand because its message is compared, which tells this error from
    // a plain read past the end.
    try {
        deepStream.GetData(list);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Form nesting too deep"));
    }
}

} // namespace

namespace {

TEST(PolyxFormStreamRootProps, GetAndSetAgreeWithTheFormText)
{
    const QByteArray form = "object Form1: TForm1\r\n"
                            "  Caption = 'Hello'\r\n"
                            "  Width = 300\r\n"
                            "  Color = clRed\r\n"
                            "  Ratio = 1.5\r\n"
                            "  Visible = False\r\n"
                            "  Items = (\r\n"
                            "    1\r\n"
                            "    'two')\r\n"
                            "  Glyph = {0A}\r\n"
                            "end\r\n";
    TPolyxFormStream fs(1033);
    fs.LoadFromBytes(form);
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("caption")), QVariant(QStringLiteral("Hello")));
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("Width")), QVariant(300));
    // An identifier gives its name as a string, so the type of the result alone does not tell it
    // from a quoted string.
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("Color")), QVariant(QStringLiteral("clRed")));
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("Ratio")), QVariant(1.5));
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("Visible")), QVariant(false));
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("Items")), QVariant(QVariantList{1, QStringLiteral("two")}));
    // An absent property gives an invalid QVariant and no error.
    EXPECT_FALSE(fs.GetRootProp(QStringLiteral("Height")).isValid());
    // Binary data has no QVariant form here and raises a read error, unlike an absent property.
    EXPECT_THROW(fs.GetRootProp(QStringLiteral("Glyph")), EReadError);

    // Replaced values and a new one come first among the root's properties.
    fs.SetRootProp(QStringLiteral("Caption"), QStringLiteral("Gr\u00FC\u00DFe"));
    fs.SetRootProp(QStringLiteral("Height"), 70000);
    fs.SetRootProp(QStringLiteral("Scale"), 2.25);
    // An invalid QVariant is written as nil.
    fs.SetRootProp(QStringLiteral("Ptr"), QVariant());
    // A type the format has no value for is refused, and the expected form below shows that
    // nothing of it was written.
    EXPECT_THROW(fs.SetRootProp(QStringLiteral("Bad"), QVariant::fromValue(QSize(1, 2))), EFilerError);
    // GrXXe holds the place of the caption with five plain characters, so that the length byte
    // already fits the five bytes patched in below.
    const QByteArray expected = "object Form1: TForm1\r\n"
                                "  Ptr = nil\r\n"
                                "  Scale = 2.25\r\n"
                                "  Height = 70000\r\n"
                                "  Caption = 'GrXXe'\r\n"
                                "  Width = 300\r\n"
                                "  Color = clRed\r\n"
                                "  Ratio = 1.5\r\n"
                                "  Visible = False\r\n"
                                "  Items = (\r\n"
                                "    1\r\n"
                                "    'two')\r\n"
                                "  Glyph = {0A}\r\n"
                                "end\r\n";
    // The caption is an 8-bit string in the ANSI code page, which holds
    // it (the form text spells such a string as a wide one).
    QByteArray binary = ObjectTextToBinary(expected);
    const qsizetype at = binary.indexOf("GrXXe");
    ASSERT_GT(at, 0);
    // The byte before the text is its length and the one before that the value code, so this
    // confirms a string with one byte per character.
    ASSERT_EQ(binary.at(at - 2), char(vaString));
    // Five bytes for five bytes, so no length changes. The literal is split because e is a hex
    // digit and would join the escape before it.
    binary.replace(at, 5,
                   "Gr\xFC\xDF"
                   "e");
    EXPECT_EQ(fs.SaveToBytes(fsBinary), binary);
    EXPECT_EQ(fs.GetRootProp(QStringLiteral("Scale")), QVariant(2.25));
    TPolyxFormStream back(1033);
    back.LoadFromBytes(fs.SaveToBytes(fsResource));
    EXPECT_EQ(back.GetRootProp(QStringLiteral("Caption")), QVariant(QStringLiteral("Gr\u00FC\u00DFe")));
    // Text the code page cannot hold is a wide string.
    const QString wide = QStringLiteral("\u4E2D\u6587 \u20AC");
    fs.SetRootProp(QStringLiteral("Caption"), wide);
    // The wide string has four characters, the blank included, so its four-byte length is 4.
    // U+4E2D follows with its low byte first.
    EXPECT_TRUE(
        fs.SaveToBytes(fsBinary).contains(QByteArray(1, char(vaWString)) + QByteArray("\x04\0\0\0\x2D\x4E", 6)));
    // The stream is used a second time; the new load replaces the form it held before.
    back.LoadFromBytes(fs.SaveToBytes(fsResource));
    EXPECT_EQ(back.GetRootProp(QStringLiteral("Caption")), QVariant(wide));
}

} // namespace
