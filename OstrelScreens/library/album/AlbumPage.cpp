/*
 * Prepares what an album page shows and handles its presses. AlbumPageTexts builds strings purely
 * from the values passed in; AlbumPage supplies them from its model, hands the model's shared
 * track list to m_tracks on each change and passes player signals on as playStateChanged. Playback
 * starts through the model, or directly on the player for a list the view supplies, and artists
 * open through a navigator.
 */
#include "OstrelScreens/library/album/AlbumPage.h"
#include "OstrelScreens/artwork/ArtworkValue.h"

#include "OstrelCore/home/HistorySubject.h"
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/library/DiscGroup.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/downloads/DownloadAction.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelUI/table/TrackValues.h"
#include "OstrelUI/text/OstrelStatusLine.h"

#include <QStringList>

#include <set>

namespace ostrel {

namespace {

const QString separator = QStringLiteral(" \u00b7 ");

double knownDuration(const std::vector<Track> &tracks)
{
    double sum = 0;
    // A track of unknown length adds nothing: 200, unknown and 100 give 300.
    for (const Track &track : tracks)
        sum += track.duration().value_or(0);
    return sum;
}

} // namespace

QString AlbumPageTexts::metaLine(const Album &album, const std::vector<Track> *tracks, bool tabsShell)
{
    QStringList parts;
    if (album.year)
        parts << QString::number(*album.year);
    // A null list means no detail is shown yet, so the count is left out; an empty list still gets
    // its count of 0.
    if (tracks) {
        const auto count = static_cast<int64_t>(tracks->size());
        // The tabs shell gets the count alone, the other one also the total duration when there is
        // a text for it.
        if (tabsShell) {
            parts << QString::fromStdString(countText(count, "track"));
        } else {
            StatusCounts songs;
            songs.songs = count;
            parts << OstrelStatusLine::text(songs);
            if (const std::optional<QString> duration = OstrelStatusLine::durationText(knownDuration(*tracks)))
                parts << *duration;
        }
    }
    return parts.join(separator);
}

QString AlbumPageTexts::statusText(const std::vector<Track> &tracks, const DownloadState &download,
                                   std::optional<int64_t> downloadedBytes)
{
    StatusCounts counts;
    counts.songs = static_cast<int64_t>(tracks.size());
    counts.durationSeconds = knownDuration(tracks);
    int64_t discs = 0;
    for (const DiscGroup &group : DiscGroup::groups(tracks))
        discs += group.disc ? 1 : 0;
    counts.discs = discs;
    const bool stopped = download.kind == DownloadState::Kind::downloading && download.diskFull;
    // A full disk ends the line early, without the progress or byte count set below. With 3 of 12
    // tracks done it ends in "download stopped at 3 of 12: " and the reason. The reason is filled
    // in last, so a percent sign in it cannot be taken for a place marker.
    if (stopped)
        return OstrelStatusLine::text(counts) + separator +
               QStringLiteral("download stopped at %1 of %2: %3")
                   .arg(download.downloaded)
                   .arg(download.total)
                   .arg(QString::fromStdString(diskStopReason(download.freeBytes)));
    if (download.kind == DownloadState::Kind::downloading)
        counts.downloading = StatusCounts::Progress{download.downloaded, download.total};
    counts.downloadedBytes = downloadedBytes;
    return OstrelStatusLine::text(counts);
}

bool AlbumPageTexts::hasSeveralArtists(const std::vector<Track> &tracks)
{
    // A missing artist is a value of its own here, so one named and one unnamed track already
    // count as several. The loop stops at the second distinct value.
    std::set<std::optional<std::string>> artists;
    for (const Track &track : tracks) {
        artists.insert(track.artist());
        if (artists.size() > 1)
            return true;
    }
    return false;
}

// Members are initialized in the order the class declares them, so m_context and m_seedID must be
// declared before m_model, which takes over both arguments.
AlbumPage::AlbumPage(Album seed, LibraryContext context, QObject *parent)
    : QObject(parent), m_context(context), m_seedID(seed.id), m_model(std::move(seed), std::move(context))
{
    // The model follows stateChanged with revisionChanged, so one state change runs this twice; it
    // has to stay repeatable.
    const auto shown = [this] {
        m_tracks.setShared(m_model.sharedTracks());
        emit shownChanged();
    };
    connect(&m_model, &AlbumModel::revisionChanged, this, shown);
    connect(&m_model, &AlbumModel::stateChanged, this, shown);
    // Fills the table once by hand, as no signal has reached this page yet.
    m_tracks.setShared(m_model.sharedTracks());
    if (Player *player = m_context.player.data()) {
        // The signals can share one loop only because their member pointers have the same type.
        for (auto signal : {&Player::playingSubjectChanged, &Player::isPlayingChanged, &Player::currentIndexChanged,
                            &Player::queueChanged, &Player::engineQueueEndedChanged})
            connect(player, signal, this, &AlbumPage::playStateChanged);
    }
}

AlbumPage::~AlbumPage() = default;

int AlbumPage::playState() const
{
    return static_cast<int>(m_context.playState(HistorySubject::album(m_seedID)));
}

QString AlbumPage::discLabel() const
{
    // Uses the same numbers as playPressed(): 1 and 2 act on the current playback, and 0 falls to
    // the default, a fresh start.
    switch (playState()) {
    case 1:
        return QStringLiteral("Pause");
    case 2:
        return QStringLiteral("Resume");
    default:
        return QStringLiteral("Play");
    }
}

QString AlbumPage::title() const
{
    return QString::fromStdString(m_model.album().title);
}

QString AlbumPage::artist() const
{
    return QString::fromStdString(m_model.album().artist.value_or(std::string()));
}

bool AlbumPage::hasArtistID() const
{
    return m_model.album().artistID.has_value();
}

QVariant AlbumPage::artwork() const
{
    return artworkValue(m_model.album().artwork());
}

QString AlbumPage::metaLine() const
{
    const std::shared_ptr<const AlbumDetail> shown = m_model.detail();
    return AlbumPageTexts::metaLine(m_model.album(), shown ? &shown->tracks : nullptr, false);
}

QString AlbumPage::tabsMetaLine() const
{
    const std::shared_ptr<const AlbumDetail> shown = m_model.detail();
    return AlbumPageTexts::metaLine(m_model.album(), shown ? &shown->tracks : nullptr, true);
}

QString AlbumPage::statusText() const
{
    // Reads the list held by m_tracks, so the line describes the same tracks as the table and
    // copies none.
    const std::vector<Track> &tracks = m_tracks.tracks();
    return AlbumPageTexts::statusText(tracks, m_model.downloadState(), m_context.downloadedBytes(tracks));
}

void AlbumPage::playPressed()
{
    // Any state but 0 toggles the playback instead of starting the album over, and does nothing if
    // the player is gone.
    if (playState() != 0) {
        if (Player *player = m_context.player.data())
            player->togglePlayPause();
        return;
    }
    m_model.playFrom(0);
}

void AlbumPage::playShown(const QVariant &tracks, int index)
{
    Player *player = m_context.player.data();
    // index counts within the list passed in, which need not be in the album's own order.
    std::vector<Track> shown = trackValues::tracks(tracks);
    if (!player || shown.empty())
        return;
    m_tasks.start(player->play(std::move(shown), index, false, PlayContext::album(m_model.album()), true));
}

void AlbumPage::openArtist(LibraryNavigator *navigator) const
{
    const Album album = m_model.album();
    if (!navigator || !album.artistID)
        return;
    Artist artist;
    artist.id = *album.artistID;
    artist.name = album.artist.value_or(std::string());
    // The browseArtist form lets the navigator's handler take the request; without a handler the
    // navigator pushes an artist route itself.
    navigator->open(LibraryRoute::browseArtist(std::move(artist)));
}

} // namespace ostrel
