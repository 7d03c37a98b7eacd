/*
 * Mirrors a Player onto the bus in both directions. Incoming calls arrive through the adaptors and
 * become Player setters or media commands after conversion and range checks. Outgoing, the
 * Player's change signals schedule one comparison of the current properties with m_sent, and just
 * the differences are sent. An empty m_name means unpublished: nothing is emitted then, though
 * m_sent is still kept current.
 */
#include "OstrelPlayback/mpris/MprisService.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelPlayback/mpris/MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

#include <cmath>

namespace ostrel {

namespace {

constexpr const char *playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr double microsecondsPerSecond = 1e6;

// For positions, where a number must be given: times that microseconds() rejects, such as negative
// ones or NaN, become 0.
qlonglong toMicroseconds(double seconds)
{
    return MprisService::microseconds(seconds).value_or(0);
}

} // namespace

std::optional<qlonglong> MprisService::microseconds(double seconds)
{
    // A tiny positive time passes this test and may still round to 0: 0.0000004 s is 0.4
    // microseconds and gives 0, not none.
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    // Compared in doubles before the conversion: a product past the 64-bit range never reaches llround.
    const double value = std::round(seconds * microsecondsPerSecond);
    // The limit is a power of two and so exact as a double. For example, 1.5 s gives 1500000,
    // while 1e10 s would be 1e16, above about 9.007e15, and gives the limit.
    return value >= double(largestMicroseconds) ? largestMicroseconds : qlonglong(value);
}

MprisService::MprisService(Player *player, Options options, QDBusConnection bus, QObject *parent)
    : QObject(parent), m_player(player), m_options(std::move(options)), m_bus(std::move(bus))
{
    // Owned through the QObject parent; ExportAdaptors in publish() finds both adaptors among this
    // object's children.
    new MprisRootAdaptor(this);
    m_playerAdaptor = new MprisPlayerAdaptor(this);
    for (auto signal : {&Player::nowPlayingChanged, &Player::shuffleChanged, &Player::repeatModeChanged,
                        &Player::queueChanged, &Player::currentIndexChanged, &Player::autoplayUpcomingChanged,
                        &Player::isPlayingChanged, &Player::volumeChanged})
        connect(m_player, signal, this, &MprisService::scheduleUpdate);
    // Kept apart from the batched update: Position is not in the reported properties, so a jump is
    // announced by its own signal at once.
    connect(m_player, &Player::seekCountChanged, this, &MprisService::sendSeeked);
    // The baseline for the first comparison, so that the first report holds real changes and not
    // the whole initial state.
    m_sent = playerProperties();
}

MprisService::~MprisService()
{
    // Without a name publish() has not succeeded, and its failure paths leave no object
    // registered, so there is nothing to give up.
    if (!m_name)
        return;
    m_bus.unregisterService(*m_name);
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

std::optional<QString> MprisService::publish()
{
    if (m_name)
        return m_name;
    if (!m_bus.isConnected()) {
        log::warning("player", "no session bus; the media controls cannot reach the player");
        return std::nullopt;
    }
    // The object goes before the name: a client that reacts to the name appearing already finds
    // the object there.
    if (!m_bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        log::warning("player", "cannot publish the media-player object: " + m_bus.lastError().message().toStdString());
        return std::nullopt;
    }
    const QString base = QStringLiteral("org.mpris.MediaPlayer2.") + m_options.busNameSuffix;
    // The second name is tried when the first is refused. With the suffix ostrel and process id
    // 4242 it is org.mpris.MediaPlayer2.ostrel.instance4242.
    for (const QString &name :
         {base, base + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid())}) {
        if (m_bus.registerService(name)) {
            m_name = name;
            return m_name;
        }
    }
    log::warning("player", "cannot take a media-player bus name: " + m_bus.lastError().message().toStdString());
    // Takes the object back, so that a later publish() can start afresh.
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
    return std::nullopt;
}

QDBusObjectPath MprisService::trackPath(const QUuid &entry)
{
    // Id128 writes 32 hex digits without braces or hyphens, neither of which an object path may
    // contain.
    return QDBusObjectPath(QStringLiteral("/dev/tolvane/ostrel/track/") +
                           QString::fromLatin1(entry.toByteArray(QUuid::Id128)));
}

QVariantMap MprisService::metadata() const
{
    const auto &info = m_player->nowPlaying();
    if (!info)
        return {};
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(info->entry)));
    map.insert(QStringLiteral("xesam:title"), QString::fromStdString(info->title));
    if (info->artist)
        map.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromStdString(*info->artist)});
    if (info->albumTitle)
        map.insert(QStringLiteral("xesam:album"), QString::fromStdString(*info->albumTitle));
    if (info->durationSeconds)
        if (const std::optional<qlonglong> length = microseconds(*info->durationSeconds))
            map.insert(QStringLiteral("mpris:length"), *length);
    if (info->cover)
        map.insert(QStringLiteral("mpris:artUrl"), info->cover->toString());
    return map;
}

QString MprisService::playbackStatus() const
{
    switch (m_player->nowPlayingState()) {
    case NowPlayingState::playing:
        return QStringLiteral("Playing");
    case NowPlayingState::paused:
        return QStringLiteral("Paused");
    case NowPlayingState::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString MprisService::loopStatus() const
{
    switch (m_player->repeatMode()) {
    case RepeatMode::one:
        return QStringLiteral("Track");
    case RepeatMode::all:
        return QStringLiteral("Playlist");
    case RepeatMode::off:
        break;
    }
    return QStringLiteral("None");
}

void MprisService::setLoopStatus(const QString &status)
{
    if (status == QLatin1String("None"))
        m_player->setRepeat(RepeatMode::off);
    else if (status == QLatin1String("Track"))
        m_player->setRepeat(RepeatMode::one);
    else if (status == QLatin1String("Playlist"))
        m_player->setRepeat(RepeatMode::all);
    else
        log::debug("player", "media controls asked for an unknown loop status: " + status.toStdString());
}

qlonglong MprisService::positionMicroseconds() const
{
    if (!m_player->nowPlaying())
        return 0;
    return toMicroseconds(m_player->position());
}

void MprisService::seekBy(qlonglong offsetMicroseconds)
{
    if (!m_player->nowPlaying())
        return;
    // In doubles: no offset overflows, and the target never goes below 0.
    const double target = std::max(0.0, m_player->position() + double(offsetMicroseconds) / microsecondsPerSecond);
    const auto &duration = m_player->nowPlaying()->durationSeconds;
    // At 170 s of a 180 s track, an offset of 20000000 gives 190 s and so the next track; a target
    // of exactly 180 s still seeks. An unknown duration sets no upper limit.
    if (duration && target > *duration) {
        m_player->handleMediaCommand({MediaCommand::Kind::next}); // past the end: as MPRIS asks
        return;
    }
    m_player->handleMediaCommand(MediaCommand::seek(target));
}

void MprisService::setPosition(const QDBusObjectPath &track, qlonglong positionMicroseconds)
{
    const auto &info = m_player->nowPlaying();
    // Comparing the paths stops a late request for the previous entry from moving the one that has
    // since become current.
    if (!info || track != trackPath(info->entry) || positionMicroseconds < 0)
        return;
    const double target = double(positionMicroseconds) / microsecondsPerSecond;
    // Unlike seekBy(), a target past the end is dropped and does not skip to the next track.
    if (info->durationSeconds && target > *info->durationSeconds)
        return;
    m_player->handleMediaCommand(MediaCommand::seek(target));
}

QVariantMap MprisService::playerProperties() const
{
    // The keys must match the adaptor's property names and the values its getters, as clients
    // combine reads with these reports. The rates and CanControl are constant and left out.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Shuffle"), m_player->shuffle()},
        {QStringLiteral("Volume"), m_player->volume()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), m_player->hasNext()},
        {QStringLiteral("CanGoPrevious"), m_player->hasCurrentEntry()},
        {QStringLiteral("CanPlay"), m_player->hasCurrentEntry()},
        {QStringLiteral("CanPause"), m_player->hasCurrentEntry()},
        {QStringLiteral("CanSeek"), m_player->hasCurrentEntry()},
    };
}

void MprisService::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // One report for all the changes of one turn of the event loop.
    QTimer::singleShot(0, this, &MprisService::sendChanges);
}

void MprisService::sendChanges()
{
    // Cleared before the properties are read, so a change signalled from here on schedules another
    // report.
    m_updateScheduled = false;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    // Metadata counts as one value: a new title alone resends the whole map.
    for (auto it = now.begin(); it != now.end(); ++it)
        if (m_sent.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    // Stored even while unpublished, so that changes from before publish() are not reported after
    // it.
    m_sent = now;
    if (changed.isEmpty() || !m_name)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The empty list is that of invalidated properties: the new values travel in the signal, so
    // clients need not read them again.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    m_bus.send(signal);
}

void MprisService::sendSeeked()
{
    if (m_name)
        Q_EMIT m_playerAdaptor->Seeked(positionMicroseconds());
}

} // namespace ostrel
