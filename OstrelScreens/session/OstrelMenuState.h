#pragma once
// OstrelMenuState: what the window's menus show, published as one MenuSnapshot that follows the
// attached session: attach(session) publishes that session's snapshot at once and then again at every
// change of what it reads (the Player's track, queue, play state, shuffle and repeat; the favourite
// marks; the Now Playing page; the typing flag); attach(nullptr) publishes the empty snapshot (every
// item off). The assembly attaches each new session and detaches before dropping one.
//
// The menu actions go through it: each reads the attached session and does nothing without one.
// Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/session/MenuSnapshot.h"
#endif
#include "OstrelScreens/session/SessionModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace ostrel {

class OstrelMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the menu state.")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY snapshotChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY snapshotChanged)
    Q_PROPERTY(bool isShuffled READ isShuffled NOTIFY snapshotChanged)
    Q_PROPERTY(QString repeatMode READ repeatModeName NOTIFY snapshotChanged)
    Q_PROPERTY(bool isFavourite READ isFavourite NOTIFY snapshotChanged)
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY snapshotChanged)
    Q_PROPERTY(bool enablesSessionItems READ enablesSessionItems NOTIFY snapshotChanged)
    Q_PROPERTY(bool enablesNowPlaying READ enablesNowPlaying NOTIFY snapshotChanged)
    Q_PROPERTY(bool enablesPlayPause READ enablesPlayPause NOTIFY snapshotChanged)
    Q_PROPERTY(bool enablesPrevious READ enablesPrevious NOTIFY snapshotChanged)
    Q_PROPERTY(bool enablesNext READ enablesNext NOTIFY snapshotChanged)
    Q_PROPERTY(bool enablesTrackItems READ enablesTrackItems NOTIFY snapshotChanged)

public:
    using QObject::QObject;
    ~OstrelMenuState() override;

    void attach(SessionModel *session);
    SessionModel *session() const { return m_session; }
    const MenuSnapshot &snapshot() const { return m_snapshot; }

    bool hasSession() const { return m_snapshot.hasSession; }
    bool isPlaying() const { return m_snapshot.isPlaying; }
    bool isShuffled() const { return m_snapshot.isShuffled; }
    QString repeatModeName() const;
    bool isFavourite() const { return m_snapshot.isFavourite; }
    bool isTyping() const { return m_snapshot.isTyping; }
    bool enablesSessionItems() const { return m_snapshot.enablesSessionItems(); }
    bool enablesNowPlaying() const { return m_snapshot.enablesNowPlaying(); }
    bool enablesPlayPause() const { return m_snapshot.enablesPlayPause(); }
    bool enablesPrevious() const { return m_snapshot.enablesPrevious(); }
    bool enablesNext() const { return m_snapshot.enablesNext(); }
    bool enablesTrackItems() const { return m_snapshot.enablesTrackItems(); }

    // --- the menu actions ---
    Q_INVOKABLE void select(const QString &tab);
    // Closes the Now Playing page (emptying its side pages) when open, else opens it.
    Q_INVOKABLE void toggleNowPlaying();
    Q_INVOKABLE void showSearch();
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void toggleShuffle();
    // "off", "all" or "one".
    Q_INVOKABLE void setRepeat(const QString &mode);
    Q_INVOKABLE void cycleRepeat();
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void startRadio();

signals:
    void snapshotChanged();

private:
    void follow(SessionModel *session);
    void refresh();
    Player *player() const;

    QPointer<SessionModel> m_session;
    MenuSnapshot m_snapshot;
    std::vector<QMetaObject::Connection> m_connections;
    TaskScope m_tasks;
};

} // namespace ostrel
