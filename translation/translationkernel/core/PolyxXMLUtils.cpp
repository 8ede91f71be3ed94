// Documents, loading, the indenting builders and the re-indenting writer.
#include "translationkernel/PolyxXMLUtils.h"

#include "rtl/Exceptions.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Loads, builds and writes XML documents through the kx::xml node types, using CR LF for the line
// breaks it adds. The loaders leave their parse message in a per-thread string that ParseError
// hands out. The formatted builders lay out new elements with whitespace text nodes, while
// SaveFormattedDocument copies a tree under the root of a header document and passes the result to
// SaveToStream. The rest finds elements, reads and sets text, and checks raw bytes for characters
// XML forbids. DefaultIndentStr is shared, changeable state: one indent level for the builders and
// the writer alike.
QString DefaultIndentStr = QStringLiteral("  ");

namespace {

// Every load clears it first, so ParseError speaks of the last load on the calling thread.
// SaveFormattedDocument parses its header the same way and so replaces an earlier message.
thread_local QString gParseError;

const QString CRLF = QStringLiteral("\r\n");

QString repeatIndent(int k)
{
    QString r;
    for (int i = 0; i < k; ++i) r += DefaultIndentStr;
    return r;
}

void appendText(const Node& parent, const QString& text)
{
    Node(parent).appendChild(parent.ownerDocument().createTextNode(text));
}

// The copy step of the re-indenting writer.
void copyChildren(const Node& source, const Node& target, const QString& indent, const Document& into)
{
    // An element without children stays empty: no line break or closing indent is put into it.
    if (!source.hasChildNodes()) return;
    appendText(target, CRLF);
    const QString inner = indent + DefaultIndentStr;
    for (Node c = source.firstChild(); c; c = c.nextSibling()) {
        appendText(target, inner);
        // An element holding a single text or CDATA node is copied whole, since line breaks and
        // indents put around that node would become part of its value.
        const bool textElement =
            c.isElement() && c.childCount() == 1
            && (c.firstChild().type() == kx::xml::NodeType::Text || c.firstChild().type() == kx::xml::NodeType::CData);
        if (textElement) {
            Node(target).appendChild(c.cloneInto(into, true));
        } else {
            Node copy = Node(target).appendChild(c.cloneInto(into, false));
            copyChildren(c, copy, inner, into);
        }
        appendText(target, CRLF);
    }
    // The last line break is followed by the parent's own indent, so that its end tag lines up
    // with its start tag.
    appendText(target, indent);
}

} // namespace

Document CreateNewDocument() { return Document::create(); }

bool LoadFromStream(Document& doc, QIODevice& stream)
{
    gParseError.clear();
    // A null document is replaced in the caller's variable, so an unset Document may be passed in.
    if (doc.isNull()) doc = Document::create();
    return doc.load(stream.readAll(), &gParseError);
}

bool LoadFromString(Document& doc, const QString& s)
{
    gParseError.clear();
    if (doc.isNull()) doc = Document::create();
    return doc.loadXML(s, &gParseError);
}

QString ParseError() { return gParseError; }

void SaveToStream(const Document& doc, QIODevice& stream)
{
    const QByteArray bytes = doc.save();
    // A short write and the -1 of a failed one both differ from the size, so either ends in the
    // exception.
    if (stream.write(bytes) != bytes.size())
        throw EStreamError(QStringLiteral("Stream write error: %1").arg(stream.errorString()));
}

void SaveFormattedDocument(const Document& doc, QIODevice& stream, const QString& header)
{
    Document n = CreateNewDocument();
    if (!LoadFromString(n, header))
        throw kx::xml::EXmlDomError(QStringLiteral("The document header is not well-formed: %1").arg(ParseError()));
    const Node target = n.documentElement();
    const Node source = doc.documentElement();
    if (target.isNull() || source.isNull())
        throw kx::xml::EXmlDomError(QStringLiteral("A document without a root element cannot be written"));
    // The header supplies the root element and its attributes; from doc only what lies below its
    // root is copied.
    copyChildren(source, target, QString(), n);
    SaveToStream(n, stream);
}

void CheckXmlCharacters(const QByteArray& bytes)
{
    const auto* const data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    auto check = [data, size](qsizetype i) {
        const auto c = data[i];
        const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        // In UTF-8, U+FFFE is EF BF BE and U+FFFF is EF BF BF; the mask drops the lowest bit, so
        // one test matches both. The size test keeps a 0xEF near the end from reading past the
        // data.
        const bool nonChar = c == 0xEF && i + 2 < size && data[i + 1] == 0xBF && (data[i + 2] & 0xFE) == 0xBE;
        if (control || nonChar)
            throw Exception(QStringLiteral("A text holds a character that XML cannot carry ($%1)")
                                .arg(control
                                         ? QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'))
                                         : (data[i + 2] == 0xBE ? QStringLiteral("FFFE") : QStringLiteral("FFFF"))));
    };
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time; only the bytes that can start a fault are
    // looked at one by one: a control character other than tab and the
    // line breaks, and 0xEF, the lead byte of U+FFFE and U+FFFF.
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i ef = _mm_set1_epi8(static_cast<char>(0xEF));
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // The unsigned minimum with 0x1F equals x just when x is 0x1F or less; a signed compare
        // would also take the bytes from 0x80 up for control characters. The andnot then takes out
        // tab, LF and CR.
        const __m128i control = _mm_andnot_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(x, cr)),
            _mm_cmpeq_epi8(_mm_min_epu8(x, below), x));
        // Each set bit is one suspect byte, and m &= m - 1 clears the lowest: 0x0012 gives offsets
        // 1 and 4. check reads on from data itself, so a sequence that crosses into the next block
        // is still seen.
        for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(x, ef))));
             m != 0; m &= m - 1)
            check(i + __builtin_ctz(m));
    }
#endif
    // Handles the last bytes that do not fill a block, or the whole text where SSE2 is not
    // available.
    for (; i < size; ++i) check(i);
}

Node CreateNewElement(const Node& node, const QString& name, bool formatted)
{
    Document d = node.ownerDocument();
    Node e = d.createElement(name);
    if (!formatted) return Node(node).appendChild(e);
    // The layout counts on node already ending in the indent of its own end tag; one more
    // DefaultIndentStr then brings the new element a level deeper.
    appendText(node, DefaultIndentStr);
    Node(node).appendChild(e);
    const Node parent = node.parentNode();
    if (parent) appendText(node, CRLF + repeatIndent(parent.depth()));
    // E's parent is Node: one level deeper.
    appendText(e, CRLF + repeatIndent(node.depth()));
    return e;
}

Node CreateNewTextElement(const Node& node, const QString& name, bool formatted)
{
    Document d = node.ownerDocument();
    Node e = Node(node).appendChild(d.createElement(name));
    if (!formatted) return e;
    // The node before e is expected to be the whitespace ahead of the parent's end tag. Its copy
    // goes behind e to keep that end tag in place, and the extra indent before e puts e a level
    // deeper.
    if (Node prev = e.previousSibling()) Node(node).appendChild(prev.cloneNode(false));
    Node(node).insertBefore(d.createTextNode(DefaultIndentStr), e);
    return e;
}

Node FindChildElement(const Node& node, const QString& name)
{
    if (node.isNull()) return Node();
    for (Node c = node.firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == name) return c;
    return Node();
}

bool IsElement(const Node& node, const QString& name, Node& element)
{
    if (node.isElement() && node.nodeName() == name) {
        element = node;
        return true;
    }
    // The out parameter is set on failure too, so no earlier match is left in it.
    element = Node();
    return false;
}

QString GetAttribute(const Node& element, const QString& name) { return element.attribute(name); }

QString GetTextFromNode(const Node& node)
{
    QString r;
    // Only the direct text children are joined; text inside child elements is left out.
    if (node.isElement()) {
        for (Node c = node.firstChild(); c; c = c.nextSibling())
            if (c.isText()) r += c.nodeValue();
    } else if (!node.isNull()) {
        r = node.nodeValue();
    }
    return LineBreaksToCRLF(r);
}

qsizetype IndexOfEither(QStringView text, char16_t a, char16_t b)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight characters at a time.
    const __m128i wa = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(b));
    for (; i + 8 <= size; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const unsigned m =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(x, wa), _mm_cmpeq_epi16(x, wb))));
        // The mask has two bits for each 16-bit character: a match at character 3 sets bits 6 and
        // 7, and 6 / 2 gives 3.
        if (m != 0) return i + __builtin_ctz(m) / 2;
    }
#endif
    for (; i < size; ++i)
        if (data[i] == a || data[i] == b) return i;
    return -1;
}

QString LineBreaksToCRLF(const QString& r)
{
    // Most texts hold no line break: one pass looks for both.
    if (IndexOfEither(r, u'\n', u'\r') < 0) return r;
    QString out;
    out.reserve(r.size() + 16);
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i] == QLatin1Char('\r')) {
            out += CRLF;
            // Skipping the LF of a CR LF pair makes the pair count as one break, while CR CR LF
            // gives two.
            if (i + 1 < r.size() && r[i + 1] == QLatin1Char('\n')) ++i;
        } else if (r[i] == QLatin1Char('\n')) {
            out += CRLF;
        } else {
            out += r[i];
        }
    }
    return out;
}

void SetTextToNode(const Node& node, const QString& text)
{
    // For an element all children go, child elements included, before the one text node is added.
    // The text is stored as given; the change to CR LF happens in GetTextFromNode.
    if (node.isElement()) {
        Node e = node;
        while (Node c = e.firstChild()) e.removeChild(c);
        e.appendChild(e.ownerDocument().createTextNode(text));
    } else if (!node.isNull()) {
        Node(node).setNodeValue(text);
    }
}
