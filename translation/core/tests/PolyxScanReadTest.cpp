// Notes files and TMX repositories read in one scan give what reading them
// through the document gives: the same header, items, records, orders and
// document, for files with the shapes the scan must follow (CDATA, comments,
// nested elements, xml:space, several file elements, repeated languages).
#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <kxtest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace scanreadtest {

// Reads each test file twice, once with the scan switched on and once through the document, and
// compares the two results as lists of lines. No expected values are written down: the document's
// reading is the yardstick, and a failure is a result too, compared by its message. The two reader
// functions set the switch before loading and turn the scan on again before they return. Notes
// files are read with two classes, one that reads a custom property from the field group and one
// that leaves the base hook alone, because the scan treats these differently.
class ScanNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
    // Reads one custom property, so every field group is handed over.
    void ReadCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item) override
    {
        // The property is appended to the resource name because readNotes prints that name, so a
        // field group handed over wrongly shows up as a different line.
        item->SetResName(item->GetResName() + QLatin1Char('|') + ReadProp(group, QStringLiteral("Extra"), QStringLiteral("-")));
    }
};

// One whose hook is the base's: the scan keeps no field groups for it.
class PlainNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

// 17 significant digits are enough to tell any two different doubles apart, so a difference in the
// last bit between the two readings is not rounded away.
QString number(double x) { return QString::number(x, 'g', 17); }

// Everything a read gives, as lines.
template <class NotesFile>
QStringList readNotes(const QString& file, bool scan)
{
    // The switch has to be set before Open, which is where the file is read. Each call makes a new
    // notes object, so nothing from the other reading is carried over.
    kx::xml::setScanEnabled(scan);
    QStringList out;
    IPtr<NotesFile> notes(new NotesFile);
    try {
        // If Open throws, the list holds just the error line; if a later call throws, the lines
        // gathered so far stay in front of it. Both readings must therefore fail at the same point
        // with the same message.
        notes->Open(file);
        const auto st = notes->GetStats();
        out << st->GetVersion() << number(st->GetSelfDateTime()) << QString::number(st->GetTranslated())
            << QString::number(st->GetOrigLCID()) << QString::number(st->GetXlatLCID()) << st->GetOrigFileName();
        const auto items = notes->GetItems();
        // Items and history entries without a stored time are stamped
        // when they are made.
        const TDateTime now = notes->CreateNotesItem()->GetCreated();
        for (int i = 0; i < items->GetCount(); ++i) {
            const auto it = items->GetI(i);
            out << it->GetID() << it->GetResName() << it->GetOrigText() << it->GetXlatText() << it->GetComment()
                << QString::number(static_cast<int>(it->GetStatus()))
                << (std::abs(it->GetCreated() - now) < 1 ? QStringLiteral("now") : number(it->GetCreated()));
            for (int k = 0; k < it->GetPrevCount(); ++k)
                out << it->GetPrevOrigText(k) << it->GetPrevXlatText(k) << it->GetPrevTagName(k)
                    << (std::abs(it->GetPrevModified(k) - now) < 1 ? QStringLiteral("now") : number(it->GetPrevModified(k)));
        }
        // The document is compared as well, so after a scan GetDocument must still give the same
        // bytes as a file loaded through the document.
        out << QString::fromUtf8(notes->GetDocument().save());
    } catch (const Exception& e) {
        out << QStringLiteral("error: ") + e.Message();
    }
    // Reached after a normal read and after a caught Exception alike, so the next reader finds the
    // scan on.
    kx::xml::setScanEnabled(true);
    return out;
}

// Same pattern as readNotes, for a repository: switch, load into a new object, write everything
// out as lines, switch back.
QStringList readRepository(const QString& file, bool scan)
{
    kx::xml::setScanEnabled(scan);
    QStringList out;
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    try {
        r->Load(file);
        out << r->Author();
        QStringList langs;
        for (int li = 0; li < r->GetLangCount(); ++li) langs << r->GetLangs()->GetLang(li);
        out << langs.join(QLatin1Char(','));
        // Walks the records through each language's index instead of once through the list, so the
        // sort order of every index is compared too. Each record is written with its context and
        // with the text and comment of all languages, including those it has no text for.
        for (int li = 0; li < r->GetLangCount(); ++li) {
            const auto index = r->GetIndex(li);
            for (int i = 0; i < index->GetCount(); ++i) {
                const auto rec = index->GetR(i);
                out << rec->GetContext();
                for (const QString& lang : langs) out << rec->Get(lang) << rec->GetComment(lang);
            }
        }
        out << QString::fromUtf8(r->GetDocument().save());
    } catch (const Exception& e) {
        out << QStringLiteral("error: ") + e.Message();
    }
    kx::xml::setScanEnabled(true);
    return out;
}

// Holds the version, time and count that readNotes writes out first, so the header fields are
// compared in every notes case.
const QByteArray kHeader =
    "<header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Version\">9.0</prop>"
    "<prop prop-type=\"SelfDateTime\">45000.5</prop><prop prop-type=\"Translated\">1</prop></prop-group></header>";

// body goes inside the first file element; more follows its end tag, which is how a case adds a
// second file element.
QByteArray xliff(const QByteArray& body, const QByteArray& more = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.0\"><file original=\"a.rc\" "
           "source-language=\"en-US\" target-language=\"de-DE\">" + kHeader + "<body>" + body + "</body></file>" +
           more + "</xliff>";
}

class ScanRead : public ::testing::Test {
protected:
    // The file is closed when f goes out of scope, so all bytes are on disk before a reader opens
    // the returned name. Each call takes a new name (f1.xml, f2.xml), and the directory is removed
    // together with the fixture.
    QString write(const QByteArray& bytes)
    {
        const QString name = dir_.filePath(QStringLiteral("f%1.xml").arg(++n_));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return name;
    }
    QTemporaryDir dir_;
    int n_ = 0;
};

TEST_F(ScanRead, NotesFilesGiveTheSameEitherWay)
{
    // Packs many shapes into one unit: an entity, a nested element and a comment inside the
    // source, CDATA followed by plain text, two notes, and a second alt-trans that has neither a
    // source nor a field group.
    const QByteArray unit =
        "<trans-unit id=\"a\" resname=\"r &amp; s\"><source>one &amp; <g>x</g>two<!--c--> three\n4</source>"
        "<target><![CDATA[cdata]]>t</target><note>n1</note><note>n2</note>"
        "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">45000.25</prop>"
        "<prop prop-type=\"Status\">2</prop><prop prop-type=\"Extra\">e</prop></prop-group>"
        "<alt-trans><source>old1</source><target>alt1</target><prop-group name=\"PolyxFieldProp\">"
        "<prop prop-type=\"TagName\">v1</prop><prop prop-type=\"Modified\">45000.125</prop></prop-group></alt-trans>"
        "<alt-trans><target>alt2</target></alt-trans></trans-unit>";
    // After the full unit come blank texts with and without xml:space, two file elements with
    // different target languages, a unit without a source, a language code that is replaced by
    // xx-XX, an undeclared entity and a file cut off in the middle. The last two are not
    // well-formed, so both readings have to report the same error.
    const QByteArray cases[] = {
        xliff(unit),
        xliff(unit + "<trans-unit id=\"b\"><source xml:space=\"preserve\"> </source><target> </target></trans-unit>"),
        xliff("<trans-unit id=\"c\"><source>s</source></trans-unit>",
              "<file original=\"b\" source-language=\"en-US\" target-language=\"fr-FR\">" + kHeader +
                  "<body><trans-unit id=\"d\"><source>d</source></trans-unit></body></file>"),
        xliff("<trans-unit id=\"nosource\"><target>t</target></trans-unit>"),
        xliff("<trans-unit id=\"x\"><source>s</source></trans-unit>").replace("en-US", "xx-XX"),
        xliff("<trans-unit id=\"x\"><source>&unknown;</source></trans-unit>"),
        xliff("<trans-unit id=\"x\"><source>cut"),
        // Units with none, two and one alt-trans entries in a row.
        xliff("<trans-unit id=\"u0\"><source>s0</source></trans-unit>" + unit +
              "<trans-unit id=\"u2\"><source>s2</source><alt-trans><source>p2</source></alt-trans></trans-unit>"),
    };
    for (const QByteArray& c : cases) {
        const QString file = write(c);
        EXPECT_EQ(readNotes<ScanNotesFile>(file, true), readNotes<ScanNotesFile>(file, false)) << c.toStdString();
        EXPECT_EQ(readNotes<PlainNotesFile>(file, true), readNotes<PlainNotesFile>(file, false)) << c.toStdString();
    }
}

// The numbers of the field groups, read from the scanned bytes, give what
// (and fail as) the texts give through the document.
TEST_F(ScanRead, FieldNumbersGiveTheSameEitherWay)
{
    // The texts are put into the XML as they stand, so they must not contain markup characters.
    struct Case {
        const char *created, *status, *tag, *modified;
    };
    // Covers signs, leading zeros, a point without digits on one side, exponents, empty texts,
    // doubled signs and 23 digits, which is more than a 64-bit integer holds. The tags "12" and
    // "1.5" look like numbers but are read as text.
    const Case cases[] = {
        {"45000.25", "2", "v1", "45000.125"},  {"-0.5", "+3", "12", "00.5"},   {"7", "007", "1.5", "3"},
        {"1.", "1", "t", "1."},                {".5", "1", "t", "-.5"},       {"1e5", "1", "t", "2E-3"},
        {"45000.25", "-1", "t", "0"},          {"45000.25", "8", "t", "0"},   {"45000.25", "2.5", "t", "0"},
        {"45000.25", "1234567890", "t", "0"}, {"", "1", "", ""},              {"1", "", "t", "1"},
        {"1-2", "1", "t", "1"},                {"1", "--1", "t", "+-1"},       {"12345678901234567890123", "1", "t", "1"},
    };
    for (const Case& c : cases) {
        // The first literal is wrapped in QByteArray so that each following + joins bytes; two
        // plain char pointers cannot be added.
        const QByteArray unit = QByteArray("<trans-unit id=\"a\"><source>s</source>"
                                           "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">") +
                                c.created + "</prop><prop prop-type=\"Status\">" + c.status +
                                "</prop></prop-group><alt-trans><source>o</source><prop-group name=\"PolyxFieldProp\">"
                                "<prop prop-type=\"TagName\">" + c.tag + "</prop><prop prop-type=\"Modified\">" +
                                c.modified + "</prop></prop-group></alt-trans></trans-unit>";
        const QString file = write(xliff(unit));
        const QStringList scanned = readNotes<PlainNotesFile>(file, true);
        EXPECT_EQ(scanned, readNotes<PlainNotesFile>(file, false)) << c.created << " " << c.status << " " << c.modified;
        EXPECT_EQ(readNotes<ScanNotesFile>(file, true), readNotes<ScanNotesFile>(file, false)) << c.created;
    }
}

TEST_F(ScanRead, RepositoriesGiveTheSameEitherWay)
{
    // Leaves tmx and body open. The cases that use it close them, except the last, which is cut
    // off on purpose.
    const QByteArray tmxHead = "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header creationtool=\"t &amp; u\"/><body>";
    // The first case mixes a comment and a CR LF inside a segment, de-DE twice in one unit, EN-us
    // beside en-US, a nested element, CDATA, a tuv without a language, an empty tuv and an empty
    // tuid. The others lack the header, lack the body, have a different root element, or end too
    // early.
    const QByteArray cases[] = {
        tmxHead +
            "<tu tuid=\"1\"><tuv xml:lang=\"en-US\"><seg>b<!--c--> two\r\nlines</seg><note>n</note></tuv>"
            "<tuv xml:lang=\"de-DE\"><seg>B</seg></tuv><tuv xml:lang=\"de-DE\"><seg>again</seg></tuv></tu>"
            "<tu><tuv xml:lang=\"EN-us\"><seg>a<bpt i=\"1\">x</bpt>c</seg></tuv><tuv xml:lang=\"fr-FR\"><seg><![CDATA[z]]></seg>"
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
        EXPECT_EQ(readRepository(file, true), readRepository(file, false)) << c.toStdString();
    }
}

} // namespace scanreadtest
