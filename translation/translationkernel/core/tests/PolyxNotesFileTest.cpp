// The notes-file base: the format chosen by the first bytes, the header-only
// open that keeps the previous state on failure, the items on first access,
// the XLIFF save with its rules, and xmllint reading what it writes.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxNotes.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <kxtest/QtPrinters.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Makes the abstract base concrete with fixed answers for extension and type. The using line makes
// SaveOldNotes public here, so a test can produce the old text form directly.
class TTestNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
    using TPolyxCustomNotesFile::SaveOldNotes;
};

// The tests create their notes files through this function, which is what makes the later
// static_cast from the interface to TTestNotesFile valid.
IPtr<IPolyxNotesFile> newFile() { return IPtr<IPolyxNotesFile>(new TTestNotesFile); }

class NotesFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Returns void because ASSERT_TRUE leaves a function with a bare return. A failed open
    // therefore ends this helper but not the calling test, which goes on with the failure
    // recorded.
    void write(const QString& name, const QByteArray& data) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened gives an empty array, so to the caller a missing file and an
    // empty one look the same.
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A file with two items: one with a translation, note and history, one
    // whose translation equals its original.
    IPtr<IPolyxNotesFile> sample()
    {
        auto f = newFile();
        const auto stats = f->GetStats();
        // 0x409 is en-US and 0x40C is fr-FR. Saving needs a known language here, as
        // FailedSaveLeavesTheFileWhole shows with a bad target LCID.
        stats->SetOrigLCID(0x409);
        stats->SetXlatLCID(0x40C);
        stats->SetOrigFileName(QStringLiteral("src\\unit1.rc"));
        stats->SetVersion(QStringLiteral("9.0"));
        auto a = f->CreateNotesItem();
        a->SetID(QStringLiteral("S1"));
        a->SetOrigText(QStringLiteral("Hello <world> & \"you\""));
        a->SetXlatText(QStringLiteral("Bonjour\r\nmonde"));
        a->SetStatus(rsTranslated);
        a->SetComment(QStringLiteral("greeting"));
        // The fractions .5, .25 and .75 used for times here have exact binary forms, so the values
        // read back can be compared with EXPECT_EQ and no tolerance.
        a->SetCreated(44000.5);
        // Index 0 is written while the history is still empty, which creates the entry. H0/B0 at
        // 43000.25 becomes the oldest entry as later ones are added.
        a->SetPrevOrigText(0, QStringLiteral("H0"));
        a->SetPrevXlatText(0, QStringLiteral("B0"));
        a->SetPrevModified(0, 43000.25);
        // AddPrev puts the new entry at index 0 and shifts the older ones back. The
        // SetPrevModified(0, ...) after it therefore dates the entry just added; called before
        // AddPrev, it would overwrite the date of the previous one.
        a->AddPrev(QStringLiteral("H0"), QStringLiteral("B1"), QStringLiteral("tag1"));
        a->SetPrevModified(0, 43100.5);
        // The empty translation is the point of this entry: the save leaves it out, so three of
        // the four history entries reach the file.
        a->AddPrev(QStringLiteral("H2"), QString(), QStringLiteral("skipped"));
        a->AddPrev(QStringLiteral("H3"), QStringLiteral("B3"), QString());
        a->SetPrevModified(0, 43200.75);
        f->GetItems()->Add(IPtr<IInterface>(a));
        auto b = f->CreateNotesItem();
        b->SetID(QStringLiteral("S2"));
        b->SetResName(QStringLiteral("IDS_TWO"));
        b->SetOrigText(QStringLiteral("Same"));
        b->SetXlatText(QStringLiteral("Same"));
        b->SetStatus(rsHold);
        b->SetCreated(44001);
        f->GetItems()->Add(IPtr<IInterface>(b));
        return f;
    }
    // GoogleTest builds a new fixture for every test, so each test starts with an empty directory,
    // and the files go away with the object.
    QTemporaryDir dir_;
};

// Saves the sample, reads it into a second object and compares field by field. The reader shares
// nothing with the writer but the file, so a value that was merely kept in memory cannot pass.
TEST_F(NotesFileTest, SaveAndOpenRoundTrip)
{
    auto f = sample();
    f->SaveAs(path(QStringLiteral("a.xlf")));
    EXPECT_EQ(f->GetFileName(), path(QStringLiteral("a.xlf")));
    const QByteArray text = read(QStringLiteral("a.xlf"));
    EXPECT_TRUE(text.startsWith(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\""))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("tool=\"QDK v10.0\"")) << text.toStdString();
    // Counts the bare start tag. One is S1's own translation and three are the history
    // translations B0, B1 and B3; S2 adds none because its translation equals its original.
    EXPECT_EQ(text.count("<target>"), 1 + 3) << "S2 has no target; three alt-trans targets (one entry is skipped)";

    auto g = newFile();
    g->Open(path(QStringLiteral("a.xlf")));
    const auto s = g->GetStats();
    EXPECT_EQ(s->GetVersion(), QStringLiteral("9.0"));
    EXPECT_EQ(s->GetOrigLCID(), 0x409u);
    EXPECT_EQ(s->GetXlatLCID(), 0x40Cu);
    EXPECT_EQ(s->GetOrigFileName(), QStringLiteral("src\\unit1.rc"));
    EXPECT_EQ(s->GetTranslated(), 1);
    EXPECT_EQ(s->GetUnTranslated(), 1);
    // The time has been through text in the file, so both sides are compared in text form rather
    // than as doubles, where digits lost in the conversion would count as a difference.
    EXPECT_EQ(PolyxFloatToStr(s->GetSelfDateTime()), PolyxFloatToStr(f->GetStats()->GetSelfDateTime()));
    // The statistics checked above come from the header that Open reads; the units are parsed at
    // this call.
    const auto items = g->GetItems();
    ASSERT_EQ(items->GetCount(), 2);
    const auto a = items->GetI(0);
    EXPECT_EQ(a->GetID(), QStringLiteral("S1"));
    EXPECT_EQ(a->GetOrigText(), QStringLiteral("Hello <world> & \"you\""));
    EXPECT_EQ(a->GetXlatText(), QStringLiteral("Bonjour\r\nmonde"));
    EXPECT_EQ(a->GetStatus(), rsTranslated);
    EXPECT_EQ(a->GetComment(), QStringLiteral("greeting"));
    EXPECT_EQ(a->GetCreated(), 44000.5);
    // The entry with an empty translation is not saved; the newest stands first.
    ASSERT_EQ(a->GetPrevCount(), 3);
    // Expected history, newest first. Rows 1 and 2 share the original H0 and differ in
    // translation, tag and time, which also shows that entries with equal originals are not
    // merged.
    const char* origs[] = {"H3", "H0", "H0"};
    const char* xlats[] = {"B3", "B1", "B0"};
    const char* tags[] = {"", "tag1", ""};
    const double times[] = {43200.75, 43100.5, 43000.25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->GetPrevOrigText(i), QString::fromLatin1(origs[i])) << i;
        EXPECT_EQ(a->GetPrevXlatText(i), QString::fromLatin1(xlats[i])) << i;
        EXPECT_EQ(a->GetPrevTagName(i), QString::fromLatin1(tags[i])) << i;
        EXPECT_EQ(a->GetPrevModified(i), times[i]) << i;
    }
    const auto b = items->GetI(1);
    EXPECT_EQ(b->GetResName(), QStringLiteral("IDS_TWO"));
    // The file has no target for S2, so the reader must fall back to the source text; an empty
    // translation here would mean that the rule for leaving out equal targets loses data.
    EXPECT_EQ(b->GetXlatText(), QStringLiteral("Same"));
    EXPECT_EQ(b->GetStatus(), rsHold);
    EXPECT_TRUE(b->GetComment().isEmpty());
}

TEST_F(NotesFileTest, VersionRules)
{
    struct Case {
        const char* asked;
        const char* stored;
    } cases[] = {{"5.0", "9.0"}, {"5", "9.0"}, {"7.1", "7.1"}, {"9.0", "9.0"}};
    for (const Case& c : cases) {
        auto f = sample();
        f->SaveAsNewVersion(path(QStringLiteral("v.xlf")), QString::fromLatin1(c.asked));
        auto g = newFile();
        g->Open(path(QStringLiteral("v.xlf")));
        EXPECT_EQ(g->GetStats()->GetVersion(), QString::fromLatin1(c.stored)) << c.asked;
    }
    // The version text is converted to a number on the way, so one that is not numeric raises
    // EConvertError instead of reaching the header.
    EXPECT_THROW(sample()->SaveAsNewVersion(path(QStringLiteral("w.xlf")), QStringLiteral("x.1")), EConvertError);
}

// Units are matched by id when saving. The list S1, S2, S1 yields two units: the second S1 writes
// over the first one's unit and keeps its place at the front.
TEST_F(NotesFileTest, SameIdSharesOneUnitAndDeletedItemsStayDeleted)
{
    auto f = sample();
    auto dup = f->CreateNotesItem();
    dup->SetID(QStringLiteral("S1"));
    dup->SetOrigText(QStringLiteral("later"));
    f->GetItems()->Add(IPtr<IInterface>(dup));
    f->SaveAs(path(QStringLiteral("d.xlf")));
    // The closing tags read "</trans-unit", so this pattern counts units once.
    EXPECT_EQ(read(QStringLiteral("d.xlf")).count("<trans-unit"), 2);

    auto g = newFile();
    g->Open(path(QStringLiteral("d.xlf")));
    ASSERT_EQ(g->GetItems()->GetCount(), 2);
    EXPECT_EQ(g->GetItems()->GetI(0)->GetOrigText(), QStringLiteral("later"));
    // An item removed before the save does not come back.
    g->GetItems()->Delete(1);
    g->GetItems()->GetI(0)->SetComment(QString());
    g->Save();
    auto h = newFile();
    h->Open(path(QStringLiteral("d.xlf")));
    ASSERT_EQ(h->GetItems()->GetCount(), 1);
    EXPECT_EQ(h->GetItems()->GetI(0)->GetID(), QStringLiteral("S1"));
    EXPECT_FALSE(read(QStringLiteral("d.xlf")).contains("<note")) << "an empty comment removes the note";
}

// Opens a series of bad files with one object that already holds a document. Each attempt must
// raise the expected message and leave name, items and statistics as they were, so a new header
// may replace the old state no sooner than it has been read in full.
TEST_F(NotesFileTest, FailedOpenKeepsThePreviousState)
{
    // The smallest text that opens. Its counts 4 and 5 deliberately disagree with the empty body,
    // which lets the end of the test tell that the statistics are read from the header and not
    // counted from units.
    const QByteArray good =
        "<?xml version=\"1.0\"?><xliff version=\"1.0\"><file original=\"o\" source-language=\"en-US\" "
        "target-language=\"fr-FR\"><header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Version\">9.0</prop>"
        "<prop prop-type=\"SelfDateTime\">1</prop><prop prop-type=\"OrigDateTime\">2</prop>"
        "<prop prop-type=\"XlatDateTime\">3</prop><prop prop-type=\"Translated\">4</prop>"
        "<prop prop-type=\"UnTranslated\">5</prop></prop-group></header><body/></file></xliff>";
    // The message is matched as a prefix, since some messages go on with a file name. Most cases
    // edit a copy of the good text, because QByteArray::replace works in place. Cutting 20 bytes
    // leaves the header group complete but the XML unfinished, ending in "<b". In the entity case
    // mid(21) drops the 21-byte XML declaration so that a new one with a DOCTYPE can precede the
    // rest; XML forbids an external entity reference in an attribute value.
    struct Case {
        const char* name;
        QByteArray data;
        QString message;
    } cases[] = {
        {"cut", good.left(good.size() - 20), QStringLiteral("Header is either missing or incorrect: ")},
        {"short", "<x/>", QStringLiteral("Stream read error")},
        {"nofile", "<xliff version=\"1.0\"/>", QStringLiteral("Header is either missing or incorrect: ")},
        {"nogroup", QByteArray(good).replace("PolyxHeaderProp", "Other"),
         QStringLiteral("Header is either missing or incorrect: ")},
        {"srclang", QByteArray(good).replace("\"en-US\"", "\"zz-QQ\""),
         QStringLiteral("Source language is either missing or incorrect: zz-QQ")},
        {"dstlang", QByteArray(good).replace("target-language=\"fr-FR\"", ""),
         QStringLiteral("Target language is either missing or incorrect: ")},
        {"count", QByteArray(good).replace(">4<", ">four<"), QStringLiteral("'four' is not a valid integer value")},
        {"entity",
         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE xliff [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>")
             + good.mid(21).replace("o\"", "&e;\""),
         QStringLiteral("Header is either missing or incorrect: ")},
    };
    auto f = sample();
    f->SaveAs(path(QStringLiteral("keep.xlf")));
    const QString keptName = f->GetFileName();
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".xlf");
        write(name, c.data);
        try {
            f->Open(path(name));
            ADD_FAILURE() << c.name << " opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(c.message)) << c.name << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(f->GetFileName(), keptName) << c.name;
        EXPECT_EQ(f->GetItems()->GetCount(), 2) << c.name;
        EXPECT_EQ(f->GetStats()->GetOrigLCID(), 0x409u) << c.name;
        // The saved sample counts one translated item and the bad headers derived from the good
        // text say 4, so a header applied halfway would show here. The source LCID could not
        // reveal it, being 0x409 on both sides in most cases.
        EXPECT_EQ(f->GetStats()->GetTranslated(), 1) << c.name;
    }
    // The kept document still saves what it held.
    f->Save();
    auto g = newFile();
    g->Open(keptName);
    EXPECT_EQ(g->GetItems()->GetCount(), 2);
    // The good text itself opens.
    write(QStringLiteral("good.xlf"), good);
    g->Open(path(QStringLiteral("good.xlf")));
    EXPECT_EQ(g->GetStats()->GetUnTranslated(), 5);
    EXPECT_EQ(g->GetItems()->GetCount(), 0);
}

// Open reads the header and GetItems reads the units. A unit error therefore appears at the first
// GetItems, and the load counts as done even when it failed: the next call returns the partial
// list without throwing.
TEST_F(NotesFileTest, ItemsLoadOnFirstAccessAndAFailureIsNotRetried)
{
    sample()->SaveAs(path(QStringLiteral("l.xlf")));
    QByteArray text = read(QStringLiteral("l.xlf"));
    // Second unit's status malformed; the first loads.
    const qsizetype second = text.indexOf("id=\"S2\"");
    // Both positions are asserted before use because indexOf gives -1 when nothing is found, and
    // the insertion below would then land in the wrong place.
    ASSERT_GT(second, 0);
    const qsizetype status = text.indexOf("<prop prop-type=\"Status\">", second);
    ASSERT_GT(status, 0);
    // The tag <prop prop-type="Status"> is 25 characters long, so the x lands in front of the
    // number and makes it unreadable as an integer.
    text.insert(status + 25, "x");
    write(QStringLiteral("l.xlf"), text);
    auto f = newFile();
    f->Open(path(QStringLiteral("l.xlf")));
    // The header read alone succeeds; the items fail on first access.
    EXPECT_THROW(f->GetItems(), EConvertError);
    const auto items = f->GetItems();
    EXPECT_EQ(items->GetCount(), 2) << "the item being read when the failure came stays in the list";
    EXPECT_EQ(items->GetI(0)->GetID(), QStringLiteral("S1"));

    // A missing source element.
    sample()->SaveAs(path(QStringLiteral("m.xlf")));
    text = read(QStringLiteral("m.xlf"));
    // Removes the source of S2 alone. The text occurs once in the file, as S2 has no target, and
    // the header stays intact so that Open still succeeds.
    text.replace("<source>Same</source>", "");
    write(QStringLiteral("m.xlf"), text);
    auto g = newFile();
    g->Open(path(QStringLiteral("m.xlf")));
    try {
        g->GetItems();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Source tag is either missing or incorrect"));
    }
}

// Loading repairs an alt-trans that lacks its source: the element is added to the document in
// memory as well as to the item, so a later save would write it.
TEST_F(NotesFileTest, AltTransWithoutSourceGetsOneInTheDocument)
{
    sample()->SaveAs(path(QStringLiteral("s.xlf")));
    QByteArray text = read(QStringLiteral("s.xlf"));
    ASSERT_TRUE(text.contains("<source>H3</source>"));
    text.replace("<source>H3</source>", "");
    write(QStringLiteral("s.xlf"), text);
    auto f = newFile();
    f->Open(path(QStringLiteral("s.xlf")));
    const auto a = f->GetItems()->GetI(0);
    ASSERT_EQ(a->GetPrevCount(), 3);
    // The newest entry, read last, takes the text of the entry read before it.
    EXPECT_EQ(a->GetPrevOrigText(0), QStringLiteral("H0"));
    auto* raw = dynamic_cast<TPolyxCustomNotesFile*>(f.get());
    ASSERT_NE(raw, nullptr);
    // The pattern requires source to be the first child directly after the start tag. The count of
    // 3 therefore covers both the presence and the position of the added element.
    EXPECT_EQ(raw->GetDocument().save().count("<alt-trans><source>"), 3);
}

// Reading collects units from both file elements in document order: A, B, A. Saving then puts them
// under the first file by id, so B moves over and the second A overwrites the first, leaving two.
TEST_F(NotesFileTest, UnitsOfFurtherFileElementsMoveIntoTheFirst)
{
    const QByteArray header = "<header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Version\">9.0</prop>"
                              "<prop prop-type=\"SelfDateTime\">1</prop><prop prop-type=\"OrigDateTime\">2</prop>"
                              "<prop prop-type=\"XlatDateTime\">3</prop><prop prop-type=\"Translated\">0</prop>"
                              "<prop prop-type=\"UnTranslated\">3</prop></prop-group></header>";
    // Ends with the ">" that closes the file start tag, so the header can be appended directly
    // behind it.
    const QByteArray langs = "source-language=\"en-US\" target-language=\"de-DE\">";
    write(QStringLiteral("t.xlf"), "<xliff version=\"1.0\"><file original=\"a\" " + langs + header
                                       + "<body><trans-unit id=\"A\"><source>a</source></trans-unit></body></file>"
                                         "<file original=\"b\" "
                                       + langs + header
                                       + "<body><trans-unit id=\"B\"><source>b</source></trans-unit>"
                                         "<trans-unit id=\"A\"><source>a2</source></trans-unit></body></file></xliff>");
    auto f = newFile();
    f->Open(path(QStringLiteral("t.xlf")));
    ASSERT_EQ(f->GetItems()->GetCount(), 3);
    f->Save();
    auto g = newFile();
    g->Open(path(QStringLiteral("t.xlf")));
    const auto items = g->GetItems();
    ASSERT_EQ(items->GetCount(), 2) << read(QStringLiteral("t.xlf")).toStdString();
    EXPECT_EQ(items->GetI(0)->GetID(), QStringLiteral("A"));
    EXPECT_EQ(items->GetI(0)->GetOrigText(), QStringLiteral("a2")) << "the later item of one id wins";
    EXPECT_EQ(items->GetI(1)->GetID(), QStringLiteral("B"));
}

// An LCID that names no language makes the save fail. The file on disk must keep its old bytes,
// and nothing written on the way may stay in the directory.
TEST_F(NotesFileTest, FailedSaveLeavesTheFileWhole)
{
    auto f = sample();
    f->SaveAs(path(QStringLiteral("f.xlf")));
    const QByteArray before = read(QStringLiteral("f.xlf"));
    f->GetStats()->SetXlatLCID(0x7FFFFFFF);
    try {
        f->Save();
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Target LCID is either missing or incorrect: $7FFFFFFF"));
    }
    EXPECT_EQ(read(QStringLiteral("f.xlf")), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

// The format is recognised by content and not by extension: the same .rcn name holds the old text
// first and XLIFF after the save. Saving converts the file in place and raises version 5.0 to 9.0.
TEST_F(NotesFileTest, OldTextFormOpensAndSavesAsXliff)
{
    auto src = sample();
    src->GetStats()->SetVersion(QStringLiteral("5.0"));
    // The blank in the name matters because the old header is a line of text with blanks in it;
    // the name must come back whole.
    src->GetStats()->SetOrigFileName(QStringLiteral("my unit.rc"));
    QByteArray old;
    {
        // The inner scope ends the buffer before the bytes are examined and written to a file.
        QBuffer b(&old);
        b.open(QIODevice::WriteOnly);
        static_cast<TTestNotesFile*>(src.get())->SaveOldNotes(b);
    }
    ASSERT_TRUE(old.startsWith("/*Polyx: 5.0 "));
    write(QStringLiteral("o.rcn"), old);
    EXPECT_TRUE(IsOldNotesFile(path(QStringLiteral("o.rcn")), "/*"));

    auto f = newFile();
    f->Open(path(QStringLiteral("o.rcn")));
    EXPECT_EQ(f->GetStats()->GetVersion(), QStringLiteral("5.0"));
    EXPECT_EQ(f->GetStats()->GetOrigFileName(), QStringLiteral("my unit.rc"));
    const auto items = f->GetItems();
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetI(0)->GetXlatText(), QStringLiteral("Bonjour\r\nmonde"));
    EXPECT_EQ(items->GetI(0)->GetPrevOrigText(0), QStringLiteral("H3"));
    EXPECT_EQ(items->GetI(1)->GetStatus(), rsHold);
    f->Save();
    EXPECT_TRUE(read(QStringLiteral("o.rcn")).startsWith("<?xml"));
    auto g = newFile();
    g->Open(path(QStringLiteral("o.rcn")));
    EXPECT_EQ(g->GetStats()->GetVersion(), QStringLiteral("9.0"));
    EXPECT_EQ(g->GetItems()->GetCount(), 2);

    // Only the header and the notice: no items.
    write(QStringLiteral("h.rcn"), old.left(old.indexOf("Wizard.*/\r\n") + 11));
    g->Open(path(QStringLiteral("h.rcn")));
    EXPECT_EQ(g->GetItems()->GetCount(), 0);
}

// XML 1.0 has no way to carry U+0001 or U+FFFF, not even as a character reference, so the save has
// to raise an error. The refused saves must leave both the file and the object usable, as the
// final save with a legal tab shows.
TEST_F(NotesFileTest, ATextXmlCannotCarryIsRefusedAndTheFileKept)
{
    auto f = sample();
    f->SaveAs(path(QStringLiteral("c.xlf")));
    const QByteArray before = read(QStringLiteral("c.xlf"));
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // "b" is one.
    for (const QString& bad : {QStringLiteral("a\x01"
                                              "b"),
                               QString(QChar(0xFFFF))}) {
        f->GetItems()->GetI(0)->SetComment(bad);
        EXPECT_THROW(f->Save(), Exception);
        EXPECT_EQ(read(QStringLiteral("c.xlf")), before);
    }
    f->GetItems()->GetI(0)->SetComment(QStringLiteral("tab\there"));
    f->Save();
    auto g = newFile();
    g->Open(path(QStringLiteral("c.xlf")));
    EXPECT_EQ(g->GetItems()->GetI(0)->GetComment(), QStringLiteral("tab\there"));
}

TEST_F(NotesFileTest, OldTextFormLosses)
{
    // What survives the old form and what it loses.
    struct Case {
        const char* what;
        QString orig, comment;
        QString origBack, commentBack;
    } cases[] = {
        {"line break in a text", QStringLiteral("a\r\nb"), QString(), QStringLiteral("a\r\nb"), QString()},
        {"lone CR in a text", QStringLiteral("a\rb"), QString(), QStringLiteral("ab"), QString()},
        {"line break in a comment", QStringLiteral("x"), QStringLiteral("c1\r\nc2"), QStringLiteral("x"),
         QStringLiteral("c1c2")},
        {"separator in a comment", QStringLiteral("x"),
         QStringLiteral("c1\x04"
                        "c2"),
         QStringLiteral("x"), QStringLiteral("c1")},
    };
    for (const Case& c : cases) {
        auto src = newFile();
        src->GetStats()->SetVersion(QStringLiteral("5.0"));
        src->GetStats()->SetOrigLCID(0x409);
        src->GetStats()->SetXlatLCID(0x40C);
        auto item = src->CreateNotesItem();
        item->SetID(QStringLiteral("I"));
        item->SetOrigText(c.orig);
        item->SetComment(c.comment);
        src->GetItems()->Add(IPtr<IInterface>(item));
        QByteArray old;
        {
            QBuffer b(&old);
            b.open(QIODevice::WriteOnly);
            static_cast<TTestNotesFile*>(src.get())->SaveOldNotes(b);
        }
        write(QStringLiteral("loss.rcn"), old);
        auto f = newFile();
        f->Open(path(QStringLiteral("loss.rcn")));
        ASSERT_EQ(f->GetItems()->GetCount(), 1) << c.what;
        EXPECT_EQ(f->GetItems()->GetI(0)->GetOrigText(), c.origBack) << c.what;
        EXPECT_EQ(f->GetItems()->GetI(0)->GetComment(), c.commentBack) << c.what;
    }
}

// Checks with an independent parser that formatted and unformatted output are both well formed,
// for a document saved twice and for one loaded and saved again.
TEST_F(NotesFileTest, XmllintAcceptsBothWritingModes)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint not on PATH";
    for (bool formatted : {true, false}) {
        // The writing mode is a global shared with other tests. It is put back before the first
        // ASSERT, which could otherwise leave the test with the changed value in place.
        const bool keep = PolyxNotesFormattedXML;
        PolyxNotesFormattedXML = formatted;
        auto f = sample();
        f->SaveAs(path(QStringLiteral("x.xlf")));
        // Saved twice from one document, and once more after a reload.
        f->Save();
        auto g = newFile();
        g->Open(path(QStringLiteral("x.xlf")));
        g->SaveAs(path(QStringLiteral("y.xlf")));
        PolyxNotesFormattedXML = keep;
        for (const char* name : {"x.xlf", "y.xlf"}) {
            QProcess p;
            // Without --valid this tests well-formedness and not conformance to the DTD; --nonet
            // keeps xmllint from fetching anything named in the DOCTYPE.
            p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path(QString::fromLatin1(name))});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << name << " " << p.readAllStandardError().toStdString();
        }
    }
}

} // namespace
