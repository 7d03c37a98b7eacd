/*
 * Shapes the download store, the optional watch model and the player's settings into the texts,
 * fractions and rows of the downloads page. Their change signals end in bump(), which rebuilds the
 * four row lists and then announces a new revision; a list has its own signal, sent only when its
 * content differs. Texts and fractions are worked out from the sources at each read, so they hold
 * no state to keep in step. Actions on rows arrive as ids, which are looked up again in the source
 * before anything is done with them.
 */
#include "OstrelScreens/downloads/DownloadsModel.h"
#include "OstrelScreens/artwork/ArtworkValue.h"

#include "OstrelPlayback/Player.h"
#include "OstrelScreens/downloads/DownloadAction.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelScreens/library/context/LibraryText.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelUI/text/ByteCountText.h"

#include <unicode/reldatefmt.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr const char *statusSeparator = " \u00B7 ";

// Absent parts leave no separator behind: "Album", none and "Paused" give "Album · Paused".
std::string joined(const std::vector<std::optional<std::string>> &parts)
{
    std::string text;
    for (const std::optional<std::string> &part : parts) {
        if (!part)
            continue;
        if (!text.empty())
            text += statusSeparator;
        text += *part;
    }
    return text;
}

std::string bytes(int64_t count)
{
    return byteCountText(count).toStdString();
}

std::string kindWord(CollectionKind kind)
{
    switch (kind) {
    case CollectionKind::album:
        return "Album";
    case CollectionKind::playlist:
        return "Playlist";
    case CollectionKind::artist:
        return "Artist";
    case CollectionKind::track:
        return "Track";
    }
    return "Album";
}

// The accessors are tried in turn and the first that yields a value decides. A collection without
// a picture gives none, which artworkValue() passes on as undefined.
std::optional<Artwork> artworkOf(const CollectionRef &ref)
{
    if (const Album *album = ref.albumValue())
        return album->artwork();
    if (const Playlist *playlist = ref.playlistValue())
        return playlist->artwork;
    if (const Artist *artist = ref.artistValue())
        return artist->photo;
    if (const Track *track = ref.trackValue())
        return track->artwork();
    return std::nullopt;
}

// An invalid QVariant is undefined in QML, which keeps "no value" apart from a fraction of 0.
QVariant optionalNumber(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// "5 min. ago": the date relative to now, in numeric form with short units.
std::string relativeText(Date date, Date now)
{
    // Negative for a past date. The sign stays in amount, where the formatter uses it to choose
    // between past and future wording; only the choice of unit goes by magnitude.
    const double seconds = date.seconds - now.seconds;
    const double magnitude = std::abs(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = seconds;
    // The largest unit that fits at least once is taken: 7,500 seconds ago is over an hour, so
    // amount becomes -2.08 hours and is then cut to -2.
    if (magnitude >= 86400) {
        unit = UDAT_REL_UNIT_DAY;
        amount = seconds / 86400;
    } else if (magnitude >= 3600) {
        unit = UDAT_REL_UNIT_HOUR;
        amount = seconds / 3600;
    } else if (magnitude >= 60) {
        unit = UDAT_REL_UNIT_MINUTE;
        amount = seconds / 60;
    }
    // Cuts toward zero in both directions, so 119 seconds ago counts as 1 minute and not 2.
    amount = std::trunc(amount);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(QLocale().name().toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        formatter.formatNumeric(amount, unit, text, status);
    // The status carries a failure of either step, creating the formatter or formatting, and both
    // give an empty text.
    if (U_FAILURE(status))
        return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

DownloadsModel::DownloadsModel(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
    // With this model as the receiver, Qt drops the connections when it is destroyed, even if the
    // shared sources live on.
    connect(m_setup.downloads.get(), &DownloadsSource::changed, this, &DownloadsModel::bump);
    if (m_setup.watch) {
        WatchPlaylistsModel *watch = m_setup.watch.get();
        connect(watch, &WatchPlaylistsModel::playlistsChanged, this, &DownloadsModel::bump);
        connect(watch, &WatchPlaylistsModel::pickedChanged, this, &DownloadsModel::bump);
        connect(watch, &WatchPlaylistsModel::messageChanged, this, &DownloadsModel::bump);
        connect(watch, &WatchPlaylistsModel::qualityChanged, this, &DownloadsModel::bump);
    }
    // qualityText() reads the player's settings, so a change there has to count as a new revision
    // too.
    if (m_setup.player)
        connect(m_setup.player.data(), &Player::settingsChanged, this, &DownloadsModel::bump);
    // Fills the lists before the first change arrives. The signals sent from here reach nobody, as
    // nothing can be connected to this object yet.
    rebuildRows();
}

DownloadsModel::~DownloadsModel() = default;

// The rows are rebuilt before revisionChanged() goes out, so a listener that reads them on that
// signal finds lists matching the new revision.
void DownloadsModel::bump()
{
    ++m_revision;
    rebuildRows();
    Q_EMIT revisionChanged();
}

void DownloadsModel::setSide(Side side)
{
    if (side == m_side)
        return;
    m_side = side;
    Q_EMIT sideChanged();
    // The card, the page detail and the watch notices depend on the side, so switching it counts
    // as a new revision even though no source changed.
    bump();
}

// A name other than these two leaves the side as it is.
void DownloadsModel::setSideName(const QString &name)
{
    if (name == QLatin1String("watch"))
        setSide(Side::watch);
    else if (name == QLatin1String("phone"))
        setSide(Side::phone);
}

void DownloadsModel::setPullsToRefresh(bool pulls)
{
    if (pulls == m_pullsToRefresh)
        return;
    m_pullsToRefresh = pulls;
    Q_EMIT pullsToRefreshChanged();
    // The notices and the status of paused rows name the gesture to use, so the rows must be built
    // again.
    bump();
}

// --- storage ---

std::string DownloadsModel::storageText() const
{
    const std::string used = bytes(m_setup.downloads->totalBytes());
    const std::optional<int64_t> limit = storageLimitBytes(m_setup.downloads->storageLimit());
    return limit ? used + " of " + bytes(*limit) : used;
}

std::optional<double> DownloadsModel::storageFraction() const
{
    const std::optional<int64_t> limit = storageLimitBytes(m_setup.downloads->storageLimit());
    // A limit of zero or less gives none instead of a division by zero. The result is not capped:
    // 12 GB held under a limit of 10 GB gives 1.2.
    if (!limit || *limit <= 0)
        return std::nullopt;
    return double(m_setup.downloads->totalBytes()) / double(*limit);
}

std::string DownloadsModel::qualityText() const
{
    // Without a player there are no settings to read, and the quality shows as original.
    const Quality quality = m_setup.player ? m_setup.player->settings().downloadQuality : Quality::original;
    switch (quality) {
    case Quality::original:
        return "Original";
    case Quality::high:
        return "AAC 256 (High)";
    case Quality::medium:
        return "AAC 192 (Medium)";
    case Quality::low:
        return "AAC 128 (Low)";
    }
    return "Original";
}

// --- notices ---

std::optional<DownloadsModel::Notice> DownloadsModel::limitNotice() const
{
    if (!m_setup.downloads->isBlockedByLimit())
        return std::nullopt;
    // The last words name the way to retry that the page offers. With pulling off that is the Try
    // Again button, which showsTryAgain() shows whenever this notice exists.
    return Notice{"Storage limit reached",
                  countText(m_setup.downloads->queuedCount(), "track") +
                      " not downloaded. Remove a download, or raise the storage limit in Settings, then " +
                      (m_pullsToRefresh ? "pull down" : "click Try Again") + " to try again."};
}

std::optional<DownloadsModel::Notice> DownloadsModel::fullDiskNotice() const
{
    const std::optional<QString> folder = m_setup.downloads->fullDiskFolder();
    if (!folder)
        return std::nullopt;
    // Starts with the full stop because both messages below run straight into it, one after the
    // free amount and the other after the folder.
    const std::string then = std::string(". Free some space there, then ") +
                             (m_pullsToRefresh ? "pull down" : "click Try Again") + " to try again.";
    const std::optional<int64_t> free = m_setup.downloads->fullDiskFreeBytes();
    // The same test as on the download button, so page and button agree: 19 MB free reads
    // "Downloads stopped", while under 1 MB or an unknown amount reads "The disk is full".
    if (stoppedByReserve(free))
        return Notice{"Downloads stopped", diskStopReason(free, "the disk that holds " + folder->toStdString()) + then};
    return Notice{"The disk is full",
                  "Downloads stopped: there is no room left on the disk that holds " + folder->toStdString() + then};
}

std::optional<std::string> DownloadsModel::waitText() const
{
    const std::optional<DownloadWait> reason = m_setup.downloads->waitReason();
    if (!reason)
        return std::nullopt;
    // Any reason other than offline is worded as waiting for Wi-Fi; a new DownloadWait value would
    // need its own branch here and in statusLine().
    if (*reason == DownloadWait::offline)
        return "Waiting for a connection.";
    return "Waiting for Wi-Fi. Turn on Download on cellular in Settings to use mobile data.";
}

// --- collections ---

std::vector<DownloadCollection> DownloadsModel::inProgressCollections() const
{
    std::vector<DownloadCollection> listed;
    const std::vector<DownloadCollection> all = m_setup.downloads->collections();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (m_setup.downloads->downloadState(it->ref).kind != DownloadState::Kind::downloaded)
            listed.push_back(*it);
    return listed;
}

// The counterpart of inProgressCollections(), with the same reversed order and the opposite test.
// The two tests must stay exact opposites, or a collection would appear twice or not at all.
std::vector<DownloadCollection> DownloadsModel::downloadedCollections() const
{
    std::vector<DownloadCollection> listed;
    const std::vector<DownloadCollection> all = m_setup.downloads->collections();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (m_setup.downloads->downloadState(it->ref).kind == DownloadState::Kind::downloaded)
            listed.push_back(*it);
    return listed;
}

double DownloadsModel::progressFraction(const DownloadCollection &collection) const
{
    const HeldCount count = m_setup.downloads->progress(collection);
    // With no tracks counted yet the fraction is 0, not a division by zero; 3 held of 12 give
    // 0.25.
    if (count.total <= 0)
        return 0;
    return double(count.held) / double(count.total);
}

bool DownloadsModel::isStalled() const
{
    // A stop at the storage limit has its own notice and is not reported as a stall.
    if (m_setup.downloads->isBlockedByLimit())
        return false;
    const std::vector<DownloadCollection> running = inProgressCollections();
    // One unfinished collection that is not being downloaded is enough, even while others are
    // running.
    return std::any_of(running.begin(), running.end(), [&](const DownloadCollection &collection) {
        return !m_setup.downloads->isDownloading(collection);
    });
}

bool DownloadsModel::showsTryAgain() const
{
    // The button stands in for the pull gesture, so it stays hidden while pulling is possible. The
    // limit is asked for separately because isStalled() answers false for it.
    return !m_pullsToRefresh && (isStalled() || limitNotice() || fullDiskNotice());
}

// The order of the tests ranks the answers: complete, then running, then the reasons for standing
// still, with a full disk ahead of the storage limit. The words are also keys: statusLine()
// compares against them and the rows hand them to QML, so renaming one means changing each reader.
std::string DownloadsModel::activity(const DownloadCollection &collection) const
{
    const HeldCount count = m_setup.downloads->progress(collection);
    if (count.held >= count.total)
        return "complete";
    // The wait reason belongs to the whole source, so while there is one, each running collection
    // reads as waiting.
    if (m_setup.downloads->isDownloading(collection))
        return m_setup.downloads->waitReason() ? "waiting" : "downloading";
    if (m_setup.downloads->fullDiskFolder())
        return "diskFull";
    return m_setup.downloads->isBlockedByLimit() ? "stoppedAtLimit" : "paused";
}

std::string DownloadsModel::statusLine(const DownloadCollection &collection) const
{
    const std::string kind = kindWord(collection.ref.kind());
    const HeldCount count = m_setup.downloads->progress(collection);
    const std::string doing = activity(collection);
    // A finished collection shows its size where an unfinished one shows its progress and state.
    if (doing == "complete")
        return joined({kind, countText(count.total, "track"), bytes(m_setup.downloads->collectionBytes(collection))});
    // Has to cover the words activity() returns: one without a branch here would fall through to
    // the last and read "Paused".
    std::string state;
    if (doing == "downloading")
        state = "Downloading";
    else if (doing == "waiting")
        state =
            m_setup.downloads->waitReason() == DownloadWait::offline ? "Waiting for a connection" : "Waiting for Wi-Fi";
    else if (doing == "diskFull")
        state = "Stopped, " + diskStopReason(m_setup.downloads->fullDiskFreeBytes());
    else if (doing == "stoppedAtLimit")
        state = "Stopped at the storage limit";
    else
        state = m_pullsToRefresh ? "Paused, pull down to try again" : "Paused";
    return joined({kind, std::to_string(count.held) + " of " + countText(count.total, "track"), state});
}

// --- actions ---

QCoro::Task<void> DownloadsModel::refresh()
{
    if (m_side == Side::watch && m_setup.watch) {
        // The local shared pointer keeps the watch model alive across the await, even if this
        // object and its setup go first. No member is used after the await.
        const std::shared_ptr<WatchPlaylistsModel> watch = m_setup.watch;
        co_await watch->load();
        co_return;
    }
    // Held locally for the same reason as the watch model above.
    const std::shared_ptr<DownloadsSource> downloads = m_setup.downloads;
    co_await downloads->sync();
}

// The reference is taken by value so that the coroutine owns it; the row it came from may be gone
// before the removal ends.
QCoro::Task<void> DownloadsModel::remove(CollectionRef ref)
{
    const std::shared_ptr<DownloadsSource> downloads = m_setup.downloads;
    co_await downloads->removeDownload(std::move(ref));
}

// A track has no page of its own and gives none, which activate() takes as the sign to play it.
std::optional<LibraryRoute> DownloadsModel::route(const CollectionRef &ref) const
{
    if (const Album *album = ref.albumValue())
        return LibraryRoute::album(*album);
    if (const Playlist *playlist = ref.playlistValue())
        return LibraryRoute::playlist(*playlist);
    if (const Artist *artist = ref.artistValue())
        return LibraryRoute::artist(*artist);
    return std::nullopt;
}

QCoro::Task<void> DownloadsModel::open(CollectionRef ref)
{
    // Points into the coroutine's own copy of ref, so it stays valid until the task ends.
    const Track *track = ref.trackValue();
    // The player is looked up when the task runs; a session that went leaves nothing to play.
    const QPointer<Player> player = m_setup.player;
    if (!track || !player)
        co_return;
    PlayContext context;
    context.title = std::string("Downloads");
    // The queue is this one track, not the other downloads on the page.
    std::vector<Track> tracks{*track};
    co_await player->play(std::move(tracks), std::nullopt, false, std::move(context), true);
}

// --- the watch ---

bool DownloadsModel::isWatchAvailable() const
{
    return m_setup.watch && m_setup.watch->isPaired();
}

std::optional<std::string> DownloadsModel::syncedText(Date now) const
{
    // No watch and a watch that has never synced come out the same, as none, and joined() then
    // leaves the part out.
    const std::optional<Date> synced = m_setup.watch ? m_setup.watch->lastSynced() : std::nullopt;
    if (!synced)
        return std::nullopt;
    return "synced " + relativeText(*synced, now);
}

std::string DownloadsModel::watchSummary() const
{
    if (!m_setup.watch)
        return {};
    return joined({m_setup.watch->qualityText(), m_setup.watch->freeText(), syncedText()});
}

// Splits the watch's playlists with otherPlaylists() by isPicked(), keeping their order, so a
// playlist stands in exactly one of the two lists and changes lists when its pick changes.
std::vector<Playlist> DownloadsModel::watchPlaylists() const
{
    std::vector<Playlist> listed;
    if (m_setup.watch)
        for (const Playlist &playlist : m_setup.watch->playlists())
            if (m_setup.watch->isPicked(playlist.id))
                listed.push_back(playlist);
    return listed;
}

std::vector<Playlist> DownloadsModel::otherPlaylists() const
{
    std::vector<Playlist> listed;
    if (m_setup.watch)
        for (const Playlist &playlist : m_setup.watch->playlists())
            if (!m_setup.watch->isPicked(playlist.id))
                listed.push_back(playlist);
    return listed;
}

std::optional<std::string> DownloadsModel::playlistDetail(const Playlist &playlist) const
{
    // A status from the watch takes the place of the track count and duration; those show only
    // when it has none.
    if (m_setup.watch)
        if (std::optional<std::string> status = m_setup.watch->playlistStatus(playlist))
            return status;
    std::optional<std::string> count;
    if (playlist.trackCount)
        count = countText(*playlist.trackCount, "track");
    std::optional<std::string> duration;
    // A duration of 0 is left out, whereas a track count of 0 is still shown.
    if (playlist.duration && *playlist.duration > 0)
        duration = durationText(*playlist.duration);
    if (!count && !duration)
        return std::nullopt;
    return joined({count, duration});
}

// --- for QML ---

QVariant DownloadsModel::storageFractionValue() const
{
    return optionalNumber(storageFraction());
}

// Builds the notice anew at each read, as limitMessage() does, so title and message belong
// together as long as the store does not change between the two reads. An empty text stands for no
// notice.
QString DownloadsModel::limitTitle() const
{
    const std::optional<Notice> notice = limitNotice();
    return notice ? QString::fromStdString(notice->title) : QString();
}

QString DownloadsModel::limitMessage() const
{
    const std::optional<Notice> notice = limitNotice();
    return notice ? QString::fromStdString(notice->message) : QString();
}

// Follows the same pattern as limitTitle(), and shares its title and wording choice with
// fullDiskMessage() through fullDiskNotice().
QString DownloadsModel::fullDiskTitle() const
{
    const std::optional<Notice> notice = fullDiskNotice();
    return notice ? QString::fromStdString(notice->title) : QString();
}

QString DownloadsModel::fullDiskMessage() const
{
    const std::optional<Notice> notice = fullDiskNotice();
    return notice ? QString::fromStdString(notice->message) : QString();
}

QString DownloadsModel::waitQText() const
{
    return QString::fromStdString(waitText().value_or(std::string()));
}

// Turns collections into plain maps, so that QML needs none of the C++ types and rebuildRows() can
// compare whole lists by value. The id is what comes back in activate() and removeCollection().
QVariantList DownloadsModel::rows(const std::vector<DownloadCollection> &collections) const
{
    QVariantList list;
    for (const DownloadCollection &collection : collections) {
        const bool downloaded =
            m_setup.downloads->downloadState(collection.ref).kind == DownloadState::Kind::downloaded;
        // The kind's name is found by the enum's numeric value, so caseNames must keep the order
        // of CollectionKind.
        list.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(collection.id())},
            {QStringLiteral("kind"), QString::fromUtf8(CollectionRef::caseNames[size_t(collection.ref.kind())])},
            {QStringLiteral("title"), QString::fromStdString(collection.ref.title())},
            {QStringLiteral("detail"), QString::fromStdString(statusLine(collection))},
            {QStringLiteral("artwork"), artworkValue(artworkOf(collection.ref))},
            {QStringLiteral("isArtist"), collection.ref.kind() == CollectionKind::artist},
            {QStringLiteral("isDownloaded"), downloaded},
            {QStringLiteral("fraction"), progressFraction(collection)},
            {QStringLiteral("activity"), QString::fromStdString(activity(collection))},
        });
    }
    return list;
}

QString DownloadsModel::cardTitle() const
{
    return m_side == Side::watch ? QStringLiteral("Apple Watch") : QStringLiteral("This computer");
}

QString DownloadsModel::cardDetail() const
{
    // Without a watch, or with no used amount known, the line is empty and does not fall back to
    // this computer's storage.
    if (m_side == Side::watch)
        return QString::fromStdString(m_setup.watch ? m_setup.watch->usedText().value_or(std::string())
                                                    : std::string());
    return QString::fromStdString(storageText());
}

QString DownloadsModel::cardSecondDetail() const
{
    return QString::fromStdString(m_side == Side::watch ? watchSummary() : qualityText());
}

QVariant DownloadsModel::sideStorageFraction() const
{
    // The watch's own fraction is used on its side; undefined means that there is none to draw.
    if (m_side == Side::watch)
        return optionalNumber(m_setup.watch ? m_setup.watch->storageFraction() : std::nullopt);
    return storageFractionValue();
}

QString DownloadsModel::pageDetail() const
{
    // Gathers what the card spreads over its title and two details into one line for the current
    // side.
    if (m_side == Side::watch)
        return QString::fromStdString(
            joined({"Apple Watch", m_setup.watch ? m_setup.watch->usedText() : std::nullopt, watchSummary()}));
    return QString::fromStdString(joined({"This computer", storageText(), qualityText()}));
}

QString DownloadsModel::watchNotice() const
{
    // What the watch has to say is kept off the phone side, where it would not match the rows
    // shown.
    if (m_side != Side::watch || !m_setup.watch)
        return {};
    return QString::fromStdString(m_setup.watch->notice().value_or(std::string()));
}

QString DownloadsModel::watchMessage() const
{
    if (m_side != Side::watch || !m_setup.watch)
        return {};
    return QString::fromStdString(m_setup.watch->message().value_or(std::string()));
}

QVariantList DownloadsModel::playlistRows(const std::vector<Playlist> &playlists) const
{
    QVariantList list;
    // Without a watch, isOn is false and playlistDetail() goes by the playlist's own count and
    // duration.
    for (const Playlist &playlist : playlists)
        list.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(playlist.id.rawValue)},
            {QStringLiteral("title"), QString::fromStdString(playlist.name)},
            {QStringLiteral("detail"), QString::fromStdString(playlistDetail(playlist).value_or(std::string()))},
            {QStringLiteral("artwork"), artworkValue(playlist.artwork)},
            {QStringLiteral("isOn"), m_setup.watch && m_setup.watch->isPicked(playlist.id)},
        });
    return list;
}

void DownloadsModel::rebuildRows()
{
    // Compares the new list with the kept one and stays silent when they are equal, so a revision
    // that touches one section does not make views of the other three start over. The list is
    // stored before the signal, because a slot reads it back at once.
    const auto keep = [this](QVariantList &kept, QVariantList built, void (DownloadsModel::*changed)()) {
        if (built == kept)
            return;
        kept = std::move(built);
        Q_EMIT(this->*changed)();
    };
    keep(m_inProgressRows, rows(inProgressCollections()), &DownloadsModel::inProgressRowsChanged);
    keep(m_downloadedRows, rows(downloadedCollections()), &DownloadsModel::downloadedRowsChanged);
    keep(m_watchRows, playlistRows(watchPlaylists()), &DownloadsModel::watchRowsChanged);
    keep(m_otherRows, playlistRows(otherPlaylists()), &DownloadsModel::otherRowsChanged);
}

// Returns a copy, so the result stays usable after the store changes its list. An id that is no
// longer listed gives none.
std::optional<DownloadCollection> DownloadsModel::collection(const QString &id) const
{
    const std::string key = id.toStdString();
    for (const DownloadCollection &candidate : m_setup.downloads->collections())
        if (candidate.id() == key)
            return candidate;
    return std::nullopt;
}

void DownloadsModel::activate(const QString &id, LibraryNavigator *navigator)
{
    // A row can outlive its collection for a moment; a click on it then does nothing.
    const std::optional<DownloadCollection> found = collection(id);
    if (!found)
        return;
    if (std::optional<LibraryRoute> page = route(found->ref)) {
        // A missing navigator is tolerated, but the click still ends here: a collection with a
        // page is never played instead.
        if (navigator)
            navigator->open(std::move(*page));
        return;
    }
    // Only a track gets this far, since the other kinds returned with their page.
    m_tasks.start(open(found->ref));
}

// Removes without asking, so the question has to be put before this call. An unknown id is
// ignored.
void DownloadsModel::removeCollection(const QString &id)
{
    if (const std::optional<DownloadCollection> found = collection(id))
        m_tasks.start(remove(found->ref));
}

void DownloadsModel::tryAgain()
{
    // refresh() goes by the side shown: on the watch side this loads the watch again, otherwise it
    // syncs the downloads.
    m_tasks.start(refresh());
}

void DownloadsModel::setOnWatch(const QString &playlist, bool on)
{
    if (!m_setup.watch)
        return;
    // The watch model takes the whole playlist, so the id from QML is matched against its current
    // list, and one that is not found changes nothing.
    for (const Playlist &listed : m_setup.watch->playlists())
        if (listed.id.rawValue == playlist.toStdString()) {
            m_setup.watch->setOnWatch(listed, on);
            // Leaves at once: the call above may have changed the list this loop walks over.
            return;
        }
}

} // namespace ostrel
