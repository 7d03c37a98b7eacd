#pragma once
// RemoteSettingsModel: this device's play-on settings as the application observes them: offered as a
// player ("Available as a player"), the name typed for it, speaker mode, and the fixed player id. Every
// setter saves the settings at once, so a change survives a restart; a change made through the store
// by anyone else (the settings screen, another model over the same store) is picked up as well and
// announced once with changed().
//
// Assigning a value equal to the current one notifies nobody but still writes the three settings.
// playerName is the trimmed custom name when that leaves text, else the computer's name (defaultName,
// given by the application once it is known; "Computer" until then). speakerModeInEffect: available
// and speakerMode both on.
//
// The settings page edits it; the play-on host and the command layer read it. Main thread.
#include "OstrelCore/link/RemoteSettings.h"
#include "OstrelPlatform/settings/SettingsStore.h"

#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class RemoteSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the play-on settings.")
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY changed)
    Q_PROPERTY(QString customName READ customNameText NOTIFY changed)
    Q_PROPERTY(bool speakerMode READ speakerMode WRITE setSpeakerMode NOTIFY changed)
    Q_PROPERTY(QString playerName READ playerName NOTIFY changed)
    Q_PROPERTY(QString defaultName READ defaultName NOTIFY changed)
    Q_PROPERTY(bool speakerModeInEffect READ speakerModeInEffect NOTIFY changed)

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

    QString customNameText() const;
    QString playerName() const;
    QString defaultName() const { return m_computerName; }
    bool speakerModeInEffect() const { return m_settings.isSpeakerActive(); }
    // The computer's name, the fallback of the player name.
    void setComputerName(const QString &name);
    // Stores a typed player name: trimmed of white space and line breaks, none when nothing is left.
    // Answers the custom name now stored ("" for none), for the field to show.
    Q_INVOKABLE QString commitPlayerName(const QString &draft);

    SettingsStore &store() const { return *m_store; }

signals:
    void changed();

private:
    void update(RemoteSettings next);
    void reload();

    std::shared_ptr<SettingsStore> m_store;
    RemoteSettings m_settings;
    QUuid m_deviceID;
    QString m_computerName = QStringLiteral("Computer");
    std::vector<SettingsStore::ObserverID> m_observers;
};

} // namespace ostrel
