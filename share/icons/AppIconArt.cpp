/*
 * Draws the application's icon from one fixed look, either as pixels or as SVG text. The pixel
 * form hands a painter to paintIconPreview, while the SVG form rebuilds the same picture as a list
 * of filled paths and writes them out in list order, later ones covering earlier ones. Both take
 * the square and its corner radius from the same two helpers, so they agree at any size. The
 * outlines of the mark are repeated here as numbers, so a change to the painted mark has to be
 * made here as well.
 */
#include "share/icons/AppIconArt.h"

#include "OstrelUI/brand/PavrinMark.h"
#include "OstrelUI/controls/buttons/IconPreviewItem.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTextStream>

#include <algorithm>

namespace ostrel {

namespace {

// As the window's icon (OstrelScreens/settings/AppIcon.cpp): the square fills 10/12 of the cell, its
// corners rounded by 0.225 of its side.
QRectF groundArea(double side)
{
    // For a side of 120 the inset is 10, the square 100 wide and its corner radius 22.5.
    const double inset = side / 12;
    return QRectF(inset, inset, side - 2 * inset, side - 2 * inset);
}

double cornerRadius(const QRectF &area)
{
    return area.width() * 0.225;
}

const IconPreviewLook &look()
{
    // Looked up once and copied. The name must be one that IconPreviewLook knows, since the result
    // is dereferenced without a check.
    static const IconPreviewLook pandan = *IconPreviewLook::named(u"IconPandan");
    return pandan;
}

QString number(double value)
{
    // Three decimals, then trailing zeros and a bare point are dropped: 12.500 becomes 12.5 and
    // 100.000 becomes 100. The fixed format always has a point, which stops the loop before it
    // eats zeros of the whole part. Tiny negatives such as -0.0004 end as "-0" and are written as
    // 0.
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

// Turns a painter path into the text of an SVG "d" attribute. Qt stores a cubic curve as one
// CurveTo element followed by two CurveToData elements, so "C" and its first control point come
// from one element and the other two points are appended to it.
QString pathData(const QPainterPath &path)
{
    QString data;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        const QString point = number(element.x) + u' ' + number(element.y);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            // A new subpath first closes the one before it; the last one is closed after the loop.
            if (!data.isEmpty())
                data += QStringLiteral("Z");
            data += u'M' + point;
            break;
        case QPainterPath::LineToElement:
            data += u'L' + point;
            break;
        case QPainterPath::CurveToElement:
            data += u'C' + point;
            break;
        case QPainterPath::CurveToDataElement:
            data += u' ' + point;
            break;
        }
    }
    return data + QStringLiteral("Z");
}

} // namespace

QImage paintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared first; the margin and the area outside
    // the rounded corners stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = groundArea(size);
    paintIconPreview(painter, area, cornerRadius(area), look());
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

// The outlines of paintIconPreview and paintPavrinMark (OstrelUI/brand/PavrinMark.cpp) for the resting
// pose: a shadow pass offset by (2.8, 3.7) mark units, then the colour pass, each a stem (a line of
// width 5 with round ends), a ball and the body; then the stripe, clipped to the body.
AppIconShapes appIconShapes(double side)
{
    const IconPreviewLook &pandan = look();
    AppIconShapes shapes;
    const QRectF area = groundArea(side);
    shapes.ground.addRoundedRect(area, cornerRadius(area), cornerRadius(area));
    shapes.groundFill = QLinearGradient(area.topLeft(), area.bottomLeft());
    shapes.groundFill.setColorAt(0, pandan.palette.ground);
    shapes.groundFill.setColorAt(1, pandan.groundBottom);

    // The mark takes three quarters of the square's side, centred; 100 mark units across.
    const double markSide = std::min(area.width(), area.height()) * 0.75;
    // With a side of 120 the square is 100 wide, the mark 75, and its corner lies at 22.5, so the
    // mark's middle (50, 50) lands on 60, the centre of the icon.
    const QPointF markCorner(area.center().x() - markSide / 2, area.center().y() - markSide / 2);
    // Qt applies the scale to a point first and the translation after it, although they are
    // written the other way round.
    const QTransform fitted =
        QTransform::fromTranslate(markCorner.x(), markCorner.y()).scale(markSide / 100, markSide / 100);
    PavrinPose pose = PavrinPose::still();
    pose.lean = pandan.lean;
    const QTransform posed = pavrinGeometry::poseTransform(pose);

    QPainterPath stemLine;
    stemLine.moveTo(50, 38);
    stemLine.lineTo(50, 24);
    QPainterPathStroker stroker;
    stroker.setWidth(5);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    // Turns the line into a filled outline, so every shape needs only a fill. The round ends reach
    // 2.5 units past the line, up to y 21.5, and so overlap the ball, whose lower edge is at 24.5.
    const QPainterPath stem = stroker.createStroke(stemLine);
    QPainterPath ball;
    ball.addEllipse(QRectF(43, 10.5, 14, 14));

    const auto pass = [&](QPointF offset, const QColor &stemColour, const QColor &ballColour,
                          const QColor &bodyColour) {
        // Qt multiplies from left to right: pose, offset, then fit. The shadow's offset is
        // therefore not turned by the lean, yet grows with the icon; at a scale of 0.75 it is 2.1
        // to the right and 2.775 down.
        const QTransform to = posed * QTransform::fromTranslate(offset.x(), offset.y()) * fitted;
        shapes.mark.push_back({to.map(stem), stemColour});
        shapes.mark.push_back({to.map(ball), ballColour});
        shapes.mark.push_back({to.map(pavrinGeometry::body()), bodyColour});
    };
    const PavrinPalette &palette = pandan.palette;
    // The shadow goes first so that the colour pass covers it.
    pass(QPointF(2.8, 3.7), palette.shadow, palette.shadow, palette.shadow);
    pass(QPointF(0, 0), palette.first, palette.knob, palette.first);

    // Extends the stripe's slanted edge, which starts at (50, 93), from 57 units above that point
    // to 63, where y is 30. A crossing at 69 gives 50 + 19 * 63 / 57 = 71.
    const double x = 50 + (pavrinGeometry::stripeCrossing(pose.turn) - 50) * 63 / 57;
    // The turn decides which side of the edge is filled. Both values lie well outside the 100-unit
    // mark, so the body's outline, not this one, bounds the stripe there.
    const double far = std::cos(pose.turn) > 0 ? -40 : 140;
    QPainterPath stripe;
    stripe.moveTo(50, 93);
    stripe.lineTo(x, 30);
    stripe.lineTo(far, 30);
    stripe.lineTo(far, 93);
    stripe.closeSubpath();
    // Clipped while both outlines are still in mark units, then mapped as the colour pass maps the
    // body, so their shared edges coincide.
    shapes.mark.push_back({(posed * fitted).map(stripe.intersected(pavrinGeometry::body())), palette.second});
    return shapes;
}

QString appIconSvg(double side)
{
    const AppIconShapes shapes = appIconShapes(side);
    const QRectF area = groundArea(side);
    QString svg;
    QTextStream out(&svg);
    const QString size = number(side);
    // The viewBox equals the width and height, so the path coordinates, computed for this side,
    // are used unscaled.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size << "\" viewBox=\"0 0 "
        << size << ' ' << size << "\">\n"
        << "  <title>Ostrel</title>\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"ground\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" << number(area.top())
        << "\" x2=\"0\" y2=\"" << number(area.bottom()) << "\">\n";
    for (const auto &[at, colour] : shapes.groundFill.stops())
        out << "      <stop offset=\"" << number(at) << "\" stop-color=\"" << colour.name() << "\"/>\n";
    out << "    </linearGradient>\n"
        << "  </defs>\n"
        << "  <rect x=\"" << number(area.x()) << "\" y=\"" << number(area.y()) << "\" width=\"" << number(area.width())
        << "\" height=\"" << number(area.height()) << "\" rx=\"" << number(cornerRadius(area)) << "\" ry=\""
        << number(cornerRadius(area)) << "\" fill=\"url(#ground)\"/>\n";
    for (const AppIconShapes::Shape &shape : shapes.mark) {
        // Written for every path because the defaults differ: a QPainterPath starts as odd-even,
        // an SVG path as nonzero, and overlapping subpaths would otherwise fill differently.
        const char *rule = shape.path.fillRule() == Qt::OddEvenFill ? "evenodd" : "nonzero";
        out << "  <path fill=\"" << shape.colour.name() << "\" fill-rule=\"" << rule << "\" d=\""
            << pathData(shape.path) << "\"/>\n";
    }
    out << "</svg>\n";
    return svg;
}

} // namespace ostrel
