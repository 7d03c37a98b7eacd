#pragma once
// LyricsModel: the lyrics page's view of the current track's lyrics.
//
//   status     "loading" while the player fetches them, "unavailable" when the server could not be
//              reached, "lines" when there is at least one line, else "none"
//   lines      the lines' texts, in order; `starts` their start seconds (undefined for a line without)
//   isTimed    every line has a start (and there is one)
//   lineAt(s)  the current line at s seconds: the last line whose start is at or before s (of lines
//              starting together, the later one); undefined before the first start or when not timed
//   position() the playback position the page's clock reads
//
// The inputs are plain properties (the gallery and the tests set them, with `positionSeconds`);
// SessionLyricsModel writes them from the Player, which fetches the lyrics of each new current track
// by itself, and reads its position. Every write of an equal value notifies nobody. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Lyrics.h"
#endif

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class Player;

// The index of the current line at the position, as LyricsModel::lineAt tells it.
std::optional<int> currentLyricLine(const Lyrics &lyrics, double position);

class LyricsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setLoading NOTIFY changed)
    Q_PROPERTY(bool isUnavailable READ isUnavailable WRITE setUnavailable NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    Q_PROPERTY(QVariantList starts READ starts NOTIFY changed)
    Q_PROPERTY(bool isTimed READ isTimed NOTIFY changed)
    // Lines as {text, start} maps (start may be undefined); writing replaces the lyrics.
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY changed)
    Q_PROPERTY(double positionSeconds READ positionSeconds WRITE setPositionSeconds NOTIFY changed)

public:
    explicit LyricsModel(QObject *parent = nullptr);
    ~LyricsModel() override;

    QString status() const;
    bool isLoading() const { return m_loading; }
    void setLoading(bool v);
    bool isUnavailable() const { return m_unavailable; }
    void setUnavailable(bool v);
    QStringList lines() const;
    QVariantList starts() const;
    bool isTimed() const { return m_lyrics && m_lyrics->isSynced(); }
    QVariantList entries() const;
    void setEntries(const QVariantList &entries);
    void setLyrics(std::optional<Lyrics> lyrics);
    double positionSeconds() const { return m_position; }
    void setPositionSeconds(double seconds);

    Q_INVOKABLE virtual double position() { return m_position; }
    Q_INVOKABLE QVariant lineAt(double seconds) const;

signals:
    void changed();

private:
    bool m_loading = false;
    bool m_unavailable = false;
    std::optional<Lyrics> m_lyrics;
    double m_position = 0;
};

// The lyrics page over the session's Player.
class SessionLyricsModel final : public LyricsModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SessionLyricsModel(Player *player, QObject *parent = nullptr);
    double position() override;

private:
    void refresh();
    QPointer<Player> m_player;
};

} // namespace ostrel
