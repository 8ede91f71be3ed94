// The save of a plain XLIFF notes document without its tree: the bytes that
// UpdateDocument followed by the indenting writer make of it, written
// straight from the items and the document's layout (PolyxNotesScan.h).
// Each element the document has stays where it stands, missing ones come at
// the end of their parent, alt-trans entries are written anew, units no
// item stands for go, and units of new items follow the others.
#include "translationkernel/PolyxNotes.h"

#include "PolyxLargeBuffers.h"
#include "PolyxNotesFileDetail.h"
#include "PolyxNotesScan.h"
#include "translationkernel/PolyxUtils.h"

#include "rtl/Exceptions.h"

#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <string>
#include <typeinfo>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#endif

namespace polyxnoteswrite {

// The bytes being written, grown by doubling; taken whole at the end
// without a copy.  Writers ask for room and write behind the cursor
// without further checks.
class Buffer {
public:
    explicit Buffer(qsizetype capacity)
        : data_(std::max<qsizetype>(capacity, 4096), Qt::Uninitialized), at_(data_.data()), end_(at_ + data_.size())
    {
        polyxlargebuffers::AdviseHugePages(data_.data(), static_cast<std::size_t>(data_.size()));
    }
    // The cursor, with at least n bytes free behind it.
    char* room(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
        return at_;
    }
    // Moves the cursor to what was written behind it.
    void done(char* at) { at_ = at; }
    void append(const char* s, std::size_t n)
    {
        char* const at = room(n);
        std::memcpy(at, s, n);
        at_ = at + n;
    }
    void append(const char* s) { append(s, std::strlen(s)); }
    void append(const std::string& s) { append(s.data(), s.size()); }
    Buffer& operator+=(const char* s)
    {
        append(s);
        return *this;
    }
    Buffer& operator+=(const std::string& s)
    {
        append(s);
        return *this;
    }
    Buffer& operator+=(char c)
    {
        append(&c, 1);
        return *this;
    }
    std::size_t size() const { return static_cast<std::size_t>(at_ - data_.constData()); }
    const char* data() const { return data_.constData(); }
    // Set where a character XML cannot carry may have been written: the
    // text is then checked whole.
    bool Doubt = false;
    void resize(std::size_t n) { at_ = data_.data() + n; }
    QByteArray take()
    {
        data_.truncate(static_cast<qsizetype>(size()));
        return std::move(data_);
    }

private:
    void grow(std::size_t n)
    {
        const std::size_t used = size();
        data_.resize(static_cast<qsizetype>(std::max(used * 2, used + n)));
        polyxlargebuffers::AdviseHugePages(data_.data(), static_cast<std::size_t>(data_.size()));
        at_ = data_.data() + used;
        end_ = data_.data() + data_.size();
    }
    QByteArray data_;
    char* at_;
    char* end_;
};

inline char* put(char* at, const char* s, std::size_t n)
{
    std::memcpy(at, s, n);
    return at + n;
}
inline char* put(char* at, const std::string& s) { return put(at, s.data(), s.size()); }

// The characters the document's serializer escapes, and NUL, at which a
// text ends.
template <bool Attribute>
constexpr bool special(unsigned c)
{
    return c == 0 || c == '&' || c == '<' || c == '>'
           || (Attribute && (c == '"' || c == '\t' || c == '\n' || c == '\r'));
}
template <bool Attribute>
constexpr std::array<bool, 128> Specials = [] {
    std::array<bool, 128> t{};
    for (unsigned c = 0; c < t.size(); ++c) t[c] = special<Attribute>(c);
    return t;
}();

// The escape of a special character other than NUL.
template <bool Attribute>
char* putEscape(char* at, unsigned c)
{
    switch (c) {
    case '&': return put(at, "&amp;", 5);
    case '<': return put(at, "&lt;", 4);
    case '>': return put(at, "&gt;", 4);
    case '"': return put(at, "&quot;", 6);
    case '\t': return put(at, "&#9;", 4);
    case '\n': return put(at, "&#10;", 5);
    default: return put(at, "&#13;", 5);
    }
}

// Whether bytes may hold a character XML cannot carry: a control character
// other than tab and the line breaks, or the lead byte of U+FFFE and U+FFFF.
bool doubtful(const QByteArray& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c == 0xEF || (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
    });
}

// The escapes of the document's serializer over UTF-8 bytes; like it, a
// text ends at a NUL.  Runs without a character to escape are copied whole.
// Doubtful bytes set `doubt`.
template <bool Attribute, typename Out>
void escapeInto(Out& out, const QByteArray& s, bool& doubt)
{
    const char* p = s.constData();
    const char* const end = p + s.size();
    const char* run = p;
    doubt = doubt || doubtful(s);
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || !Specials<Attribute>[c]) continue;
        out.append(run, static_cast<std::size_t>(p - run));
        if (c == 0) return;
        char escape[8];
        out.append(escape, static_cast<std::size_t>(putEscape<Attribute>(escape, c) - escape));
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

// The most bytes one UTF-16 unit of a text becomes ("&quot;"; a surrogate
// pair becomes four).
constexpr std::size_t MaxPerUnit = 6;
// What the escape and a Piece may store beyond what they write (and is
// then written over).
constexpr std::size_t TailRoom = 64;

// A run of bytes written often (a line's start with its indentation): one
// of up to Stroke bytes is copied in one stroke of that size.
class Piece {
public:
    static constexpr std::size_t Stroke = 48;
    static_assert(Stroke <= TailRoom);
    Piece() = default;
    explicit Piece(std::string text) : text_(std::move(text))
    {
        std::memcpy(bytes_, text_.data(), std::min(text_.size(), Stroke));
    }
    std::size_t size() const { return text_.size(); }
    // Writes the piece at `at`, with room for TailRoom bytes more.
    char* put(char* at) const
    {
        if (text_.size() > Stroke) return polyxnoteswrite::put(at, text_);
        std::memcpy(at, bytes_, Stroke);
        return at + text_.size();
    }

private:
    char bytes_[Stroke] = {};
    std::string text_;
};

const Piece NoPiece;

void append(Buffer& out, const Piece& piece) { out.done(piece.put(out.room(piece.size() + TailRoom))); }

#ifdef __SSE2__
// The bytes of up to sixteen units packed (see escapeUtf16); a bit set for
// each that is not plain ASCII nor a character written as it stands.
template <bool Attribute>
unsigned stops(__m128i x)
{
    __m128i hit = _mm_or_si128(
        _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x),
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')),
                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('<')), _mm_cmpeq_epi8(x, _mm_set1_epi8('>')))));
    if constexpr (Attribute) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
    return static_cast<unsigned>(_mm_movemask_epi8(x) | _mm_movemask_epi8(hit));
}
#endif

// `s` escaped and in UTF-8, written at `at` (room for MaxPerUnit bytes a
// unit and TailRoom) in one pass; the end of what was written, or null
// where `s` holds a lone surrogate (whose UTF-8 form is the converter's to
// choose).  A control character other than tab and the line breaks, U+FFFE
// or U+FFFF sets `doubt`.
template <bool Attribute>
char* escapeUtf16(char* at, const QString& s, bool& doubt)
{
    const auto* c = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t* const end = c + s.size();
    // Kept apart from `at`, which may point anywhere.
    bool suspect = false;
    for (;;) {
#ifdef __SSE2__
        // Sixteen units at a time while they are plain ASCII, then the rest.
        // Packing turns 0x100-0x7FFF into 0xFF and 0x8000 and above into 0:
        // both stop the run, as do the special characters and those below
        // 0x20.
        while (end - c >= 16) {
            const __m128i x = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8)));
            const unsigned stop = stops<Attribute>(x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
            const int plain = stop == 0 ? 16 : __builtin_ctz(stop);
            at += plain;
            c += plain;
            if (plain < 16) break;
        }
        if (c < end && end - c < 16) {
            // The rest, fewer than sixteen units, through a copy padded
            // with NULs (eight bytes more may be stored: see TailRoom).
            const auto left = static_cast<std::size_t>(end - c);
            char16_t rest[16] = {};
            std::memcpy(rest, c, left * sizeof(char16_t));
            const __m128i x = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rest)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest + 8)));
            const unsigned stop = stops<Attribute>(x) | (1u << left);
            if (left <= 8) _mm_storel_epi64(reinterpret_cast<__m128i*>(at), x);
            else _mm_storeu_si128(reinterpret_cast<__m128i*>(at), x);
            const auto plain = static_cast<std::size_t>(__builtin_ctz(stop));
            at += plain;
            c += plain;
        }
#endif
        if (c == end) break;
        const unsigned u = *c++;
        if (u < 0x80) {
            if (!Specials<Attribute>[u]) {
                suspect = suspect || (u < 0x20 && u != '\t' && u != '\n' && u != '\r');
                *at++ = static_cast<char>(u);
            } else if (u == 0) {
                break;
            } else {
                at = putEscape<Attribute>(at, u);
            }
        } else if (u < 0x800) {
            *at++ = static_cast<char>(0xC0 | (u >> 6));
            *at++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            suspect = suspect || u >= 0xFFFE;
            *at++ = static_cast<char>(0xE0 | (u >> 12));
            *at++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && c < end && *c >= 0xDC00 && *c <= 0xDFFF) {
            const unsigned v = 0x10000 + ((u - 0xD800) << 10) + (*c++ - 0xDC00);
            *at++ = static_cast<char>(0xF0 | (v >> 18));
            *at++ = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (v & 0x3F));
        } else {
            return nullptr;
        }
    }
    doubt = doubt || suspect;
    return at;
}

// `head`, `s` escaped, `tail`.
template <bool Attribute>
void escaped(Buffer& out, const Piece& head, const QString& s, const char* tail, std::size_t tailSize)
{
    char* at = head.put(out.room(head.size() + MaxPerUnit * static_cast<std::size_t>(s.size()) + TailRoom + tailSize));
    if (char* const end = escapeUtf16<Attribute>(at, s, out.Doubt)) {
        at = end;
    } else {
        out.done(at);
        escapeInto<Attribute>(out, s.toUtf8(), out.Doubt);
        at = out.room(tailSize);
    }
    out.done(put(at, tail, tailSize));
}

template <bool Attribute>
void escapeString(Buffer& out, const QString& s)
{
    escaped<Attribute>(out, NoPiece, s, "", 0);
}

// `s` escaped as a text, in a string of its own.
std::string escapedText(const QString& s, bool& doubt)
{
    std::string r(MaxPerUnit * static_cast<std::size_t>(s.size()) + TailRoom, '\0');
    if (char* const end = escapeUtf16<false>(r.data(), s, doubt)) {
        r.resize(static_cast<std::size_t>(end - r.data()));
    } else {
        r.clear();
        escapeInto<false>(r, s.toUtf8(), doubt);
    }
    return r;
}

class Writer {
public:
    explicit Writer(Buffer& out) : out_(out)
    {
        const QByteArray step = DefaultIndentStr.toUtf8();
        out_.Doubt = out_.Doubt || doubtful(step);
        for (int i = 1; i < Levels; ++i) indents_[i] = indents_[i - 1] + step.toStdString();
    }

    const std::string& indentOf(int level) const { return indents_[level]; }
    void indent(int level) { out_ += indents_[level]; }
    // An element holding elements: its start tag on a line at `level`.
    void open(int level, const char* name) { openTag(level, name) += ">\r\n"; }
    Buffer& openTag(int level, const char* name)
    {
        indent(level);
        out_ += '<';
        out_ += name;
        return out_;
    }
    // A value of our own that needs no escape.
    void attribute(const char* name, const char* value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        out_ += value;
        out_ += '"';
    }
    void attribute(const char* name, const QString& value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        escapeString<true>(out_, value);
        out_ += '"';
    }
    void attribute(const char* name, const QByteArray& value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        escapeInto<true>(out_, value, out_.Doubt);
        out_ += '"';
    }
    void close(int level, const char* name)
    {
        indent(level);
        out_ += "</";
        out_ += name;
        out_ += ">\r\n";
    }
    // An element holding one text node; `attrs` writes its attributes.
    template <typename Attrs>
    void text(int level, const char* name, const QString& text, Attrs attrs)
    {
        openTag(level, name);
        attrs();
        out_ += '>';
        escapeString<false>(out_, text);
        out_ += "</";
        out_ += name;
        out_ += ">\r\n";
    }
    void text(int level, const char* name, const QString& value)
    {
        text(level, name, value, [] {});
    }
    void prop(int level, const char* type, const QString& value)
    {
        text(level, "prop", value, [&] { attribute("prop-type", type); });
    }

private:
    // The deepest element written is a property of an alt-trans entry.
    static constexpr int Levels = 7;
    Buffer& out_;
    std::string indents_[Levels];
};

// The children a save leaves in a unit, in order: those it had (less a
// target or note no longer wanted), then the ones it adds.
std::string unitChildren(const std::string& had, bool target, bool note)
{
    std::string r;
    for (const char c : had)
        if ((c != 't' || target) && (c != 'n' || note)) r += c;
    for (const char c : {'s', 't', 'n', 'g'}) {
        const bool wanted = c == 's' || c == 'g' || (c == 't' && target) || (c == 'n' && note);
        if (wanted && had.find(c) == std::string::npos) r += c;
    }
    return r;
}

// The properties of a group: those it had, then the missing known ones.
std::string groupProps(const std::string& had, int known)
{
    std::string r = had;
    for (int i = 0; i < known; ++i)
        if (r.find(static_cast<char>('0' + i)) == std::string::npos) r += static_cast<char>('0' + i);
    return r;
}

// What a unit is written from: the fields of one of the base's own items
// where they stand, or copies of what another kind of item answers.
struct UnitFields {
    const QString* ID;
    const QString* ResName;
    const QString* Orig;
    const QString* Xlat;
    const QString* Comment;
    TDateTime Created;
    int Status;
    const TPolyxStringPair* Prev;
    int PrevCount;
};

struct ItemCopy {
    QString ID, ResName, Orig, Xlat, Comment;
    std::vector<TPolyxStringPair> Prev;
};

// How many items ahead their ids are fetched.
constexpr int IdsAhead = 8;

// How many units ahead the texts are fetched.
constexpr std::size_t Ahead = 6;

void prefetchTexts(const UnitFields& item)
{
    __builtin_prefetch(item.ID->constData());
    __builtin_prefetch(item.Orig->constData());
    __builtin_prefetch(item.Xlat->constData());
    __builtin_prefetch(item.Comment->constData());
    __builtin_prefetch(item.Prev);
    for (int i = 0; i < std::min(item.PrevCount, 2); ++i) {
        __builtin_prefetch(item.Prev[i].FOrigText.constData());
        __builtin_prefetch(item.Prev[i].FXlatText.constData());
    }
}

// Dates as the text of their property, each distinct value converted once
// (the items of one run share their dates).
class DateTexts {
public:
    // Null when the date converts to an empty text.
    const std::string* of(TDateTime value, bool& doubt)
    {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        Slot& slot = slots_[(bits ^ (bits >> 17) ^ (bits >> 41)) % slots_.size()];
        if (!slot.Used || slot.Bits != bits) {
            const QString text = PolyxFloatToStr(value);
            slot.Used = true;
            slot.Bits = bits;
            slot.Empty = text.isEmpty();
            slot.Text = escapedText(text, doubt);
        }
        return slot.Empty ? nullptr : &slot.Text;
    }

private:
    struct Slot {
        bool Used = false;
        bool Empty = false;
        std::uint64_t Bits = 0;
        std::string Text;
    };
    std::array<Slot, 64> slots_;
};

// The lines of a unit, each start made once with its indentation.
struct UnitLines {
    UnitLines(const Writer& w, const QByteArray& lang, bool& doubt)
    {
        auto at = [&](int level, const char* text) { return w.indentOf(level) + text; };
        auto piece = [&](int level, const char* text) { return Piece(at(level, text)); };
        Open = piece(3, "<trans-unit id=\"");
        Source = piece(4, "<source>");
        Target = piece(4, "<target>");
        std::string langValue;
        escapeInto<true>(langValue, lang, doubt);
        Note = Piece(at(4, "<note xml:lang=\"") + langValue + "\">");
        Group = piece(4, "<prop-group name=\"PolyxFieldProp\">\r\n");
        Created = piece(5, "<prop prop-type=\"Created\">");
        Status = piece(5, "<prop prop-type=\"Status\">");
        GroupEnd = piece(4, "</prop-group>\r\n");
        Alt = piece(4, "<alt-trans>\r\n");
        AltSource = piece(5, "<source>");
        AltTarget = piece(5, "<target>");
        AltGroup = piece(5, "<prop-group name=\"PolyxFieldProp\">\r\n");
        AltTagName = piece(6, "<prop prop-type=\"TagName\">");
        AltModified = piece(6, "<prop prop-type=\"Modified\">");
        AltEnd = Piece(at(5, "</prop-group>\r\n") + at(4, "</alt-trans>\r\n"));
        End = piece(3, "</trans-unit>\r\n");
    }
    Piece Open, Source, Target, Note, Group, Created, Status, GroupEnd, Alt, AltSource, AltTarget, AltGroup, AltTagName,
        AltModified, AltEnd, End;
};

constexpr char ResNameAttr[] = "\" resname=\"";
constexpr char UnitStartEnd[] = "\">\r\n";
constexpr char SourceEnd[] = "</source>\r\n";
constexpr char TargetEnd[] = "</target>\r\n";
constexpr char NoteEnd[] = "</note>\r\n";
constexpr char PropEnd[] = "</prop>\r\n";

template <std::size_t N>
void append(Buffer& out, const char (&s)[N])
{
    out.append(s, N - 1);
}

// A property whose value is ready to be written.
void prop(Buffer& out, const Piece& head, const std::string& value)
{
    char* at = head.put(out.room(head.size() + value.size() + sizeof PropEnd + TailRoom));
    at = put(at, value);
    out.done(put(at, PropEnd, sizeof PropEnd - 1));
}

template <std::size_t N>
void textLine(Buffer& out, const Piece& head, const QString& s, const char (&tail)[N])
{
    escaped<false>(out, head, s, tail, N - 1);
}

// Hands the text to a file being saved as it is made, a block at a time,
// and has the system start writing each block to the disk, so that the
// flush that ends the save waits for little more than the last block.
// Only a QSaveFile is fed before the text is whole: a save that fails
// leaves nothing of it.
class Sink {
public:
    explicit Sink(QIODevice& device) : device_(device), file_(qobject_cast<QSaveFile*>(&device)) {}
    // Called as the text grows.
    void feed(const Buffer& text)
    {
        if (file_ && text.size() - written_ >= Block) send(text.data(), text.size());
    }
    // The rest, once the text is whole.
    void finish(const QByteArray& text) { send(text.constData(), static_cast<std::size_t>(text.size())); }

private:
    void send(const char* text, std::size_t size)
    {
        const auto n = static_cast<qint64>(size - written_);
        if (n == 0) return;
        const qint64 at = device_.pos();
        if (device_.write(text + written_, n) != n) throw EStreamError(QStringLiteral("Stream write error"));
        written_ = size;
#ifdef __linux__
        // Only a start: what it does not start, the flush at the commit
        // writes (and reports).
        if (file_ && file_->flush()) ::sync_file_range(file_->handle(), at, n, SYNC_FILE_RANGE_WRITE);
#else
        Q_UNUSED(at);
#endif
    }
    static constexpr std::size_t Block = std::size_t(1) << 20;
    QIODevice& device_;
    QSaveFile* const file_;
    std::size_t written_ = 0;
};

// Writes units.
class UnitWriter {
public:
    UnitWriter(const UnitLines& lines, DateTexts& dates) : lines_(lines), dates_(dates) {}

    // The unit of `item` into `text`, its shape into `now` (`had`: the unit
    // it stands in for, if any).  The item's date converts to a text (the
    // caller saw to that).
    void write(Buffer& text, const UnitFields& item, const polyxnotesscan::Layout::UnitShape* had,
               polyxnotesscan::Layout::UnitShape& now)
    {
        const QString& orig = *item.Orig;
        const QString& xlat = *item.Xlat;
        const bool target = !xlat.isEmpty() && xlat != orig;
        const bool note = !item.Comment->isEmpty();
        const std::string* const created = dates_.of(item.Created, text.Doubt);
        now.ID = *item.ID;
        now.Children = unitChildren(had ? had->Children : std::string(), target, note);
        now.Props = groupProps(had ? had->Props : std::string(), 2);
        const std::size_t idAt = text.size() + lines_.Open.size();
        escaped<true>(text, lines_.Open, *item.ID, ResNameAttr, sizeof ResNameAttr - 1);
        if (item.ResName == item.ID) {
            // The name is the id: its bytes are those just written.
            const std::size_t idSize = text.size() - (sizeof ResNameAttr - 1) - idAt;
            char* const at = text.room(idSize + sizeof UnitStartEnd);
            std::memcpy(at, text.data() + idAt, idSize);
            text.done(put(at + idSize, UnitStartEnd, sizeof UnitStartEnd - 1));
        } else {
            escaped<true>(text, NoPiece, *item.ResName, UnitStartEnd, sizeof UnitStartEnd - 1);
        }
        for (const char c : now.Children) {
            switch (c) {
            case 's': textLine(text, lines_.Source, orig, SourceEnd); break;
            case 't': textLine(text, lines_.Target, xlat, TargetEnd); break;
            case 'n': textLine(text, lines_.Note, *item.Comment, NoteEnd); break;
            default:
                append(text, lines_.Group);
                for (const char p : now.Props) {
                    if (p == '0') {
                        prop(text, lines_.Created, created ? *created : std::string());
                    } else {
                        char digits[16];
                        const auto r = std::to_chars(digits, digits + sizeof digits, item.Status);
                        prop(text, lines_.Status, std::string(digits, r.ptr));
                    }
                }
                append(text, lines_.GroupEnd);
            }
        }
        // alt-trans entries are made from the oldest, each before the one
        // made just before it, so they stand newest first; an entry gets a
        // source when it differs from the one made before it.
        alts_.clear();
        const QString* previous = nullptr;
        for (int i = item.PrevCount - 1; i >= 0; --i) {
            const TPolyxStringPair& entry = item.Prev[i];
            if (entry.FOrigText.isEmpty() || entry.FXlatText.isEmpty()) continue;
            alts_.push_back({i, !previous || entry.FOrigText != *previous});
            previous = &entry.FOrigText;
        }
        for (auto a = alts_.rbegin(); a != alts_.rend(); ++a) {
            const TPolyxStringPair& entry = item.Prev[a->first];
            append(text, lines_.Alt);
            if (a->second) textLine(text, lines_.AltSource, entry.FOrigText, SourceEnd);
            textLine(text, lines_.AltTarget, entry.FXlatText, TargetEnd);
            append(text, lines_.AltGroup);
            if (!entry.FTagName.isEmpty()) textLine(text, lines_.AltTagName, entry.FTagName, PropEnd);
            const std::string* const modified = dates_.of(entry.FModified, text.Doubt);
            prop(text, lines_.AltModified, modified ? *modified : std::string());
            append(text, lines_.AltEnd);
        }
        append(text, lines_.End);
    }

private:
    const UnitLines& lines_;
    DateTexts& dates_;
    // Each alt-trans entry written: its history index, and whether it has
    // a source.
    std::vector<std::pair<int, bool>> alts_;
};

// A unit to write: its item, and the unit of the document it stands in for.
struct PlannedUnit {
    std::size_t Item;
    const polyxnotesscan::Layout::UnitShape* Had;
};

} // namespace polyxnoteswrite

using namespace polyxnoteswrite;

bool TPolyxCustomNotesFile::SaveStreamed(QIODevice& stream, QByteArray& out, const QString& origTag,
                                         std::shared_ptr<polyxnotesscan::Layout>& next)
{
    if (!FLayout || !FLayout->Plain) return false;
    Buffer text(FSource.size() + FSource.size() / 8);
    DateTexts dates;
    const polyxnotesscan::Layout& layout = *FLayout;
    // The list stays as it is while the items are read, and holds them: the
    // base's own list is read in place.
    struct ListLock {
        IPolyxNotesItems& List;
        explicit ListLock(IPolyxNotesItems& list) : List(list) { List.Lock(); }
        ~ListLock() { List.Unlock(); }
    } lock(*FItems);
    const auto* const list = dynamic_cast<const TPolyxNotesItems*>(FItems.get());
    const int count = FItems->GetCount();
    // The base's own items are read where their fields stand; others
    // through the item interface, once.
    std::vector<UnitFields> fields;
    fields.reserve(static_cast<std::size_t>(count));
    std::vector<ItemCopy> copies;
    int first = -1;
    // The ids stay with the items until the save is done.
    QHash<QStringView, int> byId;
    byId.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The items lie all over the heap: each is fetched a few ahead, and
        // then its id.
        if (list && i + 2 * IdsAhead < count)
            __builtin_prefetch(list->list_[static_cast<std::size_t>(i + 2 * IdsAhead)].get());
        if (list && i + IdsAhead < count) {
            if (const auto* const next =
                    polyxnotesfile_detail::ownItem(list->list_[static_cast<std::size_t>(i + IdsAhead)].get()))
                __builtin_prefetch(next->FID.constData());
        }
        const TPolyxNotesItem* const own =
            list ? polyxnotesfile_detail::ownItem(list->list_[static_cast<std::size_t>(i)].get()) : nullptr;
        IPtr<IPolyxNotesItem> item;
        if (!own) {
            item = FItems->GetI(i);
            if (!item) continue;
        }
        UnitFields f;
        if (own) {
            f = {&own->FID,
                 own->FResName.isEmpty() ? &own->FID : &own->FResName,
                 &own->FOrigText,
                 &own->FXlatText,
                 &own->FComment,
                 own->FCreated,
                 static_cast<int>(own->FStatus),
                 own->FList.data(),
                 static_cast<int>(own->FList.size())};
        } else {
            if (copies.empty()) copies.reserve(static_cast<std::size_t>(count));
            ItemCopy& c = copies.emplace_back();
            c.ID = item->GetID();
            c.ResName = item->GetResName();
            c.Orig = item->GetOrigText();
            c.Xlat = item->GetXlatText();
            c.Comment = item->GetComment();
            c.Prev.resize(static_cast<std::size_t>(std::max(item->GetPrevCount(), 0)));
            for (std::size_t k = 0; k < c.Prev.size(); ++k) {
                const int at = static_cast<int>(k);
                c.Prev[k] = {item->GetPrevOrigText(at), item->GetPrevXlatText(at), item->GetPrevTagName(at),
                             item->GetPrevModified(at)};
            }
            f = {&c.ID,
                 &c.ResName,
                 &c.Orig,
                 &c.Xlat,
                 &c.Comment,
                 item->GetCreated(),
                 static_cast<int>(item->GetStatus()),
                 c.Prev.data(),
                 static_cast<int>(c.Prev.size())};
        }
        // An empty value leaves a property as it was, which is not known here.
        if (!dates.of(f.Created, text.Doubt)) return false;
        // Two items of one id write one unit in turn: the tree does that.
        const qsizetype known = byId.size();
        byId.insert(QStringView(*f.ID), static_cast<int>(fields.size()));
        if (byId.size() == known) return false;
        if (first < 0) first = i;
        fields.push_back(f);
    }
    // A subclass that writes properties of its own needs the tree.
    if (first >= 0) {
        const Document scratch = CreateNewDocument();
        FCustomPropsUnwritten = false;
        WriteCustomProp(scratch.createElement(QStringLiteral("prop-group")), FItems->GetI(first));
        if (!FCustomPropsUnwritten) return false;
    }
    // Each item's unit: the first unit of its id; the others go.
    std::vector<int> unitItem(layout.Units.size(), -1);
    std::vector<char> placed(fields.size(), 0);
    for (std::size_t u = 0; u < layout.Units.size(); ++u) {
        // Mostly the items stand in the order of their units.
        int at = -1;
        if (u < fields.size() && !placed[u] && layout.Units[u].ID == *fields[u].ID) {
            at = static_cast<int>(u);
        } else if (const auto it = byId.constFind(QStringView(layout.Units[u].ID)); it != byId.constEnd()) {
            at = *it;
        }
        if (at < 0 || placed[static_cast<std::size_t>(at)]) continue;
        placed[static_cast<std::size_t>(at)] = 1;
        unitItem[u] = at;
    }

    auto shape = std::make_shared<polyxnotesscan::Layout>();
    shape->FileAttributes = layout.FileAttributes;
    shape->HasBody = true;
    shape->HeaderProps = groupProps(layout.HeaderProps, 6);

    Writer w(text);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    if (FDoctype) {
        text += "<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" "
                "\"http://www.oasis-open.org/committees/xliff/documents/xliff.dtd\">\r\n";
    }
    text += "<xliff version=\"1.0\">\r\n";
    w.openTag(1, "file");
    for (const auto& [name, value] : layout.FileAttributes) {
        text.Doubt = text.Doubt || doubtful(name);
        w.attribute(name.constData(), value);
    }
    text += ">\r\n";
    w.open(2, "header");
    w.openTag(3, "prop-group");
    w.attribute("name", QByteArrayLiteral("PolyxHeaderProp"));
    text += ">\r\n";
    for (const char p : shape->HeaderProps) {
        switch (p - '0') {
        case 0: w.prop(4, "Version", FStats->GetVersion()); break;
        case 1: w.prop(4, "SelfDateTime", PolyxFloatToStr(FStats->GetSelfDateTime())); break;
        case 2: w.prop(4, "OrigDateTime", PolyxFloatToStr(FStats->GetOrigDateTime())); break;
        case 3: w.prop(4, "XlatDateTime", PolyxFloatToStr(FStats->GetXlatDateTime())); break;
        case 4: w.prop(4, "Translated", QString::number(FStats->GetTranslated())); break;
        default: w.prop(4, "UnTranslated", QString::number(FStats->GetUnTranslated())); break;
        }
    }
    w.close(3, "prop-group");
    w.close(2, "header");

    const QByteArray lang = origTag.toUtf8();
    const UnitLines lines(w, lang, text.Doubt);
    // The units in the order they are written: those of the document that
    // keep their item, then the new items' units.
    std::vector<PlannedUnit> plan;
    plan.reserve(fields.size());
    for (std::size_t u = 0; u < layout.Units.size(); ++u)
        if (unitItem[u] >= 0) plan.push_back({static_cast<std::size_t>(unitItem[u]), &layout.Units[u]});
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!placed[i]) plan.push_back({i, nullptr});
    shape->Units.resize(plan.size());

    const std::size_t bodyAt = text.size();
    w.open(2, "body");
    const std::size_t unitsAt = text.size();
    Sink sink(stream);
    UnitWriter units(lines, dates);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        // The texts of the units a few ahead are fetched while this one is
        // written: they lie all over the heap.
        if (k + Ahead < plan.size()) prefetchTexts(fields[plan[k + Ahead].Item]);
        units.write(text, fields[plan[k].Item], plan[k].Had, shape->Units[k]);
        sink.feed(text);
    }
    if (text.size() == unitsAt) {
        // A body without units is an empty element.
        text.resize(bodyAt);
        w.indent(2);
        text += "<body/>\r\n";
    } else {
        w.close(2, "body");
    }
    w.close(1, "file");
    text += "</xliff>\r\n";
    // Only what may hold a character XML cannot carry is checked (an
    // exception names the first).
    const bool doubt = text.Doubt;
    QByteArray bytes = text.take();
    if (doubt) CheckXmlCharacters(bytes);
    sink.finish(bytes);
    out = std::move(bytes);
    next = std::move(shape);
    return true;
}
