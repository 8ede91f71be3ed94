// Containers, paths, the file-date rule, numbers and settings reads.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The list allows the same string more than once, and the searches must cope with that: "a" stands
// at 0 and 2 with different starts.
TEST(PolyxContainers, IntPairListSearchesAndAdjusts)
{
    TPolyxStringIntPairList l;
    l.AddItem(QStringLiteral("a"), QStringLiteral("R1"), 10, 3, QStringLiteral("x"));
    l.AddItem(QStringLiteral("b"), QStringLiteral("R2"), 20, 3, QStringLiteral("y"));
    l.AddItem(QStringLiteral("a"), QStringLiteral("R1"), 30, 3, QStringLiteral("z"));
    EXPECT_EQ(l.IndexOf(QStringLiteral("a")), 0);
    // The search begins after the given index, so 0 leads to the second "a" at 2, and -1 below
    // searches from the top.
    EXPECT_EQ(l.NextOf(QStringLiteral("a"), 0), 2);
    EXPECT_EQ(l.NextOf(QStringLiteral("a"), 2), -1);  // from the last entry
    EXPECT_EQ(l.NextOf(QStringLiteral("A"), -1), -1); // exact case
    EXPECT_EQ(l.NumberOfResName(QStringLiteral("R1")), 2);
    // From index 1 on, the starts beyond 15 move by 5: 20 becomes 25 and 30 becomes 35.
    l.AdjustList(1, 15, 5);
    EXPECT_EQ(l.Start(0), 10); // before Index
    EXPECT_EQ(l.Start(1), 25);
    EXPECT_EQ(l.Start(2), 35);
    l.AdjustList(7, 0, 5); // invalid index: nothing
    EXPECT_EQ(l.Start(2), 35);
    l.Delete(1);
    EXPECT_EQ(l.Str(1), QStringLiteral("z"));
}

TEST(PolyxContainers, PairListsCreateObjectsOnFirstWrite)
{
    TPolyxStringPairList p;
    p.Add(QStringLiteral("bare"));
    // An entry added without a second value reads as empty; PutResName then gives it one without a
    // separate setup call.
    EXPECT_EQ(p.Get2(0), QString());
    p.PutResName(0, QStringLiteral("R"));
    EXPECT_EQ(p.GetResName(0), QStringLiteral("R"));
    // SetV appends an entry when the name is not there yet, here at index 1.
    p.SetV(QStringLiteral("new"), QStringLiteral("v"));
    EXPECT_EQ(p.GetV(QStringLiteral("NEW")), QStringLiteral("v")); // the list's own case setting
    EXPECT_EQ(p.GetResName(1), QString());
    EXPECT_EQ(p.NumberOfResName(QStringLiteral("R")), 1);

    TPolyxStringWideStringList w;
    w.SetV(QStringLiteral("k"), QStringLiteral("\u4E00"));
    EXPECT_EQ(w.GetW(0), QStringLiteral("\u4E00"));
    TPolyxStringIntegerList ints;
    ints.AddItem(QStringLiteral("a"), 5);
    ints.AddItem(QStringLiteral("b"), 10);
    // Only numbers above the limit move: 5 equals it and stays, while 10 becomes 13.
    ints.AdjustList(5, 3);
    EXPECT_EQ(ints.Ints(0), 5);
    EXPECT_EQ(ints.Ints(1), 13);

    IPtr<TPolyxWideStringList> ws(new TPolyxWideStringList);
    ws->Add(QStringLiteral(" a "));
    ws->Add(QStringLiteral("  "));
    ws->Add(QString());
    // Removes entries that are blank or empty but leaves the others as they are, so " a " keeps
    // its spaces.
    ws->TrimList();
    ASSERT_EQ(ws->GetCount(), 1);
    EXPECT_EQ(ws->Get(0), QStringLiteral(" a "));
    // One entry is left, so index 1 is out of range and raises an error instead of giving an empty
    // string.
    EXPECT_THROW(ws->Get(1), EListError);

    TPolyxDirtyList d;
    d.Add(4);
    d.Add(9);
    EXPECT_EQ(d.IndexOf(9), 1);
    EXPECT_EQ(d.IndexOf(3), -1);

    TPolyxStringQue q;
    q.Push(QStringLiteral("x"));
    // Equal strings are both kept, without the flag having been set.
    q.Push(QStringLiteral("x"));
    EXPECT_EQ(q.Pop(), QStringLiteral("x"));
    EXPECT_EQ(q.Pop(), QStringLiteral("x"));
    // An empty queue gives an empty string, so a caller that must tell this from a stored empty
    // string has to ask IsEmpty.
    EXPECT_EQ(q.Pop(), QString());
    EXPECT_TRUE(q.IsEmpty());
    q.SetAllowDuplicates(true);
    EXPECT_TRUE(q.AllowDuplicates());
}

TEST(PolyxPaths, FormatAndAbsoluteNames)
{
    EXPECT_EQ(FormatPath(QString()), QStringLiteral("./"));
    // The separator that is added follows the kind already in the path: a backslash here, a slash
    // for /home/u. A path that ends in one gets no second.
    EXPECT_EQ(FormatPath(QStringLiteral("\\\\server\\share")), QStringLiteral("server\\share\\"));
    EXPECT_EQ(FormatPath(QStringLiteral("/home/u")), QStringLiteral("/home/u/"));
    EXPECT_EQ(FormatPath(QStringLiteral("/")), QStringLiteral("/"));
    // The name is resolved against base2, and base2 against base1 when it is relative. So /base1,
    // rel and a/../b.txt give /base1/rel/b.txt, while /home/u is absolute and /b1 plays no part. A
    // ".." directly below the drive has nothing to remove and stays in the result.
    const struct {
        const char* base1;
        const char* base2;
        const char* name;
        const char* result;
    } cases[] = {
        {"", "C:\\p\\q", "..\\a.txt", "C:\\p\\a.txt"},
        {"", "", "C:\\..\\a", "C:\\..\\a"},
        {"", "", "C:\\x\\.\\y\\..\\z", "C:\\x\\z"},
        {"/base1", "rel", "a/../b.txt", "/base1/rel/b.txt"},
        {"/b1", "/home/u", "../v/./f", "/home/v/f"},
        {"/b1", "/b2", "/abs/x", "/abs/x"}, // a leading "/" is a drive part
        {"/b1", "", "x", "/b1/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AbsoluteFileName(QString::fromUtf8(c.base1), QString::fromUtf8(c.base2), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.result));
    }
    EXPECT_EQ(PolyxMakeBackupFileName(QStringLiteral("form.ofm")), QStringLiteral("form.~ofm"));
    // The dot in the directory /a.b is not an extension, so the name counts as having none and
    // gets ".~" at its end.
    EXPECT_EQ(PolyxMakeBackupFileName(QStringLiteral("/a.b/name")), QStringLiteral("/a.b/name.~"));
    EXPECT_EQ(TrimPickLetter(QStringLiteral("&File")), QStringLiteral("File"));
    // A doubled ampersand stands for a literal one and stays, and so does one at the end with no
    // letter after it.
    EXPECT_EQ(TrimPickLetter(QStringLiteral("A&&B")), QStringLiteral("A&&B"));
    EXPECT_EQ(TrimPickLetter(QStringLiteral("End&")), QStringLiteral("End&"));
    // The numbers are the 1-based positions just outside the word: in "a cat b" both 2 and 6 are
    // spaces. In "bobcat" position 3 is a letter, so cat is not a whole word there.
    EXPECT_TRUE(IsWholeWordW(QStringLiteral("a cat b"), 2, 6));
    EXPECT_FALSE(IsWholeWordW(QStringLiteral("bobcat"), 3, 7));
    // An ideograph before the word counts as a boundary, and position 5 lies past the end of the
    // text.
    EXPECT_TRUE(IsWholeWordW(QStringLiteral("\u4E00cat"), 1, 5));
}

TEST(PolyxFileDates, OneRuleWrittenAndReadBackEqualAsText)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("a.txt"));
    // A missing file gives the date zero and no exception.
    EXPECT_EQ(DateOfFile(f), 0.0);
    EXPECT_EQ(PolyxGetFileDate(f), 0.0);
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const TDateTime odd = EncodeDateTime(2024, 3, 5, 10, 20, 31, 789);
    PolyxSetFileDate(f, odd);
    // Truncated to even seconds.
    EXPECT_EQ(PolyxFloatToStr(DateOfFile(f)), PolyxFloatToStr(EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)));
    EXPECT_EQ(PolyxGetFileDate(f), EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    // A date written as text, read back and set again compares equal as text.
    for (int k = 0; k < 50; ++k) {
        const TDateTime d =
            EncodeDateTime(2020 + k % 7, 1 + k % 12, 1 + k % 28, k % 24, (k * 7) % 60, (k * 13) % 60, k * 19 % 1000);
        PolyxSetFileDate(f, d);
        const QString written = PolyxFloatToStr(DateOfFile(f));
        PolyxSetFileDate(f, PolyxStrToFloat(written));
        EXPECT_EQ(PolyxFloatToStr(DateOfFile(f)), written);
        // Applying the resolution rule to a date that already follows it must not change its text,
        // or each save and load could move the date.
        EXPECT_EQ(PolyxFloatToStr(PolyxFileDateResolution(PolyxStrToFloat(written))), written);
    }
    EXPECT_EQ(PolyxFloatToStr(45000.5), QStringLiteral("45000.5"));
    // Fifteen significant digits are written, which is why dates are compared as text after a
    // round trip.
    EXPECT_EQ(PolyxFloatToStr(1.0 / 3.0), QStringLiteral("0.333333333333333"));
    EXPECT_THROW(PolyxStrToFloat(QStringLiteral("1,5")), EConvertError);
}

TEST(PolyxTempFiles, ReadOnlyFilesAreDeletedToo)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tmp"));
    const QString b = dir.filePath(QStringLiteral("b.tmp"));
    for (const QString& n : {a, b}) {
        QFile f(n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // Takes away the write permission, so deletion has to work on a read-only file.
        QFile::setPermissions(n, QFileDevice::ReadOwner);
    }
    {
        TPolyxTempFileList list;
        list.Add(a);
        // A name without a file must not disturb the clean-up, which runs when the list leaves
        // this scope.
        list.Add(dir.filePath(QStringLiteral("missing")));
    }
    EXPECT_FALSE(QFileInfo::exists(a));
    PolyxAddTempFile(b);
    // Only names registered with PolyxAddTempFile are removed, so the unknown name has no effect
    // and b is still there.
    PolyxRemoveTempFile(dir.filePath(QStringLiteral("other")), true); // ignored
    EXPECT_TRUE(QFileInfo::exists(b));
    PolyxRemoveTempFile(b, true);
    EXPECT_FALSE(QFileInfo::exists(b));

    const QString priv = PolyxPrivateTempDir();
    ASSERT_FALSE(priv.isEmpty());
    // Neither the group nor others may read the directory.
    EXPECT_EQ(QFileInfo(priv).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QString t1 = PolyxCreateTempFile(QStringLiteral("FilesWithBadStats.txt"));
    const QString t2 = PolyxCreateTempFile(QStringLiteral("FilesWithBadStats.txt"));
    EXPECT_TRUE(t1.startsWith(priv));
    // Asking twice for the same name gives two different files, so one caller cannot overwrite the
    // other's.
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(QFileInfo::exists(t2));
    // A name that would lead out of the private directory is refused with an empty result.
    EXPECT_TRUE(PolyxCreateTempFile(QStringLiteral("../escape")).isEmpty());
}

TEST(PolyxSettings, SafeReadsFallBack)
{
    TPolyxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(PolyxBaseRegKey() + QStringLiteral("\\Test"), true));
    reg.WriteInteger(QStringLiteral("Int"), 42);
    reg.WriteString(QStringLiteral("IntText"), QStringLiteral("17"));
    reg.WriteString(QStringLiteral("Bad"), QStringLiteral("12x"));
    reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("\x01\x02"));
    // A number stored as text is read, but "12x" is not taken as 12: text that is not a number as
    // a whole gives the default, as do binary data and a missing value.
    const struct {
        const char* name;
        int expected;
    } ints[] = {{"Int", 42}, {"IntText", 17}, {"Bad", -1}, {"Bin", -1}, {"Missing", -1}};
    for (const auto& c : ints) EXPECT_EQ(reg.SafeReadInt(QString::fromLatin1(c.name), -1), c.expected) << c.name;
    EXPECT_EQ(reg.SafeReadStr(QStringLiteral("Bad"), QStringLiteral("d")), QStringLiteral("12x"));
    // The conversion goes one way only: an integer is not turned into text, so the default comes
    // back.
    EXPECT_EQ(reg.SafeReadStr(QStringLiteral("Int"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(reg.SafeReadStr(QStringLiteral("Bin"), QStringLiteral("d")), QStringLiteral("d"));
    PolyxRegWriteWideString(reg, QStringLiteral("Wide"), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(PolyxRegReadWideString(reg, QStringLiteral("Wide")), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(PolyxRegReadWideString(reg, QStringLiteral("Absent")), QString());
    // Unlike the safe reads, this one raises for a value of another type; only an absent value
    // reads as empty.
    EXPECT_THROW(PolyxRegReadWideString(reg, QStringLiteral("Int")), ERegistryException);
}

TEST(PolyxStub, DispatchIsNotImplemented)
{
    IPtr<TPolyxStubIDispatch> d(new TPolyxStubIDispatch);
    int n = 0;
    EXPECT_EQ(d->GetTypeInfoCount(&n), E_NOTIMPL);
    EXPECT_EQ(d->Invoke(0, TGUID{}, 0, 0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    // The stub refuses the calls but still answers for the interface, so a query for IDispatch
    // finds it.
    EXPECT_TRUE(Supports<IDispatch>(d.get()));
}

} // namespace
