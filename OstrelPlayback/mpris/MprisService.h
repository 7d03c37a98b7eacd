#pragma once
// MprisService: publishes a Player on the D-Bus session bus as an MPRIS 2 media player, so that media
// keys, the desktop's media controls and playerctl reach it.
//
//   bus name  org.mpris.MediaPlayer2.ostrel, or org.mpris.MediaPlayer2.ostrel.instance<pid> when
//             another process holds it
//   object    /org/mpris/MediaPlayer2, interfaces org.mpris.MediaPlayer2 (Raise, Quit) and
//             org.mpris.MediaPlayer2.Player
//
// The Player's now-playing information becomes Metadata (mpris:trackid is made from the queue
// entry's id, never from a server id: it must be a valid object path), its state PlaybackStatus
// (Playing; Paused, also while waiting for data; Stopped when nothing is current). Position is read
// in microseconds when asked; a seek emits Seeked. LoopStatus, Shuffle and Volume are writable and
// map to repeat, shuffle and the volume. Stop pauses. Seek offsets are added in doubles and the
// target is clamped at 0, so no offset overflows or reaches the Player as a negative position; a
// SetPosition for a track that is no longer current, or outside the track, is ignored.
// mpris:length is the duration in whole microseconds, at most largestMicroseconds (2^53, about 285
// years: the most that media controls reading numbers as doubles, GNOME Shell among them, still read
// exactly); a duration that is not positive or not finite gives no length (unknown, as MPRIS has it).
// PropertiesChanged goes out for every change of a published property (Position excepted, as MPRIS
// asks).
//
// Lifecycle: publish() registers the object and a name; destruction gives both up. The Player must
// outlive the service, or be shut down first (the service then shows Stopped and empty metadata).
// Main thread only.
#include <QObject>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>

namespace ostrel {

class MprisPlayerAdaptor;
class Player;

class MprisService : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString identity = QStringLiteral("Ostrel");
        QString busNameSuffix = QStringLiteral("ostrel");
        std::function<void()> onRaise; // Raise: show the window; nothing when empty
        std::function<void()> onQuit;  // Quit: end the application; nothing when empty
    };

    MprisService(Player *player, Options options, QDBusConnection bus = QDBusConnection::sessionBus(),
                 QObject *parent = nullptr);
    ~MprisService() override;

    // Registers the object and a bus name; the name taken, or none (said in the log) when the bus
    // cannot be used.
    std::optional<QString> publish();

    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";
    // The object path an entry is published as.
    static QDBusObjectPath trackPath(const QUuid &entry);
    static constexpr qlonglong largestMicroseconds = qlonglong(1) << 53;
    // A time in seconds as MPRIS microseconds: rounded, at most largestMicroseconds; none for a time
    // that is not positive or not finite.
    static std::optional<qlonglong> microseconds(double seconds);

    // --- what the adaptors call ---
    Player *player() const { return m_player; }
    const Options &options() const { return m_options; }
    QVariantMap metadata() const;
    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    qlonglong positionMicroseconds() const;
    void seekBy(qlonglong offsetMicroseconds);
    void setPosition(const QDBusObjectPath &track, qlonglong positionMicroseconds);

private:
    // The Player interface's properties that PropertiesChanged reports.
    QVariantMap playerProperties() const;
    void scheduleUpdate();
    void sendChanges();
    void sendSeeked();

    Player *m_player;
    MprisPlayerAdaptor *m_playerAdaptor = nullptr; // a child
    Options m_options;
    QDBusConnection m_bus;
    std::optional<QString> m_name;
    QVariantMap m_sent; // the properties as last reported
    bool m_updateScheduled = false;
};

} // namespace ostrel
