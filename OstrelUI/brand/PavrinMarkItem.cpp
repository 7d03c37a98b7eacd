#include "OstrelUI/brand/PavrinMarkItem.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QPainter>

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

void PavrinMarkItem::paint(QPainter *painter)
{
    paintPavrinMark(*painter, width(), height(), m_pose, PavrinPalette::named(m_paletteName));
}

PavrinLaunchFrame PavrinFunctions::launchFrame(double seconds, const QVariant &readyAt, const QString &handoff) const
{
    return PavrinLaunch::frame(seconds, optionalNumber(readyAt),
                               handoff == QLatin1String("pindah") ? PavrinHandoff::pindah : PavrinHandoff::rebah);
}

PavrinLaunchFrame PavrinFunctions::reducedFrame(double seconds, const QVariant &readyAt, bool keepMark) const
{
    return PavrinLaunch::reducedFrame(seconds, optionalNumber(readyAt), keepMark);
}

} // namespace ostrel
