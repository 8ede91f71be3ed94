// The one-pass reader of XLIFF notes files: a scan handler that keeps what
// the notes-file base reads, element by element as its tree walk would find
// it (the first source, target and note of a unit, the first property group
// of a name, every alt-trans).
#include "PolyxNotesScan.h"

#include "PolyxLargeBuffers.h"

#include "translationkernel/PolyxUtils.h"

#include "rtl/SysUtils.h"
#include "rtl/XmlScan.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace polyxnotesscan {

namespace {

// A text as GetTextFromNode gives it.
QString crlf(const std::string& utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Line breaks are ASCII: without one in the bytes there is none to change.
    if (!std::memchr(utf8.data(), '\n', utf8.size()) && !std::memchr(utf8.data(), '\r', utf8.size())) return text;
    return LineBreaksToCRLF(text);
}

bool named(const char* prefix, const char* name, const char* wanted)
{
    return !prefix && std::strcmp(name, wanted) == 0;
}

using Attribute = kx::xml::ScanHandler::Attribute;

// An attribute without a prefix: null when absent, as Node::attribute.
const Attribute* find(const Attribute* attributes, int count, const char* name)
{
    for (int i = 0; i < count; ++i)
        if (!attributes[i].prefix && std::strcmp(attributes[i].name, name) == 0) return attributes + i;
    return nullptr;
}

QString value(const Attribute* attributes, int count, const char* name)
{
    const Attribute* a = find(attributes, count, name);
    if (!a) return QString();
    return a->size == 0 ? QString(QLatin1String("")) : QString::fromUtf8(a->value, a->size);
}

bool valueIs(const Attribute* attributes, int count, const char* name, const QByteArray& wanted)
{
    const Attribute* a = find(attributes, count, name);
    return a && a->size == wanted.size()
           && std::memcmp(a->value, wanted.constData(), static_cast<std::size_t>(a->size)) == 0;
}

class Handler : public kx::xml::ScanHandler {
public:
    Handler(Notes& out, const QString& headerGroup, const QString& fieldGroup, bool fieldFragments, std::size_t units,
            std::size_t alts)
        : out_(out), headerGroup_(headerGroup.toUtf8()), fieldGroup_(fieldGroup.toUtf8()),
          fieldFragments_(fieldFragments), units_(units), alts_(alts)
    {
        // Room for every unit at once: growing the list copies it.
        out_.Shape.Units.reserve(units);
    }

    // The reader of a later chunk of the document: it goes on from where
    // `first` stopped (the body of a file element open) into `out`, whose
    // first file continues the one `first` was reading and whose lists
    // grow as needed, `units` and `alts` being a guess.  Any other place
    // is refused: it fails at its first event.
    Handler(Notes& out, const Handler& first, std::size_t units, std::size_t alts)
        : out_(out), headerGroup_(first.headerGroup_), fieldGroup_(first.fieldGroup_),
          fieldFragments_(first.fieldFragments_), units_(units), alts_(alts), grows_(true)
    {
        static constexpr Kind body[] = {Root, FileEl, Body};
        if (first.out_.Files.empty()
            || !std::equal(first.stack_.begin(), first.stack_.end(), std::begin(body), std::end(body))) {
            refused_ = true;
            return;
        }
        stack_ = first.stack_;
        fileHeader_ = first.fileHeader_;
        fileBody_ = first.fileBody_;
        fileChildren_ = first.fileChildren_;
        types_ = first.types_;
        propTexts_ = first.propTexts_;
        out_.Shape.Plain = first.out_.Shape.Plain;
        if (out_.Shape.Plain) out_.Shape.Units.reserve(units);
        out_.Files.emplace_back();
        Run& r = out_.Files.back().Runs.emplace_back();
        r.Units.reserve(units);
        r.Alts.reserve(alts);
    }

    bool refused() const { return refused_; }

    void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) override
    {
        const Kind parent = stack_.empty() ? None : stack_.back();
        if (recording_) record(prefix, name, attributes, count);
        Kind kind = Skip;
        switch (parent) {
        case None:
            kind = Root;
            if (prefix) notPlain();
            break;
        case Root:
            if (named(prefix, name, "file")) {
                if (!out_.Files.empty()) notPlain();
                fileChildren_ = 0;
                for (int i = 0; i < count; ++i) {
                    const Attribute& a = attributes[i];
                    if (a.prefix && std::strcmp(a.prefix, "xml") != 0) notPlain();
                    QByteArray qualified = a.prefix ? QByteArray(a.prefix) + ':' + a.name : QByteArray(a.name);
                    shape().FileAttributes.emplace_back(std::move(qualified), QByteArray(a.value, a.size));
                }
                out_.Files.emplace_back();
                File& f = out_.Files.back();
                Run& r = f.Runs.emplace_back();
                r.Units.reserve(units_);
                polyxlargebuffers::AdviseHugePages(r.Units.data(), units_ * sizeof(Unit));
                r.Alts.reserve(alts_);
                polyxlargebuffers::AdviseHugePages(r.Alts.data(), alts_ * sizeof(Alt));
                f.Original = value(attributes, count, "original");
                f.SourceLanguage = value(attributes, count, "source-language");
                f.TargetLanguage = value(attributes, count, "target-language");
                fileHeader_ = fileBody_ = false;
                kind = FileEl;
            }
            break;
        case FileEl:
            if (!fileHeader_ && named(prefix, name, "header")) {
                fileHeader_ = true;
                kind = Header;
                if (fileChildren_ != 0 || count != 0) notPlain();
            } else if (!fileBody_ && named(prefix, name, "body")) {
                fileBody_ = true;
                kind = Body;
                shape().HasBody = true;
                if (fileChildren_ != 1 || count != 0) notPlain();
            }
            ++fileChildren_;
            break;
        case Header:
            if (!file().Header.Present && named(prefix, name, "prop-group")
                && valueIs(attributes, count, "name", headerGroup_)) {
                file().Header.Present = true;
                group_ = &file().Header;
                kind = GroupEl;
                propOrder_ = &shape().HeaderProps;
                propNames_ = headerProps_;
                if (count != 1) notPlain();
            }
            break;
        case Body:
            if (named(prefix, name, "trans-unit")) {
                // Never more than the text names; the document road otherwise.
                if (!grows_ && run().Units.size() == run().Units.capacity()) {
                    overflow_ = true;
                    break;
                }
                const bool idFirst = count >= 1 && !attributes[0].prefix && std::strcmp(attributes[0].name, "id") == 0;
                const bool resSecond =
                    count < 2 || (!attributes[1].prefix && std::strcmp(attributes[1].name, "resname") == 0);
                if (count > 2 || (count > 0 && !idFirst) || !resSecond) notPlain();
                run().Units.emplace_back();
                Unit& u = unit();
                u.ID = value(attributes, count, "id");
                // Mostly the same text as the id: then the same string.
                const Attribute* id = find(attributes, count, "id");
                const Attribute* res = find(attributes, count, "resname");
                u.ResName = id && res && id->size == res->size && id->size > 0
                                    && std::memcmp(id->value, res->value, static_cast<std::size_t>(id->size)) == 0
                                ? u.ID
                                : value(attributes, count, "resname");
                kind = UnitEl;
                if (shape().Plain) shape().Units.push_back({u.ID, {}, {}});
            }
            break;
        case UnitEl: {
            Unit& u = unit();
            if (named(prefix, name, "alt-trans")) {
                // Never more than the text names, as units.
                if (!grows_ && run().Alts.size() == run().Alts.capacity()) {
                    overflow_ = true;
                    break;
                }
                if (u.AltCount++ == 0) u.FirstAlt = static_cast<std::uint32_t>(run().Alts.size());
                run().Alts.emplace_back();
                kind = AltEl;
            } else if (Content* c = content(prefix, name, &u.Source, &u.Target, &u.Note)) {
                kind = capture(c);
                const char child = c == &u.Source ? 's' : c == &u.Target ? 't' : 'n';
                if (shape().Plain) shape().Units.back().Children += child;
                // A note may carry its language; nothing else is kept.
                const bool lang = count == 1 && child == 'n' && attributes[0].prefix
                                  && std::strcmp(attributes[0].prefix, "xml") == 0
                                  && std::strcmp(attributes[0].name, "lang") == 0;
                if (count != 0 && !lang) notPlain();
            } else if (!u.Props.Present && named(prefix, name, "prop-group")
                       && valueIs(attributes, count, "name", fieldGroup_)) {
                u.Props.Present = true;
                group_ = &u.Props;
                kind = GroupEl;
                if (count != 1) notPlain();
                if (shape().Plain) {
                    shape().Units.back().Children += 'g';
                    propOrder_ = &shape().Units.back().Props;
                } else {
                    propOrder_ = &scratchOrder_;
                }
                propNames_ = fieldProps_;
                if (fieldFragments_) {
                    recording_ = &u.PropsFragment;
                    recordFrom_ = stack_.size();
                    record(prefix, name, attributes, count);
                }
            }
            break;
        }
        case AltEl: {
            Alt& a = run().Alts.back();
            if (Content* c = content(prefix, name, &a.Source, &a.Target, nullptr)) {
                kind = capture(c);
            } else if (!a.Props.Present && named(prefix, name, "prop-group")
                       && valueIs(attributes, count, "name", fieldGroup_)) {
                a.Props.Present = true;
                group_ = &a.Props;
                kind = GroupEl;
                propOrder_ = nullptr;
            }
            break;
        }
        case GroupEl:
            if (propOrder_ && shape().Plain) plainProp(prefix, name, attributes, count);
            if (named(prefix, name, "prop")) {
                prop_ = &group_->Add(propType(attributes, count));
                text_.clear();
                kind = PropEl;
            }
            break;
        default: break;
        }
        if (kind == Skip && structural(parent)) notPlain();
        stack_.push_back(kind);
    }

    void namespaced() override { notPlain(); }

    bool failed() const override { return overflow_ || refused_; }

    void otherNode() override
    {
        if (!stack_.empty() && structural(stack_.back())) notPlain();
    }

    void endElement() override
    {
        const Kind kind = stack_.back();
        stack_.pop_back();
        if (recording_) {
            recording_->endElement();
            if (stack_.size() == recordFrom_) recording_ = nullptr;
        }
        if (kind == TextEl) {
            content_->Value = crlf(text_);
        } else if (kind == PropEl) {
            setProp(*prop_);
        }
    }

    void text(const char* s, int size) override
    {
        if (recording_) recording_->text(s, size);
        const Kind kind = stack_.empty() ? None : stack_.back();
        if (kind == TextEl || kind == PropEl) text_.append(s, static_cast<std::size_t>(size));
        else if (structural(kind)) notPlain();
    }

private:
    enum Kind : unsigned char { None, Skip, Root, FileEl, Header, Body, UnitEl, AltEl, GroupEl, PropEl, TextEl };

    File& file() { return out_.Files.back(); }
    // A file's lists grow only in a later chunk, where nothing points into
    // them as they grow (a unit or entry starts when the ones before it are
    // done).
    Run& run() { return out_.Files.back().Runs.back(); }
    Layout& shape() { return out_.Shape; }

    void notPlain()
    {
        if (!out_.Shape.Plain) return;
        out_.Shape.Plain = false;
        if (propOrder_) propOrder_ = &scratchOrder_;
        out_.Shape.Units.clear();
        out_.Shape.Units.shrink_to_fit();
    }

    // Elements whose children a save keeps as they stand.
    bool structural(Kind kind) const
    {
        switch (kind) {
        case Root:
        case FileEl:
        case Header:
        case Body:
        case UnitEl: return true;
        case GroupEl: return propOrder_ != nullptr;
        default: return false;
        }
    }

    // A prop of the header or of a unit's field group: one of the known
    // types, each once, with nothing but its type.
    void plainProp(const char* prefix, const char* name, const Attribute* attributes, int count)
    {
        if (!named(prefix, name, "prop") || count != 1 || attributes[0].prefix
            || std::strcmp(attributes[0].name, "prop-type") != 0)
            return notPlain();
        const std::string_view type(attributes[0].value, static_cast<std::size_t>(attributes[0].size));
        for (std::size_t i = 0; propNames_[i]; ++i) {
            if (type != propNames_[i]) continue;
            const char code = static_cast<char>('0' + i);
            if (propOrder_->find(code) != std::string::npos) return notPlain();
            *propOrder_ += code;
            return;
        }
        notPlain();
    }

    // A prop's type, one string per spelling (files use a handful).
    QString propType(const Attribute* attributes, int count)
    {
        const Attribute* a = find(attributes, count, "prop-type");
        if (!a) return QString();
        const std::string_view v(a->value, static_cast<std::size_t>(a->size));
        for (const auto& [bytes, type] : types_)
            if (bytes == v) return type;
        if (types_.size() >= 64) return value(attributes, count, "prop-type");
        types_.emplace_back(std::string(v), value(attributes, count, "prop-type"));
        return types_.back().second;
    }
    Unit& unit() { return run().Units.back(); }

    // A short text that is not a number is mostly one of a few (tag
    // names): one string per spelling.
    void setProp(Prop& p)
    {
        if (text_.size() > 32 || Prop::IsShortNumber(text_)) return p.Set(text_);
        for (const auto& [bytes, text] : propTexts_) {
            if (bytes != text_) continue;
            p.Text = text;
            p.RawSize = 0;
            return;
        }
        p.Set(text_);
        if (propTexts_.size() < 32) propTexts_.emplace_back(text_, p.Text);
    }

    // The first source, target or note of the element being read.
    static Content* content(const char* prefix, const char* name, Content* source, Content* target, Content* note)
    {
        if (prefix) return nullptr;
        Content* c = nullptr;
        if (std::strcmp(name, "source") == 0) c = source;
        else if (std::strcmp(name, "target") == 0) c = target;
        else if (note && std::strcmp(name, "note") == 0) c = note;
        return c && !c->Present ? c : nullptr;
    }

    Kind capture(Content* c)
    {
        c->Present = true;
        content_ = c;
        text_.clear();
        return TextEl;
    }

    void record(const char* prefix, const char* name, const Attribute* attributes, int count)
    {
        recording_->startElement(prefix, name, attributes, count);
    }

    Notes& out_;
    const QByteArray headerGroup_;
    const QByteArray fieldGroup_;
    const bool fieldFragments_;
    const std::size_t units_;
    const std::size_t alts_;
    const bool grows_ = false;
    bool refused_ = false;
    bool overflow_ = false;
    std::vector<Kind> stack_;
    bool fileHeader_ = false;
    bool fileBody_ = false;
    int fileChildren_ = 0;
    // The property order of the header or unit group being read (null in
    // an alt-trans group) and the types it may hold.
    std::string* propOrder_ = nullptr;
    const char* const* propNames_ = nullptr;
    std::string scratchOrder_;
    static constexpr const char* headerProps_[] = {"Version",    "SelfDateTime", "OrigDateTime", "XlatDateTime",
                                                   "Translated", "UnTranslated", nullptr};
    static constexpr const char* fieldProps_[] = {"Created", "Status", nullptr};
    Group* group_ = nullptr;
    Prop* prop_ = nullptr;
    Content* content_ = nullptr;
    std::string text_;
    kx::xml::Fragment* recording_ = nullptr;
    std::size_t recordFrom_ = 0;
    std::vector<std::pair<std::string, QString>> types_;
    std::vector<std::pair<std::string, QString>> propTexts_;
};

// The readers of a document read in chunks (kx::xml::scanPlainPieces): the
// first chunk's reader reads into the result, each later one into a
// collection of its own, joined to the result in order when all are read.
class Chunks : public kx::xml::PieceHandlers {
public:
    Chunks(Notes& out, const QString& headerGroup, const QString& fieldGroup, bool fieldFragments, std::size_t units,
           std::size_t alts, std::size_t chunkUnits, std::size_t chunkAlts)
        : out_(out), headerGroup_(headerGroup), fieldGroup_(fieldGroup), fieldFragments_(fieldFragments), units_(units),
          alts_(alts), chunkUnits_(chunkUnits), chunkAlts_(chunkAlts)
    {}

    kx::xml::ScanHandler& piece(int index) override
    {
        // Asked again, a chunk starts afresh and the ones after it no
        // longer count.
        const std::size_t at = static_cast<std::size_t>(std::max(index, 1) - 1);
        while (chunks_.size() > (index == 0 ? 0 : at)) {
            retired_.push_back(std::move(chunks_.back()));
            chunks_.pop_back();
        }
        if (index == 0) {
            if (first_) retiredFirst_.push_back(std::move(first_));
            out_ = Notes();
            first_ = std::make_unique<Handler>(out_, headerGroup_, fieldGroup_, fieldFragments_, units_, alts_);
            return *first_;
        }
        chunks_.resize(at);
        auto& c = chunks_.emplace_back(std::make_unique<Chunk>());
        c->Reader = std::make_unique<Handler>(c->Read, *first_, chunkUnits_, chunkAlts_);
        return *c->Reader;
    }

    // Joins the first `count` chunks' collections to the result; false
    // when a chunk was refused or its collection cannot continue the one
    // before it.
    bool join(int count)
    {
        const std::size_t later = static_cast<std::size_t>(std::max(count, 1) - 1);
        if (later == 0) return true;
        if (chunks_.size() < later || out_.Files.empty()) return false;
        for (std::size_t i = 0; i < later; ++i) {
            const Chunk* c = chunks_[i].get();
            // Only the last chunk may go on after the body.
            if (!c || c->Reader->refused() || c->Read.Files.empty() || (i + 1 < later && c->Read.Files.size() != 1))
                return false;
        }
        Layout& shape = out_.Shape;
        for (std::size_t i = 0; i < later; ++i) {
            Notes& read = chunks_[i]->Read;
            Run& run = read.Files.front().Runs.front();
            if (!run.Units.empty() || !run.Alts.empty()) out_.Files.back().Runs.push_back(std::move(run));
            for (std::size_t f = 1; f < read.Files.size(); ++f) out_.Files.push_back(std::move(read.Files[f]));
            if (!read.Shape.Plain) shape.Plain = false;
            if (shape.Plain)
                shape.Units.insert(shape.Units.end(), std::make_move_iterator(read.Shape.Units.begin()),
                                   std::make_move_iterator(read.Shape.Units.end()));
        }
        if (!shape.Plain) {
            shape.Units.clear();
            shape.Units.shrink_to_fit();
        }
        return true;
    }

private:
    struct Chunk {
        Notes Read;
        std::unique_ptr<Handler> Reader;
    };
    Notes& out_;
    const QString headerGroup_;
    const QString fieldGroup_;
    const bool fieldFragments_;
    const std::size_t units_, alts_, chunkUnits_, chunkAlts_;
    std::unique_ptr<Handler> first_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    // Readers no longer counted, kept until the scan is over.
    std::vector<std::unique_ptr<Chunk>> retired_;
    std::vector<std::unique_ptr<Handler>> retiredFirst_;
};

// Documents from this size on are read in chunks, four for each thread the
// machine runs at once (the later ones then wait less on the slowest), but
// none smaller than kChunkFloor bytes.  Measured on files of 0.25 to 14 MB:
// below about a megabyte the chunks gain nothing.
constexpr qsizetype kChunkedFrom = 1 << 20;
constexpr qsizetype kChunkFloor = 128 << 10;
constexpr int kChunksPerThread = 4;

struct TagCount {
    std::size_t units = 0, alts = 0;
};

// The start tags of units and alt-trans entries whose '<' stands in
// [from, to); the text goes on to `end`.
TagCount countTags(const char* from, const char* to, const char* end)
{
    TagCount count;
    auto tagAt = [&](const char* at) {
        const std::size_t left = static_cast<std::size_t>(end - at);
        if (left >= 11 && at[1] == 't' && std::memcmp(at, "<trans-unit", 11) == 0) ++count.units;
        else if (left >= 10 && at[1] == 'a' && std::memcmp(at, "<alt-trans", 10) == 0) ++count.alts;
    };
    const char* at = from;
#ifdef __SSE2__
    const __m128i lt = _mm_set1_epi8('<');
    for (; to - at >= 16; at += 16)
        for (unsigned m = static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lt)));
             m != 0; m &= m - 1)
            tagAt(at + __builtin_ctz(m));
#endif
    for (; at < to; ++at)
        if (*at == '<') tagAt(at);
    return count;
}

} // namespace

Prop& Group::Add(const QString& type)
{
    if (Count < 2) {
        First[Count].Type = type;
        return First[Count++];
    }
    Prop& added = More.emplace_back();
    added.Type = type;
    return added;
}

bool Prop::IsShortNumber(const std::string& text)
{
    // Digits, signs and points: no line break to convert, and the UTF-8
    // bytes are the characters.
    if (text.empty() || text.size() > sizeof Raw) return false;
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '.' && c != '-' && c != '+') return false;
    return true;
}

void Prop::Set(const std::string& text)
{
    if (!IsShortNumber(text)) {
        Text = crlf(text);
        RawSize = 0;
        return;
    }
    std::memcpy(Raw, text.data(), text.size());
    RawSize = static_cast<unsigned char>(text.size());
    Text = QString();
}

QString Prop::Value() const { return RawSize ? QString::fromLatin1(Raw, RawSize) : Text; }

const Prop* Group::find(const QString& type) const
{
    for (unsigned char i = 0; i < Count; ++i)
        if (First[i].Type == type) return &First[i];
    for (const Prop& p : More)
        if (p.Type == type) return &p;
    return nullptr;
}

QString Group::Read(const QString& type) const
{
    const Prop* p = find(type);
    return p ? p->Value() : QString();
}

double Group::ReadFloat(const QString& type) const
{
    // A plain decimal ("-123.456") is read as PolyxStrToFloat reads it
    // first; anything else takes its road, messages included.
    if (const Prop* p = find(type); p && p->RawSize) {
        const char* b = p->Raw;
        const char* e = b + p->RawSize;
        const char* c = b + (*b == '-' ? 1 : 0);
        int digits = 0, fraction = -1;
        for (; c < e; ++c) {
            if (*c >= '0' && *c <= '9') ++digits;
            else if (*c == '.' && fraction < 0 && digits > 0) fraction = digits;
            else break;
        }
        double value = 0;
        if (c == e && digits > 0 && fraction != digits) {
            const auto r = std::from_chars(b, e, value);
            if (r.ec == std::errc() && r.ptr == e) return value;
        }
    }
    return PolyxStrToFloat(Read(type));
}

int Group::ReadInt(const QString& type) const
{
    // Up to nine digits with a sign are an int as StrToInt reads them.
    if (const Prop* p = find(type); p && p->RawSize) {
        const char* c = p->Raw;
        const char* e = c + p->RawSize;
        const bool negative = *c == '-';
        if (*c == '-' || *c == '+') ++c;
        if (e - c >= 1 && e - c <= 9) {
            int value = 0;
            for (; c < e && *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0');
            if (c == e) return negative ? -value : value;
        }
    }
    return StrToInt(Read(type));
}

bool Scan(const QByteArray& data, const QString& headerGroup, const QString& fieldGroup, bool fieldFragments,
          Notes& out, qsizetype chunkSize)
{
    // At most as many units and alt-trans entries as the text names: one
    // pass over the markup characters, in stretches side by side in a large
    // document.
    const qsizetype size = data.size();
    const bool chunked = chunkSize > 0 || size >= kChunkedFrom;
    TagCount count;
    if (!chunked) {
        count = countTags(data.constData(), data.constData() + size, data.constData() + size);
    } else {
        constexpr qsizetype stretch = 1 << 20;
        std::vector<TagCount> counts(static_cast<std::size_t>((size + stretch - 1) / stretch));
        QtConcurrent::blockingMap(counts, [&](TagCount& c) {
            const qsizetype from = (&c - counts.data()) * stretch;
            const char* const begin = data.constData();
            c = countTags(begin + from, begin + std::min(size, from + stretch), begin + size);
        });
        for (const TagCount& c : counts) {
            count.units += c.units;
            count.alts += c.alts;
        }
    }
    const std::size_t units = count.units, alts = count.alts;
    out = Notes();
    using kx::xml::PlainScan;
    PlainScan plain = PlainScan::Failed;
    if (chunked) {
        const qsizetype minChunk =
            chunkSize > 0 ? chunkSize
                          : std::max(kChunkFloor, size / (kChunksPerThread * std::max(1, QThread::idealThreadCount())));
        // A guess at a chunk's units (its lists grow beyond it).
        const auto guess = [&](std::size_t n) {
            const double share =
                static_cast<double>(minChunk) * 1.5 / static_cast<double>(std::max<qsizetype>(size, 1));
            return std::min(n, static_cast<std::size_t>(static_cast<double>(n) * share) + 4);
        };
        Chunks chunks(out, headerGroup, fieldGroup, fieldFragments, units, alts, guess(units), guess(alts));
        int read = 0;
        plain = kx::xml::scanPlainPieces(data, "trans-unit", minChunk, chunks, &read);
        if (plain == PlainScan::Done && !chunks.join(read)) plain = PlainScan::Failed;
    }
    // Failed in chunks (or a chunk refused where it stood): read in one.
    if (plain == PlainScan::Failed) {
        out = Notes();
        Handler handler(out, headerGroup, fieldGroup, fieldFragments, units, alts);
        plain = kx::xml::scanPlain(data, handler);
    }
    switch (plain) {
    case PlainScan::Done: return true;
    case PlainScan::Failed: out = Notes(); return false;
    case PlainScan::Unusual: out = Notes(); break;
    }
    Handler handler(out, headerGroup, fieldGroup, fieldFragments, units, alts);
    if (kx::xml::scan(data, handler)) return true;
    out = Notes();
    return false;
}

void Release(Notes& notes)
{
    std::vector<Run*> runs;
    for (File& file : notes.Files)
        for (Run& run : file.Runs) runs.push_back(&run);
    if (runs.size() > 1) QtConcurrent::blockingMap(runs, [](Run* run) { *run = Run(); });
    notes = Notes();
}

} // namespace polyxnotesscan
