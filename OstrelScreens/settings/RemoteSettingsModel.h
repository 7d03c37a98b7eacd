#pragma once
// RemoteSettingsModel: this device's play-on settings as the application observes them: offered as a
// player ("Available as a player"), the name typed for it, speaker mode, and the fixed player id. Every
// setter saves the settings at once, so a change survives a restart; a change made through the store
// by anyone else (the settings screen, another model over the same store) is picked up as well and
// announced once with changed().
//
// The settings screen will edit it; the play-on host and the command layer read it. Main thread.
#include "OstrelCore/link/RemoteSettings.h"
#include "OstrelPlatform/settings/SettingsStore.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class RemoteSettingsModel : public QObject {
    Q_OBJECT

public:
    explicit RemoteSettingsModel(std::shared_ptr<SettingsStore> store, QObject *parent = nullptr);
    ~RemoteSettingsModel() override;

    const RemoteSettings &settings() const { return m_settings; }
    bool available() const { return m_settings.available; }
    const std::optional<std::string> &customName() const { return m_settings.customName; }
    bool speakerMode() const { return m_settings.speakerMode; }
    // Made and saved once when missing; fixed for the model's life.
    QUuid deviceID() const { return m_deviceID; }

    void setAvailable(bool on);
    void setCustomName(std::optional<std::string> name);
    void setSpeakerMode(bool on);

    SettingsStore &store() const { return *m_store; }

signals:
    void changed();

private:
    void update(RemoteSettings next);
    void reload();

    std::shared_ptr<SettingsStore> m_store;
    RemoteSettings m_settings;
    QUuid m_deviceID;
    std::vector<SettingsStore::ObserverID> m_observers;
};

} // namespace ostrel
