// The repository's files: TMX as written and read, the order of equal texts
// after a load, failed loads keeping the previous content, the older binary
// form with its upgrade questions and its checks, and saving.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "../../../testsupport/fbmd/FbmdWriter.h"

#include "loom/Dialogs.h"

#include <kxtest/QtPrinters.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace repofilestest {

// Texts are read and written by these tags, whereas GetIndex takes the position of a language in
// the repository's own list, which depends on the order in which languages came in.
const QString EN = QStringLiteral("en-US");
const QString DE = QStringLiteral("de-DE");
const QString FR = QStringLiteral("fr-FR");

// A temporary folder per test, and an empty dialog script before and after it.
class RepositoryFiles : public ::testing::Test {
protected:
    // The script is shared by the process: answers left unused and questions already noted would
    // otherwise reach the next test and upset its counts.
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // A missing file reads as empty bytes, so the checks on its content fail without a crash.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

IPtr<IPolyxRepository> newRepository() { return IPtr<IPolyxRepository>(new TPolyxRepository); }

// The contexts in the order of one language's index. The tests give each record its own context,
// so this shows the order even among records with equal texts.
QStringList contexts(const IPtr<IPolyxRepository>& r, int langIndex)
{
    QStringList out;
    const auto index = r->GetIndex(langIndex);
    for (int i = 0; i < index->GetCount(); ++i) out << index->GetR(i)->GetContext();
    return out;
}

// Wraps the units in a minimal document, so that a test spells out only the part it is about.
QByteArray tmx(const QByteArray& units)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header creationtool=\"tool\" "
           "srclang=\"en-US\"/><body>"
           + units + "</body></tmx>";
}

TEST_F(RepositoryFiles, WrittenTmxHasTheSkeletonAndUtcStamps)
{
    auto r = newRepository();
    auto rec = r->AddRecord();
    rec->SetContext(QStringLiteral("id1"));
    rec->Put(EN, QStringLiteral("Hello & <you>"));
    // A line break inside a text must be written and read back as CR LF, not reduced to LF.
    rec->Put(DE, QStringLiteral("Hallo\r\nzusammen"));
    rec->SetComment(DE, QStringLiteral("greeting"));
    const QString file = path(QStringLiteral("out.tmx"));
    r->SaveAs(file);
    // A successful save clears the modified flag.
    EXPECT_FALSE(r->GetModified());
    const QByteArray bytes = read(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE tmx SYSTEM \""));
    EXPECT_TRUE(bytes.contains("/oscarStandards/tmx/tmx14.dtd\">\r\n<tmx version=\"1.4\">"));
    EXPECT_TRUE(bytes.contains("creationtool=\"Kestrix Polyxbench\""));
    EXPECT_TRUE(bytes.contains("adminlang=\"en-US\" srclang=\"en-US\""));
    // Matches both date attributes in the form 20240131T235959Z, that is, eight digits, "T", six
    // digits and "Z".
    const QRegularExpression stamp(QStringLiteral("(creationdate|changedate)=\"(\\d{8}T\\d{6}Z)\""));
    int stamps = 0;
    for (auto it = stamp.globalMatch(QString::fromUtf8(bytes)); it.hasNext(); ++stamps) {
        const auto when = QDateTime::fromString(it.next().captured(2), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // The "Z" is matched as a plain letter, so the parsed value does not know that it is UTC;
        // date and time are therefore put together again as UTC before the comparison.
        const QDateTime utc(when.date(), when.time(), Qt::UTC);
        // Two minutes either way allow for a slow run, while a stamp in local time of another zone
        // would be off by far more.
        EXPECT_LE(std::abs(utc.secsTo(QDateTime::currentDateTimeUtc())), 120);
    }
    // Guards the loop above, which would pass without checking anything if no stamp matched.
    EXPECT_EQ(stamps, 2);
    EXPECT_TRUE(bytes.contains("<tu tuid=\"id1\"><tuv xml:lang=\"en-US\"><seg>Hello &amp; &lt;you&gt;</seg></tuv>"));
    EXPECT_TRUE(bytes.contains("<tuv xml:lang=\"de-DE\"><seg>Hallo\r\nzusammen</seg><note>greeting</note></tuv>"));

    auto back = newRepository();
    back->Load(file);
    ASSERT_EQ(back->GetRecCount(), 1);
    EXPECT_EQ(back->GetRecord(0)->Get(DE), QStringLiteral("Hallo\r\nzusammen"));
    EXPECT_EQ(back->GetRecord(0)->GetComment(DE), QStringLiteral("greeting"));
    EXPECT_EQ(back->GetRecord(0)->GetContext(), QStringLiteral("id1"));
    // The author read back is the same text the file carries as its creation tool.
    EXPECT_EQ(static_cast<TPolyxRepository*>(back.get())->Author(), QStringLiteral("Kestrix Polyxbench"));
}

TEST_F(RepositoryFiles, FormattedTmxIsIndentedAndReadsBack)
{
    // The switch is global; it is kept here and restored at the end.
    const bool keep = PolyxRepositoryFormattedXML;
    PolyxRepositoryFormattedXML = true;
    // Covers a repository made from nothing and one read from a file without indentation; in the
    // second case the units that were read must be laid out like the new one.
    for (bool fresh : {true, false}) {
        auto r = newRepository();
        if (!fresh)
            r->Load(write(QStringLiteral("in.tmx"), tmx("<tu><tuv xml:lang=\"en-US\"><seg>x</seg></tuv></tu>")));
        r->AddRecord()->Put(EN, QStringLiteral("y"));
        const QString file = path(QStringLiteral("formatted.tmx"));
        r->SaveAs(file);
        const QByteArray bytes = read(file);
        EXPECT_TRUE(bytes.contains("\r\n  <body>\r\n    <tu>\r\n      <tuv xml:lang=\"en-US\">\r\n        <seg>"))
            << fresh << bytes.constData();
        auto back = newRepository();
        back->Load(file);
        // One record from the new repository, two where one had been loaded before.
        EXPECT_EQ(back->GetRecCount(), fresh ? 1 : 2);
    }
    PolyxRepositoryFormattedXML = keep;
}

TEST_F(RepositoryFiles, LoadOrdersEqualTextsAsOneByOneInsertion)
{
    // Contexts 0..5; texts chosen with repeats and a unit that lacks German.
    const char* en[] = {"b", "a", "b", "a", "c", "a"};
    // The null entry stands for a unit without German at all, the "" for one with an empty German
    // text.
    const char* de[] = {"x", "y", "", "x", nullptr, "y"};
    QByteArray units;
    auto sequential = newRepository();
    // Builds the same six records twice: as units for the file and one by one in the repository
    // that serves as the measure.
    for (int i = 0; i < 6; ++i) {
        units += "<tu tuid=\"" + QByteArray::number(i) + "\"><tuv xml:lang=\"en-US\"><seg>" + en[i] + "</seg></tuv>";
        if (de[i]) units += QByteArray("<tuv xml:lang=\"de-DE\"><seg>") + de[i] + "</seg></tuv>";
        units += "</tu>";
        auto rec = sequential->AddRecord();
        rec->SetContext(QString::number(i));
        rec->Put(EN, QString::fromLatin1(en[i]));
        rec->Put(DE, de[i] ? QString::fromLatin1(de[i]) : QString());
    }
    auto loaded = newRepository();
    loaded->Load(write(QStringLiteral("order.tmx"), tmx(units)));
    // Among equal texts the later record comes first: "a" belongs to 1, 3 and 5 and is listed as
    // 5, 3, 1; then "b" with 2, 0 and "c" with 4.
    EXPECT_EQ(contexts(loaded, 0), (QStringList{"5", "3", "1", "2", "0", "4"}));
    // Unit 4 without German and unit 2 with an empty text count as equal and come first, followed
    // by "x" with 3, 0 and "y" with 5, 1.
    EXPECT_EQ(contexts(loaded, 1), (QStringList{"4", "2", "3", "0", "5", "1"}));
    for (int li = 0; li < 2; ++li) EXPECT_EQ(contexts(loaded, li), contexts(sequential, li)) << li;
    // Filling the records during a load does not count as a change.
    EXPECT_FALSE(loaded->GetModified());
    EXPECT_TRUE(loaded->GetLoaded());
}

// A file large enough for its keys to be made in pieces: every index in
// the one-by-one insertion order, and an index first used after changes
// the same as one used before them.
TEST_F(RepositoryFiles, IndexesUsedLateOrEarlyAgree)
{
    // Words that differ in letter case alone, one with an umlaut, one with a line break and an
    // empty one, so that the keys meet the harder cases of comparison.
    const char* words[] = {"Datei", "\u00c4nderung", "datei", "Zeile\r\nzwei", "", "ab", "Ab", "b"};
    QByteArray units;
    std::vector<QString> fr;
    for (int i = 0; i < 5000; ++i) {
        // The multiplier runs through the words in another order than the German text does. Eight
        // words and 13 endings give 104 different texts for 5000 units, so each occurs about 48
        // times and the order of equal texts is well tested.
        const QString f = QString::fromUtf8(words[(i * 7) % 8]) + QString::number(i % 13);
        fr.push_back(f);
        units += "<tu tuid=\"" + QByteArray::number(i) + "\"><tuv xml:lang=\"en-US\"><seg>e"
                 + QByteArray::number(i % 97) + "</seg></tuv><tuv xml:lang=\"de-DE\"><seg>" + words[i % 8]
                 + "</seg></tuv><tuv xml:lang=\"fr-FR\"><seg>" + f.toHtmlEscaped().toUtf8() + "</seg></tuv></tu>";
    }
    const QString file = write(QStringLiteral("large.tmx"), tmx(units));
    auto late = newRepository();
    auto early = newRepository();
    late->Load(file);
    early->Load(file);
    // Touches every index of this repository before the changes. The other one is left alone until
    // the comparison at the end.
    for (int li = 0; li < early->GetLangCount(); ++li) ASSERT_TRUE(early->GetIndex(li));

    // French as one-by-one insertion orders it: a stable sort by key of
    // the records taken last first.
    std::vector<int> order(fr.size());
    // Starts with 4999 and goes down to 0. As the sort keeps the order of equal keys, later
    // records stay in front of earlier ones.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(order.size() - 1 - i);
    const std::uint32_t lcid = LangTagToLCID(FR);
    std::vector<QByteArray> keys;
    for (const QString& f : fr) keys.push_back(TPolyxRepositoryIndex::MakeKey(lcid, f));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    QStringList expected;
    for (int i : order) expected << QString::number(i);
    EXPECT_EQ(contexts(early, 2), expected);

    // The loop makes the same three kinds of change in both: an edited text, a deleted record and
    // an added one. In one repository the existing indexes must follow, in the other they are
    // first used afterwards.
    for (const auto& r : {late, early}) {
        r->GetRecord(7)->Put(DE, QStringLiteral("ge\u00e4ndert"));
        r->DeleteRecord(3);
        auto added = r->AddRecord();
        added->SetContext(QStringLiteral("new"));
        // Unit 16 already has this French text (word 0, ending 16 mod 13 = 3), so the new record
        // must also find its place among equal ones.
        added->Put(FR, QStringLiteral("Datei3"));
    }
    for (int li = 0; li < 3; ++li) EXPECT_EQ(contexts(late, li), contexts(early, li)) << li;
}

TEST_F(RepositoryFiles, KeysIntoAKeptBufferEqualNewKeys)
{
    // The text up to a NUL, line breaks as LF; the buffer holds one key
    // after another of different lengths.
    const QString texts[] = {QString(400, QLatin1Char('w')),
                             QStringLiteral("a\r\nb"),
                             QStringLiteral("a\nb"),
                             QStringLiteral("a\rb"),
                             QString::fromUtf16(u"cut\0here\r\n", 10),
                             QString::fromUtf16(u"line\r\nthen\0cut", 14),
                             QString::fromUtf16(u"\0", 1),
                             QString(),
                             QStringLiteral("\u00c4nderung in einer l\u00e4ngeren Zeile\r"),
                             QStringLiteral("x")};
    // Starts with foreign content, which the first key must replace and not extend.
    QByteArray buffer = "stale";
    // The long text of 400 letters comes first, so bytes left over from its key would show in the
    // shorter ones after it.
    for (std::uint32_t lcid : {0x0409u, 0x0407u})
        for (const QString& t : texts) {
            TPolyxRepositoryIndex::MakeKey(lcid, t, buffer);
            EXPECT_EQ(buffer, TPolyxRepositoryIndex::MakeKey(lcid, t)) << lcid << " " << t.size();
        }
    // CR LF and LF are the same line break to the index, so texts that differ in that alone are
    // equal.
    EXPECT_EQ(TPolyxRepositoryIndex::MakeKey(0x0409, QStringLiteral("a\r\nb")),
              TPolyxRepositoryIndex::MakeKey(0x0409, QStringLiteral("a\nb")));
    // The explicit length takes the NUL into the string. What follows it has no effect on the key,
    // which is that of "ab".
    EXPECT_EQ(TPolyxRepositoryIndex::MakeKey(0x0409, QString::fromUtf16(u"ab\0\rc", 5)),
              TPolyxRepositoryIndex::MakeKey(0x0409, QStringLiteral("ab")));
    // With the NUL in front no text is left, and the key is empty.
    EXPECT_TRUE(TPolyxRepositoryIndex::MakeKey(0x0409, QString::fromUtf16(u"\0x", 2)).isEmpty());
}

TEST_F(RepositoryFiles, LanguagesComeInTheFirstUnitsOrderThenSorted)
{
    auto r = newRepository();
    r->Load(write(QStringLiteral("langs.tmx"),
                  tmx("<tu><tuv xml:lang=\"fr-FR\"><seg>f</seg></tuv><tuv xml:lang=\"de-DE\"><seg>d</seg></tuv></tu>"
                      "<tu><tuv xml:lang=\"it-IT\"><seg>i</seg></tuv><tuv xml:lang=\"en-US\"><seg>e</seg></tuv>"
                      "<tuv xml:lang=\"fr-FR\"><seg>a</seg></tuv><tuv xml:lang=\"\"><seg>none</seg></tuv>"
                      "<tuv xml:lang=\"fr-FR\"><seg>second</seg></tuv></tu>")));
    // The first unit sets fr-FR and de-DE in its own order. The second adds it-IT and en-US, which
    // are sorted behind them; the empty tag makes no language.
    QStringList langs;
    for (int i = 0; i < r->GetLangCount(); ++i) langs << r->GetLangs()->GetLang(i);
    EXPECT_EQ(langs, (QStringList{"fr-FR", "de-DE", "en-US", "it-IT"}));
    // A unit without a language stands first in that language's index;
    // a language given twice in one unit counts once.
    EXPECT_EQ(r->GetIndex(2)->GetR(0)->Get(FR), QStringLiteral("f"));
    EXPECT_EQ(r->GetIndex(0)->GetCount(), 2);
    // Records are held with the last unit first, so this is the second unit. Of its two French
    // texts the first one, "a", is kept.
    EXPECT_EQ(r->GetRecord(0)->Get(FR), QStringLiteral("a"));
    r->DeleteRecord(0);
    // The unit that is left has no Italian text but is still in the Italian index: an index covers
    // the records without a text as well.
    EXPECT_EQ(r->GetIndex(3)->GetCount(), 1);
}

TEST_F(RepositoryFiles, FailedLoadsKeepThePreviousContent)
{
    const QString good =
        write(QStringLiteral("good.tmx"), tmx("<tu><tuv xml:lang=\"en-US\"><seg>kept</seg></tuv></tu>"));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // Damaged files in the older binary form, each a variation of one small repository. This one
    // claims far more records than the file can hold.
    fbmd::Repository tooMany;
    tooMany.lcids = {0x409};
    tooMany.records = {{"a"}};
    tooMany.recCountOverride = 0x10000000;
    fbmd::Repository longText = tooMany;
    // Sets the count back to what the writer works out itself, so that the copies below have just
    // one fault each.
    longText.recCountOverride = -1;
    QByteArray cut = fbmd::write(longText);
    cut[256 + 4] = '\x7F'; // the text's length beyond the file
    fbmd::Repository newer = longText;
    newer.version = 0x05000001;
    fbmd::Repository noLang = longText;
    // No language at all, although the file still holds a record.
    noLang.lcids = {};
    noLang.langCountOverride = 0;
    fbmd::Repository badLcid = longText;
    // A number that belongs to no known language.
    badLcid.lcids = {0x7FFF};
    // The reason is looked for inside the message. For the two documents the XML parser refuses it
    // is merely "(", since the wording in the brackets is the parser's own.
    const Case cases[] = {
        {"cut.tmx", tmx("<tu><tuv xml:lang=\"en-US\"><seg>x</seg></tuv></tu>").left(60), "("},
        {"other.xml", "<xliff version=\"1.0\"/>", "Invalid repository file format."},
        {"entity.tmx", "<!DOCTYPE tmx [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><tmx>&e;</tmx>", "("},
        {"count.rps", fbmd::write(tooMany), "Invalid repository file format."},
        {"length.rps", cut, "Invalid repository file format."},
        {"version.rps", fbmd::write(newer), "Invalid repository file version."},
        {"nolang.rps", fbmd::write(noLang), "Invalid repository file format."},
        {"lcid.rps", fbmd::write(badLcid), "Invalid repository file format."},
        {"header.rps", QByteArray("FBMD\0\0", 6), "Invalid repository file format."},
    };
    auto r = newRepository();
    // The upgrade question is turned off, because the script holds no answer for it here.
    static_cast<TPolyxRepository*>(r.get())->SetDontAskUpgrade(true);
    for (const Case& c : cases) {
        // Each case starts from one loaded and one added record, so a later case does not depend
        // on what an earlier one left.
        r->Load(good);
        r->AddRecord()->Put(EN, QStringLiteral("added"));
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        try {
            r->Load(file);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EPolyxRepositoryError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Unable to load repository \"%1\"\r\n").arg(file)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.reason))) << c.name << e.Message().toStdString();
        }
        // Both records are still there, the added one in front because the newest record has index
        // 0.
        ASSERT_EQ(r->GetRecCount(), 2) << c.name;
        EXPECT_EQ(r->GetRecord(0)->Get(EN), QStringLiteral("added"));
        EXPECT_EQ(r->GetRecord(1)->Get(EN), QStringLiteral("kept"));
        EXPECT_TRUE(r->GetModified());
        // The records and the modified flag survive the failure, but the repository no longer
        // counts as loaded and has lost its file name. Saving it then takes SaveAs, as Save
        // without a name throws.
        EXPECT_FALSE(r->GetLoaded());
        EXPECT_EQ(r->GetFileName(), QString());
    }
    EXPECT_THROW(r->Load(path(QStringLiteral("missing.tmx"))), EPolyxRepositoryError);
    EXPECT_EQ(r->GetRecCount(), 2);
}

TEST_F(RepositoryFiles, BinaryFileLoadsAndUpgradesToTmxBesideIt)
{
    fbmd::Repository bin;
    bin.lcids = {0x409, 0x407};
    // The texts stand in the file as source literals: the first as a quoted C string, the second
    // as a Pascal string in which '' is one apostrophe and #33 is "!". The \xFC and \xDF are
    // single bytes of the language's code page and must come out as ü and ß.
    bin.records = {{"\"C \\\"quoted\\\"\"", "'Pas''cal'#33"}, {"plain", "gr\xFC\xDF"}, {"", "nur deutsch"}};
    const QString rps = write(QStringLiteral("old.rps"), fbmd::write(bin));
    auto r = newRepository();
    // A record from before the load; a successful load must drop it, and its language too.
    r->AddRecord()->Put(FR, QStringLiteral("earlier"));
    // The answer is put in the script before the load that asks for it. The check box stays off,
    // so the question will come again at the save.
    kx::DialogScript::pushChecked(mrOk, false);
    r->Load(rps);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              QStringLiteral("The repository file appears to be in an older format. It will be saved to .TMX format."));
    EXPECT_EQ(r->GetVersion(), PolyxBinaryRepositoryVersion);
    EXPECT_DOUBLE_EQ(static_cast<TPolyxRepository*>(r.get())->DateCreated(), 45000.5);
    ASSERT_EQ(r->GetRecCount(), 3);
    ASSERT_EQ(r->GetLangCount(), 2);
    // The last record of the file has index 0, so the texts appear here in reverse order.
    EXPECT_EQ(r->GetRecord(0)->Get(DE), QStringLiteral("nur deutsch"));
    EXPECT_EQ(r->GetRecord(1)->Get(EN), QStringLiteral("C \"quoted\""));
    EXPECT_EQ(r->GetRecord(1)->Get(DE), QStringLiteral("Pas'cal!"));
    EXPECT_EQ(r->GetRecord(2)->Get(DE), QStringLiteral("grüß"));

    // Saving asks for the new name, writes ".tmx" and leaves the old file.
    kx::DialogScript::pushChecked(mrOk, true);
    r->Save();
    const QString tmxName = path(QStringLiteral("old.tmx"));
    EXPECT_EQ(r->GetFileName(), tmxName);
    EXPECT_EQ(r->GetVersion(), PolyxTMXRepositoryVersion);
    // The old file must stay the same byte for byte.
    EXPECT_EQ(read(rps), fbmd::write(bin));
    const QByteArray saved = read(tmxName);
    EXPECT_FALSE(saved.contains("earlier"));
    EXPECT_TRUE(saved.contains("<seg>nur deutsch</seg>"));
    // The check box ticked in the answer has been taken over as the setting.
    EXPECT_TRUE(static_cast<TPolyxRepository*>(r.get())->DontAskUpgrade());

    // Declining the overwrite question writes nothing.
    auto again = newRepository();
    again->Load(rps); // not asked: the check box was set
    // Also forgets the questions asked so far, so that the count below covers the overwrite
    // question alone.
    kx::DialogScript::clear();
    kx::DialogScript::push(mrCancel);
    // Cuts the file to ten bytes as a mark: if Save wrote anything, the size would change.
    QFile::resize(tmxName, 10);
    again->Save();
    EXPECT_EQ(read(tmxName).size(), 10);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              QStringLiteral("File \"%1\" already exists. Overwrite it?").arg(tmxName));
    // The setting holds for other repositories as well, as the load above without a question
    // shows, so it is reset for later tests.
    static_cast<TPolyxRepository*>(r.get())->SetDontAskUpgrade(false);
}

TEST_F(RepositoryFiles, SavingNamedFilesAndClearing)
{
    auto r = newRepository();
    // Without a file name Save has nowhere to write and throws.
    EXPECT_THROW(r->Save(), EPolyxRepositoryError);
    // An empty repository is a TMX document with header and body.
    r->SaveAs(path(QStringLiteral("empty.tmx")));
    EXPECT_TRUE(read(path(QStringLiteral("empty.tmx"))).contains("<body/>"));
    // Removed so that the count of files near the end finds the named file alone.
    QFile::remove(path(QStringLiteral("empty.tmx")));
    r = newRepository();
    // A named repository never read keeps the file's records.
    const QString file =
        write(QStringLiteral("named.tmx"), tmx("<tu><tuv xml:lang=\"en-US\"><seg>on disk</seg></tuv></tu>"));
    // Setting the name reads nothing yet; the repository stays unloaded until the save.
    r->SetFileName(file);
    EXPECT_FALSE(r->GetLoaded());
    r->Save();
    EXPECT_TRUE(read(file).contains("<seg>on disk</seg>"));
    // A new repository saved under the name of an existing file writes
    // what it holds.
    auto fresh = newRepository();
    fresh->AddRecord()->Put(EN, QStringLiteral("mine"));
    fresh->SaveAs(file);
    EXPECT_TRUE(read(file).contains("<seg>mine</seg>"));
    EXPECT_FALSE(read(file).contains("on disk"));
    // A text XML cannot carry is refused and the file stays as it was.
    fresh->AddRecord()->Put(EN, QStringLiteral("bell\x07"));
    EXPECT_THROW(fresh->Save(), Exception);
    EXPECT_TRUE(read(file).contains("<seg>mine</seg>"));
    // One file in the folder means that the refused save left no half-written or temporary file
    // beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);

    // The routine on the process's repository: a missing file empties it.
    auto process = PolyxRepositoryGetRepository();
    // Gives the shared repository a name; Open then reads the one record of that file.
    PolyxRepositorySetFileName(file);
    EXPECT_EQ(PolyxRepositoryGetFileName(), file);
    PolyxRepositoryOpen();
    EXPECT_EQ(process->GetRecCount(), 1);
    PolyxRepositorySetFileName(path(QStringLiteral("nothing.tmx")));
    EXPECT_EQ(PolyxRepositoryGetFileName(), QString());
    // The reference taken before still shows the process's repository: it is emptied in place, and
    // it does not count as modified.
    EXPECT_EQ(process->GetRecCount(), 0);
    EXPECT_FALSE(PolyxRepositoryModified());
}

} // namespace repofilestest
