// The code writer base: its text (UTF-8, CR LF, the byte-order mark rule,
// the overflow file), the type names, and the renaming of every name that
// reaches the output.
#include "webserviceeditors/WSDLWriter.h"
#include "SchemaTestSupport.h"
#include "WriterTestSupport.h"
#include "rtl/FileUtils.h"
#include "webserviceeditors/WSDLImpWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using X = XMLItemInfo;
// Types added under this namespace stand for the schema's built-in ones. The tests give them the
// kind wtNotDefined, in contrast to user types under "urn:w".
const QString kWriterXs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// Each test gets an importer of its own, so the types, port types and options that one test adds
// are not seen by the next. Two things live outside the fixture: the feedback list, which SetUp
// empties, and Global_WSDLGenFlags, which several tests change.
class WSDLWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        importer_ = IPtr<IWSDLImporter>(new TWSDLImporter({}));
        importer_->SetDefName("Service");
        // The tests compare the whole feedback list or its size, so a line recorded by an earlier
        // test would make them fail.
        wstest::feedback().clear();
    }
    // GoogleTest calls TearDown before it destroys the fixture, so the importer and its type list
    // still exist when the types are cleaned up.
    void TearDown() override { CleanupTypes(importer_->GetWSDLTypes()); }
    // The handle returned is the type the importer lists, not a copy: names and kinds set later by
    // Init or MapTypes on the importer are read back through it.
    IPtr<IWSDLType> add(const QString& name, WSDLTypeKind kind, const QString& ns = "urn:w",
                        TXMLItemInfo info = {X::xtiGlobal})
    {
        IPtr<IWSDLType> t = importer_->GetWSDLTypes()->AddType(name, ns, info);
        t->SetDataKind(kind);
        return t;
    }
    // The member takes its owner's namespace. The order of the calls matters, because a name that
    // clashes is changed on the later member.
    static IPtr<IWSDLPart> member(const IPtr<IWSDLType>& owner, const QString& name)
    {
        IPtr<IWSDLPart> p(new TWSDLPart(name, owner->GetNamespace()));
        owner->AddMember(p);
        return p;
    }
    // Meant to be read after Init has handed out the names; the result keeps the order of the
    // parts.
    static QStringList langNames(const IWSDLPartArray& parts)
    {
        QStringList r;
        for (const auto& p : parts) r << p->GetLangName();
        return r;
    }
    IPtr<IWSDLImporter> importer_;
    wstest::DefaultOptions options_;
};

TEST_F(WSDLWriter, OutputNameAndText)
{
    // An empty name and a lone underscore both count as no name, so the output is named after the
    // definition name set in SetUp.
    for (const char* name : {"", "_"}) {
        wstest::TRecordingWriter w;
        w.Init(importer_, name);
        EXPECT_EQ(w.OutFile(), "Service") << name;
    }
    wstest::TRecordingWriter w;
    w.Init(importer_, "my-service.v2");
    EXPECT_EQ(w.OutFile(), "my_service_v2");
    // The empty write adds nothing. WriteFmt does not end its line, so the bare WriteLn does that
    // for "3-é". The é is the two bytes C3 A9 in the UTF-8 form and one character in the string
    // form.
    w.WriteStr("");
    w.WriteLn("unit %s;", {"X"});
    w.WriteFmt("%d-%s", {3, "é"});
    w.WriteLn();
    EXPECT_EQ(w.DataToUTF8String(), QByteArray("unit X;\r\n3-\xC3\xA9\r\n"));
    EXPECT_EQ(w.DataToString(), QString::fromUtf8("unit X;\r\n3-é\r\n"));
}

TEST_F(WSDLWriter, FileOutputWithByteOrderMarkOnlyWhenNeeded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This callback is what fills feedback(); without it the checks on "Writing: ..." would have
    // nothing to look at.
    importer_->SetOnWrite(wstest::recordFeedback);
    wstest::TRecordingWriter ascii;
    ascii.Init(importer_, "x");
    ascii.WriteLn("plain");
    ascii.WriteToFile(dir.filePath("a.pas"));
    QFile a(dir.filePath("a.pas"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("plain\r\n"));
    EXPECT_EQ(wstest::feedback(), QStringList({"Writing: " + dir.filePath("a.pas") + "\r\n"}));

    wstest::TRecordingWriter wide;
    wide.Init(importer_, "x");
    // The ï lies beyond ASCII, so this file must begin with the bytes EF BB BF, while the ASCII
    // file above starts directly with its text.
    wide.WriteLn("naïve");
    Global_WSDLGenFlags << WSDLGenFlags::wfQuietMode;
    wide.WriteToFile(dir.filePath("b.pas"));
    QFile b(dir.filePath("b.pas"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), QByteArray("\xEF\xBB\xBFna\xC3\xAFve\r\n"));
    // Still the one line from a.pas: in quiet mode b.pas was written without a report.
    EXPECT_EQ(wstest::feedback().size(), 1);

    // A folder that cannot be written: the error reaches the caller, no feedback.
    Global_WSDLGenFlags >> WSDLGenFlags::wfQuietMode;
    // Quiet mode is off again here, so a count that stays at 1 shows that a failed save reports
    // nothing, rather than that the report was muted.
    EXPECT_THROW(wide.WriteToFile(dir.filePath("missing/c.pas")), EFCreateError);
    EXPECT_EQ(wstest::feedback().size(), 1);
}

// A text taken out of its writer is saved on another thread as WriteToFile
// saves it, in memory or in the overflow file, while the writer, left empty,
// writes its next text; the report comes when the caller asks for it.
TEST_F(WSDLWriter, ATakenTextIsSavedApartWhileTheWriterGoesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    importer_->SetOnWrite(wstest::recordFeedback);
    for (const qint64 limit : {qint64(1) << 30, qint64(64)}) {
        SCOPED_TRACE(limit);
        wstest::TRecordingWriter w;
        w.Init(importer_, "x");
        w.SetMemoryLimit(limit);
        QByteArray expected = "\xEF\xBB\xBF";
        for (int i = 0; i < 20; ++i) {
            w.WriteLn(i == 3 ? "naïve %d" : "line %d", {i});
            expected += (i == 3 ? QByteArray("na\xC3\xAFve ") : QByteArray("line ")) + QByteArray::number(i) + "\r\n";
        }
        EXPECT_EQ(w.InOverflowFile(), limit == 64);
        // Asked for before TakeText, because afterwards the writer no longer has the overflow
        // file. In the round that stays in memory the name is empty and the check for the removed
        // file is passed over.
        const QString overflow = w.OverflowFileName();
        const QString fileName = dir.filePath(QStringLiteral("taken%1.pas").arg(limit));
        // Shared between the test and the lambda, so the text lives as long as the saving thread
        // needs it. After the join, the reset below lets go of it and the overflow file can be
        // looked for.
        auto text = std::make_shared<TWSDLWriter::TText>(w.TakeText());
        EXPECT_EQ(w.Size(), 0);
        EXPECT_FALSE(w.InOverflowFile());
        std::thread save([text, fileName] { text->SaveTo(fileName); });
        // Runs while the save may still be going on, which is the point of the test: the writer
        // must share nothing with the text taken out of it.
        w.WriteLn("next");
        save.join();
        EXPECT_EQ(w.DataToUTF8String(), QByteArray("next\r\n"));
        QFile saved(fileName);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), expected);
        // SaveTo makes no report of its own. ReportWritten is called here after the join, so the
        // feedback list is touched by the test's thread and not by the saving one.
        EXPECT_TRUE(wstest::feedback().isEmpty());
        w.ReportWritten(fileName);
        EXPECT_EQ(wstest::feedback(), QStringList({"Writing: " + fileName + "\r\n"}));
        // The overflow file goes with the taken text.
        text.reset();
        if (!overflow.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(overflow));
        }
        wstest::feedback().clear();
    }
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    w.WriteLn("plain");
    // A taken text fails in the same way as WriteToFile does when the folder does not exist:
    // EFCreateError reaches the caller.
    const TWSDLWriter::TText text = w.TakeText();
    EXPECT_THROW(text.SaveTo(dir.filePath("missing/c.pas")), EFCreateError);
}

TEST_F(WSDLWriter, TextMovesToAnExclusiveOverflowFile)
{
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    w.SetMemoryLimit(64);
    QByteArray expected;
    for (int i = 0; i < 20; ++i) {
        w.WriteLn("line %d", {i});
        expected += "line " + QByteArray::number(i) + "\r\n";
    }
    ASSERT_TRUE(w.InOverflowFile());
    const QString file = w.OverflowFileName();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("w$d1")) << file.toStdString();
    // The mask picks out the two read bits, so an empty result means that neither the group nor
    // others may read the overflow file.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // The text and its size cover everything written since the start, wherever it is held, so the
    // move to the file does not show to the caller.
    EXPECT_EQ(w.DataToUTF8String(), expected);
    EXPECT_EQ(w.Size(), expected.size());
    // Clear removes the overflow file and puts the writer back in memory, ready for a new text.
    w.Clear();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(w.InOverflowFile());
    w.WriteStr("again");
    EXPECT_EQ(w.DataToString(), "again");
}

// A text saved while it is written goes to the file block by block and
// comes out as a text held whole would (the byte-order mark first when
// needed, a piece larger than the blocks too); the target keeps its old
// content until the save ends, a save left unended or cleared leaves it and
// no temporary file; the text is saved under the name it was given only.
TEST_F(WSDLWriter, TextSavedWhileWrittenMatchesTheTextHeldWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Lists the folder afresh on each call. Hidden files are included so that a temporary file
    // with a leading dot is counted too.
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    // With wide, one ü is added late in the text; with taken, the save is ended through TakeText
    // and SaveTo instead of WriteToFile.
    struct Case {
        const char* name;
        bool wide;
        bool taken;
    };
    for (const Case& c :
         {Case{"ascii.pas", false, false}, Case{"wide.pas", true, false}, Case{"taken.pas", true, true}}) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(c.name);
        // The old content has to be there first, so that the checks below can tell an untouched
        // target from one written too early.
        ASSERT_TRUE(kx::writeFileAtomically(target, "old"));
        wstest::TRecordingWriter w;
        w.Init(importer_, "x");
        // Written before the save begins, and yet it must stand at the head of the saved file:
        // SaveWhileWriting takes over what the writer already holds.
        w.WriteLn("before");
        QByteArray expected = "before\r\n";
        w.SaveWhileWriting(target);
        for (int i = 0; expected.size() < (5 << 20); ++i) {
            const QString piece =
                QString(i % 97 + 1, QChar(u'a' + i % 26)) + (c.wide && i == 40000 ? QStringLiteral("ü") : QString());
            w.WriteLn(piece);
            expected += piece.toUtf8() + "\r\n";
            // The comma keeps both calls under the one condition, so the expected text grows by
            // the same 3 MB, without a line end.
            if (i == 1000) w.WriteStr(QString(3 << 20, u'z')), expected += QByteArray(3 << 20, 'z');
        }
        EXPECT_EQ(w.Size(), expected.size());
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of several
        // megabytes on a failure.
        EXPECT_TRUE(w.DataToUTF8String() == expected);
        // The target with its old content and the temporary file that takes the new text.
        EXPECT_EQ(files().size(), 2);
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        // The save is bound to the name given to SaveWhileWriting. The refusal does no harm to it:
        // the same text is saved under the right name just below.
        EXPECT_THROW(w.WriteToFile(dir.filePath("other.pas")), EFCreateError);
        if (c.taken) {
            const TWSDLWriter::TText text = w.TakeText();
            EXPECT_EQ(w.Size(), 0);
            text.SaveTo(target);
        } else {
            w.WriteToFile(target);
        }
        // Ending the save leaves the writer empty on both ways, through TakeText and through
        // WriteToFile.
        EXPECT_EQ(w.Size(), 0);
        QFile saved(target);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll() == (c.wide ? "\xEF\xBB\xBF" + expected : expected));
        EXPECT_EQ(files().size(), 1) << files().join(u' ').toStdString();
        // The counts of files above hold only if each case starts with an empty folder.
        QFile::remove(target);
    }
    const QString kept = dir.filePath("kept.pas");
    ASSERT_TRUE(kx::writeFileAtomically(kept, "old"));
    {
        wstest::TRecordingWriter w;
        w.Init(importer_, "x");
        w.SaveWhileWriting(kept);
        w.WriteLn(QString(3 << 20, u'k'));
        // One save at a time: a second name is refused while the first save is open. After Clear
        // the writer accepts a new one.
        EXPECT_THROW(w.SaveWhileWriting(dir.filePath("second.pas")), EFCreateError);
        w.Clear();
        EXPECT_EQ(files(), QStringList({"kept.pas"}));
        w.SaveWhileWriting(kept);
        // The writer goes out of scope with this save still open, so its destruction has to remove
        // the temporary file and leave the target alone.
        w.WriteLn("unended");
    }
    EXPECT_EQ(files(), QStringList({"kept.pas"}));
    QFile unchanged(kept);
    ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
    EXPECT_EQ(unchanged.readAll(), QByteArray("old"));
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    // A missing folder is noticed when the save begins, before any text has been written to it.
    EXPECT_THROW(w.SaveWhileWriting(dir.filePath("missing/c.pas")), EFCreateError);
}

// A text of several megabytes, grown piece by piece through both the ASCII
// and the UTF-8 path, comes out whole; after Clear the writer starts again
// from nothing although it keeps its room, and a copy taken before stays.
TEST_F(WSDLWriter, LargeTextGrowsWholeAndClearStartsAfresh)
{
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    QByteArray expected;
    // Lengths run from 1 to 97 and letters from a to z, so the same pair returns only after 97 x
    // 26 = 2522 lines and a lost or swapped stretch would show. The ü in every seventh line makes
    // the text change between the ASCII and the UTF-8 path all the way through.
    for (int i = 0; expected.size() < (9 << 20); ++i) {
        const QString piece =
            QString(i % 97 + 1, QChar(u'a' + i % 26)) + (i % 7 == 0 ? QStringLiteral("ü") : QString());
        w.WriteLn(piece);
        expected += piece.toUtf8() + "\r\n";
    }
    // Taken before Clear and compared again after the next text is written: reusing the kept room
    // must not reach into bytes already handed out.
    const QByteArray copy = w.DataToUTF8String();
    EXPECT_TRUE(copy == expected);
    EXPECT_EQ(w.Size(), expected.size());
    // Saved whole, in order, after the byte-order mark.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    w.WriteToFile(dir.filePath("large.pas"));
    QFile saved(dir.filePath("large.pas"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == "\xEF\xBB\xBF" + expected);
    w.Clear();
    EXPECT_EQ(w.Size(), 0);
    w.WriteLn("short");
    EXPECT_EQ(w.DataToUTF8String(), QByteArray("short\r\n"));
    EXPECT_TRUE(copy == expected);
    // The room kept from the large text takes a second large text again
    // (formatted lines too), and the overflow limit still counts the text,
    // not the room.
    w.Clear();
    QByteArray again;
    for (int i = 0; again.size() < (5 << 20); ++i) {
        // Gives "ab", six blanks, the bar and the number, 16 bytes with CR LF. The width 5 is a
        // minimum: from 100000 on the number takes six places, here and in the expected text.
        w.WriteLn("%-8s|%5d", {QStringLiteral("ab"), i});
        again += QStringLiteral("%1|%2\r\n").arg(QStringLiteral("ab"), -8).arg(i, 5).toUtf8();
    }
    EXPECT_TRUE(w.DataToUTF8String() == again);
    EXPECT_FALSE(w.InOverflowFile());
    w.Clear();
    // The room kept at this point is megabytes, far above 16, but the first line is 12 bytes of
    // text and stays in memory. The second makes 24 and moves the text to the file.
    w.SetMemoryLimit(16);
    w.WriteLn("0123456789");
    EXPECT_FALSE(w.InOverflowFile());
    w.WriteLn("0123456789");
    EXPECT_TRUE(w.InOverflowFile());
    EXPECT_EQ(w.DataToUTF8String(), QByteArray("0123456789\r\n0123456789\r\n"));
}

// Pieces appended straight (literals, texts, padding) give the text the
// formatted lines give: padded as Format pads (shorter, as wide, wider, on
// either side, more blanks than one run), a piece beyond ASCII in UTF-8 and
// the byte-order mark, across the blocks and on into the overflow file.
TEST_F(WSDLWriter, PiecesAppendedStraightMatchFormattedLines)
{
    // With right set, the blanks go before the text, as "%8s" does; without it they go after, as
    // "%-8s" does.
    struct Case {
        const char* text;
        int width;
        bool right;
    };
    // A text wider than its width is not cut, and an empty one gives blanks alone. The ü is one
    // character but two bytes, so padding counted in bytes would differ from padding counted in
    // characters.
    const Case cases[] = {{"ab", 8, false}, {"ab", 8, true},   {"abcdefgh", 8, false}, {"abcdefghij", 8, true},
                          {"", 3, false},   {"x", 150, false}, {"y", 130, true},       {"ü", 4, false}};
    // The 3000 lines come to 161100 bytes, so the second limit is passed partway through and the
    // first is not.
    for (const qint64 limit : {qint64(1) << 30, qint64(100000)}) {
        wstest::TRecordingWriter put, fmt;
        put.Init(importer_, "x");
        fmt.Init(importer_, "x");
        put.SetMemoryLimit(limit);
        for (int i = 0; i < 3000; ++i) {
            const Case& c = cases[i % std::size(cases)];
            const QString text = QString::fromUtf8(c.text);
            put.Put("  F", text, i % 2 ? "; " : ": ");
            put.PutPadded(text, c.width, c.right);
            put.Put(QLatin1StringView("|"));
            // The count runs from -1 to 3. Zero and negative counts must add nothing, which is why
            // the formatted side clamps its blanks with max.
            put.PutBlanks(i % 5 - 1);
            put.Put(";\r\n");
            // Builds the matching format, such as "%-8s" for blanks after the text or "%8s" for
            // blanks before it.
            const QString padded = QStringLiteral("%") + (c.right ? "" : "-") + QString::number(c.width) + "s";
            fmt.WriteLn("  F%s%s" + padded + "|%s;",
                        {text, i % 2 ? "; " : ": ", text, QString(std::max(0, i % 5 - 1), u' ')});
        }
        EXPECT_EQ(put.InOverflowFile(), limit < 1000000) << limit;
        EXPECT_TRUE(put.DataToUTF8String() == fmt.DataToUTF8String()) << limit;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        put.WriteToFile(dir.filePath("put.pas"));
        QFile saved(dir.filePath("put.pas"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_TRUE(saved.readAll() == "\xEF\xBB\xBF" + fmt.DataToUTF8String()) << limit;
    }
    // ASCII alone: no byte-order mark.
    wstest::TRecordingWriter ascii;
    ascii.Init(importer_, "x");
    // A literal and a string go into one call and are joined with nothing between them; "c" padded
    // to 3 on the left then gives "ab  c".
    ascii.Put("a", QStringLiteral("b"));
    ascii.PutPadded(u"c", 3, true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ascii.WriteToFile(dir.filePath("a.pas"));
    QFile a(dir.filePath("a.pas"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("ab  c"));
}

TEST_F(WSDLWriter, TypeNames)
{
    wstest::TRecordingWriter w;
    const IPtr<IWSDLType> str = add("string", WSDLTypeKind::wtNotDefined, kWriterXs);
    const IPtr<IWSDLType> old = add("int", WSDLTypeKind::wtNotDefined, "http://www.w3.org/1999/XMLSchema");
    const IPtr<IWSDLType> mine = add("Order", WSDLTypeKind::wtClass);
    const IPtr<IWSDLType> runtime = add("Thing", WSDLTypeKind::wtClass, "urn:Types");
    // Made directly and not added to the importer. A type without a name has nothing to look up,
    // so its data type falls back to Variant.
    IPtr<IWSDLType> nameless(new TWSDLType(QString(), "urn:w"));
    EXPECT_EQ(w.GetDataType(nameless), "Variant");
    EXPECT_EQ(w.GetDataType(str), "string");
    // The 1999 schema namespace is known as well as the 2001 one, so its int also becomes Integer.
    EXPECT_EQ(w.GetDataType(old), "Integer");
    EXPECT_EQ(w.GetDataType(mine), "Order");
    // The flag is read at the time of the lookup, so the same type gives WideString now and string
    // before. It is taken off again ahead of MapTypes.
    Global_WSDLGenFlags << WSDLGenFlags::wfMapStringsToWideStrings;
    EXPECT_EQ(w.GetDataType(str), "WideString");
    Global_WSDLGenFlags >> WSDLGenFlags::wfMapStringsToWideStrings;
    // MapTypes changes the types themselves: the built-in int gets its language name, and the
    // class in "urn:Types" loses its kind because its namespace names a runtime unit. Order, in
    // "urn:w", stays a class.
    w.MapTypes(importer_->GetTypes());
    EXPECT_EQ(old->GetLangName(), "Integer");
    EXPECT_EQ(runtime->GetDataKind(), WSDLTypeKind::wtNotDefined);
    EXPECT_EQ(mine->GetDataKind(), WSDLTypeKind::wtClass);
    // One underscore for each character that does not fit, not for each byte: the blank and the é
    // give two.
    EXPECT_EQ(w.ReplaceSpecialChar("a-b.c é"), "a_b_c__");
}

TEST_F(WSDLWriter, RuntimeTypesKnownByTheirNamespacesPath)
{
    // The path is compared decoded: a percent-encoded letter still names it;
    // the query and fragment are no part of it.
    const struct {
        const char* ns;
        bool runtime;
    } cases[] = {
        {"http://example.org/namespaces/Types", true},       {"http://example.org/namespaces/%54ypes", true},
        {"http://example.org/namespaces/Types?v=2#a", true}, {"urn:Types", true},
        {"http://example.org/namespaces/Typesx", false},     {"http://example.org/NameSpaces/Types", false},
        {"http://example.org/x?p=/namespaces/Types", false}, {"urn:w", false},
    };
    // All these types are called Thing, so a case and its type can be matched by position alone.
    // They start as classes, and the kind turning to wtNotDefined is the sign that the namespace
    // was recognised. Letter case counts, as NameSpaces shows, and the last path segment must
    // match whole, as Typesx shows.
    std::vector<IPtr<IWSDLType>> types;
    for (const auto& c : cases) types.push_back(add("Thing", WSDLTypeKind::wtClass, c.ns));
    wstest::TRecordingWriter w;
    w.MapTypes(importer_->GetTypes());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(types[i]->GetDataKind() == WSDLTypeKind::wtNotDefined, cases[i].runtime) << cases[i].ns;
}

TEST_F(WSDLWriter, TypeAndMemberNamesAreMadeUnique)
{
    // The namespaces keep these three apart in the schema but not in the output, so the second and
    // third take the numbers 2 and 3 in the order they were added.
    add("Item", WSDLTypeKind::wtClass, "urn:a");
    add("Item", WSDLTypeKind::wtClass, "urn:b");
    add("Item", WSDLTypeKind::wtClass, "urn:c");
    const IPtr<IWSDLType> cls = add("Holder", WSDLTypeKind::wtClass);
    // Two reserved words, a name starting with a digit and a repeated Value. FValue comes after
    // Value and takes an underscore; in Reverse below, the same two names in the other order both
    // stay as they are.
    for (const char* n : {"begin", "end", "Value", "FValue", "2nd", "Value"}) member(cls, n);
    const IPtr<IWSDLType> reverse = add("Reverse", WSDLTypeKind::wtClass);
    member(reverse, "FValue");
    member(reverse, "Value");
    const IPtr<IWSDLType> kw = add("end", WSDLTypeKind::wtClass);
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    QStringList types;
    for (const auto& t : importer_->GetTypes()) types << t->GetLangName();
    EXPECT_EQ(types, QStringList({"Item", "Item2", "Item3", "Holder", "Reverse", "end_"}));
    EXPECT_EQ(langNames(cls->GetMembers()), QStringList({"begin_x", "end_", "Value", "FValue_", "_2nd", "Value_"}));
    EXPECT_EQ(langNames(reverse->GetMembers()), QStringList({"FValue", "Value"}));
}

TEST_F(WSDLWriter, EnumerationMembersScopedOrNot)
{
    auto enumeration = [&](const QString& name) {
        const IPtr<IWSDLType> e = add(name, WSDLTypeKind::wtEnumeration);
        e->SetEnumValues({IPtr<IWSDLItem>(new TWSDLItem("none")), IPtr<IWSDLItem>(new TWSDLItem("begin"))});
        return e;
    };
    const IPtr<IWSDLType> a = enumeration("A"), b = enumeration("B");
    auto values = [](const IPtr<IWSDLType>& e) {
        QStringList r;
        for (const auto& v : e->GetEnumValues()) r << v->GetLangName();
        return r;
    };
    {
        // Here the scoped flag is still on: each enumeration is a scope of its own, so both may
        // have a member none. Reserved words are renamed all the same.
        wstest::TRecordingWriter w;
        w.Init(importer_, "x");
        EXPECT_EQ(values(a), QStringList({"none", "begin_x"}));
        EXPECT_EQ(values(b), QStringList({"none", "begin_x"}));
    }
    // The first Init stored its names in the items themselves. They are emptied so that the second
    // writer names them from the start.
    for (const auto& v : b->GetEnumValues()) v->SetLangName(QString());
    for (const auto& v : a->GetEnumValues()) v->SetLangName(QString());
    Global_WSDLGenFlags >> WSDLGenFlags::wfUseScopedEnumeration;
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    EXPECT_EQ(values(a), QStringList({"none", "begin_x"}));
    // Without scopes the members of A and B share one space. The reserved word is changed first
    // and then numbered, so begin becomes begin_x and then begin_x2.
    EXPECT_EQ(values(b), QStringList({"none2", "begin_x2"}));
}

TEST_F(WSDLWriter, OperationsAndParameters)
{
    // The importer's list holds the port type through the pointer wrapped here, so the raw pointer
    // stays usable for adding operations.
    auto* pt = new TWSDLPortType("IService", "urn:w");
    importer_->GetWSDLPortTypes()->AddPortType(IPtr<IWSDLPortType>(pt));
    const IPtr<IWSDLType> str = add("string", WSDLTypeKind::wtNotDefined, kWriterXs);
    auto op = [&](const QString& name, std::initializer_list<std::pair<const char*, PartType>> parts) {
        IPtr<IWSDLOperation> o(new TWSDLOperation(name));
        for (const auto& [n, k] : parts) {
            IPtr<IWSDLPart> p(new TWSDLPart(n, "urn:w"));
            p->SetPartKind(k);
            p->SetDataType(str);
            o->GetParts().push_back(p);
        }
        pt->GetOperations().push_back(o);
        return o;
    };
    // The third part repeats id and becomes id1, while ID is left alone and the return part keeps
    // its name. Operation names are matched without regard to case: Get, get and Get all count as
    // overloads of one another.
    const auto get1 =
        op("Get", {{"id", PartType::pIn}, {"ID", PartType::pIn}, {"id", PartType::pIn}, {"id", PartType::pReturn}});
    const auto get2 = op("get", {});
    const auto get3 = op("Get", {});
    const auto other = op("Other", {});
    // Has to be added before "end": that one is renamed to end_, finds the name in use and becomes
    // end_1.
    const auto taken = op("end_", {});
    const auto end = op("end", {});
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    EXPECT_TRUE(get1->IsOverloaded());
    EXPECT_TRUE(get2->IsOverloaded());
    EXPECT_TRUE(get3->IsOverloaded());
    EXPECT_FALSE(other->IsOverloaded());
    EXPECT_EQ(langNames(get1->GetParts()), QStringList({"id", "ID", "id1", "id"}));
    // A renamed operation whose new name was given out already takes a number.
    EXPECT_EQ(taken->GetLangName(), "end_");
    EXPECT_EQ(end->GetLangName(), "end_1");
}

TEST_F(WSDLWriter, IndexFlagsAndMacros)
{
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    IPtr<IWSDLPart> optional(new TWSDLPart("o", "urn:w"));
    optional->SetPartFlags({PartFlag::pfOptional});
    IPtr<IWSDLPart> nillable(new TWSDLPart("n", "urn:w"));
    nillable->SetPartFlags({PartFlag::pfNillable});
    IPtr<IWSDLPart> attr(new TWSDLPart("a", "urn:w"));
    attr->SetPartKind(PartType::pAttribute);
    IPtr<IWSDLPart> out(new TWSDLPart("r", "urn:w"));
    out->SetPartKind(PartType::pOut);
    // Optional parts and attributes need an index. A nillable part does not as long as the
    // importer has no literal use, and an out part does when the second argument asks for it.
    EXPECT_TRUE(w.HasIndexDecl(optional));
    EXPECT_FALSE(w.HasIndexDecl(nillable));
    EXPECT_TRUE(w.HasIndexDecl(attr));
    EXPECT_FALSE(w.HasIndexDecl(out));
    EXPECT_TRUE(w.HasIndexDecl(out, true));
    EXPECT_TRUE(w.GenSpecifiedSupport(optional));
    Global_WSDLGenFlags >> WSDLGenFlags::wfProcessOptionalNillable;
    EXPECT_FALSE(w.GenSpecifiedSupport(optional));
    TPartFlag flags;
    // Starts as false so that the true checked below must have been set by the call.
    bool isAttr = false;
    EXPECT_TRUE(w.HasIndexDecl(attr, &flags, false, &isAttr));
    EXPECT_TRUE(isAttr);

    // Four options go in and two macros come out: the document style has no macro, and the
    // nillable one waits for literal use.
    importer_->SetOptions({WSDLImporterOpts::woHasAttribute, WSDLImporterOpts::woHasNillableElem,
                           WSDLImporterOpts::woHasOptionalElem, WSDLImporterOpts::woHasDocStyle});
    TWSDLImporterOpts macros;
    EXPECT_TRUE(w.EmitIndexMacros(&macros, false));
    EXPECT_EQ(macros, TWSDLImporterOpts({WSDLImporterOpts::woHasAttribute, WSDLImporterOpts::woHasOptionalElem}));
    // With literal use the nillable flag counts too, and a part now does.
    EXPECT_TRUE(w.HasIndexDecl(nillable) == false);
    importer_->SetOptions(importer_->GetOptions() + TWSDLImporterOpts{WSDLImporterOpts::woHasLiteralUse});
    EXPECT_TRUE(w.HasIndexDecl(nillable));
    EXPECT_TRUE(w.EmitIndexMacros(&macros, false));
    EXPECT_EQ(macros, TWSDLImporterOpts({WSDLImporterOpts::woHasAttribute, WSDLImporterOpts::woHasOptionalElem,
                                         WSDLImporterOpts::woHasNillableElem}));
    // With no options set there is nothing to emit, so the answer is false even with the second
    // argument true.
    importer_->SetOptions({});
    EXPECT_FALSE(w.EmitIndexMacros(&macros, true));
}

TEST_F(WSDLWriter, PassOrderAndSelectiveMode)
{
    Global_WSDLGenFlags >> WSDLGenFlags::wfVerbose;
    // The enumerations are added on either side of the class to show that the order of writing is
    // not the order of adding: E1 and E2 come out as one run, then C, then the alias. The built-in
    // string has no declaration.
    add("E1", WSDLTypeKind::wtEnumeration);
    add("C", WSDLTypeKind::wtClass);
    const IPtr<IWSDLType> e2 = add("E2", WSDLTypeKind::wtEnumeration);
    add("A", WSDLTypeKind::wtAlias);
    add("string", WSDLTypeKind::wtNotDefined, kWriterXs);
    // Marked by hand, since the operations X and Y have no parts that could refer to these types.
    for (const auto& t : importer_->GetTypes()) t->SetIsUsed(true);
    auto* pt = new TWSDLPortType("P", "urn:w");
    importer_->GetWSDLPortTypes()->AddPortType(IPtr<IWSDLPortType>(pt));
    for (const char* name : {"X", "Y"}) pt->GetOperations().push_back(IPtr<IWSDLOperation>(new TWSDLOperation(name)));
    wstest::TRecordingWriter w;
    w.Init(importer_, "x");
    w.WriteIntf();
    // The same block is expected three times, twice ahead of "implementation" and once after it,
    // because the writer walks the port type once for each section it writes.
    const QString methods = "begin P\r\nmethod X\r\nmethod Y\r\nend P\r\n";
    EXPECT_EQ(w.DataToString().toStdString(),
              ("header\r\nclass C fwd\r\n\r\n"
               "enums {\r\nenum E1\r\nenum E2\r\n} enums\r\nclass C decl\r\nalias A\r\n"
               "\r\n"
               + methods + methods + "implementation\r\n" + methods + "class C decl\r\nregistrations\r\nfooter\r\n")
                  .toStdString());

    // Selective: only what is selected; a run of enumerations at the end
    // gets its prologue and no epilogue.
    Global_WSDLGenFlags << WSDLGenFlags::wfSelectiveCodeGen;
    // The two kinds of selection differ: a type is selected through the importer, an operation by
    // a flag on itself.
    importer_->SelectItem(IPtr<IWSDLItem>(e2.get()));
    pt->GetOperations()[1]->SetSelected(true);
    wstest::TRecordingWriter s;
    s.Init(importer_, "x");
    s.WriteIntf();
    // Header, footer and the begin and end lines of the port type are gone as well. The method
    // comes out twice, where the full run wrote each one three times.
    EXPECT_EQ(s.DataToString().toStdString(), "enums {\r\nenum E2\r\nmethod Y\r\nmethod Y\r\n");
    EXPECT_TRUE(s.WritingEnums());
}

TEST(WSDLWriterHelpers, SetToStrAndIdentifiers)
{
    const QStringList names{"first", "second", "third"};
    // Bit i stands for the i-th name: 0b11 takes the first two, 0b101 the first and third. The
    // last argument puts the brackets on, and with them an empty set is "[]".
    EXPECT_EQ(SetToStr(names, 0b11, true), "[first,second]");
    // The insertion form puts "<< " before each name and no comma between them.
    EXPECT_EQ(SetToStr(names, 0b11, SetToStrOpts{SetToStrOpt::stsInsertion}), "<< first<< second");
    EXPECT_EQ(SetToStr(names, 0b101, false), "first,third");
    EXPECT_EQ(SetToStr(names, 0, true), "[]");
    for (const auto& [text, valid] :
         {std::pair{"Abc_1", true}, {"_x", true}, {"1a", false}, {"", false}, {"a-b", false}, {"é", false}})
        EXPECT_EQ(IsValidIdent(QString::fromUtf8(text)), valid) << text;
}

} // namespace
