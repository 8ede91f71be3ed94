// The plain scanner: a hand-written reader of the XML our own files are
// made of (UTF-8, elements, attributes, text, the five predefined entities
// and character references, a document type declaration without an
// internal subset), reporting the events libxml2's scan reports.  Anything
// else, and anything that is not well-formed, makes it leave the document
// to the scan over libxml2, which then decides.
#include "rtl/XmlScan.h"

#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <climits>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kx::xml {

bool scanEnabled();

namespace {

// Bounds well below libxml2's own (depth 256, text 10 MB without
// XML_PARSE_HUGE), so that what the scanner takes libxml2 takes as well.
constexpr int kPlainMaxDepth = 200;
constexpr std::size_t kPlainMaxRun = 1000000;
constexpr std::size_t kPlainMaxName = 1000;

// Thrown inside the scanner only: the document goes to libxml2.
struct LeaveToLibxml {};
// Thrown by a piece's scan only: the cuts do not fall between children of
// one element.
struct CutMismatch {};

// Bytes a text run takes as they stand: printable ASCII but the markup
// characters, tab and line feed.
struct PlainBytes {
    bool text[256] = {};
    bool name[256] = {};
    bool nameStart[256] = {};
    constexpr PlainBytes()
    {
        for (int c = 0x20; c < 0x80; ++c) text[c] = true;
        text[static_cast<int>('<')] = text[static_cast<int>('&')] = text[static_cast<int>(']')] = false;
        text[static_cast<int>('\t')] = text[static_cast<int>('\n')] = true;
        for (int c = 'a'; c <= 'z'; ++c) name[c] = nameStart[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) name[c] = nameStart[c] = true;
        for (int c = '0'; c <= '9'; ++c) name[c] = true;
        name[static_cast<int>('_')] = nameStart[static_cast<int>('_')] = true;
        name[static_cast<int>('-')] = name[static_cast<int>('.')] = true;
    }
};
constexpr PlainBytes kPlain;

bool plainSpace(uchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void plainAppendUtf8(std::string& out, unsigned v)
{
    if (v < 0x80) {
        out += static_cast<char>(v);
    } else if (v < 0x800) {
        out += static_cast<char>(0xC0 | (v >> 6));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        out += static_cast<char>(0xE0 | (v >> 12));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (v >> 18));
        out += static_cast<char>(0x80 | ((v >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (v & 0x3F));
    }
}

class PlainScanner {
public:
    PlainScanner(const QByteArray& data, ScanHandler& handler)
        : p_(reinterpret_cast<const uchar*>(data.constData())), end_(p_ + data.size()), h_(handler)
    {}

    // An element open where a scan stopped, and where the next goes on.
    struct Open {
        const uchar* name;
        std::size_t size;
    };
    // The state between two scans of one document: the elements open and
    // whether their white space is preserved (preserve.back() the innermost,
    // preserve[0] outside the root).
    struct State {
        std::vector<Open> open;
        std::vector<char> preserve;
    };

    // True when every event was reported; false when the handler failed.
    bool run()
    {
        prolog();
        element();
        if (failed_) return false;
        finish();
        return true;
    }

    // Like run, but stops before the start tag at `pause` when it is met
    // between elements; `paused` then holds the state there.
    bool runTo(const uchar* pause, State& paused, bool& stopped)
    {
        pause_ = pause;
        paused_ = &paused;
        prolog();
        element();
        stopped = paused_ == nullptr;
        if (failed_) return false;
        if (!stopped) finish();
        return true;
    }

    // Goes on from `from`, at a start tag, in `state`.  With `stop`, the
    // piece ends there and holds whole elements only: anything else (an
    // end tag of an element open before `from`, an element running past
    // `stop`) throws CutMismatch.  Without, it scans to the end.
    bool runPiece(const uchar* from, const uchar* stop, const State& state)
    {
        p_ = from;
        std::vector<Open> open = state.open;
        preserve_ = state.preserve;
        for (;;) {
            content();
            if (p_ == stop) {
                flush();
                return true;
            }
            if (peek(1) == '/') {
                if (stop || open.empty()) throw CutMismatch();
                endTag(open.back());
                open.pop_back();
                preserve_.pop_back();
                h_.endElement();
                check();
                if (failed_) return false;
                if (open.empty()) {
                    finish();
                    return true;
                }
                continue;
            }
            flush();
            base_ = open.size();
            element();
            if (failed_) return false;
            if (stop && p_ > stop) throw CutMismatch();
        }
    }

private:
    void finish()
    {
        while (p_ < end_ && plainSpace(*p_)) ++p_;
        if (p_ != end_) throw LeaveToLibxml();
    }

    // The rest of an end tag after "</", matching `o`.
    void endTag(const Open& o)
    {
        p_ += 2;
        if (static_cast<std::size_t>(end_ - p_) < o.size || std::memcmp(p_, o.name, o.size) != 0) leave();
        p_ += o.size;
        if (p_ < end_ && kPlain.name[*p_]) leave();
        spaces();
        expect(">");
        flush();
    }

    [[noreturn]] static void leave() { throw LeaveToLibxml(); }

    bool at(const char* s) const
    {
        const std::size_t n = std::strlen(s);
        return static_cast<std::size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }
    void expect(const char* s)
    {
        if (!at(s)) leave();
        p_ += std::strlen(s);
    }
    bool spaces()
    {
        const uchar* s = p_;
        while (p_ < end_ && plainSpace(*p_)) ++p_;
        return p_ != s;
    }
    uchar peek(std::ptrdiff_t i = 0) const { return end_ - p_ > i ? p_[i] : 0; }

    // An ASCII name without a colon.
    std::size_t name()
    {
        const uchar* s = p_;
        if (p_ >= end_ || !kPlain.nameStart[*p_]) leave();
        while (p_ < end_ && kPlain.name[*p_]) ++p_;
        if (static_cast<std::size_t>(p_ - s) > kPlainMaxName) leave();
        return static_cast<std::size_t>(p_ - s);
    }

    // A literal of printable ASCII without the quote, `allowed` limiting it further.
    void literal(const char* allowed)
    {
        const uchar q = peek();
        if (q != '"' && q != '\'') leave();
        ++p_;
        while (p_ < end_ && *p_ != q) {
            const uchar c = *p_;
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!alnum && (c == 0 || !std::strchr(allowed, c))) leave();
            ++p_;
        }
        if (p_ >= end_) leave();
        ++p_;
    }

    void prolog()
    {
        if (at("\xEF\xBB\xBF")) p_ += 3;
        if (at("<?xml") && plainSpace(peek(5))) {
            p_ += 5;
            spaces();
            expect("version");
            spaces();
            expect("=");
            spaces();
            if (!at("\"1.0\"") && !at("'1.0'")) leave();
            p_ += 5;
            bool s = spaces();
            if (s && at("encoding")) {
                p_ += 8;
                spaces();
                expect("=");
                spaces();
                const uchar q = peek();
                if (q != '"' && q != '\'') leave();
                ++p_;
                if (end_ - p_ < 6 || (p_[0] | 0x20) != 'u' || (p_[1] | 0x20) != 't' || (p_[2] | 0x20) != 'f'
                    || p_[3] != '-' || p_[4] != '8' || p_[5] != q)
                    leave();
                p_ += 6;
                s = spaces();
            }
            if (s && at("standalone")) {
                p_ += 10;
                spaces();
                expect("=");
                spaces();
                if (at("\"yes\"") || at("'yes'")) p_ += 5;
                else if (at("\"no\"") || at("'no'")) p_ += 4;
                else leave();
                spaces();
            }
            expect("?>");
        }
        bool doctype = false;
        for (;;) {
            spaces();
            if (!doctype && at("<!DOCTYPE")) {
                doctype = true;
                p_ += 9;
                if (!spaces()) leave();
                name();
                const bool s = spaces();
                if (s && at("PUBLIC")) {
                    p_ += 6;
                    if (!spaces()) leave();
                    literal(" -'()+,./:=?;!*#@$_%");
                    if (!spaces()) leave();
                    literal(" -()+,./:=?;!*@$_%~");
                    spaces();
                } else if (s && at("SYSTEM")) {
                    p_ += 6;
                    if (!spaces()) leave();
                    literal(" -()+,./:=?;!*@$_%~");
                    spaces();
                }
                expect(">");
                continue;
            }
            if (peek() == '<' && kPlain.nameStart[peek(1)]) return;
            leave();
        }
    }

    // Checks one UTF-8 sequence at p_ (a character XML allows) and steps over it.
    void utf8()
    {
        const uchar c = *p_;
        const std::ptrdiff_t left = end_ - p_;
        auto cont = [this](int i) { return (p_[i] & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) {
            if (left < 2 || !cont(1)) leave();
            p_ += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3 || !cont(1) || !cont(2)) leave();
            if (c == 0xE0 && p_[1] < 0xA0) leave();
            if (c == 0xED && p_[1] > 0x9F) leave();
            // U+FFFE and U+FFFF
            if (c == 0xEF && p_[1] == 0xBF && p_[2] >= 0xBE) leave();
            p_ += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4 || !cont(1) || !cont(2) || !cont(3)) leave();
            if (c == 0xF0 && p_[1] < 0x90) leave();
            if (c == 0xF4 && p_[1] > 0x8F) leave();
            p_ += 4;
        } else {
            leave();
        }
    }

    // A reference after '&': its character appended to `out`.
    void reference(std::string& out)
    {
        ++p_;
        if (peek() == '#') {
            ++p_;
            unsigned v = 0;
            int digits = 0;
            if (peek() == 'x') {
                ++p_;
                for (; p_ < end_ && *p_ != ';'; ++p_, ++digits) {
                    const uchar c = *p_;
                    const int d = c >= '0' && c <= '9'                     ? c - '0'
                                  : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                                           : -1;
                    if (d < 0 || digits >= 6) leave();
                    v = v * 16 + static_cast<unsigned>(d);
                }
            } else {
                for (; p_ < end_ && *p_ != ';'; ++p_, ++digits) {
                    if (*p_ < '0' || *p_ > '9' || digits >= 7) leave();
                    v = v * 10 + (*p_ - '0');
                }
            }
            if (p_ >= end_ || digits == 0) leave();
            ++p_;
            const bool ok = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF)
                            || (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
            if (!ok) leave();
            plainAppendUtf8(out, v);
            return;
        }
        static constexpr struct {
            const char* name;
            char c;
        } predefined[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& e : predefined) {
            if (at(e.name)) {
                p_ += std::strlen(e.name);
                out += e.c;
                return;
            }
        }
        leave();
    }

    // The text node being collected: a run of the document as it stands,
    // or `text_` once it needed a change.
    void addRun(const uchar* s, std::size_t n)
    {
        if (n == 0) return;
        if (!hasText_) {
            hasText_ = true;
            runAt_ = s;
            runSize_ = n;
        } else if (runAt_ && runAt_ + runSize_ == s) {
            runSize_ += n;
        } else {
            own();
            text_.append(reinterpret_cast<const char*>(s), n);
        }
        if ((runAt_ ? runSize_ : text_.size()) > kPlainMaxRun) leave();
    }
    // From now on the node is in text_.
    void own()
    {
        if (!hasText_) {
            hasText_ = true;
            runAt_ = nullptr;
            text_.clear();
        } else if (runAt_) {
            text_.assign(reinterpret_cast<const char*>(runAt_), runSize_);
            runAt_ = nullptr;
        }
    }

    void flush()
    {
        if (!hasText_) return;
        hasText_ = false;
        const char* s = runAt_ ? reinterpret_cast<const char*>(runAt_) : text_.data();
        const std::size_t n = runAt_ ? runSize_ : text_.size();
        bool report = preserve_.back() != 0;
        for (std::size_t i = 0; i < n && !report; ++i)
            if (!plainSpace(static_cast<uchar>(s[i]))) report = true;
        if (report) h_.text(s, static_cast<int>(n));
    }

    void check()
    {
        if (h_.failed()) failed_ = true;
    }

    // An element at p_ ('<' and a name start) with everything in it.
    void element()
    {
        std::vector<Open> open;
        for (;;) {
            // A start tag.
            ++p_;
            const uchar* elName = p_;
            const std::size_t elSize = name();
            names_.assign(reinterpret_cast<const char*>(elName), elSize);
            names_ += '\0';
            attrs_.clear();
            char preserve = preserve_.back();
            bool empty = false;
            for (;;) {
                const bool s = spaces();
                if (peek() == '>') {
                    ++p_;
                    break;
                }
                if (peek() == '/' && peek(1) == '>') {
                    p_ += 2;
                    empty = true;
                    break;
                }
                if (!s) leave();
                attribute(preserve);
            }
            // Names and values are in place: now the pointers.
            std::size_t at = elSize + 1;
            handlerAttrs_.resize(attrs_.size());
            for (std::size_t i = 0; i < attrs_.size(); ++i) {
                const Attr& a = attrs_[i];
                ScanHandler::Attribute& out = handlerAttrs_[i];
                out.prefix = a.xml ? "xml" : nullptr;
                out.name = names_.data() + at;
                at += a.nameSize + 1;
                out.value = a.decoded ? values_[i].data() : reinterpret_cast<const char*>(a.value);
                out.size = static_cast<int>(a.size);
            }
            h_.startElement(nullptr, names_.data(), handlerAttrs_.data(), static_cast<int>(attrs_.size()));
            check();
            if (failed_) return;
            if (empty) {
                h_.endElement();
                check();
                if (failed_ || open.empty()) return;
            } else {
                if (static_cast<int>(base_ + open.size()) >= kPlainMaxDepth) leave();
                open.push_back({elName, elSize});
                preserve_.push_back(preserve);
            }
            // Content up to the next start tag, or end tags down to the root.
            for (;;) {
                content();
                if (peek(1) != '/') break;
                endTag(open.back());
                open.pop_back();
                preserve_.pop_back();
                h_.endElement();
                check();
                if (failed_ || open.empty()) return;
            }
            flush();
            if (p_ == pause_) {
                paused_->open = std::move(open);
                paused_->preserve = preserve_;
                paused_ = nullptr;
                return;
            }
        }
    }

    struct Attr {
        bool xml;
        std::size_t nameSize;
        const uchar* value;
        std::size_t size;
        bool decoded;
    };

    void attribute(char& preserve)
    {
        const uchar* n = p_;
        std::size_t size = name();
        bool xml = false;
        if (peek() == ':') {
            if (size != 3 || std::memcmp(n, "xml", 3) != 0) leave();
            ++p_;
            n = p_;
            size = name();
            xml = true;
            const bool known =
                (size == 4 && std::memcmp(n, "lang", 4) == 0) || (size == 5 && std::memcmp(n, "space", 5) == 0);
            if (!known) leave();
        } else if (size >= 5 && std::memcmp(n, "xmlns", 5) == 0) {
            leave();
        }
        // Each name once.
        std::size_t at = names_.find('\0') + 1;
        for (const Attr& a : attrs_) {
            if (a.xml == xml && a.nameSize == size && std::memcmp(names_.data() + at, n, size) == 0) leave();
            at += a.nameSize + 1;
        }
        names_.append(reinterpret_cast<const char*>(n), size);
        names_ += '\0';
        spaces();
        expect("=");
        spaces();
        const uchar q = peek();
        if (q != '"' && q != '\'') leave();
        ++p_;
        const std::size_t index = attrs_.size();
        if (values_.size() <= index) values_.resize(index + 1);
        std::string& decoded = values_[index];
        const uchar* v = p_;
        bool isDecoded = false;
        for (;;) {
            if (p_ >= end_) leave();
            const uchar c = *p_;
            if (c == q) break;
            if (c >= 0x80) {
                const uchar* s = p_;
                utf8();
                if (isDecoded) decoded.append(reinterpret_cast<const char*>(s), static_cast<std::size_t>(p_ - s));
                continue;
            }
            // Line breaks and tabs are normalised by the parser: left to it.
            if (c < 0x20 || c == '<') leave();
            if (c == '&') {
                if (!isDecoded) {
                    decoded.assign(reinterpret_cast<const char*>(v), static_cast<std::size_t>(p_ - v));
                    isDecoded = true;
                }
                reference(decoded);
                continue;
            }
            if (isDecoded) decoded += static_cast<char>(c);
            ++p_;
        }
        const std::size_t vsize = isDecoded ? decoded.size() : static_cast<std::size_t>(p_ - v);
        ++p_;
        if (vsize > kPlainMaxRun) leave();
        attrs_.push_back({xml, size, v, vsize, isDecoded});
        if (xml && size == 5) {
            const char* val = isDecoded ? decoded.data() : reinterpret_cast<const char*>(v);
            if (vsize == 8 && std::memcmp(val, "preserve", 8) == 0) preserve = 1;
            else if (vsize == 7 && std::memcmp(val, "default", 7) == 0) preserve = 0;
            else leave();
        }
    }

    // Character data up to the next '<' (not taken).
    void content()
    {
        // White space alone before a tag (the indentation between elements)
        // is no text node unless preserved: stepped over without collecting.
        if (!preserve_.back()) {
            const uchar* q = p_;
            while (q < end_ && plainSpace(*q)) ++q;
            if (end_ - q >= 2 && *q == '<' && (q[1] == '/' || kPlain.nameStart[q[1]])
                && static_cast<std::size_t>(q - p_) <= kPlainMaxRun) {
                p_ = q;
                return;
            }
        }
        for (;;) {
            const uchar* s = p_;
            while (p_ < end_) {
#ifdef __SSE2__
                // Sixteen bytes at a time while none of them needs a look:
                // controls (tab and line feed included), bytes of UTF-8
                // sequences, '<', '&' and ']'.
                while (end_ - p_ >= 16) {
                    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
                    const __m128i special = _mm_or_si128(
                        _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(x, _mm_set1_epi8('<'))),
                        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')), _mm_cmpeq_epi8(x, _mm_set1_epi8(']'))));
                    const int mask = _mm_movemask_epi8(special);
                    if (mask != 0) {
                        p_ += __builtin_ctz(static_cast<unsigned>(mask));
                        break;
                    }
                    p_ += 16;
                }
                if (p_ >= end_) break;
#endif
                const uchar c = *p_;
                if (kPlain.text[c]) {
                    ++p_;
                } else if (c >= 0x80) {
                    utf8();
                } else if (c == ']') {
                    if (peek(1) == ']' && peek(2) == '>') leave();
                    ++p_;
                } else {
                    break;
                }
            }
            addRun(s, static_cast<std::size_t>(p_ - s));
            if (p_ >= end_) leave();
            const uchar c = *p_;
            if (c == '<') {
                // Comments, sections and instructions are left to libxml2.
                if (peek(1) != '/' && !kPlain.nameStart[peek(1)]) leave();
                return;
            }
            if (c == '&') {
                own();
                reference(text_);
            } else if (c == '\r') {
                own();
                text_ += '\n';
                ++p_;
                if (peek() == '\n') ++p_;
            } else {
                leave();
            }
            if (text_.size() > kPlainMaxRun) leave();
        }
    }

    const uchar* p_;
    const uchar* const end_;
    ScanHandler& h_;
    // Elements open outside the one element() reads.
    std::size_t base_ = 0;
    // runTo's stop, and where its state goes (null once stopped).
    const uchar* pause_ = nullptr;
    State* paused_ = nullptr;
    bool failed_ = false;
    bool hasText_ = false;
    const uchar* runAt_ = nullptr;
    std::size_t runSize_ = 0;
    std::string text_;
    std::vector<char> preserve_{0};
    // The element's name and its attributes' names, each ended by NUL.
    std::string names_;
    std::vector<Attr> attrs_;
    std::vector<std::string> values_;
    std::vector<ScanHandler::Attribute> handlerAttrs_;
};

} // namespace

PlainScan scanPlain(const QByteArray& data, ScanHandler& handler)
{
    if (!scanEnabled() || data.isEmpty() || data.size() > INT_MAX) return PlainScan::Unusual;
    try {
        PlainScanner scanner(data, handler);
        return scanner.run() ? PlainScan::Done : PlainScan::Failed;
    } catch (const LeaveToLibxml&) {
        return PlainScan::Unusual;
    }
}

namespace {

// The cuts: before each start tag named `cut` at least `minPiece` bytes
// after the one before.
std::vector<qsizetype> findCuts(const QByteArray& data, const char* cut, qsizetype minPiece)
{
    std::vector<qsizetype> cuts;
    QByteArray tag = QByteArray("<") + cut;
    const qsizetype n = data.size();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = data.indexOf(tag, from);
        if (at < 0 || at + tag.size() >= n) break;
        const uchar next = static_cast<uchar>(data[at + tag.size()]);
        if (!plainSpace(next) && next != '>' && next != '/') {
            from = at + 1;
            continue;
        }
        cuts.push_back(at);
        from = at + std::max<qsizetype>(minPiece, 1);
    }
    return cuts;
}

enum class PieceResult { Done, Failed, Unusual, Mismatch };

} // namespace

PlainScan scanPlainPieces(const QByteArray& data, const char* cut, qsizetype minPiece, PieceHandlers& handlers,
                          int* pieces)
{
    if (pieces) *pieces = 1;
    minPiece = std::max<qsizetype>(minPiece, 1);
    if (!scanEnabled() || data.isEmpty() || data.size() > INT_MAX || !cut || !*cut) return PlainScan::Unusual;
    if (data.size() < 2 * minPiece) return scanPlain(data, handlers.piece(0));
    const std::vector<qsizetype> cuts = findCuts(data, cut, minPiece);
    if (cuts.size() < 2) return scanPlain(data, handlers.piece(0));
    const auto* begin = reinterpret_cast<const uchar*>(data.constData());
    PlainScanner::State state;
    try {
        PlainScanner head(data, handlers.piece(0));
        bool stopped = false;
        if (!head.runTo(begin + cuts[0], state, stopped)) return PlainScan::Failed;
        // Never met between elements: the head read it all.
        if (!stopped) return PlainScan::Done;
    } catch (const LeaveToLibxml&) {
        return PlainScan::Unusual;
    }
    const int count = static_cast<int>(cuts.size());
    std::vector<ScanHandler*> handlerOf(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) handlerOf[static_cast<std::size_t>(i)] = &handlers.piece(i + 1);
    std::vector<PieceResult> results(static_cast<std::size_t>(count), PieceResult::Done);
    // A mismatch anywhere voids the pieces; the others need not finish.
    std::atomic<bool> mismatch{false};
    auto scanPiece = [&](int i) {
        const auto at = static_cast<std::size_t>(i);
        if (mismatch.load(std::memory_order_relaxed)) return;
        const uchar* stop = i + 1 < count ? begin + cuts[at + 1] : nullptr;
        PlainScanner scanner(data, *handlerOf[at]);
        try {
            results[at] = scanner.runPiece(begin + cuts[at], stop, state) ? PieceResult::Done : PieceResult::Failed;
        } catch (const LeaveToLibxml&) {
            results[at] = PieceResult::Unusual;
        } catch (const CutMismatch&) {
            results[at] = PieceResult::Mismatch;
            mismatch = true;
        }
    };
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    QtConcurrent::blockingMap(order, scanPiece);
    if (mismatch) {
        // The rest in one piece, from the first cut: its state is known.
        PlainScanner rest(data, handlers.piece(1));
        if (pieces) *pieces = 2;
        try {
            return rest.runPiece(begin + cuts[0], nullptr, state) ? PlainScan::Done : PlainScan::Failed;
        } catch (const LeaveToLibxml&) {
            return PlainScan::Unusual;
        } catch (const CutMismatch&) {
            // Not reached without a stop; as a document that does not end.
            return PlainScan::Unusual;
        }
    }
    if (pieces) *pieces = count + 1;
    for (const PieceResult r : results) {
        if (r == PieceResult::Failed) return PlainScan::Failed;
        if (r == PieceResult::Unusual) return PlainScan::Unusual;
    }
    return PlainScan::Done;
}

} // namespace kx::xml
