#pragma once
// PlayOnModel: the "Play on" chooser as its view reads it: this computer's row (name, detail, chosen),
// the players found (rows {id, name, playing, isChosen, speakerMode}; `playing` and `speakerMode` only
// on the chosen row, and undefined when absent), whether a choice is under way, and the phase:
//
//   players             some player is listed (even while discovery is refused)
//   localNetworkDenied  nothing listed and discovery is not usable (no Avahi daemon)
//   none                nothing listed and the search has run for 5 s
//   searching           otherwise
//
// `active` is true while a chooser shows the model: each time it turns true the 5 s search starts
// again (on the model's clock: a steady clock unless a test sets one), and it is a browse request of
// the player while it stays true. The button face (`symbol`, `isLit`) follows the output route and the
// play target. The inputs are plain properties: SessionPlayOnModel writes them from the Player and
// forwards the actions to it; the base model records the actions in `calls` for the gallery and tests.
// Every write of an equal value notifies nobody. Main thread.
#include "OstrelPlatform/async/Clock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ostrel {

class Player;
class RemoteSettingsModel;

class PlayOnModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY changed)
    Q_PROPERTY(QString deviceDetail READ deviceDetail WRITE setDeviceDetail NOTIFY changed)
    Q_PROPERTY(bool isDeviceChosen READ isDeviceChosen WRITE setDeviceChosen NOTIFY changed)
    Q_PROPERTY(QVariantList players READ players WRITE setPlayers NOTIFY changed)
    Q_PROPERTY(bool discoveryRefused READ discoveryRefused WRITE setDiscoveryRefused NOTIFY changed)
    Q_PROPERTY(bool isChoosing READ isChoosing WRITE setChoosing NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(bool isLit READ isLit WRITE setLit NOTIFY changed)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool searchEnded READ searchEnded WRITE setSearchEnded NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    static constexpr std::chrono::seconds searchTime{5};

    explicit PlayOnModel(QObject *parent = nullptr);
    ~PlayOnModel() override;

    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &v) { assign(m_deviceName, v); }
    QString deviceDetail() const { return m_deviceDetail; }
    void setDeviceDetail(const QString &v) { assign(m_deviceDetail, v); }
    bool isDeviceChosen() const { return m_deviceChosen; }
    void setDeviceChosen(bool v) { assign(m_deviceChosen, v); }
    QVariantList players() const { return m_players; }
    void setPlayers(const QVariantList &v) { assign(m_players, v); }
    bool discoveryRefused() const { return m_refused; }
    void setDiscoveryRefused(bool v) { assign(m_refused, v); }
    bool isChoosing() const { return m_choosing; }
    void setChoosing(bool v) { assign(m_choosing, v); }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &v) { assign(m_symbol, v); }
    bool isLit() const { return m_lit; }
    void setLit(bool v) { assign(m_lit, v); }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool searchEnded() const { return m_searchEnded; }
    // Ends the search at once (the gallery pictures the phase that follows).
    void setSearchEnded(bool v) { assign(m_searchEnded, v); }
    QString phase() const;
    QStringList calls() const { return m_calls; }

    // The clock of the search (a steady clock when none); for tests, set before the model is active.
    static void setClockForTesting(const Clock *clock);

public slots:
    virtual void chooseDevice() { record(QStringLiteral("chooseDevice")); }
    virtual void choose(const QString &id) { record(QStringLiteral("choose ") + id); }
    virtual void setSpeakerMode(const QString &id, bool on)
    {
        record(QStringLiteral("speakerMode %1 %2").arg(id, on ? QStringLiteral("on") : QStringLiteral("off")));
    }

signals:
    void changed();
    void activeChanged();
    void callsChanged();

protected:
    // The chooser came on screen / left it.
    virtual void browsingStarted() {}
    virtual void browsingEnded() {}
    void record(const QString &call);

private:
    template <typename T>
    void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    void endSearch();

    QString m_deviceName;
    QString m_deviceDetail;
    bool m_deviceChosen = true;
    QVariantList m_players;
    bool m_refused = false;
    bool m_choosing = false;
    QString m_symbol = QStringLiteral("airplayaudio");
    bool m_lit = false;
    bool m_active = false;
    bool m_searchEnded = false;
    QStringList m_calls;
    std::unique_ptr<Clock::Alarm> m_searchAlarm;
};

// The chooser over the session's Player: its play-on state in, the choices out. The device name is
// the play-on settings' player name (the computer's name unless one was typed).
class SessionPlayOnModel final : public PlayOnModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    SessionPlayOnModel(Player *player, RemoteSettingsModel *settings, QObject *parent = nullptr);
    ~SessionPlayOnModel() override;

    void chooseDevice() override;
    void choose(const QString &id) override;
    void setSpeakerMode(const QString &id, bool on) override;

    // The line under the chosen player: the current track's title and artist, joined by " · ".
    static QString playingLine(const std::optional<QString> &title, const std::optional<QString> &artist);

protected:
    void browsingStarted() override;
    void browsingEnded() override;

private:
    void refresh();

    QPointer<Player> m_player;
    QPointer<RemoteSettingsModel> m_settings;
    bool m_browsing = false;
    struct Tasks;
    std::unique_ptr<Tasks> m_tasks;
};

} // namespace ostrel
