// Markup into the document tree: a scan that keeps what an HTML5 parse
// would lose (server script, self-closed prefixed and kest_ elements,
// prefixes and case), then the HTML5 tree builder (libgumbo), whose tree
// is handed over to ours on an explicit stack.
#include "HTMLParser.h"
#include "HTMLParserArena.h"

#include "rtl/CodePages.h"
#include "webbrowser/HTMLTags.h"

#include <QHash>
#include <QtEndian>

#include <gumbo.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace kx::web;

namespace {

bool isTagNameEnd(char16_t u)
{
    return u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r' || u == '/' || u == '>';
}

bool isAsciiAlpha(char16_t u) { return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'); }

// Elements whose end tag the next sibling of the same kind implies:
// they do not deepen the tree the way the scan counts.
bool selfLimiting(const QString& n)
{
    static const char* const names[] = {"p",        "li", "dt", "dd",    "option", "optgroup",
                                        "tr",       "td", "th", "thead", "tbody",  "tfoot",
                                        "colgroup", "rt", "rp", "html",  "head",   "body"};
    if (n.isEmpty()) return false;
    const char16_t first = n.front().unicode();
    for (const char* s : names)
        if (char16_t(static_cast<unsigned char>(*s)) == first && n == QLatin1String(s)) return true;
    return false;
}

// What the scan needs to know of a tag's name (in lower case).
enum TNameKind : unsigned char {
    nkForm = 1,          // "form"
    nkPlainText = 2,     // "plaintext"
    nkRawText = 4,       // raw text up to its end tag (script, style, textarea, title, ...)
    nkNoDepth = 8,       // void or closed by its next sibling: no level of its own
    nkSelfLimiting = 16, // closed by its next sibling (its end tag takes no level)
    nkSelfClosable = 32, // prefixed or kest_: "/>" closes it
};

unsigned char kindOfName(const QString& name)
{
    unsigned char k = 0;
    if (name == QLatin1String("form")) k |= nkForm;
    if (name == QLatin1String("plaintext")) k |= nkPlainText;
    if (THTMLTags::isRawText(name) || name == QLatin1String("textarea") || name == QLatin1String("title"))
        k |= nkRawText;
    if (selfLimiting(name)) k |= nkSelfLimiting | nkNoDepth;
    if (THTMLTags::isVoid(name)) k |= nkNoDepth;
    if (name.contains(QLatin1Char(':')) || name.startsWith(QLatin1String("kest_"))) k |= nkSelfClosable;
    return k;
}

// Name in lower case into Into, reusing its room: an ASCII name is lowered
// as it is copied, another one as QString::toLower lowers it.
void lowerName(QStringView Name, QString& Into)
{
    Into.resize(Name.size());
    QChar* to = Into.data();
    for (const QChar c : Name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            Into = Name.toString().toLower();
            return;
        }
        *to++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u - 'A' + 'a') : u);
    }
}

// The first A or B at or after From, or End; eight units at a time.
const char16_t* findEither(const char16_t* From, const char16_t* End, char16_t A, char16_t B)
{
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi16(short(A)), b = _mm_set1_epi16(short(B));
    while (End - From >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(From));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)));
        if (hits) return From + __builtin_ctz(unsigned(hits)) / 2;
        From += 8;
    }
#endif
    while (From < End && *From != A && *From != B) ++From;
    return From;
}

// The first Unit at or after From, or End.
const char16_t* findUnit(const char16_t* From, const char16_t* End, char16_t Unit)
{
    return findEither(From, End, Unit, Unit);
}

} // namespace

THTMLPrescan THTMLParser::prescan(const QString& text)
{
    THTMLPrescan r;
    // A marker that the text does not hold (almost no text holds its
    // first character, a private-use one).
    const bool privateUse = QStringView(text).indexOf(QChar(0xE000)) >= 0;
    for (int nonce = 0;; ++nonce) {
        r.marker = QString(QChar(0xE000)) + QLatin1String("kxss") + QString::number(nonce) + QLatin1Char('_');
        if (!privateUse || !text.contains(r.marker)) break;
    }
    // The scan changes the text only at a few places (server script, form
    // ends): it notes them, and the text is read with them as it is made
    // UTF-8 for the tree builder, without a copy of the whole text first.
    auto splice = [&](qsizetype at, qsizetype resume, QString with) {
        r.splices.push_back({at, resume, std::move(with)});
    };
    const int n = int(text.size());
    const char16_t* const s = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const e = s + n;
    int depth = 0;
    int i = 0;
    const QStringView view(text);
    QString name; // the tag's name in lower case, its room kept from tag to tag
    // The kinds of the names met last, by a hash of the name.
    struct TKnown {
        QString name;
        unsigned char kind = 0;
    };
    std::array<TKnown, 64> known;
    auto at = [&](int k, char16_t u) { return k < n && s[k] == u; };
    auto indexOf = [&](QLatin1String what, int from) { return int(view.indexOf(what, from)); };
    while (i < n) {
        const char16_t* lt = findUnit(s + i, e, u'<');
        if (lt == e) break;
        i = int(lt - s);
        if (at(i + 1, u'%')) {
            const bool commentForm = at(i + 2, u'-') && at(i + 3, u'-');
            int end = commentForm ? indexOf(QLatin1String("--%>"), i + 4) : indexOf(QLatin1String("%>"), i + 2);
            if (end < 0) {
                r.error = QStringLiteral("Unterminated server script at offset %1").arg(i);
                r.code = E_INVALIDARG;
                return r;
            }
            end += commentForm ? 4 : 2;
            splice(i, end,
                   QString(QLatin1String("<!--") + r.marker + QString::number(r.scripts.size()) + QChar(0xE001)
                           + QLatin1String("-->")));
            r.scripts << text.mid(i, end - i);
            i = end;
            continue;
        }
        if (at(i + 1, u'!') && at(i + 2, u'-') && at(i + 3, u'-')) {
            const int end = indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const bool endTag = at(i + 1, u'/');
        const int nameAt = i + (endTag ? 2 : 1);
        if (nameAt >= n || !isAsciiAlpha(s[nameAt])) {
            if (at(i + 1, u'!') || at(i + 1, u'?') || endTag) {
                // A bogus comment runs to the next ">".
                const char16_t* gt = findUnit(s + i + 1, e, u'>');
                i = gt == e ? n : int(gt - s) + 1;
            } else {
                ++i;
            }
            continue;
        }
        int j = nameAt;
        // The tag's name runs to white space, "/" or ">", as the tree
        // builder's tokenizer reads it: a quote or "=" inside is the name's,
        // and opens no value.
        while (j < n && !isTagNameEnd(s[j])) ++j;
        lowerName(view.sliced(nameAt, j - nameAt), name);
        std::size_t slot = std::size_t(name.size());
        for (const QChar c : std::as_const(name)) slot = slot * 31 + c.unicode();
        TKnown& seen = known[slot % known.size()];
        if (seen.name != name) seen = {name, kindOfName(name)};
        const unsigned char kind = seen.kind;
        // The tree builder keeps pending text past "</form>": a comment
        // before it makes it place the text first (dropped again below).
        if (endTag && (kind & nkForm))
            splice(i, i, QString(QLatin1String("<!--") + r.marker + QLatin1String("flush-->")));
        // The rest of the tag up to ">": a quote opens a value only after
        // "=" (and white space), and runs to the same quote.
        bool openValue = false; // the text ends in a value never closed
        for (;;) {
            j = int(findEither(s + j, e, u'>', u'=') - s);
            if (j == n || s[j] == u'>') break;
            // Past "=" and the white space and further "=" after it.
            do ++j;
            while (j < n && (s[j] == u'=' || QChar::isSpace(s[j])));
            if (j < n && (s[j] == u'"' || s[j] == u'\'')) {
                const char16_t* close = findUnit(s + j + 1, e, s[j]);
                openValue = close == e;
                j = openValue ? n : int(close - s) + 1;
            }
        }
        // "/" the last unit before ">" (or the end) outside a value.
        const bool selfClosed = j > 0 && s[j - 1] == u'/' && !openValue;
        const int end = j < n ? j + 1 : n;
        i = end;
        if (endTag) {
            if (!(kind & nkSelfLimiting) && depth > 0) --depth;
            continue;
        }
        if (kind & nkPlainText) break;
        if (kind & nkRawText) {
            // Raw text up to the matching end tag, copied as it stands.
            const int length = int(name.size());
            const char16_t* close = s + i;
            for (;;) {
                close = findUnit(close, e, u'<');
                if (close == e) break;
                if (close + 1 < e && close[1] == u'/') {
                    const int from = int(close - s) + 2;
                    if (from + length <= n
                        && view.sliced(from, length).compare(QStringView(name), Qt::CaseInsensitive) == 0)
                        break;
                    close += 2;
                } else {
                    ++close;
                }
            }
            i = int(close - s);
            continue;
        }
        if (kind & nkNoDepth) continue;
        if (selfClosed && (kind & nkSelfClosable)) continue;
        if (++depth > r.maxDepth) r.maxDepth = depth;
    }
    if (r.maxDepth > kMaxDepth) {
        r.code = E_NESTING_TOO_DEEP;
        r.error = QStringLiteral("The document nests elements deeper than %1 levels").arg(kMaxDepth);
    }
    return r;
}

namespace {

#if defined(__SSE2__)
// The length of the run of ASCII units at the start of [From, End), taken
// eight at a time (a shorter rest is left to the caller).
std::size_t asciiRun(const char16_t* From, const char16_t* End)
{
    const char16_t* p = From;
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    while (End - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF) break;
        p += 8;
    }
    return std::size_t(p - From);
}
#endif

// The length of the UTF-8 appendUtf8 writes for Piece.
std::size_t utf8Length(QStringView Piece)
{
    const char16_t* p = Piece.utf16();
    const char16_t* const end = p + Piece.size();
    std::size_t length = 0;
    while (p < end) {
#if defined(__SSE2__)
        const std::size_t run = asciiRun(p, end);
        p += run;
        length += run;
        if (p == end) break;
#endif
        const char16_t u = *p++;
        if (u < 0x80) {
            length += 1;
        } else if (u < 0x800) {
            length += 2;
        } else if (!QChar::isSurrogate(u)) {
            length += 3;
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            ++p;
            length += 4;
        } else {
            length += 1;
        }
    }
    return length;
}

// The UTF-8 of Piece written at Out, as QString::toUtf8 writes it (a lone
// surrogate as "?"); the end of what was written.
char* appendUtf8(char* Out, QStringView Piece)
{
    const char16_t* p = Piece.utf16();
    const char16_t* const end = p + Piece.size();
    while (p < end) {
#if defined(__SSE2__)
        // Runs of ASCII, eight units to eight bytes at a time.
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF) break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(v, v));
            p += 8;
            Out += 8;
        }
        if (p == end) break;
#endif
        const char16_t u = *p++;
        if (u < 0x80) {
            *Out++ = char(u);
        } else if (u < 0x800) {
            *Out++ = char(0xC0 | (u >> 6));
            *Out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *Out++ = char(0xE0 | (u >> 12));
            *Out++ = char(0x80 | ((u >> 6) & 0x3F));
            *Out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            *Out++ = char(0xF0 | (c >> 18));
            *Out++ = char(0x80 | ((c >> 12) & 0x3F));
            *Out++ = char(0x80 | ((c >> 6) & 0x3F));
            *Out++ = char(0x80 | (c & 0x3F));
        } else {
            *Out++ = '?';
        }
    }
    return Out;
}

} // namespace

QByteArray THTMLParser::utf8Of(const QString& text, const THTMLPrescan& scan)
{
    // The length is counted first and the room taken to the byte: room for
    // the worst case (three bytes a unit) of a large page is fresh memory
    // from the system each time, which costs more to touch than a count.
    const QStringView view(text);
    std::size_t length = 0;
    qsizetype copied = 0;
    for (const THTMLPrescan::TSplice& s : scan.splices) {
        length += utf8Length(view.sliced(copied, s.At - copied)) + utf8Length(s.With);
        copied = s.Resume;
    }
    length += utf8Length(view.sliced(copied));
    QByteArray utf8(qsizetype(length), Qt::Uninitialized);
    char* at = utf8.data();
    copied = 0;
    for (const THTMLPrescan::TSplice& s : scan.splices) {
        at = appendUtf8(at, view.sliced(copied, s.At - copied));
        at = appendUtf8(at, s.With);
        copied = s.Resume;
    }
    at = appendUtf8(at, view.sliced(copied));
    Q_ASSERT(at == utf8.constData() + utf8.size());
    return utf8;
}

namespace {

// The names of the tags gumbo knows, made once.
const QString& knownTagName(GumboTag tag)
{
    static const std::vector<QString> names = [] {
        std::vector<QString> v(GUMBO_TAG_LAST + 1);
        for (int t = 0; t < GUMBO_TAG_LAST; ++t) v[t] = QString::fromUtf8(gumbo_normalized_tagname(GumboTag(t)));
        return v;
    }();
    return names[std::min<unsigned>(tag, GUMBO_TAG_LAST)];
}

QString fromPiece(const GumboStringPiece& p) { return QString::fromUtf8(p.data, qsizetype(p.length)); }
QString fromCString(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Names, short values and short texts repeat throughout a page: one met
// again while it is still in the table of the last ones met (by a hash of
// its bytes, one place each) is shared, not decoded again.  The table is
// small enough to stay in the processor's cache, which a table of every
// text of a large page is not.
class SharedTexts {
public:
    static constexpr std::size_t kUpTo = 64;

    // A table for a text of Length units: a short text's parse makes a
    // small one.
    explicit SharedTexts(std::size_t Length)
    {
        std::size_t count = 64;
        while (count < kMostSlots && count * 64 < Length) count *= 2;
        slots_.resize(count);
    }

    QString text(const char* s, std::size_t length)
    {
        if (length > kUpTo) return QString::fromUtf8(s, qsizetype(length));
        const quint64 h = hashOf(s, length);
        Slot& slot = slots_[std::size_t(h) & (slots_.size() - 1)];
        if (slot.hash != h || slot.length != length || std::memcmp(slot.key, s, length) != 0) {
            slot.hash = h;
            slot.length = quint32(length);
            if (length) std::memcpy(slot.key, s, length);
            slot.text = QString::fromUtf8(s, qsizetype(length));
        }
        return slot.text;
    }

private:
    struct Slot {
        quint64 hash = 0;
        quint32 length = ~quint32(0); // matches no text
        char key[kUpTo];
        QString text;
    };

    static quint64 hashOf(const char* s, std::size_t length)
    {
        quint64 h = 0x9E3779B97F4A7C15ull ^ length;
        for (; length >= 8; s += 8, length -= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        quint64 w = 0;
        std::memcpy(&w, s, length);
        h = (h ^ w) * 0x94D049BB133111EBull;
        return h ^ (h >> 31);
    }

    static constexpr std::size_t kMostSlots = 8192;
    std::vector<Slot> slots_;
};

struct Converter {
    Converter(THTMLDocument& Doc, const THTMLPrescan& Scan, std::size_t Length)
        : doc(Doc), scan(Scan), owner(Doc.selfDocument()), shared(Length)
    {}
    THTMLDocument& doc;
    const THTMLPrescan& scan;
    // The document the nodes are made for, taken once.
    std::shared_ptr<THTMLDocument> owner;
    mutable SharedTexts shared;

    QString decoded(const char* s, std::size_t length) const { return shared.text(s, length); }
    QString decoded(const char* s) const { return s ? decoded(s, std::strlen(s)) : QString(); }

    // The original text in place of every marker in s.
    QString restore(QString s) const
    {
        if (scan.scripts.isEmpty() || !s.contains(scan.marker)) return s;
        int at = 0;
        while ((at = s.indexOf(scan.marker, at)) >= 0) {
            int endNum = s.indexOf(QChar(0xE001), at);
            if (endNum < 0) break;
            bool ok = false;
            int k = s.mid(at + scan.marker.size(), endNum - at - scan.marker.size()).toInt(&ok);
            if (!ok || k < 0 || k >= scan.scripts.size()) {
                at = endNum;
                continue;
            }
            s.replace(at, endNum + 1 - at, scan.scripts[k]);
            at += int(scan.scripts[k].size());
        }
        return s;
    }

    // The server script a placeholder comment stands for, or null.
    const QString* scriptOf(const QString& comment) const
    {
        if (!comment.startsWith(scan.marker) || !comment.endsWith(QChar(0xE001))) return nullptr;
        bool ok = false;
        int k = comment.mid(scan.marker.size(), comment.size() - scan.marker.size() - 1).toInt(&ok);
        return ok && k >= 0 && k < scan.scripts.size() ? &scan.scripts[k] : nullptr;
    }

    THTMLElement::Ptr element(const GumboNode* g) const
    {
        const GumboElement& e = g->v.element;
        THTMLElement::Ptr el;
        bool kept = false;
        // An HTML (or MathML) element gumbo knows: its name as gumbo
        // writes it, in lower case and without a prefix.
        if (e.tag != GUMBO_TAG_UNKNOWN && e.tag_namespace != GUMBO_NAMESPACE_SVG && !knownTagName(e.tag).isEmpty()) {
            el = THTMLParser::newElement(owner, knownTagName(e.tag), QString());
        } else {
            QString qname;
            bool selfClosing = false;
            // The written name matters for unknown (prefixed, kest_) and SVG names only.
            if (e.original_tag.length > 0) {
                GumboStringPiece tag = e.original_tag;
                gumbo_tag_from_original_text(&tag);
                qname = fromPiece(tag);
                const std::size_t len = e.original_tag.length;
                selfClosing = len >= 2 && e.original_tag.data[len - 2] == '/' && e.original_tag.data[len - 1] == '>';
            }
            if (qname.isEmpty() || !qname.contains(QLatin1Char(':'))) {
                qname = e.tag == GUMBO_TAG_UNKNOWN ? qname.toLower() : knownTagName(e.tag);
                // SVG names keep the case the HTML rules give them (foreignObject).
                if (e.tag_namespace == GUMBO_NAMESPACE_SVG && e.original_tag.length > 0) {
                    GumboStringPiece tag = e.original_tag;
                    gumbo_tag_from_original_text(&tag);
                    if (const char* svg = gumbo_normalize_svg_tagname(&tag)) qname = fromCString(svg);
                }
                if (qname.isEmpty()) qname = QStringLiteral("unknown");
            }
            el = doc.createElement(qname);
            if (el->prefix().isEmpty() && el->localName() != qname) THTMLParser::setLocalName(el.get(), qname);
            kept = !el->prefix().isEmpty() || el->localName().startsWith(QLatin1String("kest_"));
            el->setSelfClosing(kept && selfClosing);
        }
        THTMLParser::reserveAttributes(el.get(), e.attributes.length);
        for (unsigned a = 0; a < e.attributes.length; ++a) {
            auto* at = static_cast<const GumboAttribute*>(e.attributes.data[a]);
            QString name = kept && at->original_name.length > 0
                               ? decoded(at->original_name.data, at->original_name.length)
                               : decoded(at->name);
            if (at->attr_namespace == GUMBO_ATTR_NAMESPACE_XLINK) name = QLatin1String("xlink:") + name;
            else if (at->attr_namespace == GUMBO_ATTR_NAMESPACE_XML) name = QLatin1String("xml:") + name;
            else if (at->attr_namespace == GUMBO_ATTR_NAMESPACE_XMLNS && name != QLatin1String("xmlns"))
                name = QLatin1String("xmlns:") + name;
            THTMLParser::addAttribute(el.get(), std::move(name), restore(decoded(at->value)));
        }
        return el;
    }

    THTMLNode::Ptr leaf(const GumboNode* g) const
    {
        switch (g->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: return THTMLParser::newLeaf(owner, ntText, restore(decoded(g->v.text.text)));
        case GUMBO_NODE_COMMENT: {
            QString text = fromCString(g->v.text.text);
            if (text.startsWith(scan.marker) && text.endsWith(QLatin1String("flush"))) return nullptr;
            if (const QString* script = scriptOf(text)) return THTMLParser::newLeaf(owner, ntServerScript, *script);
            return THTMLParser::newLeaf(owner, ntComment, restore(std::move(text)));
        }
        default: return nullptr;
        }
    }

    // Hands gumbo's children of from over to to, on an explicit stack.
    // The children of a kept self-closed element follow it as siblings.
    void convert(const GumboVector& top, THTMLNode* to) const
    {
        struct Item {
            const GumboNode* g;
            THTMLNode* parent;
        };
        std::vector<Item> stack;
        for (unsigned k = top.length; k-- > 0;) stack.push_back({static_cast<const GumboNode*>(top.data[k]), to});
        while (!stack.empty()) {
            Item it = stack.back();
            stack.pop_back();
            if (it.g->type != GUMBO_NODE_ELEMENT && it.g->type != GUMBO_NODE_TEMPLATE) {
                if (THTMLNode::Ptr n = leaf(it.g)) THTMLParser::attach(it.parent, std::move(n));
                continue;
            }
            THTMLElement::Ptr el = element(it.g);
            THTMLElement* const made = el.get();
            THTMLParser::attach(it.parent, std::move(el));
            const GumboVector& ch = it.g->v.element.children;
            THTMLNode* childParent = made->selfClosing() ? it.parent : made;
            if (childParent == made) THTMLParser::reserveChildren(made, ch.length);
            for (unsigned k = ch.length; k-- > 0;)
                stack.push_back({static_cast<const GumboNode*>(ch.data[k]), childParent});
        }
    }

    static void attach(THTMLNode* parent, const THTMLNode::Ptr& n) { THTMLParser::attach(parent, n); }
};

GumboTag contextTag(const QString& context)
{
    if (context.isEmpty() || context.contains(QLatin1Char(':'))) return GUMBO_TAG_BODY;
    GumboTag t = gumbo_tag_enum(context.toLower().toUtf8().constData());
    if (t == GUMBO_TAG_UNKNOWN || t == GUMBO_TAG_HTML) return GUMBO_TAG_BODY;
    return t;
}

} // namespace

HRESULT THTMLParser::parse(THTMLDocument& doc, const QString& text, const QString* fragmentContext,
                           std::vector<THTMLNode::Ptr>& nodes, QString* error)
{
    THTMLPrescan scan = prescan(text);
    if (Failed(scan.code)) {
        if (error) *error = scan.error;
        return scan.code;
    }
    const QByteArray utf8 = utf8Of(text, scan);
    parser::Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = parser::arenaAlloc;
    options.deallocator = parser::arenaFree;
    options.userdata = &arena;
    options.max_errors = 0;
    if (fragmentContext) options.fragment_context = contextTag(*fragmentContext);
    GumboOutput* out = gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));
    if (!out) {
        if (error) *error = QStringLiteral("The markup could not be parsed");
        return E_FAIL;
    }
    // A holder for the converted top-level nodes.
    THTMLElement::Ptr holder = doc.createElement(QStringLiteral("kx_holder"));
    Converter conv(doc, scan, std::size_t(text.size()));
    if (fragmentContext) {
        conv.convert(out->root->v.element.children, holder.get());
    } else {
        const GumboDocument& d = out->document->v.document;
        if (d.has_doctype) {
            QString dt = fromCString(d.name);
            if (d.public_identifier && *d.public_identifier)
                dt += QLatin1String(" PUBLIC \"") + fromCString(d.public_identifier) + QLatin1Char('"');
            if (d.system_identifier && *d.system_identifier)
                dt += (d.public_identifier && *d.public_identifier ? QLatin1String(" \"") : QLatin1String(" SYSTEM \""))
                      + fromCString(d.system_identifier) + QLatin1Char('"');
            auto n = doc.createDocType(dt);
            Converter::attach(holder.get(), n);
        }
        conv.convert(d.children, holder.get());
    }
    nodes = THTMLParser::takeChildren(holder.get());
    return S_OK;
}

HRESULT THTMLDocument::loadHTML(const QString& text, QString* error)
{
    std::vector<THTMLNode::Ptr> nodes;
    HRESULT hr = THTMLParser::parse(*this, text, nullptr, nodes, error);
    if (Failed(hr)) return hr;
    releaseChildren(THTMLParser::takeChildren(this));
    for (auto& n : nodes) THTMLParser::attach(this, n);
    ++changes_;
    return S_OK;
}

HRESULT THTMLDocument::parseFragment(const QString& text, const QString& contextTag, std::vector<THTMLNode::Ptr>& nodes,
                                     QString* error)
{
    return THTMLParser::parse(*this, text, &contextTag, nodes, error);
}

HRESULT THTMLDocument::decodeStream(const QByteArray& bytes, QString& text, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return E_NO_UNICODE_TRANSLATION;
    };
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool little = b[0] == 0xFF;
        if (n % 2) return refuse(QStringLiteral("The UTF-16 text ends in half a character"));
        text.resize((n - 2) / 2);
        auto* const units = reinterpret_cast<char16_t*>(text.data());
        if (little) qFromLittleEndian<char16_t>(b + 2, text.size(), units);
        else qFromBigEndian<char16_t>(b + 2, text.size(), units);
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (QChar::isHighSurrogate(units[k]) && k + 1 < text.size() && QChar::isLowSurrogate(units[k + 1])) {
                ++k;
                continue;
            }
            if (QChar::isSurrogate(units[k]))
                return refuse(QStringLiteral("Unpaired UTF-16 surrogate at character %1").arg(k));
        }
        return S_OK;
    }
    QByteArray utf8 = bytes;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) utf8 = bytes.mid(3);
    if (!kx::isValidUtf8(utf8)) return refuse(QStringLiteral("The text is not valid UTF-8"));
    text = QString::fromUtf8(utf8);
    return S_OK;
}

HRESULT THTMLDocument::loadFromBytes(const QByteArray& bytes, QString* error)
{
    QString text;
    HRESULT hr = decodeStream(bytes, text, error);
    return Failed(hr) ? hr : loadHTML(text, error);
}

THTMLElement::Ptr THTMLDocument::createFragment(std::vector<THTMLNode::Ptr>&& nodes)
{
    THTMLElement::Ptr holder = createElement(QStringLiteral("kx_fragment"));
    for (auto& n : nodes) THTMLParser::attach(holder.get(), n);
    return holder;
}
