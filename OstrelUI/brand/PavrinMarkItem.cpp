/*
 * Keeps the pose, palette name and bleed that the mark is drawn from, and passes launch questions
 * from QML on to PavrinLaunch. A setter given an equal value does nothing; otherwise it stores the
 * value, asks for a repaint and then signals. paint later reads all three values together.
 */
#include "OstrelUI/brand/PavrinMarkItem.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

PavrinMarkItem::PavrinMarkItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PavrinMarkItem::setPose(const PavrinPose &pose)
{
    if (pose == m_pose)
        return;
    m_pose = pose;
    update();
    emit poseChanged();
}

void PavrinMarkItem::setPaletteName(const QString &name)
{
    if (name == m_paletteName)
        return;
    m_paletteName = name;
    update();
    emit paletteChanged();
}

void PavrinMarkItem::setBleed(double bleed)
{
    // A bleed that is not a number or negative paints into the whole item.
    bleed = std::isfinite(bleed) ? std::max(0.0, bleed) : 0.0;
    if (bleed == m_bleed)
        return;
    m_bleed = bleed;
    update();
    emit bleedChanged();
}

void PavrinMarkItem::paint(QPainter *painter)
{
    // Held at 0 so that a bleed beyond half the shorter side cannot turn the mark's area negative.
    // For a 200 × 100 item with a bleed of 60, inner is 0, the bleed used is 50 and the area is
    // 100 × 0.
    const double inner = std::max(0.0, std::min(width(), height()) / 2 - m_bleed);
    const double bleed = std::min(width(), height()) / 2 - inner;
    painter->translate(bleed, bleed);
    paintPavrinMark(*painter, width() - 2 * bleed, height() - 2 * bleed, m_pose, PavrinPalette::named(m_paletteName));
}

PavrinLaunchFrame PavrinFunctions::launchFrame(double seconds, const QVariant &readyAt, const QString &handoff) const
{
    // Any handoff other than "pindah", an empty one included, counts as rebah.
    return PavrinLaunch::frame(seconds, optionalNumber(readyAt),
                               handoff == QLatin1String("pindah") ? PavrinHandoff::pindah : PavrinHandoff::rebah);
}

PavrinLaunchFrame PavrinFunctions::reducedFrame(double seconds, const QVariant &readyAt, bool keepMark) const
{
    return PavrinLaunch::reducedFrame(seconds, optionalNumber(readyAt), keepMark);
}

} // namespace ostrel
