// The selected-region frame and the region hooks.
#include "webpagedesigner/HTMLElementRegions.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

void TRegionBehavior::DoCanvasCreated(QPainter& Canvas)
{
    // No brush, so that drawRect() in DoDraw() gives a frame and leaves the region's content
    // visible.
    Canvas.setBrush(Qt::NoBrush);
    Canvas.setPen(QPen(QColor(Qt::black), 2, Qt::SolidLine));
}

bool TRegionBehavior::DoDraw(QPainter& Canvas, const QRect& Bounds)
{
    // What the base class draws takes precedence; the frame comes only when it reports nothing
    // drawn.
    if (InheritedDraw(Canvas, Bounds)) return true;
    if (!IsSelected()) return false;
    Canvas.drawRect(Bounds);
    return true;
}

bool TRegionBehavior::IsSelected() const
{
    THTMLElement* e = Element();
    if (!e) return false;
    // The comparison is exact: a missing attribute, or a value such as "True", counts as not
    // selected.
    const QVariant v = e->getAttribute(u"kpx:selected"_s, 0);
    return v.isValid() && !v.isNull() && v.toString() == u"true"_s;
}

THTMLRegionHandler::~THTMLRegionHandler() = default;

void THTMLRegionHandler::HandleNonEditableClick(const THTMLEventObj&, bool&) {}

void THTMLRegionHandler::HandleRegionClick(const THTMLEventObj&, THTMLElement*) {}

// Regions are not clickable until a derived handler says so; RegionCanClick() passes this answer
// on.
bool THTMLRegionHandler::CanClickRegion(const THTMLEventObj&, THTMLElement*) { return false; }

// The event entry points drop the sender and forward to the hooks above, which do nothing by
// default.
void THTMLRegionHandler::RegionClick(TComponent*, const THTMLEventObj& EventObj, THTMLElement* Region)
{
    HandleRegionClick(EventObj, Region);
}

void THTMLRegionHandler::NonEditableClick(TComponent*, const THTMLEventObj& EventObj, bool& Handled)
{
    HandleNonEditableClick(EventObj, Handled);
}

void THTMLRegionHandler::RegionCanClick(TComponent*, const THTMLEventObj& EventObj, bool& CanClick,
                                        THTMLElement* Region)
{
    CanClick = CanClickRegion(EventObj, Region);
}
