// The SVG-like path syntax: a small scanner over the text, one command at
// a time, with the current point, the subpath's start and the last control
// point (for the smooth curves S and T).
#include "zuv/PathData.h"

#include <QtMath>

#include <cmath>

namespace Zuv {

// Keeps a path as a flat list of tagged points and converts it from text and back to text, to a
// QPainterPath or to a bounding box. Parse drives the Scanner, makes relative coordinates absolute
// and appends through MoveTo, LineTo, CurveTo and ClosePath, so quadratic curves and arcs end up
// as cubic ones. One cubic curve is three consecutive CurveTo entries, and Data and ToQPainterPath
// walk the list by that grouping. Malformed text, or a point that is not finite, raises
// EPathDataError.
void TPathData::MoveTo(const QPointF& p) { points_.append({TPathPointKind::MoveTo, p}); }
void TPathData::LineTo(const QPointF& p) { points_.append({TPathPointKind::LineTo, p}); }

// The three entries have to go in together and in this order: the readers take the first CurveTo
// they meet as c1 and the next two entries as c2 and the end.
void TPathData::CurveTo(const QPointF& c1, const QPointF& c2, const QPointF& end)
{
    points_.append({TPathPointKind::CurveTo, c1});
    points_.append({TPathPointKind::CurveTo, c2});
    points_.append({TPathPointKind::CurveTo, end});
}

void TPathData::ClosePath()
{
    // Close carries the start of its subpath.
    QPointF start;
    // Searches backwards so that the latest MoveTo wins: after M 0,0 L 5,0 M 20,20 L 30,20 the
    // Close gets (20,20). With no MoveTo in the list it gets (0,0).
    for (qsizetype i = points_.size() - 1; i >= 0; --i)
        if (points_[i].Kind == TPathPointKind::MoveTo) {
            start = points_[i].Point;
            break;
        }
    points_.append({TPathPointKind::Close, start});
}

namespace {

QString num(double v)
{
    // 17 significant digits read back to the same double.
    return QString::number(v, 'g', 17);
}

class Scanner {
public:
    explicit Scanner(const QString& text) : s_(text) {}

    [[noreturn]] void fail(const QString& what) const
    {
        throw EPathDataError(QStringLiteral("Invalid path data at position %1: %2").arg(pos_ + 1).arg(what));
    }
    void skipBlanks()
    {
        while (pos_ < s_.size() && (s_[pos_].isSpace())) ++pos_;
    }
    // Takes at most one comma. In 1,,2 the second comma stays in place and stops whatever reads
    // next.
    void skipSeparator()
    {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char(',')) {
            ++pos_;
            skipBlanks();
        }
    }
    bool atEnd()
    {
        skipBlanks();
        return pos_ >= s_.size();
    }
    QChar peek() const { return pos_ < s_.size() ? s_[pos_] : QChar(); }
    bool atCommand()
    {
        skipBlanks();
        if (pos_ >= s_.size()) return false;
        // toLatin1 gives 0 for a character outside Latin-1; the test for 0 keeps it from counting
        // as a command.
        const char c = s_[pos_].toLatin1();
        return c != 0 && QByteArrayView("MmLlHhVvCcSsQqTtAaZz").contains(c);
    }
    // Judges by the first character only, so a lone minus sign passes here and fails in number().
    // The separator is consumed even when the answer is false.
    bool atNumber()
    {
        skipSeparator();
        if (pos_ >= s_.size()) return false;
        const QChar c = s_[pos_];
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
    }
    // Needs a true atCommand() just before it, since it indexes the text without testing for the
    // end.
    QChar command()
    {
        skipBlanks();
        return s_[pos_++];
    }
    // Finds the extent of the number first and converts it afterwards, so numbers may touch: 10-5
    // reads as 10 and -5, and 1.5.5 as 1.5 and .5.
    double number()
    {
        skipSeparator();
        const qsizetype start = pos_;
        if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('-') || s_[pos_] == QLatin1Char('+'))) ++pos_;
        bool digits = false;
        while (pos_ < s_.size() && s_[pos_].isDigit() && s_[pos_].unicode() < 128) {
            ++pos_;
            digits = true;
        }
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char('.')) {
            ++pos_;
            while (pos_ < s_.size() && s_[pos_].isDigit() && s_[pos_].unicode() < 128) {
                ++pos_;
                digits = true;
            }
        }
        if (!digits) {
            // Goes back to the start so that the message points at the number, not at the place
            // where reading stopped.
            pos_ = start;
            fail(QStringLiteral("a number is expected"));
        }
        // The exponent is taken only when a digit follows. In 2e the number is 2 and the cursor
        // stays on the e.
        if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('e') || s_[pos_] == QLatin1Char('E'))) {
            qsizetype e = pos_ + 1;
            if (e < s_.size() && (s_[e] == QLatin1Char('-') || s_[e] == QLatin1Char('+'))) ++e;
            if (e < s_.size() && s_[e].isDigit() && s_[e].unicode() < 128) {
                pos_ = e;
                while (pos_ < s_.size() && s_[pos_].isDigit() && s_[pos_].unicode() < 128) ++pos_;
            }
        }
        bool ok = false;
        const double v = QStringView(s_).mid(start, pos_ - start).toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            pos_ = start;
            fail(QStringLiteral("the number is out of range"));
        }
        return v;
    }
    // Reads a single character, so flags need no separator: 0110 gives the flags 0 and 1 and
    // leaves 10 for the x coordinate, where number() would swallow it whole.
    bool flag()
    {
        skipSeparator();
        if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('0') || s_[pos_] == QLatin1Char('1')))
            return s_[pos_++] == QLatin1Char('1');
        fail(QStringLiteral("an arc flag (0 or 1) is expected"));
    }

private:
    // Only a reference: the text has to outlive the scanner, as it does inside Parse.
    const QString& s_;
    qsizetype pos_ = 0;
};

// The arc from `from` to `to` (SVG's endpoint form) as cubic curves of at
// most a quarter turn each.
void addArc(TPathData& path, const QPointF& from, double rx, double ry, double angleDeg, bool large, bool sweep,
            const QPointF& to)
{
    if (from == to) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // A zero radius would be a divisor below, so the arc becomes a straight line.
    if (rx == 0 || ry == 0) {
        path.LineTo(to);
        return;
    }
    const double phi = qDegreesToRadians(std::fmod(angleDeg, 360.0));
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
    // Half the vector from end to start, turned into the frame where the ellipse's axes lie along
    // x and y. The centre and the angles are worked out in that frame.
    const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    // Above 1 the radii are too small to span the chord and grow by the root of lambda. From (0,0)
    // to (10,0) with radii 2, lambda is 25 / 4 = 6.25, the factor 2.5 and the new radii 5.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can leave num slightly below 0 when the radii only just fit; the maximum keeps sqrt
    // from giving NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two centres, one on each side of the chord, fit the same ends and radii; the two flags
    // together pick one by the sign.
    if (large == sweep) coef = -coef;
    const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
    const double cx = cs * cx1 - sn * cy1 + (from.x() + to.x()) / 2;
    const double cy = sn * cx1 + cs * cy1 + (from.y() + to.y()) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // atan2 gives the shorter way round. A full turn is added or taken off so that the sign of
    // delta follows sweep: with sweep set, -90 degrees becomes 270.
    if (!sweep && delta > 0) delta -= 2 * M_PI;
    if (sweep && delta < 0) delta += 2 * M_PI;
    if (!std::isfinite(delta) || !std::isfinite(theta1)) {
        path.LineTo(to);
        return;
    }
    // The small subtraction keeps rounding from splitting an exact quarter turn in two. A delta of
    // 270 degrees gives 3 segments.
    const int segments = std::max(1, int(std::ceil(std::fabs(delta) / (M_PI / 2) - 1e-9)));
    const double step = delta / segments;
    // The control point distance for one step, about 0.5523 for a quarter turn. It takes the sign
    // of step, so the formulas below serve both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto point = [&](double t) {
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        return QPointF(cs * ex - sn * ey + cx, sn * ex + cs * ey + cy);
    };
    double t = theta1;
    for (int i = 0; i < segments; ++i) {
        const double t2 = t + step;
        // c1 = p(t) + k * p'(t); c2 = p(t2) - k * p'(t2), in the ellipse's frame.
        const double c1x = rx * std::cos(t) - k * rx * std::sin(t), c1y = ry * std::sin(t) + k * ry * std::cos(t);
        const double c2x = rx * std::cos(t2) + k * rx * std::sin(t2), c2y = ry * std::sin(t2) - k * ry * std::cos(t2);
        const QPointF p1(cs * c1x - sn * c1y + cx, sn * c1x + cs * c1y + cy);
        const QPointF p2(cs * c2x - sn * c2y + cx, sn * c2x + cs * c2y + cy);
        // The last curve ends on the given point itself, so rounding leaves no gap before the next
        // command.
        const QPointF end = i == segments - 1 ? to : point(t2);
        path.CurveTo(p1, p2, end);
        t = t2;
    }
}

} // namespace

TPathData TPathData::Parse(const QString& text)
{
    TPathData path;
    Scanner sc(text);
    QPointF current, start, lastControl;
    QChar lastCommand;
    bool open = false; // a subpath has begun
    while (!sc.atEnd()) {
        if (!sc.atCommand()) sc.fail(QStringLiteral("a command is expected"));
        const QChar cmd = sc.command();
        const bool rel = cmd.isLower();
        const char c = cmd.toUpper().toLatin1();
        auto pt = [&](double x, double y) { return rel ? QPointF(current.x() + x, current.y() + y) : QPointF(x, y); };
        // Has to run before current changes, because the new subpath begins at the old point. In M
        // 0,0 L 9,0 Z L 5,5 the last line gets its own MoveTo to (0,0).
        auto ensureOpen = [&] {
            if (!open) {
                path.MoveTo(current);
                start = current;
                open = true;
            }
        };
        // The first set of numbers is read without a test, so a letter that lacks its numbers
        // raises an error instead of being passed over.
        bool first = true;
        if (c == 'Z') {
            if (open) path.ClosePath();
            current = start;
            open = false;
            lastCommand = cmd;
            continue;
        }
        // A command repeats while numbers follow it.
        while (first || sc.atNumber()) {
            first = false;
            switch (c) {
            case 'M': {
                // Initialisers in one declaration run from left to right. As arguments of a single
                // call, the reads would have no fixed order.
                const double x = sc.number(), y = sc.number();
                current = pt(x, y);
                path.MoveTo(current);
                start = current;
                open = true;
                lastControl = current;
                // Further pairs are lines.
                while (sc.atNumber()) {
                    const double lx = sc.number(), ly = sc.number();
                    // current moves with each pair, so relative pairs add up: m 1 1 2 0 2 0 gives
                    // (1,1), (3,1) and (5,1).
                    current = pt(lx, ly);
                    path.LineTo(current);
                }
                break;
            }
            case 'L': {
                const double x = sc.number(), y = sc.number();
                ensureOpen();
                current = pt(x, y);
                path.LineTo(current);
                break;
            }
            case 'H': {
                const double x = sc.number();
                ensureOpen();
                current = QPointF(rel ? current.x() + x : x, current.y());
                path.LineTo(current);
                break;
            }
            case 'V': {
                const double y = sc.number();
                ensureOpen();
                current = QPointF(current.x(), rel ? current.y() + y : y);
                path.LineTo(current);
                break;
            }
            case 'C': {
                const double x1 = sc.number(), y1 = sc.number(), x2 = sc.number(), y2 = sc.number(), x = sc.number(),
                             y = sc.number();
                ensureOpen();
                const QPointF c1 = pt(x1, y1), c2 = pt(x2, y2), e = pt(x, y);
                path.CurveTo(c1, c2, e);
                lastControl = c2;
                current = e;
                break;
            }
            case 'S': {
                const double x2 = sc.number(), y2 = sc.number(), x = sc.number(), y = sc.number();
                ensureOpen();
                const char prev = lastCommand.toUpper().toLatin1();
                // Mirrors the last control point in the current one: with current (10,0) and
                // lastControl (8,3), c1 is (12,-3). Lines leave lastControl as it was, so the
                // previous letter decides whether it applies.
                const QPointF c1 = (prev == 'C' || prev == 'S') ? 2 * current - lastControl : current;
                const QPointF c2 = pt(x2, y2), e = pt(x, y);
                path.CurveTo(c1, c2, e);
                lastControl = c2;
                current = e;
                break;
            }
            case 'Q':
            case 'T': {
                QPointF q;
                double x, y;
                if (c == 'Q') {
                    const double qx = sc.number(), qy = sc.number();
                    x = sc.number();
                    y = sc.number();
                    q = pt(qx, qy);
                } else {
                    x = sc.number();
                    y = sc.number();
                    const char prev = lastCommand.toUpper().toLatin1();
                    q = (prev == 'Q' || prev == 'T') ? 2 * current - lastControl : current;
                }
                ensureOpen();
                const QPointF e = pt(x, y);
                // Raises the quadratic curve to a cubic with the same shape. From (0,0) by q (3,3)
                // to (6,0), the control points become (2,2) and (4,2).
                path.CurveTo(current + 2.0 / 3.0 * (q - current), e + 2.0 / 3.0 * (q - e), e);
                // Keeps q rather than the cubic's control points, since a following T mirrors q.
                lastControl = q;
                current = e;
                break;
            }
            case 'A': {
                const double rx = sc.number(), ry = sc.number(), angle = sc.number();
                const bool large = sc.flag(), sweep = sc.flag();
                const double x = sc.number(), y = sc.number();
                ensureOpen();
                const QPointF e = pt(x, y);
                addArc(path, current, rx, ry, angle, large, sweep, e);
                current = e;
                break;
            }
            default: sc.fail(QStringLiteral("unknown command"));
            }
            lastCommand = cmd;
        }
    }
    // Finite numbers can still add up to infinity, as in m 1e308 0 l 1e308 0, so the finished
    // points are checked too.
    for (const TPathPoint& p : path.points_)
        if (!std::isfinite(p.Point.x()) || !std::isfinite(p.Point.y()))
            throw EPathDataError(QStringLiteral("Invalid path data: a point is out of range"));
    return path;
}

// Parse finishes before the assignment, so text that raises leaves the path as it was.
void TPathData::SetData(const QString& text) { *this = Parse(text); }

QString TPathData::Data() const
{
    QStringList parts;
    for (qsizetype i = 0; i < points_.size(); ++i) {
        const TPathPoint& p = points_[i];
        const QString xy = num(p.Point.x()) + QLatin1Char(',') + num(p.Point.y());
        switch (p.Kind) {
        case TPathPointKind::MoveTo: parts << QStringLiteral("M ") + xy; break;
        case TPathPointKind::LineTo: parts << QStringLiteral("L ") + xy; break;
        case TPathPointKind::Close: parts << QStringLiteral("Z"); break;
        case TPathPointKind::CurveTo:
            // Three entries make one C command; the index skips the two extra ones. A group cut
            // short by the end of the list writes nothing.
            if (i + 2 < points_.size()) {
                parts << QStringLiteral("C ") + xy + QLatin1Char(' ') + num(points_[i + 1].Point.x()) + QLatin1Char(',')
                             + num(points_[i + 1].Point.y()) + QLatin1Char(' ') + num(points_[i + 2].Point.x())
                             + QLatin1Char(',') + num(points_[i + 2].Point.y());
                i += 2;
            }
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QPainterPath TPathData::ToQPainterPath() const
{
    QPainterPath qp;
    for (qsizetype i = 0; i < points_.size(); ++i) {
        const TPathPoint& p = points_[i];
        switch (p.Kind) {
        case TPathPointKind::MoveTo: qp.moveTo(p.Point); break;
        case TPathPointKind::LineTo: qp.lineTo(p.Point); break;
        case TPathPointKind::Close: qp.closeSubpath(); break;
        case TPathPointKind::CurveTo:
            if (i + 2 < points_.size()) {
                qp.cubicTo(p.Point, points_[i + 1].Point, points_[i + 2].Point);
                i += 2;
            }
            break;
        }
    }
    return qp;
}

// Control points count as well, so the box can be larger than the drawn curve. From (0,0) by
// (0,10) and (10,10) to (10,0) the curve reaches y 7.5, the box 10. An empty path gives an empty
// rectangle.
QRectF TPathData::GetBounds() const
{
    if (points_.isEmpty()) return {};
    double l = points_[0].Point.x(), r = l, t = points_[0].Point.y(), b = t;
    for (const TPathPoint& p : points_) {
        l = std::min(l, p.Point.x());
        r = std::max(r, p.Point.x());
        t = std::min(t, p.Point.y());
        b = std::max(b, p.Point.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace Zuv
