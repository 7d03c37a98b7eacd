/*
 * Presents the play queue to QML as maps, one per entry, in three parts: current, upcoming and
 * autoplay. The session model rebuilds all of them from the Player whenever one of the connected
 * signals fires. Edits name entries by UUID and not by position, so a request still means the same
 * entry if the list has shifted since it was drawn. They go to the Player and leave the rows alone
 * until it signals back.
 */
#include "OstrelScreens/queue/QueueListModel.h"
#include "OstrelScreens/artwork/ArtworkValue.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/QmlForms.h"

namespace ostrel {

namespace {

// The text form handed to QML; the actions below parse it back with QUuid, which accepts it
// without braces.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QVariant optionalText(const std::optional<std::string> &text)
{
    return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

} // namespace

QueueListModel::QueueListModel(QObject *parent) : QObject(parent) {}

QueueListModel::~QueueListModel() = default;

void QueueListModel::setCurrent(const QVariant &v)
{
    // null and undefined are both "no current entry".
    const QVariant value = v.isNull() ? QVariant() : v;
    assign(m_current, value);
}

void QueueListModel::record(const QString &call)
{
    m_calls.append(call);
    emit callsChanged();
}

// The id is that of the queue entry, not of the track, and is what skipTo(), remove() and
// moveEntries() expect back. Absent fields are still inserted, as undefined, so every row has the
// same keys.
QVariantMap QueueListModel::row(const QueueEntry &entry)
{
    const Track &track = entry.track;
    QVariantMap map;
    map.insert(QStringLiteral("id"), idText(entry.id));
    map.insert(QStringLiteral("title"), QString::fromStdString(track.title()));
    map.insert(QStringLiteral("artist"), optionalText(track.artist()));
    // Tests whether a duration is present, not its value, so a length of 0 stays a number.
    map.insert(QStringLiteral("duration"), track.duration() ? QVariant(*track.duration()) : QVariant());
    map.insert(QStringLiteral("artwork"), artworkValue(track.artwork()));
    map.insert(QStringLiteral("albumID"),
               track.albumID() ? QVariant(QString::fromStdString(track.albumID()->rawValue)) : QVariant());
    map.insert(QStringLiteral("artistID"),
               track.artistID() ? QVariant(QString::fromStdString(track.artistID()->rawValue)) : QVariant());
    map.insert(QStringLiteral("track"), qmlForms::qmlForm(track));
    return map;
}

SessionQueueListModel::SessionQueueListModel(Player *player, QObject *parent) : QueueListModel(parent), m_player(player)
{
    // settingsChanged belongs here because the autoplay switch is read from the settings.
    if (player)
        for (auto signal : {&Player::queueRevisionChanged, &Player::currentIndexChanged,
                            &Player::autoplayUpcomingChanged, &Player::settingsChanged, &Player::repeatModeChanged,
                            &Player::remoteChanged, &Player::remoteStateChanged})
            connect(player, signal, this, &SessionQueueListModel::refresh);
    refresh();
}

void SessionQueueListModel::refresh()
{
    // With the Player gone the model keeps the rows it last had.
    if (!m_player)
        return;
    const auto current = m_player->currentEntry();
    setCurrent(current ? QVariant(row(*current)) : QVariant());
    QVariantList upcoming;
    for (const auto &entry : m_player->upcoming())
        upcoming.append(row(entry));
    // Set only when complete, so no reader sees a half-filled list.
    setUpcoming(upcoming);
    QVariantList autoplay;
    for (const auto &entry : m_player->autoplayUpcoming())
        autoplay.append(row(entry));
    setAutoplay(autoplay);
    setAutoplayActive(m_player->autoplayActive());
    setAutoplayOn(m_player->settings().autoplay);
}

void SessionQueueListModel::skipTo(const QString &id)
{
    // Text that is no UUID gives a null one, and the request is dropped.
    const QUuid entry(id);
    if (m_player && !entry.isNull())
        m_player->skipTo(entry);
}

void SessionQueueListModel::remove(const QString &id)
{
    const QUuid entry(id);
    if (m_player && !entry.isNull())
        m_player->remove(entry);
}

void SessionQueueListModel::moveEntries(const QStringList &ids, const QString &after)
{
    if (!m_player)
        return;
    // Unreadable ids are left out and the others keep their order: A, junk, B becomes A, B. If
    // none remain, nothing is moved.
    std::vector<QUuid> tokens;
    for (const QString &id : ids) {
        const QUuid entry(id);
        if (!entry.isNull())
            tokens.push_back(entry);
    }
    if (tokens.empty())
        return;
    const QUuid anchor(after);
    // An anchor that does not parse is passed on as no anchor, and the move still goes ahead.
    const std::optional<QUuid> afterEntry = anchor.isNull() ? std::nullopt : std::optional<QUuid>(anchor);
    if (!m_player->currentEntry())
        return;
    // While another device plays, the move is sent to it as a command; otherwise the local queue
    // is changed directly. The tokens can be moved into the command because the other branch does
    // not run.
    if (m_player->isRemote())
        m_player->sendToPlayer({PlayerCommand::Action::Move{std::move(tokens), afterEntry}});
    else
        m_player->moveEntries(tokens, afterEntry);
}

void SessionQueueListModel::clearUpcoming()
{
    if (m_player)
        m_player->clearUpcoming();
}

void SessionQueueListModel::changeAutoplay(bool on)
{
    // Asking for the present state writes no settings.
    if (!m_player || m_player->settings().autoplay == on)
        return;
    // The settings are written as a whole, so a copy is changed in one field to keep the others as
    // they are.
    auto settings = m_player->settings();
    settings.autoplay = on;
    m_player->setSettings(std::move(settings));
}

} // namespace ostrel
