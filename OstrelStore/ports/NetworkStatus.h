#pragma once
// NetworkStatus: what the player asks of the network monitor: whether the computer is online and the
// kind of network (always wifi on the desktop), each with a change signal emitted only when the value
// changes. The network monitor implements it; the player's tests use a fake. Main thread only.
// Qt's headers first: moc reads the standard library's C++20 headers only after them.
#include <QObject>

#include "OstrelCore/playback/PlaybackSettings.h"

namespace ostrel {

class NetworkStatus : public QObject {
    Q_OBJECT
public:
    explicit NetworkStatus(QObject *parent = nullptr) : QObject(parent) {}
    ~NetworkStatus() override = default;

    virtual bool isOnline() const = 0;
    virtual NetworkKind kind() const = 0;

Q_SIGNALS:
    void isOnlineChanged();
    void kindChanged();
};

} // namespace ostrel
