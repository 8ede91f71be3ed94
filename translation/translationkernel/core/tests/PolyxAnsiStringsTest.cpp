// 8-bit string lists: line and delimited forms, sorting, duplicates, events,
// name=value access, files, and AnsiExtractStrings.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxAnsiStrings.h"

#include "rtl/Filer.h"
#include "rtl/ObjectStream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pins down the behaviour of the 8-bit string list through its public calls, mostly by filling a
// list and comparing its items with the expected bytes. This helper copies the items out by index
// so that a whole list can be compared at once. The cases go from the text forms through sorting,
// change events and streaming to files, adapters and the free function that splits a text. Each
// builds its own lists, but within a case later checks often build on the state left by earlier
// ones, so the order of the statements matters.
QByteArrayList itemsOf(const TAnsiStrings& l)
{
    QByteArrayList r;
    for (int i = 0; i < l.Count(); ++i) r << l.Get(i);
    return r;
}

TEST(AnsiStringList, TextForms)
{
    struct Case {
        QByteArray text;
        QByteArrayList items;
    };
    // LF, CR and CR LF each end a line. A break at the very end adds no empty item, while an empty
    // line in the middle is kept.
    const Case cases[] = {
        {"a\nb\r\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}},
        {"a\r\n", {"a"}},         {"", {}},
        {"a\rb\r", {"a", "b"}},   {"\xe9t\xe9\r\n\r\nx", {"\xe9t\xe9", "", "x"}},
    };
    for (const Case& c : cases) {
        TAnsiStringList l;
        l.SetText(c.text);
        EXPECT_EQ(itemsOf(l), c.items) << c.text.constData();
    }
    TAnsiStringList l;
    l.Add(QByteArray("a"));
    l.Add(QByteArray("b"));
    l.SetLineBreak("\n"); // stored, not used for Text
    EXPECT_EQ(l.Text(), QByteArray("a\r\nb\r\n"));
    // The caller owns this buffer and must release it with delete[].
    char* t = l.GetText();
    EXPECT_STREQ(t, "a\r\nb\r\n");
    delete[] t;
}

TEST(AnsiStringList, CommaAndDelimitedText)
{
    TAnsiStringList l;
    // One empty item is written as a pair of quotes; with no text at all it would look the same as
    // an empty list.
    l.Add(QByteArray());
    EXPECT_EQ(l.CommaText(), QByteArray("\"\""));
    l.Clear();
    l.Add(QByteArray("a b"));
    l.Add(QByteArray("c"));
    l.Add(QByteArray("q\"x"));
    // A control character forces quotes just as a space does, and a quote inside an item is
    // doubled.
    l.Add(QByteArray("z\x01"));
    EXPECT_EQ(l.CommaText(), QByteArray("\"a b\",c,\"q\"\"x\",\"z\x01\""));

    // A delimiter at the end stands for one more, empty item, unlike a line break at the end of
    // Text.
    l.SetDelimitedText("a,");
    EXPECT_EQ(itemsOf(l), (QByteArrayList{"a", ""}));
    // Without the strict setting, blanks around items are skipped and a blank also separates, so w
    // becomes an item of its own without a comma before it.
    l.SetCommaText("  x , \"y \"\"z\"\"\" w");
    EXPECT_EQ(itemsOf(l), (QByteArrayList{"x", "y \"z\"", "w"}));

    // CommaText leaves the list's own delimiter and quote (and whether they
    // were set) as they were.
    TAnsiStringList m;
    m.SetText("a;b\r\nc d");
    EXPECT_EQ(m.Defined(), 0u);
    EXPECT_EQ(m.CommaText(), QByteArray("a;b,\"c d\""));
    EXPECT_EQ(m.Defined(), 0u);
    m.SetDelimiter(';');
    m.SetQuoteChar('\'');
    m.SetStrictDelimiter(true);
    // In strict mode a blank is an ordinary character: "a;b" is quoted for the delimiter in it,
    // but "c d" is not.
    EXPECT_EQ(m.DelimitedText(), QByteArray("'a;b';c d"));
    // CommaText switches delimiter and quote only: StrictDelimiter holds.
    EXPECT_EQ(m.CommaText(), QByteArray("a;b,c d"));
    EXPECT_EQ(m.Delimiter(), ';');
    // Strict reading keeps "x y" in one piece, and two delimiters in a row give an empty item.
    m.SetDelimitedText("x y;;'p;q'");
    EXPECT_EQ(itemsOf(m), (QByteArrayList{"x y", "", "p;q"}));
}

TEST(AnsiStringList, SortedDuplicatesAndFind)
{
    for (const TDuplicates dup : {dupIgnore, dupAccept, dupError}) {
        TAnsiStringList l;
        l.SetDuplicates(dup);
        l.SetSorted(true);
        for (const char* s : {"pear", "apple", "Fig", "kiwi"}) l.Add(QByteArray(s));
        // The order ignores case, otherwise "Fig" would come before "apple".
        EXPECT_EQ(itemsOf(l), (QByteArrayList{"apple", "Fig", "kiwi", "pear"}));
        if (dup == dupIgnore) {
            // The duplicate is not added; the result is the index of the equal item already there.
            EXPECT_EQ(l.Add(QByteArray("KIWI")), 2);
            EXPECT_EQ(l.Count(), 4);
        } else if (dup == dupError) {
            EXPECT_THROW(l.Add(QByteArray("kiwi")), EStringListError);
            EXPECT_EQ(l.Count(), 4);
        } else {
            // An accepted duplicate goes in front of its equals, at index 2. After the next Add
            // three equal items stand at 2 to 4, and Find reports the first of them.
            EXPECT_EQ(l.Add(QByteArray("KIWI")), 2);
            l.Add(QByteArray("kiwi"));
            int index = -1;
            EXPECT_TRUE(l.Find("Kiwi", index));
            EXPECT_EQ(index, 2);
            EXPECT_EQ(l.Count(), 6);
        }
        int index = -1;
        // When nothing is found, the index still tells where the item belongs: "banana" would go
        // between "apple" and "Fig", at 1.
        EXPECT_FALSE(l.Find("banana", index));
        EXPECT_EQ(index, 1);
        EXPECT_EQ(l.IndexOf("PEAR"), l.Count() - 1);
        // A sorted list refuses a position chosen by the caller, since that could break the order
        // that its searches depend on.
        EXPECT_THROW(l.Insert(0, "x"), EStringListError);
        EXPECT_THROW(l.Put(0, "x"), EStringListError);
    }
}

TEST(AnsiStringList, CaseSensitivityResortsAndIndexErrors)
{
    TAnsiStringList l;
    for (const char* s : {"b", "B", "a", "A"}) l.Add(QByteArray(s));
    l.SetDuplicates(dupAccept);
    l.SetSorted(true);
    // While case is ignored, both forms of a come first and the two forms of b are equal, so the
    // search gives the first of that pair, index 2.
    EXPECT_EQ(l.IndexOf("b"), 2);
    // Changing the setting on a sorted list sorts it again at once; the old order would not fit
    // the new comparison.
    l.SetCaseSensitive(true);
    // The locale's case-sensitive order puts lower case first.
    EXPECT_EQ(itemsOf(l), (QByteArrayList{"a", "A", "b", "B"}));
    EXPECT_EQ(l.IndexOf("B"), 3);

    TAnsiStringList u;
    u.Add(QByteArray("x"));
    try {
        u.Get(5);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
    // Both indexes are checked, so one valid index does not help.
    EXPECT_THROW(u.Exchange(0, -1), EStringListError);
    // Insert accepts an index equal to the count, which appends. With one item, 1 would be allowed
    // and 2 is not.
    EXPECT_THROW(u.Insert(2, "y"), EStringListError);
    EXPECT_THROW(u.Delete(1), EStringListError);
}

TEST(AnsiStringList, UpdateBracketFiresOnce)
{
    TAnsiStringList l;
    int changing = 0;
    int changed = 0;
    l.OnChanging = [&](TAnsiStrings*) { ++changing; };
    l.OnChange = [&](TAnsiStrings*) { ++changed; };
    // Inside the bracket the ten additions and the deletion raise no events of their own; the pair
    // of events belongs to the bracket as a whole.
    l.BeginUpdate();
    for (int i = 0; i < 10; ++i) l.Add(QByteArray::number(i));
    l.Delete(0);
    l.EndUpdate();
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    l.Add(QByteArray("z"));
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    // Replacing the whole text counts as one change, however many lines it has.
    l.SetText("a\nb\nc");
    EXPECT_EQ(changed, 3);
}

// The items stream as the defined property "Strings": through form text and
// back, against an ancestor, and read into a list that held other items.
TEST(AnsiStringList, StreamsItsStringsProperty)
{
    TAnsiStringList l;
    l.Add(QByteArray("a"));
    l.Add(QByteArray(""));
    l.Add(QByteArray("caf\xe9"));
    // 300 bytes do not fit a length stored in one byte, so this item takes a different path from
    // the short ones.
    l.Add(QByteArray(300, 'x'));
    const QByteArray binary = TWriter::WriteObject("TAnsiStringList", "List", l);
    const QByteArray text = ObjectBinaryToText(binary);
    EXPECT_TRUE(text.contains("  Strings = (\r\n    'a'\r\n    ''\r\n")) << text.constData();
    // An item above 7 bits stays an 8-bit string: the ANSI code page holds it.
    EXPECT_TRUE(binary.contains(QByteArray("\x06\x04"
                                           "caf\xe9")))
        << binary.toHex().constData();
    TAnsiStringList direct;
    TReader::ReadObject(binary, direct);
    EXPECT_EQ(itemsOf(direct), itemsOf(l));

    TAnsiStringList back;
    // Reading replaces the contents rather than adding to them, so this item must be gone
    // afterwards, and the whole replacement raises a single change event.
    back.Add(QByteArray("old"));
    int changed = 0;
    back.OnChange = [&](TAnsiStrings*) { ++changed; };
    TReader::ReadObject(ObjectTextToBinary(text), back);
    EXPECT_EQ(itemsOf(back), itemsOf(l));
    EXPECT_EQ(changed, 1);

    // Against an ancestor: only when the items differ, or when the ancestor
    // is no list at all; without one, only when there are items.
    TAnsiStringList same;
    same.Assign(l);
    EXPECT_FALSE(ObjectBinaryToText(TWriter::WriteObject("T", "L", l, &same)).contains("Strings"));
    same.Add(QByteArray("more"));
    EXPECT_TRUE(ObjectBinaryToText(TWriter::WriteObject("T", "L", l, &same)).contains("Strings"));
    TAnsiStringList empty;
    EXPECT_FALSE(ObjectBinaryToText(TWriter::WriteObject("T", "L", empty)).contains("Strings"));
    TPersistent other;
    EXPECT_TRUE(ObjectBinaryToText(TWriter::WriteObject("T", "L", empty, &other)).contains("Strings = ("));

    // A property the list does not stream, and a value that is not a list.
    EXPECT_THROW(TReader::ReadObject(ObjectTextToBinary("object L: T\r\n  Items = 1\r\nend\r\n"), back), EReadError);
    EXPECT_THROW(TReader::ReadObject(ObjectTextToBinary("object L: T\r\n  Strings = 'a'\r\nend\r\n"), back),
                 EReadError);
    // Without its last three bytes the stream ends too early, and this must raise an error rather
    // than pass as a complete object.
    EXPECT_THROW(TReader::ReadObject(binary.left(binary.size() - 3), back), EReadError);
}

TEST(AnsiStringList, GrowthAndMoveKeepObjects)
{
    TAnsiStringList l;
    int capacities[] = {0, 0, 0};
    for (int i = 0; i < 100; ++i) {
        // The objects are just numbers in pointer form and are never dereferenced. They start at 1
        // so that the first one is not null.
        l.AddObject(QByteArray::number(i), reinterpret_cast<void*>(static_cast<quintptr>(i + 1)));
        // The samples are taken after the 1st, 5th and 81st item, each time just after the list
        // has outgrown its capacity. The last step is 76 + 76 / 4 = 95.
        if (i == 0) capacities[0] = l.Capacity();
        if (i == 4) capacities[1] = l.Capacity();
        if (i == 80) capacities[2] = l.Capacity();
    }
    EXPECT_EQ(capacities[0], 4);
    EXPECT_EQ(capacities[1], 8);
    EXPECT_EQ(capacities[2], 95); // 4, 8, 12, 28, 44, 60, 76, then by a quarter
    // Item "0" moves to the end and the others shift down by one, so the list now begins with "1",
    // "2". The exchange below swaps these two, which puts object 2, the one added with "1", at
    // index 1.
    l.Move(0, 99);
    EXPECT_EQ(l.Get(99), QByteArray("0"));
    EXPECT_EQ(l.GetObject(99), reinterpret_cast<void*>(1));
    l.Exchange(0, 1);
    EXPECT_EQ(l.Get(0), QByteArray("2"));
    EXPECT_EQ(l.IndexOfObject(reinterpret_cast<void*>(2)), 1);
}

TEST(AnsiStringList, NamesAndValues)
{
    TAnsiStringList l;
    // Only the first separator splits a line, so the value of B is "2=3". Names are found
    // regardless of case.
    l.SetText("a=1\r\nB=2=3\r\nnone");
    EXPECT_EQ(l.GetName(1), QByteArray("B"));
    EXPECT_EQ(l.GetValue("b"), QByteArray("2=3"));
    EXPECT_EQ(l.GetValue("none"), QByteArray());
    EXPECT_EQ(l.GetValueFromIndex(2), QByteArray("none").mid(1)); // no separator: from the 2nd character
    EXPECT_EQ(l.GetValueFromIndex(-1), QByteArray());
    // An unknown name appends a new line.
    l.SetValue("c", "9");
    EXPECT_EQ(l.Get(3), QByteArray("c=9"));
    // Setting an empty value deletes the line, so B moves up to index 0 for the check that
    // follows.
    l.SetValue("a", "");
    EXPECT_EQ(l.IndexOfName("a"), -1);
    l.SetValueFromIndex(0, "7");
    EXPECT_EQ(l.Get(0), QByteArray("B=7"));
    // The new separator is used for lines written from now on; those already stored keep their
    // bytes.
    l.SetNameValueSeparator(':');
    l.SetValue("k", "v");
    EXPECT_EQ(l.Get(l.Count() - 1), QByteArray("k:v"));
}

TEST(AnsiStringList, AssignBothWays)
{
    TStringList w;
    w.SetDelimiter(QChar(0x20AC)); // the euro sign is one byte in 1252
    w.SetQuoteChar(QChar(0x4E00)); // not in 1252
    w.Add(QStringLiteral("caf\u00e9"));
    // The list's own address serves merely as a recognisable object pointer.
    w.AddObject(QStringLiteral("x"), &w);
    TAnsiStringList a;
    a.Assign(w);
    EXPECT_EQ(a.Get(0), QByteArray("caf\xe9"));
    EXPECT_EQ(a.GetObject(1), &w);
    EXPECT_EQ(a.Delimiter(), '\x80');
    // A character that the code page lacks turns into a question mark.
    EXPECT_EQ(a.QuoteChar(), '?');
    // 31 has its five lowest bits set: after Assign all five settings count as set, including
    // those w never set itself.
    EXPECT_EQ(a.Defined(), 31u);

    TAnsiStringList b;
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    EXPECT_EQ(b.Delimiter(), '\x80');

    TStringList back;
    // The way back restores the items and the euro sign. The quote character is not compared, as
    // its original was lost in the conversion to one byte.
    a.AssignTo(back);
    EXPECT_EQ(back.toQStringList(), w.toQStringList());
    EXPECT_EQ(back.Delimiter(), QChar(0x20AC));
}

TEST(AnsiStringList, FilesKeepBytes)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.txt"));
    {
        // The inner block closes the file, so the bytes are on disk before the list loads them.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xef\xbb\xbfone\r\ntwo\xe9");
    }
    TAnsiStringList l;
    l.LoadFromFile(name);
    // The three leading bytes, a UTF-8 byte order mark, stay part of the first item, and the byte
    // above 127 is not converted.
    EXPECT_EQ(itemsOf(l), (QByteArrayList{"\xef\xbb\xbfone", "two\xe9"}));
    l.SaveToFile(name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving ends every item with CR LF, so the file gains a break after the last line that it did
    // not have before.
    EXPECT_EQ(f.readAll(), QByteArray("\xef\xbb\xbfone\r\ntwo\xe9\r\n"));
    EXPECT_THROW(l.LoadFromFile(dir.filePath(QStringLiteral("missing"))), EFOpenError);

    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    l.SaveToStream(buf);
    // Writing leaves the position at the end, where there would be nothing left to read.
    buf.seek(0);
    TAnsiStringList m;
    m.LoadFromStream(buf);
    EXPECT_TRUE(m.Equals(l));
}

TEST(AnsiStringList, EnumeratorAndAdapter)
{
    struct Adapter : IAnsiStringsAdapter {
        TAnsiStrings* seen = nullptr;
        int released = 0;
        void ReferenceStrings(TAnsiStrings* s) override { seen = s; }
        void ReleaseStrings() override { ++released; }
    };
    // Both adapters are declared outside the block because the list calls the current one in its
    // destructor, so an adapter must outlive the list.
    Adapter first;
    Adapter second;
    {
        TAnsiStringList l;
        l.SetText("x\ny");
        QByteArrayList seen;
        // The enumerator starts in front of the first item, so MoveNext has to come before each
        // use of Current.
        auto e = l.GetEnumerator();
        while (e.MoveNext()) seen << e.Current();
        EXPECT_EQ(seen, (QByteArrayList{"x", "y"}));
        l.SetStringsAdapter(&first);
        EXPECT_EQ(first.seen, &l);
        // Setting another adapter releases the previous one first and leaves the new one attached.
        l.SetStringsAdapter(&second);
        EXPECT_EQ(first.released, 1);
        EXPECT_EQ(second.released, 0);
    }
    // The end of the block destroyed the list, which released the adapter still attached.
    EXPECT_EQ(second.released, 1);
}

TEST(AnsiExtractStrings, SplitsOutsideQuotes)
{
    struct Case {
        const char* separators;
        const char* white;
        const char* content;
        QByteArrayList items;
    };
    // White characters are skipped only in front of an item, so "b " keeps its blank. Empty items
    // are dropped, and line breaks separate even when they are not among the separators. Either
    // kind of quote protects separators and stays in the item; inside one kind the other is an
    // ordinary character.
    const Case cases[] = {
        {",", " ", "a, b ,c", {"a", "b ", "c"}},
        {",", " ", " 'x,y', \"p,q\",z", {"'x,y'", "\"p,q\"", "z"}},
        {",", "", "a,,b,", {"a", "b"}},
        {";", " ", "one\r\ntwo;three", {"one", "two", "three"}},
        {",", " ", "'it\"s,x',y", {"'it\"s,x'", "y"}},
        {",", " ", "", {}},
    };
    for (const Case& c : cases) {
        TAnsiStringList l;
        const int n = AnsiExtractStrings(AnsiCharSet(c.separators), AnsiCharSet(c.white), c.content, &l);
        EXPECT_EQ(itemsOf(l), c.items) << c.content;
        EXPECT_EQ(n, c.items.size());
    }
    // Without a list to fill the result is 0, although the text holds one item.
    EXPECT_EQ(AnsiExtractStrings(AnsiCharSet(","), AnsiCharSet(""), "a", nullptr), 0);
}

} // namespace
