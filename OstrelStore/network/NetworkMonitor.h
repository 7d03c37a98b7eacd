#pragma once
// NetworkMonitor: whether the computer is online, and the kind of network it is on, for the stores and
// the player. One monitor per process, made at start-up and handed to every per-account service.
//
// Until the first update arrives the monitor reads online and Wi-Fi. Every network counts as Wi-Fi
// on the desktop: kind() never gives cellular. A change is published on the main thread; an update that
// repeats the current value notifies no one.
//
// This class is what the consumers read and observe (the player through NetworkStatus, whose change
// signals it emits); SystemNetworkMonitor feeds it from the system, and tests feed it by hand (update()).
// Thread: the main thread.
#include "OstrelStore/ports/NetworkStatus.h"

namespace ostrel {

class NetworkMonitor : public NetworkStatus {
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)

public:
    explicit NetworkMonitor(QObject *parent = nullptr) : NetworkStatus(parent) {}

    bool isOnline() const override { return m_isOnline; }
    NetworkKind kind() const override { return m_kind; }

    // Applies one update: each value is stored, and its observers told, only when it differs.
    void update(bool isOnline, NetworkKind kind = NetworkKind::wifi);

private:
    NetworkKind m_kind = NetworkKind::wifi;
    bool m_isOnline = true;
};

} // namespace ostrel
