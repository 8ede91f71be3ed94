/*
 * Exercises a string list through its text forms, ordering, searching, editing, attached pointers
 * and files. Settings such as the delimiter, quote character, sorting, duplicates and case are
 * made on a list before the call they should affect, and the whole content is then compared in
 * order. Text formats are checked in both directions where they can be reversed, and parsing has
 * its own table for looser input. The search test sets a sorted list against an unsorted one, and
 * the file test fixes the bytes written and the encodings recognised on loading.
 */
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Turns a list into a plain value, so one expectation covers the count, the order and the content.
QStringList items(const TStringList& l) { return l.toQStringList(); }

// Every row is written and then read back, so the text must hold enough to rebuild the exact list.
// A list with one empty item is written as a pair of quotes, because empty text already means a
// list without items.
TEST(StringList, CommaTextRoundTripTable)
{
    // A blank, tab, comma or quote makes an item quoted, and quotes inside it are doubled. Beside
    // other items an empty one needs no quotes: "a,,b" and "a," both keep it. Letters outside
    // ASCII are written as they are.
    const struct {
        QStringList list;
        QString text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"x,y"}, "\"x,y\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{}, ""},
        {{"a", ""}, "a,"},
        {{" lead", "trail "}, "\" lead\",\"trail \""},
        {{"tab\there"}, "\"tab\there\""},
        {{"caf\u00e9", "\u65e5\u672c"}, "caf\u00e9,\u65e5\u672c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList l(c.list);
        EXPECT_EQ(l.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(items(back), c.list);
    }
}

// These inputs are looser than what the writer produces. Blanks outside quotes separate items or
// pad a comma, a closing quote ends its item even when text follows directly, and an unclosed
// quote runs to the end of the input.
TEST(StringList, CommaTextParsingTable)
{
    const struct {
        QString text;
        QStringList list;
    } cases[] = {
        {"a b c", {"a", "b", "c"}},
        {" a , b ", {"a", "b"}},
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},
        {"\"open", {"open"}},
        {"a,,b", {"a", "", "b"}},
        {"a,\"\",b", {"a", "", "b"}},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TStringList l;
        // The earlier item shows that parsing replaces the content. This matters most for the row
        // of blanks, which must leave an empty list.
        l.Add(QStringLiteral("old"));
        l.SetCommaText(c.text);
        EXPECT_EQ(items(l), c.list);
    }
}

TEST(StringList, DelimitedTextWithOwnDelimiterAndQuote)
{
    TStringList l;
    l.SetDelimiter(QLatin1Char(';'));
    // In strict mode only the delimiter separates, so "a b" needs no quotes while "c;d" does. The
    // reading list needs the same two settings, or the blank would split the first item.
    l.SetStrictDelimiter(true);
    l.AddStrings(QStringList{"a b", "c;d", "e\"f"});
    EXPECT_EQ(l.DelimitedText(), QStringLiteral("a b;\"c;d\";\"e\"\"f\""));
    TStringList back;
    back.SetDelimiter(QLatin1Char(';'));
    back.SetStrictDelimiter(true);
    back.SetDelimitedText(l.DelimitedText());
    EXPECT_EQ(items(back), items(l));
    // CommaText keeps its own rules whatever the delimiter settings are.
    EXPECT_EQ(l.CommaText(), QStringLiteral("\"a b\",c;d,\"e\"\"f\""));

    // Without strict mode a blank separates as well as the delimiter, so "a b;c" gives three
    // items.
    TStringList loose;
    loose.SetDelimiter(QLatin1Char(';'));
    loose.SetDelimitedText(QStringLiteral("a b;c"));
    EXPECT_EQ(items(loose), (QStringList{"a", "b", "c"}));

    // The chosen quote character is the one doubled inside an item and the one recognised on
    // reading. The delimiter is left at its default, a comma.
    TStringList single;
    single.SetQuoteChar(QLatin1Char('\''));
    single.AddStrings(QStringList{"it's", "x"});
    EXPECT_EQ(single.DelimitedText(), QStringLiteral("'it''s',x"));
    single.SetDelimitedText(QStringLiteral("'a,b',c"));
    EXPECT_EQ(items(single), (QStringList{"a,b", "c"}));
}

// Add returns where the item landed, not simply the last index. "b" goes to 0, "a" then goes in
// before it at 0, and "c" lands at 2. Comparison ignores case by default, so "A" counts as a
// duplicate of "a".
TEST(StringList, SortedListDuplicatesAndFind)
{
    TStringList l;
    l.SetSorted(true);
    EXPECT_EQ(l.Add(QStringLiteral("b")), 0);
    EXPECT_EQ(l.Add(QStringLiteral("a")), 0);
    EXPECT_EQ(l.Add(QStringLiteral("c")), 2);
    EXPECT_EQ(l.Add(QStringLiteral("A")), 0); // dupIgnore: the index of the one there
    EXPECT_EQ(items(l), (QStringList{"a", "b", "c"}));

    l.SetDuplicates(dupError);
    try {
        l.Add(QStringLiteral("B"));
        ADD_FAILURE() << "no exception";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
    }
    // The refused duplicate must not have been inserted before the exception was raised.
    EXPECT_EQ(l.Count(), 3);

    l.SetDuplicates(dupAccept);
    l.Add(QStringLiteral("b"));
    EXPECT_EQ(items(l), (QStringList{"a", "b", "b", "c"}));
    // Find gives the first of equal items, here 1 for the two "b" entries. When nothing matches it
    // still sets the index, to the place where the text would be inserted: "bb" belongs after both
    // "b" items and before "c", at 3.
    int index = -1;
    EXPECT_TRUE(l.Find(QStringLiteral("B"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(l.Find(QStringLiteral("bb"), index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(l.IndexOf(QStringLiteral("C")), 3);
    EXPECT_EQ(l.IndexOf(QStringLiteral("z")), -1);

    // Placing or replacing text at a chosen index could break the order that the binary search
    // depends on, so a sorted list refuses both.
    EXPECT_THROW(l.Insert(0, QStringLiteral("x")), EStringListError);
    EXPECT_THROW(l.Put(0, QStringLiteral("x")), EStringListError);

    // Case-sensitive: both cases stay, lower case first.
    TStringList cs;
    // Case decides only between otherwise equal letters, giving a, A, b, B. Plain code order would
    // put both capitals first.
    cs.SetCaseSensitive(true);
    cs.SetSorted(true);
    cs.AddStrings(QStringList{"b", "A", "a", "B"});
    EXPECT_EQ(items(cs), (QStringList{"a", "A", "b", "B"}));
    EXPECT_EQ(cs.IndexOf(QStringLiteral("B")), 3);
    EXPECT_EQ(cs.IndexOf(QStringLiteral("C")), -1);
}

// The fixed seed repeats the same data on every run. Ignoring case there are at most 500 different
// values among 2000 items, so duplicates are certain, and numbers from 500 to 519 can occur only
// in probes, which allows for misses.
TEST(StringList, BinarySearchAgreesWithLinearSearch)
{
    QRandomGenerator rng(42);
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetDuplicates(dupAccept);
    QStringList plain;
    for (int i = 0; i < 2000; ++i) {
        const QString s =
            QString::number(rng.bounded(500), 36) + (rng.bounded(2) ? QStringLiteral("x") : QStringLiteral("X"));
        sorted.Add(s);
        plain << s;
    }
    // Binary search is meaningful only on ordered data, so a wrong order stops the test here.
    // Comparing neighbours is enough to prove the whole order.
    for (int i = 1; i < sorted.Count(); ++i) ASSERT_LE(CompareText(sorted[i - 1], sorted[i]), 0);
    TStringList unsorted(plain);
    for (int k = 0; k < 300; ++k) {
        const QString probe = QString::number(rng.bounded(520), 36) + QStringLiteral("x");
        const int si = sorted.IndexOf(probe);
        const int ui = unsorted.IndexOf(probe);
        // The unsorted list keeps insertion order, so the two indexes may differ and only found or
        // not found can be compared.
        EXPECT_EQ(si >= 0, ui >= 0) << probe.toStdString();
        if (si >= 0) {
            EXPECT_TRUE(SameText(sorted[si], probe));
            EXPECT_TRUE(si == 0 || !SameText(sorted[si - 1], probe)); // the first of equal ones
        }
    }
}

// Insert accepts an index equal to the count, which appends, but nothing beyond it. With three
// items 3 is valid and 4 raises.
TEST(StringList, IndexErrorsAndEditing)
{
    TStringList l(QStringList{"a", "b", "c"});
    try {
        l.Strings(5);
        ADD_FAILURE() << "no exception";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
    EXPECT_THROW(l.Delete(-1), EStringListError);
    EXPECT_THROW(l.Insert(4, QStringLiteral("x")), EStringListError);
    // From a, b, c the steps give a b c d, then z a b c d, z b c d after the deletion, d b c z
    // after the exchange, and b d c z after the move.
    l.Insert(3, QStringLiteral("d"));
    l.Insert(0, QStringLiteral("z"));
    l.Delete(1);
    l.Exchange(0, 3);
    l.Move(0, 1);
    EXPECT_EQ(items(l), (QStringList{"b", "d", "c", "z"}));
    l.Put(0, QStringLiteral("B"));
    EXPECT_EQ(l[0], QStringLiteral("B"));
    EXPECT_EQ(l.IndexOf(QStringLiteral("b")), 0); // case-insensitive by default
    QStringList seen;
    for (const QString& s : l) seen << s;
    EXPECT_EQ(seen, items(l));
}

// The attached pointers refer to local variables, so the list must only store them and never
// delete them. Sorting has to carry each pointer along with its string.
TEST(StringList, ObjectsFollowTheirStrings)
{
    int one = 1, two = 2, three = 3;
    TStringList l;
    l.AddObject(QStringLiteral("c"), &three);
    l.AddObject(QStringLiteral("a"), &one);
    l.AddObject(QStringLiteral("b"), &two);
    l.Sort();
    EXPECT_EQ(items(l), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(l.Objects(0), &one);
    EXPECT_EQ(l.Objects(2), &three);
    EXPECT_EQ(l.IndexOfObject(&two), 1);
    l.PutObject(1, nullptr);
    EXPECT_EQ(l.Objects(1), nullptr);

    // The comparison receives indexes into the list, not strings. Swapping them in the call
    // reverses the order.
    l.CustomSort([](TStringList& list, int a, int b) { return CompareText(list[b], list[a]); });
    EXPECT_EQ(items(l), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(l.Objects(0), &three);
}

// An entry splits at its first separator, so "c=x=y" has the value "x=y". An entry without a
// separator has neither name nor value, and names are matched without regard to case.
TEST(StringList, NamesAndValues)
{
    TStringList l(QStringList{"a=1", "B=2", "plain", "c=x=y"});
    EXPECT_EQ(l.Names(0), QStringLiteral("a"));
    EXPECT_EQ(l.Names(2), QString());
    EXPECT_EQ(l.Values(QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_EQ(l.Values(QStringLiteral("c")), QStringLiteral("x=y"));
    EXPECT_EQ(l.Values(QStringLiteral("plain")), QString());
    EXPECT_EQ(l.ValueFromIndex(2), QString());
    EXPECT_EQ(l.IndexOfName(QStringLiteral("C")), 3);

    // Setting a known name rewrites its entry, an empty value removes it, and an unknown name is
    // appended. After "B=2" has gone, index 0 is still the "a" entry, which ends as "a=10".
    l.SetValue(QStringLiteral("a"), QStringLiteral("9"));
    l.SetValue(QStringLiteral("b"), QString()); // deletes
    l.SetValue(QStringLiteral("new"), QStringLiteral("v"));
    l.SetValueFromIndex(0, QStringLiteral("10"));
    EXPECT_EQ(items(l), (QStringList{"a=10", "plain", "c=x=y", "new=v"}));

    TStringList colon;
    colon.SetNameValueSeparator(QLatin1Char(':'));
    // Only the separator itself is removed, so the blank after the colon stays part of the value.
    colon.SetText(QStringLiteral("Host: example\nPort: 80"));
    EXPECT_EQ(colon.Values(QStringLiteral("port")), QStringLiteral(" 80"));
}

// CR LF, a lone CR and a lone LF each end one line, and two LFs in a row leave an empty item.
// Writing puts a line break after every item, including the last.
TEST(StringList, TextLines)
{
    TStringList l;
    l.SetText(QStringLiteral("a\r\nb\rc\n\nd"));
    EXPECT_EQ(items(l), (QStringList{"a", "b", "c", "", "d"}));
    EXPECT_EQ(l.Text(), QStringLiteral("a\nb\nc\n\nd\n"));
    // A final line break ends the last line and does not begin another, empty one.
    l.SetText(QStringLiteral("x\n"));
    EXPECT_EQ(items(l), QStringList{"x"});
    l.SetText(QString());
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), QString());
    l.SetText(QStringLiteral("1\n2"));
    // Both settings act when the text is built, so they apply to items that were read before they
    // were changed.
    l.SetTrailingLineBreak(false);
    l.SetLineBreak(QStringLiteral("\r\n"));
    EXPECT_EQ(l.Text(), QStringLiteral("1\r\n2"));
}

TEST(StringList, FilesLoadAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    TStringList l(QStringList{"caf\u00e9", "\u65e5\u672c", ""});
    l.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is UTF-8 without a byte order mark. The last two LFs end the second item and the
    // empty third one, which is how the empty item survives reloading.
    EXPECT_EQ(f.readAll(), QByteArray("caf\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac\n\n"));
    f.close();
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(items(back), items(l));

    // A byte order mark selects UTF-8 or little-endian UTF-16. Each mark stands in its own literal
    // because the "a" after it would otherwise be read as another hex digit of the escape. The
    // UTF-16 row passes its length, since its zero bytes would end a C string early.
    const struct {
        QByteArray bytes;
        QStringList expected;
    } encodings[] = {
        {QByteArray("\xef\xbb\xbf"
                    "a\r\nb"),
         {"a", "b"}},
        {QByteArray("\xff\xfe"
                    "a\0\n\0\xe9\0",
                    8),
         {"a", "\u00e9"}},
        {QByteArray("caf\xe9\r\n\x80"), {"caf\u00e9", "\u20ac"}}, // not UTF-8: the ANSI code page
    };
    for (const auto& e : encodings) {
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(e.bytes);
        // The file is closed before loading so that buffered bytes have reached it.
        w.close();
        back.LoadFromFile(path);
        EXPECT_EQ(items(back), e.expected);
    }

    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))), EFOpenError);
    try {
        l.SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.txt")));
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        // Only the start of the message is compared, because the path in it changes with the
        // temporary folder.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \""))) << e.Message().toStdString();
    }
}

} // namespace
