#pragma once
// SessionPlayerModel: the session's Player as the player components see it. It writes the display
// values of PlayerModel whenever the Player (or a favourite mark of the library edits) changes, and
// forwards the components' actions to the Player:
//
//   hasTrack, title, artist, artwork   the current track's (artwork {item, tag}, none without one)
//   detail                             artist and album title, those present, joined by " — "; none
//                                      when neither is there
//   playerName                         the chosen remote player's name; none while playing here
//   isPlaying, isBuffering             Player::isPlaying, Player::isWaiting
//   isShuffled                         Player::shuffle
//   repeatSymbol, isRepeating          "repeat.1" for repeat one, else "repeat"; lit unless off
//   isFavourite                        the edits' mark of the track, else its own flag (false: none)
//   duration                           the track's seconds; none without
//   volume                             the engine's volume; none while another device plays
//
// Besides those, what the Now Playing page reads of the Player: playingFrom, formatBadge and notice
// ("" when none), isRemote, isDimmed (another device is the target and cannot be reached: the parts
// tied to playback are drawn faint but still act) and seekCount (raised by every seek, so a
// scrubber's clock reads the position again).
//
// Actions: toggle (play or pause), next, previous, toggleShuffle, cycleRepeat, seek and changeVolume
// go to the Player; toggleFavourite runs the favourite hook (the session flips the mark through Now
// Playing). Without a Player (gone, or none given) the values are those of no track and the actions
// do nothing. Main thread.
#include "OstrelUI/player/PlayerModel.h"

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#endif

#include <QPointer>

#include <functional>

namespace ostrel {

class SessionPlayerModel : public PlayerModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes its player model.")
    Q_PROPERTY(QString playingFrom READ playingFrom NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString formatBadge READ formatBadge NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY nowPlayingChanged)
    Q_PROPERTY(bool isRemote READ isRemote NOTIFY nowPlayingChanged)
    Q_PROPERTY(bool isDimmed READ isDimmed NOTIFY nowPlayingChanged)
    Q_PROPERTY(int seekCount READ seekCount NOTIFY seekCountChanged)

public:
    explicit SessionPlayerModel(LibraryContext context, QObject *parent = nullptr);
    ~SessionPlayerModel() override;

    // Called by toggleFavourite (the session flips the current track's mark).
    std::function<void()> onFavourite;

    QString playingFrom() const { return m_playingFrom; }
    QString formatBadge() const { return m_formatBadge; }
    QString notice() const { return m_notice; }
    bool isRemote() const { return m_isRemote; }
    bool isDimmed() const { return m_isDimmed; }
    int seekCount() const { return m_seekCount; }

    double position() override;

    void toggle() override;
    void next() override;
    void previous() override;
    void toggleShuffle() override;
    void cycleRepeat() override;
    void toggleFavourite() override;
    void seek(double seconds) override;
    void changeVolume(double volume) override;

    // Reads every value from the Player again (the model does so by itself on each change).
    void refresh();

signals:
    void nowPlayingChanged();
    void seekCountChanged();

private:
    template <typename T>
    void assignNowPlaying(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit nowPlayingChanged();
    }

    LibraryContext m_context;
    QString m_playingFrom;
    QString m_formatBadge;
    QString m_notice;
    bool m_isRemote = false;
    bool m_isDimmed = false;
    int m_seekCount = 0;
};

} // namespace ostrel
