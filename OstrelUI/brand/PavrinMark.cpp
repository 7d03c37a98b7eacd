/*
 * Builds the shapes of the top and paints one pose of them. paintPavrinMark() fits the unit square
 * into the area, cleans the pose, then draws a shadow pass and a colour pass through
 * poseTransform(), and last the stripe cut to the body. The stripe relies on the transform and
 * empty pen that the colour pass leaves behind. The body path, palettes and resting pose are built
 * on first use and handed out as const references.
 */
#include "OstrelUI/brand/PavrinMark.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr double pi = std::numbers::pi;
// Squashing scales about the foot point, tilting rotates about the pivot 6 units above it, and the
// stem and ball grow out of the knob foot.
constexpr QPointF footPoint{50, 87};
constexpr QPointF pivot{50, 81};
constexpr QPointF knobFoot{50, 38};
constexpr QPointF shadowOffset{2.8, 3.7};

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Adds a tangent arc at corner c, as a drawing context's "arc to" does: a line from the current
// point to where a circle of radius r touches the segment towards c, then the arc to where it
// touches the segment from c to next.
void addTangentArc(QPainterPath &path, QPointF c, QPointF next, double r)
{
    // The current point, c and next must be distinct and not on one line, since the directions and
    // the centre are found by dividing by lengths.
    const QPointF from = path.currentPosition();
    const auto unit = [](QPointF v) { return v / std::hypot(v.x(), v.y()); };
    const QPointF u = unit(from - c);
    const QPointF v = unit(next - c);
    const double cosine = std::clamp(u.x() * v.x() + u.y() * v.y(), -1.0, 1.0);
    const double half = std::acos(cosine) / 2;
    // For a 60° corner and radius 6, half is 30°, the arc touches the sides 10.4 units from the
    // corner, and its centre lies 12 units away.
    const double reach = r / std::tan(half);
    const QPointF t1 = c + u * reach;
    const QPointF t2 = c + v * reach;
    const QPointF centre = c + unit(u + v) * (r / std::sin(half));
    // y is negated because arcTo() counts angles counterclockwise while y grows downwards.
    const auto angle = [&](QPointF p) { return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / pi; };
    double sweep = angle(t2) - angle(t1);
    // Brings the sweep into the range above -180 up to 180, so the arc goes the short way round:
    // from 170° to -170° the difference of -340 becomes 20.
    while (sweep > 180)
        sweep -= 360;
    while (sweep <= -180)
        sweep += 360;
    path.lineTo(t1);
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), angle(t1), sweep);
}

void applyPose(QPainter &painter, const PavrinPose &pose)
{
    // The true argument multiplies the pose onto the current transform; replacing it would lose
    // the fit and the shadow offset.
    painter.setTransform(pavrinGeometry::poseTransform(pose), true);
}

void drawStemAndBall(QPainter &painter, const PavrinPose &pose, const QColor &stem, const QColor &ball)
{
    painter.save();
    const double knob = std::max(pose.knob, 0.0);
    painter.translate(knobFoot);
    painter.scale(knob, knob);
    painter.translate(-knobFoot);
    QPen pen(stem, 5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    // The lower end lies inside the body, which is painted later and covers it; the upper end runs
    // under the ball.
    painter.drawLine(QPointF(50, 38), QPointF(50, 24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ball);
    painter.drawEllipse(QRectF(43, 10.5, 14, 14));
    painter.restore();
}

} // namespace

const PavrinPose &PavrinPose::still()
{
    static const PavrinPose pose;
    return pose;
}

PavrinPose PavrinPose::sanitized() const
{
    const PavrinPose &rest = still();
    const auto finite = [](double value, double fallback) { return std::isfinite(value) ? value : fallback; };
    PavrinPose pose = *this;
    pose.stand = finite(stand, rest.stand);
    pose.lean = finite(lean, rest.lean);
    pose.knob = finite(knob, rest.knob);
    pose.turn = finite(turn, rest.turn);
    pose.drop = finite(drop, rest.drop);
    // Zero is replaced as well, because poseTransform() divides by squash.
    pose.squash = std::isfinite(squash) && squash != 0 ? squash : rest.squash;
    pose.hop = finite(hop, rest.hop);
    pose.opacity = finite(opacity, rest.opacity);
    return pose;
}

const PavrinPalette &PavrinPalette::light()
{
    // The colours follow the field order ground, first, second, knob, shadow, so reordering the
    // struct would silently swap them.
    static const PavrinPalette palette{rgb(240, 232, 197), rgb(20, 84, 71), rgb(104, 166, 78), rgb(197, 74, 48),
                                       rgb(198, 186, 140)};
    return palette;
}

const PavrinPalette &PavrinPalette::dark()
{
    static const PavrinPalette palette{rgb(25, 21, 14), rgb(240, 232, 197), rgb(38, 125, 94), rgb(221, 86, 56),
                                       rgb(52, 45, 31)};
    return palette;
}

const PavrinPalette &PavrinPalette::silhouette()
{
    static const PavrinPalette palette{Qt::transparent, Qt::white, Qt::white, Qt::white, Qt::transparent};
    return palette;
}

const PavrinPalette &PavrinPalette::forScheme(bool dark)
{
    return dark ? PavrinPalette::dark() : light();
}

const PavrinPalette &PavrinPalette::named(QStringView name)
{
    if (name == u"dark")
        return dark();
    if (name == u"silhouette")
        return silhouette();
    return light();
}

namespace pavrinGeometry {

const QPainterPath &body()
{
    static const QPainterPath path = [] {
        const double k = halfTop;
        const QPointF topLeft(50 - k, 36), topRight(50 + k, 36), tip(50, 93);
        QPainterPath p;
        p.setFillRule(Qt::WindingFill);
        // Starts at the middle of the left edge, so all three corners get an arc and the closing
        // line runs along that edge.
        p.moveTo((100 - k) / 2, 64.5);
        addTangentArc(p, topLeft, topRight, 6);
        addTangentArc(p, topRight, tip, 6);
        addTangentArc(p, tip, topLeft, 6);
        p.closeSubpath();
        return p;
    }();
    return path;
}

double stripeCrossing(double turn)
{
    // The sign flips when the cosine does, so the line sweeps left to right on each half turn. At
    // a quarter turn it jumps from about 84.2 to 15.8, both just outside the top edge, which spans
    // 17.1 to 82.9.
    const double sigma = std::cos(turn) >= 0 ? 1 : -1;
    return 50 + sigma * 1.04 * halfTop * std::sin(turn);
}

QTransform poseTransform(const PavrinPose &pose)
{
    const bool thirty = pose.liesAtThirty;
    const double hx = thirty ? 19.5 : 30;
    const double hy = thirty ? 3.5 * std::sqrt(3.0) - 31 : -31;
    const double angle = thirty ? 30 : -90;
    QTransform t;
    // Points pass through these steps from last to first: rotation, lying offset and hop, squash,
    // then drop.
    t.translate(0, -pose.drop);
    t.translate(footPoint.x(), footPoint.y());
    t.scale(1 / pose.squash, pose.squash);
    t.translate(-footPoint.x(), -footPoint.y());
    t.translate((1 - pose.stand) * hx, (1 - pose.stand) * hy + pose.hop);
    t.translate(pivot.x(), pivot.y());
    // Blends from the lying angle to the lean: with stand 0.5, lean 8 and the flat pose this is
    // -90 + 0.5 * 98 = -41°. At stand 1 the lying offset and angle drop out, so liesAtThirty has
    // no effect there.
    t.rotate(angle + pose.stand * (pose.lean - angle));
    t.translate(-pivot.x(), -pivot.y());
    return t;
}

} // namespace pavrinGeometry

void paintPavrinMark(QPainter &painter, double width, double height, const PavrinPose &rawPose,
                     const PavrinPalette &palette)
{
    const double k = std::min(width, height) / 100;
    // Written as a negation so that a NaN k returns too, along with empty and negative areas.
    if (!(k > 0))
        return;
    const PavrinPose pose = rawPose.sanitized();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * std::clamp(pose.opacity, 0.0, 1.0));
    painter.translate((width - 100 * k) / 2, (height - 100 * k) / 2);
    painter.scale(k, k);
    const QTransform fitted = painter.transform();

    // The shadow pass, offset, then the colour pass: stem, ball and body in the posed context.
    const auto pass = [&](QPointF offset, const QColor &stem, const QColor &ball, const QColor &body) {
        // Each pass starts again from the fit, or the second would add its pose to the first. The
        // offset goes on before the pose, so the shadow falls the same way however the top leans.
        painter.setTransform(fitted);
        painter.translate(offset);
        applyPose(painter, pose);
        drawStemAndBall(painter, pose, stem, ball);
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawPath(pavrinGeometry::body());
    };
    pass(shadowOffset, palette.shadow, palette.shadow, palette.shadow);
    pass(QPointF(0, 0), palette.first, palette.knob, palette.first);

    // Stripe, clipped to the body.
    const double x = 50 + (pavrinGeometry::stripeCrossing(pose.turn) - 50) * 63 / 57;
    // The stripe fills the left of the line while the cosine is positive and the right otherwise.
    // As the line jumps across, both fills cover the whole body, or half a turn later none of it,
    // so the switch is not seen.
    const double far = std::cos(pose.turn) > 0 ? -40 : 140;
    QPainterPath stripe;
    stripe.setFillRule(Qt::WindingFill);
    stripe.moveTo(50, 93);
    // stripeCrossing() holds at y 36, 57 units above the tip. Scaling by 63/57 carries the same
    // line up to y 30, clear of the body: a crossing at 60 gives x of about 61.05.
    stripe.lineTo(x, 30);
    stripe.lineTo(far, 30);
    stripe.lineTo(far, 93);
    stripe.closeSubpath();
    painter.setBrush(palette.second);
    painter.drawPath(stripe.intersected(pavrinGeometry::body()));
    painter.restore();
}

} // namespace ostrel
