// The repository in memory: record numbering, the sorted language indexes,
// searches, the notifier and update brackets, and the routines on the
// process's repository.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include <kxtest/QtPrinters.h>

#include <QStringList>

namespace repotest {

const QString EN = QStringLiteral("en-US");
const QString DE = QStringLiteral("de-DE");
const QString FR = QStringLiteral("fr-FR");
// The numeric ids match the names above: the routines on the process's repository take these
// numbers, while records are read and written by language name.
constexpr std::uint32_t LCID_EN = 0x409;
constexpr std::uint32_t LCID_DE = 0x407;

// Each call gives a repository of its own, so tests using it need no cleaning up, unlike those on
// the process's repository.
IPtr<IPolyxRepository> newRepository() { return IPtr<IPolyxRepository>(new TPolyxRepository); }

// The texts of one language in the order of an index.
QStringList column(const IPtr<IPolyxRepository>& r, int langIndex, const QString& lang)
{
    // The index decides the order and lang the text that is read, so the two may name different
    // languages.
    QStringList out;
    const auto index = r->GetIndex(langIndex);
    for (int i = 0; i < index->GetCount(); ++i) out << index->GetR(i)->Get(lang);
    return out;
}

// Contexts tell records with equal texts apart, which the texts from column cannot do.
QStringList contexts(const IPtr<IPolyxRepository>& r, int langIndex)
{
    QStringList out;
    const auto index = r->GetIndex(langIndex);
    for (int i = 0; i < index->GetCount(); ++i) out << index->GetR(i)->GetContext();
    return out;
}

// The tu elements below body.
int unitCount(const IPtr<IPolyxRepository>& r)
{
    // The cast reaches the document behind the interface. Counting there shows that a deleted
    // record has left the XML and not just the indexes.
    const Node body = FindChildElement(static_cast<TPolyxRepository*>(r.get())->GetDocument().documentElement(),
                                       QStringLiteral("body"));
    int n = 0;
    // The comparison adds 1 or 0, so other nodes below body do not count.
    for (Node c = body.firstChild(); c; c = c.nextSibling()) n += c.nodeName() == QLatin1String("tu");
    return n;
}

// Turns each call into one string, so a test can compare the whole sequence, order included. Most
// entries carry the English text the record has at the moment of the call.
class TRecordingNotifier : public TInterfacedObject, public IPolyxRepositoryNotifier {
public:
    KX_INTERFACES(IPolyxRepositoryNotifier)
    void RecordAdded(const IPtr<IPolyxRepositoryRecord>&) override { events << QStringLiteral("added"); }
    void RecordDeleted(const IPtr<IPolyxRepositoryRecord>& r) override
    {
        // The text is read during the call, which works because a deleted record can still be read
        // while it is being reported.
        events << QStringLiteral("deleted ") + r->Get(EN);
    }
    void RecordChanging(const IPtr<IPolyxRepositoryRecord>& r) override
    {
        // Called before the new text is in place, so this records the old one: for the first Put
        // on a record nothing follows the word.
        events << QStringLiteral("changing ") + r->Get(EN);
    }
    void RecordChanged(const IPtr<IPolyxRepositoryRecord>& r) override
    {
        events << QStringLiteral("changed ") + r->Get(EN);
    }
    void LangAdded(const QString& lang) override { events << QStringLiteral("lang+ ") + lang; }
    void LangDeleted(const QString& lang) override { events << QStringLiteral("lang- ") + lang; }
    void BeginUpdate() override { events << QStringLiteral("begin"); }
    void EndUpdate() override { events << QStringLiteral("end"); }
    QStringList events;
};

// Records go in as b, a, c and are numbered a, b, c: a record's number is its place in the first
// language's index and can shift when texts are put.
TEST(PolyxRepository, RecordsAreNumberedInTheFirstLanguagesOrder)
{
    auto r = newRepository();
    for (const char* t : {"b", "a", "c"}) r->AddRecord()->Put(EN, QString::fromLatin1(t));
    EXPECT_EQ(column(r, 0, EN), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(r->GetRecord(0)->Get(EN), QStringLiteral("a"));
    EXPECT_TRUE(r->GetModified());
    // A language added later: every text empty there, the numbering kept.
    EXPECT_EQ(r->AddLang(DE), 1);
    // Language names compare without regard to letter case, so this finds the German index already
    // there and does not add another.
    EXPECT_EQ(r->AddLang(QStringLiteral("DE-de")), 1);
    EXPECT_EQ(column(r, 1, DE), (QStringList{"", "", ""}));
    EXPECT_EQ(r->GetRecord(2)->Get(EN), QStringLiteral("c"));
    EXPECT_EQ(r->GetRecCount(), 3);
    // A number past either end gives a null record and no exception.
    EXPECT_FALSE(r->GetRecord(3));
    EXPECT_FALSE(r->GetRecord(-1));
    // Translations sort the second index without moving the numbering.
    r->GetRecord(0)->Put(DE, QStringLiteral("z"));
    r->GetRecord(2)->Put(DE, QStringLiteral("m"));
    // Empty text sorts before any other, so the untranslated record b leads. The numbering still
    // follows English, where it stands in the middle.
    EXPECT_EQ(column(r, 1, DE), (QStringList{"", "m", "z"}));
    EXPECT_EQ(column(r, 0, EN), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(r->GetLangs()->GetLang(1), DE);
    EXPECT_EQ(r->GetLangs()->IndexOfLang(QStringLiteral("de-de")), 1);
    EXPECT_EQ(r->GetLangs()->GetLangName(1), LCIDToLangName(LCID_DE));
    const auto indexes = Supports<IPolyxRepositoryIndexList>(r);
    ASSERT_TRUE(indexes);
    EXPECT_EQ(indexes->IndexOfIndex(r->GetIndex(1)), 1);
    // An index that is not in the list, null included, gives -1.
    EXPECT_EQ(indexes->IndexOfIndex(nullptr), -1);
    EXPECT_FALSE(r->GetIndex(2));
    // Moving a record puts it at the new place whichever way it goes.
    const auto index = r->GetIndex(0);
    // The target is counted before the record is taken out: with three records, 3 means behind the
    // last one, so a moves to the end.
    index->MoveRecord(0, 3);
    EXPECT_EQ(column(r, 0, EN), (QStringList{"b", "c", "a"}));
    index->MoveRecord(2, 0);
    EXPECT_EQ(column(r, 0, EN), (QStringList{"a", "b", "c"}));
}

// Sorted, the texts are apple 0, banana 1, banana 2, cherry 3, date 4. A hit gives the first of
// equal texts, so banana gives 1. A miss gives the place for insertion: blueberry falls before
// cherry at 3, and zebra gives 5, the count.
TEST(PolyxRepository, SearchTextGivesTheFirstPlaceNotBelowTheText)
{
    auto r = newRepository();
    for (const char* t : {"apple", "cherry", "banana", "banana", "date"})
        r->AddRecord()->Put(EN, QString::fromLatin1(t));
    struct Case {
        const char* text;
        bool found;
        int pos;
    };
    for (const Case& c : {Case{"banana", true, 1}, Case{"blueberry", false, 3}, Case{"aardvark", false, 0},
                          Case{"zebra", false, 5}, Case{"date", true, 4}}) {
        // Starts at -1, a value no search gives here, so a search that failed without setting the
        // position would show.
        int pos = -1;
        EXPECT_EQ(r->SearchText(QString::fromLatin1(c.text), EN, pos), c.found) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
    }
    int pos = -1;
    // The repository has no French, so there is no index to search; the position is still set, to
    // 0.
    EXPECT_FALSE(r->SearchText(QStringLiteral("apple"), FR, pos));
    EXPECT_EQ(pos, 0);
    // Line breaks compare as LF: CR LF text is found by LF text.
    r->AddRecord()->Put(EN, QStringLiteral("line one\r\nline two"));
    EXPECT_TRUE(r->SearchText(QStringLiteral("line one\nline two"), EN, pos));
    // The stored text keeps its CR LF; just the comparison treats the line breaks as equal.
    EXPECT_EQ(r->GetIndex(0)->GetR(pos)->Get(EN), QStringLiteral("line one\r\nline two"));
}

TEST(PolyxRepository, EqualTextsStandNewestFirstAndRecordsAreFound)
{
    auto r = newRepository();
    for (int i = 0; i < 4; ++i) {
        auto rec = r->AddRecord();
        rec->SetContext(QString::number(i));
        // Odd records get a and even ones b. The newer comes first among equals, so the a group
        // reads 3, 1 and the b group 2, 0.
        rec->Put(EN, i % 2 ? QStringLiteral("a") : QStringLiteral("b"));
    }
    EXPECT_EQ(contexts(r, 0), (QStringList{"3", "1", "2", "0"}));
    for (int i = 0; i < 4; ++i) {
        int pos = -1;
        // A search by text alone stops at the first of the equal texts. Finding a record has to go
        // on to that very record, or records 1 and 3 would get their neighbour's position.
        ASSERT_TRUE(r->FindRecordPos(r->GetRecord(i), EN, pos));
        EXPECT_EQ(pos, i);
        EXPECT_EQ(r->GetIndex(0)->IndexOfRecord(r->GetRecord(i)), i);
    }
}

TEST(PolyxRepository, DeletingRecordsAndLanguages)
{
    auto r = newRepository();
    for (const char* t : {"x", "y", "z"}) {
        auto rec = r->AddRecord();
        rec->Put(EN, QString::fromLatin1(t));
        rec->Put(DE, QStringLiteral("de ") + QString::fromLatin1(t));
    }
    // Number 1 is y, which must leave both language indexes. Number 7 does not exist, and deleting
    // it does nothing.
    r->DeleteRecord(1);
    r->DeleteRecord(7);
    EXPECT_EQ(column(r, 0, EN), (QStringList{"x", "z"}));
    EXPECT_EQ(column(r, 1, DE), (QStringList{"de x", "de z"}));
    EXPECT_EQ(unitCount(r), 2);
    // Deleting the master language makes the next one the master.
    r->DeleteLang(EN);
    EXPECT_EQ(r->GetLangCount(), 1);
    // Numbers now follow the German index, and reading the deleted language gives an empty text.
    EXPECT_EQ(r->GetRecord(0)->Get(DE), QStringLiteral("de x"));
    EXPECT_EQ(r->GetRecord(0)->Get(EN), QString());
    // Deleting the only language leaves nothing.
    const auto held = r->GetRecord(0);
    // This also removes the records, so the reference taken just before is what keeps one of them
    // reachable for the checks below.
    r->DeleteLang(DE);
    EXPECT_EQ(r->GetLangCount(), 0);
    EXPECT_EQ(r->GetRecCount(), 0);
    EXPECT_FALSE(r->GetRecord(0));
    // A record a caller still holds reads empty and takes no text.
    held->Put(DE, QStringLiteral("again"));
    EXPECT_EQ(held->Get(DE), QString());
}

// The concrete type is held here because GetDocument is needed to look at the XML itself.
TEST(PolyxRepository, ReadingATextFirstAddsAnEmptyUnit)
{
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    auto rec = r->AddRecord();
    // Even a read creates the tu element for the record, but no tuv for the language, so the unit
    // found below has no children.
    EXPECT_EQ(rec->Get(EN), QString());
    const Node body = FindChildElement(r->GetDocument().documentElement(), QStringLiteral("body"));
    ASSERT_TRUE(body);
    const Node tu = FindChildElement(body, QStringLiteral("tu"));
    ASSERT_TRUE(tu);
    EXPECT_FALSE(tu.hasChildNodes());
    // Comments need a tuv; the context does not set Modified.
    rec->SetComment(EN, QStringLiteral("lost"));
    EXPECT_EQ(rec->GetComment(EN), QString());
    rec->Put(EN, QStringLiteral("t"));
    rec->SetComment(EN, QStringLiteral("kept"));
    EXPECT_EQ(rec->GetComment(EN), QStringLiteral("kept"));
    // The earlier Put has set the flag, so it is cleared to see the effect of the context alone.
    r->SetModified(false);
    rec->SetContext(QStringLiteral("ctx"));
    EXPECT_FALSE(r->GetModified());
    // The context is kept as the tuid attribute of the unit, which is how it ends up in the file
    // although the flag stays unset.
    EXPECT_EQ(tu.attribute(QStringLiteral("tuid")), QStringLiteral("ctx"));
}

TEST(PolyxRepository, NotifierSeesChangesOutsideUpdateBrackets)
{
    auto r = newRepository();
    IPtr<TRecordingNotifier> n(new TRecordingNotifier);
    // The repository gets a reference of its own to the same object, while n stays with the test
    // so that the events can be read.
    r->SetNotifier(IPtr<IPolyxRepositoryNotifier>(n.get()));
    // Adding the language first keeps its events apart from the record's; in other tests the first
    // Put brings the language in.
    r->AddLang(EN);
    auto rec = r->AddRecord();
    rec->Put(EN, QStringLiteral("one"));
    r->BeginUpdate();
    // Brackets nest. The inner pair is not reported, and the record added inside it gives no
    // events of its own: the notifier sees one begin and one end for the lot.
    r->BeginUpdate();
    r->AddRecord()->Put(EN, QStringLiteral("two"));
    r->EndUpdate();
    EXPECT_TRUE(r->GetUpdating());
    r->EndUpdate();
    EXPECT_FALSE(r->GetUpdating());
    // The order is one, two, so number 0 is the record with the text one.
    r->DeleteRecord(0);
    EXPECT_EQ(n->events, (QStringList{"begin", "lang+ en-US", "end", "added", "changing ", "changed one", "begin",
                                      "end", "deleted one"}));
    // Taken off again, so nothing more is reported once the events have been compared.
    r->SetNotifier(nullptr);
}

TEST(PolyxRepositoryRoutines, AddGetReplaceAndForceAdd)
{
    auto r = PolyxRepositoryGetRepository();
    // The repository is shared by the whole process, so the test empties it before and after, and
    // the record counts below start from zero.
    r->Clear();
    EXPECT_TRUE(
        PolyxRepositoryAddString(QStringLiteral("Open"), LCID_EN, QStringLiteral("Öffnen"), LCID_DE, QString()));
    EXPECT_TRUE(PolyxRepositoryAddString(QStringLiteral("Open"), LCID_EN, QStringLiteral("Aufmachen"), LCID_DE,
                                         QStringLiteral("menu")));
    // The same translation in other ASCII letter case adds nothing.
    EXPECT_TRUE(PolyxRepositoryAddString(QStringLiteral("Open"), LCID_EN, QStringLiteral("aufmachen"), LCID_DE,
                                         QStringLiteral("menu")));
    // Three adds, two records: the third differs from Aufmachen just in letter case and counts as
    // the same translation, which still returns true.
    EXPECT_EQ(r->GetRecCount(), 2);
    // An id that stands for no known language is refused.
    EXPECT_FALSE(PolyxRepositoryAddString(QStringLiteral("Open"), 0x7FFF, QStringLiteral("x"), LCID_DE, QString()));

    IPtr<IPolyxWideStrings> list(new TPolyxWideStringList);
    // The context menu narrows the result to the record added with it, while an empty context, as
    // in the next search, matches records of any context.
    ASSERT_TRUE(PolyxRepositoryGetString(QStringLiteral("Open"), LCID_EN, list, LCID_DE, QStringLiteral("menu")));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->Get(0), QStringLiteral("Aufmachen"));
    ASSERT_TRUE(PolyxRepositoryGetString(QStringLiteral("Open"), LCID_EN, list, LCID_DE, QString()));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_FALSE(PolyxRepositoryGetString(QStringLiteral("Close"), LCID_EN, list, LCID_DE, QString()));
    // A failed search also empties the list, so the two texts from the search before do not remain
    // in it.
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_FALSE(PolyxRepositoryGetString(QStringLiteral("Open"), LCID_EN, list, 0x40C, QString()));

    // The record is chosen by original, old translation and context together. If no record has the
    // old translation, as in the next call, the result is false.
    EXPECT_TRUE(PolyxRepositoryReplaceString(QStringLiteral("Open"), LCID_EN, QStringLiteral("Aufmachen"), LCID_DE,
                                             QStringLiteral("Öffne"), QStringLiteral("menu")));
    EXPECT_FALSE(PolyxRepositoryReplaceString(QStringLiteral("Open"), LCID_EN, QStringLiteral("nothing"), LCID_DE,
                                              QStringLiteral("x"), QString()));
    EXPECT_TRUE(SearchRecord(QStringLiteral("Open"), LCID_EN, QString()));
    EXPECT_FALSE(SearchRecord(QStringLiteral("Open"), LCID_EN, QStringLiteral("other")));
    // An empty original finds nothing, whatever the context.
    EXPECT_FALSE(SearchRecord(QString(), LCID_EN, QString()));

    EXPECT_TRUE(
        PolyxRepositoryForceAddString(QStringLiteral("Save"), LCID_EN, QStringLiteral("Sichern"), LCID_DE, QString()));
    EXPECT_TRUE(PolyxRepositoryForceAddString(QStringLiteral("Save"), LCID_EN, QStringLiteral("Speichern"), LCID_DE,
                                              QString()));
    // The first force add created a record and the second wrote over its translation, so Save adds
    // one record to the two for Open.
    EXPECT_EQ(r->GetRecCount(), 3);
    EXPECT_EQ(SearchRecord(QStringLiteral("Save"), LCID_EN, QString())->Get(DE), QStringLiteral("Speichern"));
    r->Clear();
    EXPECT_EQ(PolyxRepositoryGetDefaultVersion(), PolyxTMXRepositoryVersion);
    // Setting the default gives back the previous value; the second call uses this to restore it
    // and to prove that 7 was in force.
    EXPECT_EQ(PolyxRepositorySetDefaultVersion(7), PolyxTMXRepositoryVersion);
    EXPECT_EQ(PolyxRepositorySetDefaultVersion(PolyxTMXRepositoryVersion), 7);
}

TEST(PolyxRepositoryRoutines, AnOriginalWithAnotherTranslationGetsANewRecord)
{
    auto r = PolyxRepositoryGetRepository();
    r->Clear();
    ASSERT_TRUE(PolyxRepositoryAddString(QStringLiteral("a"), LCID_EN, QStringLiteral("eins"), LCID_DE, QString()));
    // The next original in order has no German text: it is not filled.
    auto next = r->AddRecord();
    // Right behind a in the index there is now a record without German text, the nearest candidate
    // for a wrong fill.
    next->Put(EN, QStringLiteral("b"));
    ASSERT_TRUE(PolyxRepositoryAddString(QStringLiteral("a"), LCID_EN, QStringLiteral("zwei"), LCID_DE, QString()));
    // The record of a already holds eins, so zwei goes into a record of its own: two before, three
    // after.
    EXPECT_EQ(r->GetRecCount(), 3);
    EXPECT_EQ(next->Get(DE), QString());
    // An original whose record lacks the translation is filled in place.
    ASSERT_TRUE(PolyxRepositoryAddString(QStringLiteral("b"), LCID_EN, QStringLiteral("bee"), LCID_DE, QString()));
    // The count stays at 3 because b had no German text yet and its own record takes it.
    EXPECT_EQ(r->GetRecCount(), 3);
    EXPECT_EQ(next->Get(DE), QStringLiteral("bee"));
    r->Clear();
}

} // namespace repotest
