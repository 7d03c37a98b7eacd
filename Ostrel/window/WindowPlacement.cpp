/*
 * Saves a window's geometry and maximised state to settings and puts them back at the next launch.
 * restore() reads the pair, fits the rectangle to the screens present now, applies it, and only
 * then connects the window's change signals to follow(). From there a change while the window is
 * visible refreshes the remembered normal rectangle, if the window is in its normal state, and
 * writes the settings.
 */
#include "Ostrel/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

const QString normalKey = QStringLiteral("window/normal");
const QString maximisedKey = QStringLiteral("window/maximised");

// The largest window side kept: nothing larger reads back (a damaged file cannot ask for a huge window).
constexpr int largestSide = 32768;

qint64 distanceSquared(QPoint a, QPoint b)
{
    const qint64 dx = a.x() - b.x();
    const qint64 dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

WindowPlacement::WindowPlacement(QWindow *window, QSettings *settings, QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings)
{}

std::optional<WindowPlacement::Saved> WindowPlacement::read(QSettings &settings)
{
    // A missing key converts to a null rectangle, which is not valid, so a first launch ends at
    // the check below.
    const QRect normal = settings.value(normalKey).toRect();
    if (!normal.isValid() || normal.width() > largestSide || normal.height() > largestSide)
        return std::nullopt;
    return Saved{normal, settings.value(maximisedKey).toBool()};
}

std::optional<QRect> WindowPlacement::placement(QRect saved, const QList<QRect> &screens, QSize minimum)
{
    if (!saved.isValid())
        return std::nullopt;
    if (screens.isEmpty())
        return saved;
    // The screen the saved rectangle overlaps most, else the nearest one.
    const QRect *screen = nullptr;
    qint64 widest = 0;
    for (const QRect &candidate : screens) {
        // Rectangles that do not meet intersect to an empty one of area 0, which never beats
        // widest; on equal areas the earlier screen stays.
        const QRect common = candidate.intersected(saved);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > widest) {
            widest = area;
            screen = &candidate;
        }
    }
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const QRect &candidate : screens) {
        if (screen && widest > 0)
            break;
        const qint64 distance = distanceSquared(candidate.center(), saved.center());
        if (distance < nearest) {
            nearest = distance;
            screen = &candidate;
        }
    }
    // The screen bound comes last, so it wins over a minimum larger than the screen; the clamps
    // below rely on the size fitting.
    QSize size = saved.size().expandedTo(minimum).boundedTo(screen->size());
    QRect placed(saved.topLeft(), size);
    // A window whose centre is on the screen keeps its position, even if an edge hangs over.
    if (!screen->contains(placed.center())) {
        // QRect's right() is left + width - 1, hence the + 1: on a screen 1920 wide at 0, a window
        // 800 wide gets a left edge of at most 1120.
        placed.moveLeft(std::clamp(placed.left(), screen->left(), screen->right() + 1 - size.width()));
        placed.moveTop(std::clamp(placed.top(), screen->top(), screen->bottom() + 1 - size.height()));
    }
    return placed;
}

void WindowPlacement::restore()
{
    if (!m_window)
        return;
    // What the window does before this (its first placement as it shows) is not kept.
    if (const auto saved = read(*m_settings)) {
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.push_back(screen->availableGeometry());
        if (const auto placed = placement(saved->normal, screens, m_window->minimumSize())) {
            m_normal = *placed;
            m_window->setGeometry(*placed);
        }
        if (saved->maximised)
            m_window->showMaximized();
    }
    QWindow *window = m_window;
    connect(window, &QWindow::xChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::yChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::widthChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::heightChanged, this, &WindowPlacement::follow);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::follow);
}

void WindowPlacement::follow()
{
    if (!m_window || !m_window->isVisible())
        return;
    // In the other states the last normal rectangle stays, so leaving them after a relaunch has a
    // size to return to.
    if (!(m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_normal = m_window->geometry();
    save();
}

void WindowPlacement::save()
{
    if (!m_window)
        return;
    // Still invalid when nothing was restored and no normal geometry was seen; the stored
    // rectangle is then left alone.
    if (m_normal.isValid())
        m_settings->setValue(normalKey, m_normal);
    m_settings->setValue(maximisedKey, bool(m_window->windowStates() & Qt::WindowMaximized));
}

} // namespace ostrel
