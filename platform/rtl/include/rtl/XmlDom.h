// A document object model on libxml2 for documents that are loaded, changed
// node by node and written back byte for byte as built (notes files, the
// translation repository).
//
// Loading never reaches outside the document: no network, no external DTD
// subset, and a document that declares any entity (general or parameter,
// internal or external) is refused.  Text nodes that hold only white space
// are dropped on load, except below an element with xml:space="preserve".
// Writing is our own serializer: text is written as it stands (a CR stays a
// CR), so line breaks built as CR LF text nodes come out as CR LF.
//
// Nodes are handles: they share the document, so a node keeps its document
// alive.  A node taken out of the tree (removed, or created and never
// inserted) lives until the document goes.  Adjacent text nodes are never
// merged.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct _xmlNode;
struct _xmlDoc;

namespace kx::xml {

// A DOM call that cannot be carried out (a node of another document, a
// node inserted below itself, a null node).
class RTL_EXPORT EXmlDomError : public Exception {
public:
    explicit EXmlDomError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EXmlDomError"); }
};

enum class NodeType {
    Null = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    Other = 99,
};

struct DocumentData;
class Document;
class Fragment;

class RTL_EXPORT Node {
public:
    Node() = default;
    bool isNull() const { return n_ == nullptr; }
    explicit operator bool() const { return n_ != nullptr; }
    friend bool operator==(const Node& a, const Node& b) { return a.n_ == b.n_; }

    NodeType type() const;
    bool isElement() const { return type() == NodeType::Element; }
    bool isText() const { return type() == NodeType::Text; }
    // Element: its qualified name; text "#text", CDATA "#cdata-section",
    // comment "#comment", document "#document", processing instruction its
    // target.
    QString nodeName() const;
    // Text, CDATA, comment, processing instruction: the content; elements
    // and documents: empty.
    QString nodeValue() const;
    void setNodeValue(const QString& value);

    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    bool hasChildNodes() const;
    int childCount() const;
    // The number of ancestors (the document counts; the document has 0).
    int depth() const;

    // Moves `child` (of the same document) to the end of this node's
    // children and answers it.
    Node appendChild(const Node& child);
    // Moves `child` before `ref` (a child of this node; null appends).
    Node insertBefore(const Node& child, const Node& ref);
    // Takes `child` out of this node's children and answers it.
    Node removeChild(const Node& child);
    // A copy in the same document, outside the tree: with `deep` the whole
    // subtree, otherwise the node with its attributes.
    Node cloneNode(bool deep) const;
    // A copy made in another document, outside its tree.
    Node cloneInto(const Document& target, bool deep) const;

    Document ownerDocument() const;

    // Attributes of an element, by qualified name ("xml:lang" included).
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    bool hasAttribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);

    // The serialized form of the node and its subtree.
    QByteArray toXml() const;

    _xmlNode* raw() const { return n_; }

private:
    friend class Document;
    friend class Fragment;
    friend struct DocumentData;
    Node(_xmlNode* n, std::shared_ptr<DocumentData> d) : n_(n), d_(std::move(d)) {}
    void check(const char* what) const;
    _xmlNode* n_ = nullptr;
    std::shared_ptr<DocumentData> d_;
};

class RTL_EXPORT Document {
public:
    // A new empty document (version "1.0", no declaration encoding).
    static Document create();
    Document() = default;
    bool isNull() const { return d_ == nullptr; }

    // Replaces the content with the parsed text.  False on text that is not
    // well-formed or that declares entities, with *error as
    // "message (line L, column C)"; the document is then empty.
    bool load(const QByteArray& data, QString* error = nullptr);
    bool loadXML(const QString& text, QString* error = nullptr) { return load(text.toUtf8(), error); }
    // The XML declaration (when the document has a version), CR LF, and each
    // top-level node followed by CR LF; UTF-8.
    QByteArray save() const;

    Node asNode() const;
    Node documentElement() const;
    Node createElement(const QString& name) const;
    Node createTextNode(const QString& text) const;
    Node createCDATASection(const QString& text) const;
    Node createComment(const QString& text) const;

    friend bool operator==(const Document& a, const Document& b) { return a.d_ == b.d_; }
    _xmlDoc* raw() const;

private:
    friend class Node;
    friend class Fragment;
    explicit Document(std::shared_ptr<DocumentData> d) : d_(std::move(d)) {}
    Node adopt(_xmlNode* n) const;
    std::shared_ptr<DocumentData> d_;
};

} // namespace kx::xml
