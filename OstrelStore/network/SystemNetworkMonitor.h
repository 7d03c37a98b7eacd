#pragma once
// SystemNetworkMonitor: the NetworkMonitor fed by the system's reachability (QNetworkInformation, with
// its NetworkManager backend, else its GLib one).
//
// Online, site, local and unknown reachability count as online; disconnected is offline. Without any
// backend the monitor stays online for the life of the process (and says so once in the log). The kind
// is always Wi-Fi, whatever the interface or its cost.
// Thread: the main thread; QNetworkInformation reports there.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelStore/network/NetworkMonitor.h"
#endif

#include <QNetworkInformation>

namespace ostrel {

class SystemNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT

public:
    explicit SystemNetworkMonitor(QObject *parent = nullptr);

    // The rule: every reachability but disconnected counts as online.
    static bool countsAsOnline(QNetworkInformation::Reachability reachability);
};

} // namespace ostrel
