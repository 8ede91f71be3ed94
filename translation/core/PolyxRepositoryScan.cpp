// The repository's TMX files read in one scan without a tree: the records
// answer from the texts the scan kept, and the document is built from the
// file's text when something needs it (a change, a save, GetDocument).
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "rtl/XmlScan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

namespace polyxrepositoryscan_detail {

using Attribute = kx::xml::ScanHandler::Attribute;
using Texts = TPolyxRepositoryRecord::Texts;

// Reads a TMX file in one pass and fills the repository without building a document tree.
// TmxHandler turns the parser's events into one Texts object per unit and gathers the languages;
// scanTMX then wraps each Texts in a record, builds the indexes and keeps the file's bytes in
// FSource. While FSource is not null the document is still owed: ensureDocument parses those bytes
// and hands each record its tree node in place of its texts. The two passes are matched by
// position alone, so both must count the same tu elements in the same order.
const QString SScanFormatError = QStringLiteral("Invalid repository file format.");

// Makes tags that differ only in letter case one map key: after "en-US", an emplace of "EN-us"
// changes nothing, so the first spelling stays.
struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// Matches unprefixed names only, and by exact case: "tu" passes, "x:tu" and "TU" do not.
bool plainName(const char* prefix, const char* name, const char* wanted)
{
    return !prefix && std::strcmp(name, wanted) == 0;
}

// An attribute's value as Node::attribute gives it: null when absent.
QString attributeValue(const Attribute* attributes, int count, const char* prefix, const char* name)
{
    for (int i = 0; i < count; ++i) {
        const Attribute& a = attributes[i];
        const bool samePrefix = prefix ? a.prefix && std::strcmp(a.prefix, prefix) == 0 : !a.prefix;
        if (samePrefix && std::strcmp(a.name, name) == 0)
            return a.size == 0 ? QString(QLatin1String("")) : QString::fromUtf8(a.value, a.size);
    }
    // Null, unlike the empty string given above for an attribute that is present but empty.
    return QString();
}

// Follows the nesting with a stack of kinds. An element that is not wanted where it stands becomes
// Skip, and since nothing is recognised below Skip, its whole subtree is passed over.
class TmxHandler : public kx::xml::ScanHandler {
public:
    bool RootIsTmx = false;
    QString Author;
    std::vector<std::unique_ptr<Texts>> Records;
    // The languages of the first unit in order, and every spelling of the
    // file with the first of each letter case.
    QStringList FirstLangs;
    std::map<QString, QString, CaseInsensitiveLess> FileLangs;

    void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) override
    {
        // An empty stack means this is the root element.
        const Kind parent = stack_.empty() ? None : stack_.back();
        Kind kind = Skip;
        switch (parent) {
        case None:
            // A foreign root is still pushed as Root and scanning goes on; scanTMX rejects it
            // afterwards through RootIsTmx.
            RootIsTmx = plainName(prefix, name, "tmx");
            kind = Root;
            break;
        case Root:
            if (!header_ && plainName(prefix, name, "header")) {
                // Only the first header counts. Its kind stays Skip, as nothing but its attributes
                // is read.
                header_ = true;
                Author = attributeValue(attributes, count, nullptr, "creationtool");
            } else if (!body_ && plainName(prefix, name, "body")) {
                body_ = true;
                kind = Body;
            }
            break;
        case Body:
            if (plainName(prefix, name, "tu")) {
                // The record exists from the start tag on, so a tu without any tuv still takes its
                // place in the order ensureDocument relies on.
                Records.push_back(std::make_unique<Texts>());
                Records.back()->Context = attributeValue(attributes, count, nullptr, "tuid");
                kind = Tu;
            }
            break;
        case Tu:
            if (plainName(prefix, name, "tuv")) {
                const QString lang = langOf(attributes, count);
                // Noted before the duplicate check, so the spelling on a tuv that is dropped below
                // still reaches the language list.
                if (!lang.isEmpty()) noteLang(lang);
                Texts& r = *Records.back();
                // Only the first tuv of a language is ever read.
                if (!r.find(lang)) {
                    r.Tuvs.push_back({lang, QString(), QString()});
                    // One pair of flags is enough because only one tuv is open at a time; they let
                    // the first seg and the first note of each tuv through.
                    seg_ = note_ = false;
                    kind = Tuv;
                }
            }
            break;
        case Tuv:
            if (!seg_ && plainName(prefix, name, "seg")) {
                seg_ = true;
                text_.clear();
                kind = Seg;
            } else if (!note_ && plainName(prefix, name, "note")) {
                note_ = true;
                text_.clear();
                kind = Note;
            }
            break;
        default: break;
        }
        // Skipped elements are pushed too, as endElement pops once for every element.
        stack_.push_back(kind);
    }

    // Decodes the gathered bytes only when the element closes, so a UTF-8 character split between
    // two text calls stays whole.
    void endElement() override
    {
        const Kind kind = stack_.back();
        stack_.pop_back();
        if (kind == Seg)
            Records.back()->Tuvs.back().Seg = QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size()));
        else if (kind == Note)
            Records.back()->Tuvs.back().Note = QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size()));
    }

    // Keeps text standing directly in a seg or note. A child element is Skip, so "a<ph>x</ph>b" in
    // a seg gives "ab".
    void text(const char* s, int size) override
    {
        const Kind kind = stack_.empty() ? None : stack_.back();
        if (kind == Seg || kind == Note) text_.append(s, static_cast<std::size_t>(size));
    }

private:
    enum Kind : unsigned char { None, Skip, Root, Body, Tu, Tuv, Seg, Note };

    // xml:lang, one string per spelling.
    QString langOf(const Attribute* attributes, int count)
    {
        // The raw bytes are looked up first, so a spelling is decoded once and later uses share
        // the same string data.
        for (int i = 0; i < count; ++i) {
            const Attribute& a = attributes[i];
            if (!a.prefix || std::strcmp(a.prefix, "xml") != 0 || std::strcmp(a.name, "lang") != 0) continue;
            const std::string_view v(a.value, static_cast<std::size_t>(a.size));
            for (const auto& [bytes, lang] : langs_)
                if (bytes == v) return lang;
            langs_.emplace_back(std::string(v), attributeValue(attributes, count, "xml", "lang"));
            return langs_.back().second;
        }
        return QString();
    }

    void noteLang(const QString& lang)
    {
        // The record is pushed at the start of its tu, so a size of 1 means the first unit.
        // Repeats are possible here; scanTMX drops them.
        if (Records.size() == 1) FirstLangs << lang;
        // Mostly one of the shared strings langOf hands out.
        for (const QString& seen : spellings_)
            if (seen.constData() == lang.constData() && seen.size() == lang.size()) return;
        // The loop above compares addresses only; equal text held in different storage is caught
        // here.
        for (const QString& seen : spellings_)
            if (seen == lang) return;
        spellings_.push_back(lang);
        // Spellings are told apart by case in spellings_ but not in this map: with "EN" and then
        // "en", both are in spellings_ and only "EN" is here.
        FileLangs.emplace(lang, lang);
    }

    std::vector<Kind> stack_;
    bool header_ = false;
    bool body_ = false;
    bool seg_ = false;
    bool note_ = false;
    std::string text_;
    std::vector<QString> spellings_;
    std::vector<std::pair<std::string, QString>> langs_;
};

} // namespace polyxrepositoryscan_detail

using namespace polyxrepositoryscan_detail;

// Returns false when the data cannot be scanned and throws when the root is not tmx; both happen
// before any member is changed.
bool TPolyxRepository::scanTMX(const QByteArray& data)
{
    std::optional<TmxHandler> plain(std::in_place);
    const kx::xml::PlainScan first = kx::xml::scanPlain(data, *plain);
    if (first == kx::xml::PlainScan::Failed) return false;
    if (first == kx::xml::PlainScan::Unusual) {
        // The first scan may already have delivered some units, so the full scan starts with a
        // fresh handler; otherwise they would be counted twice.
        plain.reset();
        plain.emplace();
        if (!kx::xml::scan(data, *plain)) return false;
    }
    TmxHandler& h = *plain;
    if (!h.RootIsTmx) throw EPolyxRepositoryError(SScanFormatError);
    FDoc = Document();
    FTMX = Node();
    FVersion = PolyxTMXRepositoryVersion;
    FAuthor = h.Author;
    // The languages as readTMX orders them: the first unit's own, then the
    // rest of the file's, sorted.
    QStringList langs;
    auto addLang = [&langs](const QString& tag) {
        for (const QString& l : langs)
            if (l.compare(tag, Qt::CaseInsensitive) == 0) return;
        langs << tag;
    };
    // With "en-US", "de" in the first unit and "fr" later, the map yields de, en-US, fr; the first
    // two are already listed, so the result is en-US, de, fr.
    for (const QString& tag : h.FirstLangs) addLang(tag);
    for (const auto& [key, tag] : h.FileLangs) addLang(tag);

    const std::size_t count = h.Records.size();
    std::vector<TPolyxRepositoryRecord*> records;
    records.reserve(count);
    // Indexed by language, then by record; a cell stays null where the unit has no such language.
    std::vector<std::vector<QString>> texts(static_cast<std::size_t>(langs.size()), std::vector<QString>(count));
    for (std::size_t r = 0; r < count; ++r) {
        for (int li = 0; li < langs.size(); ++li)
            if (const Texts::Tuv* t = h.Records[r]->find(langs[li])) texts[static_cast<std::size_t>(li)][r] = t->Seg;
        auto* rec = TPolyxRepositoryRecord::Create(this);
        // The texts are looked up above first, since this move empties the handler's slot.
        rec->FTexts = std::move(h.Records[r]);
        records.push_back(rec);
    }
    buildIndexes(records, langs, texts);
    // Marks the document as still to be built, and keeps the bytes to build it from.
    FSource = data;
    FScanned = std::move(records);
    FModified = true;
    FFormatted = false;
    return true;
}

// Builds the document on first need and moves the records from their scanned texts to tree nodes.
void TPolyxRepository::ensureDocument()
{
    // Null when nothing was scanned or the document has already been built, so repeated calls cost
    // nothing.
    if (FSource.isNull()) return;
    const QByteArray source = FSource;
    std::vector<TPolyxRepositoryRecord*> records;
    records.swap(FScanned);
    // Cleared before the work below, so a nested call returns at once.
    FSource = QByteArray();
    Document doc = CreateNewDocument();
    QString error;
    if (!doc.load(source, &error)) throw EPolyxRepositoryError(error);
    FDoc = doc;
    FTMX = doc.documentElement();
    // As readTMX leaves a file without them: with a header and a body.
    header();
    const Node b = body();
    std::size_t i = 0;
    // The n-th tu child of the body belongs to the n-th record; other nodes are passed over
    // without advancing i.
    for (Node c = b.firstChild(); c && i < records.size(); c = c.nextSibling()) {
        if (!c.isElement() || c.nodeName() != QLatin1String("tu")) continue;
        TPolyxRepositoryRecord* rec = records[i++];
        rec->FTU = c;
        // From here the record has its node, and the scanned copy is released.
        rec->FTexts.reset();
    }
}
