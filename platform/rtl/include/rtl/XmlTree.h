// A light, read-mostly element tree for documents that are read once and
// walked many times (the XML-schema model, WSDL documents).  It is built in
// one pass over the text: elements with their names, attributes and the
// namespace declarations they make, and the text below them.  Without
// namespace processing, names stay as written (the local name is the whole
// name) and declarations stay attributes.  Comments, processing instructions and text that is only white space
// are left out; entity references of the internal DTD subset are expanded.
//
// The tree keeps its nodes in flat arrays and shares equal names and values,
// so building and freeing it costs a fraction of a Qt DOM document.
//
// Elements are plain handles (the tree and a position): they stay valid as
// long as the tree does and never keep it alive.
#pragma once

#include "rtl/Export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace kx::xtree {

class Tree;

class RTL_EXPORT Element {
public:
    Element() = default;
    Element(Tree* tree, int index) : t_(tree), i_(index) {}
    bool isNull() const { return t_ == nullptr; }
    explicit operator bool() const { return t_ != nullptr; }
    friend bool operator==(const Element& a, const Element& b) { return a.t_ == b.t_ && a.i_ == b.i_; }

    // The name as written ("xs:element"), its local part (also the tag name,
    // as Qt's document model answers with namespace processing) and prefix,
    // and the namespace bound to the prefix.
    QString nodeName() const;
    QString tagName() const { return localName(); }
    QString localName() const;
    QString prefix() const;
    QString namespaceURI() const;

    // Attributes by local name (the first that has it), or by namespace and
    // local name.  Namespace declarations are not attributes.
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    bool hasAttributeNS(const QString& ns, const QString& localName) const;
    QString attributeNS(const QString& ns, const QString& localName, const QString& defaultValue = QString()) const;
    // Sets an attribute without a namespace (replacing one of that name).
    void setAttribute(const QString& name, const QString& value) const;
    // Every attribute as (qualified name, value), in document order.
    QList<QPair<QString, QString>> attributes() const;

    // The namespace declarations the element makes, as (prefix, namespace)
    // with "" for the default namespace, and one added after loading.
    QList<QPair<QString, QString>> namespaceDeclarations() const;
    void addNamespaceDeclaration(const QString& prefix, const QString& ns) const;

    // The document element of the element's tree.
    Element rootElement() const;
    Element parentElement() const;
    Element firstChildElement() const;
    Element nextSiblingElement() const;
    // The text of every text and CDATA piece below the element, in order.
    QString text() const;
    // Where the start tag ended in the text (1-based line, column after it).
    int lineNumber() const;
    int columnNumber() const;

    // The element and everything below it as XML text (UTF-8, no
    // declaration), with `extraAttributes` (qualified name, value) added to
    // its start tag after its own.
    QByteArray toXml(const QList<QPair<QString, QString>>& extraAttributes = {}) const;

    Tree* tree() const { return t_; }
    int index() const { return i_; }

private:
    // The first attribute of that local name (and namespace unless
    // `anyNamespace`); -1 when none.
    int attributeIndex(const QString& ns, const QString& localName, bool anyNamespace) const;

    Tree* t_ = nullptr;
    int i_ = -1;
};

class RTL_EXPORT Tree {
public:
    Tree();
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Builds the tree of `data`.  Null with *error as "message (line L,
    // column C)" when the text is not well-formed (namespaces included) or
    // elements are nested deeper than `maxDepth`; *tooDeep then tells which.
    static std::unique_ptr<Tree> parse(const QByteArray& data, int maxDepth, QString* error, bool* tooDeep = nullptr,
                                       bool namespaceProcessing = true);

    Element documentElement();
    // The XML declaration's encoding and version (empty when not declared).
    QString documentEncoding() const;
    QString documentVersion() const;
    int elementCount() const;

    // The arrays behind the tree, known only to the library's sources.
    struct Data;

private:
    friend class Element;
    friend struct TreeInternals; // the two ways of reading (XmlTreeData.h)
    std::unique_ptr<Data> d_;
};

} // namespace kx::xtree
