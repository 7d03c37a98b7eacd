// Gallery cases of the Downloads page: nothing downloaded, downloads in progress, every download done,
// the storage limit reached with tracks still wanted, and downloads stopped to keep the disk's reserve
// free (19 MB free); in the tabs shell (the list ends with the
// storage card), beside the sidebar (the detail and storage bar under the title) at 640 and 1400 wide
// and beside the rail at 480. Drawn by the real QML over a real DownloadsModel whose downloads are
// collections of the gallery's one sample library, their counts and sizes counted from its tracks.
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "OstrelScreens/downloads/DownloadsModel.h"

#include <QCoreApplication>
#include <QObject>
#include <QtQml/qqml.h>

#include <map>
#include <memory>
#include <set>

namespace ostrel::gallery {

// Bytes a second of a downloaded track (original files).
constexpr double bytesPerSecond = 690'000;

// Downloads as a picture needs them: collections with their counts, sizes and which download now.
class PictureDownloads final : public DownloadsSource {
public:
    std::vector<DownloadCollection> collections() const override { return stored; }
    DownloadState downloadState(const CollectionRef &ref) const override
    {
        const HeldCount count = counts.at(ref.id());
        const bool stopped = fullDisk && !downloading.contains(ref.id());
        return count.held == count.total ? DownloadState{DownloadState::Kind::downloaded}
                                         : DownloadState::downloading(count.held, count.total, stopped, fullDiskFree);
    }
    HeldCount progress(const DownloadCollection &collection) const override { return counts.at(collection.id()); }
    bool isDownloading(const DownloadCollection &collection) const override
    {
        return downloading.contains(collection.id());
    }
    int64_t collectionBytes(const DownloadCollection &collection) const override { return sizes.at(collection.id()); }
    int64_t totalBytes() const override { return total; }
    int64_t queuedCount() const override { return queued; }
    bool isBlockedByLimit() const override { return limitHit && queued > 0; }
    std::optional<QString> fullDiskFolder() const override { return fullDisk; }
    std::optional<int64_t> fullDiskFreeBytes() const override { return fullDisk ? fullDiskFree : std::nullopt; }
    std::optional<DownloadWait> waitReason() const override { return std::nullopt; }
    StorageLimit storageLimit() const override { return StorageLimit::gb8; }
    QCoro::Task<void> sync() override { co_return; }
    QCoro::Task<void> removeDownload(CollectionRef) override { co_return; }

    void add(CollectionRef ref, HeldCount count, int64_t bytes, bool now)
    {
        const std::string id = ref.id();
        counts[id] = count;
        sizes[id] = bytes;
        if (now)
            downloading.insert(id);
        stored.push_back(DownloadCollection{std::move(ref), {}, {}});
    }

    std::vector<DownloadCollection> stored;
    std::map<std::string, HeldCount> counts;
    std::map<std::string, int64_t> sizes;
    std::set<std::string> downloading;
    int64_t total = 0;
    int64_t queued = 0;
    bool limitHit = false;
    std::optional<QString> fullDisk;
    std::optional<int64_t> fullDiskFree;
};

// The Downloads page's model over pictured downloads; `sample` is "empty", "downloading", "done",
// "limit" or "reserve".
class GalleryDownloads : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::DownloadsModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString sample READ sample WRITE setSample)

public:
    using QObject::QObject;

    DownloadsModel *model() const { return m_model.get(); }
    QString sample() const { return m_sample; }
    void setSample(const QString &sample)
    {
        m_sample = sample;
        auto source = std::make_shared<PictureDownloads>();
        const GalleryLibraryServer &library = galleryLibrary();
        // What the tracks take on disk at the download quality (original files, about 5.5 Mbit/s).
        const auto bytesOf = [](const std::vector<Track> &tracks, std::size_t count) {
            double seconds = 0;
            for (std::size_t i = 0; i < std::min(count, tracks.size()); ++i)
                seconds += tracks[i].duration().value_or(0);
            return int64_t(seconds * bytesPerSecond);
        };
        // A collection of the library with `held` of its tracks downloaded (all when none given).
        const auto add = [&](CollectionRef ref, const std::vector<Track> &tracks, std::optional<int64_t> held,
                             bool now) {
            const int64_t count = held.value_or(int64_t(tracks.size()));
            source->add(std::move(ref), {count, int64_t(tracks.size())}, bytesOf(tracks, std::size_t(count)), now);
            source->total += bytesOf(tracks, std::size_t(count));
        };
        if (sample == QLatin1String("downloading") || sample == QLatin1String("done")) {
            const bool done = sample == QLatin1String("done");
            const Album &album = library.albumTitled("Low Tide");
            const Artist &artist = library.artistNamed("Marit Lund");
            const Playlist &playlist = library.playlistList().back();
            const Track &track = library.trackTitled("Glass Harbour");
            add(CollectionRef::album(album), library.albumTracksOf(album.id), std::nullopt, false);
            const std::vector<Track> byArtist = library.artistTracksOf(artist.name);
            add(CollectionRef::artist(artist), byArtist, done ? std::nullopt : std::optional<int64_t>(5), !done);
            const std::vector<Track> listed = library.playlistTracksOf(playlist.id);
            add(CollectionRef::playlist(playlist), listed, done ? std::nullopt : std::optional<int64_t>(3), !done);
            add(CollectionRef::track(track), {track}, std::nullopt, false);
        } else if (sample == QLatin1String("reserve")) {
            // Two albums of the library, the second stopped partway to keep the disk's reserve free.
            const std::vector<Album> &albums = library.albumList();
            const std::vector<Track> first = library.albumTracksOf(albums.front().id);
            const std::vector<Track> second = library.albumTracksOf(albums.back().id);
            add(CollectionRef::album(albums.front()), first, std::nullopt, false);
            add(CollectionRef::album(albums.back()), second, int64_t(second.size() / 2), false);
            source->fullDisk = QStringLiteral("/home/ada/.local/share/ostrel/Downloads");
            source->fullDiskFree = int64_t(19) << 20;
        } else if (sample == QLatin1String("limit")) {
            // The whole library, album by album, until the storage limit stops it partway through an
            // album; the rest waits.
            const int64_t limit = 8'000'000'000;
            bool stopped = false;
            for (const Album &album : library.albumList()) {
                const std::vector<Track> tracks = library.albumTracksOf(album.id);
                std::size_t held = 0;
                while (!stopped && held < tracks.size() && source->total + bytesOf(tracks, held + 1) <= limit)
                    ++held;
                stopped = stopped || held < tracks.size();
                if (held == 0) {
                    source->queued += int64_t(tracks.size());
                    continue;
                }
                add(CollectionRef::album(album), tracks, int64_t(held), false);
                source->queued += int64_t(tracks.size() - held);
            }
            source->limitHit = true;
        }
        m_model = std::make_unique<DownloadsModel>(
            DownloadsModel::Setup{.downloads = source, .watch = nullptr, .player = {}});
        Q_EMIT modelChanged();
    }

signals:
    void modelChanged();

private:
    std::unique_ptr<DownloadsModel> m_model;
    QString m_sample;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryDownloads>("Ostrel.Gallery", 1, 0, "GalleryDownloads");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

// shell: "OstrelShell.tabs", "OstrelShell.sidebar" or "OstrelShell.rail"; mirrored: right to left.
QString page(const QString &sample, const QString &shell, bool mirrored = false)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    OstrelEnvironment.shell: %2
    LayoutMirroring.enabled: %3
    LayoutMirroring.childrenInherit: true
    GalleryDownloads { id: gallery; sample: "%1" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    DownloadsPage { anchors.fill: parent; model: gallery.model }
})")
        .arg(sample, shell, mirrored ? QStringLiteral("true") : QStringLiteral("false"));
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    struct Layout {
        const char *name;
        int width;
        int height;
        const char *shell;
    };
    for (const Layout &layout : {Layout{"downloads-page", 640, 640, "OstrelShell.tabs"},
                                 Layout{"downloads-page-sidebar", 640, 640, "OstrelShell.sidebar"},
                                 Layout{"downloads-page-1400", 1180, 900, "OstrelShell.sidebar"},
                                 Layout{"downloads-page-480", 424, 640, "OstrelShell.rail"}}) {
        GalleryCase pageCase{QString::fromLatin1(layout.name), layout.width, layout.height, {}};
        for (const char *sample : {"empty", "downloading", "done", "limit", "reserve"})
            pageCase.states.push_back(
                {QString::fromLatin1(sample), page(QString::fromLatin1(sample), QString::fromLatin1(layout.shell))});
        if (layout.width > 640)
            for (const char *sample : {"done", "downloading"})
                pageCase.states.push_back({QString::fromLatin1(sample) + QStringLiteral("RightToLeft"),
                                           page(QString::fromLatin1(sample), QString::fromLatin1(layout.shell), true)});
        cases.push_back(std::move(pageCase));
    }
    return cases;
}

const GalleryCaseSet downloadsCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "DownloadsCases.moc"
