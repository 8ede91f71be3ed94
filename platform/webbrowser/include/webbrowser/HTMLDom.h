// The browser control's own mutable document tree: nodes, elements with
// ordered attributes, the document, and the change records every mutation
// leaves for the undo units.  No routine here recurses over the depth of
// the tree (walks, copies and destruction use explicit stacks).
#pragma once

#include "webbrowser/Export.h"
#include "webbrowser/HResult.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class THTMLDocument;
class THTMLElement;
class THTMLNode;
WEBBROWSER_EXPORT void releaseChildren(std::vector<std::shared_ptr<THTMLNode>>&& children);

enum THTMLNodeType {
    ntElement = 1,
    ntText = 3,
    ntComment = 8,
    ntDocument = 9,
    ntDocType = 10,
    // Server script kept whole: "<% ... %>", "<%@ ... %>", "<%-- ... --%>".
    ntServerScript = 100,
};

// The two forms the control writes markup in.
enum THTMLDialect {
    hdLegacy, // the legacy editor's form (the default)
    hdHTML5,
};

class WEBBROWSER_EXPORT THTMLNode : public std::enable_shared_from_this<THTMLNode> {
public:
    using Ptr = std::shared_ptr<THTMLNode>;
    virtual ~THTMLNode();
    THTMLNode(const THTMLNode&) = delete;
    THTMLNode& operator=(const THTMLNode&) = delete;

    THTMLNodeType nodeType() const { return type_; }
    bool isElement() const { return type_ == ntElement; }
    THTMLNode* parentNode() const { return parent_; }
    // The parent when it is an element (not the document).
    THTMLElement* parentElement() const;
    // Null once the document is gone.
    std::shared_ptr<THTMLDocument> ownerDocument() const { return doc_.lock(); }
    const std::vector<Ptr>& childNodes() const { return children_; }
    THTMLNode* firstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    THTMLNode* lastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    // Position among the parent's children, -1 without a parent.
    int indexInParent() const;
    THTMLNode* nextSibling() const;
    THTMLNode* previousSibling() const;
    Ptr self() { return shared_from_this(); }

    // Text of a text node, a comment, server script or a document type.
    const QString& nodeValue() const { return data_; }
    void setNodeValue(const QString& value);

    // True when other is this node or lies below it.
    bool contains(const THTMLNode* other) const;
    // Depth below the root of its tree (0 for a root).
    int depth() const;
    // The root of the tree this node is in (itself when detached).
    THTMLNode* root() const;

    // Child operations; every one is recorded in the owner document.
    // Refused with E_INVALIDARG: a node of another document, a node that
    // contains this one, a position outside the children.
    HRESULT insertChild(int index, const Ptr& child);
    HRESULT appendChild(const Ptr& child) { return insertChild(int(children_.size()), child); }
    HRESULT insertBefore(const Ptr& child, THTMLNode* before);
    // Moves source's children [from, to) here to index in one step (a long
    // run costs no more per node than a short one), recorded as each node's
    // removal and then each one's insertion.  Refused with E_INVALIDARG as
    // insertChild refuses, and for source being this node.
    HRESULT moveChildrenFrom(THTMLNode* source, int from, int to, int index);
    // Takes the child out; it lives on while someone holds it.
    Ptr removeChild(THTMLNode* child);
    // removeNode: deep takes the node with its subtree, otherwise only the
    // node (its children take its place).
    HRESULT removeNode(bool deep);
    // Copies the node (and with deep, its subtree) into the same document.
    Ptr cloneNode(bool deep) const;

    // Pre-order walk below (and with includeSelf, including) this node;
    // the visitor answers false to stop.
    void walk(const std::function<bool(THTMLNode*)>& visit, bool includeSelf = false) const;

protected:
    THTMLNode(THTMLNodeType type, const std::shared_ptr<THTMLDocument>& doc);
    virtual Ptr shallowCopy() const;

private:
    friend class THTMLDocument;
    friend class THTMLElement;
    friend class THTMLParser;
    friend struct THTMLChange;
    friend void releaseChildren(std::vector<Ptr>&& children);
    THTMLNodeType type_;
    THTMLNode* parent_ = nullptr;
    std::weak_ptr<THTMLDocument> doc_;
    std::vector<Ptr> children_;
    QString data_;
    mutable int indexHint_ = 0; // where indexInParent last found the node
};

struct THTMLAttribute {
    QString name;
    QString value;
};

class THTMLStyle;
class THTMLParser;

class WEBBROWSER_EXPORT THTMLElement : public THTMLNode {
public:
    using Ptr = std::shared_ptr<THTMLElement>;
    ~THTMLElement() override;

    // "DIV" for an HTML element; a prefixed element's name as written
    // ("Label" of "asp:Label").
    QString tagName() const;
    // "HTML" for an unprefixed element, else the prefix as written.
    QString scopeName() const { return prefix_.isEmpty() ? QStringLiteral("HTML") : prefix_; }
    // Lower-case local name of an HTML element; as written when prefixed.
    const QString& localName() const { return local_; }
    const QString& prefix() const { return prefix_; }
    // "prefix:Name" or the lower-case name.
    QString qualifiedName() const { return prefix_.isEmpty() ? local_ : prefix_ + QLatin1Char(':') + local_; }
    bool isTag(const char* lowerName) const { return prefix_.isEmpty() && local_ == QLatin1String(lowerName); }
    // The markup closed the element with "/>" (kept for prefixed and
    // kest_ elements, which are written back self-closed while childless).
    bool selfClosing() const { return selfClosing_; }
    void setSelfClosing(bool on) { selfClosing_ = on; }

    // Attributes in their order.  Names are matched without case.
    const std::vector<THTMLAttribute>& attributes() const { return attrs_; }
    bool hasAttribute(const QString& name) const { return findAttribute(name) >= 0; }
    // flags 0: the interpreted value (a Boolean for a Boolean attribute,
    // a number for a numeric facet, otherwise the text); 1: the runtime
    // style's expando of that name; 2: the text as written.  Null when absent.
    QVariant getAttribute(const QString& name, int flags = 0) const;
    // flags 1 sets a runtime-style expando, which never reaches the markup.
    // A Boolean attribute takes false or an empty string as false (it goes).
    void setAttribute(const QString& name, const QVariant& value, int flags = 0);
    // Answers whether anything was removed.
    bool removeAttribute(const QString& name, int flags = 0);
    QString className() const { return attributeText(QStringLiteral("class")); }
    void setClassName(const QString& value) { setAttribute(QStringLiteral("class"), value); }
    QString id() const { return attributeText(QStringLiteral("id")); }
    // The text direction: "ltr", "rtl" or empty (any case); any other value
    // is refused with E_INVALIDARG and the attribute keeps its value.
    QString dir() const { return attributeText(QStringLiteral("dir")); }
    HRESULT setDir(const QString& value);
    QString attributeText(const QString& name) const;
    int findAttribute(const QString& name) const;

    // Inline style (the "style" attribute, parsed and written on demand).
    THTMLStyle style();
    // Runtime style: expandos and values that never reach the markup.
    QHash<QString, QVariant>& runtimeStyle() { return runtime_; }

    // Serialization in the document's dialect (the legacy form without
    // a document).
    QString outerHTML() const;
    QString innerHTML() const;
    QString innerText() const;
    HRESULT setOuterHTML(const QString& html);
    HRESULT setInnerHTML(const QString& html);
    void setInnerText(const QString& text);

    // Element children, in order.
    std::vector<THTMLElement*> children() const;
    // Every element below, in document order.
    std::vector<THTMLElement*> all() const;
    // Elements below with the tag name (without case; "*" for all).
    std::vector<THTMLElement*> getElementsByTagName(const QString& name) const;
    // Position of the element in its document's all collection, -1 outside.
    int sourceIndex() const;
    // False for void elements (img, br, input, ...) and comments.
    bool canHaveChildren() const;
    // In edit mode every element of the body is editable; in user mode
    // only those below a contentEditable="true".
    bool isContentEditable() const;

    // Element kinds (by HTML tag name; a prefixed element is none of them).
    bool isTable() const { return isTag("table"); }
    bool isTableRow() const { return isTag("tr"); }
    bool isTableCell() const { return isTag("td") || isTag("th"); }
    bool isTableSection() const { return isTag("thead") || isTag("tbody") || isTag("tfoot"); }
    bool isTableCaption() const { return isTag("caption"); }
    bool isTableCol() const { return isTag("col") || isTag("colgroup"); }
    bool isInput() const { return isTag("input"); }
    bool isImg() const { return isTag("img"); }
    bool isTextArea() const { return isTag("textarea"); }
    bool isButton() const { return isTag("button"); }
    bool isHtml() const { return isTag("html"); }
    bool isBody() const { return isTag("body"); }
    bool isFrameSet() const { return isTag("frameset"); }

    // Tables (on a table element): rows of the head, the bodies and the
    // foot in that order; index -1 means the end.  Out-of-range indexes
    // are refused with E_INVALIDARG (and a null element).
    std::vector<THTMLElement*> rows() const;
    std::vector<THTMLElement*> tBodies() const;
    THTMLElement* tHead() const { return childTag("thead"); }
    THTMLElement* tFoot() const { return childTag("tfoot"); }
    THTMLElement* caption() const { return childTag("caption"); }
    THTMLElement* insertRow(int index, HRESULT* result = nullptr);
    HRESULT deleteRow(int index);
    THTMLElement* createTHead();
    THTMLElement* createTFoot();
    THTMLElement* createCaption();
    // Rows (on a row element): its cells.
    std::vector<THTMLElement*> cells() const;
    THTMLElement* insertCell(int index, HRESULT* result = nullptr);
    HRESULT deleteCell(int index);
    // Position of the row among its table's rows, -1 outside one.
    int rowIndex() const;
    // Cells: position among the row's cells, -1 outside a row.
    int cellIndex() const;
    // Inputs: the type (lower case, "text" when absent), checked, readOnly,
    // and maxLength (2147483647 when there is no limit).
    QString type() const;
    bool checked() const { return hasAttribute(QStringLiteral("checked")); }
    void setChecked(bool v) { setAttribute(QStringLiteral("checked"), v); }
    bool readOnly() const { return hasAttribute(QStringLiteral("readonly")); }
    void setReadOnly(bool v) { setAttribute(QStringLiteral("readonly"), v); }
    int maxLength() const;
    void setMaxLength(int v);
    QString value() const { return attributeText(QStringLiteral("value")); }
    void setValue(const QString& v) { setAttribute(QStringLiteral("value"), v); }

    // Comment elements (tag id 25) are the comments of the document: the
    // control answers a comment node through this class with tag "!".
    bool isCommentElement() const { return local_ == QLatin1String("!"); }

protected:
    Ptr shallowCopyElement() const;
    THTMLNode::Ptr shallowCopy() const override;

private:
    friend class THTMLDocument;
    friend class THTMLStyle;
    friend class THTMLParser;
    friend struct THTMLChange;
    THTMLElement(const std::shared_ptr<THTMLDocument>& doc, QString local, QString prefix);
    THTMLElement* childTag(const char* lowerName) const;
    THTMLElement* insertNew(const char* lowerName, THTMLNode* before);
    void putAttribute(int index, const QString& name, const QString* value);
    QString local_;
    QString prefix_;
    bool selfClosing_ = false;
    std::vector<THTMLAttribute> attrs_;
    QHash<QString, QVariant> runtime_;
};

// One mutation of a document, as the undo units keep it.  Applying the
// change's inverse undoes it; both are O(1) in depth.
struct WEBBROWSER_EXPORT THTMLChange {
    enum Kind { Insert, Remove, Attribute, Value };
    // Undoes changes[end - 1], and with it the changes before it (not below
    // floor) that make one run with it (nodes inserted side by side, or
    // taken one after another from one place), in one step; the index of
    // the first change undone.
    static std::size_t undoRun(const std::vector<THTMLChange>& changes, std::size_t end, std::size_t floor = 0);
    THTMLChange(Kind k, THTMLNode::Ptr n, THTMLNode::Ptr p = nullptr, int i = 0)
        : kind(k), node(std::move(n)), parent(std::move(p)), index(i)
    {}
    Kind kind;
    THTMLNode::Ptr node;                 // the node inserted, removed or changed
    THTMLNode::Ptr parent;               // Insert and Remove: the parent
    int index = 0;                       // Insert and Remove: position; Attribute: slot
    QString name;                        // Attribute: its name
    bool hadOld = false, hasNew = false; // Attribute: presence before and after
    QString oldValue, newValue;          // Attribute and Value
    void undo() const;
    void redo() const;

private:
    void applyInverse() const;
};

// A position in a document's tree: between two children of an element
// (or of the document), or inside a text node at a character offset.  The
// document keeps its positions in step with every change: content inserted
// at a position goes after it with left gravity, before it with right
// gravity; a position inside removed content moves to where that content was.
class WEBBROWSER_EXPORT THTMLPosition {
public:
    virtual ~THTMLPosition();
    THTMLNode::Ptr Container;
    int Offset = 0;
    bool RightGravity = false;
};

// The document: the root of the tree, its dialect and the change journal.
class WEBBROWSER_EXPORT THTMLDocument : public THTMLNode {
public:
    using Ptr = std::shared_ptr<THTMLDocument>;
    static Ptr create();
    ~THTMLDocument() override;

    Ptr selfDocument() { return std::static_pointer_cast<THTMLDocument>(shared_from_this()); }

    THTMLElement::Ptr createElement(const QString& qualifiedName);
    THTMLNode::Ptr createTextNode(const QString& text);
    THTMLNode::Ptr createComment(const QString& text);
    THTMLNode::Ptr createServerScript(const QString& text);
    THTMLNode::Ptr createDocType(const QString& text);

    // The html element (first element child), the body or frameset, the head.
    THTMLElement* documentElement() const;
    THTMLElement* body() const;
    THTMLElement* head() const;
    std::vector<THTMLElement*> all() const;
    std::vector<THTMLElement*> getElementsByTagName(const QString& name) const;
    // The first of getElementsByTagName(name), or null: the walk stops there.
    THTMLElement* firstElementByTagName(const QString& name) const;
    // Each element in document order until Visit answers false.
    void forEachElement(const std::function<bool(THTMLElement*)>& Visit) const;
    QString title() const;

    THTMLDialect dialect() const { return dialect_; }
    void setDialect(THTMLDialect d) { dialect_ = d; }
    // The length of the document element's last markup, the room a writer
    // takes at once for the next (a page's markup is written again and
    // again at much the same length).
    qsizetype markupLengthHint() const { return markupLengthHint_; }
    void setMarkupLengthHint(qsizetype n) const { markupLengthHint_ = n; }
    // Edit mode: every element of the body is content-editable.
    bool designMode() const { return designMode_; }
    void setDesignMode(bool on) { designMode_ = on; }

    // Replaces the whole tree by the parse of text; on failure the
    // document is left as it was and the error says why.
    HRESULT loadHTML(const QString& text, QString* error = nullptr);
    // The bytes of a stream: UTF-16 (either order) or UTF-8 after their
    // byte-order mark, UTF-8 without one.  Bytes that are not text in that
    // encoding are refused with E_NO_UNICODE_TRANSLATION.
    static HRESULT decodeStream(const QByteArray& bytes, QString& text, QString* error = nullptr);
    HRESULT loadFromBytes(const QByteArray& bytes, QString* error = nullptr);
    // Parses markup into a list of nodes of this document, as children of
    // an element with contextTag (the fragment algorithm).
    HRESULT parseFragment(const QString& text, const QString& contextTag, std::vector<THTMLNode::Ptr>& nodes,
                          QString* error = nullptr);

    // The change journal: every mutation of a node of this document is
    // given to the recorder while one is set (the undo manager's).
    using Recorder = std::function<void(THTMLChange&&)>;
    void setRecorder(Recorder r) { recorder_ = std::move(r); }
    bool recording() const { return bool(recorder_) && !replaying_; }
    void record(THTMLChange&& change);
    // Runs f with recording suspended (undo and redo themselves).
    void replay(const std::function<void()>& f);
    // Counts every change (recorded or not): the control's Modified flag
    // compares it with the count at the last clean point.
    quint64 changeCount() const { return changes_; }
    // Called after each change.
    std::function<void()> onChanged;

    // Splits a text node at offset; the new node holds the rest and the
    // positions past offset move into it.  Null when nothing needs splitting.
    THTMLNode::Ptr splitText(THTMLNode* text, int offset);
    // A free element holding the nodes, built without change records.
    THTMLElement::Ptr createFragment(std::vector<THTMLNode::Ptr>&& nodes);

    // Positions kept in step with the changes (held weakly).
    void trackPosition(const std::shared_ptr<THTMLPosition>& p) { positions_.push_back(p); }
    // Moves the tracked positions for a change applied (forward or, with
    // inverse, taken back).
    void adjustPositions(const THTMLChange& c, bool inverse);

private:
    THTMLDocument();
    THTMLNode::Ptr createLeaf(THTMLNodeType type, const QString& text);
    THTMLDialect dialect_ = hdLegacy;
    mutable qsizetype markupLengthHint_ = 0;
    bool designMode_ = false;
    bool replaying_ = false;
    quint64 changes_ = 0;
    Recorder recorder_;
    std::vector<std::weak_ptr<THTMLPosition>> positions_;
};

// Tears a tree down without recursing over its depth: children whose last
// holder is the tree are taken apart on an explicit stack.
WEBBROWSER_EXPORT void releaseChildren(std::vector<THTMLNode::Ptr>&& children);

// The inline style that THTMLElement::style answers.
#include "webbrowser/HTMLStyle.h"
