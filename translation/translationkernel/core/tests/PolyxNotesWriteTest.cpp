// The save of a notes file that was read and never built as a tree writes
// the same bytes as the save through the tree, for plain files and for
// files that must take the tree (namespaces, comments, foreign elements,
// several file elements), across edits, deletions, additions and a second
// save.
#include "translationkernel/PolyxNotes.h"

#include "translationkernel/PolyxXMLUtils.h"

#include "rtl/Exceptions.h"

#include <kxtest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace noteswritetest {

class WriteNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
    // The file is held as read and saves without its tree.
    bool savesWithoutTree() const { return FLayout != nullptr && !FSource.isNull(); }
    // A new file whose first save takes the tree, as every first save did.
    void buildTree() { CreateNewNotesDocument(); }
};

const QByteArray Head = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<xliff version=\"1.0\">\r\n"
    "<file original=\"a.rc\" source-language=\"en-US\" target-language=\"de-DE\" datatype=\"plaintext\">"
    "<header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Version\">9.0</prop>"
    "<prop prop-type=\"SelfDateTime\">1</prop><prop prop-type=\"OrigDateTime\">2</prop>"
    "<prop prop-type=\"XlatDateTime\">3</prop><prop prop-type=\"Translated\">4</prop>"
    "<prop prop-type=\"UnTranslated\">5</prop></prop-group></header>");

struct Case {
    const char* name;
    QByteArray text;
    bool plain;
};

QByteArray unit(const char* id, const char* inner)
{
    return QByteArray("<trans-unit id=\"") + id + "\">" + inner + "</trans-unit>";
}

std::vector<Case> cases()
{
    const QByteArray group = "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">44000.5</prop>"
                             "<prop prop-type=\"Status\">2</prop></prop-group>";
    const QByteArray alt = "<alt-trans><source>old</source><target>alt</target>" + group
                           + "</alt-trans>"
                             "<alt-trans><target>older</target></alt-trans>";
    const QByteArray units =
        unit("a", "<source>A &amp; b</source><target>X</target><note xml:lang=\"en\">n</note>" + group + alt)
        + unit("b", "<source>B</source>")
        + "<trans-unit id=\"c\" resname=\"R&quot;c\"><source>C\r\nc</source><target>C</target></trans-unit>"
        + unit("d", ("<source>D</source>" + group + "<note>late</note><target>T</target>").constData());
    const QByteArray tail = "</file></xliff>";
    return {
        {"plain", Head + "<body>" + units + "</body>" + tail, true},
        {"document type, odd attributes and header order",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE xliff>\r\n<xliff a=\"1\">"
         "<file xml:lang=\"x\" original=\"a&amp;b&#9;c\" source-language=\"en-US\" target-language=\"fr-FR\">"
         "<header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Translated\">1</prop>"
         "<prop prop-type=\"XlatDateTime\">3</prop><prop prop-type=\"UnTranslated\">5</prop>"
         "<prop prop-type=\"SelfDateTime\">1</prop><prop prop-type=\"OrigDateTime\">2</prop>"
         "<prop prop-type=\"Version\">5.0</prop></prop-group></header><body>"
             + unit("a", "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Status\">1</prop>"
                         "<prop prop-type=\"Created\">4</prop></prop-group><source>A</source>")
             + "</body>" + tail,
         true},
        {"repeated ids",
         Head + "<body>" + units + unit("a", "<source>again</source>") + unit("", "<source>none</source>") + "</body>"
             + tail,
         true},
        {"no body", Head + tail, true},
        {"empty body", Head + "<body/>" + tail, true},
        {"default namespace",
         "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.1\" version=\"1.1\">" + Head.mid(Head.indexOf("<file"))
             + "<body>" + units + "</body>" + tail,
         false},
        {"comment in a unit", Head + "<body>" + unit("a", "<source>A</source><!-- c -->") + "</body>" + tail, false},
        {"foreign element", Head + "<body>" + unit("a", "<source>A</source><context>k</context>") + "</body>" + tail,
         false},
        {"custom property",
         Head + "<body>"
             + unit("a",
                    "<source>A</source><prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">4</prop><prop "
                    "prop-type=\"Status\">1</prop><prop prop-type=\"Extra\">e</prop></prop-group>")
             + "</body>" + tail,
         false},
        {"two file elements",
         Head + "<body>" + units + "</body></file>" + Head.mid(Head.indexOf("<file")) + "<body>"
             + unit("z", "<source>Z</source>") + "</body>" + tail,
         false},
        {"preserved space",
         Head + "<body xml:space=\"preserve\"> " + unit("a", "<source>A</source>") + "</body>" + tail, false},
    };
}

// The same edits on either file: a target dropped, a note added and one
// removed, history, a text XML escapes, an item deleted and two added.
template <typename File>
void edit(const File& f)
{
    const auto items = f->GetItems();
    if (items->GetCount() > 0) {
        const auto a = items->GetI(0);
        a->SetXlatText(a->GetOrigText());
        a->SetComment(QString());
        a->AddPrev(QStringLiteral("p & q"), QStringLiteral("<r>"), QStringLiteral("t\"1"));
        a->AddPrev(QStringLiteral("p & q"), QStringLiteral("s"), QString());
    }
    if (items->GetCount() > 1) {
        const auto b = items->GetI(1);
        b->SetXlatText(QStringLiteral("new\r\ntarget"));
        b->SetComment(QStringLiteral("a note"));
        b->SetStatus(rsTranslated);
    }
    if (items->GetCount() > 3) items->Delete(2);
    for (const char* id : {"new1", "new2"}) {
        auto n = f->CreateNotesItem();
        n->SetID(QString::fromLatin1(id));
        n->SetOrigText(QString());
        n->SetXlatText(QStringLiteral("x"));
        n->SetCreated(44002);
        items->Add(IPtr<IInterface>(n));
    }
}

QByteArray read(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The save time, and the times of entries made by the run, differ between
// two runs. A time is a day number with an optional fraction whose trailing
// zeros are dropped ("46372.11", or "46372" at midnight).
QByteArray withoutSaveTime(QByteArray bytes)
{
    static const QRegularExpression now(
        QStringLiteral("(\"(?:SelfDateTime|Created|Modified)\">)[0-9]{5,}(?:\\.[0-9]+)?<"));
    return QString::fromUtf8(bytes).replace(now, QStringLiteral("\\1now<")).toUtf8();
}

// Open, edit, save twice (the second save after one more edit); with
// `tree` the tree is built first, which the old road always did.
std::pair<QByteArray, QByteArray> openEditSave(const QString& in, const QString& out, bool tree, bool* plain)
{
    IPtr<WriteNotesFile> f(new WriteNotesFile);
    f->Open(in);
    if (tree) f->GetDocument();
    *plain = f->savesWithoutTree();
    edit(f);
    f->SaveAs(out);
    const QByteArray first = withoutSaveTime(read(out));
    f->GetItems()->GetI(0)->SetComment(QStringLiteral("second"));
    f->SaveAs(out);
    return {first, withoutSaveTime(read(out))};
}

TEST(NotesWrite, SavesTheBytesOfTheTreeRoad)
{
    QTemporaryDir dir;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath(QStringLiteral("in.xlf"));
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        bool plain = false, treePlain = true;
        const auto streamed = openEditSave(in, dir.filePath(QStringLiteral("a.xlf")), false, &plain);
        const auto built = openEditSave(in, dir.filePath(QStringLiteral("b.xlf")), true, &treePlain);
        EXPECT_EQ(plain, c.plain);
        EXPECT_FALSE(treePlain);
        EXPECT_EQ(QString::fromUtf8(streamed.first), QString::fromUtf8(built.first));
        EXPECT_EQ(QString::fromUtf8(streamed.second), QString::fromUtf8(built.second));
        EXPECT_TRUE(streamed.first.contains("new2"));
    }
}

// Items that share an id, and a subclass that writes properties of its own,
// take the tree road and still give its bytes.
class ExtraNotesFile : public WriteNotesFile {
public:
    void WriteCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item) override
    {
        WriteProp(group, QStringLiteral("Extra"), item->GetID(), false);
    }
};

TEST(NotesWrite, SharedIdsAndCustomPropertiesTakeTheTree)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xlf"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Head + "<body>" + unit("a", "<source>A</source>") + unit("b", "<source>B</source>")
            + "</body></file></xliff>");
    f.close();
    for (const bool custom : {false, true}) {
        SCOPED_TRACE(custom ? "custom property" : "shared id");
        QByteArray saved[2];
        for (const bool tree : {false, true}) {
            IPtr<WriteNotesFile> n(custom ? new ExtraNotesFile : new WriteNotesFile);
            n->Open(in);
            if (tree) n->GetDocument();
            if (!custom) n->GetItems()->GetI(1)->SetID(QStringLiteral("a"));
            n->GetItems()->GetI(0)->SetXlatText(QStringLiteral("first"));
            const QString out = dir.filePath(tree ? QStringLiteral("b.xlf") : QStringLiteral("a.xlf"));
            n->SaveAs(out);
            saved[tree] = withoutSaveTime(read(out));
        }
        EXPECT_EQ(QString::fromUtf8(saved[0]), QString::fromUtf8(saved[1]));
        EXPECT_EQ(saved[0].contains("Extra"), custom);
    }
}

// Every item deleted: the body is written empty on both roads.
TEST(NotesWrite, AllItemsDeletedLeaveAnEmptyBody)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xlf"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Head + "<body>" + unit("a", "<source>A</source>") + "</body></file></xliff>");
    f.close();
    QByteArray saved[2];
    for (const bool tree : {false, true}) {
        IPtr<WriteNotesFile> n(new WriteNotesFile);
        n->Open(in);
        if (tree) n->GetDocument();
        EXPECT_EQ(n->savesWithoutTree(), !tree);
        n->GetItems()->Delete(0);
        const QString out = dir.filePath(tree ? QStringLiteral("b.xlf") : QStringLiteral("a.xlf"));
        n->SaveAs(out);
        saved[tree] = withoutSaveTime(read(out));
    }
    EXPECT_EQ(QString::fromUtf8(saved[0]), QString::fromUtf8(saved[1]));
    EXPECT_TRUE(saved[0].contains("<body/>"));
}

// A notes file that was never read saves what the tree road gives once the
// file is read and saved again (the first save through the tree leaves the
// white space between some elements as it made it; the indenting writer
// puts it right), empty or with items of every shape, and again after an
// edit; items that share an id and a subclass that writes properties of
// its own still take the tree.
TEST(NotesWrite, ANewFileSavesTheBytesOfTheTreeRoad)
{
    QTemporaryDir dir;
    // The file read and saved again, as the indenting writer writes it.
    const auto indented = [&dir](const QString& name) {
        IPtr<WriteNotesFile> again(new WriteNotesFile);
        again->Open(name);
        const QString out = dir.filePath(QStringLiteral("again.xlf"));
        again->SaveAs(out);
        return withoutSaveTime(read(out));
    };
    enum Shape { Empty, Items, SharedId, Custom };
    for (const Shape shape : {Empty, Items, SharedId, Custom}) {
        SCOPED_TRACE(shape);
        QByteArray saved[2][2];
        bool streamed[2] = {false, false};
        for (const bool tree : {false, true}) {
            IPtr<WriteNotesFile> n(shape == Custom ? new ExtraNotesFile : new WriteNotesFile);
            n->GetStats()->SetOrigLCID(0x409);
            n->GetStats()->SetXlatLCID(0x407);
            n->GetStats()->SetOrigFileName(QStringLiteral("src\\a&b.rc"));
            if (tree) n->buildTree();
            if (shape != Empty) {
                for (int i = 0; i < 3; ++i) {
                    auto item = n->CreateNotesItem();
                    item->SetID(QStringLiteral("u%1").arg(i));
                    item->SetOrigText(QStringLiteral("text <%1> & more").arg(i));
                    item->SetCreated(44001.25);
                    n->GetItems()->Add(IPtr<IInterface>(item));
                }
                edit(n);
                if (shape == SharedId) n->GetItems()->GetI(1)->SetID(QStringLiteral("u0"));
            }
            const QString out = dir.filePath(tree ? QStringLiteral("b.xlf") : QStringLiteral("a.xlf"));
            n->SaveAs(out);
            streamed[tree] = n->savesWithoutTree();
            const bool custom = shape == Custom || shape == SharedId;
            saved[tree][0] = tree || custom ? indented(out) : withoutSaveTime(read(out));
            if (n->GetItems()->GetCount() > 0) n->GetItems()->GetI(0)->SetComment(QStringLiteral("second"));
            n->SaveAs(out);
            saved[tree][1] = tree || custom ? indented(out) : withoutSaveTime(read(out));
        }
        EXPECT_EQ(streamed[0], shape == Empty || shape == Items);
        EXPECT_FALSE(streamed[1]);
        EXPECT_EQ(QString::fromUtf8(saved[0][0]), QString::fromUtf8(saved[1][0]));
        EXPECT_EQ(QString::fromUtf8(saved[0][1]), QString::fromUtf8(saved[1][1]));
        EXPECT_TRUE(saved[0][0].startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE xliff"));
        // (items of one id write one unit in turn: the later one's note stays)
        EXPECT_EQ(saved[0][1].contains("second"), shape == Items || shape == Custom);
    }
}

// Items of a kind of their own answer through the item interface.
class OtherItem : public TPolyxNotesItem {
public:
    OtherItem() : TPolyxNotesItem(0, 0) {}
};

class OtherItemsFile : public WriteNotesFile {
public:
    IPtr<IPolyxNotesItem> CreateNotesItem() override { return IPtr<IPolyxNotesItem>(new OtherItem); }
};

// Texts of every kind in every place a text goes (ids, names, sources,
// targets, notes, history, tag names), long and short, written by the
// streamed save as by the tree: escapes at the edges of runs of sixteen,
// two-, three- and four-byte characters, characters from U+8000 up;
// through the base's own items and through items of another kind.  A lone
// surrogate is written as the UTF-8 converter makes it, and a text ends at
// a NUL (where the tree road drops the unit).
TEST(NotesWrite, EveryKindOfTextSavesTheBytesOfTheTreeRoad)
{
    const QString run = QStringLiteral("abcdefghijklmnop");
    const std::vector<QString> texts = {
        QStringLiteral("&") + run + run,
        run.left(15) + QStringLiteral("<") + run,
        run + QStringLiteral(">") + run.left(3),
        run + run.left(15) + QStringLiteral("\"'"),
        run + QStringLiteral("\t\r\n") + run,
        QStringLiteral("gr\u00fc\u00dfe ") + run + QStringLiteral("\u00e9") + run,
        run + QStringLiteral("\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8\u3067\u3059") + run,
        run + QStringLiteral("\uffe5\u8000\u7fff\u0100\u00ff\u0080\u007f"),
        run + QString::fromUcs4(U"\U0001F600\U00010348") + run,
        QStringLiteral("a"),
    };
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xlf"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray units;
    for (std::size_t i = 0; i < texts.size(); ++i)
        units += unit(QByteArray::number(qulonglong(i)), "<source>s</source>");
    f.write(Head + "<body>" + units + "</body></file></xliff>");
    f.close();
    // (and with an indentation long enough that a line's start is no short
    // piece)
    const QString indent = DefaultIndentStr;
    struct RestoreIndent {
        QString Was;
        ~RestoreIndent() { DefaultIndentStr = Was; }
    } restore{indent};
    for (const int kind : {0, 1, 2}) {
        const bool other = kind == 1;
        DefaultIndentStr = kind == 2 ? QString(13, QLatin1Char(' ')) : indent;
        SCOPED_TRACE(kind == 0 ? "the base's own items" : other ? "items of another kind" : "a long indentation");
        QByteArray saved[2];
        for (const bool tree : {false, true}) {
            IPtr<WriteNotesFile> n(other ? new OtherItemsFile : new WriteNotesFile);
            n->Open(in);
            if (tree) n->GetDocument();
            const auto items = n->GetItems();
            ASSERT_EQ(items->GetCount(), static_cast<int>(texts.size()));
            for (int i = 0; i < items->GetCount(); ++i) {
                const QString& t = texts[static_cast<std::size_t>(i)];
                const QString& u = texts[(static_cast<std::size_t>(i) + 1) % texts.size()];
                const auto item = items->GetI(i);
                item->SetID(QString::number(i) + t);
                item->SetResName(u);
                item->SetOrigText(t);
                item->SetXlatText(u);
                item->SetComment(t + u);
                item->AddPrev(u, t, t);
            }
            const QString out = dir.filePath(tree ? QStringLiteral("b.xlf") : QStringLiteral("a.xlf"));
            n->SaveAs(out);
            EXPECT_EQ(n->savesWithoutTree(), !tree);
            saved[tree] = withoutSaveTime(read(out));
        }
        EXPECT_EQ(QString::fromUtf8(saved[0]), QString::fromUtf8(saved[1]));
        EXPECT_TRUE(saved[0].contains("\xF0\x9F\x98\x80"));
        EXPECT_TRUE(saved[0].contains(">&amp;abcdefghijklmnopabcdefghijklmnop<"));
        EXPECT_EQ(saved[0].contains("\n" + QByteArray(39, ' ') + "<trans-unit"), kind == 2);
        EXPECT_TRUE(saved[0].contains(">abcdefghijklmno&lt;abcdefghijklmnop<"));
    }
    const std::pair<QString, QByteArray> alone[] = {
        {run + QChar(0xD800) + run, (run + QChar(0xD800) + run).toUtf8()},
        {QChar(0xDC00) + run, (QChar(0xDC00) + run).toUtf8()},
        {run + QChar(0) + QStringLiteral("after the end"), run.toUtf8()},
    };
    for (const auto& [text, bytes] : alone) {
        IPtr<WriteNotesFile> n(new WriteNotesFile);
        n->Open(in);
        n->GetItems()->GetI(0)->SetOrigText(QStringLiteral("&") + text);
        const QString out = dir.filePath(QStringLiteral("alone.xlf"));
        n->SaveAs(out);
        EXPECT_TRUE(read(out).contains("<source>&amp;" + bytes + "</source>")) << text.toStdString();
    }
}

// A character XML cannot carry, anywhere and in texts long and short,
// refuses the save on either road with the same message.
TEST(NotesWrite, ACharacterXmlCannotCarryIsRefusedOnBothRoads)
{
    const QString run = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xlf"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Head + "<body>" + unit("a", "<source>A</source>") + "</body></file></xliff>");
    f.close();
    using Set = void (*)(IPolyxNotesItem&, const QString&);
    const std::pair<const char*, Set> places[] = {
        {"id", [](IPolyxNotesItem& i, const QString& t) { i.SetID(t); }},
        {"source", [](IPolyxNotesItem& i, const QString& t) { i.SetOrigText(t); }},
        {"note", [](IPolyxNotesItem& i, const QString& t) { i.SetComment(t); }},
        {"tag name",
         [](IPolyxNotesItem& i, const QString& t) { i.AddPrev(QStringLiteral("p"), QStringLiteral("q"), t); }},
    };
    const QString bad[] = {
        QStringLiteral("a\x01") + run,      run + QStringLiteral("\x1f"),
        run.left(5) + QChar(0xFFFF) + run,  QChar(0xFFFE),
        run + QStringLiteral("\x0b") + run,
    };
    for (const auto& [place, set] : places) {
        for (const QString& text : bad) {
            SCOPED_TRACE(std::string(place) + ": " + text.toStdString());
            QString messages[2];
            for (const bool tree : {false, true}) {
                IPtr<WriteNotesFile> n(new WriteNotesFile);
                n->Open(in);
                if (tree) n->GetDocument();
                set(*n->GetItems()->GetI(0), text);
                try {
                    n->SaveAs(dir.filePath(QStringLiteral("out.xlf")));
                } catch (const Exception& e) {
                    messages[tree] = e.Message();
                }
            }
            EXPECT_TRUE(messages[0].contains(QStringLiteral("XML cannot carry"))) << messages[0].toStdString();
            EXPECT_EQ(messages[0], messages[1]);
        }
    }
}

// A file of a few megabytes, which the save hands to the disk block by
// block as it makes it, holds the bytes of the tree road; a save refused
// for a character in its last unit leaves the file as it was.
TEST(NotesWrite, ALargeFileWrittenAsItIsMadeHoldsTheBytesOfTheTreeRoad)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.xlf"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Head + "<body>");
    const QByteArray text = QByteArray(1000, 'x') + " &amp; \xc3\xa4";
    const int units = 2500;
    for (int i = 0; i < units; ++i)
        f.write(unit(QByteArray::number(i), "<source>" + text + QByteArray::number(i) + "</source>"));
    f.write("</body></file></xliff>");
    f.close();
    QByteArray saved[2];
    for (const bool tree : {false, true}) {
        IPtr<WriteNotesFile> n(new WriteNotesFile);
        n->Open(in);
        if (tree) n->GetDocument();
        n->GetItems()->GetI(units / 2)->SetXlatText(QStringLiteral("middle"));
        const QString out = dir.filePath(tree ? QStringLiteral("b.xlf") : QStringLiteral("a.xlf"));
        n->SaveAs(out);
        EXPECT_EQ(n->savesWithoutTree(), !tree);
        saved[tree] = read(out);
    }
    EXPECT_GT(saved[0].size(), 3 << 20);
    EXPECT_EQ(withoutSaveTime(saved[0]), withoutSaveTime(saved[1]));

    IPtr<WriteNotesFile> n(new WriteNotesFile);
    const QString out = dir.filePath(QStringLiteral("a.xlf"));
    n->Open(out);
    n->GetItems()->GetI(units - 1)->SetComment(QStringLiteral("bad \x01"));
    EXPECT_THROW(n->SaveAs(out), Exception);
    EXPECT_EQ(read(out), saved[0]);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

} // namespace noteswritetest
