// The markup parser behind THTMLDocument::loadHTML and parseFragment.
#pragma once

#include "webbrowser/HTMLDom.h"

#include <QStringList>

#include <memory>
#include <vector>

// What the scan before the tree builder found.
struct THTMLPrescan {
    // Text the markup reads with in place of [At, Resume) of the markup.
    struct TSplice {
        qsizetype At;
        qsizetype Resume;
        QString With;
    };
    HRESULT code = kx::web::S_OK;
    QString error;
    // The markup as the tree builder reads it is the markup with these
    // (in order): every server script replaced by a marked comment, a
    // marked comment before each form's end tag.
    std::vector<TSplice> splices;
    QString marker;      // the marker (a text the markup does not hold)
    QStringList scripts; // the server scripts, by number
    int maxDepth = 0;    // nesting the scan counted
};

class THTMLParser {
    // The allocator the parser's nodes are made with: the standard one,
    // with the parser's right to the nodes' constructors.
    template <class T>
    struct TNodeAllocator {
        using value_type = T;
        TNodeAllocator() = default;
        template <class U>
        TNodeAllocator(const TNodeAllocator<U>&)
        {}
        T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
        void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
        template <class U, class... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
        template <class U>
        void destroy(U* p)
        {
            p->~U();
        }
        template <class U>
        bool operator==(const TNodeAllocator<U>&) const
        {
            return true;
        }
    };

public:
    // Deeper nesting is refused before the tree builder sees it.
    static constexpr int kMaxDepth = 4096;
    static THTMLPrescan prescan(const QString& text);
    // The markup with the scan's splices, in UTF-8, made in one pass.
    static QByteArray utf8Of(const QString& text, const THTMLPrescan& scan);
    // With fragmentContext, the nodes of a fragment parsed as the content
    // of that element; otherwise the top-level nodes of a document.
    static HRESULT parse(THTMLDocument& doc, const QString& text, const QString* fragmentContext,
                         std::vector<THTMLNode::Ptr>& nodes, QString* error);

    // Nodes of doc made in one block each (the node with its count of
    // holders), as the parser hands its tree over.
    static THTMLElement::Ptr newElement(const std::shared_ptr<THTMLDocument>& doc, const QString& local,
                                        const QString& prefix)
    {
        return std::allocate_shared<THTMLElement>(TNodeAllocator<THTMLElement>(), doc, local, prefix);
    }
    static THTMLNode::Ptr newLeaf(const std::shared_ptr<THTMLDocument>& doc, THTMLNodeType type, QString text)
    {
        THTMLNode::Ptr n = std::allocate_shared<THTMLNode>(TNodeAllocator<THTMLNode>(), type, doc);
        n->data_ = std::move(text);
        return n;
    }

    // Tree hand-over without change records.
    static void attach(THTMLNode* parent, const THTMLNode::Ptr& n)
    {
        n->parent_ = parent;
        parent->children_.push_back(n);
    }
    static void attach(THTMLNode* parent, THTMLNode::Ptr&& n)
    {
        n->parent_ = parent;
        parent->children_.push_back(std::move(n));
    }
    static void reserveChildren(THTMLNode* n, std::size_t count) { n->children_.reserve(count); }
    // The tree builder has dropped repeated names already.
    static void addAttribute(THTMLElement* e, const QString& name, const QString& value)
    {
        e->attrs_.push_back({name, value});
    }
    static void addAttribute(THTMLElement* e, QString&& name, QString&& value)
    {
        e->attrs_.push_back({std::move(name), std::move(value)});
    }
    static void reserveAttributes(THTMLElement* e, std::size_t n) { e->attrs_.reserve(n); }
    // Foreign (SVG) names keep their case.
    static void setLocalName(THTMLElement* e, const QString& local) { e->local_ = local; }
    static std::vector<THTMLNode::Ptr> takeChildren(THTMLNode* n)
    {
        std::vector<THTMLNode::Ptr> r = std::move(n->children_);
        n->children_.clear();
        for (auto& c : r) c->parent_ = nullptr;
        return r;
    }
};
