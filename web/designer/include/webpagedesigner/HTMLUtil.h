// The designer's small helpers about pages, files and edit buffers.
#pragma once

#include "webpagedesigner/Export.h"

#include "hostdesign/EditorAPI.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <functional>

class TMLSymbolManager;
class THTMLElement;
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
                                                      THTMLElement* Element, const TIsDropContainerFunc& IsDropContainer,
                                                      bool GrowParents);
// The current control selection's absolute items, parents grown too.
WEBPAGEDESIGNER_EXPORT void GrowContainerToFitSelected(TWebBrowserEx* WebBrowserEx, THTMLElement* Container,
                                                       const TIsDropContainerFunc& IsDropContainer);
// Fires "onresize" on the element (counted in its runtime style, as the
// control runs no script).
WEBPAGEDESIGNER_EXPORT void FireResizeEvent(THTMLElement* E);

// ---- pointers and the main form ----
// Moves the pointer into the main form's content when it lies before or
// after it.
WEBPAGEDESIGNER_EXPORT void MoveInsideFormTag(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer);

// ---- paste ----
// The designer's paste, in one undo unit "PasteFromClipboard": the
// clipboard's HTML (or text) parsed on its own, the main form's tags taken
// out when the page has one, then a mode chosen from the container, the
// selection, grid layout and the selected control; the control's own
// paste when no mode runs.
WEBPAGEDESIGNER_EXPORT void PasteFromClipboard(TWebBrowserEx* WebBrowserEx,
                                               const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                                               const TIsDropContainerFunc& IsDropContainer, const TSnapFunc& SnapLeft,
                                               const TSnapFunc& SnapTop);
// The mode the last paste ran: its undo title, empty when none ran.
WEBPAGEDESIGNER_EXPORT QString LastPasteMode();

// ---- positioning pasted items ----
// The selection's top-level items that can be absolute: the absolute ones
// keep their arrangement with its top-left at Point, the others cascade
// from Point 24 pixels apart; coordinates snapped.
WEBPAGEDESIGNER_EXPORT void AbsolutePositionPastedItems(TWebBrowserEx* WebBrowserEx, QPoint Point,
                                                        const TIsDropContainerFunc& IsDropContainer,
                                                        const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                                                        const TSnapFunc& SnapLeft, const TSnapFunc& SnapTop);
// The selection's items go into flow: containers become relative (keeping
// a context for their absolute children), others lose their positioning.
WEBPAGEDESIGNER_EXPORT void FlowPastedItems(TWebBrowserEx* WebBrowserEx, const TIsDropContainerFunc& IsDropContainer,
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
