// The designer's small helpers about pages, files and edit buffers.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorIntf.h"

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TMLSymbolManager;
class TControlRange;
class THTMLDocument;
class THTMLElement;
class THTMLLayout;
class TMarkupPointer;
class TWebBrowserEx;

// The designer frame's policy, handed in by the callers: the drop-container
// test (SupportsGridLayout tells whether it takes absolute children), the
// absolute-position test and the grid snapping of a coordinate.
using TIsDropContainerFunc = std::function<bool(THTMLElement* Element, bool& SupportsGridLayout)>;
using TElementSupportsAbsolutePositionFunc = std::function<bool(THTMLElement* Element)>;
using TSnapFunc = std::function<int(int Value)>;

// ---- element tests (tag names without case) ----
WEBPAGEDESIGNER_EXPORT bool EqualElements(const THTMLElement* A, const THTMLElement* B);
WEBPAGEDESIGNER_EXPORT bool IsBody(const THTMLElement* E);
WEBPAGEDESIGNER_EXPORT bool IsDiv(const THTMLElement* E);
WEBPAGEDESIGNER_EXPORT bool HasLayout(const THTMLElement* E);
// Has layout, and its parent is no table, table section or row.
WEBPAGEDESIGNER_EXPORT bool IsSelectableControl(const THTMLElement* E);
// TD, TH, and a DIV with layout; only the DIV takes absolute children.
WEBPAGEDESIGNER_EXPORT bool IsHtmlDropContainer(THTMLElement* E, bool& SupportsGridLayout);
WEBPAGEDESIGNER_EXPORT bool IsHtmlDropContainerSupportingGridLayout(const THTMLElement* E);
WEBPAGEDESIGNER_EXPORT bool IsAbsoluteElement(THTMLElement* E);
// A FORM that is not absolutely positioned: the page's server form.
WEBPAGEDESIGNER_EXPORT bool IsMainForm(THTMLElement* E);
WEBPAGEDESIGNER_EXPORT THTMLElement* FindMainForm(TWebBrowserEx* WebBrowserEx);
WEBPAGEDESIGNER_EXPORT bool HasGridPositioning(const THTMLElement* E);
// The nearest ancestor that is the body (which takes absolute children) or
// that the callback takes as a drop container; null outside a body.
WEBPAGEDESIGNER_EXPORT THTMLElement* GetParentDropContainer(THTMLElement* E, bool& SupportsGridLayout,
                                                            const TIsDropContainerFunc& IsDropContainer);

// Whether elements may be dropped into E: it can have children, is no
// INPUT, SELECT or TEXTAREA, and a person may edit it (the body too).
WEBPAGEDESIGNER_EXPORT bool IsValidDropTarget(TWebBrowserEx* WebBrowserEx, THTMLElement* E);

// ---- geometry (rectangles in pixels; our elements carry no geometry of
// their own, so each routine takes the browser that lays them out) ----
// The element of the browser's page that shows Doc (a frame's document),
// null for the page's own document or one no frame shows.
WEBPAGEDESIGNER_EXPORT THTMLElement* GetElementOfViewLinkDocument(TWebBrowserEx* WebBrowserEx,
                                                                  const THTMLDocument* Doc);
// E's bounding rectangle in the client coordinates of its own document's view.
WEBPAGEDESIGNER_EXPORT QRect CalcElementRect(TWebBrowserEx* WebBrowserEx, const THTMLElement* E);
// CalcElementRect moved by the body's scroll, and for an element of a
// view-linked document by the rectangle of the element showing it.
WEBPAGEDESIGNER_EXPORT QRect CalcElementClientRect(TWebBrowserEx* WebBrowserEx, THTMLElement* E);
// E's top-left in the content coordinates of Relative: scroll offsets of
// Relative and its ancestors up to the body added, the offsets of Relative
// and of its absolute ancestors taken off.
WEBPAGEDESIGNER_EXPORT void CalcElementAbsoluteOffset(TWebBrowserEx* WebBrowserEx, THTMLElement* E,
                                                      THTMLElement* Relative, int& X, int& Y);
// A client point in E's content coordinates, through the containers that
// show view-linked documents.
WEBPAGEDESIGNER_EXPORT void OffsetFromClientPos(TWebBrowserEx* WebBrowserEx, THTMLElement* E, QPoint Point, int& X,
                                                int& Y);
// A screen point in E's content coordinates.
WEBPAGEDESIGNER_EXPORT void OffsetFromScreenPos(TWebBrowserEx* WebBrowserEx, THTMLElement* E, int ScreenX, int ScreenY,
                                                int& X, int& Y);
// Screen and browser-client points of the browser's view.
WEBPAGEDESIGNER_EXPORT QPoint ScreenToClient(TWebBrowserEx* WebBrowserEx, QPoint Screen);
WEBPAGEDESIGNER_EXPORT QPoint ClientToScreen(TWebBrowserEx* WebBrowserEx, QPoint Client);

// ---- links between a container and the view-linked document it shows ----
// Runtime-style expandos: they never reach the saved markup.
WEBPAGEDESIGNER_EXPORT void SetDropContainerElementsParent(THTMLElement* E, THTMLElement* Parent);
WEBPAGEDESIGNER_EXPORT THTMLElement* GetDropContainerElementsParent(THTMLElement* E);
WEBPAGEDESIGNER_EXPORT void SetDropContainerElementOwner(THTMLElement* E, THTMLElement* Owner);
WEBPAGEDESIGNER_EXPORT THTMLElement* GetDropContainerElementOwner(THTMLElement* E);

// ---- growing positioned containers round their content ----
// Only an absolute Element counts.  The container grows right and down;
// an absolute container also left and up, the element moving back by as
// much so nothing moves on screen.  Requests made while a growth runs
// (the resize events it fires) do nothing.
WEBPAGEDESIGNER_EXPORT void GrowContainerToFitElement(TWebBrowserEx* WebBrowserEx, THTMLElement* Container,
                                                      THTMLElement* Element,
                                                      const TIsDropContainerFunc& IsDropContainer, bool GrowParents);
// The current control selection's absolute items, parents grown too.
WEBPAGEDESIGNER_EXPORT void GrowContainerToFitSelected(TWebBrowserEx* WebBrowserEx, THTMLElement* Container,
                                                       const TIsDropContainerFunc& IsDropContainer);
// The range's absolute items: bottom-most, right-most, left-most and
// top-most, each once.
WEBPAGEDESIGNER_EXPORT void GrowContainerToFitRange(TWebBrowserEx* WebBrowserEx, THTMLElement* Container,
                                                    const TControlRange* Range,
                                                    const TIsDropContainerFunc& IsDropContainer, bool GrowParents);
// A resized container never gets smaller than its positioned content.
WEBPAGEDESIGNER_EXPORT void GrowContainerAfterResize(TWebBrowserEx* WebBrowserEx, THTMLElement* E,
                                                     const TIsDropContainerFunc& IsDropContainer);
// Fires "onresize" on the element (counted in its runtime style, as the
// control runs no script).
WEBPAGEDESIGNER_EXPORT void FireResizeEvent(THTMLElement* E);

// ---- pointers and the main form ----
// Moves the pointer into the main form's content when it lies before or
// after it.
WEBPAGEDESIGNER_EXPORT void MoveInsideFormTag(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer);
// The same, only when nothing but the gap between the body's edge and the
// form lies between them.
WEBPAGEDESIGNER_EXPORT void MoveInsideFormTagIfBetweenFormAndBody(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer);
// A caret standing directly in the body moves into the main form by that
// rule; Moved tells whether the caret was put anew.
WEBPAGEDESIGNER_EXPORT void MoveCaretInsideFormTag(TWebBrowserEx* WebBrowserEx, bool& Moved);
// Where new markup goes in flow: after the right-most flow control of a
// control selection, at the start of the main form (or body) when only
// absolute controls are selected, else at the caret; moved into the main
// form when the browser's owner asks for that (IHTMLDesignerOptions).
WEBPAGEDESIGNER_EXPORT void GetFlowElementInsertionPoint(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer);
// The nearest enclosing control a person can select (a DIV or SPAN with
// layout, or a TABLE); across a view-linked body, the element showing it.
WEBPAGEDESIGNER_EXPORT THTMLElement* FindParentControl(TWebBrowserEx* WebBrowserEx, THTMLElement* E);
// Selects E's parent control; false when it has none.
WEBPAGEDESIGNER_EXPORT bool NavigateToParent(TWebBrowserEx* WebBrowserEx, THTMLElement* E);
// The same for the current element of a caret or text selection.
WEBPAGEDESIGNER_EXPORT bool NavigateToParent(TWebBrowserEx* WebBrowserEx);

// ---- the drop containers of a page, for one drag ----
struct WEBPAGEDESIGNER_EXPORT TContainerRect {
    std::shared_ptr<THTMLElement> HTMLElement;
    QRect Rect; // browser-client pixels
    int ZIndex = 0;
    bool IsTarget = false; // a drop container a person may edit
    void Assign(const TContainerRect& Other) { *this = Other; }
};

// The page's drop containers, innermost and front-most first, each with its
// rectangle; corrected for the body's scrolling when read.
class WEBPAGEDESIGNER_EXPORT TContainerRects {
public:
    explicit TContainerRects(TWebBrowserEx* WebBrowserEx);
    virtual ~TContainerRects();
    TContainerRects(const TContainerRects&) = delete;
    TContainerRects& operator=(const TContainerRects&) = delete;

    // Lists the body's descendants, leaving out the range's items and what
    // lies inside them.
    void Populate(const TControlRange* ExcludeRange);
    // The element of the first rectangle holding the point; null for none.
    THTMLElement* ElementFromScreenPos(int ScreenX, int ScreenY);
    THTMLElement* ElementFromClientPos(QPoint Client);
    int Count() const { return int(FList.size()); }
    const TContainerRect& GetRect(int I);
    virtual bool IsDropContainer(THTMLElement* HTMLElement, bool& SupportsGridLayout);

protected:
    TWebBrowserEx* WebBrowserEx;

private:
    void correctForScroll();
    const THTMLLayout* layoutOf(THTMLElement* Host, const THTMLDocument* Doc);
    std::vector<TContainerRect> FList;
    int FBodyScrollLeft = 0, FBodyScrollTop = 0;
    bool FDoNotAdjust = false;
    bool FAdjustingRects = false;
    QHash<const THTMLDocument*, std::shared_ptr<THTMLLayout>> FLayouts;
};

// ---- absolute URLs written back relative to the page ----
class WEBPAGEDESIGNER_EXPORT TFixAbsoluteUrlPaths {
public:
    // True: the element is to be fixed.
    using TFilterProc = std::function<bool(THTMLElement* Element)>;
    // The "href" of every A, then the "src" of every IMG below the root (the
    // document's body) written relative to ABaseUrl where a relative path
    // exists; true when anything changed.
    static bool FixAbsoluteUrlPaths(const QString& ABaseUrl, THTMLDocument* ADocument,
                                    const TFilterProc& AFilterProc = {});
    static bool FixAbsoluteUrlPaths(const QString& ABaseUrl, THTMLElement* ARootElement,
                                    const TFilterProc& AFilterProc = {});
    // The address Url relative to the folder of Base; empty when there is
    // none (another scheme or host, or no path).
    static QString RelativePathTo(const QString& Base, const QString& Url);
};

// ---- paste ----
// The designer's paste, in one undo unit "PasteFromClipboard": the
// clipboard's HTML (or text) parsed on its own, the main form's tags taken
// out when the page has one, then a mode chosen from the container, the
// selection, grid layout and the selected control; the control's own
// paste when no mode runs.
WEBPAGEDESIGNER_EXPORT void
PasteFromClipboard(TWebBrowserEx* WebBrowserEx,
                   const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                   const TIsDropContainerFunc& IsDropContainer, const TSnapFunc& SnapLeft, const TSnapFunc& SnapTop);
// The mode the last paste ran: its undo title, empty when none ran.
WEBPAGEDESIGNER_EXPORT QString LastPasteMode();

// ---- positioning pasted items ----
// The selection's top-level items that can be absolute: the absolute ones
// keep their arrangement with its top-left at Point, the others cascade
// from Point 24 pixels apart; coordinates snapped.
WEBPAGEDESIGNER_EXPORT void
AbsolutePositionPastedItems(TWebBrowserEx* WebBrowserEx, QPoint Point, const TIsDropContainerFunc& IsDropContainer,
                            const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                            const TSnapFunc& SnapLeft, const TSnapFunc& SnapTop);
// The selection's items go into flow: containers become relative (keeping
// a context for their absolute children), others lose their positioning.
WEBPAGEDESIGNER_EXPORT void
FlowPastedItems(TWebBrowserEx* WebBrowserEx, const TIsDropContainerFunc& IsDropContainer,
                const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition);

// Whether a file extension (with its dot) is one of the server-page markup
// extensions: ".aspx", ".master", ".ascx", ".ashx", ".asmx", ".asax",
// compared as file names are (without case).
WEBPAGEDESIGNER_EXPORT bool IsASPMarkupFileExt(const QString& Ext);

// The designer's own symbol manager, apart from the shared one that
// completion and the load road use: the write-back and the page operations
// parse with it.  Made on first call, kept until the package unloads.
WEBPAGEDESIGNER_EXPORT TMLSymbolManager* LocalMLSymbolManager();

// The buffer's UTF-8 text from byte Position to its end, read in pieces of
// 2048 bytes until a read gives none; empty for a null reader.
WEBPAGEDESIGNER_EXPORT QByteArray ReadFromEditReader(const IPtr<IOTAEditReader>& EditBuffer, qsizetype Position = 0);

namespace HTMLUtil {
void finalization();
} // namespace HTMLUtil
