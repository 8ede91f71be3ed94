// The libxml2 document object model: loading with entities refused, tree
// changes without text merging, and the byte-exact serializer.
#include "rtl/XmlDom.h"

#include "rtl/XmlScan.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace kx::xml {

// The libxml2 tree and the nodes outside it, shared by the Document and Node handles that hold it.
// A Node is only a pointer into this data, so handles to old content must not be used after clear
// or resetEmpty.
struct DocumentData {
    xmlDocPtr doc = nullptr;
    // Nodes that were taken out of the tree or created outside it; those
    // still outside at the end are freed with the document.
    std::vector<xmlNodePtr> loose;
    // The loaded text began with an XML declaration.
    bool declaration = false;

    ~DocumentData() { clear(); }
    void clear()
    {
        // The nodes to free are picked before anything is freed, because the test reads the parent
        // of each. A listed node that has a parent by now is freed together with that parent or
        // with the document.
        std::vector<xmlNodePtr> roots;
        for (xmlNodePtr n : loose)
            if (n->parent == nullptr) roots.push_back(n);
        loose.clear();
        // A node created, inserted and taken out again is listed twice.
        std::sort(roots.begin(), roots.end());
        roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
        // Loose nodes go before the document: xmlFreeNode looks into the node's document for the
        // dictionary that may own its strings.
        for (xmlNodePtr n : roots) xmlFreeNode(n);
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        declaration = false;
    }
    // An empty document in place of the content.
    void resetEmpty()
    {
        clear();
        doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (doc) {
            // With no version set, save writes no XML declaration.
            xmlFree(const_cast<xmlChar*>(doc->version));
            doc->version = nullptr;
        }
    }
};

namespace {

// The pointer is valid only as long as the byte array. A temporary, as in X(value.toUtf8()), lasts
// until the end of the full expression and so covers the libxml2 call it is passed to.
const xmlChar* X(const QByteArray& b) { return reinterpret_cast<const xmlChar*>(b.constData()); }
// A null pointer becomes a null QString, so callers need no test of their own.
QString Q(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

// Missing or empty content counts as blank. Only the four white-space characters of XML do, so a
// no-break space is kept as text.
bool isWhiteSpace(const xmlChar* s)
{
    if (!s) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// The name as it is written in the text, prefix included. libxml2 keeps the prefix in the
// namespace record and only the local part in name.
QByteArray qualifiedName(const xmlNode* n)
{
    QByteArray name(reinterpret_cast<const char*>(n->name));
    if (n->ns && n->ns->prefix) return QByteArray(reinterpret_cast<const char*>(n->ns->prefix)) + ':' + name;
    return name;
}

// The first entity reference left in the tree: with no entity declared,
// one that names an entity of an external DTD, which is never loaded.
xmlNodePtr findEntityRef(xmlNodePtr n)
{
    // Walks in document order, the attributes of an element before its content. Only elements are
    // descended into, so the content of a DTD node is not searched.
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type == XML_ENTITY_REF_NODE) return c;
        if (c->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = c->properties; a; a = a->next)
                for (xmlNodePtr t = a->children; t; t = t->next)
                    if (t->type == XML_ENTITY_REF_NODE) return t;
            if (xmlNodePtr r = findEntityRef(c)) return r;
        }
    }
    return nullptr;
}

// Removes white-space-only text nodes below `n` (xml:space="preserve" keeps
// them in its subtree).
void dropBlankText(xmlNodePtr n, bool preserve)
{
    xmlNodePtr c = n->children;
    while (c) {
        // Read before the node may be freed.
        xmlNodePtr next = c->next;
        if (c->type == XML_TEXT_NODE && !preserve && isWhiteSpace(c->content)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        } else if (c->type == XML_ELEMENT_NODE) {
            bool p = preserve;
            if (xmlChar* sp = xmlGetNsProp(c, reinterpret_cast<const xmlChar*>("space"), XML_XML_NAMESPACE)) {
                // The nearest xml:space decides: "preserve" and "default" override what was
                // inherited, and any other value leaves it as it was.
                p = std::strcmp(reinterpret_cast<const char*>(sp), "preserve") == 0
                        ? true
                        : (std::strcmp(reinterpret_cast<const char*>(sp), "default") == 0 ? false : preserve);
                xmlFree(sp);
            }
            dropBlankText(c, p);
        }
        c = next;
    }
}

// Links `cur` as the last child of `parent`, or before `ref`, without
// merging text.
void link(xmlNodePtr parent, xmlNodePtr cur, xmlNodePtr ref)
{
    // Unlinking comes first, so a node that is moved leaves its old neighbours joined. It also has
    // to happen before ref->prev is read, since the node may stand right before ref.
    xmlUnlinkNode(cur);
    // The pointers are set by hand because xmlAddChild would merge a text node into a neighbouring
    // one and free it, leaving Node handles to it dangling.
    cur->parent = parent;
    if (!ref) {
        cur->prev = parent->last;
        cur->next = nullptr;
        if (parent->last) parent->last->next = cur;
        else parent->children = cur;
        parent->last = cur;
    } else {
        cur->next = ref;
        cur->prev = ref->prev;
        if (ref->prev) ref->prev->next = cur;
        else parent->children = cur;
        ref->prev = cur;
    }
}

// Entity declarations end the parse.
// The parse records where it stopped in the flag behind _private.
struct StopInfo {
    bool stopped = false;
    int line = 0;
    int column = 0;
};
void refuse(xmlParserCtxtPtr ctxt)
{
    auto* info = static_cast<StopInfo*>(ctxt->_private);
    // Only the first refusal records its position, so the message points at the declaration that
    // ended the parse.
    if (!info->stopped && ctxt->input) {
        info->line = ctxt->input->line;
        info->column = ctxt->input->col;
    }
    info->stopped = true;
    xmlStopParser(ctxt);
}
void refuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuse(static_cast<xmlParserCtxtPtr>(ctx));
}
// Unparsed entities are reported through a callback of their own, so both callbacks have to be
// replaced to catch each entity declaration.
void refuseUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    refuse(static_cast<xmlParserCtxtPtr>(ctx));
}

// ---- the serializer ---------------------------------------------------------

void escape(QByteArray& out, const xmlChar* s, bool attribute)
{
    if (!s) return;
    // Runs without a character to escape are appended whole.
    const xmlChar* run = s;
    for (;; ++s) {
        const char* with;
        // In this switch "continue" keeps the character in the current run, while "break" goes on
        // to the flush below. For a<b, the run "a" is written, then &lt;, and a new run starts at
        // b.
        switch (*s) {
        case '\0': out.append(reinterpret_cast<const char*>(run), s - run); return;
        case '&': with = "&amp;"; break;
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        case '"':
            if (!attribute) continue;
            with = "&quot;";
            break;
        case '\t':
            // Inside an attribute a parser turns a plain tab or line end into a space, so these
            // are written as character references to survive a reload. In text they stay as they
            // are.
            if (!attribute) continue;
            with = "&#9;";
            break;
        case '\n':
            if (!attribute) continue;
            with = "&#10;";
            break;
        case '\r':
            if (!attribute) continue;
            with = "&#13;";
            break;
        default: continue;
        }
        out.append(reinterpret_cast<const char*>(run), s - run);
        out += with;
        run = s + 1;
    }
}

// Writes one node and, by recursion, all below it, adding no indentation or line ends. Each level
// of nesting takes one level of the call stack.
void write(QByteArray& out, const xmlNode* n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE: {
        out += '<';
        out += qualifiedName(n);
        // Namespace declarations are kept apart from the attributes in libxml2 and so come out
        // first, wherever they stood in the loaded text.
        for (const xmlNs* ns = n->nsDef; ns; ns = ns->next) {
            out += " xmlns";
            if (ns->prefix) {
                out += ':';
                out += reinterpret_cast<const char*>(ns->prefix);
            }
            out += "=\"";
            escape(out, ns->href, true);
            out += '"';
        }
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            out += ' ';
            if (a->ns && a->ns->prefix) {
                out += reinterpret_cast<const char*>(a->ns->prefix);
                out += ':';
            }
            out += reinterpret_cast<const char*>(a->name);
            out += "=\"";
            // The value of an attribute is a list of nodes, text mixed with entity references; a
            // reference is written back by name.
            for (const xmlNode* t = a->children; t; t = t->next) {
                if (t->type == XML_TEXT_NODE) escape(out, t->content, true);
                else if (t->type == XML_ENTITY_REF_NODE) {
                    out += '&';
                    out += reinterpret_cast<const char*>(t->name);
                    out += ';';
                }
            }
            out += '"';
        }
        // An element without children takes the short form, so a loaded <a></a> is saved as <a/>.
        if (!n->children) {
            out += "/>";
            return;
        }
        out += '>';
        for (const xmlNode* c = n->children; c; c = c->next) write(out, c);
        out += "</";
        out += qualifiedName(n);
        out += '>';
        return;
    }
    case XML_TEXT_NODE: escape(out, n->content, false); return;
    case XML_CDATA_SECTION_NODE:
        out += "<![CDATA[";
        // Written unescaped, here as in comments and processing instructions, since a parser does
        // not expand references in these.
        if (n->content) out += reinterpret_cast<const char*>(n->content);
        out += "]]>";
        return;
    case XML_COMMENT_NODE:
        out += "<!--";
        if (n->content) out += reinterpret_cast<const char*>(n->content);
        out += "-->";
        return;
    case XML_PI_NODE:
        out += "<?";
        out += reinterpret_cast<const char*>(n->name);
        if (n->content && *n->content) {
            out += ' ';
            out += reinterpret_cast<const char*>(n->content);
        }
        out += "?>";
        return;
    case XML_ENTITY_REF_NODE:
        out += '&';
        out += reinterpret_cast<const char*>(n->name);
        out += ';';
        return;
    default: return;
    }
}

// True when the text begins with an XML declaration (after a byte-order
// mark; UTF-8 or UTF-16).
bool startsWithDeclaration(const QByteArray& data)
{
    // Sixteen bytes are enough for the longest case: a two-byte mark and six UTF-16 characters
    // make 14.
    QByteArray head = data.left(16);
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3);
    else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        const bool le = head[0] == '\xFF';
        QByteArray narrow;
        // Keeps the low byte of each UTF-16 unit, the first of the pair in little-endian order and
        // the second in big-endian: 3C 00 after FF FE gives "<".
        for (qsizetype i = 2; i + 1 < head.size(); i += 2) narrow += le ? head[i] : head[i + 1];
        head = narrow;
    }
    // The white space after the name matters: without that test, <?xml-stylesheet would pass as a
    // declaration.
    return head.size() >= 6 && head.startsWith("<?xml")
           && (head[5] == ' ' || head[5] == '\t' || head[5] == '\r' || head[5] == '\n');
}

// The cast works because libxml2 gives documents and nodes the same leading fields, such as type,
// children and parent.
xmlNodePtr docNode(const std::shared_ptr<DocumentData>& d) { return reinterpret_cast<xmlNodePtr>(d->doc); }

} // namespace

// ---- Node ---------------------------------------------------------------------

void Node::check(const char* what) const
{
    // The methods that need a node call this first, with their own name for the message. type,
    // depth, childCount and the attribute queries accept a null handle instead.
    if (!n_) throw EXmlDomError(QStringLiteral("%1 of a null node").arg(QLatin1String(what)));
}

NodeType Node::type() const
{
    if (!n_) return NodeType::Null;
    switch (n_->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_ATTRIBUTE_NODE: return NodeType::Attribute;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CData;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_DOCUMENT_NODE: return NodeType::Document;
    default: return NodeType::Other;
    }
}

QString Node::nodeName() const
{
    check("nodeName");
    switch (n_->type) {
    case XML_ELEMENT_NODE: return QString::fromUtf8(qualifiedName(n_));
    case XML_TEXT_NODE: return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE: return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE: return QStringLiteral("#comment");
    case XML_DOCUMENT_NODE: return QStringLiteral("#document");
    // Gives the target of a processing instruction, the name of an entity reference, and an
    // attribute's name without its prefix.
    default: return Q(n_->name);
    }
}

QString Node::nodeValue() const
{
    check("nodeValue");
    switch (n_->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return Q(n_->content);
    default: return QString();
    }
}

void Node::setNodeValue(const QString& value)
{
    check("setNodeValue");
    switch (n_->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: xmlNodeSetContent(n_, X(value.toUtf8())); return; // stored as it stands
    default: throw EXmlDomError(QStringLiteral("A node of this type has no value"));
    }
}

Node Node::parentNode() const
{
    check("parentNode");
    return n_->parent ? Node(n_->parent, d_) : Node();
}
Node Node::firstChild() const
{
    check("firstChild");
    // libxml2 holds the value of an attribute as child nodes. They are hidden here, in lastChild
    // and in hasChildNodes, so an attribute looks childless.
    return (n_->type == XML_ATTRIBUTE_NODE || !n_->children) ? Node() : Node(n_->children, d_);
}
Node Node::lastChild() const
{
    check("lastChild");
    return (n_->type == XML_ATTRIBUTE_NODE || !n_->last) ? Node() : Node(n_->last, d_);
}
Node Node::nextSibling() const
{
    check("nextSibling");
    return n_->next ? Node(n_->next, d_) : Node();
}
Node Node::previousSibling() const
{
    check("previousSibling");
    return n_->prev ? Node(n_->prev, d_) : Node();
}
bool Node::hasChildNodes() const { return n_ && n_->type != XML_ATTRIBUTE_NODE && n_->children; }
int Node::childCount() const
{
    int n = 0;
    if (hasChildNodes())
        for (xmlNodePtr c = n_->children; c; c = c->next) ++n;
    return n;
}
int Node::depth() const
{
    int k = 0;
    // The document has depth 0 and its top element 1. A node outside the tree counts from its own
    // topmost ancestor, which has depth 0.
    for (xmlNodePtr p = n_ ? n_->parent : nullptr; p; p = p->parent) ++k;
    return k;
}

Node Node::insertBefore(const Node& child, const Node& ref)
{
    check("insertBefore");
    child.check("insertBefore");
    // Nodes are freed by the data that lists them, so one document must not take in a node of
    // another; cloneInto is the way across.
    if (child.d_ != d_) throw EXmlDomError(QStringLiteral("The node belongs to another document"));
    if (n_->type != XML_ELEMENT_NODE && n_->type != XML_DOCUMENT_NODE)
        throw EXmlDomError(QStringLiteral("This node cannot have children"));
    if (child.n_->type == XML_DOCUMENT_NODE || child.n_->type == XML_ATTRIBUTE_NODE)
        throw EXmlDomError(QStringLiteral("This node cannot be inserted"));
    // Starts at this node itself, so it also catches an attempt to insert a node into itself.
    // Either case would make a cycle that the recursive walks never leave.
    for (xmlNodePtr p = n_; p; p = p->parent)
        if (p == child.n_) throw EXmlDomError(QStringLiteral("A node cannot be inserted below itself"));
    // A null reference node is allowed and means "at the end", which is how appendChild uses this.
    if (ref.n_ && ref.n_->parent != n_) throw EXmlDomError(QStringLiteral("The reference node is not a child"));
    // The child already stands where it is wanted. Going on would unlink it and then link it
    // before itself.
    if (ref.n_ == child.n_) return child;
    // If the child is on the loose list it stays there; DocumentData::clear passes over nodes that
    // have a parent.
    link(n_, child.n_, ref.n_);
    return child;
}

Node Node::appendChild(const Node& child) { return insertBefore(child, Node()); }

Node Node::removeChild(const Node& child)
{
    check("removeChild");
    child.check("removeChild");
    if (child.n_->parent != n_) throw EXmlDomError(QStringLiteral("The node is not a child"));
    xmlUnlinkNode(child.n_);
    // The node is not freed but handed to the loose list, so the returned handle stays usable and
    // the node can be inserted again.
    d_->loose.push_back(child.n_);
    return child;
}

Node Node::cloneInto(const Document& target, bool deep) const
{
    check("cloneNode");
    if (target.isNull()) throw EXmlDomError(QStringLiteral("cloneNode into a null document"));
    if (n_->type == XML_DOCUMENT_NODE) throw EXmlDomError(QStringLiteral("A document cannot be cloned"));
    // For libxml2, 1 copies the whole subtree and 2 only the node with its attributes and
    // namespaces, so a shallow clone still has its attributes.
    xmlNodePtr c = xmlDocCopyNode(n_, target.d_->doc, deep ? 1 : 2);
    if (!c) throw EXmlDomError(QStringLiteral("Out of memory"));
    // The copy belongs to the target document and starts outside its tree; the caller has to
    // insert it.
    target.d_->loose.push_back(c);
    return Node(c, target.d_);
}

Node Node::cloneNode(bool deep) const { return cloneInto(ownerDocument(), deep); }

Document Node::ownerDocument() const { return Document(d_); }

namespace {
// The attribute node of an element by qualified name.
xmlAttrPtr findAttr(xmlNodePtr n, const QByteArray& name)
{
    // Compares the name as written, prefix included, and not the namespace address: the same
    // attribute under another prefix is not found. Namespace declarations are not in this list, so
    // "xmlns" is never found either.
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        QByteArray q(reinterpret_cast<const char*>(a->name));
        if (a->ns && a->ns->prefix) q = QByteArray(reinterpret_cast<const char*>(a->ns->prefix)) + ':' + q;
        if (q == name) return a;
    }
    return nullptr;
}
} // namespace

QString Node::attribute(const QString& name, const QString& defaultValue) const
{
    if (!n_ || n_->type != XML_ELEMENT_NODE) return defaultValue;
    xmlAttrPtr a = findAttr(n_, name.toUtf8());
    if (!a) return defaultValue;
    xmlChar* v = xmlNodeListGetString(n_->doc, a->children, 1);
    // An attribute that is present but empty gives an empty string that is not null, which tells
    // it from a missing one when the default is a null string.
    QString r = v ? Q(v) : QString(QLatin1String(""));
    xmlFree(v);
    return r;
}

bool Node::hasAttribute(const QString& name) const
{
    return n_ && n_->type == XML_ELEMENT_NODE && findAttr(n_, name.toUtf8());
}

void Node::setAttribute(const QString& name, const QString& value)
{
    check("setAttribute");
    if (n_->type != XML_ELEMENT_NODE) throw EXmlDomError(QStringLiteral("Only elements have attributes"));
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toUtf8();
    if (n == "xmlns" || n.startsWith("xmlns:")) {
        // Cuts off the six characters of "xmlns:", so "xmlns:a" declares the prefix a; plain
        // "xmlns" declares the default namespace.
        const QByteArray prefix = n == "xmlns" ? QByteArray() : n.mid(6);
        for (xmlNsPtr ns = n_->nsDef; ns; ns = ns->next) {
            const bool same = prefix.isEmpty() ? ns->prefix == nullptr
                                               : (ns->prefix && prefix == reinterpret_cast<const char*>(ns->prefix));
            if (same) {
                // The address is changed inside the existing record, because elements and
                // attributes point to that record. They all move to the new address with it, and
                // replacing the record would leave them dangling.
                xmlFree(const_cast<xmlChar*>(ns->href));
                ns->href = xmlStrdup(X(v));
                return;
            }
        }
        // Declares the namespace on this element only; the element itself is not put into it.
        xmlNewNs(n_, X(v), prefix.isEmpty() ? nullptr : X(prefix));
        return;
    }
    if (xmlAttrPtr a = findAttr(n_, n)) {
        // Replaces the value with one text node (no entity parsing).
        xmlSetNsProp(n_, a->ns, a->name, X(v));
        return;
    }
    const qsizetype colon = n.indexOf(':');
    if (colon > 0) {
        // The prefix is looked up here and in the ancestors, so it should be declared, or the
        // element inserted below its declaration, before the attribute is set.
        if (xmlNsPtr ns = xmlSearchNs(n_->doc, n_, X(n.left(colon)))) {
            xmlNewNsProp(n_, ns, X(n.mid(colon + 1)), X(v));
            return;
        }
    }
    // With no such prefix in scope, the whole name, colon included, is stored as a plain one. It
    // is saved as given, and findAttr still finds it.
    xmlNewProp(n_, X(n), X(v));
}

void Node::removeAttribute(const QString& name)
{
    if (!n_ || n_->type != XML_ELEMENT_NODE) return;
    // A missing attribute is ignored. Namespace declarations cannot be removed this way, since
    // findAttr does not see them.
    if (xmlAttrPtr a = findAttr(n_, name.toUtf8())) xmlRemoveProp(a);
}

QByteArray Node::toXml() const
{
    check("toXml");
    QByteArray out;
    // A whole document goes through save, with its declaration and line ends; any other node is
    // written without either.
    if (n_->type == XML_DOCUMENT_NODE) return Document(d_).save();
    write(out, n_);
    return out;
}

// ---- Document ---------------------------------------------------------------

Document Document::create()
{
    auto d = std::make_shared<DocumentData>();
    d->doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!d->doc) throw EXmlDomError(QStringLiteral("Out of memory"));
    // A new document carries no declaration until one is loaded.
    xmlFree(const_cast<xmlChar*>(d->doc->version));
    d->doc->version = nullptr;
    return Document(d);
}

_xmlDoc* Document::raw() const { return d_ ? d_->doc : nullptr; }

bool Document::load(const QByteArray& data, QString* error)
{
    // A null Document gets its data here. Otherwise the existing data is refilled, so other
    // Document handles that share it see the new content as well.
    if (!d_) *this = create();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw EXmlDomError(QStringLiteral("Out of memory"));
    // The handler table belongs to this parser context, so the change affects this parse alone.
    ctxt->sax->entityDecl = refuseEntityDecl;
    ctxt->sax->unparsedEntityDecl = refuseUnparsedEntityDecl;
    StopInfo stop;
    // Lets refuse reach the local record; the context is freed before this function returns, so
    // the pointer does not outlive it.
    ctxt->_private = &stop;
    // No network access and no output to the error stream; the last error can still be read from
    // the context. Entity substitution is not requested, so unresolved references stay in the tree
    // for findEntityRef.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The libxml2 call takes the size as an int, so longer data is refused before the cast could
    // cut it.
    const bool tooLarge = data.size() > INT_MAX;
    xmlDocPtr doc =
        tooLarge ? nullptr
                 : xmlCtxtReadMemory(ctxt, data.constData(), static_cast<int>(data.size()), nullptr, nullptr, options);
    const bool ok = doc && ctxt->wellFormed && !stop.stopped;
    if (!ok) {
        if (error) {
            // The error belongs to the parser context and has to be read before that is freed. Its
            // int2 field holds the column.
            const xmlError* e = xmlCtxtGetLastError(ctxt);
            QString msg = (e && e->message) ? QString::fromUtf8(e->message).trimmed() : QString();
            int line = e ? e->line : 0;
            int col = e ? e->int2 : 0;
            if (stop.stopped) {
                msg = QStringLiteral("Entity declarations are not allowed");
                line = stop.line;
                col = stop.column;
            } else if (tooLarge) {
                msg = QStringLiteral("Document too large");
            }
            if (msg.isEmpty()) msg = QStringLiteral("Document is not well-formed");
            *error = QStringLiteral("%1 (line %2, column %3)").arg(msg).arg(line).arg(col);
        }
        if (doc) xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        // A failed load does not bring back the earlier content: the document is left empty.
        d_->resetEmpty();
        return false;
    }
    xmlFreeParserCtxt(ctxt);
    if (xmlNodePtr ref = findEntityRef(reinterpret_cast<xmlNodePtr>(doc))) {
        if (error)
            *error = QStringLiteral("Entity '%1' not defined (line %2, column 0)")
                         .arg(Q(ref->name))
                         .arg(xmlGetLineNo(ref->parent ? ref->parent : ref));
        xmlFreeDoc(doc);
        d_->resetEmpty();
        return false;
    }
    // The DTD node (an internal subset without entities) is not kept.
    // (Unlinking it clears doc->intSubset, so it is freed through its own pointer.)
    if (xmlDtdPtr dtd = doc->intSubset) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        xmlFreeDtd(dtd);
        doc->intSubset = nullptr;
    }
    // The blank text between elements is dropped: <a> <b/> </a> keeps only b. Text with any other
    // character keeps its surrounding white space.
    dropBlankText(reinterpret_cast<xmlNodePtr>(doc), false);
    // Frees the old tree and its loose nodes. It must run before the two assignments below, as it
    // resets both members.
    d_->clear();
    d_->doc = doc;
    d_->declaration = startsWithDeclaration(data);
    return true;
}

QByteArray Document::save() const
{
    QByteArray out;
    if (!d_) return out;
    // Both are needed: the flag says that the loaded text had a declaration, and the version is
    // what gets written into it.
    if (d_->declaration && d_->doc->version) {
        out += "<?xml version=\"";
        out += reinterpret_cast<const char*>(d_->doc->version);
        out += "\" encoding=\"";
        // The bytes are UTF-8; a declared name of that encoding is kept.
        const QByteArray declared =
            d_->doc->encoding ? QByteArray(reinterpret_cast<const char*>(d_->doc->encoding)) : QByteArray();
        // A declared "utf-8" keeps its spelling, while a document loaded as ISO-8859-1 is saved as
        // UTF-8, the form in which libxml2 holds all text.
        out += (declared.compare("utf-8", Qt::CaseInsensitive) == 0) ? declared : QByteArray("UTF-8");
        out += '"';
        // Other values mean that the declaration did not mention standalone, and nothing is
        // written.
        if (d_->doc->standalone == 1) out += " standalone=\"yes\"";
        else if (d_->doc->standalone == 0) out += " standalone=\"no\"";
        out += "?>\r\n";
    }
    for (xmlNodePtr c = d_->doc->children; c; c = c->next) {
        if (c->type == XML_DTD_NODE) continue;
        write(out, c);
        // Each top-level node ends with a CR LF; line ends inside it are written as the tree holds
        // them.
        out += "\r\n";
    }
    return out;
}

Node Document::asNode() const { return d_ ? Node(docNode(d_), d_) : Node(); }

Node Document::documentElement() const
{
    if (!d_) return Node();
    // The top-level element, passing over comments and processing instructions before it; a null
    // Node if there is none.
    xmlNodePtr r = xmlDocGetRootElement(d_->doc);
    return r ? Node(r, d_) : Node();
}

Node Document::createElement(const QString& name) const
{
    if (!d_) throw EXmlDomError(QStringLiteral("createElement on a null document"));
    const QByteArray n = name.toUtf8();
    // libxml2 answers 0 for a valid name.
    if (xmlValidateQName(X(n), 0) != 0)
        throw EXmlDomError(QStringLiteral("'%1' is not a valid element name").arg(name));
    // A prefixed name is stored whole, without a namespace record, and is written back the same
    // way.
    return adopt(xmlNewDocNode(d_->doc, nullptr, X(n), nullptr));
}

Node Document::createTextNode(const QString& text) const
{
    if (!d_) throw EXmlDomError(QStringLiteral("createTextNode on a null document"));
    // The text is taken literally: "&amp;" stays five characters here and is escaped again on
    // saving.
    return adopt(xmlNewDocText(d_->doc, X(text.toUtf8())));
}

Node Document::createCDATASection(const QString& text) const
{
    if (!d_) throw EXmlDomError(QStringLiteral("createCDATASection on a null document"));
    const QByteArray b = text.toUtf8();
    return adopt(xmlNewCDataBlock(d_->doc, X(b), static_cast<int>(b.size())));
}

Node Document::createComment(const QString& text) const
{
    if (!d_) throw EXmlDomError(QStringLiteral("createComment on a null document"));
    return adopt(xmlNewDocComment(d_->doc, X(text.toUtf8())));
}

// Replays a recorded byte sequence as a tree. S is followed by a zero-ended name, an attribute
// count and, for each attribute, a zero-ended name, a length and the value; E closes the current
// element; any other code is followed by a length and text. Counts and lengths are ints in native
// byte order and must match the data, as they are used as they stand.
Node Fragment::build(const Document& doc) const
{
    if (ops_.empty() || !doc.d_) return Node();
    xmlDocPtr d = doc.d_->doc;
    const char* p = ops_.data();
    const char* const end = p + ops_.size();
    auto size = [&p] {
        int n;
        // Copied out because an int in the byte sequence may lie at an unaligned address.
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        return n;
    };
    auto name = [&p] {
        // Points into ops_ without a copy; libxml2 makes its own when the node is created.
        const auto* n = reinterpret_cast<const xmlChar*>(p);
        p += std::strlen(p) + 1;
        return n;
    };
    xmlNodePtr top = nullptr;
    xmlNodePtr current = nullptr;
    while (p < end) {
        const char op = *p++;
        if (op == 'S') {
            if (!current && top) break; // one top element only
            xmlNodePtr e = xmlNewDocNode(d, nullptr, name(), nullptr);
            if (!e) throw EXmlDomError(QStringLiteral("Out of memory"));
            if (current) xmlAddChild(current, e);
            else doc.d_->loose.push_back(top = e);
            const int count = size();
            for (int i = 0; i < count; ++i) {
                const xmlChar* an = name();
                const int n = size();
                // The recorded value has a length but no closing zero, which xmlNewProp needs; the
                // string supplies it.
                const std::string v(p, static_cast<std::size_t>(n));
                p += n;
                xmlNewProp(e, an, reinterpret_cast<const xmlChar*>(v.c_str()));
            }
            current = e;
        } else if (op == 'E') {
            // Closing the top element leaves no current one, because it has no parent. After that,
            // text is skipped and another S ends the build.
            current = current ? current->parent : nullptr;
        } else {
            const int n = size();
            // xmlAddChild may merge this into a preceding text node and free the new one. That
            // does no harm here, since no handle to it exists yet.
            if (current) xmlAddChild(current, xmlNewDocTextLen(d, reinterpret_cast<const xmlChar*>(p), n));
            p += n;
        }
    }
    return top ? Node(top, doc.d_) : Node();
}

Node Document::adopt(_xmlNode* n) const
{
    if (!n) throw EXmlDomError(QStringLiteral("Out of memory"));
    // Each new node is listed as loose from the start, so it is freed with the document even if
    // the caller never inserts it.
    d_->loose.push_back(n);
    return Node(n, d_);
}

} // namespace kx::xml
