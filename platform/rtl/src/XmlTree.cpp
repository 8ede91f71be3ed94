// The light element tree: one pass over the text into flat arrays, by the
// scanner (XmlTreeScan.cpp) or by QXmlStreamReader.
#include "rtl/XmlTree.h"

#include "XmlTreeData.h"
#include "rtl/XmlTreeCheck.h"

#include <QHash>
#include <QStringView>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

#include <cstring>
#include <vector>

namespace kx::xtree {

namespace {

// How often `c` occurs in `data`: memchr from one to the next (the library's
// search takes many bytes a step; QByteArray::count takes one).
size_t countOf(const QByteArray& data, char c)
{
    size_t n = 0;
    const char* end = data.constData() + data.size();
    for (const char* p = data.constData(); p < end; ++n, ++p) {
        p = static_cast<const char*>(std::memchr(p, c, size_t(end - p)));
        if (!p) break;
    }
    return n;
}

} // namespace

Tree::Tree() : d_(std::make_unique<Data>()) {}
Tree::~Tree() = default;

namespace {

std::unique_ptr<Tree> emptyTree(const QByteArray& data)
{
    auto tree = std::make_unique<Tree>();
    Tree::Data& d = TreeInternals::data(*tree);
    // Every element starts with "<" and every attribute holds "=": enough
    // room, so that the arrays never move while they fill.
    d.nodes.reserve(countOf(data, '<') + 1);
    d.attrs.reserve(countOf(data, '=') + 1);
    return tree;
}

// The reader's way, for every document: its errors, messages and positions
// are the ones a caller sees.
std::unique_ptr<Tree> readTree(const QByteArray& data, int maxDepth, QString* error, bool* tooDeep,
                               bool namespaceProcessing)
{
    // QXmlStreamReader reads the internal DTD subset only: it neither fetches
    // an external subset nor resolves external entities, and it limits the
    // expansion of internal ones.
    auto tree = emptyTree(data);
    Tree::Data& d = TreeInternals::data(*tree);
    using Data = Tree::Data;
    QXmlStreamReader r(data);
    r.setNamespaceProcessing(namespaceProcessing);
    int current = -1;
    int depth = 0;
    int lastPrefix = 0, lastNs = 0;
    bool seenDtd = false;
    const auto fail = [&](const QString& message, bool deep) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(r.lineNumber()).arg(r.columnNumber());
        if (tooDeep) *tooDeep = deep;
        return std::unique_ptr<Tree>();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDepth)
                return fail(QStringLiteral("elements are nested deeper than %1 levels").arg(maxDepth), true);
            const int index = int(d.nodes.size());
            d.nodes.emplace_back();
            Data::Node& n = d.nodes.back();
            n.qname = d.intern(r.qualifiedName());
            // Without namespace processing a name is one whole: no prefix.
            if (namespaceProcessing) {
                n.prefix = d.internRepeated(r.prefix(), lastPrefix);
                n.local = n.prefix == 0 ? n.qname : d.intern(r.name());
                n.ns = d.internRepeated(r.namespaceUri(), lastNs);
            } else {
                n.local = n.qname;
            }
            n.parent = current;
            n.line = int(r.lineNumber());
            n.column = int(r.columnNumber());
            n.firstText = n.endText = int(d.texts.size());
            const QXmlStreamAttributes attributes = r.attributes();
            n.firstAttr = int(d.attrs.size());
            n.attrCount = int(attributes.size());
            for (const QXmlStreamAttribute& a : attributes) {
                const int qname = d.intern(a.qualifiedName());
                if (namespaceProcessing && !a.prefix().isEmpty())
                    d.attrs.push_back({qname, d.intern(a.name()), d.intern(a.namespaceUri()), d.intern(a.value())});
                else d.attrs.push_back({qname, qname, 0, d.intern(a.value())});
            }
            const QXmlStreamNamespaceDeclarations decls = r.namespaceDeclarations();
            if (!decls.isEmpty()) {
                QList<QPair<QString, QString>> list;
                list.reserve(decls.size());
                for (const auto& decl : decls) list.append({decl.prefix().toString(), decl.namespaceUri().toString()});
                n.decls = int(d.declarations.size());
                d.declarations.push_back(std::move(list));
            }
            if (current >= 0) {
                Data::Node& p = d.nodes[size_t(current)];
                if (p.lastChild >= 0) d.nodes[size_t(p.lastChild)].next = index;
                else p.firstChild = index;
                p.lastChild = index;
            }
            current = index;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current >= 0) {
                d.nodes[size_t(current)].endText = int(d.texts.size());
                current = d.nodes[size_t(current)].parent;
            }
            break;
        case QXmlStreamReader::StartDocument:
            d.encoding = r.documentEncoding().toString();
            d.version = r.documentVersion().toString();
            break;
        case QXmlStreamReader::DTD:
            // The reader lets a document type declaration stand after the
            // document element has begun, and a second one; a document has
            // at most one, before its element.
            if (!d.nodes.empty()) return fail(QStringLiteral("Unexpected token"), false);
            if (std::exchange(seenDtd, true))
                return fail(QStringLiteral("Multiple DTD sections are not allowed"), false);
            break;
        case QXmlStreamReader::Characters:
            // Text that is only white space is left out, as Qt's document
            // model leaves it out: also when references wrote it ("&#10;")
            // or it is white space beyond ASCII (a no-break space).
            if (current >= 0 && (r.isCDATA() || !r.text().trimmed().isEmpty())) d.texts.push_back(r.text().toString());
            break;
        default: break;
        }
    }
    if (r.hasError()) return fail(r.errorString(), false);
    if (d.nodes.empty()) return fail(QStringLiteral("Premature end of document."), false);
    if (tooDeep) *tooDeep = false;
    return tree;
}

} // namespace

std::unique_ptr<Tree> check::parse(const QByteArray& data, int maxDepth, QString* error, bool* tooDeep,
                                   bool namespaceProcessing, bool readerOnly, bool* scanned)
{
    if (scanned) *scanned = false;
    if (!readerOnly) {
        // The scanner takes the documents it is sure of; anything else is
        // read again from the start by the reader, into a new tree.
        auto tree = emptyTree(data);
        if (scanTree(data, maxDepth, namespaceProcessing, TreeInternals::data(*tree))) {
            if (scanned) *scanned = true;
            if (tooDeep) *tooDeep = false;
            return tree;
        }
    }
    return readTree(data, maxDepth, error, tooDeep, namespaceProcessing);
}

std::unique_ptr<Tree> Tree::parse(const QByteArray& data, int maxDepth, QString* error, bool* tooDeep,
                                  bool namespaceProcessing)
{
    return check::parse(data, maxDepth, error, tooDeep, namespaceProcessing, false, nullptr);
}

QStringList check::describe(const Tree& tree)
{
    const Tree::Data& d = TreeInternals::data(tree);
    // Every text with its length before it, so that no text can pass for
    // the fields around it.
    const auto field = [](QString* line, const QString& text) {
        *line += QString::number(text.size());
        *line += QLatin1Char(':');
        *line += text;
        *line += QLatin1Char(' ');
    };
    QStringList lines;
    QString head;
    field(&head, d.encoding);
    field(&head, d.version);
    head += QString::number(d.nodes.size());
    lines.append(head);
    for (const Tree::Data::Node& n : d.nodes) {
        QString line;
        for (const int s : {n.qname, n.local, n.prefix, n.ns}) field(&line, d.str(s));
        line += QStringLiteral("parent %1 first %2 last %3 next %4 at %5:%6 attrs ")
                    .arg(n.parent)
                    .arg(n.firstChild)
                    .arg(n.lastChild)
                    .arg(n.next)
                    .arg(n.line)
                    .arg(n.column);
        for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) {
            const Tree::Data::Attr& attr = d.attrs[size_t(a)];
            for (const int s : {attr.qname, attr.local, attr.ns, attr.value}) field(&line, d.str(s));
        }
        line += QStringLiteral("declarations ");
        if (n.decls >= 0)
            for (const auto& decl : d.declarations[size_t(n.decls)]) {
                field(&line, decl.first);
                field(&line, decl.second);
            }
        line += QStringLiteral("texts %1..%2 ").arg(n.firstText).arg(n.endText);
        for (int t = n.firstText; t < n.endText; ++t) field(&line, d.texts[size_t(t)]);
        lines.append(line);
    }
    return lines;
}

Element Tree::documentElement() { return d_->nodes.empty() ? Element() : Element(this, 0); }

int Tree::elementCount() const { return int(d_->nodes.size()); }

QString Tree::documentEncoding() const { return d_->encoding; }
QString Tree::documentVersion() const { return d_->version; }

// ---- elements

#define KX_NODE (t_->d_->nodes[size_t(i_)])

QString Element::nodeName() const { return t_ ? t_->d_->str(KX_NODE.qname) : QString(); }
QString Element::localName() const { return t_ ? t_->d_->str(KX_NODE.local) : QString(); }
QString Element::prefix() const { return t_ ? t_->d_->str(KX_NODE.prefix) : QString(); }
QString Element::namespaceURI() const { return t_ ? t_->d_->str(KX_NODE.ns) : QString(); }

int Element::attributeIndex(const QString& ns, const QString& localName, bool anyNamespace) const
{
    if (!t_) return -1;
    const Tree::Data& d = *t_->d_;
    const auto& n = KX_NODE;
    const QStringView wanted(localName);
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) {
        const auto& attr = d.attrs[size_t(a)];
        // The lengths and first characters before the texts: most names
        // differ there ("name" and "type").
        const QStringView local(d.str(attr.local));
        if (local.size() == wanted.size() && (wanted.isEmpty() || local.front() == wanted.front()) && local == wanted
            && (anyNamespace || QStringView(d.str(attr.ns)) == QStringView(ns)))
            return a;
    }
    return -1;
}

bool Element::hasAttribute(const QString& name) const { return attributeIndex(QString(), name, true) >= 0; }

QString Element::attribute(const QString& name, const QString& defaultValue) const
{
    const int a = attributeIndex(QString(), name, true);
    return a < 0 ? defaultValue : t_->d_->str(t_->d_->attrs[size_t(a)].value);
}

bool Element::hasAttributeNS(const QString& ns, const QString& localName) const
{
    return attributeIndex(ns, localName, false) >= 0;
}

QString Element::attributeNS(const QString& ns, const QString& localName, const QString& defaultValue) const
{
    const int a = attributeIndex(ns, localName, false);
    return a < 0 ? defaultValue : t_->d_->str(t_->d_->attrs[size_t(a)].value);
}

void Element::setAttribute(const QString& name, const QString& value) const
{
    if (!t_) return;
    auto& d = *t_->d_;
    auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a)
        if (d.attrs[size_t(a)].ns == 0 && d.str(d.attrs[size_t(a)].local) == name) {
            d.attrs[size_t(a)].value = d.intern(value);
            return;
        }
    // The element's attributes move to the end, where the new one joins them.
    const int first = int(d.attrs.size());
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) {
        const Tree::Data::Attr copy = d.attrs[size_t(a)];
        d.attrs.push_back(copy);
    }
    const int qname = d.intern(name);
    d.attrs.push_back({qname, qname, 0, d.intern(value)});
    n.firstAttr = first;
    ++n.attrCount;
}

QList<QPair<QString, QString>> Element::attributes() const
{
    QList<QPair<QString, QString>> r;
    if (!t_) return r;
    const auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a)
        r.append({t_->d_->str(t_->d_->attrs[size_t(a)].qname), t_->d_->str(t_->d_->attrs[size_t(a)].value)});
    return r;
}

QList<QPair<QString, QString>> Element::namespaceDeclarations() const
{
    if (!t_ || KX_NODE.decls < 0) return {};
    return t_->d_->declarations[size_t(KX_NODE.decls)];
}

void Element::addNamespaceDeclaration(const QString& prefix, const QString& ns) const
{
    if (!t_) return;
    auto& d = *t_->d_;
    auto& n = KX_NODE;
    if (n.decls < 0) {
        n.decls = int(d.declarations.size());
        d.declarations.emplace_back();
    }
    d.declarations[size_t(n.decls)].append({prefix, ns});
}

Element Element::rootElement() const { return t_ ? Element(t_, 0) : Element(); }

Element Element::parentElement() const
{
    if (!t_ || KX_NODE.parent < 0) return {};
    return Element(t_, KX_NODE.parent);
}

Element Element::firstChildElement() const
{
    if (!t_ || KX_NODE.firstChild < 0) return {};
    return Element(t_, KX_NODE.firstChild);
}

Element Element::nextSiblingElement() const
{
    if (!t_ || KX_NODE.next < 0) return {};
    return Element(t_, KX_NODE.next);
}

QString Element::text() const
{
    if (!t_) return QString();
    const auto& n = KX_NODE;
    if (n.endText - n.firstText == 1) return t_->d_->texts[size_t(n.firstText)];
    QString r;
    for (int i = n.firstText; i < n.endText; ++i) r += t_->d_->texts[size_t(i)];
    return r;
}

namespace {

void appendEscaped(QString* out, const QString& text, bool attribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': *out += QLatin1String("&lt;"); break;
        case '>': *out += QLatin1String("&gt;"); break;
        case '&': *out += QLatin1String("&amp;"); break;
        case '"': *out += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
        case '\r': *out += QLatin1String("&#13;"); break;
        case '\n': *out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
        case '\t': *out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
        default: *out += c;
        }
    }
}

// A text piece: escaped, or as a CDATA section when it is only white space
// (the tree keeps such a piece only from a CDATA section, and read again
// as plain text it would be left out).
void appendText(QString* out, const QString& text)
{
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        *out += QLatin1String("<![CDATA[");
        *out += text;
        *out += QLatin1String("]]>");
        return;
    }
    appendEscaped(out, text, false);
}

void appendAttribute(QString* out, const QString& name, const QString& value)
{
    *out += QLatin1Char(' ');
    *out += name;
    *out += QLatin1String("=\"");
    appendEscaped(out, value, true);
    *out += QLatin1Char('"');
}

} // namespace

QByteArray Element::toXml(const QList<QPair<QString, QString>>& extraAttributes) const
{
    if (!t_) return QByteArray();
    const Tree::Data& d = *t_->d_;
    QString out;
    // Iterative, so that a deep tree never deepens the stack: each entry is
    // an element and the next of its text pieces to write.
    struct Open {
        int node;
        int text;
        int child;
    };
    std::vector<Open> stack;
    const auto start = [&](int index, bool extra) {
        const Tree::Data::Node& n = d.nodes[size_t(index)];
        out += QLatin1Char('<');
        out += d.str(n.qname);
        if (n.decls >= 0)
            for (const auto& decl : d.declarations[size_t(n.decls)])
                appendAttribute(&out,
                                decl.first.isEmpty() ? QStringLiteral("xmlns") : QLatin1String("xmlns:") + decl.first,
                                decl.second);
        for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a)
            appendAttribute(&out, d.str(d.attrs[size_t(a)].qname), d.str(d.attrs[size_t(a)].value));
        if (extra)
            for (const auto& a : extraAttributes) appendAttribute(&out, a.first, a.second);
        if (n.firstChild < 0 && n.firstText == n.endText) {
            out += QLatin1String("/>");
            return;
        }
        out += QLatin1Char('>');
        stack.push_back({index, n.firstText, n.firstChild});
    };
    start(i_, true);
    while (!stack.empty()) {
        Open& top = stack.back();
        const Tree::Data::Node& n = d.nodes[size_t(top.node)];
        // The text before the next child (or before the end tag).
        const int until = top.child >= 0 ? d.nodes[size_t(top.child)].firstText : n.endText;
        for (; top.text < until; ++top.text) appendText(&out, d.texts[size_t(top.text)]);
        if (top.child >= 0) {
            const int child = top.child;
            top.text = d.nodes[size_t(child)].endText;
            top.child = d.nodes[size_t(child)].next;
            start(child, false); // may grow the stack: `top` is not used after
            continue;
        }
        out += QLatin1String("</");
        out += d.str(n.qname);
        out += QLatin1Char('>');
        stack.pop_back();
    }
    return out.toUtf8();
}

int Element::lineNumber() const { return t_ ? KX_NODE.line : -1; }
int Element::columnNumber() const { return t_ ? KX_NODE.column : -1; }

#undef KX_NODE

} // namespace kx::xtree
