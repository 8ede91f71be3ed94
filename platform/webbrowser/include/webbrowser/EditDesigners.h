// The class library's edit-time helpers of the browser control: the edit
// host (grid and snapping), the table, drag-and-drop, region and selection
// designers, element behaviours with their wrapper (the body grid, focus
// and edit-focus behaviours), the tag-glyph table, and the rules the
// design commands ask (editable elements, where a control may go, grid
// positioning, the default positioning, view-linked documents).
#pragma once

#include "webbrowser/WebBrowserEx.h"

#include "loom/Fonts.h"

#include <QPointer>
#include <QUuid>

#include <map>

class TCustomBodyGridBehavior;

// Element behaviours: attached to one element by a wrapper.
class WEBBROWSER_EXPORT TElementBehavior {
public:
    virtual ~TElementBehavior();
    THTMLElement* Element() const { return element_.get(); }
    void Attach(THTMLElement* e) { element_ = e ? std::static_pointer_cast<THTMLElement>(e->self()) : nullptr; }

private:
    std::shared_ptr<THTMLElement> element_;
};

// A behaviour that paints over its element.
class WEBBROWSER_EXPORT TCustomPaintedBehavior : public TElementBehavior {
public:
    // The rectangle painted, in the element's content coordinates.
    virtual QRect PaintRect(const QRect& elementRect) const { return elementRect; }
};

class WEBBROWSER_EXPORT TFocusBehavior : public TCustomPaintedBehavior {
public:
    QRect PaintRect(const QRect& r) const override { return r.adjusted(-1, -1, 1, 1); }
};

class WEBBROWSER_EXPORT TEditFocusBehavior : public TCustomPaintedBehavior {
public:
    QRect PaintRect(const QRect& r) const override { return r.adjusted(-2, -2, 2, 2); }
};

// The grid behaviour of a body: its size, whether it shows, the design
// message drawn while the page is empty, and which elements count as
// containers for positioning.
class WEBBROWSER_EXPORT TCustomBodyGridBehavior : public TCustomPaintedBehavior {
public:
    int GridSizeX = 8;
    int GridSizeY = 8;
    bool ShowGrid = false;
    bool IsContentPage = false;
    // The message shown; DoDefault false suppresses the built-in one.
    std::function<void(TCustomBodyGridBehavior*, QString& msgText, bool& doDefault, int& textStyle, TColor& textColor)>
        OnGetDesignMessageInfo;
    std::function<void(TCustomBodyGridBehavior*, THTMLElement* element, bool& isContainer)> OnGetIsCustomContainer;
    QString DesignMessage();
    bool IsCustomContainer(THTMLElement* element);
};

// Attaches behaviours of one kind (its id, namespace and URL) to elements.
class WEBBROWSER_EXPORT TBehaviorWrapper : public TComponent {
public:
    explicit TBehaviorWrapper(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TBehaviorWrapper() override;
    QUuid BehaviorID;
    QString Namespace = QStringLiteral("HTML");
    QString URL;
    // Makes the behaviour object; a handler may hand back one of its own
    // (made when it answers null).
    std::function<TElementBehavior*(TBehaviorWrapper*)> OnCreateBehavior;
    std::function<TElementBehavior*()> BehaviorClass;
    std::function<void(TBehaviorWrapper*, TElementBehavior*)> OnBehaviorCreated;
    std::function<void(TBehaviorWrapper*, TElementBehavior*)> OnBehaviorDestroy;
    // Attaches a behaviour to the element (null for no element).
    TElementBehavior* AddBehavior(THTMLElement* element);
    void RemoveBehavior(TElementBehavior* behavior);
    int BehaviorCount() const { return int(owned_.size()); }

private:
    std::map<TElementBehavior*, std::unique_ptr<TElementBehavior>> owned_;
    std::vector<TElementBehavior*> attached_; // handed back by OnCreateBehavior, not owned
};

// The edit host: grid size, snapping and the grid behaviour shown.
class WEBBROWSER_EXPORT THTMLEditHost : public TComponent {
public:
    explicit THTMLEditHost(TComponent* owner = nullptr) : TComponent(owner) {}
    TWebBrowserEx* WebBrowser() const { return browser_.data(); }
    void SetWebBrowser(TWebBrowserEx* b) { browser_ = b; }
    int GridSizeX = 8;
    int GridSizeY = 8;
    bool SnapToGrid = false;
    TCustomBodyGridBehavior* GridBehavior = nullptr;
    // A point moved onto the grid when snapping is on.
    QPoint Snap(QPoint p) const;

private:
    QPointer<TWebBrowserEx> browser_;
};

// The designers: each works on one browser while active.
class WEBBROWSER_EXPORT TBrowserDesigner : public TComponent {
public:
    explicit TBrowserDesigner(TComponent* owner = nullptr) : TComponent(owner) {}
    TWebBrowserEx* WebBrowser() const { return browser_.data(); }
    // Another browser (or none) deactivates the designer.
    void SetWebBrowser(TWebBrowserEx* b);
    bool Active() const { return active_ && browser_; }
    // Activates only on a browser whose document is complete.
    void SetActive(bool v);

private:
    QPointer<TWebBrowserEx> browser_;
    bool active_ = false;
};
class WEBBROWSER_EXPORT THTMLTableDesigner : public TBrowserDesigner {
public:
    using TBrowserDesigner::TBrowserDesigner;
    QString HighlightColor;
    QString HighlightBorderColor;
};
// The document's event object as drag events carry it: the element under
// the mouse, the point in that element's content, and the screen point.
struct THTMLEventObj {
    THTMLElement* srcElement = nullptr;
    int offsetX = 0, offsetY = 0;
    int screenX = 0, screenY = 0;
};
// The event object of a client point of the browser's view.
WEBBROWSER_EXPORT THTMLEventObj MakeHTMLEventObj(TWebBrowserEx* browser, QPoint client);

// Reports the drags over the page to its handlers (effects are Qt's drop
// actions; CursorSet tells that a handler set the drag cursor itself).
class WEBBROWSER_EXPORT THTMLDragDropDesigner : public TBrowserDesigner {
public:
    using TBrowserDesigner::TBrowserDesigner;
    using TDragEvent =
        std::function<void(TComponent* Sender, const THTMLEventObj& EventObj, Qt::DropActions& dwEffect)>;
    TDragEvent OnDragEnter, OnDragOver, OnDragDrop;
    std::function<void(TComponent* Sender, const THTMLEventObj& EventObj)> OnDragLeave;
    std::function<void(TComponent* Sender, bool& CursorSet)> OnSetDragCursor;
};
class WEBBROWSER_EXPORT THTMLRegionDesigner : public TBrowserDesigner {
public:
    using TBrowserDesigner::TBrowserDesigner;
};
class WEBBROWSER_EXPORT TSelectionDesigner : public TBrowserDesigner {
public:
    using TBrowserDesigner::TBrowserDesigner;
};

// The tag-glyph table: entries added in order, written as the text the
// control's glyph-table command takes.
class WEBBROWSER_EXPORT TGlyphTable {
public:
    enum TGlyphTagType { ttOpen = 0, ttClose = 1, ttBoth = 2 };
    void AddGlyph(const QString& tagName, const QString& imageURL, int tagType, int alignment, int positioning,
                  int direction, int width, int height);
    int Count() const { return int(entries_.size()); }
    const QString& Entry(int i) const { return entries_.at(i); }
    void Clear() { entries_.clear(); }
    QString Text() const { return entries_.join(QString()); }

private:
    QStringList entries_;
};

// Elements a person may edit: in the body, not the body itself, not inside
// a locked or non-editable element.
WEBBROWSER_EXPORT bool GetIsEditableElement(THTMLElement* element);
// Whether a control may be inserted where the caret or selection is: a
// complete, editable document, not a frameset, not inside a control or a
// comment, script or style.
WEBBROWSER_EXPORT bool CanInsertControlAtCurrentPosition(TWebBrowserEx* browser);
// The body's positioning attribute value: "GridLayout" (without case)
// means grid positioning.
WEBBROWSER_EXPORT bool IsGridPositioning(const QVariant& value);
// How newly inserted controls are positioned.
enum TPositioningMode { pmFlow = 0, pmAbsolute = 1 };
WEBBROWSER_EXPORT TPositioningMode DefaultPositioning();
WEBBROWSER_EXPORT void SetDefaultPositioning(TPositioningMode mode);
// The documents linked into the browser's view (its frames' documents
// that are loaded), in order.
WEBBROWSER_EXPORT std::vector<THTMLDocument::Ptr> GetViewLinkDocuments(TWebBrowserEx* browser);
