#pragma once
// QueueListModel: the queue page's view of the player's queue.
//
//   current          the playing entry as a row, or null
//   upcoming         the entries after it, in queue order
//   autoplay         what autoplay proposes after them (shown while `autoplayActive`)
//   autoplayOn       the "Autoplay" setting
//   canSave          a current entry exists ("Save Queue as Playlist…", "Add Queue to Playlist…")
//   canClear         something is up next ("Clear Up Next")
//
// A row is {id, title, artist, duration, artwork, albumID, artistID, track}: `artist`, `duration` and
// `artwork` are undefined when the track has none; `track` is the track's JSON form (its track menu's). Actions name entries by id, so a queue that changed
// since the view drew its rows never acts on the wrong entry: moveEntries(ids, after) moves the named
// upcoming entries (in queue order) to follow the entry `after` (empty: to open the upcoming entries),
// resolving both when it runs. The inputs are plain properties; SessionQueueListModel writes them from
// the Player and forwards the actions to it; the base model records the actions in `calls`. Every
// write of an equal value notifies nobody. Main thread.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class Player;
struct QueueEntry;

class QueueListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant current READ current WRITE setCurrent NOTIFY changed)
    Q_PROPERTY(QVariantList upcoming READ upcoming WRITE setUpcoming NOTIFY changed)
    Q_PROPERTY(QVariantList autoplay READ autoplay WRITE setAutoplay NOTIFY changed)
    Q_PROPERTY(bool autoplayActive READ autoplayActive WRITE setAutoplayActive NOTIFY changed)
    Q_PROPERTY(bool autoplayOn READ autoplayOn WRITE setAutoplayOn NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)

public:
    explicit QueueListModel(QObject *parent = nullptr);
    ~QueueListModel() override;

    QVariant current() const { return m_current; }
    void setCurrent(const QVariant &v);
    QVariantList upcoming() const { return m_upcoming; }
    void setUpcoming(const QVariantList &v) { assign(m_upcoming, v); }
    QVariantList autoplay() const { return m_autoplay; }
    void setAutoplay(const QVariantList &v) { assign(m_autoplay, v); }
    bool autoplayActive() const { return m_autoplayActive; }
    void setAutoplayActive(bool v) { assign(m_autoplayActive, v); }
    bool autoplayOn() const { return m_autoplayOn; }
    void setAutoplayOn(bool v) { assign(m_autoplayOn, v); }
    bool canSave() const { return m_current.isValid() && !m_current.isNull(); }
    bool canClear() const { return !m_upcoming.isEmpty(); }
    QStringList calls() const { return m_calls; }

    // The row of an entry.
    static QVariantMap row(const QueueEntry &entry);

public slots:
    virtual void skipTo(const QString &id) { record(QStringLiteral("skipTo ") + id); }
    virtual void remove(const QString &id) { record(QStringLiteral("remove ") + id); }
    virtual void moveEntries(const QStringList &ids, const QString &after)
    {
        record(QStringLiteral("move %1 after %2").arg(ids.join(QLatin1Char(',')), after));
    }
    virtual void clearUpcoming() { record(QStringLiteral("clearUpcoming")); }
    virtual void changeAutoplay(bool on) { record(QStringLiteral("autoplay %1").arg(on ? "on" : "off")); }

signals:
    void changed();
    void callsChanged();

protected:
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

    QVariant m_current;
    QVariantList m_upcoming;
    QVariantList m_autoplay;
    bool m_autoplayActive = false;
    bool m_autoplayOn = true;
    QStringList m_calls;
};

// The queue page over the session's Player.
class SessionQueueListModel final : public QueueListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SessionQueueListModel(Player *player, QObject *parent = nullptr);

    void skipTo(const QString &id) override;
    void remove(const QString &id) override;
    void moveEntries(const QStringList &ids, const QString &after) override;
    void clearUpcoming() override;
    void changeAutoplay(bool on) override;

private:
    void refresh();
    QPointer<Player> m_player;
};

} // namespace ostrel
