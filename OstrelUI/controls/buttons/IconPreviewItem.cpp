/*
 * Paints a small icon picture from a fixed table of looks, one for each known name. Setting the
 * name looks up its look and stores it, and paint hands that stored look to paintIconPreview,
 * which draws ground, mark and arcs in that order. An unknown name leaves the stored look empty,
 * and paint then draws nothing. The setters return early on an unchanged value, so signals and
 * repaints follow real changes.
 */
#include "OstrelUI/controls/buttons/IconPreviewItem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace ostrel {

namespace {

struct NamedLook {
    QStringView name;
    IconPreviewLook look;
};

// Ground (top), body, stripe, ball, shadow; ground at the bottom; lean; singing.
const std::array<NamedLook, 6> &looks()
{
    // Built once, on the first call, and shared by reference afterwards. The two IconJambu entries
    // share their colours and differ in lean and in singing.
    static const std::array<NamedLook, 6> table{{
        {u"IconPandan", {PavrinPalette::light(), QColor(221, 208, 160), 8, false}},
        {u"IconTalas",
         {{QColor(228, 214, 238), QColor(86, 50, 118), QColor(168, 128, 200), QColor(236, 196, 84),
           QColor(196, 178, 212)},
          QColor(202, 182, 220),
          8,
          false}},
        {u"IconOmbak",
         {{QColor(32, 78, 128), QColor(232, 240, 244), QColor(72, 166, 206), QColor(240, 142, 80), QColor(16, 44, 78)},
          QColor(14, 42, 82),
          8,
          false}},
        {u"IconSantan",
         {{QColor(252, 248, 238), QColor(122, 86, 56), QColor(226, 212, 184), QColor(92, 140, 72),
           QColor(224, 214, 192)},
          QColor(236, 226, 204),
          8,
          false}},
        {u"IconJambu",
         {{QColor(252, 228, 230), QColor(196, 38, 68), QColor(248, 150, 162), QColor(64, 130, 72),
           QColor(232, 194, 200)},
          QColor(244, 198, 204),
          8,
          false}},
        {u"IconJambuSinging",
         {{QColor(252, 228, 230), QColor(196, 38, 68), QColor(248, 150, 162), QColor(64, 130, 72),
           QColor(232, 194, 200)},
          QColor(244, 198, 204),
          -14,
          true}},
    }};
    return table;
}

} // namespace

std::optional<IconPreviewLook> IconPreviewLook::named(QStringView imageName)
{
    // The match is exact and case-sensitive, and the caller receives a copy of the entry's look.
    for (const auto &entry : looks()) {
        if (entry.name == imageName)
            return entry.look;
    }
    return std::nullopt;
}

void paintIconPreview(QPainter &painter, const QRectF &area, double cornerRadius, const IconPreviewLook &look)
{
    if (area.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(area, cornerRadius, cornerRadius);
    // The clip must be set before the fill, which covers the whole rectangle; it also cuts
    // whatever the mark and arcs draw beyond the rounded corners.
    painter.setClipPath(frame);
    QLinearGradient ground(area.topLeft(), area.bottomLeft());
    ground.setColorAt(0, look.palette.ground);
    ground.setColorAt(1, look.groundBottom);
    painter.fillRect(area, ground);

    // The mark takes three quarters of the side, a little left of centre when it sings.
    const double side = std::min(area.width(), area.height()) * 0.75;
    // For a 56 by 56 area the side is 42. A singing look shifts by -4.2, so the mark starts at x
    // 2.8 instead of 7, with y at 7 either way.
    const double shift = look.singing ? -side * 0.1 : 0;
    const QRectF markArea(area.center().x() - side / 2 + shift, area.center().y() - side / 2, side, side);
    PavrinPose pose = PavrinPose::still();
    pose.lean = look.lean;
    painter.save();
    // The mark painter receives a size but no position, so the origin moves to the mark's corner.
    // The inner restore puts it back, because the arcs below use the area's coordinates.
    painter.translate(markArea.topLeft());
    paintPavrinMark(painter, markArea.width(), markArea.height(), pose, look.palette);
    painter.restore();

    if (look.singing) {
        // Three arcs opening to the upper right, from the ball outwards.
        QPen pen(look.palette.knob, std::max(1.0, side * 0.05), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPointF source(markArea.left() + side * 0.62, markArea.top() + side * 0.2);
        for (int index = 1; index <= 3; ++index) {
            // With a side of 42 the radii are 4.2, 8.4 and 12.6. Qt counts arc angles in
            // sixteenths of a degree, counter-clockwise from three o'clock, so each arc runs from
            // -20 to 50 degrees.
            const double radius = side * 0.1 * index;
            painter.drawArc(QRectF(source.x() - radius, source.y() - radius, 2 * radius, 2 * radius), -20 * 16,
                            70 * 16);
        }
    }
    painter.restore();
}

IconPreviewItem::IconPreviewItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void IconPreviewItem::setImageName(const QString &name)
{
    if (name == m_imageName)
        return;
    m_imageName = name;
    // The look must be replaced before the signal, since known is read from it and shares
    // imageNameChanged.
    m_look = IconPreviewLook::named(name);
    emit imageNameChanged();
    update();
}

void IconPreviewItem::setCornerRadius(double radius)
{
    // Cleaning comes before the comparison: NaN is unequal even to itself and would otherwise
    // signal on every call.
    const double sane = std::isfinite(radius) && radius > 0 ? radius : 0;
    if (sane == m_cornerRadius)
        return;
    m_cornerRadius = sane;
    emit cornerRadiusChanged();
    update();
}

void IconPreviewItem::paint(QPainter *painter)
{
    if (m_look)
        paintIconPreview(*painter, boundingRect(), m_cornerRadius, *m_look);
}

} // namespace ostrel
