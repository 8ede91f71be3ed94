// The repository in memory: records bound to tu elements, the sorted index
// of each language, languages and records added and deleted, update
// brackets and the change notifier.
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxIntlUtils.h"

#include "translationkernel/PolyxStrs.h"
#include "translationkernel/PolyxXMLUtils.h"

#include "hostcore/Settings.h"
#include "rtl/Collation.h"
#include "rtl/Format.h"

#include <QDateTime>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstring>

namespace polyxrepository_detail {

// Keeps a translation repository in memory, sorted for lookup in each language. A record reads
// from scanned texts or from its tu element, and each language has an index of the same records
// ordered by sort key. The first index is the master: it gives the record numbers, and records are
// retired through it; while there is no language, they wait in FLoose. Indexes may be built late,
// so changes call ensureIndexes first and then bring element, key and order into line. The
// notifier hears of single record changes only outside an update bracket.
const QString SAddLangError = QStringLiteral("Unable to add language \"%s\"");
const QString SAddRecordError = QStringLiteral("Unable to add an record");

const QString TagTU = QStringLiteral("tu");
const QString TUV = QStringLiteral("tuv");
const QString SEG = QStringLiteral("seg");
const QString NOTE = QStringLiteral("note");
const QString XMLLANG = QStringLiteral("xml:lang");
const QString TUID = QStringLiteral("tuid");

} // namespace polyxrepository_detail

using namespace polyxrepository_detail;

// Read when a repository is constructed or cleared, so a change here reaches an existing
// repository only at its next Clear.
bool PolyxRepositoryFormattedXML = false;

QString PolyxTMXTimeStamp(const QDateTime& utc) { return utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }

// ---- records ----------------------------------------------------------------------

TPolyxRepositoryRecord* TPolyxRepositoryRecord::Create(TPolyxRepository* owner)
{
    auto* rec = new TPolyxRepositoryRecord(owner);
    // This reference is the repository's own, and Retire gives it back.
    rec->_AddRef();
    return rec;
}

// Cuts the record off from the repository while others may still hold it: from then on its getters
// give empty strings and its setters do nothing. The release comes last because it may destroy the
// record.
void TPolyxRepositoryRecord::Retire()
{
    FDead = true;
    FTU = Node();
    FTexts.reset();
    FOwner = nullptr;
    _Release();
}

// A record still answering from scanned texts has the owner see to the document before its
// elements are used.
void TPolyxRepositoryRecord::needTU()
{
    if (FTexts && FOwner) FOwner->ensureDocument();
}

// Matches the language tag letter for letter, unlike IndexOfLang, which also accepts another
// letter case. A record without a tu gives a null node even with create set.
Node TPolyxRepositoryRecord::findTuv(const QString& lang, bool create)
{
    needTU();
    if (!FTU) return Node();
    for (Node c = FTU.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == TUV && c.attribute(XMLLANG) == lang) return c;
    if (!create) return Node();
    Node tuv = CreateNewElement(FTU, TUV, FOwner->FFormatted);
    tuv.setAttribute(XMLLANG, lang);
    return tuv;
}

QString TPolyxRepositoryRecord::Get(const QString& lang)
{
    if (FDead) return QString();
    if (FTexts) {
        const Texts::Tuv* t = FTexts->find(lang);
        return t ? LineBreaksToCRLF(t->Seg) : QString();
    }
    if (!FTU) {
        // A new record gets its tu on the first read of a text. Put depends on this: it calls Get
        // first, so that findTuv has an element to add to.
        FTU = CreateNewElement(FOwner->body(), TagTU, FOwner->FFormatted);
        return QString();
    }
    const Node tuv = findTuv(lang, false);
    const Node seg = FindChildElement(tuv, SEG);
    return seg ? GetTextFromNode(seg) : QString();
}

QString TPolyxRepositoryRecord::GetComment(const QString& lang)
{
    if (FDead) return QString();
    if (FTexts) {
        const Texts::Tuv* t = FTexts->find(lang);
        return t ? LineBreaksToCRLF(t->Note) : QString();
    }
    if (!FTU) return QString();
    const Node note = FindChildElement(findTuv(lang, false), NOTE);
    return note ? GetTextFromNode(note) : QString();
}

QString TPolyxRepositoryRecord::GetContext()
{
    if (FTexts && !FDead) return FTexts->Context;
    return FDead || !FTU ? QString() : FTU.attribute(TUID);
}

void TPolyxRepositoryRecord::Put(const QString& lang, const QString& value)
{
    // An unchanged value ends here, before anything is marked as modified. An empty value for a
    // language the record lacks counts as unchanged, so it adds no language.
    if (FDead || Get(lang) == value) return;
    needTU();
    TPolyxRepository* r = FOwner;
    // A pending index holds the texts as they were; built after this change, it would sort the
    // record by its old text.
    r->ensureIndexes();
    r->FModified = true;
    r->AddLang(lang);
    TPolyxRepositoryIndex* index = r->indexOf(lang);
    int cur = 0;
    if (!r->findPos(index, this, Get(index->Lang()), cur)) return;
    QByteArray key = TPolyxRepositoryIndex::MakeKey(index->LCID(), value);
    bool found = false;
    // Searched while the old entry is still in place, since a new key at cur would break the order
    // the binary search relies on. pos therefore counts the old entry too, which MoveRecord allows
    // for.
    const int pos = r->searchIndex(index, key, found);
    index->NotifyChanging(cur);
    const Node seg = FindChildElement(findTuv(lang, true), SEG);
    SetTextToNode(seg ? seg : CreateNewTextElement(findTuv(lang, false), SEG, r->FFormatted), value);
    index->FRecords[static_cast<std::size_t>(cur)].Key = std::move(key);
    index->MoveRecord(cur, pos);
}

void TPolyxRepositoryRecord::SetComment(const QString& lang, const QString& value)
{
    if (FDead) return;
    needTU();
    if (!FTU) return;
    const Node tuv = findTuv(lang, false);
    // A comment needs a text in its language: without a tuv it is dropped, and no tuv is made for
    // it.
    if (!tuv) return;
    Node note = FindChildElement(tuv, NOTE);
    if (!note) note = CreateNewTextElement(tuv, NOTE, FOwner->FFormatted);
    SetTextToNode(note, value);
}

void TPolyxRepositoryRecord::SetContext(const QString& value)
{
    if (FDead) return;
    needTU();
    if (!FTU) FTU = CreateNewElement(FOwner->body(), TagTU, FOwner->FFormatted);
    FTU.setAttribute(TUID, value);
}

// ---- indexes ----------------------------------------------------------------------

TPolyxRepositoryIndex::TPolyxRepositoryIndex(TPolyxRepository* owner, const QString& lang)
    : FOwner(owner), FLang(lang), FLCID(LangTagToLCID(lang))
{}

namespace {

// The text a key is made of: the text as the document holds it, up to a
// NUL character, with CR LF and CR as LF.  (One pass finds both
// characters; keys are made for every lookup.)
QStringView keyText(const QString& text, QString& lf)
{
    // The first NUL or CR: a CR before any NUL needs the text changed.
    const qsizetype at = IndexOfEither(text, u'\0', u'\r');
    // The view points into text here and into lf below, so both must outlive it. A text with
    // neither character is used without a copy.
    if (at < 0) return text;
    if (text[at] == QChar(u'\0')) return QStringView(text).left(at);
    lf = CRLFtoLF(text);
    return lf;
}

} // namespace

QByteArray TPolyxRepositoryIndex::MakeKey(std::uint32_t lcid, const QString& text)
{
    QString lf;
    const QStringView v = keyText(text, lf);
    // An empty text has an empty key, which sorts before all others. AddRecord and AddLang rely on
    // this when they put in entries without a key.
    if (v.isEmpty()) return QByteArray();
    return kx::sortKeyLocale(lcid, 0, v, '\x01');
}

void TPolyxRepositoryIndex::MakeKey(std::uint32_t lcid, const QString& text, QByteArray& out)
{
    QString lf;
    const QStringView v = keyText(text, lf);
    if (v.isEmpty()) out.resize(0);
    else kx::sortKeyLocale(lcid, 0, v, '\x01', out);
}

namespace {

// The order of keys: byte by byte, a shorter key before a longer one it
// begins.
bool keyLess(const TPolyxRepositoryIndex::Entry& a, const TPolyxRepositoryIndex::Entry& b)
{
    // searchIndex compares bytes in this same order; if the two differed, the binary search would
    // miss entries sorted by this one.
    const qsizetype n = std::min(a.Key.size(), b.Key.size());
    const int c = n == 0 ? 0 : std::memcmp(a.Key.constData(), b.Key.constData(), static_cast<std::size_t>(n));
    return c < 0 || (c == 0 && a.Key.size() < b.Key.size());
}

} // namespace

void TPolyxRepositoryIndex::Build(const std::vector<TPolyxRepositoryRecord*>& records,
                                  const std::vector<QString>& texts)
{
    const std::size_t count = records.size();
    // One record after another, each at the first place whose text is not
    // below its own, puts a later record before an earlier equal one: a
    // stable sort of the records taken last first.  The records are cut
    // into pieces, each piece's keys made into one block of its own (no
    // string per key), its entries placed last first and sorted, side by
    // side; then neighbouring runs are merged, the earlier run's entry
    // first among equals, which is the stable sort of the whole.
    const std::size_t pieces =
        count < 4096
            ? 1
            : std::clamp<std::size_t>(static_cast<std::size_t>(QThreadPool::globalInstance()->maxThreadCount()), 1, 16);
    struct Piece {
        std::size_t From, To;
        QByteArray Store;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> Keys; // offset, size
    };
    std::vector<Piece> parts(pieces);
    for (std::size_t p = 0; p < pieces; ++p) parts[p] = {count * p / pieces, count * (p + 1) / pieces, {}, {}};
    FRecords.clear();
    // Sized before the pieces are worked on: each one writes to its own stretch, so the threads
    // need no lock.
    FRecords.resize(count);
    const std::uint32_t lcid = FLCID;
    auto make = [this, &texts, &records, lcid, count](Piece& piece) {
        kx::SortKeyMaker maker(lcid, 0);
        piece.Store.reserve(static_cast<qsizetype>((piece.To - piece.From) * 48));
        piece.Keys.reserve(piece.To - piece.From);
        QString lf;
        for (std::size_t r = piece.From; r < piece.To; ++r) {
            const QStringView v = keyText(texts[r], lf);
            // Store may move as it grows, so offsets are kept and become pointers only once the
            // piece's last key is in.
            const auto at = static_cast<std::uint32_t>(piece.Store.size());
            const auto size = v.isEmpty() ? 0 : static_cast<std::uint32_t>(maker.append(v, '\x01', piece.Store));
            piece.Keys.emplace_back(at, size);
        }
        // The piece's run: its records last first, from the place the
        // later pieces' runs leave.
        const auto run = FRecords.begin() + static_cast<std::ptrdiff_t>(count - piece.To);
        // With 10000 records in 4 pieces, the last piece, 7500 to 10000, fills places 0 to 2500,
        // and the first piece fills 7500 to 10000.
        auto e = run;
        for (std::size_t r = piece.To; r-- > piece.From; ++e) {
            const auto [at, size] = piece.Keys[r - piece.From];
            *e = {records[r], size == 0 ? QByteArray() : QByteArray::fromRawData(piece.Store.constData() + at, size)};
        }
        std::stable_sort(run, e, keyLess);
    };
    if (pieces == 1) make(parts.front());
    else QtConcurrent::blockingMap(parts, make);
    // The runs' bounds in FRecords, first to last.
    std::vector<std::size_t> bounds{0};
    // For 10000 records in 4 pieces this gives 0, 2500, 5000, 7500, 10000. A single piece leaves
    // two bounds, and the merging loop is skipped.
    for (std::size_t p = pieces; p-- > 0;) bounds.push_back(count - parts[p].From);
    while (bounds.size() > 2) {
        std::vector<std::size_t> pairs;
        for (std::size_t i = 0; i + 2 < bounds.size(); i += 2) pairs.push_back(i);
        auto merge = [this, &bounds](std::size_t i) {
            const auto at = [this](std::size_t k) { return FRecords.begin() + static_cast<std::ptrdiff_t>(k); };
            std::inplace_merge(at(bounds[i]), at(bounds[i + 1]), at(bounds[i + 2]), keyLess);
        };
        if (pairs.size() == 1) merge(pairs.front());
        else QtConcurrent::blockingMap(pairs, merge);
        std::vector<std::size_t> next;
        // Keeps every second bound, so 0, 2500, 5000, 7500, 10000 becomes 0, 5000, 10000. With an
        // odd number of runs the last had no partner, and the next line adds its end again.
        for (std::size_t i = 0; i < bounds.size(); i += 2) next.push_back(bounds[i]);
        if (next.back() != bounds.back()) next.push_back(bounds.back());
        bounds = std::move(next);
    }
    // The entries' keys point into these blocks and own nothing, so the index has to keep them.
    // Moving a QByteArray leaves its bytes where they are.
    for (Piece& piece : parts) FKeyStores.push_back(std::move(piece.Store));
}

// Leaves the work to EnsureBuilt. Until then FRecords is empty, so code reading it directly must
// have the index built first. The record list can be shared between indexes; the texts are this
// index's own.
void TPolyxRepositoryIndex::BuildLater(std::shared_ptr<const std::vector<TPolyxRepositoryRecord*>> records,
                                       std::vector<QString> texts)
{
    FRecords.clear();
    FPendingRecords = std::move(records);
    FPendingTexts = std::move(texts);
}

void TPolyxRepositoryIndex::EnsureBuilt()
{
    if (!FPendingRecords) return;
    Build(*FPendingRecords, FPendingTexts);
    FPendingRecords.reset();
    FPendingTexts = std::vector<QString>();
}

int TPolyxRepositoryIndex::Compare(std::uint32_t lcid, const QString& a, const QString& b)
{
    return MakeKey(lcid, a).compare(MakeKey(lcid, b));
}

IPtr<IPolyxRepositoryRecord> TPolyxRepositoryIndex::GetR(int index)
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return IPtr<IPolyxRepositoryRecord>(FRecords[static_cast<std::size_t>(index)].Rec);
}

int TPolyxRepositoryIndex::IndexOfRecord(const IPtr<IPolyxRepositoryRecord>& rec)
{
    int pos = -1;
    if (FOwner) return FOwner->FindRecordPos(rec, FLang, pos) ? pos : -1;
    // Without a repository behind it: in order.
    for (int i = 0; i < GetCount(); ++i)
        if (FRecords[static_cast<std::size_t>(i)].Rec == rec.get()) return i;
    return -1;
}

// To be called before the text changes, so that a listener can still read the old one; MoveRecord
// sends the matching RecordChanged. Both stay quiet inside an update bracket.
void TPolyxRepositoryIndex::NotifyChanging(int index)
{
    if (!FOwner || FOwner->FUpdate > 0 || !FOwner->FNotifier || index < 0 || index >= GetCount()) return;
    FOwner->FNotifier->RecordChanging(GetR(index));
}

void TPolyxRepositoryIndex::MoveRecord(int curIndex, int newIndex)
{
    const int count = GetCount();
    if (curIndex < 0 || curIndex >= count || newIndex < 0 || newIndex > count) return;
    // A copy, because the insert below shifts the entries and may move them to new memory.
    const Entry e = FRecords[static_cast<std::size_t>(curIndex)];
    FRecords.insert(FRecords.begin() + newIndex, e);
    // The old entry has slipped one place if the new one went in at or before it. In A B C D,
    // moving 1 to 3 gives A B C B D and then A C B D; moving 2 to 0 gives C A B C D, and place 3
    // is erased.
    FRecords.erase(FRecords.begin() + (newIndex <= curIndex ? curIndex + 1 : curIndex));
    if (!FOwner || FOwner->FUpdate > 0 || !FOwner->FNotifier) return;
    FOwner->FNotifier->RecordChanged(IPtr<IPolyxRepositoryRecord>(e.Rec));
}

void TPolyxRepositoryIndexList::Clear()
{
    // Each index lists the same records, but the repository holds one reference to each record, so
    // they are retired through the master alone.
    if (TPolyxRepositoryIndex* master = Master())
        for (const auto& e : master->FRecords) e.Rec->Retire();
    for (const auto& index : FIndexes) index->Detach();
    FIndexes.clear();
    for (TPolyxRepositoryRecord* rec : FLoose) rec->Retire();
    FLoose.clear();
}

void TPolyxRepositoryIndexList::Remove(int i)
{
    FIndexes[static_cast<std::size_t>(i)]->Detach();
    FIndexes.erase(FIndexes.begin() + i);
}

int TPolyxRepositoryIndexList::IndexOfLang(const QString& lang) const
{
    // Languages differ in more than letter case (one index each), so the
    // same spelling, looked for first, is the one match there is.
    for (int i = 0; i < Count(); ++i)
        if (Index(i)->Lang() == lang) return i;
    for (int i = 0; i < Count(); ++i)
        if (Index(i)->Lang().compare(lang, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---- the repository -----------------------------------------------------------------

TPolyxRepository::TPolyxRepository() : FSIndex(new TPolyxRepositoryIndexList)
{
    FDateCreated = FDateModified = Now();
    FFormatted = PolyxRepositoryFormattedXML;
    try {
        TRegistry reg;
        const QString name = QStringLiteral("Dont Ask Repository Upgrade");
        if (reg.OpenKeyReadOnly(PolyxBaseRegKey()) && reg.ValueExists(name)) FDontAskUpgrade = reg.ReadBool(name);
    } catch (const Exception&) {
        FDontAskUpgrade = false;
    }
}

TPolyxRepository::~TPolyxRepository()
{
    storeDontAskUpgrade();
    // Records held elsewhere may outlive the repository; retiring them clears their pointer to it.
    FSIndex->Clear();
}

TPolyxRepositoryIndex* TPolyxRepository::indexOf(const QString& lang) const
{
    const int i = FSIndex->IndexOfLang(lang);
    if (i < 0) return nullptr;
    TPolyxRepositoryIndex* index = FSIndex->Index(i);
    index->EnsureBuilt();
    return index;
}

// Comes before changes to records or texts: a later Build would clear FRecords and refill it from
// the pending lists, losing whatever had been put in since.
void TPolyxRepository::ensureIndexes()
{
    for (const auto& index : FSIndex->FIndexes) index->EnsureBuilt();
}

Document TPolyxRepository::GetDocument()
{
    root();
    return FDoc;
}

Node TPolyxRepository::root()
{
    // A source still waiting is dealt with first; the empty skeleton below is made only when there
    // is no root element after that.
    if (!FSource.isNull()) ensureDocument();
    if (FTMX) return FTMX;
    FDoc = CreateNewDocument();
    if (!LoadFromString(FDoc, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><tmx version=\"1.4\"/>")))
        throw EPolyxRepositoryError(ParseError());
    FTMX = FDoc.documentElement();
    if (FFormatted) FTMX.appendChild(FDoc.createTextNode(QStringLiteral("\r\n")));
    Node h = CreateNewElement(FTMX, QStringLiteral("header"), FFormatted);
    h.setAttribute(QStringLiteral("creationtool"), QStringLiteral("Kestrix Polyxbench"));
    h.setAttribute(QStringLiteral("creationtoolversion"), QStringLiteral("9.0"));
    h.setAttribute(QStringLiteral("segtype"), QStringLiteral("sentence"));
    h.setAttribute(QStringLiteral("datatype"), QStringLiteral("plaintext"));
    h.setAttribute(QStringLiteral("creationdate"), PolyxTMXTimeStamp(QDateTime::currentDateTimeUtc()));
    return FTMX;
}

Node TPolyxRepository::header()
{
    const Node r = root();
    const Node h = FindChildElement(r, QStringLiteral("header"));
    return h ? h : CreateNewElement(r, QStringLiteral("header"), FFormatted);
}

Node TPolyxRepository::body()
{
    const Node r = root();
    const Node b = FindChildElement(r, QStringLiteral("body"));
    return b ? b : CreateNewElement(r, QStringLiteral("body"), FFormatted);
}

void TPolyxRepository::BeginUpdate()
{
    // Brackets nest, and the notifier hears only of the outermost pair.
    if (FUpdate++ == 0 && FNotifier) FNotifier->BeginUpdate();
}

void TPolyxRepository::EndUpdate()
{
    if (FUpdate <= 0) return;
    if (--FUpdate == 0 && FNotifier) FNotifier->EndUpdate();
}

int TPolyxRepository::searchIndex(TPolyxRepositoryIndex* index, const QByteArray& key, bool& found)
{
    found = false;
    int lo = 0;
    int hi = index->GetCount() - 1;
    // QByteArray::compare's order, the bytes compared in place.
    auto compare = [&key](const QByteArray& k) {
        const qsizetype n = std::min(k.size(), key.size());
        const int c = n == 0 ? 0 : std::memcmp(k.constData(), key.constData(), static_cast<std::size_t>(n));
        return c != 0 ? c : (k.size() < key.size() ? -1 : (k.size() > key.size() ? 1 : 0));
    };
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(index->FRecords[static_cast<std::size_t>(mid)].Key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // A match does not end the search, which goes on to the left for the first of several
            // equal keys. Looking for b in a b b c tries place 1, notes the match, tries 0 and
            // ends at 1.
            hi = mid - 1;
            if (c == 0) found = true;
        }
    }
    // Without a match this is the place where the key would go in, which is the count when it
    // belongs after the last entry.
    return lo;
}

bool TPolyxRepository::SearchText(const QString& text, const QString& lang, int& pos)
{
    pos = 0;
    TPolyxRepositoryIndex* index = indexOf(lang);
    if (!index) return false;
    bool found = false;
    pos = searchIndex(index, TPolyxRepositoryIndex::MakeKey(index->LCID(), text), found);
    return found;
}

bool TPolyxRepository::findPos(TPolyxRepositoryIndex* index, TPolyxRepositoryRecord* rec, const QString& text, int& pos)
{
    bool found = false;
    pos = searchIndex(index, TPolyxRepositoryIndex::MakeKey(index->LCID(), text), found);
    const int count = index->GetCount();
    // Equal texts share one key, so the walk goes on from the first of them until it meets this
    // very record.
    if (found) {
        while (pos < count && index->FRecords[static_cast<std::size_t>(pos)].Rec != rec) ++pos;
        if (pos < count) return true;
    }
    // The record's text in the document differs from the one it is sorted
    // by (a tuv spelt in another letter case): look for it in order.
    for (pos = 0; pos < count; ++pos)
        if (index->FRecords[static_cast<std::size_t>(pos)].Rec == rec) return true;
    return false;
}

bool TPolyxRepository::FindRecordPos(const IPtr<IPolyxRepositoryRecord>& rec, const QString& lang, int& pos)
{
    pos = 0;
    TPolyxRepositoryIndex* index = indexOf(lang);
    auto* r = dynamic_cast<TPolyxRepositoryRecord*>(rec.get());
    // A retired record has no owner, so it is refused here like one from another repository.
    if (!index || !r || r->FOwner != this) return false;
    return findPos(index, r, r->Get(index->Lang()), pos);
}

int TPolyxRepository::AddLang(const QString& lang)
{
    const int existing = FSIndex->IndexOfLang(lang);
    if (existing >= 0) return existing;
    ensureIndexes();
    TPolyxRepositoryUpdate bracket(this);
    const int before = FSIndex->Count();
    try {
        IPtr<TPolyxRepositoryIndex> index(new TPolyxRepositoryIndex(this, lang));
        if (TPolyxRepositoryIndex* master = FSIndex->Master()) {
            index->FRecords.reserve(master->FRecords.size());
            // The keys start out empty, so the master's order counts as sorted; Put fills them in
            // as texts arrive.
            for (const auto& e : master->FRecords) index->FRecords.push_back({e.Rec, QByteArray()});
        } else {
            for (TPolyxRepositoryRecord* rec : FSIndex->FLoose) index->FRecords.push_back({rec, QByteArray()});
        }
        FSIndex->FIndexes.push_back(index);
        // The new index has taken over the loose records. Left in both lists, they would be
        // retired twice when the index list is cleared.
        if (before == 0) FSIndex->FLoose.clear();
        FModified = true;
        if (FNotifier) FNotifier->LangAdded(lang);
    } catch (...) {
        if (FSIndex->Count() > before) {
            // Records taken from FLoose go back there: removing the only index would otherwise
            // leave them in no list, and nothing would retire them.
            if (before == 0)
                for (const auto& e : FSIndex->FIndexes.back()->FRecords) FSIndex->FLoose.push_back(e.Rec);
            FSIndex->Remove(before);
        }
        throw EPolyxRepositoryError(Format(SAddLangError, {lang}));
    }
    return FSIndex->Count() - 1;
}

IPtr<IPolyxRepositoryRecord> TPolyxRepository::AddRecord()
{
    ensureIndexes();
    TPolyxRepositoryRecord* rec = TPolyxRepositoryRecord::Create(this);
    FModified = true;
    // An empty key belongs at the front. This also puts a newer record before older ones with an
    // equal key, the order Build gives.
    for (const auto& index : FSIndex->FIndexes) index->FRecords.insert(index->FRecords.begin(), {rec, QByteArray()});
    if (FSIndex->Count() == 0) FSIndex->FLoose.insert(FSIndex->FLoose.begin(), rec);
    sendRecordAdded(rec);
    return IPtr<IPolyxRepositoryRecord>(rec);
}

void TPolyxRepository::sendRecordAdded(TPolyxRepositoryRecord* rec)
{
    if (FUpdate == 0 && FNotifier) FNotifier->RecordAdded(IPtr<IPolyxRepositoryRecord>(rec));
}

IPtr<IPolyxRepositoryRecord> TPolyxRepository::GetRecord(int index)
{
    // index is a place in the master's order, so a record's number can change when its text in the
    // master language does.
    TPolyxRepositoryIndex* master = FSIndex->Master();
    return master ? master->GetR(index) : nullptr;
}

int TPolyxRepository::GetRecCount()
{
    TPolyxRepositoryIndex* master = FSIndex->Master();
    return master ? master->GetCount() : 0;
}

IPtr<IPolyxRepositoryIndex> TPolyxRepository::GetIndex(int langIndex)
{
    if (langIndex < 0 || langIndex >= FSIndex->Count()) return nullptr;
    FSIndex->Index(langIndex)->EnsureBuilt();
    return IPtr<IPolyxRepositoryIndex>(FSIndex->Index(langIndex));
}

QString TPolyxRepository::GetLang(int index)
{
    return index < 0 || index >= FSIndex->Count() ? QString() : FSIndex->Index(index)->Lang();
}

QString TPolyxRepository::GetLangName(int index) { return LCIDToLangName(LangTagToLCID(GetLang(index))); }

int TPolyxRepository::IndexOfIndex(const IPtr<IPolyxRepositoryIndex>& index)
{
    if (!index) return -1;
    for (int i = 0; i < FSIndex->Count(); ++i)
        if (static_cast<IPolyxRepositoryIndex*>(FSIndex->Index(i)) == index.get()) return i;
    return -1;
}

void TPolyxRepository::DeleteLang(const QString& lang)
{
    const int li = FSIndex->IndexOfLang(lang);
    if (li < 0) return;
    ensureIndexes();
    ensureDocument();
    TPolyxRepositoryUpdate bracket(this);
    FModified = true;
    TPolyxRepositoryIndex* index = FSIndex->Index(li);
    // The tag as the index spells it, since findTuv is strict about letter case and lang may
    // differ in it.
    const QString tag = index->Lang();
    for (const auto& e : index->FRecords)
        if (const Node tuv = e.Rec->findTuv(tag, false)) Node(e.Rec->FTU).removeChild(tuv);
    // The last language takes all records with it. Otherwise the next index becomes the master if
    // the first is removed; it lists the same records in its own order.
    if (FSIndex->Count() == 1) {
        FSIndex->Clear();
    } else {
        FSIndex->Remove(li);
    }
    if (FNotifier) FNotifier->LangDeleted(lang);
}

void TPolyxRepository::DeleteRecord(int index)
{
    TPolyxRepositoryIndex* master = FSIndex->Master();
    if (!master || index < 0 || index >= master->GetCount()) return;
    ensureIndexes();
    ensureDocument();
    FModified = true;
    TPolyxRepositoryRecord* rec = master->FRecords[static_cast<std::size_t>(index)].Rec;
    // Sent before anything is removed, so a listener can still read the record.
    if (FUpdate == 0 && FNotifier) FNotifier->RecordDeleted(IPtr<IPolyxRepositoryRecord>(rec));
    // The place in the master is known; the other indexes are searched by the record's text. That
    // has to happen before its tu is removed and before Retire, after which Get gives nothing.
    for (int i = 1; i < FSIndex->Count(); ++i) {
        TPolyxRepositoryIndex* other = FSIndex->Index(i);
        int pos = 0;
        if (findPos(other, rec, rec->Get(other->Lang()), pos)) other->FRecords.erase(other->FRecords.begin() + pos);
    }
    if (rec->FTU)
        if (Node parent = rec->FTU.parentNode()) parent.removeChild(rec->FTU);
    master->FRecords.erase(master->FRecords.begin() + index);
    rec->Retire();
}

void TPolyxRepository::Clear()
{
    TPolyxRepositoryUpdate bracket(this);
    FSIndex->Clear();
    // With no source and, further down, no root element, the next call of root() starts a new
    // empty document.
    FSource = QByteArray();
    FScanned.clear();
    FFileName.clear();
    FVersion = PolyxTMXRepositoryVersion;
    FDateCreated = FDateModified = Now();
    FAuthor.clear();
    FModified = false;
    FLoaded = false;
    FTMX = Node();
    FDoc = Document();
    FFormatted = PolyxRepositoryFormattedXML;
}

void TPolyxRepository::SetFileName(const QString& fileName)
{
    // The same name leaves both flags alone. A different one marks the repository as modified and
    // no longer loaded, while its records stay.
    if (PolyxCompareFileName(fileName, FFileName) == 0) return;
    FFileName = fileName;
    FModified = true;
    FLoaded = false;
}
