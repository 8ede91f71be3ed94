// The light element tree: one pass of QXmlStreamReader into flat arrays.
#include "rtl/XmlTree.h"

#include <QHashFunctions>
#include <QStringView>
#include <QXmlStreamReader>

#include <unordered_map>
#include <vector>

namespace kx::xtree {

namespace {

struct ViewHash {
    size_t operator()(QStringView v) const noexcept { return qHash(v); }
};

} // namespace

struct Tree::Data {
    struct Attr {
        QString qname, local, ns, value;
    };
    struct Node {
        QString qname, local, prefix, ns;
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
        int firstAttr = 0;
        int attrCount = 0;
        int decls = -1;      // index into declarations, -1 when none
        int firstText = 0;   // the text pieces from firstText to endText
        int endText = 0;     // lie below the element
        int line = 0;
        int column = 0;
    };
    std::vector<Node> nodes;
    std::vector<Attr> attrs;
    std::vector<QString> texts;
    std::vector<QList<QPair<QString, QString>>> declarations;
    // Equal names and values share one string; the key views the value.
    std::unordered_map<QStringView, QString, ViewHash> pool;

    QString intern(QStringView v)
    {
        if (v.isEmpty()) return QString();
        const auto it = pool.find(v);
        if (it != pool.end()) return it->second;
        QString s = v.toString();
        pool.emplace(QStringView(s), s);
        return s;
    }
};

Tree::Tree() : d_(std::make_unique<Data>()) {}
Tree::~Tree() = default;

std::unique_ptr<Tree> Tree::parse(const QByteArray& data, int maxDepth, QString* error, bool* tooDeep)
{
    // QXmlStreamReader reads the internal DTD subset only: it neither fetches
    // an external subset nor resolves external entities, and it limits the
    // expansion of internal ones.
    auto tree = std::make_unique<Tree>();
    Data& d = *tree->d_;
    d.nodes.reserve(size_t(data.size() / 64) + 16);
    QXmlStreamReader r(data);
    int current = -1;
    int depth = 0;
    const auto fail = [&](const QString& message, bool deep) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(r.lineNumber()).arg(r.columnNumber());
        if (tooDeep) *tooDeep = deep;
        return std::unique_ptr<Tree>();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDepth) return fail(QStringLiteral("elements are nested deeper than %1 levels").arg(maxDepth), true);
            const int index = int(d.nodes.size());
            d.nodes.emplace_back();
            Data::Node& n = d.nodes.back();
            n.qname = d.intern(r.qualifiedName());
            n.local = d.intern(r.name());
            n.prefix = d.intern(r.prefix());
            n.ns = d.intern(r.namespaceUri());
            n.parent = current;
            n.line = int(r.lineNumber());
            n.column = int(r.columnNumber());
            n.firstText = n.endText = int(d.texts.size());
            const QXmlStreamAttributes attributes = r.attributes();
            n.firstAttr = int(d.attrs.size());
            n.attrCount = int(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                d.attrs.push_back({d.intern(a.qualifiedName()), d.intern(a.name()), d.intern(a.namespaceUri()),
                                   d.intern(a.value())});
            const QXmlStreamNamespaceDeclarations decls = r.namespaceDeclarations();
            if (!decls.isEmpty()) {
                QList<QPair<QString, QString>> list;
                list.reserve(decls.size());
                for (const auto& decl : decls) list.append({d.intern(decl.prefix()), d.intern(decl.namespaceUri())});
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
        case QXmlStreamReader::Characters:
            if (current >= 0 && (r.isCDATA() || !r.isWhitespace())) d.texts.push_back(r.text().toString());
            break;
        default:
            break;
        }
    }
    if (r.hasError()) return fail(r.errorString(), false);
    if (d.nodes.empty()) return fail(QStringLiteral("Premature end of document."), false);
    if (tooDeep) *tooDeep = false;
    return tree;
}

Element Tree::documentElement() { return d_->nodes.empty() ? Element() : Element(this, 0); }

int Tree::elementCount() const { return int(d_->nodes.size()); }

// ---- elements

#define KX_NODE (t_->d_->nodes[size_t(i_)])

QString Element::nodeName() const { return t_ ? KX_NODE.qname : QString(); }
QString Element::localName() const { return t_ ? KX_NODE.local : QString(); }
QString Element::prefix() const { return t_ ? KX_NODE.prefix : QString(); }
QString Element::namespaceURI() const { return t_ ? KX_NODE.ns : QString(); }

bool Element::hasAttribute(const QString& name) const
{
    if (!t_) return false;
    const auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a)
        if (t_->d_->attrs[size_t(a)].local == name) return true;
    return false;
}

QString Element::attribute(const QString& name, const QString& defaultValue) const
{
    if (!t_) return defaultValue;
    const auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) {
        const auto& attr = t_->d_->attrs[size_t(a)];
        if (attr.local == name) return attr.value;
    }
    return defaultValue;
}

bool Element::hasAttributeNS(const QString& ns, const QString& localName) const
{
    if (!t_) return false;
    const auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) {
        const auto& attr = t_->d_->attrs[size_t(a)];
        if (attr.local == localName && attr.ns == ns) return true;
    }
    return false;
}

QString Element::attributeNS(const QString& ns, const QString& localName, const QString& defaultValue) const
{
    if (!t_) return defaultValue;
    const auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) {
        const auto& attr = t_->d_->attrs[size_t(a)];
        if (attr.local == localName && attr.ns == ns) return attr.value;
    }
    return defaultValue;
}

void Element::setAttribute(const QString& name, const QString& value) const
{
    if (!t_) return;
    auto& d = *t_->d_;
    auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a)
        if (d.attrs[size_t(a)].ns.isEmpty() && d.attrs[size_t(a)].local == name) {
            d.attrs[size_t(a)].value = value;
            return;
        }
    // The element's attributes move to the end, where the new one joins them.
    const int first = int(d.attrs.size());
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a) d.attrs.push_back(d.attrs[size_t(a)]);
    d.attrs.push_back({name, name, QString(), value});
    n.firstAttr = first;
    ++n.attrCount;
}

QList<QPair<QString, QString>> Element::attributes() const
{
    QList<QPair<QString, QString>> r;
    if (!t_) return r;
    const auto& n = KX_NODE;
    for (int a = n.firstAttr; a < n.firstAttr + n.attrCount; ++a)
        r.append({t_->d_->attrs[size_t(a)].qname, t_->d_->attrs[size_t(a)].value});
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

int Element::lineNumber() const { return t_ ? KX_NODE.line : -1; }
int Element::columnNumber() const { return t_ ? KX_NODE.column : -1; }

#undef KX_NODE

} // namespace kx::xtree
