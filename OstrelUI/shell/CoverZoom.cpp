/*
 * Computes where the collapsed cover sits and steps it through mounting, expanding, collapsing and
 * unmounting. Once appear() has run, setPresented() drives open() and close(), which both raise
 * the generation; later steps compare the generation they belong to with the current one before
 * they act. Whoever runs the closing animation has to report back through closeFinished(), or the
 * cover stays mounted.
 */
#include "OstrelUI/shell/CoverZoom.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ostrel {

CoverZoomGeometry coverZoomGeometry(const std::optional<QRectF> &display, const QRectF &reader)
{
    CoverZoomGeometry geometry;
    const double width = reader.width();
    const double height = reader.height();
    geometry.collapsedHeight = height;
    if (!display)
        return geometry;
    const QRectF r = display->translated(-reader.topLeft());
    double scale = width > 1 ? r.width() / width : r.width();
    // The lower bound keeps the divisions by scale below finite even for a display of zero width.
    // Example: a 1000 × 800 reader and a 200 × 50 display give scale 0.2, collapsed height
    // min(800, 250) = 250 and radius 40.
    scale = std::clamp(scale, CoverZoomGeometry::minimumScale, 1.0);
    geometry.scale = scale;
    geometry.collapsedHeight = std::min(height, r.height() / scale);
    geometry.dx = r.center().x() - width / 2;
    geometry.dy = r.center().y() - height / 2;
    geometry.cornerRadius = CoverZoomGeometry::displayCorner / scale;
    return geometry;
}

void CoverZoomState::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    emit isPresentedChanged();
    if (!m_appeared)
        return; // the first value is taken by appear()
    if (presented)
        open();
    else
        close();
}

void CoverZoomState::appear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_presented && !m_mounted) {
        setMounted(true);
        setExpanded(true, Motion::none);
    }
}

void CoverZoomState::open()
{
    emit opening();
    ++m_generation;
    emit generationChanged();
    setMounted(true);
    // Starts from the collapsed state without animation, even when a closing is still running; the
    // expansion waits for the next event-loop turn so that the collapsed state can take effect
    // first.
    setExpanded(false, Motion::none);
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation && m_presented)
            setExpanded(true, Motion::opening);
    });
}

void CoverZoomState::close()
{
    ++m_generation;
    emit generationChanged();
    setExpanded(false, Motion::closing);
}

void CoverZoomState::closeFinished(int generation)
{
    if (generation == m_generation && !m_presented)
        setMounted(false);
}

void CoverZoomState::setMounted(bool mounted)
{
    if (mounted == m_mounted)
        return;
    m_mounted = mounted;
    emit isMountedChanged();
}

void CoverZoomState::setExpanded(bool expanded, Motion motion)
{
    // The motion is compared too because it shares isExpandedChanged: going from closing to none
    // while collapsed still has to be announced.
    if (expanded == m_expanded && motion == m_motion)
        return;
    m_expanded = expanded;
    m_motion = motion;
    emit isExpandedChanged();
}

CoverZoomGeometry CoverZoomState::geometry(const QVariant &display, const QRectF &reader) const
{
    const QVariant plain = plainValue(display);
    std::optional<QRectF> frame;
    if (plain.isValid() && plain.canConvert<QRectF>())
        frame = plain.toRectF();
    return coverZoomGeometry(frame, reader);
}

} // namespace ostrel
