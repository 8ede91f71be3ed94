// Notes files and TMX repositories read in one scan give what reading them
// through the document gives: the same header, items, records, orders and
// document, for files with the shapes the scan must follow (CDATA, comments,
// nested elements, xml:space, several file elements, repeated languages).
#include "RepositoryLines.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <kxtest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <deque>

namespace scanreadtest {

class ScanNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
    // Reads one custom property, so every field group is handed over.
    void ReadCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item) override
    {
        // Puts the custom value where the item lines show it: resname r1 with Extra x1 becomes
        // r1|x1. A group without the property adds a dash, so a group that was never handed over
        // can be told from one that lacks the value.
        item->SetResName(item->GetResName() + QLatin1Char('|')
                         + ReadProp(group, QStringLiteral("Extra"), QStringLiteral("-")));
    }
};

// One whose hook is the base's: the scan keeps no field groups for it.
class PlainNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

// Items of a kind of its own; the seventh cannot be made.
class OwnItemsNotesFile : public PlainNotesFile {
public:
    // A type apart from the base's item, so a read has to go through CreateNotesItem to get it.
    class Item : public TPolyxNotesItem {
    public:
        using TPolyxNotesItem::TPolyxNotesItem;
    };
    IPtr<IPolyxNotesItem> CreateNotesItem() override
    {
        // The test is for equality, so just the seventh call fails and later ones work again. The
        // call readNotes makes to learn the current time counts as well.
        if (++made_ == 7) throw Exception(QStringLiteral("no seventh item"));
        return IPtr<IPolyxNotesItem>(new Item(0, 0));
    }

private:
    // Counts per file object; readNotes makes a new one for each read, so the failure comes at the
    // same call in both reads compared.
    int made_ = 0;
};

// The base's items, but the fifth cannot be made.
class FailingNotesFile : public PlainNotesFile {
public:
    // Fails earlier than the class above and otherwise gives the base's items, so a failure is
    // also tested without a new item type.
    IPtr<IPolyxNotesItem> CreateNotesItem() override
    {
        if (++made_ == 5) throw Exception(QStringLiteral("no fifth item"));
        return PlainNotesFile::CreateNotesItem();
    }

private:
    int made_ = 0;
};

// Seventeen significant digits tell any two doubles apart, so equal strings mean equal values and
// not merely close ones.
QString number(double x) { return QString::number(x, 'g', 17); }

// Everything a read gives, as lines; with `chunks` above 0 the file is
// read in chunks of at least that many bytes, and the lines end with what
// a save writes.
template <class NotesFile>
QStringList readNotes(const QString& file, bool scan, qsizetype chunks = -1)
{
    // Both settings outlive the call. They are set before the file is opened and put back at the
    // end, which is reached after a failure too because the exceptions are turned into lines.
    kx::xml::setScanEnabled(scan);
    // The default of -1 becomes 0 here, which reads the file in one. The sign matters just further
    // down, where it leaves the save out of the lines.
    PolyxSetNotesChunkSize(std::max<qsizetype>(chunks, 0));
    QStringList out;
    IPtr<NotesFile> notes(new NotesFile);
    try {
        notes->Open(file);
        const auto st = notes->GetStats();
        out << st->GetVersion() << number(st->GetSelfDateTime()) << QString::number(st->GetTranslated())
            << QString::number(st->GetOrigLCID()) << QString::number(st->GetXlatLCID()) << st->GetOrigFileName();
        // A failed load keeps the items made before the failure.
        IPtr<IPolyxNotesItems> items;
        try {
            items = notes->GetItems();
        } catch (const Exception& e) {
            out << QStringLiteral("items: ") + e.Message();
            // Asked for again after the failure, this gives the items that were made, so the
            // comparison covers the message as well as how far the read got.
            items = notes->GetItems();
        }
        // Items and history entries without a stored time are stamped
        // when they are made.
        const TDateTime now = notes->CreateNotesItem()->GetCreated();
        // The two reads happen at slightly different moments, so a time less than 1 away from now,
        // one day in TDateTime, is written as a word. Other times appear with their full value.
        for (int i = 0; i < items->GetCount(); ++i) {
            const auto it = items->GetI(i);
            out << it->GetID() << it->GetResName() << it->GetOrigText() << it->GetXlatText() << it->GetComment()
                << QString::number(static_cast<int>(it->GetStatus()))
                << (std::abs(it->GetCreated() - now) < 1 ? QStringLiteral("now") : number(it->GetCreated()));
            // History entries follow their item directly, so an entry attached to the wrong item
            // changes the lines.
            for (int k = 0; k < it->GetPrevCount(); ++k)
                out << it->GetPrevOrigText(k) << it->GetPrevXlatText(k) << it->GetPrevTagName(k)
                    << (std::abs(it->GetPrevModified(k) - now) < 1 ? QStringLiteral("now")
                                                                   : number(it->GetPrevModified(k)));
        }
        // Times stamped now are left out of what a save writes.
        static const QRegularExpression times(QStringLiteral("(\"(?:SelfDateTime|Created|Modified)\">)[^<]*<"));
        // Saving comes before the document is asked for below, so the save works from what the
        // read itself has left.
        if (chunks >= 0) {
            // Written without the tree where the file is plain: the shape
            // read counts as well.
            const QString saved = file + QStringLiteral(".saved");
            try {
                notes->SaveAs(saved);
                QFile f(saved);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                // The pattern empties these fields whatever they hold: "Created">45000.25< becomes
                // "Created"><. Stored times are therefore compared through the item lines above
                // and not through this text.
                out << QString::fromUtf8(f.readAll()).replace(times, QStringLiteral("\\1<"));
            } catch (const Exception& e) {
                // A save that fails is one more line to compare and does not stop the document
                // from being compared.
                out << QStringLiteral("save: ") + e.Message();
            }
        }
        out << QString::fromUtf8(notes->GetDocument().save()).replace(times, QStringLiteral("\\1<"));
    } catch (const Exception& e) {
        // A file that cannot be read must fail with the same message either way, so the error is
        // part of the result.
        out << QStringLiteral("error: ") + e.Message();
    }
    // Back to the scan and to reading in one, as the other tests in the process expect to find
    // them.
    kx::xml::setScanEnabled(true);
    PolyxSetNotesChunkSize(0);
    return out;
}

// The numbers are fixed text and do not follow the units in a body: Translated stays 1 however
// many there are.
const QByteArray kHeader =
    "<header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Version\">9.0</prop>"
    "<prop prop-type=\"SelfDateTime\">45000.5</prop><prop prop-type=\"OrigDateTime\">45000.25</prop>"
    "<prop prop-type=\"XlatDateTime\">45000.75</prop><prop prop-type=\"Translated\">1</prop>"
    "<prop prop-type=\"UnTranslated\">2</prop></prop-group></header>";

// The second argument goes behind the first file element, which is how the cases get a second one.
QByteArray xliff(const QByteArray& body, const QByteArray& more = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.0\"><file original=\"a.rc\" "
           "source-language=\"en-US\" target-language=\"de-DE\">"
           + kHeader + "<body>" + body + "</body></file>" + more + "</xliff>";
}

class ScanRead : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        // A new name for each call, so no read meets a file, or a saved copy, from an earlier
        // case.
        const QString name = dir_.filePath(QStringLiteral("f%1.xml").arg(++n_));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope on return, so the bytes are on disk before
        // the caller opens it.
        f.write(bytes);
        return name;
    }
    QTemporaryDir dir_;
    int n_ = 0;
};

// Each case is read by scan and through the document, and the two lists of lines must be equal. No
// expected values are written down: the document's reading is the measure.
TEST_F(ScanRead, NotesFilesGiveTheSameEitherWay)
{
    // One unit with many shapes at once: an entity, a nested element and a comment inside the
    // source, CDATA in the target, two notes, a field group, and two old entries of which the
    // second has neither source nor fields.
    const QByteArray unit =
        "<trans-unit id=\"a\" resname=\"r &amp; s\"><source>one &amp; <g>x</g>two<!--c--> three\n4</source>"
        "<target><![CDATA[cdata]]>t</target><note>n1</note><note>n2</note>"
        "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">45000.25</prop>"
        "<prop prop-type=\"Status\">2</prop><prop prop-type=\"Extra\">e</prop></prop-group>"
        "<alt-trans><source>old1</source><target>alt1</target><prop-group name=\"PolyxFieldProp\">"
        "<prop prop-type=\"TagName\">v1</prop><prop prop-type=\"Modified\">45000.125</prop></prop-group></alt-trans>"
        "<alt-trans><target>alt2</target></alt-trans></trans-unit>";
    // The cases with the unknown entity and the cut text are not well-formed XML, so there it is
    // the failures that have to agree.
    const QByteArray cases[] = {
        xliff(unit),
        xliff(unit + "<trans-unit id=\"b\"><source xml:space=\"preserve\"> </source><target> </target></trans-unit>"),
        xliff("<trans-unit id=\"c\"><source>s</source></trans-unit>",
              "<file original=\"b\" source-language=\"en-US\" target-language=\"fr-FR\">" + kHeader
                  + "<body><trans-unit id=\"d\"><source>d</source></trans-unit></body></file>"),
        xliff("<trans-unit id=\"nosource\"><target>t</target></trans-unit>"),
        xliff("<trans-unit id=\"x\"><source>s</source></trans-unit>").replace("en-US", "xx-XX"),
        xliff("<trans-unit id=\"x\"><source>&unknown;</source></trans-unit>"),
        xliff("<trans-unit id=\"x\"><source>cut"),
        // Units with none, two and one alt-trans entries in a row.
        xliff("<trans-unit id=\"u0\"><source>s0</source></trans-unit>" + unit
              + "<trans-unit id=\"u2\"><source>s2</source><alt-trans><source>p2</source></alt-trans></trans-unit>"),
    };
    for (const QByteArray& c : cases) {
        const QString file = write(c);
        EXPECT_EQ(readNotes<ScanNotesFile>(file, true), readNotes<ScanNotesFile>(file, false)) << c.toStdString();
        // The plain class does not override the hook, so the same file is also read without field
        // groups being kept for it.
        EXPECT_EQ(readNotes<PlainNotesFile>(file, true), readNotes<PlainNotesFile>(file, false)) << c.toStdString();
    }
}

// The numbers of the field groups, read from the scanned bytes, give what
// (and fail as) the texts give through the document.
TEST_F(ScanRead, FieldNumbersGiveTheSameEitherWay)
{
    // The texts are placed between the tags as they stand, so they can be malformed as numbers.
    struct Case {
        const char *created, *status, *tag, *modified;
    };
    // Signs, leading zeros, a point with no digits on one side, exponents, empty texts, doubled
    // signs and more digits than a double can hold: places where a number reader working on bytes
    // could differ from one working on strings.
    const Case cases[] = {
        {"45000.25", "2", "v1", "45000.125"},
        {"-0.5", "+3", "12", "00.5"},
        {"7", "007", "1.5", "3"},
        {"1.", "1", "t", "1."},
        {".5", "1", "t", "-.5"},
        {"1e5", "1", "t", "2E-3"},
        {"45000.25", "-1", "t", "0"},
        {"45000.25", "8", "t", "0"},
        {"45000.25", "2.5", "t", "0"},
        {"45000.25", "1234567890", "t", "0"},
        {"", "1", "", ""},
        {"1", "", "t", "1"},
        {"1-2", "1", "t", "1"},
        {"1", "--1", "t", "+-1"},
        {"12345678901234567890123", "1", "t", "1"},
    };
    for (const Case& c : cases) {
        const QByteArray unit =
            QByteArray("<trans-unit id=\"a\"><source>s</source>"
                       "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">")
            + c.created + "</prop><prop prop-type=\"Status\">" + c.status
            + "</prop></prop-group><alt-trans><source>o</source><prop-group name=\"PolyxFieldProp\">"
              "<prop prop-type=\"TagName\">"
            + c.tag + "</prop><prop prop-type=\"Modified\">" + c.modified
            + "</prop></prop-group></alt-trans></trans-unit>";
        const QString file = write(xliff(unit));
        // Kept in a variable so that the comparison reads as scan against document; a rejected
        // number shows up as a message among the lines.
        const QStringList scanned = readNotes<PlainNotesFile>(file, true);
        EXPECT_EQ(scanned, readNotes<PlainNotesFile>(file, false)) << c.created << " " << c.status << " " << c.modified;
        EXPECT_EQ(readNotes<ScanNotesFile>(file, true), readNotes<ScanNotesFile>(file, false)) << c.created;
    }
}

// Counts the chunks a document is cut into.
class CountChunks : public kx::xml::PieceHandlers {
public:
    // A deque keeps its elements in place when it grows at the end, so the references given out
    // earlier stay valid; a vector would move them. The indexes have to rise, since a lower one
    // would shrink the deque and destroy handlers already given out.
    kx::xml::ScanHandler& piece(int index) override
    {
        handlers_.resize(static_cast<std::size_t>(index) + 1);
        return handlers_[static_cast<std::size_t>(index)];
    }

private:
    // Ignores the content, because the cutting is what is being counted.
    class Quiet : public kx::xml::ScanHandler {
        void startElement(const char*, const char*, const Attribute*, int) override {}
        void endElement() override {}
        void text(const char*, int) override {}
    };
    std::deque<Quiet> handlers_;
};

int chunkCount(const QByteArray& text)
{
    CountChunks handlers;
    int count = 0;
    // A minimum size of 1 asks for a cut wherever one is possible. The count comes through the
    // last argument and stays 0 if the scan does not set it.
    kx::xml::scanPlainPieces(text, "trans-unit", 1, handlers, &count);
    return count;
}

// A notes file read in chunks as small as they come gives what it gives
// read in one: header, items, messages, the document and the save.
TEST_F(ScanRead, NotesFilesReadInChunksGiveTheSame)
{
    // The number goes into the id, name, texts, time and status, so a unit that is lost, doubled
    // or out of order changes the lines. Unit 10 has the time 450010.5 and, as 10 % 8 is 2, the
    // status 2.
    auto unit = [](int i, const QByteArray& more = QByteArray()) {
        const QByteArray n = QByteArray::number(i);
        return "\r\n      <trans-unit id=\"u" + n + "\" resname=\"r" + n + "\">\r\n        <source>s" + n
               + " &amp; line\r\nnext</source>\r\n        <target>t" + n + "</target>" + more
               + "\r\n        <prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">4500" + n
               + ".5</prop><prop prop-type=\"Status\">" + QByteArray::number(i % 8)
               + "</prop><prop prop-type=\"Extra\">x" + n + "</prop></prop-group>\r\n      </trans-unit>";
    };
    // The range leaves out its end, and each unit whose number divides by three carries a note, so
    // neighbouring units differ in shape.
    auto units = [&](int from, int to) {
        QByteArray out;
        for (int i = from; i < to; ++i) out += unit(i, i % 3 == 0 ? "<note>n</note>" : "");
        return out;
    };
    // Three old entries of different shape: complete with fields, target alone, and source alone.
    const QByteArray alts =
        "<alt-trans><source>old</source><target>alt1</target><prop-group name=\"PolyxFieldProp\">"
        "<prop prop-type=\"TagName\">v1</prop><prop prop-type=\"Modified\">45000.125</prop></prop-group>"
        "</alt-trans><alt-trans><target>alt2</target></alt-trans><alt-trans><source>older</source></alt-trans>";
    QByteArray withAlts;
    // Odd units get the three old entries and even ones none, so an entry that slips to a
    // neighbouring unit is noticed.
    for (int i = 0; i < 12; ++i) withAlts += unit(i, i % 2 ? alts : QByteArray());
    struct Case {
        const char* name;
        QByteArray text;
        // The chunks it is cut into at the least: cuts that do not fall
        // between units of one body leave the rest in one chunk (2).
        int chunks;
    };
    // Where the name says late, the trouble comes after ten or more ordinary units, so chunks
    // before it can already have been read. In the bad numbers case unit 10's time 450010.5 turns
    // into x0.5 and its status 2 into 2.5.
    const Case cases[] = {
        {"one unit", xliff(unit(1)), 0},
        {"many", xliff(units(0, 40) + "\r\n    "), 40},
        {"alt-trans", xliff(withAlts), 12},
        {"a second file",
         xliff(units(0, 5), "<file original=\"b\" source-language=\"en-US\" target-language=\"fr-FR\">" + kHeader
                                + "<body>" + units(5, 9) + "</body></file>"),
         2},
        {"units inside units",
         xliff(units(0, 3) + unit(3, units(10, 13)) + units(4, 6) + "<group>" + units(20, 22) + "</group>"), 2},
        {"units before the body", xliff(units(0, 4)).replace("<header>", units(30, 33) + "<header>"), 2},
        {"units in the header",
         xliff(units(0, 4)).replace("</prop-group></header>", "</prop-group>" + units(30, 33) + "</header>"), 2},
        {"not plain late",
         xliff(units(0, 10) + "<trans-unit id=\"odd\" extra=\"1\"><source>s</source></trans-unit>" + "<!--c-->"
               + units(10, 12)),
         12},
        {"no source late",
         xliff(units(0, 10) + "<trans-unit id=\"bad\"><target>t</target></trans-unit>" + units(10, 12)), 12},
        {"bad numbers late",
         xliff(units(0, 10) + unit(10).replace("45001", "x").replace(">2</prop>", ">2.5</prop>") + units(11, 14)), 14},
        {"bad status late", xliff(units(0, 10) + unit(10).replace(">2</prop>", ">9</prop>") + units(11, 14)), 14},
        {"bad time of an old entry late", xliff(withAlts + unit(20, alts).replace("45000.125", "1,5") + units(21, 24)),
         16},
        {"entity late",
         xliff(units(0, 10) + "<trans-unit id=\"x\"><source>&unknown;</source></trans-unit>" + units(10, 12)), 0},
        {"cut off late", xliff(units(0, 10)).left(xliff(units(0, 10)).size() - 300), 0},
        {"wrong tags late",
         xliff(units(0, 10) + "<trans-unit id=\"x\"><source>s</target></trans-unit>" + units(10, 12)), 0},
        {"xml:space on the body", xliff(units(0, 10)).replace("<body>", "<body xml:space=\"preserve\">"), 10},
        {"xml:space on the file", xliff(units(0, 10)).replace("<file ", "<file xml:space=\"preserve\" "), 10},
        // Cut, but not in a body: read in one.
        {"units only in the header",
         xliff("").replace("</prop-group></header>", "</prop-group>" + units(30, 34) + "</header>"), 4},
        {"units only in the file", xliff("").replace("<header>", units(30, 34) + "<header>"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c.text);
        // A case with 0 makes no claim about the cutting. For the others this proves that the text
        // really is cut, without which the comparisons below would show little.
        if (c.chunks) {
            EXPECT_GE(chunkCount(c.text), c.chunks);
        }
        // With chunk size 0 the file is read in one and the save is included, which makes it the
        // measure for the chunked reads.
        const QStringList whole = readNotes<ScanNotesFile>(file, true, 0);
        // A minimum of 1 byte cuts as often as possible; the larger ones let units share a chunk
        // and move the cuts to other places.
        for (const qsizetype chunk : {1, 200, 1000}) {
            EXPECT_EQ(readNotes<ScanNotesFile>(file, true, chunk), whole) << chunk;
            EXPECT_EQ(readNotes<PlainNotesFile>(file, true, chunk), readNotes<PlainNotesFile>(file, true, 0)) << chunk;
            // The item that cannot be made may belong to a later chunk. The message and the items
            // kept before it must still be those of a read in one.
            EXPECT_EQ(readNotes<OwnItemsNotesFile>(file, true, chunk), readNotes<OwnItemsNotesFile>(file, true, 0))
                << chunk;
            EXPECT_EQ(readNotes<FailingNotesFile>(file, true, chunk), readNotes<FailingNotesFile>(file, true, 0))
                << chunk;
        }
        // And as the document reads it.
        EXPECT_EQ(whole, readNotes<ScanNotesFile>(file, false, 0));
    }
}

TEST_F(ScanRead, RepositoriesGiveTheSameEitherWay)
{
    const QByteArray tmxHead =
        "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header creationtool=\"t &amp; u\"/><body>";
    // The first text gathers the odd shapes: a language twice in one unit, a language in other
    // letter case, a tuv without a language or without a seg, and an empty tuid. The rest lack the
    // header, the body or the expected root, or break off in the middle.
    const QByteArray cases[] = {
        tmxHead
            + "<tu tuid=\"1\"><tuv xml:lang=\"en-US\"><seg>b<!--c--> two\r\nlines</seg><note>n</note></tuv>"
              "<tuv xml:lang=\"de-DE\"><seg>B</seg></tuv><tuv xml:lang=\"de-DE\"><seg>again</seg></tuv></tu>"
              "<tu><tuv xml:lang=\"EN-us\"><seg>a<bpt i=\"1\">x</bpt>c</seg></tuv><tuv "
              "xml:lang=\"fr-FR\"><seg><![CDATA[z]]></seg>"
              "</tuv></tu><tu><tuv><seg>no language</seg></tuv><tuv xml:lang=\"en-US\"/></tu>"
              "<tu tuid=\"\"><tuv xml:lang=\"en-US\" xml:space=\"preserve\"><seg> </seg></tuv></tu></body></tmx>",
        "<?xml version=\"1.0\"?><tmx version=\"1.4\"><body><tu><tuv xml:lang=\"en-US\"><seg>no header</seg></tuv></tu>"
        "</body></tmx>",
        "<?xml version=\"1.0\"?><tmx version=\"1.4\"><header/></tmx>",
        "<?xml version=\"1.0\"?><other/>",
        tmxHead + "<tu><tuv xml:lang=\"en-US\"><seg>cut",
    };
    for (const QByteArray& c : cases) {
        const QString file = write(c);
        // The second argument switches between the scan and the document, and as with the notes
        // files the document's lines are the measure.
        EXPECT_EQ(ReadRepositoryLines(file, true), ReadRepositoryLines(file, false)) << c.toStdString();
    }
}

} // namespace scanreadtest
