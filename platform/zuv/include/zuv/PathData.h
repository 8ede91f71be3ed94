// Path data: a figure of lines and cubic curves in subpaths, read from and
// written as the SVG-like path syntax ("M 10 10 L 20 10 C ... Z"; the
// commands M L H V C S Q T A Z, upper case absolute, lower case relative,
// numbers separated by blanks or commas).  Quadratic curves and arcs are
// kept as cubic curves, H and V as lines, so the text a path writes holds
// only M, L, C and Z and reads back to the same path.
#pragma once

#include "zuv/Objects.h"

#include "rtl/Exceptions.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace Zuv {

// Path text that does not parse; the path keeps what it held.
class ZUV_EXPORT EPathDataError : public Exception {
public:
    explicit EPathDataError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EPathDataError"); }
};

enum class TPathPointKind { MoveTo, LineTo, CurveTo, Close };

// One entry: a curve is three CurveTo entries (two control points, then
// the end point); Close carries the subpath's start point.
struct TPathPoint {
    TPathPointKind Kind = TPathPointKind::MoveTo;
    QPointF Point;
    friend bool operator==(const TPathPoint& a, const TPathPoint& b) { return a.Kind == b.Kind && a.Point == b.Point; }
};

class ZUV_EXPORT TPathData : public TPersistent {
public:
    const QList<TPathPoint>& Points() const { return points_; }
    int Count() const { return int(points_.size()); }
    bool IsEmpty() const { return points_.isEmpty(); }
    void Clear() { points_.clear(); }
    void MoveTo(const QPointF& p);
    void LineTo(const QPointF& p);
    void CurveTo(const QPointF& c1, const QPointF& c2, const QPointF& end);
    void ClosePath();
    void Assign(const TPathData& source) { points_ = source.points_; }

    // The path as text (M, L, C and Z, numbers exact); empty for no path.
    QString Data() const;
    // Reads the text; EPathDataError names the position of the first fault
    // and leaves the path as it was.  An empty text empties the path.
    void SetData(const QString& text);
    // The same as a new path.
    static TPathData Parse(const QString& text);

    QPainterPath ToQPainterPath() const;
    // The bounding rectangle of the points (control points included).
    QRectF GetBounds() const;

    friend bool operator==(const TPathData& a, const TPathData& b) { return a.points_ == b.points_; }

private:
    QList<TPathPoint> points_;
};

} // namespace Zuv
