// The control's deterministic box model (the library's README.md, "The
// browser control"): a fixed character cell and line height, blocks
// stacked, inline content in line boxes, cells side by side, absolute
// elements at their style coordinates.  It gives the geometry the editing
// interfaces answer (bounding rectangles, offset, client and scroll values,
// hit tests) the same on every machine.
#pragma once

#include "webbrowser/HTMLDom.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QSet>

class WEBBROWSER_EXPORT THTMLLayout {
public:
    static constexpr int kCharWidth = 8;
    static constexpr int kLineHeight = 20;
    static constexpr int kBodyMargin = 8;

    // Lays the document out in a viewport of the width and height.
    THTMLLayout(const THTMLDocument& doc, int viewportWidth, int viewportHeight);

    // The node's box in page coordinates; empty for what is not shown.
    QRect rectOf(const THTMLNode* n) const { return rects_.value(n); }
    bool isShown(const THTMLNode* n) const { return rects_.contains(n); }
    // The box relative to the view (less the body's scroll).
    QRect boundingClientRect(const THTMLNode* n, QPoint scroll) const { return rectOf(n).translated(-scroll); }
    // The nearest positioned ancestor, table cell or table, else the body.
    THTMLElement* offsetParent(const THTMLElement* e) const;
    QRect offsetRect(const THTMLElement* e) const;
    // No borders or padding are modelled: the client box is the box.
    QSize clientSize(const THTMLElement* e) const { return rectOf(e).size(); }
    // The extent of the element and everything shown inside it.
    QSize scrollSize(const THTMLElement* e) const;
    // The element a point of the page hits: among the boxes that hold it,
    // the highest z-index, then the last in document order.
    THTMLElement* elementFromPoint(QPoint page) const;
    // The text node and character offset at a point of the page inside
    // within (null when no text is there; with afterEndOfLine, a point past
    // the end of a line gives that line's end).
    THTMLNode* textAtPoint(QPoint page, const THTMLElement* within, bool afterEndOfLine, int& offset) const;
    // Where a character offset of a text node stands on the page (the caret).
    QRect caretRect(const THTMLNode* text, int offset) const;
    int contentHeight() const { return contentHeight_; }

    // An element has layout when it is positioned, has a width or height
    // in its style, is displayed as an inline block, or is one of html,
    // body, table, tr, td, th, img, input, textarea, button, select, hr,
    // iframe, frameset and marquee.
    static bool hasLayout(const THTMLElement* e);
    static bool isPositioned(const THTMLElement* e);
    static bool isHidden(const THTMLElement* e);

private:
    const THTMLDocument& doc_;
    QHash<const THTMLNode*, QRect> rects_;
    QHash<const THTMLNode*, int> z_;
    QSet<const THTMLNode*> leadDropped_; // text whose leading blanks fell at a line start
    int contentHeight_ = 0;
};
