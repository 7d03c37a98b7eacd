#pragma once
// DBusCommands: the automation commands on the D-Bus session bus, the Linux place for scriptable
// application commands (ostrel-ctl, launchers, desktop actions, scripts).
//
//   bus name   dev.tolvane.ostrel (owned by the application's entry point, not by this object)
//   object     /dev/tolvane/ostrel
//   interface  dev.tolvane.ostrel.Commands1
//
// Methods (every one waits for the signed-in session's command layer first, as PlaybackBridge
// describes, without blocking: the reply is sent when the command has finished):
//   Play(), Resume()                  resume, or start the stored now-playing track
//   Pause(), Next(), Previous()
//   SetPlaying(b playing)
//   PlayItem(s item, b shuffle)       item: an identifier as SearchItems and SuggestedItems give them
//   ShuffleItem(s item), StartItemRadio(s item)
//   StartStation(s station)           "library", "deepCuts" or "favourites"
//   FavouriteCurrent() -> (s title, s message)    message: "Added <title> to your favourites."
//   ResolveItems(as items) -> s       the items still found, as JSON (see below), in the order given;
//                                     identifiers that are not items are skipped
//   SearchItems(s text) -> s          up to 5 playlists, then 5 albums, then 5 artists, as JSON
//   SuggestedItems() -> s             the account's playlists, at most 10, as JSON
//   Activate()                        brings the application's window forward (no waiting)
//   Shortcuts() -> s                  the nine ready-made shortcuts as JSON (no waiting)
// Signal: ShortcutParametersChanged(), sent by refreshShortcutParameters().
//
// Items as JSON: an array of {"id": <identifier>, "kind": "playlist"|"album"|"artist", "name",
// "subtitle": "Playlist"|"Album"|"Artist"}; "id" is what the item methods take.
//
// Errors (CommandsBus.h): dev.tolvane.ostrel.Error.SignedOut, .NothingToPlay, .Unreachable, .Failed
// carry the failure's text ("Open Ostrel to sign in." ...); .Cancelled when the object went away during the
// wait; org.freedesktop.DBus.Error.InvalidArgs for an item or station that cannot be read.
//
// Lifecycle: registerOn() exports the object on a connection; destroying it withdraws the object and
// cancels the commands still waiting (they are answered with .Cancelled). Main thread.
#include <QObject>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantList>

#include "Ostrel/commands/CommandsBus.h"
#include "Ostrel/commands/PlaybackBridge.h"
#include "OstrelPlatform/async/TaskScope.h"

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class DBusCommands : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.tolvane.ostrel.Commands1")

public:
    DBusCommands(std::shared_ptr<PlaybackBridge> bridge, std::function<void()> onActivate, QObject *parent = nullptr);
    ~DBusCommands() override;

    // Exports the object at objectPath; false (said in the log) when the connection refuses it.
    bool registerOn(QDBusConnection bus);
    // The values behind the shortcuts' parameters changed.
    void refreshShortcutParameters();

public Q_SLOTS:
    Q_SCRIPTABLE void Play();
    Q_SCRIPTABLE void Resume();
    Q_SCRIPTABLE void Pause();
    Q_SCRIPTABLE void SetPlaying(bool playing);
    Q_SCRIPTABLE void Next();
    Q_SCRIPTABLE void Previous();
    Q_SCRIPTABLE void PlayItem(const QString &item, bool shuffle);
    Q_SCRIPTABLE void ShuffleItem(const QString &item);
    Q_SCRIPTABLE void StartItemRadio(const QString &item);
    Q_SCRIPTABLE void StartStation(const QString &station);
    Q_SCRIPTABLE QString FavouriteCurrent(QString &message);
    Q_SCRIPTABLE QString ResolveItems(const QStringList &items);
    Q_SCRIPTABLE QString SearchItems(const QString &text);
    Q_SCRIPTABLE QString SuggestedItems();
    Q_SCRIPTABLE void Activate();
    Q_SCRIPTABLE QString Shortcuts();

Q_SIGNALS:
    Q_SCRIPTABLE void ShortcutParametersChanged();

private:
    // Answers the call being handled once work ends: its values, or the error it ended with.
    void answerLater(QCoro::Task<QVariantList> work);
    static QCoro::Task<void> answer(QDBusMessage call, QDBusConnection bus, QCoro::Task<QVariantList> work);
    // Answers the call with InvalidArgs.
    void refuse(const QString &why);

    std::shared_ptr<PlaybackBridge> m_bridge;
    std::function<void()> m_onActivate;
    std::optional<QDBusConnection> m_bus;
    TaskScope m_tasks; // the commands waiting or running; last, so it cancels them first
};

} // namespace ostrel
