// The selection of the browser control: none, a text range or a control
// range; the ranges themselves; the caret and display pointers.
#pragma once

#include "webbrowser/MarkupServices.h"

#include <QPoint>

#include <memory>
#include <unordered_set>
#include <vector>

class TWebBrowserEx;

enum TSelectionType { stNone = 0, stText = 1, stControl = 2 };

// Element type codes of the current element: the caret (2), a text
// selection (3) or a control selection (4); 0 with nothing current.
enum TCurrentElementType { cetNone = 0, cetCaret = 2, cetText = 3, cetControl = 4 };

class WEBBROWSER_EXPORT TTextRange {
public:
    using Ptr = std::shared_ptr<TTextRange>;
    TTextRange(TWebBrowserEx* browser, const TMarkupPointer::Ptr& start, const TMarkupPointer::Ptr& finish)
        : browser_(browser), Start(start), Finish(finish)
    {}
    HRESULT moveToElementText(THTMLElement* e);
    void collapse(bool toStart = true);
    // Makes this range the browser's selection.
    void select();
    bool isEmpty() const;
    // The text of the range as a reader sees it.
    QString text() const;
    QString htmlText() const;
    // Takes what the range holds out of the document.
    HRESULT deleteContents();
    // The range's commands: "Delete" (without regard to case) takes its
    // content out; others are not supported.
    HRESULT execCommand(const QString& command);
    // The element that holds the whole range.
    THTMLElement* parentElement() const;

    TWebBrowserEx* browser_;
    TMarkupPointer::Ptr Start, Finish;
};

class WEBBROWSER_EXPORT TControlRange {
public:
    using Ptr = std::shared_ptr<TControlRange>;
    explicit TControlRange(TWebBrowserEx* browser) : browser_(browser) {}
    // E_INVALIDARG for an element of another document or outside the body.
    HRESULT add(THTMLElement* e);
    THTMLElement* item(int i) const;
    int length() const { return int(items_.size()); }
    void select();
    THTMLElement* commonParentElement() const;

private:
    TWebBrowserEx* browser_;
    std::vector<THTMLNode::Ptr> items_;
    std::unordered_set<const THTMLNode*> index_;
};

// The selection's text range, made safely: null without a body; during a
// control selection a collapsed range before its first control.
WEBBROWSER_EXPORT TTextRange::Ptr SafeCreateRange(TWebBrowserEx* browser);

enum TDisplayGravity { DISPLAY_GRAVITY_PreviousLine = 1, DISPLAY_GRAVITY_NextLine = 2 };
enum TCoordSystem {
    COORD_SYSTEM_GLOBAL = 0,
    COORD_SYSTEM_PARENT = 1,
    COORD_SYSTEM_CONTAINER = 2,
    COORD_SYSTEM_CONTENT = 3
};
enum THitTestOption { HT_OPT_AllowAfterEOL = 0x1 };

// A position as the display sees it: a markup position, placed from a point.
class WEBBROWSER_EXPORT TDisplayPointer {
public:
    using Ptr = std::shared_ptr<TDisplayPointer>;
    TDisplayPointer(TWebBrowserEx* browser, TMarkupPointer::Ptr at) : browser_(browser), At(std::move(at)) {}
    TDisplayGravity Gravity = DISPLAY_GRAVITY_PreviousLine;
    void SetDisplayGravity(TDisplayGravity g) { Gravity = g; }
    // A point in the coordinates of the system (content: relative to the
    // element's content box); fails when no text is there (unless
    // HT_OPT_AllowAfterEOL lets a point past a line's end take its end).
    HRESULT MoveToPoint(QPoint point, TCoordSystem system, THTMLElement* element, unsigned options);
    HRESULT MoveToMarkupPointer(const TMarkupPointer* p);
    HRESULT PositionMarkupPointer(TMarkupPointer* p) const;

    TWebBrowserEx* browser_;
    TMarkupPointer::Ptr At;
};
