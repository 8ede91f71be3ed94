// The markup parser behind THTMLDocument::loadHTML and parseFragment.
#pragma once

#include "webbrowser/HTMLDom.h"

#include <QStringList>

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

    // Tree hand-over without change records.
    static void attach(THTMLNode* parent, const THTMLNode::Ptr& n)
    {
        n->parent_ = parent;
        parent->children_.push_back(n);
    }
    // The tree builder has dropped repeated names already.
    static void addAttribute(THTMLElement* e, const QString& name, const QString& value)
    {
        e->attrs_.push_back({name, value});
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
