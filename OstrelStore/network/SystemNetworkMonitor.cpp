/*
 * Picks a reachability backend at construction and passes its reports on to the base class as
 * online or offline.
 */
#include "OstrelStore/network/SystemNetworkMonitor.h"

#include "OstrelPlatform/system/Log.h"

namespace ostrel {

SystemNetworkMonitor::SystemNetworkMonitor(QObject *parent) : NetworkMonitor(parent)
{
    // The || chain stops at the first backend that loads, so the default is tried last.
    const bool loaded = QNetworkInformation::loadBackendByName(QStringLiteral("networkmanager")) ||
                        QNetworkInformation::loadBackendByName(QStringLiteral("glib")) ||
                        QNetworkInformation::loadDefaultBackend();
    auto *information = QNetworkInformation::instance();
    if (!loaded || !information) {
        log::info("network", "no reachability backend is available; the computer counts as online");
        return;
    }
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { update(countsAsOnline(reachability)); });
    // The signal reports only later changes, so the present state has to be read once here.
    update(countsAsOnline(information->reachability()));
}

bool SystemNetworkMonitor::countsAsOnline(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace ostrel
