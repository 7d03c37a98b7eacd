#pragma once
// PlayerModel: the player as the player components see it: display values in, actions out. The mini
// player, the toolbar player, the transport and the mode buttons take these values as properties and
// report presses as signals; a screen binds them to a PlayerModel:
//
//     OstrelMiniPlayer {
//         title: player.title; isPlaying: player.isPlaying; …
//         onToggle: player.toggle()
//     }
//
// The screens attach the real Player by a subclass that writes the values as the Player changes and
// forwards the actions; FakePlayerModel serves the gallery and the tests. Values: `artwork` is
// {item, tag} or null; `detail`, `playerName` and `duration` are undefined when absent; `volume` is
// undefined while the volume cannot be set here. position() is read by the components' own clocks,
// never bound. Every write of an equal value notifies nobody. Main thread only.
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class PlayerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PlayerModel is attached by the screens; use FakePlayerModel in tests")
    Q_PROPERTY(bool hasTrack READ hasTrack WRITE setHasTrack NOTIFY changed)
    Q_PROPERTY(QVariant artwork READ artwork WRITE setArtwork NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QVariant artist READ artist WRITE setArtist NOTIFY changed)
    Q_PROPERTY(QVariant detail READ detail WRITE setDetail NOTIFY changed)
    Q_PROPERTY(QVariant playerName READ playerName WRITE setPlayerName NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setPlaying NOTIFY changed)
    Q_PROPERTY(bool isBuffering READ isBuffering WRITE setBuffering NOTIFY changed)
    Q_PROPERTY(bool isShuffled READ isShuffled WRITE setShuffled NOTIFY changed)
    Q_PROPERTY(QString repeatSymbol READ repeatSymbol WRITE setRepeatSymbol NOTIFY changed)
    Q_PROPERTY(bool isRepeating READ isRepeating WRITE setRepeating NOTIFY changed)
    Q_PROPERTY(bool isFavourite READ isFavourite WRITE setFavourite NOTIFY changed)
    Q_PROPERTY(QVariant duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(QVariant volume READ volume WRITE setVolume NOTIFY changed)

public:
    using QObject::QObject;

    bool hasTrack() const { return m_hasTrack; }
    void setHasTrack(bool v) { assign(m_hasTrack, v); }
    QVariant artwork() const { return m_artwork; }
    void setArtwork(const QVariant &v) { assignVariant(m_artwork, v); }
    QString title() const { return m_title; }
    void setTitle(const QString &v) { assign(m_title, v); }
    QVariant artist() const { return m_artist; }
    void setArtist(const QVariant &v) { assignVariant(m_artist, v); }
    QVariant detail() const { return m_detail; }
    void setDetail(const QVariant &v) { assignVariant(m_detail, v); }
    QVariant playerName() const { return m_playerName; }
    void setPlayerName(const QVariant &v) { assignVariant(m_playerName, v); }
    bool isPlaying() const { return m_playing; }
    void setPlaying(bool v) { assign(m_playing, v); }
    bool isBuffering() const { return m_buffering; }
    void setBuffering(bool v) { assign(m_buffering, v); }
    bool isShuffled() const { return m_shuffled; }
    void setShuffled(bool v) { assign(m_shuffled, v); }
    QString repeatSymbol() const { return m_repeatSymbol; }
    void setRepeatSymbol(const QString &v) { assign(m_repeatSymbol, v); }
    bool isRepeating() const { return m_repeating; }
    void setRepeating(bool v) { assign(m_repeating, v); }
    bool isFavourite() const { return m_favourite; }
    void setFavourite(bool v) { assign(m_favourite, v); }
    QVariant duration() const { return m_duration; }
    void setDuration(const QVariant &v) { assignVariant(m_duration, v); }
    QVariant volume() const { return m_volume; }
    void setVolume(const QVariant &v) { assignVariant(m_volume, v); }

    // The playback position in seconds, read by the components' clocks.
    Q_INVOKABLE virtual double position() { return 0; }

public slots:
    virtual void toggle() {}
    virtual void next() {}
    virtual void previous() {}
    virtual void toggleShuffle() {}
    virtual void cycleRepeat() {}
    virtual void toggleFavourite() {}
    virtual void seek(double seconds) { Q_UNUSED(seconds) }
    virtual void changeVolume(double volume) { Q_UNUSED(volume) }

signals:
    void changed();

private:
    template <typename T>
    void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    void assignVariant(QVariant &field, const QVariant &value);

    bool m_hasTrack = false;
    QVariant m_artwork;
    QString m_title;
    QVariant m_artist;
    QVariant m_detail;
    QVariant m_playerName;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_shuffled = false;
    QString m_repeatSymbol = QStringLiteral("repeat");
    bool m_repeating = false;
    bool m_favourite = false;
    QVariant m_duration;
    QVariant m_volume;
};

// A PlayerModel for the gallery and the tests: the values are set directly, the position is
// `positionSeconds`, every read of it counts in `positionReads`, and every action is recorded by name
// in `calls` ("toggle", "next", "seek 42", …). setState("playing" | "paused" | "idle") fills in a
// sample track in that state. Actions change nothing else.
class FakePlayerModel : public PlayerModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double positionSeconds READ positionSeconds WRITE setPositionSeconds NOTIFY positionSecondsChanged)
    Q_PROPERTY(int positionReads READ positionReads NOTIFY positionRead)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    // Writing one of "playing", "paused", "idle" calls setState() (for declarations in QML).
    Q_PROPERTY(QString sample READ sample WRITE setState NOTIFY sampleChanged)

public:
    using PlayerModel::PlayerModel;

    double positionSeconds() const { return m_position; }
    void setPositionSeconds(double seconds);
    int positionReads() const { return m_positionReads; }
    QStringList calls() const { return m_calls; }

    double position() override;
    Q_INVOKABLE void setState(const QString &state);
    QString sample() const { return m_sample; }
    Q_INVOKABLE void clearCalls();

    void toggle() override { record(QStringLiteral("toggle")); }
    void next() override { record(QStringLiteral("next")); }
    void previous() override { record(QStringLiteral("previous")); }
    void toggleShuffle() override { record(QStringLiteral("shuffle")); }
    void cycleRepeat() override { record(QStringLiteral("repeat")); }
    void toggleFavourite() override { record(QStringLiteral("favourite")); }
    void seek(double seconds) override { record(QStringLiteral("seek %1").arg(seconds)); }
    void changeVolume(double volume) override { record(QStringLiteral("volume %1").arg(volume)); }

signals:
    void positionSecondsChanged();
    void positionRead();
    void callsChanged();
    void sampleChanged();

private:
    void record(const QString &call);
    double m_position = 0;
    int m_positionReads = 0;
    QStringList m_calls;
    QString m_sample;
};

} // namespace ostrel
