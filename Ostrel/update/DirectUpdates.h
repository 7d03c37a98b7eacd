#pragma once
// DirectUpdates: the "Check for Updates…" menu item's side of the software updater. It starts the
// updater when made, mirrors the updater's can-check flag into canCheckForUpdates (false until the
// updater says otherwise; a change without a value turns it off; an equal value notifies nobody), and
// asks the updater for a user-initiated check. The updater may report on any thread: each report is
// posted to the main thread, and dropped when this object is gone by then.
//
// Made once, lazily, by the application, and kept for the process. Main thread.
#include "Ostrel/update/SoftwareUpdater.h"

#include <QObject>

#include <memory>

namespace ostrel {

class DirectUpdates : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // The application's checker, over NullUpdater.
    explicit DirectUpdates(QObject *parent = nullptr);
    explicit DirectUpdates(std::unique_ptr<SoftwareUpdater> updater, QObject *parent = nullptr);
    ~DirectUpdates() override;

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    Q_INVOKABLE void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool value);

    bool m_canCheckForUpdates = false;
    std::unique_ptr<SoftwareUpdater> m_updater; // last: its reports stop before the flag goes
};

} // namespace ostrel
