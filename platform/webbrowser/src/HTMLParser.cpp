// Markup into the document tree: a scan that keeps what an HTML5 parse
// would lose (server script, self-closed prefixed and kest_ elements,
// prefixes and case), then the HTML5 tree builder (libgumbo), whose tree
// is handed over to ours on an explicit stack.
#include "HTMLParser.h"

#include "rtl/CodePages.h"
#include "webbrowser/HTMLTags.h"

#include <QHash>
#include <QtEndian>

#include <gumbo.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace kx::web;

namespace {

// Gumbo's blocks for one parse: small ones carved from chunks taken from
// the heap, a freed one kept on the list of its size for the next request
// of that size; large ones from the heap each, linked into a list.  The
// parse frees everything at its end in one pass, without gumbo's own
// (recursive) tree destruction, and nothing outlives it.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena()
    {
        for (Large* b = large_.next; b != &large_;) {
            Large* n = b->next;
            std::free(b);
            b = n;
        }
        for (void* c : chunks_) std::free(c);
    }

    void* allocate(std::size_t size)
    {
        if (size > kSmallMost) return allocateLarge(size);
        const std::size_t cls = (size + kAlign - 1) / kAlign; // 0 for an empty block
        if (void* p = free_[cls]) {
            free_[cls] = *static_cast<void**>(p);
            return p;
        }
        const std::size_t need = kHeader + cls * kAlign;
        if (std::size_t(end_ - next_) < need) {
            auto* chunk = static_cast<char*>(std::malloc(kChunk));
            if (!chunk) std::abort();
            chunks_.push_back(chunk);
            next_ = chunk;
            end_ = chunk + kChunk;
        }
        char* block = next_;
        next_ += need;
        reinterpret_cast<std::size_t*>(block + kHeader)[-1] = cls;
        return block + kHeader;
    }

    void release(void* p)
    {
        if (!p) return;
        const std::size_t cls = static_cast<std::size_t*>(p)[-1];
        if (cls == kLargeClass) {
            Large* b = reinterpret_cast<Large*>(static_cast<char*>(p) - sizeof(Large));
            b->prev->next = b->next;
            b->next->prev = b->prev;
            std::free(b);
            return;
        }
        // An empty block has no room for the link: it stays where it is.
        if (cls == 0) return;
        *static_cast<void**>(p) = free_[cls];
        free_[cls] = p;
    }

private:
    static constexpr std::size_t kAlign = 16;
    static constexpr std::size_t kHeader = 16; // the size class in its last word
    static constexpr std::size_t kSmallMost = 512;
    static constexpr std::size_t kChunk = std::size_t(64) << 10;
    static constexpr std::size_t kLargeClass = ~std::size_t(0);

    // A large block's header: its links, then its class word.
    struct Large {
        Large* prev;
        Large* next;
        std::size_t unused;
        std::size_t cls;
    };
    static_assert(sizeof(Large) % kAlign == 0);

    void* allocateLarge(std::size_t size)
    {
        auto* b = static_cast<Large*>(std::malloc(sizeof(Large) + size));
        if (!b) std::abort();
        b->cls = kLargeClass;
        b->next = large_.next;
        b->prev = &large_;
        large_.next->prev = b;
        large_.next = b;
        return b + 1;
    }

    Large large_{&large_, &large_, 0, 0};
    void* free_[kSmallMost / kAlign + 1] = {};
    std::vector<void*> chunks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

void* arenaAlloc(void* user, size_t size) { return static_cast<Arena*>(user)->allocate(size); }

void arenaFree(void* user, void* p) { static_cast<Arena*>(user)->release(p); }

bool isTagNameEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r' || u == '/' || u == '>';
}

bool isAsciiAlpha(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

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

} // namespace

THTMLPrescan THTMLParser::prescan(const QString& text)
{
    THTMLPrescan r;
    // A marker that the text does not hold.
    for (int nonce = 0;; ++nonce) {
        r.marker = QString(QChar(0xE000)) + QLatin1String("kxss") + QString::number(nonce) + QLatin1Char('_');
        if (!text.contains(r.marker)) break;
    }
    // The scan changes the text only at a few places (server script, form
    // ends): it notes them, and the text is read with them as it is made
    // UTF-8 for the tree builder, without a copy of the whole text first.
    auto splice = [&](qsizetype at, qsizetype resume, QString with) {
        r.splices.push_back({at, resume, std::move(with)});
    };
    const int n = int(text.size());
    int depth = 0;
    int i = 0;
    const QStringView view(text);
    QString name; // the tag's name in lower case, its room kept from tag to tag
    auto startsAt = [&](int at, QLatin1String s) {
        return at + s.size() <= n && view.mid(at, s.size()).compare(s, Qt::CaseInsensitive) == 0;
    };
    while (i < n) {
        int lt = text.indexOf(QLatin1Char('<'), i);
        if (lt < 0) break;
        i = lt;
        if (startsAt(i, QLatin1String("<%"))) {
            const bool commentForm = startsAt(i, QLatin1String("<%--"));
            int end =
                commentForm ? text.indexOf(QLatin1String("--%>"), i + 4) : text.indexOf(QLatin1String("%>"), i + 2);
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
        if (startsAt(i, QLatin1String("<!--"))) {
            int end = text.indexOf(QLatin1String("-->"), i + 4);
            end = end < 0 ? n : end + 3;
            i = end;
            continue;
        }
        const bool endTag = i + 1 < n && text[i + 1] == QLatin1Char('/');
        const int nameAt = i + (endTag ? 2 : 1);
        if (nameAt >= n || !isAsciiAlpha(text[nameAt])) {
            if (i + 1 < n && (text[i + 1] == QLatin1Char('!') || text[i + 1] == QLatin1Char('?') || endTag)) {
                // A bogus comment runs to the next ">".
                int end = text.indexOf(QLatin1Char('>'), i + 1);
                end = end < 0 ? n : end + 1;
                i = end;
            } else {
                ++i;
            }
            continue;
        }
        int j = nameAt;
        // The tag's name runs to white space, "/" or ">", as the tree
        // builder's tokenizer reads it: a quote or "=" inside is the name's,
        // and opens no value.
        while (j < n && !isTagNameEnd(text[j])) ++j;
        lowerName(view.sliced(nameAt, j - nameAt), name);
        // The tree builder keeps pending text past "</form>": a comment
        // before it makes it place the text first (dropped again below).
        if (endTag && name == QLatin1String("form"))
            splice(i, i, QString(QLatin1String("<!--") + r.marker + QLatin1String("flush-->")));
        // The rest of the tag, with quoted values after "=".
        bool afterEquals = false;
        bool selfClosed = false;
        while (j < n && text[j] != QLatin1Char('>')) {
            QChar c = text[j];
            if (afterEquals && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
                int close = text.indexOf(c, j + 1);
                j = close < 0 ? n : close + 1;
                afterEquals = false;
                continue;
            }
            if (c == QLatin1Char('=')) afterEquals = true;
            else if (!c.isSpace()) afterEquals = false;
            selfClosed = c == QLatin1Char('/');
            ++j;
        }
        const int end = j < n ? j + 1 : n;
        if (j < n && j > 0 && text[j - 1] == QLatin1Char('/')) selfClosed = true;
        i = end;
        const bool prefixed = name.contains(QLatin1Char(':'));
        if (endTag) {
            if (!selfLimiting(name) && depth > 0) --depth;
            continue;
        }
        if (name == QLatin1String("plaintext")) break;
        if (THTMLTags::isRawText(name) || name == QLatin1String("textarea") || name == QLatin1String("title")) {
            // Raw text up to the matching end tag, copied as it stands.
            int close = i;
            for (;;) {
                close = text.indexOf(QLatin1String("</"), close, Qt::CaseInsensitive);
                if (close < 0 || startsAt(close + 2, QLatin1String(name.toLatin1()))) break;
                close += 2;
            }
            close = close < 0 ? n : close;
            i = close;
            continue;
        }
        if (THTMLTags::isVoid(name) || selfLimiting(name)) continue;
        if (selfClosed && (prefixed || name.startsWith(QLatin1String("kest_")))) continue;
        if (++depth > r.maxDepth) r.maxDepth = depth;
    }
    if (r.maxDepth > kMaxDepth) {
        r.code = E_NESTING_TOO_DEEP;
        r.error = QStringLiteral("The document nests elements deeper than %1 levels").arg(kMaxDepth);
    }
    return r;
}

namespace {

// The UTF-8 of Piece written at Out, as QString::toUtf8 writes it (a lone
// surrogate as "?"); the end of what was written.
char* appendUtf8(char* Out, QStringView Piece)
{
    const char16_t* p = Piece.utf16();
    const char16_t* const end = p + Piece.size();
    while (p < end) {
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
    if (scan.splices.empty()) return text.toUtf8();
    qsizetype length = text.size();
    for (const THTMLPrescan::TSplice& s : scan.splices) length += s.With.size();
    // Room for the worst case (three bytes a unit) is taken, but touched
    // only as far as written.
    QByteArray utf8(length * 3, Qt::Uninitialized);
    char* at = utf8.data();
    const QStringView view(text);
    qsizetype copied = 0;
    for (const THTMLPrescan::TSplice& s : scan.splices) {
        at = appendUtf8(at, view.sliced(copied, s.At - copied));
        at = appendUtf8(at, s.With);
        copied = s.Resume;
    }
    at = appendUtf8(at, view.sliced(copied));
    utf8.truncate(at - utf8.constData());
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

struct Converter {
    THTMLDocument& doc;
    const THTMLPrescan& scan;
    // Names, short values and short texts repeat throughout a page: each
    // is decoded once and its copies share it.
    mutable QHash<QByteArray, QString> shared;
    static constexpr std::size_t kSharedUpTo = 64;

    QString decoded(const char* s, std::size_t length) const
    {
        if (length > kSharedUpTo) return QString::fromUtf8(s, qsizetype(length));
        const QByteArray key = QByteArray::fromRawData(s, qsizetype(length));
        auto at = shared.constFind(key);
        if (at == shared.cend())
            at = shared.insert(QByteArray(s, qsizetype(length)), QString::fromUtf8(s, qsizetype(length)));
        return *at;
    }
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

    THTMLNode::Ptr element(const GumboNode* g) const
    {
        const GumboElement& e = g->v.element;
        QString qname;
        bool selfClosing = false;
        // The written name matters for unknown (prefixed, kest_) and SVG names only.
        if (e.original_tag.length > 0 && (e.tag == GUMBO_TAG_UNKNOWN || e.tag_namespace == GUMBO_NAMESPACE_SVG)) {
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
        THTMLElement::Ptr el = doc.createElement(qname);
        if (el->prefix().isEmpty() && el->localName() != qname) THTMLParser::setLocalName(el.get(), qname);
        const bool kept = !el->prefix().isEmpty() || el->localName().startsWith(QLatin1String("kest_"));
        el->setSelfClosing(kept && selfClosing);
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
            THTMLParser::addAttribute(el.get(), name, restore(decoded(at->value)));
        }
        return el;
    }

    THTMLNode::Ptr leaf(const GumboNode* g) const
    {
        switch (g->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: return doc.createTextNode(restore(decoded(g->v.text.text)));
        case GUMBO_NODE_COMMENT: {
            const QString text = fromCString(g->v.text.text);
            if (text.startsWith(scan.marker) && text.endsWith(QLatin1String("flush"))) return nullptr;
            if (const QString* script = scriptOf(text)) return doc.createServerScript(*script);
            return doc.createComment(restore(text));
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
                if (auto n = leaf(it.g)) attach(it.parent, n);
                continue;
            }
            THTMLNode::Ptr el = element(it.g);
            attach(it.parent, el);
            THTMLNode* childParent = static_cast<THTMLElement*>(el.get())->selfClosing() ? it.parent : el.get();
            const GumboVector& ch = it.g->v.element.children;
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
    Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAlloc;
    options.deallocator = arenaFree;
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
    Converter conv{doc, scan, {}};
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
