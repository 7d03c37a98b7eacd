/*
 * Turns calls on the session bus into operations of the playback session and sends the answers
 * later. A slot decodes its arguments, makes one of the coroutines at the top and hands it to
 * answerLater, which marks the call as delayed and lets answer await the work. The coroutine first
 * waits on the bridge for a command layer, then runs its operation; what it returns or throws
 * becomes the reply. These waits take their cancel token from m_tasks, which the destructor
 * closes. Activate and Shortcuts do without a session and answer directly.
 */
#include "Ostrel/commands/DBusCommands.h"

#include "Ostrel/commands/AppShortcuts.h"
#include "Ostrel/commands/LibraryItemEntity.h"
#include "Ostrel/commands/SessionCommands.h"
#include "Ostrel/commands/StationChoice.h"

#include <QDBusError>
#include <QDebug>

namespace ostrel {

namespace {

using Commands = std::shared_ptr<PlaybackCommands>;

QString itemsJson(const std::vector<LibraryItemEntity> &entities)
{
    // Made an array from the start, so that no entities gives "[]" and not "null".
    Json list = Json::array();
    for (const auto &entity : entities)
        list.push_back(Json{{"id", entity.id},
                            {"kind", rawValue(entity.ref.kind)},
                            {"name", entity.ref.name},
                            {"subtitle", LibraryItemEntity::subtitle(entity.ref.kind)}});
    // Names come from the server: a text that is not UTF-8 is written with replacement characters.
    return QString::fromStdString(list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Each command: the wait for the command layer, then exactly one operation of it.

QCoro::Task<QVariantList> setPlaying(std::shared_ptr<PlaybackBridge> bridge, bool playing, CancelToken token)
{
    // The bridge is taken by value and the commands are held in a shared pointer, so both stay
    // alive in the coroutine's frame until the operation is done, long after the slot has
    // returned.
    const Commands commands = co_await bridge->waitForCommands(std::move(token));
    co_await commands->setPlaying(playing);
    co_return QVariantList{};
}

QCoro::Task<QVariantList> pause(std::shared_ptr<PlaybackBridge> bridge, CancelToken token)
{
    const Commands commands = co_await bridge->waitForCommands(std::move(token));
    co_await commands->pause();
    // An empty list makes a reply without values: the caller only learns that the operation ended
    // without an exception.
    co_return QVariantList{};
}

QCoro::Task<QVariantList> next(std::shared_ptr<PlaybackBridge> bridge, CancelToken token)
{
    const Commands commands = co_await bridge->waitForCommands(std::move(token));
    co_await commands->next();
    co_return QVariantList{};
}

QCoro::Task<QVariantList> previous(std::shared_ptr<PlaybackBridge> bridge, CancelToken token)
{
    // Asks for sessionCommands, where setPlaying, pause and next ask for waitForCommands; the
    // commands below do as this one does.
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    co_await commands->previous();
    co_return QVariantList{};
}

QCoro::Task<QVariantList> playItem(std::shared_ptr<PlaybackBridge> bridge, LibraryItemEntity::Ref ref, bool shuffle,
                                   CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    co_await commands->playCollection(std::move(ref), shuffle);
    co_return QVariantList{};
}

QCoro::Task<QVariantList> startItemRadio(std::shared_ptr<PlaybackBridge> bridge, LibraryItemEntity::Ref ref,
                                         CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    co_await commands->startItemRadio(std::move(ref));
    co_return QVariantList{};
}

QCoro::Task<QVariantList> startStation(std::shared_ptr<PlaybackBridge> bridge, StationChoice station, CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    co_await commands->startStation(station);
    co_return QVariantList{};
}

QCoro::Task<QVariantList> favouriteCurrent(std::shared_ptr<PlaybackBridge> bridge, CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    const std::string title = co_await commands->favouriteCurrent();
    const QString name = QString::fromStdString(title);
    // The values stand in the order of the FavouriteCurrent slot: its return value first, then its
    // reference parameter. A track called "Blue" gives "Blue" and "Added Blue to your favourites."
    co_return QVariantList{name, QStringLiteral("Added %1 to your favourites.").arg(name)};
}

// Identifiers that do not decode, or for which no entity is found, are left out without an error.
// Three identifiers with a bad second one give two entries, so a caller has to match them by id
// and not by position. Order and duplicates are kept, but an exception in one lookup fails the
// whole call.
QCoro::Task<QVariantList> resolveItems(std::shared_ptr<PlaybackBridge> bridge, QStringList identifiers,
                                       CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    std::vector<LibraryItemEntity> found;
    // One after another: each lookup is awaited before the next starts.
    for (const QString &identifier : identifiers) {
        const std::string text = identifier.toStdString();
        std::optional<LibraryItemEntity::Ref> ref = LibraryItemEntity::decode(text);
        if (!ref)
            continue;
        // The result only tells whether the item was found; the entry is built from ref and text.
        // ref may be moved from only after this wait, since the lookup reads it.
        const std::optional<LibraryItemEntity> entity = co_await commands->entities(*ref);
        // The item keeps the name and identifier it was stored with.
        if (entity)
            found.push_back(LibraryItemEntity{std::move(*ref), text});
    }
    co_return QVariantList{itemsJson(found)};
}

// The text is passed on as it came, an empty one too, and the list that comes back is sent whole,
// without the cut that suggestedItems makes.
QCoro::Task<QVariantList> searchItems(std::shared_ptr<PlaybackBridge> bridge, std::string text, CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    const std::vector<LibraryItemEntity> found = co_await commands->searchEntities(std::move(text));
    co_return QVariantList{itemsJson(found)};
}

QCoro::Task<QVariantList> suggestedItems(std::shared_ptr<PlaybackBridge> bridge, CancelToken token)
{
    const auto commands = co_await bridge->sessionCommands(std::move(token));
    std::vector<LibraryItemEntity> found = co_await commands->suggestedEntities();
    // The check matters because resize also grows: a shorter list would be filled up with blank
    // entities.
    if (found.size() > LibraryItemEntity::suggestionLimit)
        found.resize(LibraryItemEntity::suggestionLimit);
    co_return QVariantList{itemsJson(found)};
}

} // namespace

DBusCommands::DBusCommands(std::shared_ptr<PlaybackBridge> bridge, std::function<void()> onActivate, QObject *parent)
    : QObject(parent), m_bridge(std::move(bridge)), m_onActivate(std::move(onActivate))
{}

// The object leaves the bus before the tasks are closed, so no new call can start work on them.
// m_bus is empty when registerOn failed or was not called, and then there is nothing to take back.
DBusCommands::~DBusCommands()
{
    if (m_bus)
        m_bus->unregisterObject(QString::fromLatin1(CommandsBus::objectPath));
    m_tasks.close();
}

bool DBusCommands::registerOn(QDBusConnection bus)
{
    // Only members marked scriptable are exported. m_bus is set after success alone, so the
    // destructor unregisters nothing that was not registered here. On failure main drops this
    // object and starts without the commands.
    const bool registered =
        bus.registerObject(QString::fromLatin1(CommandsBus::objectPath), this,
                           QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals);
    if (!registered) {
        qWarning("commands: cannot export %s on the bus: %s", CommandsBus::objectPath,
                 qPrintable(bus.lastError().message()));
        return false;
    }
    m_bus = bus;
    return true;
}

// Called for each change the model reports, and once by main itself if the model is live by the
// time the two are connected: loading has begun by then, and an earlier change would have gone
// unheard.
void DBusCommands::refreshShortcutParameters()
{
    emit ShortcutParametersChanged();
}

void DBusCommands::answerLater(QCoro::Task<QVariantList> work)
{
    // Keeps QtDBus from answering with the slot's own return value. message() and connection() are
    // valid only while the slot runs, so both are copied into the coroutine here; this must be
    // called from within a bus call.
    setDelayedReply(true);
    m_tasks.start(answer(message(), connection(), std::move(work)));
}

// Each handled outcome fills reply and falls through to the one send at the end, so a call gets a
// single answer. The std::exception handler stands last and takes only what the two before it did
// not; its cause goes to the log, while the caller gets the general text of a failed command.
QCoro::Task<void> DBusCommands::answer(QDBusMessage call, QDBusConnection bus, QCoro::Task<QVariantList> work)
{
    QDBusMessage reply;
    try {
        reply = call.createReply(co_await std::move(work));
    } catch (const IntentFailure &failure) {
        reply = call.createErrorReply(CommandsBus::errorName(failure.kind()), QString::fromUtf8(failure.what()));
    } catch (const CancellationError &) {
        reply = call.createErrorReply(QString::fromLatin1(CommandsBus::cancelledError),
                                      QString::fromLatin1(CommandsBus::cancelledText));
    } catch (const std::exception &error) {
        qWarning("commands: %s failed: %s", qPrintable(call.member()), error.what());
        reply = call.createErrorReply(CommandsBus::errorName(IntentFailure::Kind::failed),
                                      QString::fromUtf8(IntentFailure::failed().what()));
    }
    bus.send(reply);
}

// Answers at once, so the slots call it in place of answerLater: a malformed argument is turned
// down without waiting for a session.
void DBusCommands::refuse(const QString &why)
{
    sendErrorReply(QDBusError::InvalidArgs, why);
}

void DBusCommands::Play()
{
    answerLater(setPlaying(m_bridge, true, m_tasks.token()));
}

void DBusCommands::Resume()
{
    answerLater(setPlaying(m_bridge, true, m_tasks.token()));
}

void DBusCommands::Pause()
{
    answerLater(pause(m_bridge, m_tasks.token()));
}

void DBusCommands::SetPlaying(bool playing)
{
    answerLater(setPlaying(m_bridge, playing, m_tasks.token()));
}

void DBusCommands::Next()
{
    answerLater(next(m_bridge, m_tasks.token()));
}

void DBusCommands::Previous()
{
    answerLater(previous(m_bridge, m_tasks.token()));
}

void DBusCommands::PlayItem(const QString &item, bool shuffle)
{
    auto ref = LibraryItemEntity::decode(item.toStdString());
    if (!ref)
        return refuse(QStringLiteral("not an item: %1").arg(item));
    answerLater(playItem(m_bridge, std::move(*ref), shuffle, m_tasks.token()));
}

void DBusCommands::ShuffleItem(const QString &item)
{
    // Still runs within the caller's own bus call, so the delayed reply or the refusal made in
    // PlayItem goes to whoever called ShuffleItem.
    PlayItem(item, true);
}

void DBusCommands::StartItemRadio(const QString &item)
{
    auto ref = LibraryItemEntity::decode(item.toStdString());
    if (!ref)
        return refuse(QStringLiteral("not an item: %1").arg(item));
    answerLater(startItemRadio(m_bridge, std::move(*ref), m_tasks.token()));
}

void DBusCommands::StartStation(const QString &station)
{
    const auto choice = fromRawValue<StationChoice>(station.toStdString());
    // The station names in the text are written by hand and must be kept in step with
    // StationChoice.
    if (!choice)
        return refuse(QStringLiteral("not a station: %1 (library, deepCuts or favourites)").arg(station));
    answerLater(startStation(m_bridge, *choice, m_tasks.token()));
}

QString DBusCommands::FavouriteCurrent(QString &)
{
    answerLater(favouriteCurrent(m_bridge, m_tasks.token()));
    // Not sent, as the reply is already marked as delayed. The return type and the reference
    // parameter only give the method its signature of two strings; the three slots below return in
    // the same way.
    return {};
}

QString DBusCommands::ResolveItems(const QStringList &items)
{
    answerLater(resolveItems(m_bridge, items, m_tasks.token()));
    return {};
}

QString DBusCommands::SearchItems(const QString &text)
{
    answerLater(searchItems(m_bridge, text.toStdString(), m_tasks.token()));
    return {};
}

QString DBusCommands::SuggestedItems()
{
    answerLater(suggestedItems(m_bridge, m_tasks.token()));
    return {};
}

void DBusCommands::Activate()
{
    // main passes Application::raiseWindow, which does nothing while there is no window yet, so an
    // early call still gets its normal reply.
    if (m_onActivate)
        m_onActivate();
}

QString DBusCommands::Shortcuts()
{
    // The keys of each object are those listed in AppShortcut::fields().
    return QString::fromStdString(encodeJson(appShortcuts()));
}

} // namespace ostrel
