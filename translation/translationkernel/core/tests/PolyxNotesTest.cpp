// Notes items with their history, the item list, the header statistics and
// the item and header text forms of the old notes format.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"

#include <kxtest/QtPrinters.h>

namespace {

// Checks notes items, their list and the header statistics in memory, and then the old text forms
// by writing one object out and reading the text into a second. The tests share no state: each one
// makes its own objects, mostly through this helper, which gives an item code page 1252 for both
// texts. Many expectations rest on the history rules: a fresh item already holds one blank entry,
// and index 0 is the newest. In the item text a 0x04 ends each field, so texts are escaped on the
// way out and restored on the way in.
IPtr<IPolyxNotesItem> newItem() { return IPtr<IPolyxNotesItem>(new TPolyxNotesItem(1252, 1252)); }

TEST(PolyxNotesItem, FreshItemHasOneEmptyEntryAndModifiedIsCreated)
{
    const auto item = newItem();
    ASSERT_EQ(item->GetPrevCount(), 1);
    EXPECT_TRUE(item->GetPrevOrigText(0).isEmpty());
    EXPECT_TRUE(item->GetPrevXlatText(0).isEmpty());
    EXPECT_EQ(item->GetStatus(), rsUnTranslated);
    // Times are day numbers, so a value above 40000 shows that creation stamped the current time
    // and did not leave zero.
    EXPECT_GT(item->GetCreated(), 40000.0);
    // Until SetModified is called, the modified time reads as the created one.
    EXPECT_EQ(item->GetModified(), item->GetCreated());
    item->SetModified(45000.5);
    EXPECT_EQ(item->GetModified(), 45000.5);
    // With one entry only index 0 is valid; reading past the end and writing before the start both
    // raise.
    EXPECT_THROW(item->GetPrevOrigText(1), EListError);
    EXPECT_THROW(item->SetPrevTagName(-1, QStringLiteral("x")), EListError);
}

TEST(PolyxNotesItem, ResNameFallsBackToId)
{
    const auto item = newItem();
    item->SetID(QStringLiteral("Form1.Caption"));
    // While no resource name is set, the getter answers with the ID.
    EXPECT_EQ(item->GetResName(), QStringLiteral("Form1.Caption"));
    item->SetResName(QStringLiteral("R"));
    EXPECT_EQ(item->GetResName(), QStringLiteral("R"));
}

TEST(PolyxNotesItem, MoveCurrentToHistoryFillsThenInserts)
{
    const auto item = newItem();
    item->SetOrigText(QStringLiteral("a"));
    item->SetXlatText(QStringLiteral("b"));
    item->MoveCurrentToHistory(QStringLiteral("t1"));
    // The first move fills the blank entry, so the count stays at 1.
    ASSERT_EQ(item->GetPrevCount(), 1);
    EXPECT_EQ(item->GetPrevOrigText(0), QStringLiteral("a"));
    EXPECT_EQ(item->GetPrevXlatText(0), QStringLiteral("b"));
    EXPECT_EQ(item->GetPrevTagName(0), QStringLiteral("t1"));
    EXPECT_GT(item->GetPrevModified(0), 40000.0);
    item->SetOrigText(QStringLiteral("c"));
    item->MoveCurrentToHistory(QStringLiteral("t2"));
    // Entry 0 is now in use, so the second move inserts in front of it: "c" takes index 0 and "a"
    // shifts to 1.
    ASSERT_EQ(item->GetPrevCount(), 2);
    EXPECT_EQ(item->GetPrevOrigText(0), QStringLiteral("c"));
    EXPECT_EQ(item->GetPrevOrigText(1), QStringLiteral("a"));
    item->DelPrev(0);
    EXPECT_EQ(item->GetPrevOrigText(0), QStringLiteral("a"));
}

TEST(PolyxNotesItem, AssignKeepsHistoryOrderAndTimes)
{
    const auto src = newItem();
    src->SetID(QStringLiteral("id"));
    src->SetResName(QStringLiteral("res"));
    src->SetOrigText(QStringLiteral("o"));
    src->SetXlatText(QStringLiteral("x"));
    src->SetCreated(44000.25);
    src->SetStatus(rsHold);
    src->SetComment(QStringLiteral("c"));
    // The history is built oldest first. "o3" goes into the blank entry without a tag name, then
    // each AddPrev puts its entry at index 0, where the next line replaces its time. The order
    // ends as o1, o2, o3 with times 1, 2, 3.
    src->SetPrevOrigText(0, QStringLiteral("o3"));
    src->SetPrevModified(0, 3.0);
    src->AddPrev(QStringLiteral("o2"), QStringLiteral("x2"), QStringLiteral("t2"));
    src->SetPrevModified(0, 2.0);
    src->AddPrev(QStringLiteral("o1"), QStringLiteral("x1"), QStringLiteral("t1"));
    src->SetPrevModified(0, 1.0);

    const auto dst = newItem();
    // An entry already in the target shows that Assign replaces the history: the count below is 3,
    // with no "old" left.
    dst->AddPrev(QStringLiteral("old"), QStringLiteral("old"), QString());
    dst->Assign(src);
    EXPECT_EQ(dst->GetID(), QStringLiteral("id"));
    EXPECT_EQ(dst->GetResName(), QStringLiteral("id")) << "the resource name is not copied";
    EXPECT_EQ(dst->GetOrigText(), QStringLiteral("o"));
    EXPECT_EQ(dst->GetXlatText(), QStringLiteral("x"));
    EXPECT_EQ(dst->GetCreated(), 44000.25);
    // The source's modified time was never set, so its created time is what reads back.
    EXPECT_EQ(dst->GetModified(), 44000.25);
    EXPECT_EQ(dst->GetStatus(), rsHold);
    EXPECT_EQ(dst->GetComment(), QStringLiteral("c"));
    ASSERT_EQ(dst->GetPrevCount(), 3);
    const char* origs[] = {"o1", "o2", "o3"};
    const char* tags[] = {"t1", "t2", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dst->GetPrevOrigText(i), QString::fromLatin1(origs[i])) << i;
        EXPECT_EQ(dst->GetPrevTagName(i), QString::fromLatin1(tags[i])) << i;
        EXPECT_EQ(dst->GetPrevModified(i), double(i + 1)) << i;
    }
}

TEST(PolyxNotesItem, CodePageAccessors)
{
    // The first code page serves the original text and the second the translation. The bytes CF F0
    // E8 below are Cyrillic in 1251 but would be accented Latin letters in 1252.
    const IPtr<IPolyxNotesItem> item(new TPolyxNotesItem(1252, 1251));
    item->SetOrigText(QStringLiteral("caf\u00e9"));
    EXPECT_EQ(item->GetOrigTextCP(), QByteArray("caf\xe9"));
    item->SetXlatTextCP(QByteArray("\xcf\xf0\xe8"));
    EXPECT_EQ(item->GetXlatText(), QStringLiteral("\u041f\u0440\u0438"));
}

TEST(PolyxOldText, Escaping)
{
    // A line break becomes 0x01 0x02 whether it was CR LF or a lone LF, so a lone LF comes back as
    // CR LF. A 0x04 inside a text becomes 0x03, as it would otherwise end the field, and a lone CR
    // passes unchanged. The literals are split before "b" because it is a hex digit and would be
    // taken into the escape.
    struct Case {
        QString raw, escaped, back;
    } cases[] = {
        {QStringLiteral("a\r\nb"),
         QStringLiteral("a\x01\x02"
                        "b"),
         QStringLiteral("a\r\nb")},
        {QStringLiteral("a\nb"),
         QStringLiteral("a\x01\x02"
                        "b"),
         QStringLiteral("a\r\nb")},
        {QStringLiteral("a\x04"
                        "b"),
         QStringLiteral("a\x03"
                        "b"),
         QStringLiteral("a\x04"
                        "b")},
        {QStringLiteral("a\rb"), QStringLiteral("a\rb"), QStringLiteral("a\rb")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToPolyx(c.raw), c.escaped) << c.raw.toStdString();
        EXPECT_EQ(PolyxToStr(c.escaped), c.back) << c.raw.toStdString();
    }
    // The key starts with 0x04, so it matches only at the start of a field that follows another;
    // the value runs to the next 0x04. A missing key gives an empty string.
    EXPECT_EQ(GetOldNotesValue(QStringLiteral("ID:x\x04\x04Orig:y\x04"), QStringLiteral("\x04Orig:")),
              QStringLiteral("y"));
    EXPECT_EQ(GetOldNotesValue(QStringLiteral("ID:x\x04"), QStringLiteral("\x04Orig:")), QString());
}

TEST(PolyxNotesItem, TextFormRoundTrip)
{
    const auto item = newItem();
    item->SetID(QStringLiteral("S1"));
    item->SetOrigText(QStringLiteral("line1\r\nline2"));
    item->SetXlatText(QStringLiteral("x\x04y"));
    item->SetStatus(rsTranslated);
    item->SetCreated(44000.5);
    item->SetComment(QStringLiteral("note"));
    // Fills the blank entry, so the text also has history to carry.
    item->MoveCurrentToHistory(QStringLiteral("tag"));
    const QByteArray text = item->GetText(1252, 1252, true);
    EXPECT_TRUE(text.startsWith("ID:S1\x04\x04Orig:line1\x01\x02line2\x04\x04Status:1\x04\x04"
                                "Curr:x\x03y\x04"));
    EXPECT_TRUE(text.endsWith("\x04\x04"
                              "Comment:note\x04"));

    const auto back = newItem();
    back->SetText(0, 0, text);
    EXPECT_EQ(back->GetID(), QStringLiteral("S1"));
    EXPECT_EQ(back->GetOrigText(), item->GetOrigText());
    EXPECT_EQ(back->GetXlatText(), item->GetXlatText());
    EXPECT_EQ(back->GetStatus(), rsTranslated);
    EXPECT_EQ(back->GetCreated(), 44000.5);
    EXPECT_EQ(back->GetComment(), QStringLiteral("note"));
    EXPECT_EQ(back->GetPrevOrigText(0), item->GetOrigText());
    EXPECT_EQ(back->GetPrevXlatText(0), item->GetXlatText());

    // Without the translation the "Curr:" field is absent and reads empty.
    const auto noXlat = newItem();
    noXlat->SetText(0, 0, item->GetText(1252, 1252, false));
    EXPECT_TRUE(noXlat->GetXlatText().isEmpty());

    // A malformed status is the platform's conversion error; a number
    // outside 0..7 reads as untranslated.
    QByteArray bad = text;
    // The same buffer is altered twice: 1 becomes "x" here, and the later replace looks for that
    // "x" to put 9 in its place.
    bad.replace("Status:1", "Status:x");
    EXPECT_THROW(newItem()->SetText(0, 0, bad), EConvertError);
    bad.replace("Status:x", "Status:9");
    const auto nine = newItem();
    nine->SetText(0, 0, bad);
    EXPECT_EQ(nine->GetStatus(), rsUnTranslated);
}

TEST(PolyxNotesStats, HeaderTextRoundTrip)
{
    const IPtr<IPolyxNotesStats> s(new TPolyxNotesStats);
    s->SetVersion(QStringLiteral("5.0"));
    // Half and quarter days are exact in binary, so the times can be compared for equality after
    // the trip through text.
    s->SetSelfDateTime(44000.5);
    s->SetOrigDateTime(44001.25);
    s->SetXlatDateTime(0);
    s->SetTranslated(3);
    s->SetUnTranslated(4);
    s->SetOrigLCID(0x409);
    // The top bit is set, so this value survives only if it is written and read as unsigned 32
    // bits.
    s->SetXlatLCID(0x80000407u);
    s->SetOrigFileName(QStringLiteral("C:\\My Files\\a b.rc"));
    const QByteArray text = s->GetText();
    // The fields have no names, so their order is the format. The file name is quoted because it
    // may contain blanks, its backslashes stay single, and a blank follows the closing quote.
    EXPECT_EQ(text, QByteArray("Polyx: 5.0 44000.5 44001.25 0 3 4 $00000409 $80000407 \"C:\\My Files\\a b.rc\" "));

    const IPtr<IPolyxNotesStats> back(new TPolyxNotesStats);
    // The header is found inside a comment, and what follows it, including the next line, is
    // ignored.
    back->SetText("/*" + text + "*/\r\nnext line");
    const TFileStats a = s->GetFileStats();
    const TFileStats b = back->GetFileStats();
    EXPECT_EQ(b.Version, a.Version);
    EXPECT_EQ(b.SelfDateTime, a.SelfDateTime);
    EXPECT_EQ(b.OrigDateTime, a.OrigDateTime);
    EXPECT_EQ(b.Translated, 3);
    EXPECT_EQ(b.UnTranslated, 4);
    EXPECT_EQ(b.OrigLCID, 0x409u);
    EXPECT_EQ(b.XlatLCID, 0x80000407u);
    EXPECT_EQ(b.OrigFileName, a.OrigFileName);

    // A malformed line raises and changes nothing.
    for (const char* bad : {"Polyx: 5.0 x 1 1 1 1 $1 $1 \"a\"", "Polyx: 5.0 1 1 1 1 1 $1", "Polyx:"}) {
        // The first line fails at the date "x", the second ends before the second language id, and
        // the third has no fields at all. The second carries a valid translated count of 1, yet
        // the count stays 3, so nothing is stored before the whole line has been read.
        EXPECT_THROW(back->SetText(bad), EConvertError) << bad;
        EXPECT_EQ(back->GetOrigFileName(), a.OrigFileName) << bad;
        EXPECT_EQ(back->GetTranslated(), 3) << bad;
    }
}

TEST(PolyxNotesItems, ListOperations)
{
    const IPtr<IPolyxNotesItems> list(new TPolyxNotesItems);
    const auto a = newItem();
    const auto b = newItem();
    a->SetID(QStringLiteral("a"));
    b->SetID(QStringLiteral("b"));
    EXPECT_EQ(list->Add(IPtr<IInterface>(a)), 0);
    EXPECT_EQ(list->Add(IPtr<IInterface>(b)), 1);
    EXPECT_EQ(list->GetI(1)->GetID(), QStringLiteral("b"));
    EXPECT_EQ(list->IndexOf(IPtr<IInterface>(b)), 1);
    list->Exchange(0, 1);
    EXPECT_EQ(list->GetI(0)->GetID(), QStringLiteral("b"));
    // After the exchange the list is b, a; this overwrites b, so both places hold a. Remove then
    // takes out the first match only, returns its index 0 and leaves one item.
    list->PutI(0, a);
    EXPECT_EQ(list->GetI(0)->GetID(), QStringLiteral("a"));
    EXPECT_EQ(list->Remove(IPtr<IInterface>(a)), 0);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_THROW(list->Get(1), EListError);
    // With one item left, index 3 lies beyond the end, and Insert raises instead of filling the
    // gap.
    EXPECT_THROW(list->Insert(3, IPtr<IInterface>(a)), EListError);
    list->Lock();
    list->Unlock();
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    // On an empty list First gives a null pointer, where Get with a bad index raises.
    EXPECT_FALSE(list->First());
}

} // namespace
