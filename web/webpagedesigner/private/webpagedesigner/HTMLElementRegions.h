// Regions of the design surface: the painted element behaviour that frames
// elements marked as selected ("kpx:selected" is "true"), and the hook class
// a designer frame may give the region designer for clicks on regions and
// on elements that cannot be edited.
#pragma once

#include "webpagedesigner/Export.h"

#include "webbrowser/EditDesigners.h"

#include <QPen>

class QPainter;

class WEBPAGEDESIGNER_EXPORT TRegionBehavior : public TCustomPaintedBehavior {
public:
    // The canvas the behaviour draws with: no brush, a solid black pen two
    // pixels wide.
    virtual void DoCanvasCreated(QPainter& Canvas);
    // Draws the frame over Bounds when nothing else drew and the element is
    // selected; true when something was drawn.
    virtual bool DoDraw(QPainter& Canvas, const QRect& Bounds);
    bool IsSelected() const;

protected:
    // What the behaviour draws before the frame (nothing here).
    virtual bool InheritedDraw(QPainter&, const QRect&) { return false; }
};

// The region hooks; the base answers no and does nothing.
class WEBPAGEDESIGNER_EXPORT THTMLRegionHandler {
public:
    virtual ~THTMLRegionHandler();
    virtual void HandleNonEditableClick(const THTMLEventObj& EventObj, bool& Handled);
    virtual void HandleRegionClick(const THTMLEventObj& EventObj, THTMLElement* Region);
    virtual bool CanClickRegion(const THTMLEventObj& EventObj, THTMLElement* Region);

    // The region designer's events.
    void RegionClick(TComponent* Sender, const THTMLEventObj& EventObj, THTMLElement* Region);
    void NonEditableClick(TComponent* Sender, const THTMLEventObj& EventObj, bool& Handled);
    void RegionCanClick(TComponent* Sender, const THTMLEventObj& EventObj, bool& CanClick, THTMLElement* Region);
};
