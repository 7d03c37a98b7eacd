/*
 * Carries snapshots from the watcher's thread to the owner's and passes on only those that alter
 * the route, the sink or its port. The watcher's handler does nothing but post a copy; the
 * comparison and the callback happen in apply(), so the kept state needs no lock.
 */
#include "OstrelAudio/device/OutputRouteObserver.h"

#include "OstrelAudio/device/OutputDeviceWatcher.h"
#include "OstrelPlatform/async/Post.h"

namespace ostrel {

OutputRouteObserver::OutputRouteObserver(AudioOutputRoute::Handler onChange)
    : m_onChange(std::move(onChange)), m_context(std::make_unique<QObject>())
{
    QObject *context = m_context.get();
    m_watcher =
        std::make_unique<OutputDeviceWatcher>("ostrel-outroute", [this, context](const OutputDeviceSnapshot &snapshot) {
            postTo(context, [this, snapshot] { apply(snapshot); });
        });
    m_watcher->start();
}

OutputRouteObserver::~OutputRouteObserver()
{
    m_watcher.reset();
}

void OutputRouteObserver::apply(const OutputDeviceSnapshot &snapshot)
{
    const auto &reading = snapshot.defaultDevice;
    std::optional<std::string> device = reading ? std::optional(reading->name) : std::nullopt;
    std::string port = reading ? reading->activePortName : std::string();
    std::optional<OutputRoute> route = AudioOutputRoute::route(reading);
    // The first reading passes even when it gives no route. A port change is reported although the
    // route may stay equal, such as builtIn before and after; a change of sample rate alone is
    // not.
    const bool changed = !m_hasReading || device != m_device || port != m_port || route != m_route;
    if (!changed)
        return;
    m_hasReading = true;
    m_device = std::move(device);
    m_port = std::move(port);
    m_route = std::move(route);
    if (m_onChange)
        m_onChange(m_route);
}

} // namespace ostrel
