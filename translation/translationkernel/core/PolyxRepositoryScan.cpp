// The repository's TMX files read in one scan without a tree: the records
// answer from the texts the scan kept, and the document is built from the
// file's text when something needs it (a change, a save, GetDocument).
// Large files are scanned in pieces side by side.
#include "PolyxRepositoryScan.h"

#include "translationkernel/PolyxNewRepositoryEngine.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

namespace polyxrepositoryscan {

namespace {

using Attribute = kx::xml::ScanHandler::Attribute;

const QString SScanFormatError = QStringLiteral("Invalid repository file format.");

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
    return QString();
}

// Below this size a document is read in one piece (cutting it costs more
// than it gains).
constexpr qsizetype kPiecesFrom = 1 << 20;
// The smallest piece of a cut document.
constexpr qsizetype kLeastPiece = 256 << 10;
// Set: every document is cut into pieces of at least this many bytes (-1:
// none is).
std::atomic<qsizetype> gForcedPiece{0};
std::atomic<int> gLastPieces{0};

qsizetype pieceSize(qsizetype size)
{
    const qsizetype forced = gForcedPiece.load(std::memory_order_relaxed);
    if (forced != 0) return std::max<qsizetype>(forced, 0);
    if (size < kPiecesFrom) return 0;
    const qsizetype threads = std::max(1, QThread::idealThreadCount());
    if (threads < 2) return 0;
    return std::max(kLeastPiece, size / (2 * threads));
}

} // namespace

TmxHandler::TmxHandler(const TmxHandler& head, Continuing)
    : RootIsTmx(head.RootIsTmx), stack_(head.stack_), header_(head.header_), body_(head.body_), langs_(head.langs_)
{
    // Below the body, or inside an element the reader skips, a piece
    // changes nothing but its records and languages, so it can start at its
    // cut.  Anywhere else (tu elements right below the root, with a header
    // or a body between them) it cannot.
    const bool skipped = std::find(stack_.begin(), stack_.end(), Skip) != stack_.end();
    Sequential = stack_.empty() || !(skipped || stack_.back() == Body);
}

void TmxHandler::startElement(const char* prefix, const char* name, const Attribute* attributes, int count)
{
    const Kind parent = stack_.empty() ? None : stack_.back();
    Kind kind = Skip;
    switch (parent) {
    case None:
        RootIsTmx = plainName(prefix, name, "tmx");
        kind = Root;
        break;
    case Root:
        if (!header_ && plainName(prefix, name, "header")) {
            header_ = true;
            HeaderSeen = true;
            Author = attributeValue(attributes, count, nullptr, "creationtool");
        } else if (!body_ && plainName(prefix, name, "body")) {
            body_ = true;
            kind = Body;
        }
        break;
    case Body:
        if (plainName(prefix, name, "tu")) {
            Records.push_back(std::make_unique<Texts>());
            Records.back()->Context = attributeValue(attributes, count, nullptr, "tuid");
            kind = Tu;
        }
        break;
    case Tu:
        if (plainName(prefix, name, "tuv")) {
            const QString lang = langOf(attributes, count);
            if (!lang.isEmpty()) noteLang(lang);
            Texts& r = *Records.back();
            // Only the first tuv of a language is ever read.
            if (!r.find(lang)) {
                r.Tuvs.push_back({lang, QString(), QString()});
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
    stack_.push_back(kind);
}

void TmxHandler::endElement()
{
    const Kind kind = stack_.back();
    stack_.pop_back();
    if (kind == Seg)
        Records.back()->Tuvs.back().Seg = QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size()));
    else if (kind == Note)
        Records.back()->Tuvs.back().Note = QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size()));
}

void TmxHandler::text(const char* s, int size)
{
    const Kind kind = stack_.empty() ? None : stack_.back();
    if (kind == Seg || kind == Note) text_.append(s, static_cast<std::size_t>(size));
}

// xml:lang, one string per spelling.
QString TmxHandler::langOf(const Attribute* attributes, int count)
{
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

void TmxHandler::noteLang(const QString& lang)
{
    if (Records.size() == 1) FirstLangs << lang;
    // Mostly one of the shared strings langOf hands out.
    for (const QString& seen : spellings_)
        if (seen.constData() == lang.constData() && seen.size() == lang.size()) return;
    for (const QString& seen : spellings_)
        if (seen == lang) return;
    spellings_.push_back(lang);
    FileLangs.emplace(lang, lang);
}

kx::xml::ScanHandler& TmxPieces::piece(int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = static_cast<std::size_t>(std::max(index, 0));
    while (handlers_.size() > at) {
        retired_.push_back(std::move(handlers_.back()));
        handlers_.pop_back();
    }
    if (handlers_.empty()) handlers_.push_back(std::make_unique<TmxHandler>());
    // (Indexes are asked for in order; a gap would get handlers that see
    // nothing.)
    while (handlers_.size() <= at)
        handlers_.push_back(std::make_unique<TmxHandler>(*handlers_.front(), TmxHandler::Continuing{}));
    return *handlers_.back();
}

std::vector<std::unique_ptr<TmxHandler>> TmxPieces::take(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::unique_ptr<TmxHandler>> out;
    const std::size_t n = std::min(handlers_.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i)
        if (handlers_[i]->Sequential) return out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(std::move(handlers_[i]));
    handlers_.clear();
    return out;
}

std::vector<std::unique_ptr<TmxHandler>> ScanPieces(const QByteArray& data)
{
    std::vector<std::unique_ptr<TmxHandler>> out;
    if (const qsizetype minPiece = pieceSize(data.size()); minPiece > 0) {
        TmxPieces pieces;
        int count = 0;
        const kx::xml::PlainScan r = kx::xml::scanPlainPieces(data, "tu", minPiece, pieces, &count);
        if (r == kx::xml::PlainScan::Unusual) {
            gLastPieces.store(1, std::memory_order_relaxed);
            out.push_back(std::make_unique<TmxHandler>());
            if (!kx::xml::scan(data, *out.front())) out.clear();
            return out;
        }
        // Failed: a piece could not be read apart from the rest (the
        // handler fails nowhere else); the document is read again in one.
        if (r == kx::xml::PlainScan::Done) out = pieces.take(count);
        if (!out.empty()) {
            gLastPieces.store(static_cast<int>(out.size()), std::memory_order_relaxed);
            return out;
        }
    }
    gLastPieces.store(1, std::memory_order_relaxed);
    out.push_back(std::make_unique<TmxHandler>());
    const kx::xml::PlainScan first = kx::xml::scanPlain(data, *out.front());
    if (first == kx::xml::PlainScan::Failed) return {};
    if (first == kx::xml::PlainScan::Unusual) {
        out.front() = std::make_unique<TmxHandler>();
        if (!kx::xml::scan(data, *out.front())) return {};
    }
    return out;
}

TmxScan MergePieces(std::vector<std::unique_ptr<TmxHandler>> pieces)
{
    TmxScan out;
    if (pieces.empty()) return out;
    // Piece 0 saw the root element; the first piece with a unit saw the
    // file's first unit; each piece kept the first spelling it met of each
    // language, so the earlier piece's spelling wins.
    out.RootIsTmx = pieces.front()->RootIsTmx;
    for (const auto& h : pieces)
        if (h->HeaderSeen) {
            out.Author = h->Author;
            break;
        }
    for (const auto& h : pieces)
        if (!h->Records.empty()) {
            out.Langs = h->FirstLangs;
            break;
        }
    std::map<QString, QString, CaseInsensitiveLess> fileLangs = std::move(pieces.front()->FileLangs);
    for (std::size_t p = 1; p < pieces.size(); ++p)
        for (auto& [key, tag] : pieces[p]->FileLangs) fileLangs.emplace(key, tag);
    QStringList langs;
    auto addLang = [&langs](const QString& tag) {
        for (const QString& l : langs)
            if (l.compare(tag, Qt::CaseInsensitive) == 0) return;
        langs << tag;
    };
    for (const QString& tag : out.Langs) addLang(tag);
    for (const auto& [key, tag] : fileLangs) addLang(tag);
    out.Langs = langs;
    std::size_t count = 0;
    for (const auto& h : pieces) count += h->Records.size();
    out.Records.reserve(count);
    for (const auto& h : pieces)
        for (auto& kept : h->Records) out.Records.push_back(std::move(kept));
    return out;
}

} // namespace polyxrepositoryscan

using namespace polyxrepositoryscan;

void PolyxRepositorySetScanPieces(qsizetype minPiece)
{
    gForcedPiece.store(std::max<qsizetype>(minPiece, -1), std::memory_order_relaxed);
}

int PolyxRepositoryScanPieceCount() { return gLastPieces.load(std::memory_order_relaxed); }

bool TPolyxRepository::scanTMX(const QByteArray& data)
{
    std::vector<std::unique_ptr<TmxHandler>> pieces = ScanPieces(data);
    if (pieces.empty()) return false;
    TmxScan scan = MergePieces(std::move(pieces));
    if (!scan.RootIsTmx) throw EPolyxRepositoryError(SScanFormatError);
    FDoc = Document();
    FTMX = Node();
    FVersion = PolyxTMXRepositoryVersion;
    FAuthor = scan.Author;
    const QStringList& langs = scan.Langs;
    const std::size_t count = scan.Records.size();
    std::vector<TPolyxRepositoryRecord*> records(count);
    std::vector<std::vector<QString>> texts(static_cast<std::size_t>(langs.size()), std::vector<QString>(count));
    // The records and each language's texts, in blocks side by side (each
    // block writes its own places).
    auto make = [this, &scan, &records, &texts, &langs](std::pair<std::size_t, std::size_t> block) {
        for (std::size_t r = block.first; r < block.second; ++r) {
            for (int li = 0; li < langs.size(); ++li)
                if (const Texts::Tuv* t = scan.Records[r]->find(langs[li]))
                    texts[static_cast<std::size_t>(li)][r] = t->Seg;
            auto* rec = TPolyxRepositoryRecord::Create(this);
            rec->FTexts = std::move(scan.Records[r]);
            records[r] = rec;
        }
    };
    const auto threads = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
    const std::size_t blocks = count < 8192 ? 1 : std::clamp<std::size_t>(threads * 2, 1, 32);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t b = 0; b < blocks; ++b) ranges.emplace_back(count * b / blocks, count * (b + 1) / blocks);
    if (blocks == 1) make(ranges.front());
    else QtConcurrent::blockingMap(ranges, make);
    buildIndexes(records, langs, texts);
    FSource = data;
    FScanned = std::move(records);
    FModified = true;
    FFormatted = false;
    return true;
}

void TPolyxRepository::ensureDocument()
{
    if (FSource.isNull()) return;
    const QByteArray source = FSource;
    std::vector<TPolyxRepositoryRecord*> records;
    records.swap(FScanned);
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
    for (Node c = b.firstChild(); c && i < records.size(); c = c.nextSibling()) {
        if (!c.isElement() || c.nodeName() != QLatin1String("tu")) continue;
        TPolyxRepositoryRecord* rec = records[i++];
        rec->FTU = c;
        rec->FTexts.reset();
    }
}
