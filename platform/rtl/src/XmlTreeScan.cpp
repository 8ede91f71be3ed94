// The light element tree's scanner: one pass over the UTF-8 bytes into the
// tree's arrays, for the documents it is sure of.  It gives up (and the
// reader reads the document from the start) on anything the reader treats
// specially: a byte-order mark, another encoding, a document type
// declaration, entities other than the five predefined ones, names beyond
// ASCII, bytes that are no UTF-8 or characters XML forbids, carriage returns,
// tabs or line feeds in attribute values, repeated attributes or
// declarations, undeclared prefixes, "]]>" in text, "--" in a comment, an
// instruction named "xml", elements nested beyond the limit, and everything
// that is not well-formed.  What it keeps is what the reader's way keeps:
// the same names, namespaces, values, text pieces (split where the reader
// splits them into tokens), lines and columns (counted in UTF-16 units).
#include "XmlTreeBytePool.h"
#include "XmlTreeData.h"

#include <QLatin1StringView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kx::xtree {

namespace {

enum : std::uint8_t {
    NameStart = 1, // A-Z a-z _ (a colon is taken apart)
    NameChar = 2,  // and 0-9 . -
    TextPlain = 4, // text that needs no second look: printable ASCII but < & ]
    ValuePlain = 8 // the same in an attribute value: printable ASCII but < & " '
};

struct Classes {
    std::uint8_t of[256] = {};
    constexpr Classes()
    {
        for (int c = 'A'; c <= 'Z'; ++c) of[c] |= NameStart | NameChar;
        for (int c = 'a'; c <= 'z'; ++c) of[c] |= NameStart | NameChar;
        of[int('_')] |= NameStart | NameChar;
        for (int c = '0'; c <= '9'; ++c) of[c] |= NameChar;
        of[int('.')] |= NameChar;
        of[int('-')] |= NameChar;
        for (int c = 0x20; c < 0x7f; ++c) {
            if (c != '<' && c != '&' && c != ']') of[c] |= TextPlain;
            if (c != '<' && c != '&' && c != '"' && c != '\'') of[c] |= ValuePlain;
        }
    }
};
constexpr Classes kClasses;

inline bool is(uchar c, std::uint8_t cls) { return (kClasses.of[c] & cls) != 0; }

constexpr QLatin1StringView kXmlNamespace("http://www.w3.org/XML/1998/namespace");
constexpr QLatin1StringView kXmlnsNamespace("http://www.w3.org/2000/xmlns/");

// A name in the text: its bytes and where its colon is (-1 when none).
struct Name {
    const uchar* s = nullptr;
    qsizetype len = 0;
    qsizetype colon = -1;
    bool equals(const char* text, qsizetype n) const { return len == n && std::memcmp(s, text, size_t(n)) == 0; }
};

bool sameBytes(const uchar* a, qsizetype alen, const uchar* b, qsizetype blen)
{
    return alen == blen && std::memcmp(a, b, size_t(alen)) == 0;
}

class Scanner {
public:
    Scanner(const QByteArray& data, int maxDepth, bool namespaces, Tree::Data& d)
        : p_(reinterpret_cast<const uchar*>(data.constData())), end_(p_ + data.size()), lineStart_(p_),
          maxDepth_(maxDepth), namespaces_(namespaces), d_(d), bytes_(end_)
    {}

    bool document()
    {
        if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) return false;
        if (end_ - p_ >= 6 && std::memcmp(p_, "<?xml", 5) == 0 && isBlank(p_[5]) && !declaration()) return false;
        if (!misc() || p_ == end_) return false;
        if (!element()) return false;
        // After the document element: comments, instructions, white space.
        return misc() && p_ == end_;
    }

private:
    struct Attr {
        Name name;
        int value = 0;
        bool declaration = false;
    };
    struct Open {
        const uchar* qname;
        qsizetype len;
        int node;
        size_t bindings; // the bindings in force before the element's own
    };
    struct Binding {
        const uchar* prefix;
        qsizetype len;
        int ns;
    };

    static bool isBlank(uchar c) { return c == ' ' || c == '\t' || c == '\n'; }

    void newline(const uchar* at)
    {
        ++line_;
        lineStart_ = at + 1;
        wide_ = 0;
    }
    // The column after `at` as the reader counts it: UTF-16 units since the
    // line began.
    int column(const uchar* at) const { return int((at - lineStart_) + wide_); }

    bool startsWith(const char* text, qsizetype n) const
    {
        return end_ - p_ >= n && std::memcmp(p_, text, size_t(n)) == 0;
    }

    // White space (space, tab, line feed); true when there was some.
    bool blanks()
    {
        const uchar* start = p_;
        for (; p_ < end_; ++p_) {
            const uchar c = *p_;
            if (c == '\n') newline(p_);
            else if (c != ' ' && c != '\t') break;
        }
        return p_ != start;
    }

    // One character of two to four bytes at p_, of a code point XML allows
    // (the byte-order mark's aside); p_ moves past it.
    bool multibyte()
    {
        const uchar c = p_[0];
        const qsizetype left = end_ - p_;
        if (c < 0xC2) return false;
        if (c < 0xE0) {
            if (left < 2 || (p_[1] & 0xC0) != 0x80) return false;
            p_ += 2;
            wide_ -= 1;
            return true;
        }
        if (c < 0xF0) {
            if (left < 3 || (p_[1] & 0xC0) != 0x80 || (p_[2] & 0xC0) != 0x80) return false;
            const std::uint32_t v =
                (std::uint32_t(c & 0x0F) << 12) | (std::uint32_t(p_[1] & 0x3F) << 6) | (p_[2] & 0x3F);
            if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFEFF || v == 0xFFFE || v == 0xFFFF) return false;
            p_ += 3;
            wide_ -= 2;
            return true;
        }
        if (c < 0xF5) {
            if (left < 4 || (p_[1] & 0xC0) != 0x80 || (p_[2] & 0xC0) != 0x80 || (p_[3] & 0xC0) != 0x80) return false;
            const std::uint32_t v = (std::uint32_t(c & 0x07) << 18) | (std::uint32_t(p_[1] & 0x3F) << 12)
                                    | (std::uint32_t(p_[2] & 0x3F) << 6) | (p_[3] & 0x3F);
            if (v < 0x10000 || v > 0x10FFFF) return false;
            p_ += 4;
            wide_ -= 2; // four bytes, two UTF-16 units
            return true;
        }
        return false;
    }

    // A character reference or one of the five predefined entities at p_
    // ("&"), its character added to `out`.
    bool reference(QString& out)
    {
        const uchar* q = p_ + 1;
        if (q < end_ && *q == '#') {
            ++q;
            const bool hex = q < end_ && *q == 'x';
            if (hex) ++q;
            std::uint32_t v = 0;
            int digits = 0;
            for (; q < end_; ++q) {
                const uchar c = *q;
                std::uint32_t digit;
                if (c >= '0' && c <= '9') digit = c - '0';
                else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
                else break;
                if (++digits > 7) return false;
                v = v * (hex ? 16 : 10) + digit;
            }
            if (digits == 0 || q == end_ || *q != ';') return false;
            if (!(v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD)
                  || (v >= 0x10000 && v <= 0x10FFFF)))
                return false;
            if (v >= 0x10000) {
                out += QChar(QChar::highSurrogate(v));
                out += QChar(QChar::lowSurrogate(v));
            } else {
                out += QChar(char16_t(v));
            }
            p_ = q + 1;
            return true;
        }
        static constexpr struct {
            const char* name;
            qsizetype len;
            char16_t c;
        } predefined[] = {
            {"lt;", 3, u'<'}, {"gt;", 3, u'>'}, {"amp;", 4, u'&'}, {"apos;", 5, u'\''}, {"quot;", 5, u'"'}};
        for (const auto& e : predefined)
            if (end_ - q >= e.len && std::memcmp(q, e.name, size_t(e.len)) == 0) {
                out += QChar(e.c);
                p_ = q + e.len;
                return true;
            }
        return false;
    }

    // A name of ASCII letters, digits, "_", "." and "-", with at most one
    // colon between two parts that each begin as a name does.
    bool name(Name& n)
    {
        if (p_ == end_ || !is(*p_, NameStart)) return false;
        const uchar* s = p_++;
        qsizetype colon = -1;
        for (; p_ < end_; ++p_) {
            const uchar c = *p_;
            if (is(c, NameChar)) continue;
            if (c != ':' || colon >= 0) break;
            colon = p_ - s;
            if (p_ + 1 == end_ || !is(p_[1], NameStart)) return false;
        }
        n = {s, p_ - s, colon};
        return true;
    }

    // Moves p_ to the next `terminator`, over characters XML allows.
    bool until(const char* terminator, qsizetype n)
    {
        const uchar first = uchar(terminator[0]);
        for (;;) {
            if (p_ == end_) return false;
            const uchar c = *p_;
            if (c == first && startsWith(terminator, n)) return true;
            if (c >= 0x20 && c < 0x7F) ++p_;
            else if (c == '\n') newline(p_++);
            else if (c == '\t') ++p_;
            else if (c >= 0x80) {
                if (!multibyte()) return false;
            } else {
                return false;
            }
        }
    }

    // After "<!--": the comment, with no "--" inside.
    bool comment()
    {
        if (!until("--", 2)) return false;
        if (end_ - p_ < 3 || p_[2] != '>') return false;
        p_ += 3;
        return true;
    }

    // After "<?": an instruction whose target is neither "xml" in any case
    // nor holds a colon.
    bool instruction()
    {
        Name target;
        if (!name(target) || target.colon >= 0) return false;
        if (target.len == 3 && (target.s[0] | 0x20) == 'x' && (target.s[1] | 0x20) == 'm'
            && (target.s[2] | 0x20) == 'l')
            return false;
        if (!startsWith("?>", 2)) {
            if (!blanks() || !until("?>", 2)) return false;
        }
        p_ += 2;
        return true;
    }

    // Comments, instructions and white space up to the end or to the "<" of
    // an element.
    bool misc()
    {
        for (;;) {
            blanks();
            if (p_ == end_) return true;
            if (*p_ != '<' || end_ - p_ < 2) return false;
            if (p_[1] == '?') {
                p_ += 2;
                if (!instruction()) return false;
            } else if (startsWith("<!--", 4)) {
                p_ += 4;
                if (!comment()) return false;
            } else {
                return is(p_[1], NameStart);
            }
        }
    }

    // One pseudo-attribute of the XML declaration: `what`="value" with a
    // value of letters, digits, ".", "_" and "-".
    bool pseudo(const char* what, qsizetype n, const uchar** value, qsizetype* len)
    {
        if (!startsWith(what, n)) return false;
        p_ += n;
        blanks();
        if (p_ == end_ || *p_ != '=') return false;
        ++p_;
        blanks();
        if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
        const uchar quote = *p_++;
        *value = p_;
        while (p_ < end_ && is(*p_, NameChar)) ++p_;
        if (p_ == end_ || *p_ != quote) return false;
        *len = p_ - *value;
        ++p_;
        return true;
    }

    // The XML declaration: version 1.0, encoding UTF-8 if any, standalone.
    bool declaration()
    {
        p_ += 5;
        const uchar* value;
        qsizetype len;
        blanks();
        if (!pseudo("version", 7, &value, &len) || !sameBytes(value, len, reinterpret_cast<const uchar*>("1.0"), 3))
            return false;
        d_.version = QStringLiteral("1.0");
        bool blank = blanks();
        if (blank && startsWith("encoding", 8)) {
            if (!pseudo("encoding", 8, &value, &len)) return false;
            if (len != 5 || (value[0] | 0x20) != 'u' || (value[1] | 0x20) != 't' || (value[2] | 0x20) != 'f'
                || value[3] != '-' || value[4] != '8')
                return false;
            d_.encoding = QString::fromLatin1(reinterpret_cast<const char*>(value), len);
            blank = blanks();
        }
        if (blank && startsWith("standalone", 10)) {
            if (!pseudo("standalone", 10, &value, &len)) return false;
            if (!sameBytes(value, len, reinterpret_cast<const uchar*>("yes"), 3)
                && !sameBytes(value, len, reinterpret_cast<const uchar*>("no"), 2))
                return false;
            blanks();
        }
        if (!startsWith("?>", 2)) return false;
        p_ += 2;
        return true;
    }

    // A name or value by its bytes, a string number: a repeated one costs
    // no conversion.  -1 when the pool gives up (see BytePool).
    int intern(const uchar* s, qsizetype n)
    {
        if (n == 0) return 0;
        BytePool::Entry* e = bytes_.find(s, n);
        if (!e) return -1;
        if (e->index < 0) e->index = d_.intern(QString::fromUtf8(reinterpret_cast<const char*>(s), n));
        return e->index;
    }

    // A prefixed name's prefix and local part, kept with the whole name.
    bool split(const Name& name, int* prefix, int* local)
    {
        BytePool::Entry* e = bytes_.find(name.s, name.len);
        if (!e) return false;
        if (e->prefix < 0) {
            const int p = intern(name.s, name.colon);
            const int l = intern(name.s + name.colon + 1, name.len - name.colon - 1);
            if (p < 0 || l < 0) return false;
            e = bytes_.find(name.s, name.len); // the pool may have grown
            e->prefix = p;
            e->local = l;
        }
        *prefix = e->prefix;
        *local = e->local;
        return true;
    }

    // An attribute value at its opening quote, references resolved.
    bool value(int* index)
    {
        const uchar quote = *p_++;
        const uchar* start = p_;
        const uchar* piece = start;
        QString resolved;
        bool references = false;
        for (;;) {
            while (p_ < end_ && is(*p_, ValuePlain)) ++p_;
            if (p_ == end_) return false;
            const uchar c = *p_;
            if (c == quote) break;
            if (c == '"' || c == '\'') {
                ++p_;
            } else if (c == '&') {
                references = true;
                if (!resolveFrom(piece, resolved)) return false;
            } else if (c >= 0x80) {
                if (!multibyte()) return false;
            } else {
                return false; // "<", and white space the reader would normalise
            }
        }
        if (references) {
            resolved += QString::fromUtf8(reinterpret_cast<const char*>(piece), p_ - piece);
            *index = d_.intern(resolved);
        } else {
            *index = intern(start, p_ - start);
            if (*index < 0) return false;
        }
        ++p_;
        return true;
    }

    // The text from `piece` up to the reference at p_, then what the
    // reference stands for, onto `resolved`; the next piece starts after it.
    bool resolveFrom(const uchar*& piece, QString& resolved)
    {
        resolved += QString::fromUtf8(reinterpret_cast<const char*>(piece), p_ - piece);
        if (!reference(resolved)) return false;
        piece = p_;
        return true;
    }

    // Text inside an element up to the next "<"; a piece of white space only
    // is left out, as the reader's way leaves it.
    bool text()
    {
        const uchar* start = p_;
        blanks();
        if (p_ == end_) return false;
        if (*p_ == '<') return true;
        const uchar* piece = start;
        QString resolved;
        bool references = false;
        for (;;) {
            while (p_ < end_ && is(*p_, TextPlain)) ++p_;
            if (p_ == end_) return false;
            const uchar c = *p_;
            if (c == '<') break;
            if (c == '\n') {
                newline(p_++);
            } else if (c == '\t') {
                ++p_;
            } else if (c == ']') {
                if (end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') return false;
                ++p_;
            } else if (c == '&') {
                references = true;
                if (!resolveFrom(piece, resolved)) return false;
            } else if (c >= 0x80) {
                if (!multibyte()) return false;
            } else {
                return false;
            }
        }
        if (references) resolved += QString::fromUtf8(reinterpret_cast<const char*>(piece), p_ - piece);
        else resolved = QString::fromUtf8(reinterpret_cast<const char*>(start), p_ - start);
        // White space written by references or beyond ASCII is white space
        // too (see the reader's way).
        if (!QStringView(resolved).trimmed().isEmpty()) d_.texts.push_back(std::move(resolved));
        return true;
    }

    // The namespace bound to a prefix ("" for the default namespace): a
    // string number, 0 for none, -1 for an undeclared prefix.
    int lookup(const uchar* prefix, qsizetype len)
    {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (sameBytes(it->prefix, it->len, prefix, len)) return it->ns;
        if (len == 0) return 0;
        if (sameBytes(prefix, len, reinterpret_cast<const uchar*>("xml"), 3)) {
            if (xmlNamespace_ == 0) xmlNamespace_ = d_.intern(QString(kXmlNamespace));
            return xmlNamespace_;
        }
        return -1;
    }

    // The declarations among `attrs_`, bound for the element and listed as
    // the reader lists them.
    bool declare(Tree::Data::Node& n, size_t before)
    {
        QList<QPair<QString, QString>> list;
        for (Attr& a : attrs_) {
            const uchar* prefix;
            qsizetype len;
            if (a.name.colon < 0 && a.name.equals("xmlns", 5)) {
                prefix = a.name.s;
                len = 0;
            } else if (a.name.colon == 5 && std::memcmp(a.name.s, "xmlns", 5) == 0) {
                prefix = a.name.s + 6;
                len = a.name.len - 6;
                if (a.value == 0 || sameBytes(prefix, len, reinterpret_cast<const uchar*>("xml"), 3)
                    || sameBytes(prefix, len, reinterpret_cast<const uchar*>("xmlns"), 5))
                    return false;
            } else {
                continue;
            }
            const QString& ns = d_.str(a.value);
            if (ns == kXmlNamespace || ns == kXmlnsNamespace) return false;
            for (size_t b = before; b < bindings_.size(); ++b)
                if (sameBytes(bindings_[b].prefix, bindings_[b].len, prefix, len)) return false;
            bindings_.push_back({prefix, len, a.value});
            a.declaration = true;
            list.append({QString::fromLatin1(reinterpret_cast<const char*>(prefix), len), ns});
        }
        if (!list.isEmpty()) {
            n.decls = int(d_.declarations.size());
            d_.declarations.push_back(std::move(list));
        }
        return true;
    }

    // After the start tag's name and attributes: the element's node.
    bool node(const Name& qname, bool empty)
    {
        const int index = int(d_.nodes.size());
        d_.nodes.emplace_back();
        Tree::Data::Node& n = d_.nodes.back();
        n.qname = intern(qname.s, qname.len);
        if (n.qname < 0) return false;
        n.local = n.qname;
        n.parent = current_;
        n.line = line_;
        n.column = column(p_);
        n.firstText = n.endText = int(d_.texts.size());
        n.firstAttr = int(d_.attrs.size());
        const size_t before = bindings_.size();
        if (namespaces_) {
            if (!declare(n, before)) return false;
            const uchar* prefix = qname.s;
            const qsizetype len = qname.colon < 0 ? 0 : qname.colon;
            if (qname.colon >= 0) {
                if (sameBytes(prefix, len, reinterpret_cast<const uchar*>("xml"), 3)
                    || sameBytes(prefix, len, reinterpret_cast<const uchar*>("xmlns"), 5))
                    return false;
                if (!split(qname, &n.prefix, &n.local)) return false;
            }
            n.ns = lookup(prefix, len);
            if (n.ns < 0) return false;
        }
        for (const Attr& a : attrs_) {
            if (a.declaration) continue;
            Tree::Data::Attr attr{intern(a.name.s, a.name.len), 0, 0, a.value};
            if (attr.qname < 0) return false;
            attr.local = attr.qname;
            if (namespaces_ && a.name.colon >= 0) {
                attr.ns = lookup(a.name.s, a.name.colon);
                int prefix;
                if (attr.ns <= 0 || !split(a.name, &prefix, &attr.local)) return false;
            }
            // The same name twice, or the same local name in the same
            // namespace: the reader refuses it.
            for (int b = n.firstAttr; b < int(d_.attrs.size()); ++b) {
                const Tree::Data::Attr& other = d_.attrs[size_t(b)];
                if (other.qname == attr.qname || (attr.ns != 0 && other.ns == attr.ns && other.local == attr.local))
                    return false;
            }
            d_.attrs.push_back(attr);
        }
        n.attrCount = int(d_.attrs.size()) - n.firstAttr;
        if (current_ >= 0) {
            Tree::Data::Node& parent = d_.nodes[size_t(current_)];
            if (parent.lastChild >= 0) d_.nodes[size_t(parent.lastChild)].next = index;
            else parent.firstChild = index;
            parent.lastChild = index;
        }
        current_ = index;
        open_.push_back({qname.s, qname.len, index, before});
        if (empty) close();
        return true;
    }

    void close()
    {
        const Open& top = open_.back();
        d_.nodes[size_t(top.node)].endText = int(d_.texts.size());
        current_ = d_.nodes[size_t(top.node)].parent;
        bindings_.resize(top.bindings);
        open_.pop_back();
        --depth_;
    }

    // At "<" and a name: the start tag.
    bool startTag()
    {
        ++p_;
        Name qname;
        if (!name(qname)) return false;
        if (++depth_ > maxDepth_) return false;
        attrs_.clear();
        bool empty = false;
        for (;;) {
            const bool blank = blanks();
            if (p_ == end_) return false;
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (*p_ == '/') {
                if (end_ - p_ < 2 || p_[1] != '>') return false;
                p_ += 2;
                empty = true;
                break;
            }
            if (!blank || attrs_.size() >= 256) return false;
            Attr a;
            if (!name(a.name)) return false;
            blanks();
            if (p_ == end_ || *p_ != '=') return false;
            ++p_;
            blanks();
            if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) return false;
            if (!value(&a.value)) return false;
            attrs_.push_back(a);
        }
        return node(qname, empty);
    }

    // At "</": the end tag of the open element.
    bool endTag()
    {
        p_ += 2;
        Name qname;
        if (!name(qname)) return false;
        blanks();
        if (p_ == end_ || *p_ != '>') return false;
        ++p_;
        if (!sameBytes(qname.s, qname.len, open_.back().qname, open_.back().len)) return false;
        close();
        return true;
    }

    // The document element and everything inside it.
    bool element()
    {
        if (!startTag()) return false;
        while (!open_.empty()) {
            if (p_ == end_) return false;
            if (*p_ != '<') {
                if (!text()) return false;
                continue;
            }
            if (end_ - p_ < 2) return false;
            const uchar c = p_[1];
            bool ok;
            if (c == '/') {
                ok = endTag();
            } else if (c == '?') {
                p_ += 2;
                ok = instruction();
            } else if (c == '!') {
                if (startsWith("<!--", 4)) {
                    p_ += 4;
                    ok = comment();
                } else if (startsWith("<![CDATA[", 9)) {
                    p_ += 9;
                    const uchar* start = p_;
                    ok = until("]]>", 3);
                    if (ok) {
                        d_.texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(start), p_ - start));
                        p_ += 3;
                    }
                } else {
                    ok = false;
                }
            } else {
                ok = startTag();
            }
            if (!ok) return false;
        }
        return true;
    }

    const uchar* p_;
    const uchar* const end_;
    int line_ = 1;
    const uchar* lineStart_;
    qsizetype wide_ = 0; // UTF-16 units less than bytes since the line began
    const int maxDepth_;
    const bool namespaces_;
    Tree::Data& d_;
    int depth_ = 0;
    int current_ = -1;
    int xmlNamespace_ = 0;
    std::vector<Attr> attrs_;
    std::vector<Open> open_;
    std::vector<Binding> bindings_;
    BytePool bytes_;
};

} // namespace

bool scanTree(const QByteArray& data, int maxDepth, bool namespaceProcessing, Tree::Data& d)
{
    return Scanner(data, maxDepth, namespaceProcessing, d).document();
}

} // namespace kx::xtree
